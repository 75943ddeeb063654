-- Confirmation of ward deposits and of pick-ups drawn on them. Neither procedure commits: the caller (or
-- the stored-procedure class for "Pcommit" "Y") ends the work. Both lock their slip first, so two
-- workstations confirming one slip confirm it once.

-- Confirms a new deposit ('0' of kind '0') of the pharmacy PCZYKS0: state '1' with the confirmer and time;
-- each line's remaining deposit SYJCSL starts at the deposited quantity in dose units; a line without a
-- quantity and unit factor above 0 refuses the slip. A refusal (flag 0 and the message) writes nothing.
create or replace procedure SP_YF_KSJYQR(
  PJYDH00 varchar,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PZXCGBZ numeric,
  INOUT PTSXX00 varchar,
  INOUT PXXXX00 varchar)
language plpgsql as $$
declare
  v_slip record;
begin
  PZXCGBZ := 0;
  PXXXX00 := null;
  if PJYDH00 is null or PJYDH00 !~ '^\s*[0-9]{1,18}\s*$' then
    PTSXX00 := '寄存单' || coalesce(PJYDH00, '') || '不存在!';
    return;
  end if;
  select JYDH00, YFBMBH, JYLXBH, JYZT00 into v_slip from YF_KSJY00 where JYDH00 = trim(PJYDH00)::numeric for update;
  if not found or v_slip.JYLXBH is distinct from '0' then
    PTSXX00 := '寄存单' || trim(PJYDH00) || '不存在!';
    return;
  end if;
  PTSXX00 := yf_department_refusal('寄存单' || trim(PJYDH00), v_slip.YFBMBH, PCZYKS0, PCZY000);
  if PTSXX00 is not null then
    PTSXX00 := PTSXX00 || ',不能确认!';
    return;
  end if;
  if v_slip.JYZT00 is distinct from '0' then
    PTSXX00 := '寄存单' || trim(PJYDH00) || '已经确认,不能再次确认!';
    return;
  end if;
  -- The rest starts at the quantity times the unit factor: each must be a number above 0.
  select YPMC00 into PTSXX00 from YF_KSJYMX
   where JYDH00 = v_slip.JYDH00
     and not (coalesce(JCSL00, 0) > 0 and JCSL00 <> 'NaN' and coalesce(ZHL000, 0) > 0 and ZHL000 <> 'NaN')
   order by JYLSH0 limit 1;
  if found then
    PTSXX00 := PTSXX00 || '的寄存数量无效,不能确认!';
    return;
  end if;
  PTSXX00 := null;
  update YF_KSJY00
     set JYZT00 = '1', QRR000 = PCZY000, QRRQ00 = to_char(sysdate(), 'YYYYMMDD'),
         QRSJ00 = to_char(sysdate(), 'HH24:MI:SS')
   where JYDH00 = v_slip.JYDH00;
  update YF_KSJYMX set SYJCSL = nvl(JCSL00, 0) * nvl(ZHL000, 0) where JYDH00 = v_slip.JYDH00;
  PZXCGBZ := 1;
  PTSXX00 := '确认成功!';
end;
$$;

-- Confirms a new pick-up slip ('0' of kind '1'): the ward's remaining deposits at the slip's pharmacy fall
-- drug by drug, oldest confirmed deposit first, by the slip's total of the drug in dose units, and the slip
-- becomes confirmed ('1', P_CZYBH0 the confirmer, with the time), so that it draws once: a second call finds it
-- confirmed. Raises with its user text (nothing written) when the slip is not new, a total is not above 0, or
-- the deposits do not cover a total. The caller stamps the collector. P_YFBMBH and P_CZYBH0 are the pharmacy
-- and the operator the call acts for.
create or replace procedure SP_YF_JSKSJY(P_JYDH00 varchar, P_YFBMBH numeric default null,
  P_CZYBH0 numeric default null)
language plpgsql as $$
declare
  v_slip record;
  v_drug record;
  v_line record;
  v_left numeric;
  v_take numeric;
  v_refusal varchar;
