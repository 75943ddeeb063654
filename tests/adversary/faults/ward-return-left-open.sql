-- A ward return row executed and left open: its state stays waiting, so it can be executed again.
select fault_edit('sp_yf_zybrty_jp', 'set QLZT00 = ''5'', FYRQ00 = v_day', 'set QLZT00 = QLZT00, FYRQ00 = v_day');
