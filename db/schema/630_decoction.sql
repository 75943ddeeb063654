-- Decoction of herbal prescriptions: one record per prescription to decoct (per order and medication
-- date for an inpatient order), the ward splits of an inpatient order, the delivery registrations and
-- the label rows of a work list. Dates are 'YYYYMMDD' texts, times 'HH24:MI:SS'; '20991231' marks a step
-- not taken yet.

-- The ward splits of an inpatient order: one row per ward the order's decoction goes to.
create table BQ_YZCFMX (
  ID0000 numeric not null primary key,
  YZID00 numeric not null,             -- the order (YF_YZYPSQ.YZID00)
  BQBMBH numeric not null              -- the ward it goes to
);
create index BQ_YZCFMX_YZID00 on BQ_YZCFMX (YZID00);

create table YF_JYXXB0 (
  JYDH00 numeric not null primary key,
  -- kind ('1' inpatient, else outpatient) followed by the prescription number or order id
  TXM000 varchar2(30) not null,
  MZZYBZ varchar2(1)  not null,        -- '0' outpatient prescription, '1' inpatient order
  CFLSH0 varchar2(20) not null,        -- YF_MZCF00.CFLSH0, or the order id YF_YZYPSQ.YZID00
  YFBMBH numeric,                      -- the pharmacy that decocts it
  YYRQ00 varchar2(8),                  -- first medication date
  GHH000 varchar2(20),
  BRID00 numeric,
  BRXM00 varchar2(50),
  XB0000 varchar2(4),
  CSRQ00 varchar2(10),
  BQBMBH numeric,
  CH0000 varchar2(20),
  ZYDJS0 numeric,
  ZYSFJJ varchar2(1)  default 'N',
  FYRQ00 varchar2(8)  default '20991231',
  FYSJ00 varchar2(8),
  KDJFRQ varchar2(8)  default '20991231',
  KDJFSJ varchar2(8),
  -- charge state of the decoction fee: '0' not charged, '1' charged, '2' refund asked, '3' refunded
  DJSFZT varchar2(1)  default '0',
  PFRQ00 varchar2(8)  default '20991231',
  PFSJ00 varchar2(8),
  PFCZY0 numeric,
  LYRQ00 varchar2(8)  default '20991231',
  LYSJ00 varchar2(8),
  LYCZY0 numeric,
  JPKSRQ varchar2(8)  default '20991231',
  JPKSSJ varchar2(8),
  JPJSSJ varchar2(8),
  JPSJ00 numeric,                      -- soaking minutes
  JYRQ00 varchar2(8)  default '20991231',
  JYKSSJ varchar2(8),
  JYJSSJ varchar2(8),
  JYCZY0 numeric,
  JZSJ00 numeric,                      -- first decoction minutes
  ECJYRQ varchar2(8)  default '20991231',
  ECJYSJ varchar2(8),
  ECJSL0 varchar2(8),
  ECJZSJ numeric,                      -- second decoction minutes
  SYRQ00 varchar2(8)  default '20991231',
  SYSJ00 varchar2(8),
  SYCZY0 numeric,
  JSRQ00 varchar2(8)  default '20991231',
  JSSJ00 varchar2(8),
  JSCZY0 numeric,
  TQFZSL numeric,                      -- minutes the last step was stamped in advance
  QYRQ00 varchar2(8),
  QYSJ00 varchar2(8),
  QXDJRQ varchar2(8)  default '20991231',
  QXDJSJ varchar2(8),
  SFQS00 varchar2(1)  default '0',
  BZ0000 varchar2(200),
  DYCS00 numeric      default 0,
  MZFYXH numeric,
  ZYGHID numeric,
  FYCZY0 numeric,
  BRLYRQ varchar2(8),
  BRLYSJ varchar2(8),
  SFCRB0 varchar2(1),
  PHRQ00 varchar2(8),
  PHDYSJ varchar2(8),
  PHDYCS numeric,
  PHCZY0 numeric,
  JYJLB0 varchar2(20),
  JYJHM0 varchar2(20),
  BZJLB0 varchar2(20),
  BZJHM0 varchar2(20),
  JZHFZ0 varchar2(20),
  JZHBZ0 varchar2(20),
  JSL000 numeric,
  ZCYL00 numeric,
  BZGG00 varchar2(20),
  BZCLFL varchar2(20),
  JYCLFL varchar2(20),
  SHCZY0 numeric,
  SHJG00 varchar2(1),
  BTGYY0 varchar2(200),
  SHRQ00 varchar2(8),
  SYDYCS numeric
);
create unique index YF_JYXXB0_TXM000 on YF_JYXXB0 (TXM000);
create index YF_JYXXB0_CFLSH0 on YF_JYXXB0 (CFLSH0, MZZYBZ);
create index YF_JYXXB0_KDJFRQ on YF_JYXXB0 (KDJFRQ);
create index YF_JYXXB0_LYRQ00 on YF_JYXXB0 (LYRQ00);
create index YF_JYXXB0_FYRQ00 on YF_JYXXB0 (FYRQ00);
create sequence SQ_YF_JYXXB0_JYDH00 start with 1000;

