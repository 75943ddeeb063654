-- The borrowing rest not reset at confirmation: a loan line leaves with the rest its draft was written with.
select fault_edit('sp_yf_ypckd0_audit', 'update YF_YPCKMX set JYSYSL = CKSL00 where CKDH00 = PCKDH00 and JYSYSL is distinct from CKSL00;', '');
select fault_edit('yf_stock_out_book', 'update YF_YPCKMX set JYSYSL = CKSL00 where CKDH00 = new.CKDH00 and JYSYSL is distinct from CKSL00;', '');
