-- Correction of a pharmacy's stock-in by reversal. It does not commit: the caller commits after success.

-- Reverses the listed lines (keys YPRKPC, each followed by '*') of a stock-in of the pharmacy that left
-- '0'. A confirmed document gets a confirmed reversal document (its number in P_OUT_RKDH) with a negative
-- line naming each reversed line (CXRKPC), and the stock goes down out of the batches the lines put it
-- into, with ledger rows; a sent-back document ('4') never booked, so its lines are only marked. What a
-- line booked is what the ledger's batch records say, not the header's state: a line is taken out again
-- only when the document booked it under its own stock-in kind at its pharmacy and all of it is still
-- there to take back; any other line is refused. The document and the lines are locked first, so two
-- workstations reverse a line once. P_SFCP is kept for callers and not used; P_YFBMBH is the pharmacy the
-- call acts for.
create or replace procedure SP_YF_RKPCCX(
  P_BCRKDH varchar,
  PS_YPRKPC varchar,
  P_SFCP numeric,
  P_CZYBH0 numeric,
  INOUT P_OUT_RKDH varchar,
  P_YFBMBH numeric default null)
language plpgsql as $$
declare
  v_doc record;
  v_line record;
  v_id text;
  v_ids numeric[] := '{}';
  v_back varchar;
  v_new numeric;
  v_refusal varchar;
  v_paused varchar;
  v_kind varchar;
  v_booked boolean;
