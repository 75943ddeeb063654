-- Department batch collection: a department's waiting prescriptions dispensed as one collection under one
-- number of SQ_YF_ZYCF00_LYDH00. Outpatient prescriptions go through SP_YF_MZCFCL; inpatient ones are
-- dispensed here. Nothing commits: the window does after success. Refusals carry their user text before "!*".

-- The view reads the age through a database function, so it is made after them.
-- Outpatient department collection, one row per prescription; LYKS00 is the collecting department. A
-- waiting prescription returned in full is not listed.
create view VW_YF_MZKSLYMX as
  select cast(case c.CFZT00 when '0' then '未记账' when '1' then '已记账' when '2' then '已发药'
                            when '3' then '已作废' when '4' then '未审核' when '5' then '已退药'
                            when '6' then '已退费' end as varchar2(10)) CFZTMC,
         c.CFLSH0, c.GHH000, c.BRXM00, c.XB0000, cast(SF_BQ_CSRQTONL(c.CSRQ00) as varchar2(20)) NL0000,
         c.YSXM00, k.BMMC00 GHKSMC, c.SRRQ00 KFRQ00, c.JZRQ00, c.DJH000 JZDJH0, c.ZYTS00 YPTS00,
         c.ZYDJS0 YPDJS0, c.CFZJE0 YPJE00, g.ZWXM00 LRY000, c.BZ0000,
         cast(case when c.CFXZ00 = '0' then '普通' when c.CFXZ00 = '1' then '麻醉' end as varchar2(10)) YPXZ00,
         c.FYRQ00, c.CFZT00, c.YFBMBH, coalesce(c.LYKS00, c.GHKS00) LYKS00, c.LYDH00
    from YF_MZCF00 c
         left join BM_BMBM00 k on k.BMBH00 = c.GHKS00
         left join BM_YGBM00 g on g.YGBH00 = c.CZY000
   where c.SFKSLY = 'Y'
     and not (c.CFZT00 in ('0', '1', '4')
              and SF_YF_MZCFQBTY(c.CFLSH0));

-- Takes the stock of an inpatient prescription's dispensable lines (not brought by the patient, not taken
-- over): what is not returned, (YPZSL0 - ZCXSL0) x ZHL000 dose units a line, in drug order so two runs never
-- wait on each other in a circle. A prescription returned in full and one with a line that sells nothing
-- (yf_check_sale_line) are refused; short stock raises as the stock routine does; all under P_CALLER. Every
-- inpatient dispensing takes its stock here.
create or replace procedure SP_YF_ZYCFCK(
  P_CFLSH0 varchar,
  P_YFBMBH numeric,
  P_CZYBH0 numeric,
  P_CALLER varchar)
language plpgsql as $$
declare
  v_line record;
begin
  if exists (select 1 from YF_ZYCFMX where CFLSH0 = P_CFLSH0 and coalesce(ZCXSL0, 0) > 0)
     and not exists (select 1 from YF_ZYCFMX
                      where CFLSH0 = P_CFLSH0 and coalesce(SFZBY0, 'N') = 'N' and coalesce(CXBZ00, 'Z') = 'Z'
                        and coalesce(YPZSL0, 0) - coalesce(ZCXSL0, 0) > 0) then
    raise exception '%:处方%已全部退药,不能发药!*', P_CALLER, P_CFLSH0;
  end if;
  for v_line in
    select m.CFID00, m.YPNM00, m.YPZSL0, m.ZHL000, m.ZCXSL0, (m.YPZSL0 - coalesce(m.ZCXSL0, 0)) * m.ZHL000 QTY
      from YF_ZYCFMX m
     where m.CFLSH0 = P_CFLSH0 and coalesce(m.SFZBY0, 'N') = 'N' and coalesce(m.CXBZ00, 'Z') = 'Z'
     order by m.YPNM00, m.CFID00
  loop
    perform yf_check_sale_line(P_CALLER, v_line.YPNM00, v_line.YPZSL0, v_line.ZHL000, v_line.ZCXSL0);
    if v_line.QTY > 0 then
      perform yf_stock_move('YF', P_YFBMBH, v_line.YPNM00, -v_line.QTY, null, 'ZYFY', P_CFLSH0, v_line.CFID00, P_CZYBH0,
                            P_CALLER);
    end if;
  end loop;
