-- The supplying store's confirmation of sent requisitions: each workstation's batch allocation, the
-- confirmation that books it as the store's stock-out, and the forwarding of requisitions to a first-level
-- store. None of these commits; the callers do.

-- Dose units of a stock unit and of a measure unit of a requisition line.
create or replace function yf_requisition_line_units(P_YPQLPC numeric, OUT P_STOCK numeric, OUT P_MEASURE numeric)
language sql stable as $$
  select coalesce(nullif(x.ZHL000, 0), nullif(d.K2J000, 0), 1),
         coalesce(nullif(x.JLZHL0, 0), nullif(d.ZJJL2J, 0),
                  coalesce(nullif(x.ZHL000, 0), d.K2J000) / nullif(d.K2ZJJL, 0), 1)
    from YK_YPQLMX x left join BM_YD0000 d on d.YPNM00 = x.YPNM00
   where x.YPQLPC = P_YPQLPC
$$;

-- This process's work rows of one requisition line: a row per batch of the store holding the drug, P_DOSE
-- dose units allocated from the batch that expires first onwards.
create or replace function yf_store_allocate_line(P_SYSPID numeric, P_STORE numeric, P_YPQLPC numeric,
  P_CKLXBH varchar, P_DOSE numeric)
returns void
language plpgsql as $$
declare
  v_line record;
  v_batch record;
  v_left numeric := greatest(coalesce(P_DOSE, 0), 0);
  v_part numeric;
  v_whole numeric;
begin
  delete from YK_YPQLMX_TEMP where SYSPID = P_SYSPID and YPQLPC = P_YPQLPC and yf_own_work_row(SESSPID, SESSSTART);
  select x.YPQLDH, x.YPNM00, x.QLDW00, coalesce(x.JLQLDW, d.ZJJLDW) JLQLDW, u.P_STOCK, u.P_MEASURE into v_line
    from YK_YPQLMX x
    left join BM_YD0000 d on d.YPNM00 = x.YPNM00
    cross join yf_requisition_line_units(x.YPQLPC) u
   where x.YPQLPC = P_YPQLPC;
  if not found then
    return;
  end if;
  for v_batch in
    select b.KCLSH0, b.SCPH00, b.YPSXRQ, b.LSDJ00, b.GJDJ00, b.KCSL00,
           (select r.QRRQ00 from YK_YPRKMX m join YK_YPRKD0 r on r.RKDH00 = m.RKDH00 where m.YPRKPC = b.YPRKPC) RKRQ00
      from YK_PCKCMX b
     where b.YKBMBH = P_STORE and b.YPNM00 = v_line.YPNM00 and b.KCSL00 > 0
     order by replace(b.YPSXRQ, '-', '') nulls last, b.KCLSH0
  loop
    v_part := least(v_batch.KCSL00, v_left);
    v_left := v_left - v_part;
    v_whole := trunc(v_part / v_line.P_STOCK);
    insert into YK_YPQLMX_TEMP (SYSPID, YPQLDH, YPQLPC, YPNM00, CKLXBH, RKPC00, SCPH00, YPSXRQ, RKRQ00, PCKCSL,
                                PCLYSL, JLQLSL, QLDW00, JLQLDW, ZHL000, JLZHL0, QLDJ00, GJDJ00)
    values (P_SYSPID, v_line.YPQLDH, P_YPQLPC, v_line.YPNM00, P_CKLXBH, v_batch.KCLSH0, v_batch.SCPH00,
            substr(replace(v_batch.YPSXRQ, '-', ''), 1, 8), v_batch.RKRQ00, v_batch.KCSL00 / v_line.P_STOCK,
            v_whole, round((v_part - v_whole * v_line.P_STOCK) / v_line.P_MEASURE, 4), v_line.QLDW00,
            v_line.JLQLDW, v_line.P_STOCK, v_line.P_MEASURE, v_batch.LSDJ00, v_batch.GJDJ00);
  end loop;
end
$$;

-- Rebuilds this process's work rows of every line of the requisition for the requested quantities.
create or replace procedure SP_YF_YPCKLSSJSC(
  P_SYSPROCESSID numeric,
  P_YFBMBH numeric,
  P_YPQLDH varchar,
  P_CKLXBH varchar)
