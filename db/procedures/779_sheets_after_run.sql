-- The texts of the sheet re-make window and the decoction fee of an herbal order.

-- The collection of a sheet: P_FLAG 1 the time ('HH24:MI:SS YYYYMMDD'), 0 the collector's name and badge.
create or replace function SF_YF_ZYCZLYXX(P_CKDH00 varchar, P_FLAG numeric) returns varchar
language sql stable as $$
  select case when P_FLAG = 1 then
              case when nvl(c.LYQRRQ, '20991231') <> '20991231' then c.LYQRSJ || ' ' || c.LYQRRQ end
         else (select y.ZWXM00 || '/' || y.XKH000 from BM_YGBM00 y where y.YGBH00 = c.LYR000 and c.LYR000 > 0)
         end
    from YF_YPCKD0 c
   where c.CKDH00 = P_CKDH00
$$;

-- When the sheet's lines were handed out: the latest hand-out of its lines, time before date.
create or replace function SF_YF_ZYCZFYSJ(P_CKDH00 varchar) returns varchar
language sql stable as $$
  select max(a.LYSJ00 || ' ' || a.LYRQ00) filter (where a.QLZT00 = '4' and nvl(a.LYRQ00, '20991231') <> '20991231')
    from YF_YZYPSQ a
   where a.CKDH00 = P_CKDH00
$$;

-- The doses to be decocted on a sheet: each order once.
create or replace function SF_YF_GETZYZTS(P_CKDH00 varchar) returns numeric
language sql stable as $$
  select coalesce(sum(d), 0)
    from (select max(nvl(a.ZYDJS0, 0)) d from YF_YZYPSQ a where a.CKDH00 = P_CKDH00 group by a.YZID00) o
$$;

-- The skin-test result of an order's drug; this database keeps no skin-test records, so none.
create or replace function SF_YF_YPPSJG(P_YZID00 numeric, P_ZYID00 numeric, P_SRRQ00 varchar, P_SRSJ00 varchar)
returns varchar
language sql stable as $$
  select cast(null as varchar)
$$;

-- The decoction fee charged for an order (P_KIND 2: an inpatient order id), '0' when none is standing.
create or replace function sf_yf_getsfsdjf(P_KIND numeric, P_YZID00 numeric) returns varchar
language sql stable as $$
  select case when coalesce(sum(f.HJJE00), 0) > 0 then to_char(sum(f.HJJE00), 'FM9999999990.00') else '0' end
    from ZY_FYMX00 f
   where P_KIND = 2
     and f.DJID00 = P_YZID00
     and f.XMBH00 in (select t.BH0000 from BM_TYZD00 t where t.ZDMC00 = '代煎费')
$$;

-- Charges (POPFLAG '1') or refunds ('2') the decoction fee of an inpatient order (PCFLSH0 the order id):
-- one ZY_FYMX00 row of the order's doses times the price of dictionary "代煎费" (BH0001), or one row of
-- the standing fee negated; the order's lines carry the decocted doses (ZYDJS0) accordingly. A second
-- charge or a refund of nothing answers '0' with its message and writes nothing. Never commits.
create or replace procedure SP_YF_ZYDJSTF(
  POPFLAG varchar,
  PCFLSH0 varchar,
  PZYDJS0 numeric,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PZXCGBZ varchar default null,
  INOUT PTSXX00 varchar default null)
language plpgsql as $$
declare
  v_order numeric;
  v_stay numeric;
  v_doses numeric;
  v_item BM_TYZD00%rowtype;
  v_price numeric;
  v_standing numeric;
  v_name varchar;
