-- The unit-dose sheets after the run: the patient's dispensed lines for the hand-out to the patient, the
-- ward's order execution records, the IV-admixture delivery log and the electronic record's order link.

-- Dispensed ('2') and collected ('4') request lines with their sheet's condition set and the texts of the
-- hand-out tab.
create view VW_YF_ZYBYXX1 as
  select a.*,
         c.BYTJID,
         z.BRID00,
         a.HJJE00 YPJE00,
         case when nvl(a.SHRQ00, '20991231') <> '20991231' then cast('TRUE' as varchar2(5))
              else cast('FALSE' as varchar2(5)) end JCBZ00,
         ks.BMMC00 SQKS00,
         cast(decode(a.CLBZ00, '0', '长嘱', '1', '短嘱', '') as varchar2(10)) YZXZMC,
         cast(case when nvl(a.ZYDJS0, 0) > 0 then '是' else '否' end as varchar2(4)) SFDJ00,
         r.ZWXM00 SFRXM0,
         m.YZNR01,
         cast(1 as numeric) YYTS00,
         cast(null as varchar2(20)) YYLC00,
         s.ZWXM00 YSXM00,
         bq.BMMC00 BQMC00,
         cast(z.RYRQ00 || ' ' || z.RYSJ00 as varchar2(20)) RKSJ00,
         cast(decode(a.QLZT00, '2', '已摆药', '4', '已发药', '') as varchar2(10)) ZT0000
    from YF_YZYPSQ a
    join YF_YPCKD0 c on c.CKDH00 = a.CKDH00
    join ZY_BRXXB0 z on z.ZYID00 = a.ZYID00
    left join BM_BMBM00 ks on ks.BMBH00 = a.DQKS00
    left join BM_BMBM00 bq on bq.BMBH00 = a.BQBMBH
    left join BQ_YPYZMX m on m.YZMXID = a.YZMXID
    left join BM_YGBM00 r on r.YGBH00 = a.SHR000
    left join BM_YGBM00 s on s.YGBH00 = a.YSGZH0
   where a.QLZT00 in ('2', '4')
     and a.CXBZ00 = 'Z'
     and a.THBZ00 = '0';

-- Execution records of the ward's orders; the pharmacy writes '06' (handed to the patient).
create table BQ_YZZXMX (
  ZXMXID numeric not null primary key,
  YZID00 numeric,
  DQZT00 varchar2(2),
  CZR000 numeric,
  SHR000 numeric,
  SHRXM0 varchar2(50),
  SHRQ00 varchar2(8),
  SHSJ00 varchar2(8),
  CZRXM0 varchar2(50),
  ZYID00 numeric,
  YXBZ00 varchar2(1),
  QSRQ00 varchar2(8),
  QSSJ00 varchar2(8),
  JSRQ00 varchar2(8),
  JSSJ00 varchar2(8),
  ZXLB00 varchar2(2)
);
create index BQ_YZZXMX_ZYID00 on BQ_YZZXMX (ZYID00);
create index BQ_YZZXMX_YZID00 on BQ_YZZXMX (YZID00);
create sequence SEQ_BQ_YZZXMX_ZXMXID;

-- The IV-admixture centre's log of an admixture line (YF_JPMXYZ.LSH000); operation '6' is the delivery.
create table YF_JPLZJL (
  ID0000 numeric not null primary key,
  JPMXID numeric not null,
  CZLX00 varchar2(2),
  CZR000 numeric,
  CZRQ00 varchar2(8),
  CZSJ00 varchar2(8)
);
create index YF_JPLZJL_JPMXID on YF_JPLZJL (JPMXID);

-- The electronic medical record's order interface lives in the record system's own schema; the module
-- only reads the examination application flow of an order line.
create schema if not exists DZBL;
create table DZBL.BLJK_YZJKB0 (
  YZMXID numeric not null primary key,
  WBZID0 varchar2(50)
);
grant usage on schema DZBL to public;
grant select on DZBL.BLJK_YZJKB0 to public;
