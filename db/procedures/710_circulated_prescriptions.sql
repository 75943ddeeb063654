-- Texts the circulated-prescription review lists.

-- Age from a birth date 'YYYYMMDD' on the site's day: years ("45岁"), under one year months ("7月"), under a
-- month whole days ("12天"); empty for no or a malformed date.
create or replace function SF_XT_CSRQTONL(P_CSRQ00 varchar) returns varchar
language plpgsql stable as $$
declare
  born pg_catalog.date;
  today pg_catalog.date := sysdate()::pg_catalog.date;
  age interval;
begin
  if P_CSRQ00 is null or P_CSRQ00 !~ '^\d{8}$' then
    return null;
  end if;
  begin
    born := to_date(P_CSRQ00, 'YYYYMMDD');
  exception when others then
    return null;
  end;
  age := age(today, born);
  if extract(year from age) >= 1 then
    return extract(year from age)::int || '岁';
  elsif extract(month from age) >= 1 then
    return extract(month from age)::int || '月';
  end if;
  return greatest(today - born, 0) || '天';
end $$;

-- The insurance platform's code and name of a professional title, "code;name": the title's entry of
-- dictionary "员工信息_专业技术职称" by its name, its code in BZ0000 (BH0000 when empty).
create or replace function SF_YF_MZLZCFYSDZ(P_ZCMC00 varchar) returns varchar
language sql stable as $$
  select max(nvl(BZ0000, BH0000) || ';' || MC0000)
  from BM_TYZD00 where ZDMC00 = '员工信息_专业技术职称' and MC0000 = P_ZCMC00
$$;
