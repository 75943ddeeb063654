-- Department requisitions: a copy of a requisition and the store side's edit of a sent header. Neither
-- commits; a failure answers PZXCGBZ 0 with the reason and has written nothing.

-- Copies a requisition, header and lines, into a new one in '3' of the operator; PNEWDJH its number.
create or replace procedure SP_YF_YKQLD0_COPY(
  PYPQLDH varchar,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PNEWDJH varchar,
  INOUT PZXCGBZ numeric,
  INOUT PTSXX00 varchar,
  INOUT PXXXX00 varchar)
language plpgsql as $$
declare
  v_req record;
begin
  PNEWDJH := null;
  PZXCGBZ := 0;
  PXXXX00 := null;
  select YPQLDH, YKBMBH, CKQXBH, CKLXBH into v_req from YK_YPQLD0 where YPQLDH = PYPQLDH;
  if not found then
    PTSXX00 := '请领单' || coalesce(PYPQLDH, '') || '不存在!';
    return;
  end if;
  -- A department copies its own requisitions.
  PTSXX00 := yf_department_refusal('请领单' || PYPQLDH, v_req.CKQXBH, PCZYKS0, PCZY000);
  if PTSXX00 is not null then
    return;
  end if;
  PNEWDJH := SF_YK_GETLSH('YKYPQLDH', v_req.YKBMBH::varchar);
  insert into YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CKLXBH, CZYBH0, LYRBH0, QLRQ00, QLSJ00, QLZT00)
  values (PNEWDJH, v_req.YKBMBH, v_req.CKQXBH, v_req.CKLXBH, PCZY000, PCZY000, to_char(sysdate(), 'YYYYMMDD'),
          to_char(sysdate(), 'HH24:MI:SS'), '3');
  insert into YK_YPQLMX (YPQLPC, YPQLDH, YPNM00, YPMC00, YPGG00, BZGG00, QLDW00, QLSL00, JLQLDW, JLQLSL, ZHL000,
                         JLZHL0, QLDJ00, GJDJ00, PFDJ00, SYHL00, BZ0000)
  select nextval('SQ_YK_YPQLMX_YPQLPC'), PNEWDJH, YPNM00, YPMC00, YPGG00, BZGG00, QLDW00, QLSL00, JLQLDW, JLQLSL,
         ZHL000, JLZHL0, QLDJ00, GJDJ00, PFDJ00, SYHL00, BZ0000
    from YK_YPQLMX where YPQLDH = PYPQLDH order by YPQLPC;
  PZXCGBZ := 1;
  PTSXX00 := '复制成功!';
end
$$;

-- POPFLAG 1: the header of a sent requisition ('0') takes the arguments that are not empty (the store
-- accepts it with PSFYJD0 'Y', sends it back with PQLZT00 '3' and PSFYJD0 'N'), with the caller's rights as
-- the window's own statement would. The header is locked first, so a department taking the requisition back
-- at the same moment either wins or finds it changed.
create or replace procedure SP_YK_YPQLD0_EDIT(
  POPFLAG numeric,
  INOUT PQLDH00 varchar,
  PYKBMBH numeric,
  PCKLXBH varchar,
  PCKQXBH numeric,
  PLYRBH0 numeric,
  PQLZT00 varchar,
  PQLRQ00 varchar,
  PQLSJ00 varchar,
  PSFSH00 varchar,
  Pzkje00 numeric,
  Pbz0000 varchar,
  Prkdh00 varchar,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PZXCGBZ numeric,
  INOUT PTSXX00 varchar,
  INOUT PXXXX00 varchar,
  Pqrrq00 varchar,
  Pqrsj00 varchar,
  Pqrrbh0 numeric,
  Pshrq00 varchar,
  Pshsj00 varchar,
  Psfyjd0 varchar)
language plpgsql as $$
declare
  v_state varchar;
  v_store numeric;
begin
  PZXCGBZ := 0;
  PXXXX00 := null;
  if POPFLAG is distinct from 1 then
    PTSXX00 := '不支持的操作类型' || coalesce(POPFLAG::text, '') || '!';
    return;
  end if;
  select QLZT00, YKBMBH into v_state, v_store from YK_YPQLD0 where YPQLDH = PQLDH00 for update;
  if not found then
    PTSXX00 := '请领单' || coalesce(PQLDH00, '') || '不存在!';
    return;
  end if;
  -- This routine writes with the caller's rights (yf_caller_routines), so the requisition's guards keep the rest
  -- (its requester, delivery and steps).
  PTSXX00 := yf_department_refusal('请领单' || PQLDH00, v_store, PCZYKS0, PCZY000);
  if PTSXX00 is not null then
    PTSXX00 := PTSXX00 || ',不能修改!';
    return;
  end if;
  if v_state is distinct from '0' then
    PTSXX00 := '请领单' || PQLDH00 || '状态已发生变化!';
    return;
  end if;
  update YK_YPQLD0 set
    YKBMBH = coalesce(PYKBMBH, YKBMBH),
    CKLXBH = coalesce(nullif(trim(PCKLXBH), ''), CKLXBH),
    CKQXBH = coalesce(PCKQXBH, CKQXBH),
    LYRBH0 = coalesce(PLYRBH0, LYRBH0),
    QLZT00 = coalesce(nullif(trim(PQLZT00), ''), QLZT00),
    QLRQ00 = coalesce(nullif(trim(PQLRQ00), ''), QLRQ00),
    QLSJ00 = coalesce(nullif(trim(PQLSJ00), ''), QLSJ00),
    SFSH00 = coalesce(nullif(trim(PSFSH00), ''), SFSH00),
    ZKJE00 = coalesce(Pzkje00, ZKJE00),
    BZ0000 = coalesce(nullif(Pbz0000, ''), BZ0000),
    RKDH00 = coalesce(nullif(trim(Prkdh00), ''), RKDH00),
    QRRQ00 = coalesce(nullif(trim(Pqrrq00), ''), QRRQ00),
    QRSJ00 = coalesce(nullif(trim(Pqrsj00), ''), QRSJ00),
    QRRBH0 = coalesce(Pqrrbh0, QRRBH0),
    SHRQ00 = coalesce(nullif(trim(Pshrq00), ''), SHRQ00),
    SHSJ00 = coalesce(nullif(trim(Pshsj00), ''), SHSJ00),
    SFYJD0 = coalesce(nullif(trim(Psfyjd0), ''), SFYJD0)
  where YPQLDH = PQLDH00;
  PZXCGBZ := 1;
  PTSXX00 := '修改成功!';
end
$$;