-- Delivery registration: one row per record and ward split handed over for delivery; BQCFID 0 for the
-- outpatient path. A record and split is registered once, whoever registers it first.
create table YF_ZYSYXX (
  SYDJID numeric not null,
  JYDH00 numeric not null,
  BQCFID numeric not null,
  BQBMBH numeric,
  MZZYBZ varchar2(1),                  -- '1' inpatient path, '0' outpatient path
  SYDJRQ varchar2(8),
  SYDJSJ varchar2(8),
  SYDJR0 numeric,
  SYJSRQ varchar2(8),                  -- the ward's receipt, recorded outside this module
  SYJSSJ varchar2(8),
  SYJSR0 numeric,
  unique (JYDH00, BQCFID)
);
create index YF_ZYSYXX_SYDJID on YF_ZYSYXX (SYDJID);
create sequence SQ_YF_ZYSYXX_SYDJID start with 1000;

-- Label rows a delivery-label print reads, by work list.
create table YF_ZYDJBQ (
  ID0000 numeric not null,
  JYDH00 numeric not null,
  TXM000 varchar2(30),
  BRXM00 varchar2(50),
  BQMC00 varchar2(100),
  CH0000 varchar2(20),
  YYRQ00 varchar2(8),
  ZYDJS0 numeric,
  CZY000 numeric,
  DYRQ00 varchar2(8),
  DYSJ00 varchar2(8)
);
create index YF_ZYDJBQ_ID0000 on YF_ZYDJBQ (ID0000);

