-- The borrowing rest not reset at confirmation: a loan line leaves with the rest its draft was written with.
-- hidden: the booking on the state change refuses a borrowing slip whose lines' rest is not what they lend (yf_stock_out_book)
select fault_edit('sp_yf_ypckd0_audit', 'update YF_YPCKMX set JYSYSL = CKSL00 where CKDH00 = PCKDH00 and JYSYSL is distinct from CKSL00;', '');
