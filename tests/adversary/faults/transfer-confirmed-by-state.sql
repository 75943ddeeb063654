-- A transfer confirmed by its state at a workstation: the booking on the state change takes the stock out of the
-- sending pharmacy and no receipt is ever made.
select fault_drop_triggers('yf_ypckd0', 'transfer');
