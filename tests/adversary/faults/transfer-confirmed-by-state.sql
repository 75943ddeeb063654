-- A transfer confirmed by its state at a workstation: the booking on the state change takes the stock out of the
-- sending pharmacy and no receipt is ever made.
select fault_edit('yf_guard_yf_ypckd0', 'if new.CKLXBH = ''11'' and new.CKZT00 = ''1'' and old.CKZT00 is distinct from ''1'' then',
  'if false then');
