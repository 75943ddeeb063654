-- Cards and patient records: registration of an old card, the allergy text and the identity-number check.

-- Registers a card of an older card system as a blank card (state '0', of no one), on a session someone
-- signed in; a known card number fails.
create or replace procedure SP_IC_ICKRK0(
  P_ICKH00 varchar,
  P_ICKNBH varchar,
  P_ZT0000 varchar,
  P_BRID00 numeric,
  P_XPLX00 varchar,
  P_KMH000 varchar,
  P_SFDM00 varchar,
  P_CZYBH0 numeric)
language plpgsql as $$
begin
  if yf_department_refusal(P_SIGNED_IN => true) is not null then
    raise exception 'SP_IC_ICKRK0:操作员未登录,不能入库!*';
  end if;
  if nullif(trim(P_ICKH00), '') is null then
    raise exception 'SP_IC_ICKRK0:卡号不能为空!*';
  end if;
  -- A card in use, or a patient's, is issued with its password elsewhere.
  if P_ZT0000 is distinct from '0' or P_BRID00 is not null then
    raise exception 'SP_IC_ICKRK0:只能入库空白卡!*';
  end if;
  if exists (select 1 from IC_YHXX00 where ICKH00 = P_ICKH00) then
    raise exception 'SP_IC_ICKRK0:此卡已经入库!*';
  end if;
  insert into IC_YHXX00 (ICKH00, ICKNBH, KMH000, BRID00, ICKLB0, KLDH00, ZT0000)
  values (P_ICKH00, P_ICKNBH, P_KMH000, P_BRID00, null, P_XPLX00, P_ZT0000);
end
$$;

-- A patient's allergies of one kind joined by '，'; NULL when there are none.
create or replace function SF_XT_BRGMJL_DZBL(P_FLAG varchar, P_BRID00 varchar, P_GMLX00 varchar, P_EXTRA varchar)
returns varchar2
language sql stable as $$
  select nullif(string_agg(GMNR00, '，' order by XH0000, GMNR00), '')::varchar2
  from BM_BRGMJL
  where BRID00 = case when trim(P_BRID00) ~ '^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)$' then trim(P_BRID00)::numeric end
    and GMLX00 = P_GMLX00
$$;

-- 1 when the text is a resident identity number: 15 digits, or 17 digits and the ISO 7064 check character.
create or replace function SF_XT_CHECKSFZH(P_SFZH varchar) returns numeric
language plpgsql immutable as $$
declare
  weights int[] := array[7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2];
  checks text := '10X98765432';
  total int := 0;
begin
  if P_SFZH ~ '^[0-9]{15}$' then
    return 1;
  end if;
  if P_SFZH !~ '^[0-9]{17}[0-9Xx]$' then
    return 0;
  end if;
  for i in 1..17 loop
    total := total + substr(P_SFZH, i, 1)::int * weights[i];
  end loop;
  return case when upper(substr(P_SFZH, 18, 1)) = substr(checks, total % 11 + 1, 1) then 1 else 0 end;
end
$$;
