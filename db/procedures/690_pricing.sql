-- Outpatient pricing: the total quantity of a line and the two checks of a save. None commits.

-- The total quantity of a line in line units, rounded up to a whole unit: the dose over the factor,
-- times the times per period of the frequency (1 without one), times the periods. Called with names
-- (the dose count of a herbal prescription as P_ZQS000) or with the first five values.
create or replace function SF_YS_LYLJS0(
  P_YPNM00 numeric,
  P_MCSL00 numeric,
  P_Z2J000 numeric,
  P_PCID00 numeric,
  P_ZQS000 numeric,
  P_BRID00 numeric default null,
  P_SFTSBZ varchar default 'N',
  P_F2J000 numeric default 1,
  P_GHID00 numeric default null) returns numeric
language plpgsql stable as $$
declare
  v_times numeric;
begin
  if coalesce(P_Z2J000, 0) <= 0 then
    raise exception 'SF_YS_LYLJS0:药品%的换算系数无效!*', P_YPNM00;
  end if;
  select ZQCS00 into v_times from BM_PC0000 where PCID00 = P_PCID00;
  return ceil(round(coalesce(P_MCSL00, 0) / P_Z2J000 * coalesce(v_times, 1) * coalesce(P_ZQS000, 0), 6));
end
$$;

-- The check after pricing: the rule of the registration (for this SFZDZD or any), else 0.
create or replace procedure SP_XT_TSXZ00(
  V_FLAG00 numeric,
  V_GHZYID numeric,
  V_SFZDZD numeric,
  INOUT V_RETURN numeric,
  INOUT V_ERROR0 varchar)
language plpgsql as $$
begin
  select FHZ000, CWXX00 into V_RETURN, V_ERROR0 from XT_TSXZGZ
   where GHZYID = V_GHZYID and (SFZDZD is null or SFZDZD = V_SFZDZD)
   order by SFZDZD nulls last
   limit 1;
  if not found then
    V_RETURN := 0;
    V_ERROR0 := null;
  end if;
end
$$;

-- The prescribing-limit check of a patient for a kind of prescription ("Y" herbal, "YN" patent, "N"
-- other): the rule's answer, else "Y".
create or replace procedure SP_YF_CFGJTSXZ(
  V_BRID00 numeric,
  V_GHID00 numeric,
  V_ZYCFBZ varchar,
  INOUT V_RETURN varchar,
  INOUT V_MESSAGE varchar)
language plpgsql as $$
begin
  select FHZ000, TSXX00 into V_RETURN, V_MESSAGE from YF_CFGJTSXZ
   where BRID00 = V_BRID00 and ZYCFBZ = V_ZYCFBZ
   limit 1;
  if not found then
    V_RETURN := 'Y';
    V_MESSAGE := null;
  end if;
end
$$;
