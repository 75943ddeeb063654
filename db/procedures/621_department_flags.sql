-- A department's registration flag: '1' when its patients must be registered first, else '0'.
create or replace function SF_XT_GETSFDJBYBMBH(P_BMBH00 numeric) returns varchar
language sql stable as $$
  select coalesce((select nvl(SFBZDJ, '0') from BM_BMBM00 where BMBH00 = P_BMBH00), '0')::varchar
$$;
