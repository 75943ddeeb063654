-- Inpatient prescription dispensing. Nothing commits: the window commits each prescription after its
-- state was checked. Refusals carry their user text before "!*".

-- -1, 0 or 1 as the first date lies before, on or after the second.
create or replace function SF_BQ_COMPARE(P_D1 date, P_D2 date) returns numeric
language sql immutable as $$
  select case when P_D1 < P_D2 then -1 when P_D1 > P_D2 then 1 else 0 end::numeric
$$;

-- What the patient may still spend: the prepaid money left on his current stay plus the overdraft it
-- allows; 0 without a stay in hospital. P_LX00 is the kind of the question, only 0 is asked.
create or replace function SP_SF_KYJE00(P_LX00 numeric, P_BRID00 numeric) returns numeric
language sql stable as $$
  select coalesce((select a.YJJE00 - a.ZFY000 + a.YXQFJE
                     from ZY_BRXXB0 z join ZY_BRZHXX a on a.ZYID00 = z.ZYID00
                    where z.BRID00 = P_BRID00 and z.BRZT00 like '2%'
                    order by z.ZYID00 desc limit 1), 0)
$$;

-- The ward's trial extraction of one stay's drug orders for the day P_TQRQ00: each order line running that
-- day becomes one request row (its dose at the drug's retail price) under a new trial id, and the order a
-- BQ_ZBTQYZ row. PCFJE00 answers the amount. The caller deletes the rows again.
create or replace procedure SP_BQ_YPYZTQ_DBRYTQ(
  PCZY000 numeric,
  PZYID00 numeric,
  PBQH000 numeric,
  PTQRQ00 date,
  INOUT PBCTQID numeric,
  INOUT PCFJE00 numeric)
language plpgsql as $$
declare
  v_day varchar := to_char(PTQRQ00, 'YYYYMMDD');
begin
  if yf_department_refusal(P_SIGNED_IN => true) is not null then
    raise exception 'SP_BQ_YPYZTQ_DBRYTQ:操作员未登录,不能提取医嘱!*';
  end if;
  PBCTQID := nextval('SQ_BQ_ZBTQYZ_ID0000');
  insert into BQ_ZBTQYZ (ID0000, YZID00, ZYID00, SJBZ00)
    select distinct PBCTQID, o.YZID00, o.ZYID00, '1'
      from BQ_YPYZ00 o join BQ_YPYZMX l on l.YZID00 = o.YZID00
     where o.ZYID00 = PZYID00 and o.BQBMBH = PBQH000
       and coalesce(l.QYRQ00, o.QYRQ00) <= v_day and (l.TZRQ00 is null or l.TZRQ00 >= v_day);
  insert into BQ_YZYPSQ (ID0000, YPQLPC, ZYID00, BQBMBH, YZID00, YZMXID, YYRQ00, YPNM00, YPMC00, LSDJ00, YPZSL0,
                         QLZT00, CZY000)
    select PBCTQID, l.YZMXID, o.ZYID00, o.BQBMBH, o.YZID00, l.YZMXID, v_day, l.YPNM00, l.YPMC00, d.LSJ000,
           coalesce(l.MCSL00, 0), '0', PCZY000
      from BQ_YPYZ00 o join BQ_YPYZMX l on l.YZID00 = o.YZID00
      left join BM_YD0000 d on d.YPNM00 = l.YPNM00
     where o.ZYID00 = PZYID00 and o.BQBMBH = PBQH000
       and coalesce(l.QYRQ00, o.QYRQ00) <= v_day and (l.TZRQ00 is null or l.TZRQ00 >= v_day);
  select coalesce(sum(LSDJ00 * YPZSL0), 0) into PCFJE00 from BQ_YZYPSQ where ID0000 = PBCTQID;
end
$$;

-- Charges an entered inpatient prescription (its header locked by the caller) to the stay: one fee row a
-- dispensable line under a new charge document, its price as priced times its quantity, the amount added to
-- the stay's costs, the header billed. A line that sells nothing (yf_check_sale_line) or whose price the
-- books cannot keep is refused, under P_CALLER.
create or replace function yf_charge_inpatient_prescription(p_rx YF_ZYCF00, p_caller varchar)
returns void
language plpgsql as $$
declare
  v_line record;
  v_document varchar;
  v_total numeric;
begin
  -- The fee lines go to the patient's own stay: a stay cleared or of another patient would charge nobody.
  if not exists (select 1 from ZY_BRXXB0 where ZYID00 = p_rx.ZYID00 and BRID00 = p_rx.BRID00) then
    raise exception '%:处方%的住院病人不存在,不能记账!*', p_caller, p_rx.CFLSH0;
  end if;
  perform yf_check_stay_account(p_caller, p_rx.ZYID00);
  for v_line in
    select m.YPNM00, m.YPZSL0, m.ZHL000, m.ZCXSL0, m.LSDJ00 from YF_ZYCFMX m
     where m.CFLSH0 = p_rx.CFLSH0 and coalesce(m.SFZBY0, 'N') = 'N' and coalesce(m.CXBZ00, 'Z') = 'Z'
     order by m.CFID00
  loop
    perform yf_check_sale_line(p_caller, v_line.YPNM00, v_line.YPZSL0, v_line.ZHL000, v_line.ZCXSL0);
    perform yf_check_charged_line(p_caller, v_line.YPNM00, v_line.LSDJ00, null);
  end loop;
  v_document := to_char(nextval('SQ_SF_DJH000'));
  insert into ZY_FYMX00 (DJH000, DJID00, ZYID00, XMBH00, XMMC00, HJJE00, CZYXM0)
    select v_document, CFID00, p_rx.ZYID00, to_char(YPNM00), YPMC00, round(LSDJ00 * YPZSL0, 2), '药房'
      from YF_ZYCFMX
     where CFLSH0 = p_rx.CFLSH0 and coalesce(SFZBY0, 'N') = 'N' and coalesce(CXBZ00, 'Z') = 'Z'
     order by CFID00;
  select coalesce(sum(HJJE00), 0) into v_total from ZY_FYMX00 where DJH000 = v_document;
  update ZY_BRZHXX set ZFY000 = ZFY000 + v_total where ZYID00 = p_rx.ZYID00;
  update YF_ZYCF00
     set DJH000 = v_document,
         JZRQ00 = to_char(sysdate(), 'YYYYMMDD'), JZSJ00 = to_char(sysdate(), 'HH24:MI:SS')
   where CFLSH0 = p_rx.CFLSH0;
end
$$;

-- Dispenses one inpatient prescription of the pharmacy: a billed one ('1'), or an entered one ('0') after
-- charging it to the stay. The header is locked first, so of two workstations dispensing it at once one
-- waits and then finds it dispensed. Stock is taken as every inpatient dispensing takes it (SP_YF_ZYCFCK);
-- short stock refuses the whole prescription. P_SFHY00 'Y' marks a converted patient; it changes nothing
-- here.
create or replace procedure SP_YF_ZYCFCL(
  P_CFLSH0 varchar,
  P_CFJSZT varchar,
  P_YFBMBH numeric,
  P_CZYBH0 numeric,
  INOUT P_DJH000 numeric default 0,
  P_SFHY00 varchar default 'N')
language plpgsql as $$
declare
  v_rx YF_ZYCF00%rowtype;
begin
  select * into v_rx from YF_ZYCF00 where CFLSH0 = P_CFLSH0 for update;
  if not found then
    raise exception 'SP_YF_ZYCFCL:处方%不存在!*', P_CFLSH0;
  end if;
  if v_rx.YFBMBH is distinct from P_YFBMBH then
    raise exception 'SP_YF_ZYCFCL:处方%不属于本药房,不能发药!*', P_CFLSH0 using errcode = 'YF004';
  end if;
  if yf_department_refusal(null, P_YFBMBH, P_YFBMBH, P_CZYBH0) is not null then
    raise exception 'SP_YF_ZYCFCL:操作员%不属于本药房,不能发药!*', P_CZYBH0 using errcode = 'YF004';
  end if;
  if coalesce(P_CFJSZT, '') <> '2' then
    raise exception 'SP_YF_ZYCFCL:处方结束状态%无效!*', coalesce(P_CFJSZT, '');
  end if;
  if v_rx.CFZT00 = '2' then
    raise exception 'SP_YF_ZYCFCL:处方%已发药,不能再发药!*', P_CFLSH0;
  elsif v_rx.CFZT00 not in ('0', '1') then
    raise exception 'SP_YF_ZYCFCL:处方%的状态不允许发药!*', P_CFLSH0;
  end if;
  if v_rx.CFZT00 = '0' then
    perform yf_charge_inpatient_prescription(v_rx, 'SP_YF_ZYCFCL');
  end if;
  call SP_YF_ZYCFCK(P_CFLSH0, P_YFBMBH, P_CZYBH0, 'SP_YF_ZYCFCL');
  update YF_ZYCF00
     set CFZT00 = '2',
         FYRQ00 = to_char(sysdate(), 'YYYYMMDD'),
         FYSJ00 = to_char(sysdate(), 'HH24:MI:SS'),
         FYR000 = P_CZYBH0
   where CFLSH0 = P_CFLSH0;
  P_DJH000 := coalesce(P_DJH000, 0);
end
$$;
