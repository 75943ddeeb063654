-- Database functions the shared helpers call: spelling codes of a text, the age text of a birth date
-- and a patient's available balance.

-- Pinyin initials: letters upper-cased, digits kept, each first-level GB2312 character (ordered by its
-- reading) replaced by the initial of its reading; every other character is left out.
create or replace function SF_XT_GETPYSM(P_TEXT varchar) returns varchar
language plpgsql immutable as $$
declare
  ch text;
  b bytea;
  code int;
  result text := '';
  bounds int[] := array[45217, 45253, 45761, 46318, 46826, 47010, 47297, 47614, 48119, 49062, 49324, 49896,
                        50371, 50614, 50622, 50906, 51387, 51446, 52218, 52698, 52980, 53689, 54481, 55290];
  initials text := 'ABCDEFGHJKLMNOPQRSTWXYZ';
begin
  if P_TEXT is null then
    return null;
  end if;
  foreach ch in array regexp_split_to_array(P_TEXT, '') loop
    if ch ~ '^[A-Za-z0-9]$' then
      result := result || upper(ch);
      continue;
    end if;
    begin
      b := convert_to(ch, 'GBK');
    exception when others then
      continue;
    end;
    if length(b) <> 2 then
      continue;
    end if;
    code := get_byte(b, 0) * 256 + get_byte(b, 1);
    for i in 1 .. 23 loop
      if code >= bounds[i] and code < bounds[i + 1] then
        result := result || substr(initials, i, 1);
        exit;
      end if;
    end loop;
  end loop;
  return result;
end
$$;

-- Wubi code: the first key of each character from XT_HZWBM0; letters upper-cased, digits kept,
-- characters without an entry left out.
create or replace function SF_XT_GETWBSM(P_TEXT varchar) returns varchar
language plpgsql stable as $$
declare
  ch text;
  k text;
  result text := '';
begin
  if P_TEXT is null then
    return null;
  end if;
  foreach ch in array regexp_split_to_array(P_TEXT, '') loop
    if ch ~ '^[A-Za-z0-9]$' then
      result := result || upper(ch);
    else
      select WBM000 into k from XT_HZWBM0 where HZ0000 = ch;
      if found then
        result := result || upper(substr(k, 1, 1));
      end if;
    end if;
  end loop;
  return result;
end
$$;

-- The age of a birth date 'YYYYMMDD' (or 'YYYY-MM-DD') on the day P_TODAY: whole years + "岁", under one
-- year whole months + "月", under one month days + "天". NULL for an empty or invalid date or one after
-- P_TODAY, and for a day that is none (infinity, or past what a timestamp holds). Lists pass the day once for
-- all their rows (the clock is read per call otherwise).
create or replace function SF_BQ_CSRQTONL(P_CSRQ varchar, P_TODAY pg_catalog.date) returns varchar
language plpgsql immutable as $$
declare
  digits text := P_CSRQ;
  y int;
  m int;
  d int;
  birth pg_catalog.date;
  span interval;
begin
  if P_TODAY is null or not isfinite(P_TODAY) or P_TODAY > pg_catalog.date '294276-12-31' then
    return null;
  end if;
  if digits is null or digits !~ '^[0-9]{8}$' then
    digits := regexp_replace(coalesce(P_CSRQ, ''), '[^0-9]', '', 'g');
    if length(digits) <> 8 then
      return null;
    end if;
  end if;
  y := pg_catalog.substr(digits, 1, 4)::int;
  m := pg_catalog.substr(digits, 5, 2)::int;
  d := pg_catalog.substr(digits, 7, 2)::int;
  -- A date that is no calendar day is checked here, not caught as an error (which costs a subtransaction).
  if y < 1 or m < 1 or m > 12 or d < 1
     or d > extract(day from pg_catalog.make_date(y, m, 1) + interval '1 month - 1 day') then
    return null;
  end if;
  birth := pg_catalog.make_date(y, m, d);
  if birth > P_TODAY then
    return null;
  end if;
  span := age(P_TODAY, birth);
  if extract(year from span) >= 1 then
    return extract(year from span)::int || '岁';
  elsif extract(month from span) >= 1 then
    return extract(month from span)::int || '月';
  end if;
  return (P_TODAY - birth) || '天';
end
$$;

-- The same on a day given as text, read as the birth date is: a caller's parameter is text, and a text that
-- is no day answers NULL like an invalid birth date instead of failing the statement before the function runs.
create or replace function SF_BQ_CSRQTONL(P_CSRQ varchar, P_TODAY varchar) returns varchar
language plpgsql immutable as $$
declare
  digits text := P_TODAY;
  y int;
  m int;
  d int;
begin
  if digits is null or digits !~ '^[0-9]{8}$' then
    digits := regexp_replace(coalesce(P_TODAY, ''), '[^0-9]', '', 'g');
    if length(digits) <> 8 then
      return null;
    end if;
  end if;
  y := pg_catalog.substr(digits, 1, 4)::int;
  m := pg_catalog.substr(digits, 5, 2)::int;
  d := pg_catalog.substr(digits, 7, 2)::int;
  if y < 1 or m < 1 or m > 12 or d < 1
     or d > extract(day from pg_catalog.make_date(y, m, 1) + interval '1 month - 1 day') then
    return null;
  end if;
  return SF_BQ_CSRQTONL(P_CSRQ, pg_catalog.make_date(y, m, d));
end
$$;

-- The same on the database clock's day.
create or replace function SF_BQ_CSRQTONL(P_CSRQ varchar) returns varchar
language sql stable as $$
  select SF_BQ_CSRQTONL(P_CSRQ, sysdate()::pg_catalog.date)
$$;

-- What the patient can spend: the cash balance of the account the pharmacy charges; 0 without one.
create or replace function SF_SF_GETKYJE(P_BRID00 numeric) returns numeric
language sql stable as $$
  select coalesce((select XJYE00 from SF_BRZHXX where BRID00 = P_BRID00 and JFLBID = '1'), 0)
$$;
