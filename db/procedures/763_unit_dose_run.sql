-- The database side of a unit-dose run: the groups of a run, the dispensing of one patient onto the
-- sheet numbered in the run record, the finish of a group's sheets, the packing-machine routing of
-- listed lines, the booking of a ward's give-back and deposit, and the bedside-settlement check. None
-- commits: the stored-procedure class sends "COMMIT" for a "PCOMMIT" of 'Y' after a call that did not
-- answer failure, and the window commits or rolls back everything else.

-- The wards (or, for a department run, the departments) of a run's lines, each followed by ','.
create or replace function SF_YF_GETYZBQ(P_ID0000 numeric, P_CZY000 numeric) returns varchar
language sql stable as $$
  select coalesce(string_agg(BQBMBH::text || ',', '' order by BQBMBH), '')
    from (select distinct BQBMBH from YF_ZYFYJL where ID0000 = P_ID0000 and CZY000 = P_CZY000) g
$$;

create or replace function SF_YF_GETYZKS(P_ID0000 numeric, P_CZY000 numeric) returns varchar
language sql stable as $$
  select coalesce(string_agg(DQKS00::text || ',', '' order by DQKS00), '')
    from (select distinct DQKS00 from YF_ZYFYJL where ID0000 = P_ID0000 and CZY000 = P_CZY000) g
$$;

-- Dispenses the patient's run lines of the group that are still open, normal, of his stay and not the
-- patient's own onto the sheet number written in the run record, a sheet of the run's pharmacy and ward.
-- The lines are locked first, so of two runs over one ward the second finds them dispensed. The sheet
-- ('03') is made by the first patient put on it.
-- A refusal writes nothing: PZXCGBZ '0' and the reason in PTSXX00 (short stock, nothing left to
-- dispense, no sheet number yet).
create or replace procedure SP_YF_BQFY00(
  PBCFYID numeric,
  PZYID00 numeric,
  PYFBMBH numeric,
  PBQBMBH numeric,
  PLYRBH0 varchar,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PZXCGBZ varchar default null,
  INOUT PTSXX00 varchar default null,
  INOUT PXXXX00 varchar default null,
  PBYTJID varchar default null,
  PSFKSFY varchar default '0')
language plpgsql as $$
declare
  v_lines numeric[];
  v_id numeric;
  v_sheet varchar;
  v_drug record;
  v_line record;
  v_line_id numeric;
  v_factor numeric;
  v_sheet_factor numeric;
  v_day varchar := to_char(sysdate(), 'YYYYMMDD');
  v_time varchar := to_char(sysdate(), 'HH24:MI:SS');
  v_set numeric := case when trim(PBYTJID) ~ '^[0-9]+$' then trim(PBYTJID)::numeric end;
  v_collector numeric := case when trim(PLYRBH0) ~ '^-?[0-9]+$' then trim(PLYRBH0)::numeric end;
