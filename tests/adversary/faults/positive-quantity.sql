-- The positive quantity undone: a return's executions take a quantity of 0 or below (a return that hands out).
-- hidden: the return lines are the routines' alone (yf_guard_yf_mzcfmx_price) and a ward's return row is checked by its source guard (yf_guard_yf_yzypsq_return_source)
select fault_edit('sp_yf_zybrty_jp', 'if v_qty is null or not (v_qty > 0) then', 'if false then');
select fault_edit('sp_yf_mzcftywc', 'if v_line.QTY is null or not (v_line.QTY > 0) then', 'if false then');