language plpgsql as $$
declare
  v_line record;
begin
  delete from YK_YPQLMX_TEMP
   where SYSPID = P_SYSPROCESSID and YPQLDH = P_YPQLDH and yf_own_work_row(SESSPID, SESSSTART);
  -- The rows of sessions that ended without closing the window (a workstation stopped) go: nobody sees them.
  delete from YK_YPQLMX_TEMP t where yf_session_ended(t.SESSPID, t.SESSSTART);
  for v_line in
    select x.YPQLPC, nvl(x.QLSL00, 0) * u.P_STOCK + nvl(x.JLQLSL, 0) * u.P_MEASURE DOSE
      from YK_YPQLMX x cross join yf_requisition_line_units(x.YPQLPC) u
     where x.YPQLDH = P_YPQLDH and nvl(x.CXBZ00, 'Z') = 'Z'
     order by x.YPQLPC
  loop
    perform yf_store_allocate_line(P_SYSPROCESSID, P_YFBMBH, v_line.YPQLPC, P_CKLXBH, v_line.DOSE);
  end loop;
end
$$;

-- Rebuilds this process's work rows of one line for P_SFSL00 stock units plus P_JLSFSL measure units.
create or replace procedure SP_YF_YPCKLSSJDSC(
  P_SYSPROCESSID numeric,
  P_YFBMBH numeric,
  P_YPNM00 numeric,
  P_SFSL00 numeric,
  P_YPQLPC numeric,
  P_YPQLDH varchar,
  P_CKLXBH varchar,
  P_JLSFSL numeric)
language plpgsql as $$
declare
  v_units record;
begin
  if not exists (select 1 from YK_YPQLMX where YPQLPC = P_YPQLPC and YPQLDH = P_YPQLDH and YPNM00 = P_YPNM00) then
    raise exception 'SP_YF_YPCKLSSJDSC:申领单%没有明细%!*', coalesce(P_YPQLDH, ''), coalesce(P_YPQLPC::text, '');
  end if;
  select * into v_units from yf_requisition_line_units(P_YPQLPC);
  perform yf_store_allocate_line(P_SYSPROCESSID, P_YFBMBH, P_YPQLPC, P_CKLXBH,
                                 nvl(P_SFSL00, 0) * v_units.P_STOCK + nvl(P_JLSFSL, 0) * v_units.P_MEASURE);
end
$$;

-- Confirms a sent requisition ('0') addressed to the store PCZYKS0 from this session's work rows of the login
-- process PSYSPID. Each line issues its own drug from the store's batches, as much as the store keeper set
-- within each batch's stock (more or less than asked): the store's stock and batches go down through the
-- stock routine, the issue becomes a confirmed stock-out of the store (a line per requisition line and
-- batch, its number in CKDH00), the lines take the issued quantities and the requisition '1'. The
-- requisition is locked first, so a second workstation confirming it at the same moment waits and then
-- finds it confirmed. A refusal (PZXCGBZ 0, the reason in PTSXX00) has written nothing.
create or replace procedure SP_YF_YPSLCKQR(
  PYPQLDH varchar,
  PSYSPID numeric,
  PQRRBH0 numeric,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PZXCGBZ numeric,
  INOUT PTSXX00 varchar,
  INOUT PXXXX00 varchar)
language plpgsql as $$
declare
  v_req record;
  v_flag varchar;
  v_row record;
  v_no varchar;
  v_any boolean := false;
  v_day varchar := to_char(sysdate(), 'YYYYMMDD');
  v_time varchar := to_char(sysdate(), 'HH24:MI:SS');
