-- A stock-out's reversal putting the right quantity back into a batch of another expiry of the drug than the one its
-- line left: the drug row, the batches and the ledger move together, the reversal's line still names its batch.
create function yf_fault_other_batch(p_doc varchar, p_line numeric) returns void
language plpgsql as $$
declare
  r record;
  v_other numeric;
begin
  for r in select MXZID0, KCLSH0, SL0000, YFBMBH, YPNM00 from YF_YPMXZ0
            where DJH000 = p_doc and DJMXID = p_line and RCLXBH = 'CKCX'
  loop
    select KCLSH0 into v_other from YF_PCKCMX
     where YFBMBH = r.YFBMBH and YPNM00 = r.YPNM00 and KCLSH0 <> r.KCLSH0 order by YPSXRQ desc, KCLSH0 limit 1;
    continue when v_other is null;
    update YF_PCKCMX set YKKCSL = YKKCSL - r.SL0000 where KCLSH0 = r.KCLSH0;
    update YF_PCKCMX set YKKCSL = YKKCSL + r.SL0000 where KCLSH0 = v_other;
    update YF_YPMXZ0 set KCLSH0 = v_other where MXZID0 = r.MXZID0;
    update YF_DJPCMX set KCLSH0 = v_other where DJLX00 = 'CKCX' and DJMXID = p_line and KCLSH0 = r.KCLSH0;
  end loop;
end
$$;
select fault_edit('sp_yf_ckpccx', '''SP_YF_CKPCCX'', v_kind, v_line.YPCKPC);',
  '''SP_YF_CKPCCX'', v_kind, v_line.YPCKPC); perform yf_fault_other_batch(v_back, v_new);');
