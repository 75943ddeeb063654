-- The unit-dose window's database side: the diagnosis of a stay, the pharmacy service fee of reviewed
-- orders, sending open lines back to the ward and changing their delivery batch. None commits: the
-- window does after success (or the stored-procedure class, for a "PCOMMIT" of 'Y').

-- The stay's diagnosis: its admission diagnosis whatever the kind asked for.
create or replace function SF_YF_GETZYBRZDXX(P_ZYID00 numeric, P_LX0000 varchar) returns varchar
language sql stable as $$
  select RYZD00 from ZY_BRXXB0 where ZYID00 = P_ZYID00
$$;

-- The numbers of a comma list; a piece that is no whole number makes the list invalid (null).
create or replace function yf_unit_dose_ids(P_LIST varchar) returns numeric[]
language plpgsql immutable as $$
declare
  pieces text[] := array_remove(string_to_array(regexp_replace(coalesce(P_LIST, ''), '\s', '', 'g'), ','), '');
begin
  if exists (select 1 from unnest(pieces) p where p !~ '^[0-9]+$') then
    return null;
  end if;
  return pieces::numeric[];
end
$$;

-- One fee row (ZY_FYMX00, the item of the dictionary "药事服务费": code BH0000, name MC0000, price
-- BH0001) per listed order not charged yet. Refused, writing nothing, when the list is not a list of
-- orders, the dictionary has no item, or an order's stay is no longer in hospital: PZXCGBZ 0 and the
-- reason in PTSXX00. Otherwise PZXCGBZ 1.
create or replace procedure SP_YF_ZYYSFWF(
  PYZID00 varchar,
  PYJKSBH numeric,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PZXCGBZ varchar default null,
  INOUT PTSXX00 varchar default null,
  INOUT PXXXX00 varchar default null)
language plpgsql as $$
declare
  ids numeric[] := yf_unit_dose_ids(PYZID00);
  item BM_TYZD00%rowtype;
  price numeric;
  operator_name varchar;
  stay record;
begin
  PZXCGBZ := '0';
  if ids is null or cardinality(ids) = 0 then
    PTSXX00 := '医嘱ID信息不正确，无法收取药事服务费';
    PXXXX00 := coalesce(PYZID00, '');
    return;
  end if;
  PTSXX00 := yf_department_refusal('药事服务费', PYJKSBH, PCZYKS0, PCZY000);
  if PTSXX00 is not null then
    PTSXX00 := PTSXX00 || ',无法收取药事服务费';
    PXXXX00 := coalesce(PCZYKS0::text, '');
    return;
  end if;
  select * into item from BM_TYZD00 where ZDMC00 = '药事服务费' and nvl(YXBZ00, '1') = '1' order by XSXH00, BH0000 limit 1;
  if not found then
    PTSXX00 := '未设置药事服务费收费项目';
    PXXXX00 := '药事服务费';
    return;
  end if;
  price := case when trim(item.BH0001) ~ '^[0-9]+(\.[0-9]+)?$' then trim(item.BH0001)::numeric else 0 end;
  for stay in select distinct z.ZYID00, z.ZYH000, z.BRZT00
                from BQ_YPYZ00 o join ZY_BRXXB0 z on z.ZYID00 = o.ZYID00
               where o.YZID00 = any(ids) loop
    if substr(coalesce(stay.BRZT00, ''), 1, 1) not in ('1', '2', '3') then
      PTSXX00 := '病人' || stay.ZYH000 || '不在院,不能收取药事服务费';
      PXXXX00 := stay.ZYID00::text;
      return;
    end if;
    -- The fee lines raise the stay's costs: a stay without an account would carry none of them.
    if not exists (select 1 from ZY_BRZHXX where ZYID00 = stay.ZYID00) then
      PTSXX00 := '病人' || stay.ZYH000 || '的住院账户不存在,不能收取药事服务费';
      PXXXX00 := stay.ZYID00::text;
      return;
    end if;
  end loop;
  select ZWXM00 into operator_name from BM_YGBM00 where YGBH00 = PCZY000;
  -- The orders locked first, so of two workstations charging one order the second waits and then finds its fee.
  perform 1 from BQ_YPYZ00 where YZID00 = any(ids) order by YZID00 for update;
  -- Each stay's costs rise with the fee lines charged to it.
  with charged as (
    insert into ZY_FYMX00 (DJH000, DJID00, ZYID00, XMBH00, XMMC00, HJJE00, CZYXM0, CXBZ00)
    select 'YSF' || o.YZID00, o.YZID00, o.ZYID00, item.BH0000, item.MC0000, price, operator_name, 'Z'
      from BQ_YPYZ00 o
     where o.YZID00 = any(ids)
       and not exists (select 1 from ZY_FYMX00 f
                        where f.DJID00 = o.YZID00 and f.ZYID00 = o.ZYID00 and f.XMBH00 = item.BH0000
                          and nvl(f.CXBZ00, 'Z') = 'Z')
    returning ZYID00, HJJE00)
  update ZY_BRZHXX a set ZFY000 = a.ZFY000 + c.TOTAL
    from (select ZYID00, sum(HJJE00) TOTAL from charged group by ZYID00) c
   where a.ZYID00 = c.ZYID00;
  PZXCGBZ := '1';
  PTSXX00 := null;
  PXXXX00 := null;