begin
  PZXCGBZ := '0';
  PTSXX00 := null;
  PXXXX00 := null;
  PTSXX00 := yf_department_refusal('摆药单', PYFBMBH, PCZYKS0, PCZY000);
  if PTSXX00 is not null then
    PTSXX00 := PTSXX00 || ',不能摆药';
    return;
  end if;
  select max(CKDH00), array_agg(YPQLPC order by YPQLPC) into v_sheet, v_lines
    from YF_ZYFYJL
   where ID0000 = PBCFYID and ZYID00 = PZYID00 and CZY000 = PCZY000
     and case when PSFKSFY = '1' then DQKS00 else BQBMBH end = PBQBMBH;
  if v_lines is null then
    PTSXX00 := '本次摆药没有该病人的医嘱';
    return;
  end if;
  if v_sheet is null or v_sheet = '0' then
    PTSXX00 := '该病人还没有摆药单号';
    return;
  end if;
  perform 1 from YF_YZYPSQ where YPQLPC = any (v_lines) order by YPQLPC for update;
  select array_agg(YPQLPC order by YPQLPC) into v_lines
    from YF_YZYPSQ
   where YPQLPC = any (v_lines) and YFBMBH = PYFBMBH and ZYID00 = PZYID00
     and QLZT00 in ('0', '1') and CXBZ00 = 'Z' and THBZ00 = '0' and CKDH00 is null
     and nvl(ZBYBZ0, '0') = '0';
  if v_lines is null then
    PTSXX00 := '该病人的医嘱已摆药或已退回';
    return;
  end if;
  begin
    for v_id in select unnest(v_lines) loop
      perform yf_charge_ward_request(v_id, 'SP_YF_BQFY00');
    end loop;
    insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, DJZT00, QRR000, QRRQ00,
                           QRSJ00, FYR000, FYRQ00, FYSJ00, LYR000, BYTJID)
    values (v_sheet, PYFBMBH, PBQBMBH, '03', PCZY000, '1', v_day, v_time, '0', PCZY000, v_day, v_time,
            PCZY000, v_day, v_time, v_collector, v_set)
    on conflict (CKDH00) do nothing;
    -- The run record names the sheet: one that is another document stays as it is.
    if not exists (select 1 from YF_YPCKD0
                    where CKDH00 = v_sheet and YFBMBH = PYFBMBH and CKBMBH = PBQBMBH and CKLXBH = '03') then
      PTSXX00 := '摆药单号' || v_sheet || '已被其他单据使用,不能摆药';
      PXXXX00 := 'SP_YF_BQFY00:CKDH00=' || v_sheet;
      return;
    end if;
    -- Drugs in drug order, as every stock change takes them. The sheet's line of a drug is found (or made, from
    -- the drug's first request line) and added to once a patient: it takes the sum of what each request line
    -- would have added, each rounded as before.
    for v_drug in
      select Q.YPNM00, min(Q.YPQLPC) FIRST_LINE from YF_YZYPSQ Q where Q.YPQLPC = any (v_lines)
       group by Q.YPNM00 order by Q.YPNM00
    loop
      select YPCKPC, ZHL000 into v_line_id, v_sheet_factor
        from YF_YPCKMX where CKDH00 = v_sheet and YPNM00 = v_drug.YPNM00;
      if v_line_id is null then
        select Q.* into v_line from YF_YZYPSQ Q where Q.YPQLPC = v_drug.FIRST_LINE;
        v_line_id := nextval('SQ_YF_YPCKMX_YPCKPC');
        v_sheet_factor := coalesce(nullif(v_line.ZHL000, 0), 1);
        insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, LSDJ00, CKJE00,
                               YKRKPC, CXBZ00)
        values (v_line_id, v_sheet, v_line.YPNM00, v_line.YPMC00, v_line.YPGG00, v_line.QLDW00, v_sheet_factor, 0,
                v_line.LSDJ00, 0, 0, 'Z');
      end if;
      update YF_YPCKMX m
         set CKSL00 = m.CKSL00 + a.QTY, CKJE00 = m.CKJE00 + a.AMOUNT
        from (select sum(case when v_sheet_factor = coalesce(nullif(Q.ZHL000, 0), 1) then Q.YPZSL0
                              else round(Q.YPZSL0 * coalesce(nullif(Q.ZHL000, 0), 1) / v_sheet_factor, 4) end) QTY,
                     sum(round(Q.YPZSL0 * Q.LSDJ00, 2)) AMOUNT
                from YF_YZYPSQ Q where Q.YPQLPC = any (v_lines) and Q.YPNM00 = v_drug.YPNM00) a
       where m.YPCKPC = v_line_id;
      for v_line in
        select Q.* from YF_YZYPSQ Q where Q.YPQLPC = any (v_lines) and Q.YPNM00 = v_drug.YPNM00 order by Q.YPQLPC
      loop
        v_factor := coalesce(nullif(v_line.ZHL000, 0), 1);
        perform yf_stock_move('YF', PYFBMBH, v_line.YPNM00, -(v_line.YPZSL0 * v_factor), null, 'ZYFY', v_sheet,
                              v_line_id, PCZY000, 'SP_YF_BQFY00');
      end loop;
      v_line_id := null;
    end loop;
    update YF_YZYPSQ
       set QLZT00 = '2', CKDH00 = v_sheet, FYR000 = PCZY000, FYRQ00 = v_day, FYSJ00 = v_time
     where YPQLPC = any (v_lines);
  exception when sqlstate 'YF001' or sqlstate 'YF006' then
    -- Short stock, or a line that cannot be charged: the patient's block is undone and his lines stay open.
    PTSXX00 := yf_ward_reason(SQLERRM);
    PXXXX00 := SQLERRM;
    return;
  end;
  update YF_ZYFYJL set FYSBYY = null
   where ID0000 = PBCFYID and ZYID00 = PZYID00 and CZY000 = PCZY000;
  PZXCGBZ := '1';
end
$$;

-- Finishes the group's sheets of the run that are not finished yet: the day's next serial of the
-- pharmacy (FYDLXH), the preparer and the checker when given. A sheet with its serial is finished and
-- left as it is, so a sheet is finished once however often this is called.
create or replace procedure SP_YF_BQFY00_CKQR(
  PBCFYID numeric,
  PYFBMBH numeric,
  PBQBMBH numeric,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PZXCGBZ varchar default null,
  INOUT PTSXX00 varchar default null,
  INOUT PXXXX00 varchar default null,
  Pfyckbh varchar default null,
  Ptjr000 varchar default null,
  PSFKSFY varchar default '0',
  Pfhr000 numeric default null)
