-- A count's differences booked at the pharmacy of the staff member who counted, from its batches there, rather
-- than at the sheet's pharmacy.
create or replace function fault_counter_pharmacy(p_sheet numeric) returns numeric
language sql stable as $$
  select coalesce((select g.BMBH00 from YF_YPPD00 d join BM_YGBM00 g on g.YGBH00 = d.JBRBH0
                    where d.YPPDPC = p_sheet), (select YFBMBH from YF_YPPD00 where YPPDPC = p_sheet))
$$;
select fault_edit('sp_yf_yppdqr', '(v_sheet.YFBMBH, v_line.YPNM00', '(fault_counter_pharmacy(PYPPDPC), v_line.YPNM00');
select fault_edit('sp_yf_yppdqr', '(v_sheet.YFBMBH, v_row.YPNM00', '(fault_counter_pharmacy(PYPPDPC), v_row.YPNM00');
