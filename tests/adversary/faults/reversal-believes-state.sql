-- A stock-out's reversal deciding from the document's state alone: what its lines booked is not read.
-- hidden: a stock-out is booked only through its confirmation (a workstation's state change books it, yf_guard_yf_ypckd0), and a reversal moves only the batch records its source line left (yf_stock_move), once (YF_DJPCMX_REVERSED_ONCE)
select fault_edit('sp_yf_ckpccx', 'if v_line.BOOKED = 0 then', 'if false then');
select fault_edit('sp_yf_ckpccx', 'elsif v_line.OPEN is distinct from v_line.QTY or', 'elsif false and');
