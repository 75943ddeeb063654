-- Stock-out documents of a pharmacy: the module structure (which actions a site runs), drug attributes
-- (GMP), dosage forms, and the views and functions the entry, review and correction windows read.

-- The module structure: an action a system (XTDM00 '2' pharmacy, 'K' materials) offers.
create table XT_MKJG00 (
  XTDM00 varchar2(2)   not null,
  MKNBMC varchar2(100) not null,        -- the action's inner name
  MKMC00 varchar2(100),
  primary key (XTDM00, MKNBMC)
);

-- Drug attributes (GMP and the like) and which drugs carry them.
create table BM_YPSX00 (
  SXBH00 varchar2(10)  not null primary key,
  SXMC00 varchar2(50)
);
create table BM_YDTSSX (
  YPNM00 numeric       not null,
  SXBH00 varchar2(10)  not null,
  primary key (YPNM00, SXBH00)
);

-- Every drug a pharmacy stocks, suspended or not, for lookups by variety: prices per stock unit, YKKC00
-- the stock in stock units.
create view VW_YF_YPSRTS_ALL as
  select d.YPMC00, d.YPGG00, d.GJBZBM, d.GJBZMC, d.YPBM00, d.PYSM00, d.WBSM00, d.YPNM00, d.KCDW00, d.K2J000,
         d.LSJ000, d.GJJ000, d.PFJ000, d.MZFYDW, d.M2J000, d.ZYFYDW, d.Z2J000, d.YKBMBH, d.LBBH00,
         round(k.YKKCSL / nullif(d.K2J000, 0), 3) YKKC00, k.YKKCSL SJKCSL, nvl(d.YPSPM0, d.YPMC00) SPM000,
         k.ZTBZ00, k.YFBMBH
  from YF_YPKCXX k
  join BM_YD0000 d on d.YPNM00 = k.YPNM00;

-- Suppliers a stock-out may return to.
create view VW_YK_GHDWXZ as
  select GHDWNM, GHDWMC, PYSM00, WBSM00 from BM_YPGHDW;

-- A pharmacy's stock per drug with the drug's code and units; SJKCSL in dose units.
create view VW_YF_YPKCXX as
  select k.YFBMBH, k.YPNM00, d.YPBM00, d.YPMC00, d.YPGG00, d.KCDW00, d.K2J000, d.LSJ000, d.GJJ000,
         k.YKKCSL SJKCSL, round(k.YKKCSL / nullif(d.K2J000, 0), 3) KCSLYK, k.ZTBZ00, k.KCXX00, k.KCSX00,
         k.BZKCSL, k.QWM000, k.PDXH00, d.TYMBH0
  from YF_YPKCXX k
  join BM_YD0000 d on d.YPNM00 = k.YPNM00;

-- A quantity in dose units told in stock and measure units. P_FORMAT 13 or 15: the whole stock units;
-- 14: the rest in measure units; 2: the text of both ("2盒1板"; the dose unit when no measure unit fits).
create or replace function SF_YF_GETYPKCZLXX(P_SL0000 numeric, P_FORMAT numeric, P_K2J000 numeric,
  P_ZJJL2J numeric, P_KCDW00 varchar, P_ZJJLDW varchar, P_JLDW00 varchar) returns varchar
language plpgsql immutable as $$
declare
  v_qty numeric := coalesce(P_SL0000, 0);
  v_whole numeric;
  v_rest numeric;
  v_text varchar := '';
begin
  if nvl(P_K2J000, 0) <= 0 then
    v_whole := 0;
  else
    v_whole := trunc(v_qty / P_K2J000);
  end if;
  v_rest := v_qty - v_whole * nvl(P_K2J000, 0);
  if nvl(P_ZJJL2J, 0) > 0 then
    v_rest := v_rest / P_ZJJL2J;
  end if;
  if P_FORMAT in (13, 15) then
    return to_char(v_whole);
  elsif P_FORMAT = 14 then
    return to_char(round(v_rest, 3));
  end if;
  if v_whole <> 0 then
    v_text := to_char(v_whole)::varchar2 || trim(P_KCDW00)::varchar2;
  end if;
  if v_rest <> 0 then
    v_text := v_text || to_char(round(v_rest, 3))::varchar2
              || trim(case when nvl(P_ZJJL2J, 0) > 0 then P_ZJJLDW else P_JLDW00 end)::varchar2;
  end if;
  return case when v_text = '' then '0' else v_text end;
end
$$;

-- A pharmacy's stock of a drug (of one store batch when P_YKRKPC is not 0) told as text (format 2).
create or replace function SF_YF_GETYPKC(P_YPNM00 numeric, P_YFBMBH numeric, P_YKRKPC numeric,
  P_FORMAT numeric) returns varchar
language sql stable as $$
  select SF_YF_GETYPKCZLXX(
           case when nvl(P_YKRKPC, 0) = 0
                then (select YKKCSL from YF_YPKCXX where YFBMBH = P_YFBMBH and YPNM00 = P_YPNM00)
                else (select sum(YKKCSL) from YF_PCKCMX
                       where YFBMBH = P_YFBMBH and YPNM00 = P_YPNM00 and YKRKPC = P_YKRKPC) end,
           P_FORMAT, d.K2J000, d.ZJJL2J, d.KCDW00, d.ZJJLDW, d.JLDW00)
    from BM_YD0000 d where d.YPNM00 = P_YPNM00
$$;

-- The drug number of a drug code; null when no drug has it.
create or replace function SF_YF_GETYPNM(P_YPBM00 varchar) returns numeric
language sql stable as $$
  select min(YPNM00) from BM_YD0000 where YPBM00 = trim(P_YPBM00)
$$;
