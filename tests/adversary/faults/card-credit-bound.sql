-- The card credit's bound undone: the account takes any card payment, whatever the run lacks.
select fault_edit('yf_credit_prepaid_payment', 'if P_AMOUNT > v_lacking then', 'if false then');
