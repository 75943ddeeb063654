-- The decoction steps and the delivery-label rows. Neither commits: the data layer sends "COMMIT" after a
-- call whose PCOMMIT is "Y" and that did not answer "0". A refusal writes nothing; the caller rolls back
-- what it holds (the record's lock).

-- One step on the record of the barcode: '1' receipt, '2' soaking, '3' first decoction, '4' second
-- decoction, '7' check. Steps 1 to 4 need the step before done and their own not; the check needs the
-- receipt and no check yet. The record is locked first, so two rooms scanning one bag stamp it once.
-- Ptqfzsl moves the stamped time back by that many minutes; the durations (minutes) are kept when given,
-- the second decoction's by the number of doses (up to 4, 5 to 7, more). PZXRQ00, when given, is the
-- date the check is recorded under.
create or replace procedure SP_YF_ZYDJDJCZ(
  POPFLAG varchar,
  PTXM000 varchar,
  PCZY000 numeric,
  PXTCZY0 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PZXCGBZ numeric,
  INOUT PTSXX00 varchar,
  INOUT PXXXX00 varchar,
  PSFQX00 varchar,
  PBZ0000 varchar,
  Ptqfzsl numeric,
  PJPSJ00 numeric,
  PTJSJ00 numeric,
  PEJSJ00 numeric,
  PEJSJ01 numeric,
  PEJSJ02 numeric,
  PZXRQ00 varchar)
language plpgsql as $$
declare
  r YF_JYXXB0%rowtype;
  at timestamp;
  d varchar;
  t varchar;
  minutes numeric;
begin
  PZXCGBZ := 0;
  PXXXX00 := null;
  -- Minutes within a day ('NaN' is above every number).
  if exists (select 1 from unnest(array[Ptqfzsl, PJPSJ00, PTJSJ00, PEJSJ00, PEJSJ01, PEJSJ02]) m
              where m is not null and not (m between 0 and 1440)) then
    PTSXX00 := '时间(分钟)无效';
    return;
  end if;
  at := cast(sysdate() as timestamp) - make_interval(mins => coalesce(Ptqfzsl, 0)::int);
  d := to_char(at, 'YYYYMMDD');
  t := to_char(at, 'HH24:MI:SS');
  select * into r from YF_JYXXB0 where TXM000 = PTXM000 for update;
  if not found then
    PTSXX00 := '条码' || coalesce(PTXM000, '') || '没有对应的代煎记录';
    return;
  end if;
  PTSXX00 := yf_department_refusal('代煎记录' || PTXM000, r.YFBMBH, PCZYKS0, PXTCZY0);
  if PTSXX00 is not null then
    return;
  end if;
  if nvl(r.QXDJRQ, '20991231') <> '20991231' then
    PTSXX00 := '代煎登记已取消';
    return;
  end if;
  if PCZY000 is null then
    PTSXX00 := '没有指定操作人员';
    return;
  end if;
  case POPFLAG
  when '1' then
    if nvl(r.LYRQ00, '20991231') <> '20991231' then
      PTSXX00 := '已接收';
      return;
    end if;
    update YF_JYXXB0 set LYRQ00 = d, LYSJ00 = t, LYCZY0 = PCZY000, TQFZSL = Ptqfzsl where JYDH00 = r.JYDH00;
  when '2' then
    if nvl(r.LYRQ00, '20991231') = '20991231' then
      PTSXX00 := '未接收';
      return;
    end if;
    if nvl(r.JPKSRQ, '20991231') <> '20991231' then
      PTSXX00 := '已浸泡';
      return;
    end if;
    update YF_JYXXB0 set JPKSRQ = d, JPKSSJ = t, JPSJ00 = PJPSJ00, TQFZSL = Ptqfzsl,
           JPJSSJ = case when PJPSJ00 is null then null
                         else to_char(at + make_interval(mins => PJPSJ00::int), 'HH24:MI:SS') end
     where JYDH00 = r.JYDH00;
  when '3' then
    if nvl(r.JPKSRQ, '20991231') = '20991231' then
      PTSXX00 := '未浸泡';
      return;
    end if;
    if nvl(r.JYRQ00, '20991231') <> '20991231' then
      PTSXX00 := '已头煎';
      return;
    end if;
    update YF_JYXXB0 set JYRQ00 = d, JYKSSJ = t, JYCZY0 = PCZY000, JZSJ00 = PTJSJ00, TQFZSL = Ptqfzsl,
           JYJSSJ = case when PTJSJ00 is null then null
                         else to_char(at + make_interval(mins => PTJSJ00::int), 'HH24:MI:SS') end
     where JYDH00 = r.JYDH00;
  when '4' then
    if nvl(r.JYRQ00, '20991231') = '20991231' then
      PTSXX00 := '未头煎';
      return;
    end if;
    if nvl(r.ECJYRQ, '20991231') <> '20991231' then
      PTSXX00 := '已二煎';
      return;
    end if;
    minutes := case when nvl(r.ZYDJS0, 0) <= 4 then PEJSJ00 when r.ZYDJS0 <= 7 then PEJSJ01 else PEJSJ02 end;
    update YF_JYXXB0 set ECJYRQ = d, ECJYSJ = t, ECJZSJ = minutes, TQFZSL = Ptqfzsl,
           ECJSL0 = case when minutes is null then null
                         else to_char(at + make_interval(mins => minutes::int), 'HH24:MI:SS') end
     where JYDH00 = r.JYDH00;
  when '7' then
    if nvl(r.LYRQ00, '20991231') = '20991231' then
      PTSXX00 := '未接收';
      return;
    end if;
    if nvl(r.SYRQ00, '20991231') <> '20991231' then
      PTSXX00 := '已复核';
      return;
    end if;
    update YF_JYXXB0 set SYRQ00 = coalesce(nullif(PZXRQ00, ''), d), SYSJ00 = t, SYCZY0 = PCZY000,
           JSRQ00 = coalesce(nullif(PZXRQ00, ''), d), JSSJ00 = t, JSCZY0 = PCZY000, TQFZSL = Ptqfzsl
     where JYDH00 = r.JYDH00;
  else
    PTSXX00 := '无效的操作类型' || coalesce(POPFLAG, '');
    return;
  end case;
  PZXCGBZ := 1;
  PTSXX00 := '操作成功';
end
$$;

-- The label rows of a work list's records (YF_YZYPSQ_TEMP under PID0000); a list without records is
-- refused.
create or replace procedure SP_YF_ZYDJBQ_PRINT(
  PID0000 numeric,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PZXCGBZ numeric,
  INOUT PTSXX00 varchar,
  INOUT PXXXX00 varchar)
language plpgsql as $$
begin
  if yf_department_refusal(P_SIGNED_IN => true) is not null then
    raise exception 'SP_YF_ZYDJBQ_PRINT:操作员未登录,不能打印!*';
  end if;
  PZXCGBZ := 0;
  PXXXX00 := null;
  if not exists (select 1 from YF_YZYPSQ_TEMP T join YF_JYXXB0 J on J.JYDH00 = T.YZID00 where T.ID0000 = PID0000) then
    PTSXX00 := '无记录';
    return;
  end if;
  delete from YF_ZYDJBQ where ID0000 = PID0000;
  insert into YF_ZYDJBQ (ID0000, JYDH00, TXM000, BRXM00, BQMC00, CH0000, YYRQ00, ZYDJS0, CZY000, DYRQ00, DYSJ00)
  select distinct PID0000, J.JYDH00, J.TXM000, J.BRXM00, (select W.BMMC00 from BM_BMBM00 W where W.BMBH00 = J.BQBMBH),
         J.CH0000, J.YYRQ00, J.ZYDJS0, PCZY000, to_char(sysdate(), 'YYYYMMDD'), to_char(sysdate(), 'HH24:MI:SS')
    from YF_YZYPSQ_TEMP T join YF_JYXXB0 J on J.JYDH00 = T.YZID00
   where T.ID0000 = PID0000;
  PZXCGBZ := 1;
  PTSXX00 := '成功';
end
$$;
