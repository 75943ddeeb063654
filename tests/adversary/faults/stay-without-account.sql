-- An inpatient prescription dispensed and charged to a stay without an account: a fee line nobody's costs carry.
select fault_edit('yf_check_stay_account', 'if not exists (select 1 from ZY_BRZHXX where ZYID00 = P_ZYID00) then',
  'if false then');
