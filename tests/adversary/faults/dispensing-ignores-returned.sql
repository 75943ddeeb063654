-- The dispensing's stock step hands out a line whole, what was returned before it left the shelf too.
-- hidden: a line's returned quantity is written by the returns alone (yf_guard_yf_mzcfmx_price), and the honest roads dispense before any return
select fault_edit('sp_yf_mzcfck', '(m.YPZSL0 - coalesce(m.ZCXSL0, 0)) * m.ZHL000 QTY', 'm.YPZSL0 * m.ZHL000 QTY');
