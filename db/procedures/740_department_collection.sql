-- The drug class of an outpatient prescription as the department collection list decodes it: '0' western,
-- '1' patent, '2' herbal pieces, '4' herbal of full-component drugs only, other classes as they stand.
create or replace function SF_PY_ZYPYLB(P_CFLSH0 varchar) returns varchar2
language plpgsql stable as $$
declare
  v_class varchar;
  v_all_full boolean;
begin
  select YPDLBH into v_class from YF_MZCF00 where CFLSH0 = P_CFLSH0;
  if not found then
    return null;
  end if;
  if v_class = '2' then
    select bool_and(coalesce(d.YPCZFL, '0') = '2') into v_all_full
      from YF_MZCFMX m join BM_YD0000 d on d.YPNM00 = m.YPNM00
     where m.CFLSH0 = P_CFLSH0;
    if v_all_full then
      return '4';
    end if;
  end if;
  return v_class;
end
$$;