end
$$;

-- Sends open lines back to the ward: THBZ00 '4' and the reason. A line that is no longer open (dispensed,
-- on a sheet, already sent back) refuses the whole call with its user text before "!*".
create or replace procedure SP_YF_YZYPSQ_THCZ(
  PYPQLPC varchar,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PZXCGBZ varchar default null,
  INOUT PTSXX00 varchar default null,
  INOUT PXXXX00 varchar default null,
  Pthyy00 varchar default null)
language plpgsql as $$
declare
  ids numeric[] := yf_unit_dose_ids(PYPQLPC);
  blocked record;
  v_refusal varchar;
begin
  if ids is null or cardinality(ids) = 0 then
    raise exception 'SP_YF_YZYPSQ_THCZ:请领批次信息不正确!*';
  end if;
  -- Typed or picked at the window; the column holds 200 bytes.
  if octet_length(Pthyy00) > 200 then
    raise exception 'SP_YF_YZYPSQ_THCZ:退回原因太长,请重新输入!*';
  end if;
  perform 1 from YF_YZYPSQ where YPQLPC = any(ids) for update;
  select yf_department_refusal('请领记录' || YPQLPC, YFBMBH, PCZYKS0, PCZY000) into v_refusal
    from YF_YZYPSQ where YPQLPC = any(ids) and yf_department_refusal(null, YFBMBH, PCZYKS0, PCZY000) is not null
   order by YPQLPC limit 1;
  if v_refusal is not null then
    raise exception 'SP_YF_YZYPSQ_THCZ:%,不能退回病区!*', v_refusal using errcode = 'YF004';
  end if;
  select YPQLPC, YPMC00 into blocked from YF_YZYPSQ
   where YPQLPC = any(ids)
     and (QLZT00 not in ('0', '1') or CKDH00 is not null or nvl(THBZ00, '0') <> '0' or nvl(CXBZ00, 'Z') <> 'Z')
   limit 1;
  if found then
    raise exception 'SP_YF_YZYPSQ_THCZ:药品%已摆药或已退回,不能退回病区!*', coalesce(blocked.YPMC00, blocked.YPQLPC::text);
  end if;
  update YF_YZYPSQ set THBZ00 = '4', TYYY00 = Pthyy00, CZY000 = PCZY000 where YPQLPC = any(ids);
  PZXCGBZ := '1';
end
$$;

-- A new delivery batch on an open, normal line that is on no sheet; any other line refuses.
create or replace procedure SP_YF_PSPC00_EDIT(
  PYPQLPC numeric,
  PNEWPC0 varchar,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PZXCGBZ varchar default null,
  INOUT PTSXX00 varchar default null,
  INOUT PXXXX00 varchar default null)
language plpgsql as $$
declare
  v_refusal varchar;
begin
  v_refusal := yf_department_refusal('请领批次' || PYPQLPC::varchar2, (select YFBMBH from YF_YZYPSQ where YPQLPC = PYPQLPC), PCZYKS0,
                           PCZY000);
  if v_refusal is not null then
    raise exception 'SP_YF_PSPC00_EDIT:%,不能调整配送批次!*', v_refusal using errcode = 'YF004';
  end if;
  -- Typed in the list; the column holds 30 bytes.
  if octet_length(trim(PNEWPC0)) > 30 then
    raise exception 'SP_YF_PSPC00_EDIT:新批次太长,请重新输入!*';
  end if;
  update YF_YZYPSQ set PSPC00 = trim(PNEWPC0), CZY000 = PCZY000
   where YPQLPC = PYPQLPC and QLZT00 in ('0', '1') and CKDH00 is null
     and nvl(THBZ00, '0') = '0' and nvl(CXBZ00, 'Z') = 'Z';
  if not found then
    raise exception 'SP_YF_PSPC00_EDIT:请领批次%已摆药或不存在,不能调整配送批次!*', PYPQLPC;
  end if;
  PZXCGBZ := '1';
end
$$;

-- The ward's orders: the stay, ward and drugs of an order are what its requests are charged to; a pharmacy's
-- workstation only stamps or clears its review of an order.
do $$ begin perform yf_make_register_guard('bq_ypyz00', array['sfr000', 'sfrq00', 'sfsj00']); end $$;