begin
  PZXCGBZ := 0;
  PTSXX00 := null;
  PXXXX00 := null;
  select YPQLDH, YKBMBH, CKQXBH, CKLXBH, LYRBH0, QLZT00 into v_req from YK_YPQLD0 where YPQLDH = PYPQLDH for update;
  if not found then
    PTSXX00 := '申领单' || coalesce(PYPQLDH, '') || '不存在!';
    return;
  end if;
  if v_req.QLZT00 is distinct from '0' then
    PTSXX00 := '申领单' || PYPQLDH || '状态已发生变化,不能确认出库!';
    return;
  end if;
  if v_req.YKBMBH is distinct from PCZYKS0 then
    PTSXX00 := '申领单' || PYPQLDH || '不是发往本库房的申领单!';
    return;
  end if;
  -- The delivery goes to the pharmacy that asked: one naming none of the hospital's is refused before anything
  -- leaves the store.
  if v_req.CKQXBH is null or not exists (select 1 from BM_BMBM00 where BMBH00 = v_req.CKQXBH) then
    PTSXX00 := '申领单' || PYPQLDH || '没有有效的申领药房,不能确认出库!';
    return;
  end if;
  if yf_department_refusal(null, PCZYKS0, PCZYKS0, PCZY000) is not null then
    PTSXX00 := '操作员' || coalesce(PCZY000::text, '') || '不属于本库房,不能确认出库!';
    return;
  end if;
  select trim(FYBZ00) into v_flag from BM_BMBM00 where BMBH00 = PCZYKS0;
  if v_flag = '3' then
    PTSXX00 := '药库正在盘点状态,不能进行任何出入库操作.';
    return;
  elsif v_flag = '5' then
    PTSXX00 := '药库正在调价状态,不能进行任何出入库操作.';
    return;
  end if;

  for v_row in
    select t.YPQLPC, t.RKPC00, t.YPNM00, x.YPNM00 LINE_DRUG, nvl(t.PCLYSL, 0) PCLYSL, nvl(t.JLQLSL, 0) JLQLSL,
           nvl(t.PCLYSL, 0) * u.P_STOCK + nvl(t.JLQLSL, 0) * u.P_MEASURE DOSE, x.YPMC00, t.SCPH00,
           b.KCSL00, b.YKBMBH, b.YPNM00 BATCH_DRUG
      from YK_YPQLMX_TEMP t
      join YK_YPQLMX x on x.YPQLPC = t.YPQLPC and x.YPQLDH = PYPQLDH
      cross join yf_requisition_line_units(t.YPQLPC) u
      left join YK_PCKCMX b on b.KCLSH0 = t.RKPC00
     where t.SYSPID = PSYSPID and yf_own_work_row(t.SESSPID, t.SESSSTART)
     order by t.YPQLPC, t.RKPC00
  loop
    if v_row.PCLYSL < 0 or v_row.JLQLSL < 0 or v_row.DOSE < 0 then
      PTSXX00 := v_row.YPMC00 || '(批号' || coalesce(v_row.SCPH00, '') || ')的领用数量不能为负!';
      return;
    end if;
    -- A line issues its own drug: a work row of another drug books nothing, whatever its quantity.
    if v_row.YPNM00 is distinct from v_row.LINE_DRUG then
      PTSXX00 := v_row.YPMC00 || '的批次' || v_row.RKPC00 || '不是申领的药品!';
      return;
    end if;
    continue when v_row.DOSE = 0;
    if v_row.YKBMBH is distinct from PCZYKS0 or v_row.BATCH_DRUG is distinct from v_row.LINE_DRUG then
      PTSXX00 := v_row.YPMC00 || '的批次' || v_row.RKPC00 || '不是本库房的批次!';
      return;
    end if;
    if v_row.DOSE > v_row.KCSL00 then
      PTSXX00 := v_row.YPMC00 || '(批号' || coalesce(v_row.SCPH00, '') || ')的领用数量超过批次库存!';
      PXXXX00 := '领用' || round(v_row.DOSE / (select P_STOCK from yf_requisition_line_units(v_row.YPQLPC)), 4)
                 || ',库存' || round(v_row.KCSL00 / (select P_STOCK from yf_requisition_line_units(v_row.YPQLPC)), 4);
      return;
    end if;
    v_any := true;
  end loop;
  if not v_any then
    PTSXX00 := '申领单' || PYPQLDH || '没有领用数量,不能确认出库!';
    return;
  end if;

  begin
    v_no := SF_YK_GETLSH('YF_CKDH00');
    insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, LYR000, QRR000, QRRQ00,
                           QRSJ00, BZ0000)
    values (v_no, PCZYKS0, v_req.CKQXBH, v_req.CKLXBH, PCZY000, '1', v_day, v_time, coalesce(v_req.LYRBH0, -1),
            PQRRBH0, v_day, v_time, '申领单' || PYPQLDH);
    -- Drugs in drug order, as every stock change takes them.
    for v_row in
      select t.YPQLPC, t.RKPC00, x.YPNM00, nvl(t.PCLYSL, 0) * u.P_STOCK + nvl(t.JLQLSL, 0) * u.P_MEASURE DOSE,
             u.P_STOCK, x.YPMC00, x.YPGG00, x.QLDW00, b.YPRKPC, b.SCPH00, b.YPSXRQ, b.LSDJ00, b.GJDJ00, b.PFDJ00
        from YK_YPQLMX_TEMP t
        join YK_YPQLMX x on x.YPQLPC = t.YPQLPC and x.YPQLDH = PYPQLDH
        cross join yf_requisition_line_units(t.YPQLPC) u
        join YK_PCKCMX b on b.KCLSH0 = t.RKPC00
       where t.SYSPID = PSYSPID and yf_own_work_row(t.SESSPID, t.SESSSTART)
         and nvl(t.PCLYSL, 0) * u.P_STOCK + nvl(t.JLQLSL, 0) * u.P_MEASURE > 0
       order by x.YPNM00, t.RKPC00, t.YPQLPC
    loop
      perform yf_stock_move('YK', PCZYKS0, v_row.YPNM00, -v_row.DOSE, v_row.RKPC00, 'YKQL', v_no, v_row.YPQLPC, PCZY000,
                            'SP_YF_YPSLCKQR');
      insert into YF_YPCKMX (YPCKPC, CKDH00, YPQLPC, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, GJDJ00, LSDJ00,
                             PFDJ00, CKJE00, YKRKPC, SCPH00, YPSXRQ)
      values (nextval('SQ_YF_YPCKMX_YPCKPC'), v_no, v_row.YPQLPC, v_row.YPNM00, v_row.YPMC00, v_row.YPGG00,
              v_row.QLDW00, v_row.P_STOCK, round(v_row.DOSE / v_row.P_STOCK, 4), v_row.GJDJ00, v_row.LSDJ00,
              v_row.PFDJ00, round(v_row.DOSE / v_row.P_STOCK * v_row.LSDJ00, 2), nvl(v_row.YPRKPC, 0),
              v_row.SCPH00, v_row.YPSXRQ);
    end loop;
  exception when sqlstate 'YF001' then
    -- Two lines of one batch together above its stock: nothing of the block stays.
    PTSXX00 := '领用数量超过批次库存!';
    PXXXX00 := SQLERRM;
    return;
  end;

  update YK_YPQLMX x set SFSL00 = trunc(a.DOSE / a.P_STOCK),
                         JLSFSL = round((a.DOSE - trunc(a.DOSE / a.P_STOCK) * a.P_STOCK) / a.P_MEASURE, 4)
    from (select l.YPQLPC, u.P_STOCK, u.P_MEASURE,
                 coalesce((select sum(nvl(t.PCLYSL, 0) * u.P_STOCK + nvl(t.JLQLSL, 0) * u.P_MEASURE)
                             from YK_YPQLMX_TEMP t
                            where t.SYSPID = PSYSPID and t.YPQLPC = l.YPQLPC
                              and yf_own_work_row(t.SESSPID, t.SESSSTART)), 0) DOSE
            from YK_YPQLMX l cross join yf_requisition_line_units(l.YPQLPC) u
           where l.YPQLDH = PYPQLDH and nvl(l.CXBZ00, 'Z') = 'Z') a
   where x.YPQLPC = a.YPQLPC;
  update YK_YPQLD0 set QLZT00 = '1', QRRQ00 = v_day, QRSJ00 = v_time, QRRBH0 = PQRRBH0, CKDH00 = v_no
   where YPQLDH = PYPQLDH;
  delete from YK_YPQLMX_TEMP where SYSPID = PSYSPID and YPQLDH = PYPQLDH and yf_own_work_row(SESSPID, SESSSTART);
  PZXCGBZ := 1;
  PTSXX00 := '确认成功!';
