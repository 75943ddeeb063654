-- The stock-count workflow: send ("0" to "1"), merge the counters' sub-sheets ("1" to "2") and
-- pre-confirm or confirm ("2" to "3"). Each locks the sheet first and acts only in the state it expects,
-- so two workstations move a sheet once; a refusal (PZXCGBZ 0) has written nothing. None commits.
--
-- A line's batches: the pharmacy's batches of the drug; on a sheet by batch ("0") those of the line's
-- batch number, on a sheet by price ("2") those of the line's retail and purchase price (to the cent).
-- Quantities in dose units; prices per stock unit. The table is named with its schema rather than fixed by a
-- search path of the function's own, which would keep the planner from inlining it into the callers' queries.

create or replace function yf_count_line_batches(P_YFBMBH numeric, P_YPNM00 numeric, P_PDFS00 varchar,
  P_SCPH00 varchar, P_PDDJ00 numeric, P_GJJ000 numeric)
returns table (KCLSH0 numeric, YKRKPC numeric, SCPH00 varchar, YPSXRQ varchar, LSDJ00 numeric, GJDJ00 numeric,
               YKKCSL numeric)
language sql stable as $$
  select b.KCLSH0, b.YKRKPC, b.SCPH00, b.YPSXRQ, b.LSDJ00, b.GJDJ00, b.YKKCSL
    from public.YF_PCKCMX b
   where b.YFBMBH = P_YFBMBH and b.YPNM00 = P_YPNM00
     and (P_PDFS00 is distinct from '0' or nvl(trim(b.SCPH00), ' ') = nvl(trim(P_SCPH00), ' '))
     and (P_PDFS00 is distinct from '2'
          or (round(b.LSDJ00, 2) = round(P_PDDJ00, 2) and round(b.GJDJ00, 2) = round(P_GJJ000, 2)))
   order by replace(b.YPSXRQ, '-', '') nulls last, b.KCLSH0
$$;

create or replace procedure SP_YF_BGPDZT(
  PYPPDPC numeric,
  PPDZT00 varchar,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PZXCGBZ numeric,
  INOUT PTSXX00 varchar,
  INOUT PXXXX00 varchar)
language plpgsql as $$
declare
  v_sheet record;
begin
  PZXCGBZ := 0;
  PXXXX00 := '';
  select YFBMBH, nvl(PDZT00, '0') PDZT00, SFTZYW, nvl(PDFS00, '1') PDFS00 into v_sheet
    from YF_YPPD00 where YPPDPC = PYPPDPC for update;
  if not found then
    PTSXX00 := '盘点单' || PYPPDPC::varchar2 || '不存在！';
    return;
  end if;
  PTSXX00 := yf_department_refusal('盘点单' || PYPPDPC, v_sheet.YFBMBH, PCZYKS0, PCZY000);
  if PTSXX00 is not null then
    PTSXX00 := PTSXX00 || '！';
    return;
  end if;
  if PPDZT00 is distinct from '1' or v_sheet.PDZT00 <> '0' then
    PTSXX00 := '盘点单' || PYPPDPC || '状态已发生变化！';
    PXXXX00 := 'PDZT00=' || v_sheet.PDZT00;
    return;
  end if;
  update YF_YPPD00 set PDZT00 = '1' where YPPDPC = PYPPDPC;
  -- Every counter's sub-sheet carries the line's book quantity (dose units, and in stock and measure units).
  -- The entry fields start empty (LSLRSL stays null), so a save adds only what was typed.
  update YF_YPPDMX_TEMP t
     set ZMJLSL = s.BOOK, ZMSL00 = round(s.BOOK / coalesce(nullif(t.ZHL000, 0), 1), 3),
         JLZMSL = round(s.BOOK / coalesce(nullif(t.JLZHL0, 0), 1), 3), LSLRSL = null
    from (select x.LSH000,
                 (select coalesce(sum(b.YKKCSL), 0)
                    from yf_count_line_batches(v_sheet.YFBMBH, x.YPNM00, v_sheet.PDFS00, x.SCPH00, x.PDDJ00,
                                               x.GJJ000) b) BOOK
            from YF_YPPDMX_TEMP x
           where x.YPPDPC = PYPPDPC and (x.YFBMBH is null or x.YFBMBH = v_sheet.YFBMBH)) s
   where t.LSH000 = s.LSH000;
  -- A sheet made to suspend business stops the pharmacy's stock movements from here on.
  if v_sheet.SFTZYW = 'Y' then
    update BM_BMBM00 set FYBZ00 = '3' where BMBH00 = v_sheet.YFBMBH;
  end if;
  PZXCGBZ := 1;
  PTSXX00 := '发送成功';
