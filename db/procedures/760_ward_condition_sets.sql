-- The SQL condition of a dispensing condition set over the request lines (YF_YZYPSQ) named by an alias.
-- Lines of a group are joined by the group's relation ("并且" and, "或者" or; the first one given, and
-- when none is), groups by and; SFFZ00 'Y' wraps its line in not( ); the line's TJFJYF, the site's own
-- syntax, follows its test. Values go in quoted, never pasted. A set without lines, or an id that is no
-- number, gives an empty text: no further restriction.
--
-- What each item tests: the value names "长期医嘱" (CLBZ00 '0'), "临时医嘱" (CLBZ00 '1'), "出院带药"
-- (YZXZ00 '3') and "非注射剂" (HZBZ00 1) whatever their item; "打印剂型" code '1' HZBZ00 1, '0' HZBZ00 0;
-- "配送批次" the typed batch (blank: any batch); "补申请摆药单标志" ZBYBZ0 the typed flag; "医嘱大类"
-- YPDLBH; "医嘱属性" CLBZ00 or YZXZ00 by its code; "用药方法" the route's name. Items without a column of
-- the request lines test only their additional syntax.
create or replace function SF_YF_BYTJMX(P_ALIAS varchar, P_BYTJID varchar) returns varchar
language plpgsql stable as $$
declare
  prefix text := '';
  result text := '';
  group_text text;
  group_no numeric;
  relation text;
  line record;
  test text;
  one text;
begin
  if nullif(trim(P_ALIAS), '') is not null then
    if trim(P_ALIAS) !~ '^[A-Za-z_][A-Za-z0-9_]*$' then
      raise exception '条件别名不合法: %!*', P_ALIAS;
    end if;
    prefix := trim(P_ALIAS) || '.';
  end if;
  if coalesce(trim(P_BYTJID), '') !~ '^[0-9]+$' then
    return '';
  end if;

  for group_no in select distinct ZB0000 from YF_BYTJMX where BYTJID = trim(P_BYTJID)::numeric
                  order by ZB0000 nulls last loop
    select case trim(GXF000) when '或者' then ' or ' else ' and ' end into relation
      from YF_BYTJMX
     where BYTJID = trim(P_BYTJID)::numeric and ZB0000 is not distinct from group_no
       and nullif(trim(GXF000), '') is not null
     order by LSH000 limit 1;
    relation := coalesce(relation, ' and ');
    group_text := '';
    for line in select GLMC00, SFFZ00, TJID00, TJMC00, TJFJYF from YF_BYTJMX
                 where BYTJID = trim(P_BYTJID)::numeric and ZB0000 is not distinct from group_no
                 order by LSH000 loop
      test := case
        when line.TJMC00 = '长期医嘱' then prefix || 'CLBZ00=''0'''
        when line.TJMC00 = '临时医嘱' then prefix || 'CLBZ00=''1'''
        when line.TJMC00 = '出院带药' then prefix || 'YZXZ00=''3'''
        when line.TJMC00 = '非注射剂' or (line.GLMC00 = '打印剂型' and line.TJID00 = '1') then prefix || 'HZBZ00=1'
        when line.GLMC00 = '打印剂型' and line.TJID00 = '0' then prefix || 'HZBZ00=0'
        when line.GLMC00 = '配送批次' then
          case when nullif(trim(line.TJMC00), '') is null then prefix || 'PSPC00 is not null'
               else prefix || 'PSPC00=' || quote_literal(line.TJMC00::text) end
        when line.GLMC00 = '补申请摆药单标志' then
          case when nullif(trim(line.TJMC00), '') is null then prefix || 'ZBYBZ0 is not null'
               else prefix || 'ZBYBZ0=' || quote_literal(line.TJMC00::text) end
        when line.GLMC00 = '医嘱大类' and line.TJID00 is not null then prefix || 'YPDLBH=' || quote_literal(line.TJID00::text)
        when line.GLMC00 = '医嘱属性' and line.TJID00 = '3' then prefix || 'YZXZ00=''3'''
        when line.GLMC00 = '医嘱属性' and line.TJID00 is not null then prefix || 'CLBZ00=' || quote_literal(line.TJID00::text)
        when line.GLMC00 = '用药方法' and line.TJMC00 is not null then prefix || 'YPYFMC=' || quote_literal(line.TJMC00::text)
        else '1=1' end;
      one := '(' || test || coalesce(' ' || nullif(trim(line.TJFJYF), ''), '') || ')';
      if line.SFFZ00 = 'Y' then
        one := 'not' || one;
      end if;
      group_text := group_text || case when group_text = '' then '' else relation end || one;
    end loop;
    result := result || case when result = '' then '' else ' and ' end || '(' || group_text || ')';
  end loop;
  return result;
end
$$;
