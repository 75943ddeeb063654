-- What the unit-dose dispensing window reads: the open normal request lines of stays in hospital, the
-- patient panel, and the work list a large selection travels in.

-- An order some drugs need a second doctor's signature for: the reason and the doctor who signed too.
alter table BQ_YPYZ00 add column if not exists SQLY00 varchar2(200);
alter table BQ_YPYZ00 add column if not exists SQYSGH numeric;
-- The patient's skin test result for the line's drug, as the ward recorded it.
alter table YF_YZYPSQ add column if not exists PSJG00 varchar2(40);

-- Open ('0' not charged, '1' charged), normal, not refused lines of patients in hospital, with the
-- drug's classes, the order's diagnosis and the names the list shows.
create view VW_YF_ZYBYXX as
  select a.*,
         z.BRID00,
         a.HJJE00 YPJE00,
         cast('0' as varchar2(1)) SFBT00,
         case when nvl(a.SHRQ00, '20991231') <> '20991231' then r.ZWXM00 end SFRXM0,
         case when nvl(a.SHRQ00, '20991231') <> '20991231' then cast('TRUE' as varchar2(5))
              else cast('FALSE' as varchar2(5)) end JCBZ00,
         s.ZWXM00 YSXM00,
         o.ZDMC00,
         d.LBBH00, d.YPYZSX, d.BYFL00, d.MZDJ00, d.DPDJ00, d.SJDJ00, d.YPBM00,
         case when nvl(d.WZDJ00, '0') <> '0' then cast('高危' as varchar2(10)) end YPDJMC,
         -- The screening's warning of the line in the colour it is shown in (TSYS00 is the level + 1).
         cast(case a.TSYS00 when 0 then '无警示' when 1 then '蓝色警示' when 2 then '黄色警示' when 3 then '红色警示'
                            when 4 then '黑色警示' when 5 then '橙色警示' end as varchar2(200)) CWTSXX,
         -- The line's route: by hand, IV admixture, turned to manual, or the packing machine of that number.
         cast(case when a.BYTJ00 is null then null when a.BYTJ00 = '0' then '手工' when a.BYTJ00 = '2' then '静配'
                   when a.BYTJ00 = '3' then '干预为手工' else a.BYTJ00 || '号包药机' end as varchar2(100)) BYTJMC,
         k.BMMC00 SQKS00,
         cast(case a.CLBZ00 when '0' then '长期' when '1' then '临时' end as varchar2(10)) YZXZMC,
         -- A line decocted for the ward asks for decoctions, as the hand-out list reads it.
         cast(case when nvl(a.ZYDJS0, 0) > 0 then '是' else '否' end as varchar2(10)) SFDJ00,
         case when nvl(d.WZDJ00, '0') <> '0' then cast('高危' as varchar2(10)) end SFGW00,
         cast(to_char(a.CSL000)::varchar2 || a.JLDW00 as varchar2(40)) YPCSL0,
         cast(to_char(a.YPZSL0)::varchar2 || a.QLDW00 as varchar2(40)) YPZSL1,
         m.YZNR01,
         a.ZYTS00 YYTS00,
         cast(a.SRRQ00 || ' ' || a.SRSJ00 as varchar2(20)) SRRQSJ,
         cast(null as varchar2(40)) YYLC00,
         cast(case when z.CSRQ00 ~ '^[0-9]{8}$'
                   then extract(year from age(sysdate()::date, to_date(z.CSRQ00, 'YYYYMMDD')::date))::int::varchar2 || '岁'
              end as varchar2(20)) NL0000,
         o.SQLY00,
         q.ZWXM00 SQYSXM,
         w.BMMC00 BQMC00,
         cast(case d.LBBH00 when '0' then '西药' when '1' then '中成药' when '2' then '中草药' end as varchar2(20)) YPKM00,
         cast(z.RYRQ00 || ' ' || z.RYSJ00 as varchar2(20)) RKSJ00,
         cast(case a.QLZT00 when '0' then '未记账' when '1' then '已记账' end as varchar2(10)) ZT0000
    from YF_YZYPSQ a
    join ZY_BRXXB0 z on z.ZYID00 = a.ZYID00
    left join BQ_YPYZ00 o on o.YZID00 = a.YZID00
    left join BQ_YPYZMX m on m.YZMXID = a.YZMXID
    left join BM_YD0000 d on d.YPNM00 = a.YPNM00
    left join BM_YGBM00 r on r.YGBH00 = a.SHR000
    left join BM_YGBM00 s on s.YGBH00 = a.YSGZH0
    left join BM_YGBM00 q on q.YGBH00 = o.SQYSGH
    left join BM_BMBM00 k on k.BMBH00 = a.DQKS00
    left join BM_BMBM00 w on w.BMBH00 = a.BQBMBH
   where a.QLZT00 in ('0', '1')
     and a.CXBZ00 = 'Z'
     and a.THBZ00 = '0'
     and substr(z.BRZT00, 1, 1) in ('1', '2', '3');

-- An inpatient's account, one row a stay: prepaid money paid in, costs charged so far, and how far the
-- stay may go below nothing.
create table ZY_BRZHXX (
  ZYID00 numeric not null primary key,
  BRID00 numeric not null,
  YJJE00 numeric default 0 not null,   -- prepaid in
  ZFY000 numeric default 0 not null,   -- costs charged
  YXQFJE numeric default 0 not null    -- overdraft allowed
);

-- The patient panel of a stay: age in whole years on the database clock, the newest card in use,
-- the fee class and the balance the stay may still spend (the prepaid money left plus the overdraft
-- allowed; 0 for a stay without an account).
create view VW_YF_ZYBRXX as
  select z.ZYID00, z.ZYH000, z.BRID00, z.XM0000, z.XB0000, z.RYCWH0, z.RYZD00 ZDMC00, z.SXYSXM, z.DQBQ00, z.DQKS00,
         cast(case when z.CSRQ00 ~ '^[0-9]{8}$'
                   then extract(year from age(sysdate()::date, to_date(z.CSRQ00, 'YYYYMMDD')::date))::int::varchar2 || '岁'
              end as varchar2(20)) NL0000,
         coalesce(a.YJJE00 - a.ZFY000 + a.YXQFJE, 0) KYJE00,
         b.BRZJBH,
         cast((select max(c.ICKH00) from IC_YHXX00 c where c.BRID00 = z.BRID00 and c.ZT0000 = '1') as varchar2(40)) ICKH00,
         cast(case z.FBBH00 when '1' then '自费' when '2' then '医保' else z.FBBH00 end as varchar2(20)) FBXX00
    from ZY_BRXXB0 z
    left join ZY_BRZHXX a on a.ZYID00 = z.ZYID00
    left join BM_BRXXB0 b on b.BRID00 = z.BRID00;

-- The selection of one select-all, rows keyed by a number drawn from the sequence.
create table TMP_YPQLPC (
  ID0000 numeric not null,
  YPQLPC numeric not null
);
create index TMP_YPQLPC_ID0000 on TMP_YPQLPC (ID0000);
create sequence SQ_TMP_YPQLPC_ID0000;

-- Lines of one ward or department as the window's tree and list find them.
create index YF_YZYPSQ_UNIT_DOSE on YF_YZYPSQ (YFBMBH, DQKS00, ZYID00);