end
$$;

create or replace procedure SP_YF_PDZDHB(
  PYPPDPC numeric,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PZXCGBZ numeric,
  INOUT PTSXX00 varchar,
  INOUT PXXXX00 varchar)
-- Each line's look-ups go by key (the line's batches, its stock). Where the statistics do not know the pharmacy's
-- batches yet, a plan made for the values looked cheaper than the general one and was made again for every one
-- of thousands of lines; the general plan serves a look-up by key.
language plpgsql set plan_cache_mode = force_generic_plan as $$
declare
  v_sheet record;
  v_line record;
  v_batch record;
  v_factor numeric;
  v_measure numeric;
  v_book numeric;
  v_counted numeric;
  v_whole numeric;
  v_rest numeric;
  v_diff numeric;
  v_share numeric;
  v_left numeric;
  v_latest numeric;
  v_day varchar := to_char(sysdate(), 'YYYYMMDD');
  v_time varchar := to_char(sysdate(), 'HH24:MI:SS');
begin
  PZXCGBZ := 0;
  PXXXX00 := '';
  select YFBMBH, nvl(PDZT00, '0') PDZT00, nvl(PDFS00, '1') PDFS00 into v_sheet
    from YF_YPPD00 where YPPDPC = PYPPDPC for update;
  if not found then
    PTSXX00 := '盘点单' || PYPPDPC::varchar2 || '不存在！';
    return;
  end if;
  PTSXX00 := yf_department_refusal('盘点单' || PYPPDPC, v_sheet.YFBMBH, PCZYKS0, PCZY000);
  if PTSXX00 is not null then
    PTSXX00 := PTSXX00 || '！';
    return;
  end if;
  if v_sheet.PDZT00 <> '1' then
    PTSXX00 := '盘点单' || PYPPDPC || '状态已发生变化！';
    PXXXX00 := 'PDZT00=' || v_sheet.PDZT00;
    return;
  end if;
  if exists (select 1 from YF_YPPDMX_TEMP
              where YPPDPC = PYPPDPC and (YFBMBH is null or YFBMBH = v_sheet.YFBMBH)
              group by YPNM00, case when v_sheet.PDFS00 = '0' then nvl(trim(SCPH00), ' ') end,
                       case when v_sheet.PDFS00 = '2' then PDDJ00 end,
                       case when v_sheet.PDFS00 = '2' then GJJ000 end
             having sum(coalesce(SJSL00, 0) * coalesce(ZHL000, 1) + coalesce(JLSJSL, 0) * coalesce(nullif(JLZHL0, 0), 1)) < 0) then
    PTSXX00 := '该次盘点存在药品的实点数量小于0，操作失败！';
    return;
  end if;

  -- A sheet sent back is merged again from its sub-sheets.
  delete from YF_YPPDMX where YPPDPC = PYPPDPC;
  delete from YF_PDKCMX where YPPDPC = PYPPDPC;

  for v_line in
    select YPNM00, max(YPBM00) YPBM00, max(YPMC00) YPMC00, max(YPGG00) YPGG00, max(PDDW00) PDDW00,
           max(ZHL000) ZHL000, max(JLPDDW) JLPDDW, max(JLZHL0) JLZHL0, min(PDXH00) PDXH00, max(PFJ000) PFJ000,
           max(PDDJ00) PDDJ00, max(GJJ000) GJJ000, max(YPRKPC) YPRKPC, max(SCPH00) SCPH00,
           sum(SJSL00) SJSL00, sum(JLSJSL) JLSJSL, count(SJSL00) + count(JLSJSL) COUNTED
      from YF_YPPDMX_TEMP
     where YPPDPC = PYPPDPC and (YFBMBH is null or YFBMBH = v_sheet.YFBMBH)
     group by YPNM00, case when v_sheet.PDFS00 = '0' then nvl(trim(SCPH00), ' ') end,
              case when v_sheet.PDFS00 = '2' then PDDJ00 end, case when v_sheet.PDFS00 = '2' then GJJ000 end
     order by YPNM00, max(SCPH00), max(PDDJ00)
  loop
    v_factor := coalesce(nullif(v_line.ZHL000, 0), 1);
    v_measure := coalesce(nullif(v_line.JLZHL0, 0), 1);
    select coalesce(sum(b.YKKCSL), 0) into v_book
      from yf_count_line_batches(v_sheet.YFBMBH, v_line.YPNM00, v_sheet.PDFS00, v_line.SCPH00, v_line.PDDJ00,
                                 v_line.GJJ000) b;
    if v_line.COUNTED > 0 then
      v_whole := v_line.SJSL00;
      v_rest := v_line.JLSJSL;
      v_counted := coalesce(v_whole, 0) * v_factor + coalesce(v_rest, 0) * v_measure;
    else
      -- Counted in no sub-sheet: the line keeps its book quantity.
      v_whole := trunc(v_book / v_factor);
      v_rest := round((v_book - v_whole * v_factor) / v_measure, 3);
      v_counted := v_book;
    end if;
    v_diff := v_counted - v_book;
    insert into YF_YPPDMX (YPPDPC, YPNM00, YPBM00, YPMC00, YPGG00, PDDW00, PDDJ00, GJJ000, PFJ000, JLPDDW, ZHL000,
                           JLZHL0, SCPH00, YPRKPC, PDXH00, SJSL00, JLSJSL, ZMSL00, JLZMSL, ZMJLSL, YKSL00, JLYKSL,
                           SJGJJE, SJLSJE, ZMGJJE, ZMLSJE)
    values (PYPPDPC, v_line.YPNM00, v_line.YPBM00, v_line.YPMC00, v_line.YPGG00, v_line.PDDW00, v_line.PDDJ00,
            v_line.GJJ000, v_line.PFJ000, v_line.JLPDDW, v_line.ZHL000, v_line.JLZHL0, v_line.SCPH00, v_line.YPRKPC,
            v_line.PDXH00, v_whole, v_rest, round(v_book / v_factor, 3), round(v_book / v_measure, 3), v_book,
            v_diff, round(v_diff / v_measure, 3), round(v_counted * v_line.GJJ000 / v_factor, 2),
            round(v_counted * v_line.PDDJ00 / v_factor, 2), round(v_book * v_line.GJJ000 / v_factor, 2),
            round(v_book * v_line.PDDJ00 / v_factor, 2));

    -- The snapshot, with the difference as confirmation will book it: a loss from the batches that expire
    -- first, a gain to the batch received last.
    select max(b.KCLSH0) into v_latest
      from yf_count_line_batches(v_sheet.YFBMBH, v_line.YPNM00, v_sheet.PDFS00, v_line.SCPH00, v_line.PDDJ00,
                                 v_line.GJJ000) b;
    v_left := -v_diff;
    for v_batch in
      select * from yf_count_line_batches(v_sheet.YFBMBH, v_line.YPNM00, v_sheet.PDFS00, v_line.SCPH00,
                                          v_line.PDDJ00, v_line.GJJ000)
    loop
      if v_diff < 0 then
        v_share := -least(v_batch.YKKCSL, v_left);
        v_left := v_left + v_share;
      elsif v_batch.KCLSH0 = v_latest then
        v_share := v_diff;
      else
        v_share := 0;
      end if;
      insert into YF_PDKCMX (YPPDPC, YFBMBH, YPNM00, KCLSH0, YKRKPC, SCPH00, LSDJ00, GJDJ00, SJKCSL, YKSL00,
                             ZMGJJE, ZMLSJE, SJGJJE, SJLSJE)
      values (PYPPDPC, v_sheet.YFBMBH, v_line.YPNM00, v_batch.KCLSH0, v_batch.YKRKPC, v_batch.SCPH00,
              v_batch.LSDJ00, v_batch.GJDJ00, v_batch.YKKCSL, v_share,
              round(v_batch.YKKCSL * v_batch.GJDJ00 / v_factor, 2), round(v_batch.YKKCSL * v_batch.LSDJ00 / v_factor, 2),
              round((v_batch.YKKCSL + v_share) * v_batch.GJDJ00 / v_factor, 2),
              round((v_batch.YKKCSL + v_share) * v_batch.LSDJ00 / v_factor, 2))
      on conflict (YPPDPC, KCLSH0) do nothing;
    end loop;
  end loop;

  update YF_YPPD00 s
     set PDZT00 = '2', ZDHBRQ = v_day, ZDHBSJ = v_time,
         ZMGJJE = t.ZMGJJE, ZMLSJE = t.ZMLSJE, SJGJJE = t.SJGJJE, SJLSJE = t.SJLSJE
    from (select coalesce(sum(ZMGJJE), 0) ZMGJJE, coalesce(sum(ZMLSJE), 0) ZMLSJE, coalesce(sum(SJGJJE), 0) SJGJJE,
                 coalesce(sum(SJLSJE), 0) SJLSJE
            from YF_YPPDMX where YPPDPC = PYPPDPC) t
   where s.YPPDPC = PYPPDPC;
  PZXCGBZ := 1;
  PTSXX00 := '汇总成功';
