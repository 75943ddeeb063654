-- The borrowing rest not reset at confirmation: a loan line leaves with the rest its draft was written with.
-- hidden: the booking on the state change refuses a borrowing slip whose lines' rest is not what they lend (yf_stock_out_book)
select fault_edit('sp_yf_ypckd0_audit', 'update YF_YPCKMX set JYSYSL = case when',
                  'update YF_YPCKMX set JYSYSL = JYSYSL + 0 * case when');
