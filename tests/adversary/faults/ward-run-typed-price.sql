-- A ward's oral run handing out at the price and unit the ward typed on its request line, not the register's
-- (the mend of what a booking reads undone).
select fault_edit('sp_yf_bqyzfy', 'perform yf_check_ward_line(''SP_YF_BQYZFY'', v_line.YPQLPC);', 'null;');