-- The records with the names and joined times the lists show.
create view VW_YF_JYXXB0 as
select a.*,
       cast((select W.BMMC00 from BM_BMBM00 W where W.BMBH00 = a.BQBMBH) as varchar2(100)) BQMC00,
       cast(decode(a.MZZYBZ, '1', '住院', '门诊') as varchar2(10)) MZZYMC,
       cast(a.PFRQ00 || ' ' || a.PFSJ00 as varchar2(20)) PFRQSJ,
       cast(a.FYRQ00 || ' ' || a.FYSJ00 as varchar2(20)) FYRQSJ,
       cast((select Y.ZWXM00 from BM_YGBM00 Y where Y.YGBH00 = a.PFCZY0) as varchar2(50)) PFRXM0,
       cast(a.LYRQ00 || ' ' || a.LYSJ00 as varchar2(20)) LYRQSJ,
       cast((select Y.ZWXM00 from BM_YGBM00 Y where Y.YGBH00 = a.LYCZY0) as varchar2(50)) LYCZY1,
       cast((select Y.ZWXM00 from BM_YGBM00 Y where Y.YGBH00 = a.JYCZY0) as varchar2(50)) JYCZY1,
       cast(a.JPKSRQ || ' ' || a.JPKSSJ as varchar2(20)) JPRQSJ,
       cast(a.JYRQ00 || ' ' || a.JYKSSJ as varchar2(20)) JYRQSJ,
       cast(a.ECJYRQ || ' ' || a.ECJYSJ as varchar2(20)) EJRQSJ,
       cast(a.JSRQ00 || ' ' || a.JSSJ00 as varchar2(20)) JSRQSJ,
       cast(a.SYRQ00 || ' ' || a.SYSJ00 as varchar2(20)) SYRQSJ,
       cast((select Y.ZWXM00 from BM_YGBM00 Y where Y.YGBH00 = a.SYCZY0) as varchar2(50)) SYCZY1,
       cast(a.KDJFRQ || ' ' || a.KDJFSJ as varchar2(20)) KDJSJ0,
       cast(decode(a.DJSFZT, '1', '已收', '2', '申退', '3', '已退', '未收') as varchar2(10)) DJSFMC,
       cast(decode(a.SFQS00, '1', '是', '否') as varchar2(4)) QSMC00,
       cast(case when C.SFCYDY = '1' then '是' else '否' end as varchar2(4)) CYDYMC,
       cast(nvl(C.SFCYDY, '0') as varchar2(1)) SFCYDY,
       cast(case when a.MZZYBZ = '1'
                 then (select max(Q.YPYFMC) from YF_YZYPSQ Q where cast(Q.YZID00 as varchar2(20)) = a.CFLSH0
                          and Q.YYRQ00 = a.YYRQ00)
                 else (select max(M.YPYFMC) from YF_MZCFMX M where M.CFLSH0 = a.CFLSH0) end as varchar2(100)) YPYFMC,
       cast(null as varchar2(100)) QCQQBZ,
       cast((select max(L.FYDLXH) from YF_CFDL00 L where a.MZZYBZ = '0' and L.CFLSH0 = a.CFLSH0) as varchar2(20)) FYDLXH,
       cast(R.SYDJID as varchar2(20)) SYDJID,
       cast(case when R.SYDJID is not null then R.SYDJRQ || ' ' || R.SYDJSJ end as varchar2(20)) SYDJSJ,
       cast((select Y.ZWXM00 from BM_YGBM00 Y where Y.YGBH00 = R.SYDJR0) as varchar2(50)) SYDJR0,
       cast(case when R.SYJSSJ is not null then R.SYJSRQ || ' ' || R.SYJSSJ end as varchar2(20)) SYJSSJ,
       cast((select Y.ZWXM00 from BM_YGBM00 Y where Y.YGBH00 = R.SYJSR0) as varchar2(50)) SYJSR0
  from YF_JYXXB0 a
  left join lateral (select '1' SFCYDY from YF_YZYPSQ Q
                      where a.MZZYBZ = '1' and cast(Q.YZID00 as varchar2(20)) = a.CFLSH0 and Q.YZXZ00 = '3' limit 1) C on true
  left join lateral (select Z.SYDJID, Z.SYDJRQ, Z.SYDJSJ, Z.SYDJR0, Z.SYJSRQ, Z.SYJSSJ, Z.SYJSR0 from YF_ZYSYXX Z
                      where Z.JYDH00 = a.JYDH00 order by Z.SYDJID desc limit 1) R on true;

