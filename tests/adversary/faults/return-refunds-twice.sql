-- An outpatient return refunding twice what came back.
select fault_edit('sp_yf_mzcfty', 'sum(SF_YF_MZCFZFJE(CFID00, BCCXSL)) into v_total, v_refund',
                  '2 * sum(SF_YF_MZCFZFJE(CFID00, BCCXSL)) into v_total, v_refund');
