-- The settled flags undone: a workstation sets a borrowing slip's given-back flag or settling stock-in, and the
-- confirmation keeps what its draft said.
-- hidden: the booking on the state change refuses a borrowing slip that is settled (yf_stock_out_book), and a give-back one (yf_borrow_open_slip)
select fault_edit('yf_guard_yf_ypckd0', 'if not (coalesce(new.JYSFGH, ''N'') is not distinct from coalesce(old.JYSFGH, ''N'')',
  'if false and not (coalesce(new.JYSFGH, ''N'') is not distinct from coalesce(old.JYSFGH, ''N'')');
select fault_edit('yf_guard_yf_ypckd0', 'if not (coalesce(new.JYSFGH, ''N'') = ''N'' and new.KSHYDH is null) then',
  'if false then');
select fault_edit('sp_yf_ypckd0_audit', 'update YF_YPCKD0 set JYSFGH = ''N'', KSHYDH = null where CKDH00 = PCKDH00;', '');