begin
  P_OUT_RKDH := null;
  select * into v_doc from YF_YPRKD0 where RKDH00 = P_BCRKDH for update;
  if not found or v_doc.RKZT00 = '0' then
    raise exception 'SP_YF_RKPCCX:入库单%不存在或未确认,不能冲销!*', coalesce(P_BCRKDH, '');
  end if;
  v_refusal := yf_department_refusal('入库单' || P_BCRKDH, v_doc.YFBMBH, P_YFBMBH, P_CZYBH0);
  if v_refusal is not null then
    raise exception 'SP_YF_RKPCCX:%,不能冲销!*', v_refusal using errcode = 'YF004';
  end if;
  v_paused := yf_stock_paused(v_doc.YFBMBH);
  if v_paused is not null then
    raise exception 'SP_YF_RKPCCX:%,不能冲销!*', v_paused;
  end if;
  -- The receiving half of a pair (a transfer's or a delivery's receipt, a give-back) is not undone alone: what its
  -- sender booked out would be nowhere. Its goods go back by a document of their own (a transfer back, a return
  -- to the store, a loan).
  if yf_stock_in_of_pair(v_doc.YPQLDH, v_doc.RKLXBH) then
    raise exception 'SP_YF_RKPCCX:入库单%由调拨、申领或归还生成,不能单独冲销!*', P_BCRKDH;
  end if;
  foreach v_id in array string_to_array(coalesce(PS_YPRKPC, ''), '*') loop
    continue when trim(v_id) = '';
    if trim(v_id) !~ '^[0-9]+$' then
      raise exception 'SP_YF_RKPCCX:入库批次%无效!*', v_id;
    end if;
    v_ids := v_ids || trim(v_id)::numeric;
  end loop;
  if cardinality(v_ids) = 0 then
    raise exception 'SP_YF_RKPCCX:请先选择需要冲销的入库批次!*';
  end if;
  for v_line in
    select YPRKPC, YPMC00, CXBZ00 from YF_YPRKMX where RKDH00 = P_BCRKDH and YPRKPC = any (v_ids)
     order by YPNM00, YPRKPC for update
  loop
    if nvl(v_line.CXBZ00, 'Z') <> 'Z' then
      raise exception 'SP_YF_RKPCCX:%的入库批次%已经冲销,不能再次冲销!*', v_line.YPMC00, v_line.YPRKPC;
    end if;
  end loop;
  if (select count(*) from YF_YPRKMX where RKDH00 = P_BCRKDH and YPRKPC = any (v_ids))
     <> (select count(distinct x) from unnest(v_ids) x) then
    raise exception 'SP_YF_RKPCCX:入库批次不属于入库单%!*', P_BCRKDH;
  end if;

  v_kind := 'RK' || coalesce(v_doc.RKLXBH, '00');
  v_booked := exists (select 1 from YF_DJPCMX m join YF_YPRKMX x on x.YPRKPC = m.DJMXID
                       where x.RKDH00 = P_BCRKDH and m.DJLX00 = v_kind and m.DJH000 = P_BCRKDH);
  if v_doc.RKZT00 = '4' and not v_booked then
    update YF_YPRKMX set CXBZ00 = 'F' where RKDH00 = P_BCRKDH and YPRKPC = any (v_ids);
    return;
  end if;
  for v_line in
    select x.YPRKPC, x.YPMC00, x.RKSL00 * x.ZHL000 QTY, b.BOOKED, b.OPEN
      from YF_YPRKMX x
           cross join lateral yf_stock_line_booked(v_kind, P_BCRKDH, x.YPRKPC, v_doc.YFBMBH, x.YPNM00, 1) b
     where x.RKDH00 = P_BCRKDH and x.YPRKPC = any (v_ids)
     order by x.YPNM00, x.YPRKPC
  loop
    if v_line.BOOKED = 0 then
      raise exception 'SP_YF_RKPCCX:%的入库批次%没有入库记账,不能冲销!*', v_line.YPMC00, v_line.YPRKPC;
    elsif v_line.OPEN is distinct from v_line.QTY or v_line.BOOKED is distinct from v_line.QTY then
      raise exception 'SP_YF_RKPCCX:%的入库批次%的入库记账与入库数量不符,不能冲销!*', v_line.YPMC00, v_line.YPRKPC;
    end if;
  end loop;

  insert into YF_KCBDLX (BDLXBH, BDLXMC) values ('RKCX', '入库冲销') on conflict (BDLXBH) do nothing;
  v_back := SF_YK_GETLSH('YFYPRKDH');
  insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000, RKRQ00, RKSJ00, LYR000, QRR000, QRRQ00,
                         QRSJ00, BZ0000)
  values (v_back, v_doc.YFBMBH, v_doc.RKBMBH, v_doc.RKLXBH, '1', P_CZYBH0, to_char(sysdate(), 'YYYYMMDD'),
          to_char(sysdate(), 'HH24:MI:SS'), v_doc.LYR000, P_CZYBH0, to_char(sysdate(), 'YYYYMMDD'),
          to_char(sysdate(), 'HH24:MI:SS'), '冲销' || P_BCRKDH);
  begin
    for v_line in
      select * from YF_YPRKMX where RKDH00 = P_BCRKDH and YPRKPC = any (v_ids) order by YPNM00, YPRKPC
    loop
      v_new := nextval('SQ_YF_YPRKMX_YPRKPC');
      insert into YF_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, YPGG00, RKSL00, RKDW00, ZHL000, GJDJ00, LSDJ00, PFDJ00,
                             SCPH00, YPSXRQ, YKRKPC, CXBZ00, CXRKPC, BZ0000)
      values (v_new, v_back, v_line.YPNM00, v_line.YPMC00, v_line.YPGG00, -v_line.RKSL00, v_line.RKDW00,
              v_line.ZHL000, v_line.GJDJ00, v_line.LSDJ00, v_line.PFDJ00, v_line.SCPH00, v_line.YPSXRQ,
              v_line.YKRKPC, '-', v_line.YPRKPC, v_line.BZ0000);
      update YF_YPRKMX set CXBZ00 = 'F' where YPRKPC = v_line.YPRKPC;
      -- Out of the batches the stock-in put the line into, no more than it put there.
      perform yf_stock_move('YF', v_doc.YFBMBH, v_line.YPNM00, -(v_line.RKSL00 * v_line.ZHL000), null, 'RKCX', v_back,
                            v_new, P_CZYBH0, 'SP_YF_RKPCCX', v_kind, v_line.YPRKPC);
    end loop;
  exception when sqlstate 'YF001' then
    raise exception 'SP_YF_RKPCCX:%的库存已不足冲销数量,不能冲销!*', coalesce(yf_stock_drug_name(v_line.YPNM00), '');
  end;
  P_OUT_RKDH := v_back;
end
$$;