begin
  PZXCGBZ := '0';
  PTSXX00 := null;
  if PCFLSH0 is null or trim(PCFLSH0) !~ '^[0-9]+$' then
    PTSXX00 := '处方号不正确!';
    return;
  end if;
  v_order := trim(PCFLSH0)::numeric;
  -- The order's lines are locked first, so two workstations cannot both charge or refund.
  perform 1 from YF_YZYPSQ where YZID00 = v_order order by YPQLPC for update;
  -- The fee follows the order's own stay (the lines' one stay for a line without its order).
  select ZYID00 into v_stay from BQ_YPYZ00 where YZID00 = v_order;
  if v_stay is null then
    select max(ZYID00) into v_stay from YF_YZYPSQ where YZID00 = v_order;
  end if;
  if v_stay is null or not exists (select 1 from YF_YZYPSQ where YZID00 = v_order) then
    PTSXX00 := '处方号=' || v_order || '不存在!';
    return;
  end if;
  if exists (select 1 from YF_YZYPSQ where YZID00 = v_order and ZYID00 is distinct from v_stay) then
    PTSXX00 := '处方号=' || v_order || '有其他住院病人的药品申请,不能处理代煎费用!';
    return;
  end if;
  select max(nvl(ZYTS00, 0)) into v_doses from YF_YZYPSQ where YZID00 = v_order;
  select yf_department_refusal('处方号=' || v_order, YFBMBH, PCZYKS0, PCZY000) into PTSXX00
    from YF_YZYPSQ where YZID00 = v_order and yf_department_refusal(null, YFBMBH, PCZYKS0, PCZY000) is not null
   order by YPQLPC limit 1;
  if PTSXX00 is not null then
    PTSXX00 := PTSXX00 || ',不能处理代煎费用!';
    return;
  end if;
  select * into v_item from BM_TYZD00 where ZDMC00 = '代煎费' and nvl(YXBZ00, '1') = '1' order by XSXH00, BH0000 limit 1;
  if not found then
    PTSXX00 := '未设置代煎费收费项目!';
    return;
  end if;
  -- The order's own stay only: fee lines of other stays may carry the same number.
  v_standing := coalesce((select sum(HJJE00) from ZY_FYMX00
                           where DJID00 = v_order and ZYID00 = v_stay
                             and XMBH00 in (select BH0000 from BM_TYZD00 where ZDMC00 = '代煎费')), 0);
  select ZWXM00 into v_name from BM_YGBM00 where YGBH00 = PCZY000;
  if POPFLAG = '1' then
    -- The fee line moves the stay's costs: a stay without an account would carry none of it.
    if not exists (select 1 from ZY_BRZHXX where ZYID00 = v_stay) then
      PTSXX00 := '处方号=' || v_order || '的住院账户不存在,不能收取代煎费用!';
      return;
    end if;
    if v_standing > 0 then
      PTSXX00 := '处方号=' || v_order || '已收取代煎费用,不能重复收取!';
      return;
    end if;
    if v_doses <= 0 then
      PTSXX00 := '处方号=' || v_order || '没有贴数,不能收取代煎费用!';
      return;
    end if;
    v_price := case when trim(v_item.BH0001) ~ '^[0-9]+(\.[0-9]+)?$' then trim(v_item.BH0001)::numeric else 0 end;
    insert into ZY_FYMX00 (DJH000, DJID00, ZYID00, XMBH00, XMMC00, HJJE00, CZYXM0, CXBZ00)
    values ('DJF' || v_order, v_order, v_stay, v_item.BH0000, v_item.MC0000, round(v_doses * v_price, 2), v_name, 'Z');
    update ZY_BRZHXX set ZFY000 = ZFY000 + round(v_doses * v_price, 2) where ZYID00 = v_stay;
    update YF_YZYPSQ set ZYDJS0 = v_doses where YZID00 = v_order;
  elsif POPFLAG = '2' then
    if v_standing <= 0 then
      PTSXX00 := '未收取代煎费用！';
      return;
    end if;
    insert into ZY_FYMX00 (DJH000, DJID00, ZYID00, XMBH00, XMMC00, HJJE00, CZYXM0, CXBZ00)
    values ('DJF' || v_order, v_order, v_stay, v_item.BH0000, v_item.MC0000, -v_standing, v_name, '-');
    update ZY_BRZHXX set ZFY000 = ZFY000 - v_standing where ZYID00 = v_stay;
    update YF_YZYPSQ set ZYDJS0 = 0 where YZID00 = v_order;
  else
    PTSXX00 := '操作标志不正确!';
    return;
  end if;
  PZXCGBZ := '1';
end
$$;
