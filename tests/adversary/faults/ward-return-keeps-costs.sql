-- A ward return refunds its fee line but leaves the stay's costs as they were.
select fault_edit('sp_yf_zybrty_jp', 'update ZY_BRZHXX set ZFY000 = ZFY000 + v_self_paid where ZYID00 = v_line.ZYID00;', '');
