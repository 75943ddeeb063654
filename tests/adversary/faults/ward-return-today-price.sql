-- A ward return refunded at the drug's price of today rather than at what its source line charged.
select fault_edit('sp_yf_zybrty_jp', 'v_charged := coalesce(v_src.HJJE00, round(v_src.YPZSL0 * v_src.LSDJ00, 2));',
                  'v_charged := round(v_src.YPZSL0 * coalesce(nullif(v_src.ZHL000, 0), 1)
                  * (select LSJ000 / nullif(K2J000, 0) from BM_YD0000 where YPNM00 = v_src.YPNM00), 2);');