language plpgsql as $$
declare
  v_sheet record;
  v_day varchar := to_char(sysdate(), 'YYYYMMDD');
  v_time varchar := to_char(sysdate(), 'HH24:MI:SS');
  v_preparer numeric := case when trim(Ptjr000) ~ '^[0-9]+$' then trim(Ptjr000)::numeric end;
  v_refusal varchar;
begin
  -- The run's sheets are the pharmacy's the call names, and the dispenser acts for it.
  select yf_department_refusal('摆药单' || D.CKDH00, D.YFBMBH, PYFBMBH, PCZY000) into v_refusal
    from YF_YPCKD0 D
   where D.CKDH00 in (select distinct J.CKDH00 from YF_ZYFYJL J
                       where J.ID0000 = PBCFYID and J.CZY000 = PCZY000 and J.CKDH00 <> '0')
     and yf_department_refusal(null, D.YFBMBH, PYFBMBH, PCZY000) is not null
   order by D.CKDH00 limit 1;
  v_refusal := coalesce(v_refusal, yf_department_refusal('摆药单', PYFBMBH, PCZYKS0, PCZY000));
  if v_refusal is not null then
    PZXCGBZ := '0';
    PTSXX00 := v_refusal || ',不能完成摆药';
    PXXXX00 := null;
    return;
  end if;
  -- One serial counter per pharmacy and day: runs of two workstations take turns here.
  perform yf_take_turn('SP_YF_BQFY00_CKQR', PYFBMBH);
  for v_sheet in
    select D.CKDH00 from YF_YPCKD0 D
     where D.CKDH00 in (select distinct J.CKDH00 from YF_ZYFYJL J
                         where J.ID0000 = PBCFYID and J.CZY000 = PCZY000 and J.CKDH00 <> '0'
                           and case when PSFKSFY = '1' then J.DQKS00 else J.BQBMBH end = PBQBMBH)
       and D.FYDLXH is null
     order by D.CKDH00
       for update
  loop
    update YF_YPCKD0
       set FYDLXH = coalesce(FYDLXH, (select coalesce(max(FYDLXH), 0) + 1 from YF_YPCKD0
                                       where YFBMBH = PYFBMBH and CKLXBH = '03' and QRRQ00 = v_day)),
           TJR000 = coalesce(v_preparer, TJR000),
           TJRQ00 = case when v_preparer is null then TJRQ00 else v_day end,
           TJSJ00 = case when v_preparer is null then TJSJ00 else v_time end,
           HDR000 = case when coalesce(Pfhr000, 0) > 0 then Pfhr000 else HDR000 end,
           HDRQ00 = case when coalesce(Pfhr000, 0) > 0 then v_day else HDRQ00 end,
           HDSJ00 = case when coalesce(Pfhr000, 0) > 0 then v_time else HDSJ00 end
     where CKDH00 = v_sheet.CKDH00;
  end loop;
  PZXCGBZ := '1';
  PTSXX00 := null;
  PXXXX00 := null;
end
$$;

-- Routes the request lines of a work list (YF_YZYPSQ_TEMP.YZID00 holds YPQLPC) to a packing machine
-- (its number, one digit) or back to manual dispensing ('0'). Only lines still open move; a list with
-- none refuses with PZXCGBZ '0', as does a machine number that is not one digit.
create or replace procedure SP_YF_YZZDBY(
  PID0000 numeric,
  PFLAG00 varchar,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PZXCGBZ varchar default null,
  INOUT PTSXX00 varchar default null,
  INOUT PXXXX00 varchar default null)
language plpgsql as $$
begin
  PZXCGBZ := '0';
  PXXXX00 := null;
  if coalesce(trim(PFLAG00), '') !~ '^[0-9]$' then
    PTSXX00 := '包药机编号不正确:' || coalesce(PFLAG00, '');
    return;
  end if;
  select yf_department_refusal('请领记录' || YPQLPC, YFBMBH, PCZYKS0, PCZY000) into PTSXX00
    from YF_YZYPSQ
   where YPQLPC in (select YZID00 from YF_YZYPSQ_TEMP where ID0000 = PID0000)
     and yf_department_refusal(null, YFBMBH, PCZYKS0, PCZY000) is not null
   order by YPQLPC limit 1;
  if PTSXX00 is not null then
    PTSXX00 := PTSXX00 || ',不能转包药或转手工';
    return;
  end if;
  update YF_YZYPSQ set BYTJ00 = trim(PFLAG00)
   where YPQLPC in (select YZID00 from YF_YZYPSQ_TEMP where ID0000 = PID0000)
     and QLZT00 in ('0', '1') and CXBZ00 = 'Z' and THBZ00 = '0' and CKDH00 is null;
  if not found then
    PTSXX00 := '选中的医嘱已摆药或已退回,不能转包药或转手工';
    return;
  end if;
  PZXCGBZ := '1';
  PTSXX00 := null;
