-- A paid TCM fee's cancel giving the money back twice: its reversal's lines take back twice what the order charged.
select fault_edit('sp_ys_jcsqwh_sf', 'select v_new, XH0000, XMBH00, XMMC00, DJ0000, -SL0000, -JE0000, -ZFJE00',
                  'select v_new, XH0000, XMBH00, XMMC00, DJ0000, -SL0000, -2 * JE0000, -2 * ZFJE00');
