-- Dispensing from another pharmacy's batches: the stock step takes from the pharmacy the prescription names,
-- whoever dispenses it.
select fault_edit('sp_yf_mzcfck', 'if v_rx.YFBMBH is distinct from P_YFBMBH then', 'if false then');
select fault_edit('sp_yf_mzcfck', 'call SP_YF_KCBD00(P_YFBMBH, v_line.YPNM00, -v_line.QTY', 'call SP_YF_KCBD00(v_rx.YFBMBH, v_line.YPNM00, -v_line.QTY');
