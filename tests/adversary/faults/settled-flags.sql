-- The settled flags undone: a workstation sets a borrowing slip's given-back flag or settling stock-in, and the
-- confirmation keeps what its draft said.
-- hidden: the booking on the state change refuses a borrowing slip that is settled (yf_stock_out_book), and a give-back one (yf_borrow_open_slip)
select fault_drop_triggers('yf_ypckd0', 'settled');
select fault_edit('sp_yf_ypckd0_audit', 'update YF_YPCKD0 set JYSFGH = ''N'', KSHYDH = null where CKDH00 = PCKDH00;', '');
