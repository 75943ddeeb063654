-- Every change of a pharmacy's or a store's stock goes through yf_stock_move: the drug row, its batch
-- rows, the record of which batches the document line moved (YF_DJPCMX) and one ledger entry per batch
-- moved, together. Nothing else writes a stock quantity. None of these commits.
--
-- Batches: a take without a named batch empties the batch that expires first, then the one received
-- first (KCLSH0), and spills into the next. A return or reversal (a source line given) moves back into
-- the batches the source line moved, the last one first, and no more than it moved; an outpatient return
-- and the reversals are refused without their source line, and a reversal also when the ledger holds
-- nothing its source line booked there (a reversal takes back only what was booked). A put-back without a
-- recorded source and without a named batch goes into the drug's batch without number (made when missing).
--
-- Locks: the drug row first (inserted when a put-back finds none), so every change of a drug's stock
-- waits for the one before it; callers lock their documents before, and take drugs in drug order.
-- Short stock raises '<caller>:<drug>库存不足!*' with SQLSTATE YF001, so a caller may answer it in its
-- own words.

create or replace function yf_stock_drug_name(P_YPNM00 numeric) returns varchar
language sql stable as $$
  select coalesce((select YPMC00 from BM_YD0000 where YPNM00 = P_YPNM00), P_YPNM00::text)
$$;

create or replace function yf_stock_short(P_CALLER varchar, P_YPNM00 numeric) returns void
language plpgsql as $$
begin
  raise exception using message = P_CALLER || ':' || coalesce(yf_stock_drug_name(P_YPNM00), '药品') || '库存不足!*',
                        errcode = 'YF001';
end
$$;

-- A price as the books keep it: from 0 to 999999999 (NULL is none; NaN and the infinities fall outside).
create or replace function yf_stock_price_valid(P_PRICE numeric) returns boolean
language sql immutable as $$
  select coalesce(P_PRICE between 0 and 999999999, false)
$$;

-- A document line's unit factor (dose units a unit): positive and no bigger than the drug's biggest unit
-- (P_MAX: greatest(K2J000, Z2J000, M2J000, 1) of the drug; NULL when there is no such drug). The rule alone,
-- an SQL function without a query, so that a statement over lines inlines it beside its join to the drugs.
create or replace function yf_stock_factor_fits(P_ZHL000 numeric, P_MAX numeric) returns boolean
language sql immutable as $$
  select coalesce(P_ZHL000 > 0 and P_ZHL000 <= P_MAX, false)
$$;