end
$$;

-- Dispenses one charged inpatient department-collection prescription into the collection, its stock taken
-- as every inpatient dispensing takes it (SP_YF_ZYCFCK).
create or replace procedure SP_YF_KSLY_ZYCF(
  P_CFLSH0 varchar,
  P_YFBMBH numeric,
  P_CZYBH0 numeric,
  P_LYRBH0 numeric,
  P_LYDH00 varchar)
language plpgsql as $$
declare
  v_rx YF_ZYCF00%rowtype;
begin
  select * into v_rx from YF_ZYCF00 where CFLSH0 = P_CFLSH0 for update;
  if not found then
    raise exception 'SP_YF_KSLY_ZYCF:处方%不存在!*', P_CFLSH0;
  end if;
  if v_rx.YFBMBH is distinct from P_YFBMBH then
    raise exception 'SP_YF_KSLY_ZYCF:处方%不属于本药房,不能发药!*', P_CFLSH0 using errcode = 'YF004';
  end if;
  if yf_department_refusal(null, P_YFBMBH, P_YFBMBH, P_CZYBH0) is not null then
    raise exception 'SP_YF_KSLY_ZYCF:操作员%不属于本药房,不能发药!*', P_CZYBH0 using errcode = 'YF004';
  end if;
  if v_rx.CFZT00 is distinct from '1' then
    raise exception 'SP_YF_KSLY_ZYCF:处方%已不是待领药状态,不能领药!*', P_CFLSH0;
  end if;
  call SP_YF_ZYCFCK(P_CFLSH0, P_YFBMBH, P_CZYBH0, 'SP_YF_KSLY_ZYCF');
  update YF_ZYCF00
     set CFZT00 = '2',
         FYRQ00 = to_char(sysdate(), 'YYYYMMDD'),
         FYSJ00 = to_char(sysdate(), 'HH24:MI:SS'),
         FYR000 = P_CZYBH0,
         LYR000 = case when P_LYRBH0 >= 0 then P_LYRBH0 end,
         LYDH00 = P_LYDH00
   where CFLSH0 = P_CFLSH0;
end
$$;

-- Locks a collection before any of it is dispensed, in the order every dispensing locks: the
-- prescriptions (outpatient, then inpatient, by number), then the pharmacy's stock rows of their drugs
-- by drug number. So a collection never waits in a circle with another collection or a single
-- dispensing.
create or replace function yf_lock_collection(P_YFBMBH numeric, P_MZCF varchar[], P_ZYCF varchar[])
returns void
language plpgsql as $$
begin
  perform 1 from YF_MZCF00 where CFLSH0 = any(P_MZCF) order by CFLSH0 for update;
  perform 1 from YF_ZYCF00 where CFLSH0 = any(P_ZYCF) order by CFLSH0 for update;
  perform 1 from YF_YPKCXX
   where YFBMBH = P_YFBMBH
     and YPNM00 in (select YPNM00 from YF_MZCFMX where CFLSH0 = any(P_MZCF)
                    union select YPNM00 from YF_ZYCFMX where CFLSH0 = any(P_ZYCF))
   order by YPNM00
   for update;
end
$$;

-- One outpatient prescription of the collection: it must still wait ('1') and belong to the department;
-- then SP_YF_MZCFCL dispenses it under the collection number and the collector is recorded.
create or replace procedure SP_YF_KSLY_MZCF(
  P_CFLSH0 varchar,
  P_YFBMBH numeric,
  P_KSBMBH numeric,
  P_CZYBH0 numeric,
  P_LYRBH0 numeric,
  P_LYDH00 varchar)