end
$$;

-- Books the returns tab's row of a ward and drug: the given-back amount leaves the ward's borrowed
-- balance and the deposited amount joins its deposit (both as the row's unit times its factor). The
-- three parts must make up the requested amount; nothing negative, nothing given back beyond what the
-- ward owes.
create or replace procedure SP_YF_BQFYJYGH_EDIT(
  PYFBMBH numeric,
  PBQBMBH varchar,
  PYPNM00 varchar,
  PQLSL00 varchar,
  PSFSL00 varchar,
  PGHSL00 varchar,
  PJCSL00 varchar,
  PCFDW00 varchar,
  PZHL000 varchar,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PZXCGBZ varchar default null,
  INOUT PTSXX00 varchar default null,
  INOUT PXXXX00 varchar default null,
  PJYZSL0 varchar default null,
  Pckdh00 varchar default null,
  Psfsgtz varchar default null)
language plpgsql as $$
declare
  v_ward numeric;
  v_drug numeric;
  v_requested numeric;
  v_issued numeric;
  v_back numeric;
  v_kept numeric;
  v_factor numeric;
  v_owed numeric;
  v_refusal varchar := yf_department_refusal('病区借药账', PYFBMBH, PCZYKS0, PCZY000);
begin
  if v_refusal is not null then
    raise exception 'SP_YF_BQFYJYGH_EDIT:%,不能记账!*', v_refusal using errcode = 'YF004';
  end if;
  begin
    v_ward := trim(PBQBMBH)::numeric;
    v_drug := trim(PYPNM00)::numeric;
    v_requested := coalesce(nullif(trim(PQLSL00), ''), '0')::numeric;
    v_issued := coalesce(nullif(trim(PSFSL00), ''), '0')::numeric;
    v_back := coalesce(nullif(trim(PGHSL00), ''), '0')::numeric;
    v_kept := coalesce(nullif(trim(PJCSL00), ''), '0')::numeric;
    v_factor := coalesce(nullif(nullif(trim(PZHL000), '')::numeric, 0), 1);
  exception when others then
    raise exception 'SP_YF_BQFYJYGH_EDIT:寄存归还数量不正确!*';
  end;
  if v_issued < 0 or v_back < 0 or v_kept < 0 then
    raise exception 'SP_YF_BQFYJYGH_EDIT:实发、归还、寄存数量不允许为负数!*';
  end if;
  if abs(v_issued + v_back + v_kept - v_requested) > 0.0001 then
    raise exception 'SP_YF_BQFYJYGH_EDIT:实发、归还、寄存数量之和必须等于请领数量!*';
  end if;
  insert into YF_KSJYHZ (YFBMBH, KSBMBH, YPNM00, JYZSL0, JCZSL0, jymrgh)
  values (PYFBMBH, v_ward, v_drug, 0, 0, '0')
  on conflict do nothing;
  select JYZSL0 into v_owed from YF_KSJYHZ
   where YFBMBH = PYFBMBH and KSBMBH = v_ward and YPNM00 = v_drug for update;
  if v_back * v_factor > v_owed + 0.0001 then
    raise exception 'SP_YF_BQFYJYGH_EDIT:归还数量超过借药数量!*';
  end if;
  update YF_KSJYHZ
     set JYZSL0 = JYZSL0 - v_back * v_factor,
         JCZSL0 = JCZSL0 + v_kept * v_factor
   where YFBMBH = PYFBMBH and KSBMBH = v_ward and YPNM00 = v_drug;
  PZXCGBZ := '1';
  PTSXX00 := null;
  PXXXX00 := null;
end
$$;

-- '1' when the stay settles at the bedside: its discharge is registered and it lies in the ward named.
create or replace function SF_ZY_CHCEK_CBJS(P_CZY000 numeric, P_CZYKS0 numeric, P_ZYID00 numeric, P_BQBMBH numeric)
returns varchar
language sql stable as $$
  select case when exists (select 1 from ZY_BRXXB0
                            where ZYID00 = P_ZYID00 and CYDJRQ is not null and DQBQ00 = P_BQBMBH)
              then '1' else '0' end
$$;