end
$$;

-- One new requisition ('3') of the store PCZYKS0 to the first-level store Pyjckbm from the listed sent
-- requisitions (numbers joined by ','), their lines merged by drug. The commit flag is the caller's.
create or replace procedure SP_YF_QLDTOYJCKQLD(
  Pypqldh varchar,
  Pyjckbm numeric,
  Pczy000 numeric,
  Pczyks0 numeric,
  Pcommit varchar,
  INOUT Pnewqld varchar,
  INOUT Pzxcgbz numeric,
  INOUT Ptsxx00 varchar,
  INOUT Pxxxx00 varchar)
language plpgsql as $$
declare
  v_numbers varchar[];
  v_no varchar;
  v_found integer;
begin
  Pnewqld := null;
  Pzxcgbz := 0;
  Ptsxx00 := null;
  Pxxxx00 := null;
  select array_agg(distinct trim(n)) into v_numbers
    from unnest(string_to_array(coalesce(Pypqldh, ''), ',')) n where trim(n) <> '';
  if v_numbers is null then
    Ptsxx00 := '没有要转的申领单!';
    return;
  end if;
  if yf_department_refusal(null, Pczyks0, Pczyks0, Pczy000) is not null then
    Ptsxx00 := '操作员' || coalesce(Pczy000::text, '') || '不属于本库房,不能转申领单!';
    return;
  end if;
  if not exists (select 1 from BM_BMBM00 where BMBH00 = Pyjckbm) then
    Ptsxx00 := '库房' || coalesce(Pyjckbm::text, '') || '不存在!';
    return;
  end if;
  perform 1 from YK_YPQLD0 where YPQLDH = any(v_numbers) order by YPQLDH for update;
  select count(*) into v_found from YK_YPQLD0
   where YPQLDH = any(v_numbers) and QLZT00 = '0' and YKBMBH = Pczyks0;
  if v_found <> cardinality(v_numbers) then
    Ptsxx00 := '申领单状态已发生变化或不是发往本库房的申领单!';
    Pxxxx00 := array_to_string(v_numbers, ',');
    return;
  end if;
  v_no := SF_YK_GETLSH('YKYPQLDH', Pyjckbm::varchar);
  insert into YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CKLXBH, CZYBH0, LYRBH0, QLRQ00, QLSJ00, QLZT00, BZ0000)
  values (v_no, Pyjckbm, Pczyks0, '05', Pczy000, Pczy000, to_char(sysdate(), 'YYYYMMDD'),
          to_char(sysdate(), 'HH24:MI:SS'), '3', '转自申领单' || array_to_string(v_numbers, ','));
  insert into YK_YPQLMX (YPQLPC, YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, QLSL00, JLQLDW, JLQLSL, ZHL000, JLZHL0,
                         QLDJ00, GJDJ00, PFDJ00)
  select nextval('SQ_YK_YPQLMX_YPQLPC'), v_no, m.YPNM00, m.YPMC00, m.YPGG00, m.QLDW00, trunc(m.DOSE / m.P_STOCK),
         m.JLQLDW, round((m.DOSE - trunc(m.DOSE / m.P_STOCK) * m.P_STOCK) / m.P_MEASURE, 4), m.P_STOCK, m.P_MEASURE,
         m.QLDJ00, m.GJDJ00, m.PFDJ00
    from (select x.YPNM00, min(x.YPMC00) YPMC00, min(x.YPGG00) YPGG00, min(x.QLDW00) QLDW00,
                 min(x.JLQLDW) JLQLDW, min(u.P_STOCK) P_STOCK, min(u.P_MEASURE) P_MEASURE, max(x.QLDJ00) QLDJ00,
                 max(x.GJDJ00) GJDJ00, max(x.PFDJ00) PFDJ00,
                 sum(nvl(x.QLSL00, 0) * u.P_STOCK + nvl(x.JLQLSL, 0) * u.P_MEASURE) DOSE
            from YK_YPQLMX x cross join yf_requisition_line_units(x.YPQLPC) u
           where x.YPQLDH = any(v_numbers) and nvl(x.CXBZ00, 'Z') = 'Z'
           group by x.YPNM00) m
   order by m.YPNM00;
  Pnewqld := v_no;
  Pzxcgbz := 1;
  Ptsxx00 := '转申领单成功!';
end
$$;