language plpgsql as $$
declare
  v_rx YF_MZCF00%rowtype;
  v_djh numeric := 0;
begin
  select * into v_rx from YF_MZCF00 where CFLSH0 = P_CFLSH0 for update;
  if not found then
    raise exception 'SP_YF_KSLY_MZCF:处方%不存在!*', P_CFLSH0;
  end if;
  if v_rx.CFZT00 is distinct from '1' then
    raise exception 'SP_YF_KSLY_MZCF:处方%已不是待领药状态,不能领药!*', P_CFLSH0;
  end if;
  if v_rx.SFKSLY is distinct from 'Y' or coalesce(v_rx.LYKS00, v_rx.GHKS00) is distinct from P_KSBMBH then
    raise exception 'SP_YF_KSLY_MZCF:处方%不属于该科室领药!*', P_CFLSH0;
  end if;
  call SP_YF_MZCFCL(P_CFLSH0, '2', P_YFBMBH, P_CZYBH0, v_djh, 'N', null, P_LYDH00);
  update YF_MZCF00 set LYR000 = case when P_LYRBH0 >= 0 then P_LYRBH0 end where CFLSH0 = P_CFLSH0;
end
$$;

-- A workstation's ticks are its session's: stamped with the session whatever the caller writes, seen and
-- changed by that session only, written only once it signed in. A row the owner writes belongs to no
-- session and goes with the next collection.
drop trigger if exists yf_stamp_work_session on YF_KSCFLY_TEMP;
create trigger yf_stamp_work_session before insert or update on YF_KSCFLY_TEMP for each row
  when (not has_table_privilege('public.yf_kscfly_temp'::regclass, 'TRIGGER'))
  execute function yf_stamp_work_session();
alter table YF_KSCFLY_TEMP enable row level security;
drop policy if exists yf_own_session on YF_KSCFLY_TEMP;
create policy yf_own_session on YF_KSCFLY_TEMP
  using (yf_own_work_row(SESSPID, SESSSTART))
  with check (yf_own_work_row(SESSPID, SESSSTART) and yf_signed_in_at(null));

-- The department's waiting prescriptions of the kind (P_CFXZ00 '0' ordinary, otherwise narcotic), the
-- prescribing dates 'YYYYMMDD' and, unless P_YSGZH0 is 0, the doctor; with P_BFFYBZ '1' only those holding a
-- drug of this session's work list of P_SYSID0. P_LYRBH0 -1: no collector. All of them are locked first; one
-- another workstation dispensed meanwhile is left out.
create or replace procedure SP_YF_KSCFLY(
  P_YFBMBH numeric,
  P_KSBMBH numeric,
  P_CZYBH0 numeric,
  P_LYRBH0 numeric,
  P_CFXZ00 varchar,
  P_QSRQ00 varchar,
  P_SSRQ00 varchar,
  INOUT P_LYDH00 varchar,
  P_YSGZH0 numeric default 0,
  P_BFFYBZ varchar default '0',
  P_SYSID0 numeric default 0)
language plpgsql as $$
declare
  v_mz varchar[];
  v_zy varchar[];
  v_no varchar;
  v_count integer := 0;
