-- Review and cancel of outpatient returns, the record of a one-card refund the card library could not
-- make, and the tip after a review. None commits: the window does after success.

-- Reviews a return waiting for it ('0'): completes it (state '5', stock back, the source's ZCXSL0 grown)
-- and records the reviewer. The return is locked first, so of two reviewers one waits and is then
-- refused. P_YFBMBH is the pharmacy the call acts for. Refusals carry their user text before "!*".
create or replace procedure SP_YF_MZCFTYSH(
  P_CFLSH0 varchar,
  P_CZYBH0 numeric,
  P_FHRBH0 numeric,
  P_YFBMBH numeric default null)
language plpgsql as $$
declare
  v_rx YF_MZCF00%rowtype;
  v_refusal varchar;
begin
  select * into v_rx from YF_MZCF00 where CFLSH0 = P_CFLSH0 for update;
  if not found then
    raise exception 'SP_YF_MZCFTYSH:退药处方%不存在!*', coalesce(P_CFLSH0, '');
  end if;
  v_refusal := yf_department_refusal('退药处方' || P_CFLSH0, v_rx.YFBMBH, P_YFBMBH, P_CZYBH0);
  if v_refusal is not null then
    raise exception 'SP_YF_MZCFTYSH:%,不能审核!*', v_refusal using errcode = 'YF004';
  end if;
  if v_rx.BCCFH0 is null or coalesce(v_rx.CFZJE0, 0) > 0 then
    raise exception 'SP_YF_MZCFTYSH:处方%不是退药处方,不能审核!*', P_CFLSH0;
  end if;
  if v_rx.CFZT00 <> '0' then
    raise exception 'SP_YF_MZCFTYSH:退药处方%已不是待审核状态,不能审核!*', P_CFLSH0;
  end if;
  call SP_YF_MZCFTYWC(P_CFLSH0, P_CZYBH0);
  update YF_MZCF00
     set TYSHR0 = P_CZYBH0,
         TYSHRQ = to_char(sysdate(), 'YYYYMMDD'),
         TYSHSJ = to_char(sysdate(), 'HH24:MI:SS'),
         FHR000 = coalesce(P_FHRBH0, FHR000)
   where CFLSH0 = P_CFLSH0;
end
$$;

-- Operation 2 takes back a completed return ('5'): each source line's ZCXSL0 falls by what its return
-- line gave back, the drugs leave the stock again exactly as the completion put them back (the same
-- batches and quantities, nothing when it put nothing back), whatever state the source is in now, the
-- refund goes with it (its document's rows, a record left for the charge desk) and the return becomes
-- void ('3'). A refund already given back (to the one card, asked of the card library without a known
-- answer, or by the charge desk) cannot be taken back here: the cancel is refused. Answers PZXCGBZ 1, or
-- 0 with the reason in PTSXX00 and what was found in PXXXX00 (nothing written then).
create or replace procedure SP_YF_MZCF00_FYTY(
  POPFLAG numeric,
  PCFLSH0 varchar,
  PFYR000 numeric,
  PFHR000 numeric,
  PPFR000 numeric,
  PFLAG00 numeric,
  PFYRQ00 varchar,
  PFYSJ00 varchar,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PZXCGBZ numeric default null,
  INOUT PTSXX00 varchar default null,
  INOUT PXXXX00 varchar default null)
language plpgsql as $$
declare
  v_rx YF_MZCF00%rowtype;
  v_line record;
  v_refusal varchar;
begin
  PZXCGBZ := 0;
  if coalesce(POPFLAG, -1) <> 2 then
    PTSXX00 := '不支持的操作!';
    PXXXX00 := 'SP_YF_MZCF00_FYTY:POPFLAG=' || coalesce(POPFLAG::text, '');
    return;
  end if;
  select * into v_rx from YF_MZCF00 where CFLSH0 = PCFLSH0 for update;
  if not found then
    PTSXX00 := '退药处方' || coalesce(PCFLSH0, '') || '不存在!';
    PXXXX00 := 'SP_YF_MZCF00_FYTY:CFLSH0=' || coalesce(PCFLSH0, '');
    return;
  end if;
  PTSXX00 := yf_department_refusal('退药处方' || PCFLSH0, v_rx.YFBMBH, PCZYKS0, coalesce(PCZY000, PFYR000));
  if PTSXX00 is not null then
    PTSXX00 := PTSXX00 || ',不能撤消!';
    PXXXX00 := 'SP_YF_MZCF00_FYTY:YFBMBH=' || coalesce(v_rx.YFBMBH::text, '');
    return;
  end if;
  if v_rx.BCCFH0 is null or v_rx.CFZT00 <> '5' then
    PTSXX00 := '处方' || PCFLSH0 || '不是已完成的退药处方,不能撤消!';
    PXXXX00 := 'SP_YF_MZCF00_FYTY:CFZT00=' || coalesce(v_rx.CFZT00, '') || ',BCCFH0=' || coalesce(v_rx.BCCFH0, '');
    return;
  end if;
  -- The patient holds the money once it left: such a return stays.
  if exists (select 1 from YF_MZTYTF where CFLSH0 = PCFLSH0 and ZT0000 = '1') then
    PTSXX00 := '退药处方' || PCFLSH0 || '的退费已退到一卡通,不能撤消!';
    PXXXX00 := 'SP_YF_MZCF00_FYTY:YF_MZTYTF.ZT0000=1';
    return;
  end if;
  if exists (select 1 from YF_MZTYTF where CFLSH0 = PCFLSH0 and ZT0000 = '0') then
    PTSXX00 := '退药处方' || PCFLSH0 || '的一卡通退费待收费处核对,不能撤消!';
    PXXXX00 := 'SP_YF_MZCF00_FYTY:YF_MZTYTF.ZT0000=0';
    return;
  end if;
  if v_rx.DJH000 is not null
     and (exists (select 1 from SF_BRFY00 where DJH000 = v_rx.DJH000 and JZID00 is not null)
          or exists (select 1 from SF_YBJSFHMST where JZDH00 = v_rx.DJH000 and CLBZ00 <> '0')) then
    PTSXX00 := '退药处方' || PCFLSH0 || '的退费已由收费处办理,不能撤消!';
    PXXXX00 := 'SP_YF_MZCF00_FYTY:DJH000=' || v_rx.DJH000;
    return;
  end if;
  perform 1 from YF_MZCF00 where CFLSH0 = v_rx.BCCFH0 for update;
  -- Asked again under the source's lock: a later return of the same lines worked its refund out with this one
  -- counted, so this one taken back would leave that one more than its share. The later one goes first.
  if exists (select 1 from YF_MZCFMX r
               join YF_MZCFMX l on l.BCCFID = r.BCCFID and l.CXBZ00 = '-' and l.CFID00 > r.CFID00
               join YF_MZCF00 h on h.CFLSH0 = l.CFLSH0 and h.CFLSH0 <> PCFLSH0 and h.CFZT00 in ('0', '5')
              where r.CFLSH0 = PCFLSH0 and r.CXBZ00 = '-') then
    PTSXX00 := '退药处方' || PCFLSH0 || '之后还有同一处方的退药,请先撤消后面的退药!';
    PXXXX00 := 'SP_YF_MZCF00_FYTY:BCCFH0=' || v_rx.BCCFH0;
    return;
  end if;

  for v_line in
    select r.BCCFID, r.YPMC00, -r.YPZSL0 QTY from YF_MZCFMX r
     where r.CFLSH0 = PCFLSH0 and r.CXBZ00 = '-' order by r.BCCFID
  loop
    update YF_MZCFMX set ZCXSL0 = ZCXSL0 - v_line.QTY
     where CFID00 = v_line.BCCFID and CFLSH0 = v_rx.BCCFH0 and coalesce(ZCXSL0, 0) >= v_line.QTY;
    if not found then
      v_refusal := v_line.YPMC00 || '的已退数量与原处方不符,不能撤消退药!';
      raise exception 'SP_YF_MZCF00_FYTY:%*', v_refusal;
    end if;
  end loop;

  for v_line in
    select r.CFID00, r.YPNM00, r.YPMC00, yf_stock_line_open('MZTY', r.CFID00) QTY
      from YF_MZCFMX r
     where r.CFLSH0 = PCFLSH0 and r.CXBZ00 = '-'
     order by r.YPNM00, r.CFID00
  loop
    if v_line.QTY > 0 then
      begin
        perform yf_stock_move('YF', v_rx.YFBMBH, v_line.YPNM00, -v_line.QTY, null, 'TYCX', PCFLSH0, v_line.CFID00,
                              coalesce(PCZY000, PFYR000), 'SP_YF_MZCF00_FYTY', 'MZTY', v_line.CFID00);
      exception when sqlstate 'YF001' then
        v_refusal := v_line.YPMC00 || '库存不足,不能撤消退药!';
        raise exception 'SP_YF_MZCF00_FYTY:%*', v_refusal;
      end;
    end if;
  end loop;

  if v_rx.DJH000 is not null then
    delete from SF_YBJSFHMST where JZDH00 = v_rx.DJH000 and CLBZ00 = '0';
    delete from SF_DJZFFS where DJH000 = v_rx.DJH000;
    delete from SF_BRFY00 where DJH000 = v_rx.DJH000;
  end if;
  delete from YF_MZTYTF where CFLSH0 = PCFLSH0;

  update YF_MZCF00
     set CFZT00 = '3',
         TYCXR0 = coalesce(PCZY000, PFYR000),
         TYCXRQ = coalesce(nullif(trim(PFYRQ00), ''), to_char(sysdate(), 'YYYYMMDD')),
         TYCXSJ = coalesce(nullif(trim(PFYSJ00), ''), to_char(sysdate(), 'HH24:MI:SS'))
   where CFLSH0 = PCFLSH0;
  PZXCGBZ := 1;
  PTSXX00 := '';
  PXXXX00 := '';
exception when raise_exception then
  -- A refusal inside the loops: the flag with its text, and nothing of the loops kept.
  if v_refusal is null then
    raise;
  end if;
  PZXCGBZ := 0;
  PTSXX00 := v_refusal;
  PXXXX00 := sqlerrm;
end
$$;

-- Records that the one-card part of a charge document was not given back by the card library, for the
-- charge desk to refund: answers the record's id and PZXCGBZ 1. A document already recorded answers
-- its record again. A document of the patient without a one-card amount to give back answers 0.
create or replace procedure SP_SF_YBJSFHMST(
  PBRID00 numeric,
  PJZDH00 varchar,
  PMZZYBZ varchar,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PID0000 numeric default null,
  INOUT PZXCGBZ numeric default null,
  INOUT PTSXX00 varchar default null,
  INOUT PXXXX00 varchar default null,
  PFLAG00 varchar default '3')
language plpgsql as $$
declare
  v_amount numeric;
begin
  PZXCGBZ := 0;
  PID0000 := null;
  if yf_department_refusal(null, PCZYKS0, PCZYKS0, PCZY000) is not null then
    PTSXX00 := '操作员' || coalesce(PCZY000::text, '') || '不属于本药房,不能登记一卡通退费!';
    PXXXX00 := 'SP_SF_YBJSFHMST:CZY000=' || coalesce(PCZY000::text, '') || ',CZYKS0=' || coalesce(PCZYKS0::text, '');
    return;
  end if;
  if PBRID00 is null or nullif(trim(PJZDH00), '') is null then
    PTSXX00 := '病人或单据号为空,不能登记一卡通退费!';
    PXXXX00 := 'SP_SF_YBJSFHMST:BRID00=' || coalesce(PBRID00::text, '') || ',JZDH00=' || coalesce(PJZDH00, '');
    return;
  end if;
  select ID0000 into PID0000 from SF_YBJSFHMST
   where JZDH00 = PJZDH00 and BRID00 = PBRID00 and MZZYBZ = coalesce(PMZZYBZ, '0');
  if found then
    PZXCGBZ := 1; PTSXX00 := ''; PXXXX00 := '';
    return;
  end if;
  select -coalesce(sum(MSTZF0), 0) into v_amount from SF_DJZFFS
   where DJH000 = PJZDH00 and BRID00 = PBRID00 and DJLX00 = '2';
  if v_amount <= 0 then
    PTSXX00 := '单据' || PJZDH00 || '没有可退的一卡通金额,不能登记退费!';
    PXXXX00 := 'SP_SF_YBJSFHMST:一卡通金额=' || to_char(-v_amount, 'fm9999990.00');
    return;
  end if;
  -- Another workstation recording the same document meanwhile: this one waits for it and answers its record.
  insert into SF_YBJSFHMST (ID0000, BRID00, JZDH00, MZZYBZ, JE0000, FLAG00, CZY000, CZYKS0, DJRQ00, DJSJ00, CLBZ00)
  values (nextval('SQ_SF_YBJSFHMST_ID0000'), PBRID00, PJZDH00, coalesce(PMZZYBZ, '0'), v_amount, PFLAG00, PCZY000,
          PCZYKS0, to_char(sysdate(), 'YYYYMMDD'), to_char(sysdate(), 'HH24:MI:SS'), '0')
  on conflict (JZDH00, BRID00, MZZYBZ) do nothing
  returning ID0000 into PID0000;
  if PID0000 is null then
    select ID0000 into PID0000 from SF_YBJSFHMST
     where JZDH00 = PJZDH00 and BRID00 = PBRID00 and MZZYBZ = coalesce(PMZZYBZ, '0');
  end if;
  PZXCGBZ := 1; PTSXX00 := ''; PXXXX00 := '';
end
$$;

-- The tip after a return review: the patient's own tip, else the one for everybody, else empty.
create or replace function SF_YF_YSFWTS(P_CFLSH0 varchar, P_BRID00 numeric) returns varchar2
language sql stable as $$
  select TSNR00 from YF_YSFWTS
   where YXBZ00 = '1' and (BRID00 = P_BRID00 or BRID00 is null)
   order by BRID00 nulls last, TSID00
   limit 1
$$;

-- The record of a return's one-card refund (YF_MZTYTF) is written only here: the cancel of a completed
-- return believes it. The parts and their amounts are read from the return's own charge document, never
-- taken from the caller; a part moves once, from asked ('0') to paid ('1') or handed to the charge desk
-- ('2'); only a part still asked goes again. Each acts for the return's pharmacy alone.
create or replace function yf_return_refund_checked(P_CFLSH0 varchar, P_CZY000 numeric, P_YFBMBH numeric)
returns YF_MZCF00
language plpgsql stable as $$
declare
  v_rx YF_MZCF00%rowtype;
  v_refusal varchar;
begin
  select * into v_rx from YF_MZCF00 where CFLSH0 = P_CFLSH0;
  if not found or v_rx.BCCFH0 is null then
    raise exception using message = 'yf_return_refund:退药处方' || coalesce(P_CFLSH0, '') || '不存在!*';
  end if;
  v_refusal := yf_department_refusal('退药处方' || P_CFLSH0, v_rx.YFBMBH, P_YFBMBH, P_CZY000);
  if v_refusal is not null then
    raise exception using message = 'yf_return_refund:' || v_refusal || ',不能登记一卡通退费!*', errcode = 'YF004';
  end if;
  return v_rx;
end
$$;

-- Records every card part of the return as asked, the return locked first so that of two reviewers the
-- second sees the first one's record: false (nothing written) when its refund was asked for before.
create or replace function yf_return_refund_ask(P_CFLSH0 varchar, P_CZY000 numeric, P_YFBMBH numeric)
returns boolean
language plpgsql as $$
begin
  perform yf_return_refund_checked(P_CFLSH0, P_CZY000, P_YFBMBH);
  perform 1 from YF_MZCF00 where CFLSH0 = P_CFLSH0 for update;
  if exists (select 1 from YF_MZTYTF where CFLSH0 = P_CFLSH0) then
    return false;
  end if;
  insert into YF_MZTYTF (CFLSH0, DJH000, YKTID0, BRID00, JE0000, ZT0000, CZY000, DJRQ00, DJSJ00)
  select P_CFLSH0, f.DJH000, f.YKTID0, f.BRID00, trunc(-sum(f.MSTZF0), 2), '0', P_CZY000,
         to_char(sysdate(), 'YYYYMMDD'), to_char(sysdate(), 'HH24:MI:SS')
    from SF_DJZFFS f
   where f.DJH000 in (select DJH000 from YF_MZCF00 where CFLSH0 = P_CFLSH0)
     and f.DJLX00 = '2' and f.MSTZF0 <> 0
   group by f.BRID00, f.YKTID0, f.DJH000;
  return true;
end
$$;

-- Marks an asked part paid ('1') or handed to the charge desk ('2').
create or replace function yf_return_refund_mark(P_CFLSH0 varchar, P_DJH000 varchar, P_YKTID0 varchar,
  P_ZT0000 varchar, P_CZY000 numeric, P_YFBMBH numeric)
returns void
language plpgsql as $$
begin
  perform yf_return_refund_checked(P_CFLSH0, P_CZY000, P_YFBMBH);
  if P_ZT0000 is null or P_ZT0000 not in ('1', '2') then
    raise exception using message = 'yf_return_refund:一卡通退费状态' || coalesce(P_ZT0000, '') || '不正确!*';
  end if;
  update YF_MZTYTF set ZT0000 = P_ZT0000
   where CFLSH0 = P_CFLSH0 and DJH000 = P_DJH000 and coalesce(YKTID0, '') = coalesce(P_YKTID0, '')
     and ZT0000 = '0';
  if not found then
    raise exception using
      message = 'yf_return_refund:退药处方' || P_CFLSH0 || '的一卡通退费已经办理,不能修改!*';
  end if;
end
$$;

-- Drops the record of a part still asked, which the card library surely did not pay.
create or replace function yf_return_refund_forget(P_CFLSH0 varchar, P_DJH000 varchar, P_YKTID0 varchar,
  P_CZY000 numeric, P_YFBMBH numeric)
returns void
language plpgsql as $$
begin
  perform yf_return_refund_checked(P_CFLSH0, P_CZY000, P_YFBMBH);
  delete from YF_MZTYTF
   where CFLSH0 = P_CFLSH0 and DJH000 = P_DJH000 and coalesce(YKTID0, '') = coalesce(P_YKTID0, '')
     and ZT0000 = '0';
end
$$;
