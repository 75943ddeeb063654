-- An outpatient return pays its refund into the account as well as by its refund document.
select fault_edit('sp_yf_mzcfty', '  P_RET_CFLSH0 := v_no;',
                  '  update SF_BRZHXX set XJYE00 = XJYE00 + coalesce(v_refund, 0) where BRID00 = v_src.BRID00 and JFLBID = ''1'';
  P_RET_CFLSH0 := v_no;');
