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

-- A draft outpatient prescription line (its prescription still priced or awaiting review, or not written
-- yet) written by a workstation carries what the pricing gives its drug, so that the charge books what
-- was priced: the drug's retail price for the line's unit (per stock unit over the stock factor, times the
-- line's factor, to 4 decimals), taken when the line is written or its drug, unit or price is changed (a
-- price change afterwards keeps it); a share the drug has (1, or one of its insurance classes', else 1);
-- and no amounts of its own (the charge works them out from price, quantity and share). The routines, which
-- run as the table's owner, write what they write.
create or replace function yf_price_draft_line() returns trigger
language plpgsql as $$
declare
  v_price numeric;
begin
  if exists (select 1 from YF_MZCF00 c
              where c.CFLSH0 = new.CFLSH0 and (c.CFZT00 not in ('0', '4') or c.BCCFH0 is not null)) then
    return new;
  end if;
  if TG_OP = 'INSERT' or new.YPNM00 is distinct from old.YPNM00 or new.ZHL000 is distinct from old.ZHL000
     or new.LSDJ00 is distinct from old.LSDJ00 then
    select round(d.LSJ000 / d.K2J000 * new.ZHL000, 4) into v_price
      from BM_YD0000 d where d.YPNM00 = new.YPNM00 and d.K2J000 > 0;
    if v_price is not null then
      new.LSDJ00 := v_price;
    end if;
  end if;
  if new.ZFBL00 is null or new.ZFBL00 = 'NaN' or new.ZFBL00 <> 1
     and not exists (select 1 from YF_YPYBLB b where b.YPNM00 = new.YPNM00 and b.ZFBL00 = new.ZFBL00) then
    new.ZFBL00 := 1;
  end if;
  new.HJJE00 := null;
  new.ZFJE00 := null;
  return new;
end
$$;

drop trigger if exists yf_price_draft_line on YF_MZCFMX;
create trigger yf_price_draft_line before insert or update on YF_MZCFMX for each row
  when (not has_table_privilege('public.yf_mzcfmx'::regclass, 'TRIGGER'))
  execute function yf_price_draft_line();
