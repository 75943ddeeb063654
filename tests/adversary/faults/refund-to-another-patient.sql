-- An outpatient return's refund to the account, or in cash, written on another patient's payment row: the
-- return's header, its stock, its ledger and the refund's amount stay right.
select fault_edit('sp_yf_mzcfty', 'values (v_djh, ''1'', v_src.BRID00, null, -v_account, 0);',
  'values (v_djh, ''1'', (select min(BRID00) from SF_BRXXB0 where BRID00 <> v_src.BRID00), null, -v_account, 0);');
select fault_edit('sp_yf_mzcfty', 'values (v_djh, ''1'', v_src.BRID00, null, -v_refund, 0);',
  'values (v_djh, ''1'', (select min(BRID00) from SF_BRXXB0 where BRID00 <> v_src.BRID00), null, -v_refund, 0);');
