-- Dispensing from another pharmacy's batches: the dispensing takes its stock from the pharmacy the prescription
-- names, whoever dispenses it.
select fault_edit('sp_yf_mzcfcl', 'if v_rx.YFBMBH is distinct from P_YFBMBH then', 'if false then');
select fault_edit('sp_yf_mzcfcl', 'call SP_YF_MZCFCK(P_CFLSH0, P_YFBMBH, P_CZYBH0,', 'call SP_YF_MZCFCK(P_CFLSH0, v_rx.YFBMBH, P_CZYBH0,');