begin
  -- The ticks of sessions that ended (a workstation stopped mid-way) go: nobody collects by them.
  delete from YF_KSCFLY_TEMP t where t.SESSPID is null or yf_session_ended(t.SESSPID, t.SESSSTART);
  P_LYDH00 := cast(nextval('SQ_YF_ZYCF00_LYDH00') as varchar);
  select coalesce(array_agg(distinct v.CFLSH0) filter (where v.MZZY00 = '0'), '{}'),
         coalesce(array_agg(distinct v.CFLSH0) filter (where v.MZZY00 <> '0'), '{}')
    into v_mz, v_zy
    from VW_YF_KSCFLY v
   where v.YFBMBH = P_YFBMBH and v.KDKS00 = P_KSBMBH and v.CFZT00 = '1'
     and ((coalesce(P_CFXZ00, '0') = '0' and v.CFXZ00 = '0')
          or (coalesce(P_CFXZ00, '0') <> '0' and v.CFXZ00 <> '0'))
     and v.SRRQ00 between P_QSRQ00 and P_SSRQ00
     and (coalesce(P_YSGZH0, 0) = 0 or v.YSGZH0 = P_YSGZH0)
     and (coalesce(P_BFFYBZ, '0') <> '1'
          or exists (select 1 from YF_KSCFLY_TEMP t
                      where t.SYSID0 = P_SYSID0 and t.YPNM00 = v.YPNM00 and yf_own_work_row(t.SESSPID, t.SESSSTART)));
  perform yf_lock_collection(P_YFBMBH, v_mz, v_zy);
  for v_no in
    select CFLSH0 from YF_MZCF00 where CFLSH0 = any(v_mz) and CFZT00 = '1' order by CFLSH0
  loop
    call SP_YF_KSLY_MZCF(v_no, P_YFBMBH, P_KSBMBH, P_CZYBH0, P_LYRBH0, P_LYDH00);
    v_count := v_count + 1;
  end loop;
  for v_no in
    select CFLSH0 from YF_ZYCF00 where CFLSH0 = any(v_zy) and CFZT00 = '1' order by CFLSH0
  loop
    call SP_YF_KSLY_ZYCF(v_no, P_YFBMBH, P_CZYBH0, P_LYRBH0, P_LYDH00);
    v_count := v_count + 1;
  end loop;
  if v_count = 0 then
    raise exception 'SP_YF_KSCFLY:没有需要领药的处方!*';
  end if;
end
$$;

-- The listed prescriptions (",n1,n2,"; as_MZZY00 '0' outpatient, '1' inpatient) of the department as one
-- collection, all locked before the first is dispensed. ad_LYRBH0 -1: no collector.
create or replace procedure SP_YF_KSLYCFFY(
  as_JYDH00 varchar,
  as_CFH000 varchar,
  ad_YFBMBH numeric,
  ad_QLBMBH numeric,
  ad_CZY000 numeric,
  as_MZZY00 varchar,
  ad_LYRBH0 numeric,
  INOUT as_LYDH00 varchar)
language plpgsql as $$
declare
  v_list varchar[];
  v_no varchar;
  v_outpatient boolean := coalesce(as_MZZY00, '0') = '0';
begin
  as_LYDH00 := cast(nextval('SQ_YF_ZYCF00_LYDH00') as varchar);
  select coalesce(array_agg(distinct trim(n) order by trim(n)), '{}') into v_list
    from unnest(string_to_array(coalesce(as_CFH000, ''), ',')) n
   where trim(n) <> '';
  if cardinality(v_list) = 0 then
    raise exception 'SP_YF_KSLYCFFY:没有需要领药的处方!*';
  end if;
  if v_outpatient then
    perform yf_lock_collection(ad_YFBMBH, v_list, '{}');
  else
    perform yf_lock_collection(ad_YFBMBH, '{}', v_list);
  end if;
  foreach v_no in array v_list
  loop
    if v_outpatient then
      call SP_YF_KSLY_MZCF(v_no, ad_YFBMBH, ad_QLBMBH, ad_CZY000, ad_LYRBH0, as_LYDH00);
    else
      if not exists (select 1 from YF_ZYCF00 where CFLSH0 = v_no and SFKSLY = 'Y'
                        and coalesce(LYKS00, DQKS00) = ad_QLBMBH) then
        raise exception 'SP_YF_KSLYCFFY:处方%不属于该科室领药!*', v_no;
      end if;
      call SP_YF_KSLY_ZYCF(v_no, ad_YFBMBH, ad_CZY000, ad_LYRBH0, as_LYDH00);
    end if;
  end loop;
end
$$;