-- A quantity in dose units that a document line can move: at most 999999999 stock units (P_PER_UNIT: the
-- drug's greatest(K2J000, 1); 1 when there is no such drug) and at least 0.0001 of a dose unit, the scale
-- quantities are rounded to (NULL, NaN and the infinities are none). The rule alone, likewise.
create or replace function yf_stock_quantity_fits(P_SL0000 numeric, P_PER_UNIT numeric) returns boolean
language sql immutable as $$
  select coalesce(P_SL0000 <> 'NaN'::numeric and abs(P_SL0000) >= 0.0001
                  and abs(P_SL0000) <= 999999999 * coalesce(P_PER_UNIT, 1), false)
$$;

-- The same rules for a drug by its number. PL/pgSQL: every stock move calls them, and an SQL function with a
-- query is planned again in every transaction, where PL/pgSQL keeps its plan for the session.
create or replace function yf_stock_factor_valid(P_YPNM00 numeric, P_ZHL000 numeric) returns boolean
language plpgsql stable as $$
begin
  return yf_stock_factor_fits(P_ZHL000, (select greatest(K2J000, Z2J000, M2J000, 1) from BM_YD0000
                                          where YPNM00 = P_YPNM00));
end
$$;

create or replace function yf_stock_quantity_valid(P_YPNM00 numeric, P_SL0000 numeric) returns boolean
language plpgsql stable as $$
begin
  return yf_stock_quantity_fits(P_SL0000, (select greatest(K2J000, 1) from BM_YD0000 where YPNM00 = P_YPNM00));
end
$$;

-- What a document line moved that a return or reversal may still move back: dose units, signed as the
-- line moved them (a dispensing line negative, a return line positive).
create or replace function yf_stock_line_open(P_DJLX00 varchar, P_DJMXID numeric) returns numeric
language sql stable as $$
  select coalesce(sum(sign(SL0000) * SYSL00), 0) from YF_DJPCMX where DJLX00 = P_DJLX00 and DJMXID = P_DJMXID
$$;

-- What a pharmacy document's line booked under its kind at the pharmacy, in the direction P_SIGN (-1 out, 1 in),
-- and how much of it is not yet taken back, in dose units: a reversal takes back the whole of a line booked whole.
create or replace function yf_stock_line_booked(P_DJLX00 varchar, P_DJH000 varchar, P_DJMXID numeric,
  P_BMBH00 numeric, P_YPNM00 numeric, P_SIGN numeric)
returns table (BOOKED numeric, OPEN numeric)
language sql stable as $$
  select coalesce(sum(abs(SL0000)), 0), coalesce(sum(SYSL00), 0) from YF_DJPCMX
   where DJLX00 = P_DJLX00 and DJMXID = P_DJMXID and DJH000 = P_DJH000 and KCDD00 = 'YF' and BMBH00 = P_BMBH00
     and YPNM00 = P_YPNM00 and sign(SL0000) = P_SIGN
$$;

-- One batch row moved by P_SL0000, recorded for the line and booked in the ledger. P_YPCMID: the record
-- this move gives back; what that record gave back becomes open again. This and yf_stock_move are functions, not
-- procedures: a CALL inside a routine is planned again at every call, and the bookings make one or more a line.
create or replace function yf_stock_move_batch(
  P_KCDD00 varchar,
  P_BMBH00 numeric,
  P_YPNM00 numeric,
  P_KCLSH0 numeric,
  P_SL0000 numeric,
  P_YPCMID numeric,
  P_DJLX00 varchar,
  P_BDLXMC varchar,
  P_DJH000 varchar,
  P_DJMXID numeric,
  P_CZYBH0 numeric,
  P_CALLER varchar)
returns void
language plpgsql as $$
declare
  v_batch record;
  v_moved boolean;
  v_known boolean;
  v_origin numeric;
  v_factor numeric;
  -- The clock read once: each reading is a query of its own.
  v_now oracle.date := sysdate();
  v_day varchar := to_char(v_now, 'YYYYMMDD');
  v_time varchar := to_char(v_now, 'HH24:MI:SS');
begin
  if P_KCDD00 = 'YF' then
    update YF_PCKCMX set YKKCSL = YKKCSL + P_SL0000
     where KCLSH0 = P_KCLSH0 and YFBMBH = P_BMBH00 and YPNM00 = P_YPNM00 and YKKCSL + P_SL0000 >= 0
    returning YKRKPC, SCPH00, YPSXRQ, LSDJ00 into v_batch;
    v_moved := found;
    v_known := v_moved or exists (select 1 from YF_PCKCMX
                                   where KCLSH0 = P_KCLSH0 and YFBMBH = P_BMBH00 and YPNM00 = P_YPNM00);
  else
    update YK_PCKCMX set KCSL00 = KCSL00 + P_SL0000
     where KCLSH0 = P_KCLSH0 and YKBMBH = P_BMBH00 and YPNM00 = P_YPNM00 and KCSL00 + P_SL0000 >= 0
    returning YPRKPC YKRKPC, SCPH00, YPSXRQ, LSDJ00 into v_batch;
    v_moved := found;
    v_known := v_moved or exists (select 1 from YK_PCKCMX
                                   where KCLSH0 = P_KCLSH0 and YKBMBH = P_BMBH00 and YPNM00 = P_YPNM00);
  end if;
  if v_known and not v_moved then
    perform yf_stock_short(P_CALLER, P_YPNM00);
  elsif not v_known then
    raise exception '%:%没有批次%!*', P_CALLER, yf_stock_drug_name(P_YPNM00), P_KCLSH0;
  end if;

  insert into YF_DJPCMX (KCDD00, BMBH00, YPNM00, KCLSH0, DJLX00, DJH000, DJMXID, SL0000, SYSL00, YPCMID, CZY000,
                         JZRQ00, JZSJ00)
  values (P_KCDD00, P_BMBH00, P_YPNM00, P_KCLSH0, P_DJLX00, P_DJH000, P_DJMXID, P_SL0000, abs(P_SL0000), P_YPCMID,
          P_CZYBH0, v_day, v_time);
  if P_YPCMID is not null then
    update YF_DJPCMX set SYSL00 = SYSL00 - abs(P_SL0000) where PCMXID = P_YPCMID returning YPCMID into v_origin;
    if v_origin is not null then
      update YF_DJPCMX set SYSL00 = SYSL00 + abs(P_SL0000) where PCMXID = v_origin;
    end if;
  end if;

  -- Prices are per stock unit, the quantity in dose units.
  select nullif(K2J000, 0) into v_factor from BM_YD0000 where YPNM00 = P_YPNM00;
  if P_KCDD00 = 'YF' then
    insert into YF_YPMXZ0 (MXZID0, DJH000, YFBMBH, YPNM00, YKRKPC, KCLSH0, DJMXID, JZRQ00, JZSJ00, JZXZ00, ZY0000,
                           RCLXBH, RCLXMC, SL0000, LSSLJE, CZY000, SHRQ00, SHSJ00)
    values (nextval('SQ_YF_YPMXZ0_MXZID0'), coalesce(P_DJH000, ''), P_BMBH00, P_YPNM00, v_batch.YKRKPC, P_KCLSH0,
            P_DJMXID, v_day, v_time, case when P_SL0000 > 0 then 'R' else 'C' end, P_BDLXMC::varchar2 || ' ' || P_DJH000,
            P_DJLX00, P_BDLXMC, P_SL0000, round(P_SL0000 / v_factor * v_batch.LSDJ00, 2), P_CZYBH0, v_day, v_time);
  else
    insert into YK_YPMXZ0 (MXZID0, DJH000, YKBMBH, YPNM00, YPRKPC, KCLSH0, DJMXID, SCPH00, YPSXRQ, JZRQ00, JZSJ00,
                           JZXZ00, ZY0000, RCLXBH, RCLXMC, SL0000, LSSLJE, CZY000)
    values (nextval('SQ_YK_YPMXZ0_MXZID0'), coalesce(P_DJH000, ''), P_BMBH00, P_YPNM00, v_batch.YKRKPC, P_KCLSH0,
            P_DJMXID, v_batch.SCPH00, v_batch.YPSXRQ, v_day, v_time, case when P_SL0000 > 0 then 'R' else 'C' end,
            P_BDLXMC::varchar2 || ' ' || P_DJH000, P_DJLX00, P_BDLXMC, P_SL0000,
            round(P_SL0000 / v_factor * v_batch.LSDJ00, 2), P_CZYBH0);
  end if;
end
$$;

-- The drug's batch without number, made when missing with the drug's prices.
create or replace function yf_stock_unnumbered_batch(P_KCDD00 varchar, P_BMBH00 numeric, P_YPNM00 numeric)
returns numeric
language plpgsql as $$
declare
  v_batch numeric;
begin
  if P_KCDD00 = 'YF' then
    select min(KCLSH0) into v_batch from YF_PCKCMX
     where YFBMBH = P_BMBH00 and YPNM00 = P_YPNM00 and SCPH00 is null and YPSXRQ is null;
    if v_batch is null then
      insert into YF_PCKCMX (YFBMBH, YPNM00, LSDJ00, GJDJ00, PFDJ00, YKRKPC, YKKCSL)
      select P_BMBH00, P_YPNM00, d.LSJ000, d.GJJ000, d.PFJ000, 0, 0
        from (select 1) one left join BM_YD0000 d on d.YPNM00 = P_YPNM00
      returning KCLSH0 into v_batch;
    end if;
  else
    select min(KCLSH0) into v_batch from YK_PCKCMX
     where YKBMBH = P_BMBH00 and YPNM00 = P_YPNM00 and SCPH00 is null and YPSXRQ is null;
    if v_batch is null then
      insert into YK_PCKCMX (YKBMBH, YPNM00, LSDJ00, GJDJ00, PFDJ00, KCSL00)
      select P_BMBH00, P_YPNM00, d.LSJ000, d.GJJ000, d.PFJ000, 0
        from (select 1) one left join BM_YD0000 d on d.YPNM00 = P_YPNM00
      returning KCLSH0 into v_batch;
    end if;
  end if;
  return v_batch;
end
$$;

-- The batch of a drug with this batch number, store batch and prices (per stock unit, compared to the
-- cent, each within 0..999999999; no wholesale price is the drug's), made empty when missing: a stock-in
-- puts its lines into the batches it names.
create or replace function yf_stock_named_batch(P_KCDD00 varchar, P_BMBH00 numeric, P_YPNM00 numeric,
  P_SCPH00 varchar, P_YPSXRQ varchar, P_YKRKPC numeric, P_LSDJ00 numeric, P_GJDJ00 numeric, P_PFDJ00 numeric)
returns numeric
language plpgsql as $$
declare
  v_batch numeric;
begin
  -- A line without a wholesale price takes the drug's.
  P_PFDJ00 := coalesce(P_PFDJ00, (select PFJ000 from BM_YD0000 where YPNM00 = P_YPNM00));
  if not (yf_stock_price_valid(P_LSDJ00) and yf_stock_price_valid(P_GJDJ00) and yf_stock_price_valid(P_PFDJ00)) then
    raise exception 'yf_stock_named_batch:%的批次价格无效!*', yf_stock_drug_name(P_YPNM00);
  end if;
  if P_KCDD00 = 'YF' then
    select min(KCLSH0) into v_batch from YF_PCKCMX
     where YFBMBH = P_BMBH00 and YPNM00 = P_YPNM00 and nvl(SCPH00, ' ') = nvl(P_SCPH00, ' ')
       and nvl(YKRKPC, 0) = nvl(P_YKRKPC, 0) and round(nvl(LSDJ00, 0), 2) = round(nvl(P_LSDJ00, 0), 2)
       and round(nvl(GJDJ00, 0), 2) = round(nvl(P_GJDJ00, 0), 2);
    if v_batch is null then
      insert into YF_PCKCMX (YFBMBH, YPNM00, SCPH00, YPSXRQ, LSDJ00, GJDJ00, PFDJ00, YKRKPC, YKKCSL)
      values (P_BMBH00, P_YPNM00, P_SCPH00, P_YPSXRQ, P_LSDJ00, P_GJDJ00, P_PFDJ00, nvl(P_YKRKPC, 0), 0)
      returning KCLSH0 into v_batch;
    end if;
  else
    select min(KCLSH0) into v_batch from YK_PCKCMX
     where YKBMBH = P_BMBH00 and YPNM00 = P_YPNM00 and nvl(SCPH00, ' ') = nvl(P_SCPH00, ' ')
       and nvl(YPRKPC, 0) = nvl(P_YKRKPC, 0) and round(nvl(LSDJ00, 0), 2) = round(nvl(P_LSDJ00, 0), 2)
       and round(nvl(GJDJ00, 0), 2) = round(nvl(P_GJDJ00, 0), 2);
    if v_batch is null then
      insert into YK_PCKCMX (YKBMBH, YPNM00, YPRKPC, SCPH00, YPSXRQ, LSDJ00, GJDJ00, PFDJ00, KCSL00)
      values (P_BMBH00, P_YPNM00, P_YKRKPC, P_SCPH00, P_YPSXRQ, P_LSDJ00, P_GJDJ00, P_PFDJ00, 0)
      returning KCLSH0 into v_batch;
    end if;
  end if;
  return v_batch;
end
$$;

-- The kinds that take back a booking of another kind (a reversal, a return's cancel): each moves back only
-- what the batch records of its source line show, never into a batch of its own choosing.
create or replace function yf_stock_kind_reverses(P_DJLX00 varchar) returns boolean
language sql immutable as $$
  select coalesce(P_DJLX00 in ('CKCX', 'RKCX', 'TYCX'), false)
$$;

-- The direction a movement kind fixes: 1 puts in, -1 takes out, 0 either (a count, a kind of its own).
-- Stock-in types book as 'RK' || type and stock-out types as 'CK' || type; their reversals are kinds of
-- their own.
create or replace function yf_stock_kind_direction(P_DJLX00 varchar) returns numeric
language sql immutable as $$
  select case
           when P_DJLX00 in ('MZTY', 'ZYTY', 'CKCX') then 1
           when P_DJLX00 in ('MZFY', 'ZYFY', 'TYCX', 'YKQL', 'TKZF', 'RKCX') then -1
           when P_DJLX00 ~ '^RK[0-9]+$' then 1
           when P_DJLX00 ~ '^CK[0-9]+$' then -1
           else 0
         end
$$;

-- Moves P_SL0000 dose units (+ in, - out) of a drug at the department (P_KCDD00 'YF' a pharmacy, 'YK' a
-- store) for a document line of the kind P_DJLX00 (YF_KCBDLX). P_KCLSH0 names the batch, or null.
-- P_YDJLX0/P_YDJMXID name the line this one moves back (a return names the dispensing line, a reversal
-- the return line), or null.
create or replace function yf_stock_move(
  P_KCDD00 varchar,
  P_BMBH00 numeric,
  P_YPNM00 numeric,
  P_SL0000 numeric,
  P_KCLSH0 numeric,
  P_DJLX00 varchar,
  P_DJH000 varchar,
  P_DJMXID numeric,
  P_CZYBH0 numeric,
  P_CALLER varchar,
  P_YDJLX0 varchar default null,
  P_YDJMXID numeric default null,
  P_CHECKED boolean default false)
returns void
language plpgsql as $$
declare
  v_kind varchar;
  v_sign numeric := sign(P_SL0000);
  v_left numeric := abs(P_SL0000);
  v_part numeric;
  v_row record;
  v_recorded boolean := false;
  v_direction numeric;
begin
  if P_SL0000 = 0 then
    return;
  end if;
  if P_KCDD00 is null or P_KCDD00 not in ('YF', 'YK') then
    raise exception '%:库存地点%无效!*', P_CALLER, coalesce(P_KCDD00, '');
  end if;
  select BDLXMC into v_kind from YF_KCBDLX where BDLXBH = P_DJLX00;
  if not found then
    raise exception '%:库存变动类型%不存在!*', P_CALLER, coalesce(P_DJLX00, '');
  end if;
  -- No document line moves more than 999999999 stock units, less than 0.0001 dose unit, nor against the
  -- direction its kind fixes.
  v_direction := yf_stock_kind_direction(P_DJLX00);
  -- The rule of yf_stock_quantity_valid, inlined: every move passes here, but one whose caller checked the same
  -- quantity by the rule in the statement that read it (P_CHECKED).
  if not P_CHECKED then
    if not yf_stock_quantity_fits(P_SL0000, (select greatest(K2J000, 1) from BM_YD0000 where YPNM00 = P_YPNM00)) then
      raise exception '%:%的%数量无效!*', P_CALLER, yf_stock_drug_name(P_YPNM00), v_kind using errcode = 'YF006';
    end if;
  end if;
  if v_direction <> 0 and v_sign <> v_direction then
    raise exception '%:%的%数量无效!*', P_CALLER, yf_stock_drug_name(P_YPNM00), v_kind using errcode = 'YF006';
  end if;
  -- A return or reversal moves back what its source line moved, so it names that line.
  if P_DJLX00 in ('MZTY', 'TYCX', 'CKCX', 'RKCX') and (P_YDJLX0 is null or P_YDJMXID is null) then
    raise exception '%:%的%没有原单据明细!*', P_CALLER, yf_stock_drug_name(P_YPNM00), v_kind;
  end if;

  if P_KCDD00 = 'YF' then
    if v_sign > 0 then
      insert into YF_YPKCXX (YFBMBH, YPNM00, YKKCSL) values (P_BMBH00, P_YPNM00, 0)
      on conflict (YFBMBH, YPNM00) do nothing;
    end if;
    perform 1 from YF_YPKCXX where YFBMBH = P_BMBH00 and YPNM00 = P_YPNM00 for update;
  else
    if v_sign > 0 then
      insert into YK_YPKCXX (YKBMBH, YPNM00, KCSL00) values (P_BMBH00, P_YPNM00, 0)
      on conflict (YKBMBH, YPNM00) do nothing;
    end if;
    perform 1 from YK_YPKCXX where YKBMBH = P_BMBH00 and YPNM00 = P_YPNM00 for update;
  end if;
  if not found then
    perform yf_stock_short(P_CALLER, P_YPNM00);
  end if;
  -- A stock-out or trial write-off line is booked once, whatever batches a second booking would take (the key
  -- YF_DJPCMX_BOOKED_ONCE names the batch). Asked under the drug row's lock, which a booking of the line takes
  -- first: a second one waits here for the first and then sees its rows. A caller that checked (P_CHECKED) asked
  -- it of all its lines under their locks.
  if not P_CHECKED and P_DJMXID is not null and (P_DJLX00 ~ '^CK[0-9]+$' or P_DJLX00 = 'TKZF')
     and exists (select 1 from YF_DJPCMX where DJLX00 = P_DJLX00 and DJMXID = P_DJMXID) then
    raise exception '%:%的出库明细%已经记账,不能再次记账!*', P_CALLER, yf_stock_drug_name(P_YPNM00), P_DJMXID;
  end if;

  -- A source line whose batches were recorded moved its own drug: a return names no other.
  if P_YDJMXID is not null
     and exists (select 1 from YF_DJPCMX where DJLX00 = P_YDJLX0 and DJMXID = P_YDJMXID and KCDD00 = P_KCDD00
                                           and BMBH00 = P_BMBH00 and YPNM00 <> P_YPNM00) then
    raise exception '%:%不是原单据明细的药品!*', P_CALLER, yf_stock_drug_name(P_YPNM00);
  end if;
  if P_YDJMXID is not null then
    for v_row in
      select PCMXID, KCLSH0, SYSL00 from YF_DJPCMX
       where DJLX00 = P_YDJLX0 and DJMXID = P_YDJMXID and KCDD00 = P_KCDD00 and BMBH00 = P_BMBH00
         and YPNM00 = P_YPNM00 and sign(SL0000) = -v_sign
       order by PCMXID desc
    loop
      v_recorded := true;
      v_part := least(v_row.SYSL00, v_left);
      if v_part > 0 then
        perform yf_stock_move_batch(P_KCDD00, P_BMBH00, P_YPNM00, v_row.KCLSH0, v_sign * v_part, v_row.PCMXID,
                                    P_DJLX00, v_kind, P_DJH000, P_DJMXID, P_CZYBH0, P_CALLER);
        v_left := v_left - v_part;
      end if;
    end loop;
    if not v_recorded and yf_stock_kind_reverses(P_DJLX00) then
      raise exception '%:%的原单据明细没有库存记录,不能冲销!*', P_CALLER, yf_stock_drug_name(P_YPNM00);
    elsif v_recorded and v_left > 0 and P_DJLX00 in ('CKCX', 'RKCX') then
      raise exception '%:%的冲销数量大于原单据未冲销的数量!*', P_CALLER, yf_stock_drug_name(P_YPNM00);
    elsif v_recorded and v_left > 0 and v_sign > 0 then
      raise exception '%:%的退回数量大于发出数量!*', P_CALLER, yf_stock_drug_name(P_YPNM00);
    elsif v_recorded and v_left > 0 then
      raise exception '%:%的撤消数量大于退回数量!*', P_CALLER, yf_stock_drug_name(P_YPNM00);
    end if;
  end if;

  if v_left > 0 and P_KCLSH0 is not null then
    perform yf_stock_move_batch(P_KCDD00, P_BMBH00, P_YPNM00, P_KCLSH0, v_sign * v_left, null,
                                P_DJLX00, v_kind, P_DJH000, P_DJMXID, P_CZYBH0, P_CALLER);
    v_left := 0;
  elsif v_left > 0 and v_sign < 0 then
    for v_row in
      select b.KCLSH0, b.QTY from (
        select KCLSH0, YKKCSL QTY, YPSXRQ from YF_PCKCMX
         where P_KCDD00 = 'YF' and YFBMBH = P_BMBH00 and YPNM00 = P_YPNM00 and YKKCSL > 0
        union all
        select KCLSH0, KCSL00, YPSXRQ from YK_PCKCMX
         where P_KCDD00 = 'YK' and YKBMBH = P_BMBH00 and YPNM00 = P_YPNM00 and KCSL00 > 0) b
       order by replace(b.YPSXRQ, '-', '') nulls last, b.KCLSH0
    loop
      exit when v_left <= 0;
      v_part := least(v_row.QTY, v_left);
      perform yf_stock_move_batch(P_KCDD00, P_BMBH00, P_YPNM00, v_row.KCLSH0, -v_part, null,
                                  P_DJLX00, v_kind, P_DJH000, P_DJMXID, P_CZYBH0, P_CALLER);
      v_left := v_left - v_part;
    end loop;
    if v_left > 0 then
      perform yf_stock_short(P_CALLER, P_YPNM00);
    end if;
  elsif v_left > 0 then
    perform yf_stock_move_batch(P_KCDD00, P_BMBH00, P_YPNM00, yf_stock_unnumbered_batch(P_KCDD00, P_BMBH00, P_YPNM00),
                                v_left, null, P_DJLX00, v_kind, P_DJH000, P_DJMXID, P_CZYBH0, P_CALLER);
  end if;

  if P_KCDD00 = 'YF' then
    update YF_YPKCXX set YKKCSL = YKKCSL + P_SL0000
     where YFBMBH = P_BMBH00 and YPNM00 = P_YPNM00 and YKKCSL + P_SL0000 >= 0;
  else
    update YK_YPKCXX set KCSL00 = KCSL00 + P_SL0000
     where YKBMBH = P_BMBH00 and YPNM00 = P_YPNM00 and KCSL00 + P_SL0000 >= 0;
  end if;
  if not found then
    perform yf_stock_short(P_CALLER, P_YPNM00);
  end if;
end
$$;

-- A price change of a drug: its batches at the old retail price, in every pharmacy and store, take the new
-- prices (the buying price only when it changed), and each batch in stock gets a 'T' ledger row of the
-- gain. Quantities stay.
create or replace function yf_stock_reprice(
  P_YPNM00 numeric,
  P_OLD_RETAIL numeric,
  P_NEW_RETAIL numeric,
  P_OLD_BUY numeric,
  P_NEW_BUY numeric,
  P_DJH000 varchar,
  P_DJMXID numeric,
  P_CZY000 numeric,
  P_DAY varchar,
  P_TIME varchar)
returns void
language plpgsql as $$
declare
  v_batch record;
  v_units numeric;
begin
  if not yf_stock_price_valid(P_OLD_RETAIL) then
    raise exception 'yf_stock_reprice:%的原零售价为无效数据!*', yf_stock_drug_name(P_YPNM00) using errcode = 'YF006';
  end if;
  if not yf_stock_price_valid(P_NEW_RETAIL) then
    raise exception 'yf_stock_reprice:%的现零售价为无效数据!*', yf_stock_drug_name(P_YPNM00) using errcode = 'YF006';
  end if;
  -- No buying price keeps the batches' own.
  if P_OLD_BUY is not null and not yf_stock_price_valid(P_OLD_BUY) then
    raise exception 'yf_stock_reprice:%的原购进价为无效数据!*', yf_stock_drug_name(P_YPNM00) using errcode = 'YF006';
  end if;
  if P_NEW_BUY is not null and not yf_stock_price_valid(P_NEW_BUY) then
    raise exception 'yf_stock_reprice:%的现购进价为无效数据!*', yf_stock_drug_name(P_YPNM00) using errcode = 'YF006';
  end if;
  -- The drug rows first, in department order, as every stock change of the drug takes them.
  perform 1 from YF_YPKCXX where YPNM00 = P_YPNM00 order by YFBMBH for update;
  for v_batch in
    select p.KCLSH0, p.YFBMBH, p.YKRKPC, p.YKKCSL, p.LSDJ00, p.GJDJ00, d.K2J000
      from YF_PCKCMX p join BM_YD0000 d on d.YPNM00 = p.YPNM00
     where p.YPNM00 = P_YPNM00 and round(p.LSDJ00, 4) = P_OLD_RETAIL
     order by p.YFBMBH, p.KCLSH0
  loop
    update YF_PCKCMX
       set LSDJ00 = P_NEW_RETAIL,
           GJDJ00 = case when P_NEW_BUY is not null and P_NEW_BUY <> coalesce(P_OLD_BUY, P_NEW_BUY)
                         then P_NEW_BUY else GJDJ00 end
     where KCLSH0 = v_batch.KCLSH0;
    if v_batch.YKKCSL > 0 then
      v_units := v_batch.YKKCSL / nullif(v_batch.K2J000, 0);
      insert into YF_YPMXZ0 (MXZID0, DJH000, YFBMBH, YPNM00, YKRKPC, KCLSH0, DJMXID, JZRQ00, JZSJ00, JZXZ00,
                             ZY0000, RCLXBH, RCLXMC, SL0000, GJSLJE, GJFCJE, LSSLJE, CZY000, SHRQ00, SHSJ00)
      values (nextval('SQ_YF_YPMXZ0_MXZID0'), P_DJH000, v_batch.YFBMBH, P_YPNM00, v_batch.YKRKPC,
              v_batch.KCLSH0, P_DJMXID, P_DAY, P_TIME, 'T', '调价', '07', '调价', v_batch.YKKCSL,
              case when P_NEW_BUY is not null and P_NEW_BUY <> coalesce(P_OLD_BUY, P_NEW_BUY)
                   then round(v_units * (P_NEW_BUY - v_batch.GJDJ00), 2) else 0 end,
              0, round(v_units * (P_NEW_RETAIL - v_batch.LSDJ00), 2), P_CZY000, P_DAY, P_TIME);
    end if;
  end loop;

  perform 1 from YK_YPKCXX where YPNM00 = P_YPNM00 order by YKBMBH for update;
  for v_batch in
    select p.KCLSH0, p.YKBMBH, p.YPRKPC, p.SCPH00, p.YPSXRQ, p.KCSL00, p.LSDJ00, d.K2J000
      from YK_PCKCMX p join BM_YD0000 d on d.YPNM00 = p.YPNM00
     where p.YPNM00 = P_YPNM00 and round(p.LSDJ00, 4) = P_OLD_RETAIL
     order by p.YKBMBH, p.KCLSH0
  loop
    update YK_PCKCMX
       set LSDJ00 = P_NEW_RETAIL,
           GJDJ00 = case when P_NEW_BUY is not null and P_NEW_BUY <> coalesce(P_OLD_BUY, P_NEW_BUY)
                         then P_NEW_BUY else GJDJ00 end
     where KCLSH0 = v_batch.KCLSH0;
    if v_batch.KCSL00 > 0 then
      insert into YK_YPMXZ0 (MXZID0, DJH000, YKBMBH, YPNM00, YPRKPC, KCLSH0, DJMXID, SCPH00, YPSXRQ, JZRQ00, JZSJ00,
                             JZXZ00, ZY0000, RCLXBH, RCLXMC, SL0000, LSSLJE, CZY000)
      values (nextval('SQ_YK_YPMXZ0_MXZID0'), P_DJH000, v_batch.YKBMBH, P_YPNM00, v_batch.YPRKPC, v_batch.KCLSH0,
              P_DJMXID, v_batch.SCPH00, v_batch.YPSXRQ, P_DAY, P_TIME, 'T', '调价', '07', '调价', v_batch.KCSL00,
              round(v_batch.KCSL00 / nullif(v_batch.K2J000, 0) * (P_NEW_RETAIL - v_batch.LSDJ00), 2), P_CZY000);
    end if;
  end loop;
end
$$;

-- A store batch's number and expiry corrected on its receipt line (YK_YPRKMX.YPRKPC): the stock rows of the
-- batch, whose expiry decides which batch goes first, and its ledger entries take them too, and nothing the
-- line does not say.
create or replace procedure SP_YK_PCXXXG(P_YPRKPC numeric, P_SCPH00 varchar, P_YPSXRQ varchar)
language plpgsql as $$
begin
  if exists (select 1 from YK_PCKCMX
              where YPRKPC = P_YPRKPC and yf_department_refusal(P_BMBH00 => YKBMBH, P_SIGNED_IN => true) is not null) then
    raise exception 'SP_YK_PCXXXG:操作员不属于本库房,不能修改批次!*' using errcode = 'YF004';
  end if;
  if not exists (select 1 from YK_YPRKMX where YPRKPC = P_YPRKPC and SCPH00 is not distinct from P_SCPH00
                                            and YPSXRQ is not distinct from P_YPSXRQ) then
    raise exception 'SP_YK_PCXXXG:批号或失效日期与入库明细%不符!*', coalesce(P_YPRKPC::text, '');
  end if;
  if coalesce(P_YPRKPC, 0) <= 0 then
    raise exception 'SP_YK_PCXXXG:入库批次%无效!*', coalesce(P_YPRKPC::text, '');
  end if;
  update YK_PCKCMX set SCPH00 = P_SCPH00, YPSXRQ = P_YPSXRQ where YPRKPC = P_YPRKPC;
  update YK_YPMXZ0 set SCPH00 = P_SCPH00, YPSXRQ = P_YPSXRQ where YPRKPC = P_YPRKPC;
end
$$;

-- A pharmacy's stock change (see yf_stock_move), for callers outside the routines, which call yf_stock_move.
create or replace procedure SP_YF_KCBD00(
  P_YFBMBH numeric,
  P_YPNM00 numeric,
  P_SL0000 numeric,
  P_KCLSH0 numeric,
  P_DJLX00 varchar,
  P_DJH000 varchar,
  P_DJMXID numeric,
  P_CZYBH0 numeric,
  P_CALLER varchar,
  P_YDJLX0 varchar default null,
  P_YDJMXID numeric default null)
language plpgsql as $$
begin
  perform yf_stock_move('YF', P_YFBMBH, P_YPNM00, P_SL0000, P_KCLSH0, P_DJLX00, P_DJH000, P_DJMXID, P_CZYBH0,
                        P_CALLER, P_YDJLX0, P_YDJMXID);
end
$$;

-- A store's stock change (see yf_stock_move), for callers outside the routines, which call yf_stock_move.
create or replace procedure SP_YK_KCBD00(
  P_YKBMBH numeric,
  P_YPNM00 numeric,
  P_SL0000 numeric,
  P_KCLSH0 numeric,
  P_DJLX00 varchar,
  P_DJH000 varchar,
  P_DJMXID numeric,
  P_CZYBH0 numeric,
  P_CALLER varchar,
  P_YDJLX0 varchar default null,
  P_YDJMXID numeric default null)
language plpgsql as $$
begin
  perform yf_stock_move('YK', P_YKBMBH, P_YPNM00, P_SL0000, P_KCLSH0, P_DJLX00, P_DJH000, P_DJMXID, P_CZYBH0,
                        P_CALLER, P_YDJLX0, P_YDJMXID);
end
$$;
