-- The steps of a unit-dose sheet and the notice a released sheet leaves for its ward. Neither commits:
-- the caller ends the transaction.

-- One step of a sheet by operation: 7 prepare 0->1, 8 undo 1->0, 2 release 1->2, 3 undo 2->1,
-- 4 hand out 2->3, 5 undo 3->2, 6 hand out directly 1->3. A forward step stamps its person (PFHRBH0,
-- a staff number; "-1" a collector who did not sign), date and time on the header, an undo clears the
-- stamps of the step it takes back. Handing out moves the sheet's dispensed lines to collected with
-- the collector and the time; its undo moves them back. The sheet is locked first, so of two
-- workstations stepping it at once the second finds it moved: PZXCGBZ '0', "单据状态已改变!", nothing written.
create or replace procedure SP_YF_BYDPFYCZ(
  POPFLAG varchar,
  PCKDH00 varchar,
  PFHRBH0 varchar,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar default null,
  INOUT PZXCGBZ varchar default null,
  INOUT PTSXX00 varchar default null,
  INOUT PXXXX00 varchar default null)
language plpgsql as $$
declare
  v_from varchar;
  v_to varchar;
  v_state varchar;
  v_pharmacy numeric;
  v_day varchar := to_char(sysdate(), 'YYYYMMDD');
  v_time varchar := to_char(sysdate(), 'HH24:MI:SS');
  v_person numeric := case when trim(PFHRBH0) ~ '^-?[0-9]+$' then trim(PFHRBH0)::numeric end;
begin
  PZXCGBZ := '0';
  PTSXX00 := null;
  PXXXX00 := null;
  case trim(POPFLAG)
    when '7' then v_from := '0'; v_to := '1';
    when '8' then v_from := '1'; v_to := '0';
    when '2' then v_from := '1'; v_to := '2';
    when '3' then v_from := '2'; v_to := '1';
    when '4' then v_from := '2'; v_to := '3';
    when '5' then v_from := '3'; v_to := '2';
    when '6' then v_from := '1'; v_to := '3';
    else
      PTSXX00 := '操作类型错误!';
      PXXXX00 := 'POPFLAG=' || nvl(POPFLAG, '');
      return;
  end case;
  select DJZT00, YFBMBH into v_state, v_pharmacy from YF_YPCKD0 where CKDH00 = PCKDH00 and CKLXBH = '03' for update;
  if found then
    PTSXX00 := yf_department_refusal('摆药单' || PCKDH00, v_pharmacy, PCZYKS0, PCZY000);
    if PTSXX00 is not null then
      PTSXX00 := PTSXX00 || ',不能操作!';
      PXXXX00 := PCKDH00;
      return;
    end if;
  end if;
  if v_state is null or v_state <> v_from then
    PTSXX00 := '单据状态已改变!';
    PXXXX00 := PCKDH00;
    return;
  end if;
  update YF_YPCKD0 set DJZT00 = v_to where CKDH00 = PCKDH00;
  case trim(POPFLAG)
    when '7' then
      update YF_YPCKD0 set TJR000 = v_person, TJRQ00 = v_day, TJSJ00 = v_time where CKDH00 = PCKDH00;
    when '8' then
      update YF_YPCKD0 set TJR000 = null, TJRQ00 = null, TJSJ00 = null where CKDH00 = PCKDH00;
    when '2' then
      update YF_YPCKD0 set HDR000 = v_person, HDRQ00 = v_day, HDSJ00 = v_time where CKDH00 = PCKDH00;
    when '3' then
      update YF_YPCKD0 set HDR000 = null, HDRQ00 = null, HDSJ00 = null where CKDH00 = PCKDH00;
    when '4', '6' then
      update YF_YPCKD0 set LYR000 = v_person, LYQRRQ = v_day, LYQRSJ = v_time where CKDH00 = PCKDH00;
      update YF_YZYPSQ set QLZT00 = '4', LYR000 = v_person, LYCZY0 = PCZY000, LYRQ00 = v_day, LYSJ00 = v_time
       where CKDH00 = PCKDH00 and QLZT00 = '2';
    when '5' then
      update YF_YPCKD0 set LYR000 = null, LYQRRQ = null, LYQRSJ = null where CKDH00 = PCKDH00;
      update YF_YZYPSQ set QLZT00 = '2', LYR000 = null, LYCZY0 = null, LYRQ00 = null, LYSJ00 = null
       where CKDH00 = PCKDH00 and QLZT00 = '4';
  end case;
  PZXCGBZ := '1';
end
$$;

-- Records one notice of a sheet (Pxxlx00 its kind, '0' a released sheet); an empty text gets the
-- sheet's own words.
create or replace procedure SP_YF_XTTSXX(
  Pdjh000 varchar,
  Pxxlx00 varchar,
  PXXNR00 varchar,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar default null,
  INOUT Pzxcgbz varchar default null,
  INOUT Ptsxx00 varchar default null,
  INOUT Pxxxx00 varchar default null)
language plpgsql as $$
begin
  if yf_department_refusal(P_SIGNED_IN => true) is not null then
    raise exception 'SP_YF_XTTSXX:操作员未登录,不能发送消息!*';
  end if;
  if nullif(trim(Pdjh000), '') is null then
    raise exception 'SP_YF_XTTSXX:单据号不能为空!*';
  end if;
  -- The columns' lengths are in bytes.
  if octet_length(Pdjh000) > 20 then
    raise exception 'SP_YF_XTTSXX:单据号太长!*';
  end if;
  if octet_length(Pxxlx00) > 2 then
    raise exception 'SP_YF_XTTSXX:消息类型太长!*';
  end if;
  if octet_length(PXXNR00) > 400 then
    raise exception 'SP_YF_XTTSXX:消息内容太长!*';
  end if;
  insert into YF_XTTSXX (LSH000, DJH000, XXLX00, XXNR00, CZY000, CZYKS0, CJRQ00, CJSJ00)
  values (nextval('SQ_YF_XTTSXX_LSH000'), Pdjh000, nvl(Pxxlx00, '0'),
          nvl(PXXNR00, '摆药单' || Pdjh000 || '已核发，请领药'), PCZY000, PCZYKS0,
          to_char(sysdate(), 'YYYYMMDD'), to_char(sysdate(), 'HH24:MI:SS'));
  Pzxcgbz := '1';
  Ptsxx00 := null;
  Pxxxx00 := null;
end
$$;
