-- The returned quantity undone: a workstation writes a line's returned quantity, and a dispensing or charge takes
-- one below 0 or above the quantity.
select fault_edit('yf_guard_%_price', 'if coalesce(new.ZCXSL0, 0) <> 0 and', 'if false and');
select fault_edit('yf_sale_line_fault', 'when not coalesce(P_ZCXSL0, 0) between 0 and P_YPZSL0 then 2', 'when false then 2');