begin
  if P_JYDH00 is null or P_JYDH00 !~ '^\s*[0-9]{1,18}\s*$' then
    raise exception 'SP_YF_JSKSJY:取药单%不存在!*', coalesce(P_JYDH00, '');
  end if;
  select JYDH00, YFBMBH, BQBMBH, JYLXBH, JYZT00 into v_slip
    from YF_KSJY00 where JYDH00 = trim(P_JYDH00)::numeric for update;
  if not found or v_slip.JYLXBH is distinct from '1' then
    raise exception 'SP_YF_JSKSJY:取药单%不存在!*', trim(P_JYDH00);
  end if;
  v_refusal := yf_department_refusal('取药单' || trim(P_JYDH00), v_slip.YFBMBH, P_YFBMBH, P_CZYBH0);
  if v_refusal is not null then
    raise exception 'SP_YF_JSKSJY:%,不能确认!*', v_refusal using errcode = 'YF004';
  end if;
  if v_slip.JYZT00 is distinct from '0' then
    raise exception 'SP_YF_JSKSJY:取药单%已经确认,不能再次确认!*', trim(P_JYDH00) using errcode = 'YF003';
  end if;
  for v_drug in
    select YPNM00, max(YPMC00) YPMC00, sum(nvl(JCSL00, 0) * nvl(ZHL000, 0)) QTY
      from YF_KSJYMX where JYDH00 = v_slip.JYDH00
     group by YPNM00 order by YPNM00
  loop
    if v_drug.QTY <= 0 then
      raise exception 'SP_YF_JSKSJY:%的取药数量必须大于0!*', coalesce(v_drug.YPMC00, '') using errcode = 'YF006';
    end if;
    v_left := v_drug.QTY;
    for v_line in
      select M.JYLSH0, M.SYJCSL
        from YF_KSJYMX M
        join YF_KSJY00 J on J.JYDH00 = M.JYDH00
       where J.YFBMBH = v_slip.YFBMBH and J.BQBMBH = v_slip.BQBMBH and J.JYLXBH = '0' and J.JYZT00 = '1'
         and M.YPNM00 = v_drug.YPNM00 and M.SYJCSL > 0
       order by J.QRRQ00, J.QRSJ00, M.JYLSH0
       for update of M
    loop
      exit when v_left <= 0;
      v_take := least(v_left, v_line.SYJCSL);
      update YF_KSJYMX set SYJCSL = SYJCSL - v_take where JYLSH0 = v_line.JYLSH0;
      v_left := v_left - v_take;
    end loop;
    if v_left > 0 then
      raise exception 'SP_YF_JSKSJY:病区寄存的%不足,不能取药!*', coalesce(v_drug.YPMC00, '');
    end if;
  end loop;
  update YF_KSJY00
     set JYZT00 = '1', QRR000 = coalesce(P_CZYBH0, QRR000), QRRQ00 = to_char(sysdate(), 'YYYYMMDD'),
         QRSJ00 = to_char(sysdate(), 'HH24:MI:SS')
   where JYDH00 = v_slip.JYDH00;
end;
$$;

-- A deposit is confirmed only by SP_YF_KSJYQR, which starts each line's rest at what it deposited, and a pick-up
-- only by SP_YF_JSKSJY, which draws the deposits: confirmed by its state at a workstation, a deposit would hold
-- the rest its lines were given and a pick-up would take the goods without drawing anything. Settled ('2') a slip
-- books nothing: the rests of a deposit only fall, and a recovery slip settles by its state once the window has
-- emptied them. The routines, which run as the owner, pass.
do $$
begin
  perform yf_make_table_guard('confirmed', array['yf_ksjy00'], 'before update of JYZT00',
                              'new.JYZT00 = ''1'' and old.JYZT00 is distinct from ''1''', $b$
begin
  if old.JYLXBH = '1' and new.JYLXBH = '1' then
    raise exception using message = '@guard@:取药单只能通过病区取药单确认!*', errcode = 'YF005';
  end if;
  raise exception using message = '@guard@:寄存单只能通过科室寄药确认!*', errcode = 'YF005';
end
$b$);
end
$$;
