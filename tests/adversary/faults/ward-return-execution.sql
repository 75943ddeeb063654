-- The ward return execution undone: a row whose kind was cleared is booked and left open, to be booked again.
select fault_edit('sp_yf_zybrty_jp', 'v_line.CXBZ00 is distinct from ''-''', 'v_line.CXBZ00 <> ''-''');
select fault_edit('sp_yf_zybrty_jp', 'v_line.QLZT00 is distinct from ''0''', 'v_line.QLZT00 <> ''0''');