end
$$;

create or replace procedure SP_YF_YPPDQR(
  PYPPDPC numeric,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PZXCGBZ numeric,
  INOUT PTSXX00 varchar,
  INOUT PXXXX00 varchar,
  Psfyqr0 varchar)
-- Each line's look-ups go by key (the line's batches, its stock). Where the statistics do not know the pharmacy's
-- batches yet, a plan made for the values looked cheaper than the general one and was made again for every one
-- of thousands of lines; the general plan serves a look-up by key.
language plpgsql set plan_cache_mode = force_generic_plan as $$
declare
  v_sheet record;
  v_line record;
  v_row record;
  v_batch record;
  v_left numeric;
  v_part numeric;
  v_latest numeric;
begin
  PZXCGBZ := 0;
  PXXXX00 := '';
  select YFBMBH, nvl(PDZT00, '0') PDZT00, nvl(PDFS00, '1') PDFS00, nvl(SFQR00, 'N') SFQR00 into v_sheet
    from YF_YPPD00 where YPPDPC = PYPPDPC for update;
  if not found then
    PTSXX00 := '盘点单' || PYPPDPC::varchar2 || '不存在！';
    return;
  end if;
  PTSXX00 := yf_department_refusal('盘点单' || PYPPDPC, v_sheet.YFBMBH, PCZYKS0, PCZY000);
  if PTSXX00 is not null then
    PTSXX00 := PTSXX00 || '！';
    return;
  end if;
  if v_sheet.PDZT00 <> '2' or (Psfyqr0 = 'Y' and v_sheet.SFQR00 <> 'N') or v_sheet.SFQR00 = 'Y' then
    PTSXX00 := '盘点单' || PYPPDPC || '状态已发生变化！';
    PXXXX00 := 'PDZT00=' || v_sheet.PDZT00 || ',SFQR00=' || v_sheet.SFQR00;
    return;
  end if;
  -- A difference of no drug names nothing to book.
  if exists (select 1 from YF_YPPDMX where YPPDPC = PYPPDPC and YPNM00 is null and coalesce(YKSL00, 0) <> 0)
     or exists (select 1 from YF_PDKCMX where YPPDPC = PYPPDPC and YPNM00 is null and coalesce(YKSL00, 0) <> 0) then
    PTSXX00 := '盘点单' || PYPPDPC || '的明细没有药品!';
    return;
  end if;
  if Psfyqr0 = 'Y' then
    update YF_YPPD00 set SFQR00 = 'M' where YPPDPC = PYPPDPC;
    PZXCGBZ := 1;
    PTSXX00 := '预确认成功';
    return;
  end if;

  -- A pre-confirmed sheet books each batch as its snapshot row holds it (the pre-confirmation may have
  -- corrected it); a loss a batch no longer holds, after what was taken since the merge, comes from the
  -- line's other batches in their order.
  if v_sheet.SFQR00 = 'M' then
    for v_row in
      select s.KCLSH0, s.YPNM00, s.SCPH00, s.LSDJ00, s.GJDJ00, s.YKSL00,
             (select min(m.PDMXID) from YF_YPPDMX m
               where m.YPPDPC = s.YPPDPC and m.YPNM00 = s.YPNM00
                 and (v_sheet.PDFS00 <> '0' or nvl(trim(m.SCPH00), ' ') = nvl(trim(s.SCPH00), ' '))
                 and (v_sheet.PDFS00 <> '2'
                      or (round(m.PDDJ00, 2) = round(s.LSDJ00, 2) and round(m.GJJ000, 2) = round(s.GJDJ00, 2)))) PDMXID
        from YF_PDKCMX s
       where s.YPPDPC = PYPPDPC and coalesce(s.YKSL00, 0) <> 0
       order by s.YPNM00, s.KCLSH0
    loop
      if v_row.YKSL00 > 0 then
        perform yf_stock_move('YF', v_sheet.YFBMBH, v_row.YPNM00, v_row.YKSL00, v_row.KCLSH0, 'P', to_char(PYPPDPC),
                              v_row.PDMXID, PCZY000, 'SP_YF_YPPDQR');
        continue;
      end if;
      v_left := -v_row.YKSL00;
      for v_batch in
        select * from yf_count_line_batches(v_sheet.YFBMBH, v_row.YPNM00, v_sheet.PDFS00, v_row.SCPH00,
                                            v_row.LSDJ00, v_row.GJDJ00) b
         order by case when b.KCLSH0 = v_row.KCLSH0 then 0 else 1 end, replace(b.YPSXRQ, '-', '') nulls last,
                  b.KCLSH0
      loop
        exit when v_left <= 0;
        v_part := least(v_batch.YKKCSL, v_left);
        if v_part > 0 then
          perform yf_stock_move('YF', v_sheet.YFBMBH, v_row.YPNM00, -v_part, v_batch.KCLSH0, 'P', to_char(PYPPDPC),
                                v_row.PDMXID, PCZY000, 'SP_YF_YPPDQR');
          v_left := v_left - v_part;
        end if;
      end loop;
      if v_left > 0 then
        perform yf_stock_short('SP_YF_YPPDQR', v_row.YPNM00);
      end if;
    end loop;
  end if;

  -- Drugs in drug order, as every stock change takes them.
  for v_line in
    select PDMXID, YPNM00, SCPH00, PDDJ00, GJJ000, YKSL00 from YF_YPPDMX
     where YPPDPC = PYPPDPC and coalesce(YKSL00, 0) <> 0 and v_sheet.SFQR00 <> 'M'
     order by YPNM00, PDMXID
  loop
    if v_line.YKSL00 < 0 then
      v_left := -v_line.YKSL00;
      for v_batch in
        select * from yf_count_line_batches(v_sheet.YFBMBH, v_line.YPNM00, v_sheet.PDFS00, v_line.SCPH00,
                                            v_line.PDDJ00, v_line.GJJ000)
      loop
        exit when v_left <= 0;
        v_part := least(v_batch.YKKCSL, v_left);
        if v_part > 0 then
          perform yf_stock_move('YF', v_sheet.YFBMBH, v_line.YPNM00, -v_part, v_batch.KCLSH0, 'P', to_char(PYPPDPC),
                                v_line.PDMXID, PCZY000, 'SP_YF_YPPDQR');
          v_left := v_left - v_part;
        end if;
      end loop;
      if v_left > 0 then
        perform yf_stock_short('SP_YF_YPPDQR', v_line.YPNM00);
      end if;
    else
      select max(b.KCLSH0) into v_latest
        from yf_count_line_batches(v_sheet.YFBMBH, v_line.YPNM00, v_sheet.PDFS00, v_line.SCPH00, v_line.PDDJ00,
                                   v_line.GJJ000) b;
      perform yf_stock_move('YF', v_sheet.YFBMBH, v_line.YPNM00, v_line.YKSL00, v_latest, 'P', to_char(PYPPDPC),
                            v_line.PDMXID, PCZY000, 'SP_YF_YPPDQR');
    end if;
  end loop;

  update YF_YPPD00 s
     set PDZT00 = '3', SFQR00 = 'Y', QRRBH0 = PCZY000, QRRQ00 = to_char(sysdate(), 'YYYYMMDD'),
         QRSJ00 = to_char(sysdate(), 'HH24:MI:SS'),
         ZMGJJE = t.ZMGJJE, ZMLSJE = t.ZMLSJE, SJGJJE = t.SJGJJE, SJLSJE = t.SJLSJE
    from (select coalesce(sum(ZMGJJE), 0) ZMGJJE, coalesce(sum(ZMLSJE), 0) ZMLSJE, coalesce(sum(SJGJJE), 0) SJGJJE,
                 coalesce(sum(SJLSJE), 0) SJLSJE
            from YF_YPPDMX where YPPDPC = PYPPDPC) t
   where s.YPPDPC = PYPPDPC;
  -- The count is over: business resumes unless another suspending count of the pharmacy is still open.
  update BM_BMBM00 a set FYBZ00 = '0'
   where a.BMBH00 = v_sheet.YFBMBH and a.FYBZ00 = '3'
     and not exists (select 1 from YF_YPPD00 s
                      where s.YFBMBH = a.BMBH00 and s.YPPDPC <> PYPPDPC and s.PDZT00 in ('1', '2')
                        and s.SFTZYW = 'Y');
  PZXCGBZ := 1;
  PTSXX00 := '确认成功';