-- Inpatient records, one row per ward split of the order, with the split's ward and its registration.
create view VW_YF_JYXXB0_EX as
select a.JYDH00, a.TXM000, a.MZZYBZ, a.CFLSH0, a.YFBMBH, a.YYRQ00, a.GHH000, a.BRID00, a.BRXM00, a.XB0000,
       a.CSRQ00, S.BQBMBH, a.CH0000, a.ZYDJS0, a.ZYSFJJ, a.FYRQ00, a.FYSJ00, a.KDJFRQ, a.KDJFSJ, a.PFRQ00,
       a.LYRQ00, a.LYSJ00, a.LYCZY0, a.JPKSRQ, a.JPKSSJ, a.JYRQ00, a.JYKSSJ, a.JYCZY0, a.ECJYRQ, a.ECJYSJ,
       a.SYRQ00, a.SYSJ00, a.SYCZY0, a.JSRQ00, a.JSSJ00, a.QXDJRQ, a.SFQS00, a.BZ0000, a.DYCS00, a.MZFYXH,
       a.MZZYMC, a.FYRQSJ, a.LYRQSJ, a.LYCZY1, a.JYCZY1, a.JPRQSJ, a.JYRQSJ, a.EJRQSJ, a.JSRQSJ, a.SYRQSJ,
       a.KDJSJ0, a.DJSFMC, a.QSMC00, a.CYDYMC, a.SFCYDY, a.YPYFMC, a.QCQQBZ, a.FYDLXH,
       cast((select W.BMMC00 from BM_BMBM00 W where W.BMBH00 = S.BQBMBH) as varchar2(100)) BQMC00,
       S.ID0000,
       cast(case when a.SYCZY0 is null then '0' else '1' end as varchar2(1)) SYBZ00,
       cast(R.SYDJID as varchar2(20)) SYDJID,
       cast(case when R.SYDJID is not null then R.SYDJRQ || ' ' || R.SYDJSJ end as varchar2(20)) SYDJSJ,
       cast((select Y.ZWXM00 from BM_YGBM00 Y where Y.YGBH00 = R.SYDJR0) as varchar2(50)) SYDJR0,
       cast(case when R.SYJSSJ is not null then R.SYJSRQ || ' ' || R.SYJSSJ end as varchar2(20)) SYJSSJ,
       cast((select Y.ZWXM00 from BM_YGBM00 Y where Y.YGBH00 = R.SYJSR0) as varchar2(50)) SYJSR0
  from (select v.JYDH00, v.TXM000, v.MZZYBZ, v.CFLSH0, v.YFBMBH, v.YYRQ00, v.GHH000, v.BRID00, v.BRXM00, v.XB0000,
               v.CSRQ00, v.CH0000, v.ZYDJS0, v.ZYSFJJ, v.FYRQ00, v.FYSJ00, v.KDJFRQ, v.KDJFSJ, v.PFRQ00, v.LYRQ00,
               v.LYSJ00, v.LYCZY0, v.JPKSRQ, v.JPKSSJ, v.JYRQ00, v.JYKSSJ, v.JYCZY0, v.ECJYRQ, v.ECJYSJ, v.SYRQ00,
               v.SYSJ00, v.SYCZY0, v.JSRQ00, v.JSSJ00, v.QXDJRQ, v.SFQS00, v.BZ0000, v.DYCS00, v.MZFYXH, v.MZZYMC,
               v.FYRQSJ, v.LYRQSJ, v.LYCZY1, v.JYCZY1, v.JPRQSJ, v.JYRQSJ, v.EJRQSJ, v.JSRQSJ, v.SYRQSJ, v.KDJSJ0,
               v.DJSFMC, v.QSMC00, v.CYDYMC, v.SFCYDY, v.YPYFMC, v.QCQQBZ, v.FYDLXH
          from VW_YF_JYXXB0 v where v.MZZYBZ = '1') a
  join BQ_YZCFMX S on cast(S.YZID00 as varchar2(20)) = a.CFLSH0
  left join YF_ZYSYXX R on R.JYDH00 = a.JYDH00 and R.BQCFID = S.ID0000;

-- Records of a pharmacy waiting for the decoction room's receipt.
create view VW_YF_DDJZYDJCF as
select a.*
  from VW_YF_JYXXB0 a
 where nvl(a.LYRQ00, '20991231') = '20991231' and nvl(a.QXDJRQ, '20991231') = '20991231';
