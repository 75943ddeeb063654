-- Counts read from the automated cabinets into one sub-sheet. The caller stamped the rows with the sheet,
-- sub-sheet and read time first; their quantities are added to that sub-sheet's lines of the drug: a row in
-- the stock unit to SJSL00, in the measure unit to JLSJSL, in the dose unit split into whole stock units and
-- the rest in measure units. Drugs without a line (or in a unit the drug lacks) are listed in PTSXX00 for
-- checking by hand. A sheet no longer being counted is refused with an error. Never commits.
create or replace procedure SP_YF_DQALPDXX(
  PYFBMBH numeric,
  PYPPDPC numeric,
  PPDZDH0 numeric,
  PDQRQSJ varchar,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PZXCGBZ numeric,
  INOUT PTSXX00 varchar,
  INOUT PXXXX00 varchar)
language plpgsql as $$
declare
  v_state varchar;
  v_row record;
  v_whole numeric;
  v_rest numeric;
  v_lines integer;
  v_check varchar := '';
  v_pharmacy numeric;
  v_refusal varchar;
begin
  PZXCGBZ := 0;
  PTSXX00 := '';
  PXXXX00 := '';
  -- The share lock keeps the sheet in counting until the caller ends its transaction.
  select nvl(PDZT00, '0'), YFBMBH into v_state, v_pharmacy from YF_YPPD00 where YPPDPC = PYPPDPC for share;
  if not found then
    raise exception 'SP_YF_DQALPDXX:盘点单%不存在!*', PYPPDPC;
  end if;
  v_refusal := coalesce(yf_department_refusal('盘点单' || PYPPDPC, v_pharmacy, PYFBMBH, PCZY000),
                        yf_department_refusal('盘点单' || PYPPDPC, v_pharmacy, PCZYKS0, PCZY000));
  if v_refusal is not null then
    raise exception 'SP_YF_DQALPDXX:%!*', v_refusal using errcode = 'YF004';
  end if;
  if v_state <> '1' then
    raise exception 'SP_YF_DQALPDXX:盘点单%不在录入状态,不能读取艾隆盘点信息!*', PYPPDPC;
  end if;
  for v_row in
    select i.YPNM00, max(i.YPBM00) YPBM00, max(i.YPMC00) YPMC00, trim(i.YPPDDW) YPPDDW, sum(i.YPPDSL) YPPDSL,
           max(d.KCDW00) KCDW00, max(d.ZJJLDW) ZJJLDW, max(d.JLDW00) JLDW00, max(d.K2J000) K2J000,
           max(d.ZJJL2J) ZJJL2J
      from IRON_YPPDXX i
      left join BM_YD0000 d on d.YPNM00 = i.YPNM00
     where i.YFBMBH = PYFBMBH and i.YPPDPC = PYPPDPC and i.PDZDH0 = PPDZDH0 and i.DQRQSJ = PDQRQSJ
     group by i.YPNM00, trim(i.YPPDDW)
     order by max(i.YPBM00), trim(i.YPPDDW)
  loop
    v_lines := 0;
    if v_row.YPPDDW = trim(v_row.KCDW00) then
      update YF_YPPDMX_TEMP set SJSL00 = coalesce(SJSL00, 0) + v_row.YPPDSL
       where YPPDPC = PYPPDPC and coalesce(PDZDH0, 1) = PPDZDH0 and YPNM00 = v_row.YPNM00
         and (YFBMBH is null or YFBMBH = PYFBMBH);
      get diagnostics v_lines = row_count;
    elsif v_row.YPPDDW = trim(v_row.ZJJLDW) then
      update YF_YPPDMX_TEMP set JLSJSL = coalesce(JLSJSL, 0) + v_row.YPPDSL
       where YPPDPC = PYPPDPC and coalesce(PDZDH0, 1) = PPDZDH0 and YPNM00 = v_row.YPNM00
         and (YFBMBH is null or YFBMBH = PYFBMBH);
      get diagnostics v_lines = row_count;
    elsif v_row.YPPDDW = trim(v_row.JLDW00) and nvl(v_row.K2J000, 0) > 0 then
      v_whole := trunc(v_row.YPPDSL / v_row.K2J000);
      v_rest := (v_row.YPPDSL - v_whole * v_row.K2J000) / coalesce(nullif(v_row.ZJJL2J, 0), 1);
      update YF_YPPDMX_TEMP set SJSL00 = coalesce(SJSL00, 0) + v_whole, JLSJSL = coalesce(JLSJSL, 0) + v_rest
       where YPPDPC = PYPPDPC and coalesce(PDZDH0, 1) = PPDZDH0 and YPNM00 = v_row.YPNM00
         and (YFBMBH is null or YFBMBH = PYFBMBH);
      get diagnostics v_lines = row_count;
    end if;
    if v_lines = 0 then
      v_check := v_check::varchar2 || case when v_check = '' then '' else chr(10) end::varchar2
                 || nvl(v_row.YPBM00, '') || ' ' || nvl(v_row.YPMC00, '') || ' ' || to_char(v_row.YPPDSL)::varchar2
                 || nvl(v_row.YPPDDW, '');
    end if;
  end loop;
  PZXCGBZ := 1;
  PTSXX00 := v_check;
end
$$;