end
$$;

-- A batch of a pre-confirmed sheet counted again (whole stock units and a rest in measure units): the
-- snapshot row of that batch takes the count, and the sheet's line the batch belongs to and the sheet's
-- amounts follow it, so the confirmation books what was corrected. Only the sheet's own rows change.
create or replace procedure SP_YF_PDYQRXZ(
  PYPPDPC numeric,
  PKCLSH0 numeric,
  PSJSL00 numeric,
  PJLSJSL numeric,
  PYFBMBH numeric,
  INOUT PZXCGBZ numeric,
  INOUT PTSXX00 varchar,
  INOUT PXXXX00 varchar)
language plpgsql as $$
declare
  v_sheet record;
  v_row record;
  v_drug record;
  v_line record;
  v_counted numeric;
  v_diff numeric;
  v_whole numeric;
begin
  PZXCGBZ := 0;
  PXXXX00 := '';
  select YFBMBH, nvl(PDZT00, '0') PDZT00, nvl(PDFS00, '1') PDFS00, nvl(SFQR00, 'N') SFQR00 into v_sheet
    from YF_YPPD00 where YPPDPC = PYPPDPC for update;
  if not found then
    PTSXX00 := '盘点单' || PYPPDPC::varchar2 || '不存在！';
    return;
  end if;
  if v_sheet.YFBMBH is distinct from PYFBMBH then
    PTSXX00 := '盘点单' || PYPPDPC || '不属于本药房！';
    return;
  end if;
  if yf_department_refusal(P_BMBH00 => PYFBMBH, P_SIGNED_IN => true) is not null then
    PTSXX00 := '操作员不属于本药房！';
    return;
  end if;
  if v_sheet.PDZT00 <> '2' or v_sheet.SFQR00 <> 'M' then
    PTSXX00 := '盘点单' || PYPPDPC || '状态已发生变化！';
    PXXXX00 := 'PDZT00=' || v_sheet.PDZT00 || ',SFQR00=' || v_sheet.SFQR00;
    return;
  end if;
  select * into v_row from YF_PDKCMX where YPPDPC = PYPPDPC and KCLSH0 = PKCLSH0 for update;
  if not found then
    PTSXX00 := '盘点单' || PYPPDPC::varchar2 || '没有批次' || PKCLSH0::varchar2 || '！';
    return;
  end if;
  select K2J000, ZJJL2J into v_drug from BM_YD0000 where YPNM00 = v_row.YPNM00;
  if PSJSL00 is null or PJLSJSL is null or PSJSL00 < 0 or PJLSJSL < 0 then
    PTSXX00 := '实点数量不能小于0！';
    PXXXX00 := 'SJSL00=' || coalesce(to_char(PSJSL00), '') || ',JLSJSL=' || coalesce(to_char(PJLSJSL), '');
    return;
  end if;
  v_counted := PSJSL00 * coalesce(nullif(v_drug.K2J000, 0), 1) + PJLSJSL * coalesce(nullif(v_drug.ZJJL2J, 0), 1);
  update YF_PDKCMX
     set YKSL00 = v_counted - coalesce(SJKCSL, 0),
         SJGJJE = round(v_counted * GJDJ00 / coalesce(nullif(v_drug.K2J000, 0), 1), 2),
         SJLSJE = round(v_counted * LSDJ00 / coalesce(nullif(v_drug.K2J000, 0), 1), 2)
   where YPPDPC = PYPPDPC and KCLSH0 = PKCLSH0;

  -- The sheet's line of the batch: the drug, and on a sheet by batch its batch number, by price its prices.
  for v_line in
    select m.PDMXID, m.ZHL000, m.JLZHL0, m.ZMJLSL, m.PDDJ00, m.GJJ000,
           (select coalesce(sum(s.YKSL00), 0) from YF_PDKCMX s
             where s.YPPDPC = m.YPPDPC and s.YPNM00 = m.YPNM00
               and (v_sheet.PDFS00 <> '0' or nvl(trim(s.SCPH00), ' ') = nvl(trim(m.SCPH00), ' '))
               and (v_sheet.PDFS00 <> '2'
                    or (round(s.LSDJ00, 2) = round(m.PDDJ00, 2) and round(s.GJDJ00, 2) = round(m.GJJ000, 2)))) DIFF
      from YF_YPPDMX m
     where m.YPPDPC = PYPPDPC and m.YPNM00 = v_row.YPNM00
       and (v_sheet.PDFS00 <> '0' or nvl(trim(m.SCPH00), ' ') = nvl(trim(v_row.SCPH00), ' '))
       and (v_sheet.PDFS00 <> '2'
            or (round(m.PDDJ00, 2) = round(v_row.LSDJ00, 2) and round(m.GJJ000, 2) = round(v_row.GJDJ00, 2)))
  loop
    v_diff := v_line.DIFF;
    v_counted := coalesce(v_line.ZMJLSL, 0) + v_diff;
    v_whole := trunc(v_counted / coalesce(nullif(v_line.ZHL000, 0), 1));
    update YF_YPPDMX
       set SJSL00 = v_whole,
           JLSJSL = round((v_counted - v_whole * coalesce(nullif(v_line.ZHL000, 0), 1))
                          / coalesce(nullif(v_line.JLZHL0, 0), 1), 3),
           YKSL00 = v_diff,
           JLYKSL = round(v_diff / coalesce(nullif(v_line.JLZHL0, 0), 1), 3),
           SJGJJE = round(v_counted * v_line.GJJ000 / coalesce(nullif(v_line.ZHL000, 0), 1), 2),
           SJLSJE = round(v_counted * v_line.PDDJ00 / coalesce(nullif(v_line.ZHL000, 0), 1), 2)
     where PDMXID = v_line.PDMXID;
  end loop;

  update YF_YPPD00 s
     set SJGJJE = t.SJGJJE, SJLSJE = t.SJLSJE
    from (select coalesce(sum(SJGJJE), 0) SJGJJE, coalesce(sum(SJLSJE), 0) SJLSJE
            from YF_YPPDMX where YPPDPC = PYPPDPC) t
   where s.YPPDPC = PYPPDPC;
  PZXCGBZ := 1;
  PTSXX00 := '保存成功';
end
$$;

-- A sheet is merged ('2') only by SP_YF_PDZDHB and pre-confirmed ('M') or confirmed ('3', 'Y') only by
-- SP_YF_YPPDQR, which books the difference and lets the pharmacy's business resume: merged or closed by its state at
-- a workstation it would book nothing and keep the pharmacy counting. A workstation writes a sheet entered ('0'),
-- sends it back to entry ('1'), voids it ('4') and takes a merged one back, its pre-confirmation cleared ('N'). The
-- routines, which run as the owner, pass.
do $$
begin
  perform yf_make_table_guard('steps', array['yf_yppd00'], 'before insert or update of PDZT00, SFQR00', null, $b$
begin
  if (TG_OP = 'INSERT' or new.PDZT00 is distinct from old.PDZT00)
     and new.PDZT00 is not null and new.PDZT00 not in ('0', '1', '4')
     or (TG_OP = 'INSERT' or new.SFQR00 is distinct from old.SFQR00)
     and new.SFQR00 is not null and new.SFQR00 not in ('N') then
    raise exception using message = '@guard@:盘点单只能通过盘点汇总、确认改变状态!*', errcode = 'YF005';
  end if;
  return new;
end
$b$);
end
$$;
