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

-- The share a line may carry for its drug: 1 (the patient pays all), or the share from 0 to 1 one of the
-- drug's insurance classes gives; any other value (NULL and NaN too) counts as 1.
create or replace function yf_line_share(P_YPNM00 numeric, P_ZFBL00 numeric) returns numeric
language sql stable set search_path = public, oracle, pg_catalog, pg_temp as $$
  select case when P_ZFBL00 = 1
                   or P_ZFBL00 between 0 and 1 and exists (select 1 from YF_YPYBLB b
                                                     where b.YPNM00 = P_YPNM00 and b.ZFBL00 = P_ZFBL00)
              then P_ZFBL00 else 1 end
$$;

-- A line of an outpatient or inpatient prescription that a workstation writes while the prescription is not
-- held (charged, dispensed, or a return whose refund was drawn: those lines are the freeze guards'), whatever
-- its state, carries what the pricing gives its drug, so that a charge books what was priced: the drug's
-- retail price for the line's unit (per stock unit over the stock factor, times the line's factor, to 4
-- decimals), taken when the line is written or its drug, unit or price is changed (a price change afterwards
-- keeps it); a share the drug has (yf_line_share); and no amounts of its own (the charge works them out from
-- price, quantity and share). It sells: its quantity and unit factor are above 0 and nothing of it is
-- returned (yf_check_sale_line). A return's lines are made by the return's routine from its source's: a
-- workstation neither adds one nor changes what it books. The routines, which run as the tables' owner, write
-- what they write. It reads with the owner's rights: the rules it calls are no routines of the module's.
do $$ begin perform yf_make_table_guard('price', array['yf_mzcfmx', 'yf_zycfmx'], 'before insert or update', null, $b$
declare
  v_held boolean;
  v_price numeric;
begin
  if TG_TABLE_NAME = 'yf_mzcfmx' then
    select c.CFZT00 in ('1', '2') or c.CFZT00 = '5' and c.BCCFH0 is not null
           or c.CFZT00 = '0' and c.DJH000 is not null
      into v_held from YF_MZCF00 c where c.CFLSH0 = new.CFLSH0;
  else
    select c.CFZT00 in ('1', '2') into v_held from YF_ZYCF00 c where c.CFLSH0 = new.CFLSH0;
  end if;
  if coalesce(v_held, false) then
    return new;
  end if;
  if TG_OP = 'UPDATE' and (old.CXBZ00 = '-' or new.CXBZ00 = '-') then
    if (new.CFLSH0, new.YPNM00, new.ZHL000, new.LSDJ00, new.YPZSL0, new.ZFBL00, new.HJJE00, new.ZFJE00, new.CXBZ00,
        new.BCCFID, new.SFZBY0)
       is distinct from (old.CFLSH0, old.YPNM00, old.ZHL000, old.LSDJ00, old.YPZSL0, old.ZFBL00, old.HJJE00,
                         old.ZFJE00, old.CXBZ00, old.BCCFID, old.SFZBY0) then
      raise exception using message = '@guard@:退药明细不能修改!*', errcode = 'YF005';
    end if;
    return new;
  end if;
  if new.CXBZ00 = '-' then
    raise exception using message = '@guard@:退药明细只能由退药生成!*', errcode = 'YF005';
  end if;
  -- Only a return books a returned quantity: a workstation neither writes nor changes one.
  if coalesce(new.ZCXSL0, 0) <> 0 and (TG_OP = 'INSERT' or new.ZCXSL0 is distinct from old.ZCXSL0) then
    raise exception using message = '@guard@:' || coalesce(yf_stock_drug_name(new.YPNM00), new.YPMC00, '')
      || '的退药数量不能修改!*', errcode = 'YF005';
  end if;
  perform yf_check_sale_line('@guard@', new.YPNM00, new.YPZSL0, new.ZHL000, new.ZCXSL0);
  if TG_OP = 'INSERT' or new.YPNM00 is distinct from old.YPNM00 or new.ZHL000 is distinct from old.ZHL000
     or new.LSDJ00 is distinct from old.LSDJ00 then
    select round(d.LSJ000 / d.K2J000 * new.ZHL000, 4) into v_price
      from BM_YD0000 d
     where d.YPNM00 = new.YPNM00 and d.K2J000 > 0 and d.K2J000 <> 'NaN' and yf_stock_price_valid(d.LSJ000);
    if not yf_stock_price_valid(v_price) then
      raise exception using message = '@guard@:' || coalesce(yf_stock_drug_name(new.YPNM00), new.YPMC00, '')
        || '没有零售价,不能划价!*', errcode = 'YF006';
    end if;
    new.LSDJ00 := v_price;
  end if;
  new.ZFBL00 := yf_line_share(new.YPNM00, new.ZFBL00);
  new.HJJE00 := null;
  new.ZFJE00 := null;
  return new;
end
$b$, true); end $$;

-- A prescription's state moves by a workstation's own statement only along the steps its windows take: an
-- outpatient one from awaiting review to priced ('4' to '0'), and a draft voided ('0', '4', '5' to '3'; an
-- inpatient one from '0' or '5'). Every other step (a charge, a dispensing, a return, its review) is a
-- routine's, and nothing comes back: a void prescription stays void, a return stays a return, and neither
-- the source a prescription follows nor its charge document changes. Held prescriptions are the freeze
-- guards' besides. The triggers name the three columns: a statement that sets none of them (a batch number, a
-- print count) does not call the function. Their condition is the owner's test alone, as the function compares
-- the columns itself: a trigger's condition is read anew by every statement that fires it, and the routines'
-- charges and dispensings set the state in each call.
do $$ begin perform yf_make_table_guard('steps', array['yf_mzcf00', 'yf_zycf00'],
                                          'before update of CFZT00, BCCFH0, DJH000', null, $b$
begin
  if new.BCCFH0 is distinct from old.BCCFH0 then
    raise exception using message = '@guard@:处方的被冲处方号不能修改!*', errcode = 'YF005';
  end if;
  if new.DJH000 is distinct from old.DJH000 then
    raise exception using message = '@guard@:处方的记账单据号不能修改!*', errcode = 'YF005';
  end if;
  if new.CFZT00 is distinct from old.CFZT00
     and not ((old.CFZT00 || '>' || coalesce(new.CFZT00, ''))
              = any (case when TG_TABLE_NAME = 'yf_mzcf00' then array['4>0', '0>3', '4>3', '5>3']
                          else array['0>3', '5>3'] end)) then
    raise exception using message = '@guard@:处方状态不能由' || coalesce(old.CFZT00, '') || '改为'
                                    || coalesce(new.CFZT00, '') || '!*', errcode = 'YF005';
  end if;
  return new;
end
$b$); end $$;
