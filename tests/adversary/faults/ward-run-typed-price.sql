-- A ward's request line keeping the price and unit the ward typed, not the register's, and the runs handing out
-- and charging at it (the mend of what a booking reads undone).
select fault_edit('yf_guard_yf_yzypsq_request_charged',
  'new.LSDJ00 := round(v_drug.LSJ000 / v_drug.K2J000 * v_factor, 4);', 'null;');
select fault_edit('yf_guard_yf_yzypsq_request_charged',
  'if not coalesce(v_factor = any (array[1, v_drug.Z2J000, v_drug.K2J000, v_drug.M2J000, v_drug.ZJJL2J]), false) then',
  'if false then');
