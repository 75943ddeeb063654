-- The workflow of unit-dose sheets: one row per sheet with the names and times of its steps, the staff
-- a pharmacy's combos offer, the notices a released sheet leaves for the ward, and the validity of a
-- condition set's filter line (the print-form filter of the sheet chooser reads it).

alter table YF_BYTJMX add column if not exists SFYX00 varchar2(1) default 'Y';

-- Dates 'YYYYMMDD'; "20991231" or null: the step has not happened.
create or replace view VW_YF_YZCKD0 as
select C.YFBMBH, C.CKDH00, C.CKBMBH, C.CKLXBH, C.FYDLXH, C.DJZT00, C.BYTJID, C.DYCS00,
       C.QRR000, C.QRRQ00, C.QRSJ00, C.TJR000, C.TJRQ00, C.TJSJ00, C.HDR000, C.HDRQ00, C.HDSJ00,
       C.LYR000, C.LYQRRQ, C.LYQRSJ, C.FYR000,
       B.BMMC00 CKBMMC,
       T.MC0000 BYTJMC,
       case when nvl(C.QRRQ00, '20991231') = '20991231' then null else C.QRRQ00 || ' ' || C.QRSJ00 end QRRQSJ,
       (select Y.ZWXM00 || '/' || Y.XKH000 from BM_YGBM00 Y where Y.YGBH00 = C.QRR000) QRRXM0,
       case when nvl(C.TJRQ00, '20991231') = '20991231' then null else C.TJRQ00 || ' ' || C.TJSJ00 end TJRQSJ,
       (select Y.ZWXM00 || '/' || Y.XKH000 from BM_YGBM00 Y where Y.YGBH00 = C.TJR000) TJRXM0,
       case when nvl(C.HDRQ00, '20991231') = '20991231' then null else C.HDRQ00 || ' ' || C.HDSJ00 end HDRQSJ,
       (select Y.ZWXM00 || '/' || Y.XKH000 from BM_YGBM00 Y where Y.YGBH00 = C.HDR000) HDRXM0,
       case when nvl(C.LYQRRQ, '20991231') = '20991231' then null else C.LYQRRQ || ' ' || C.LYQRSJ end LYRQSJ,
       (select Y.ZWXM00 || '/' || Y.XKH000 from BM_YGBM00 Y where Y.YGBH00 = C.LYR000) LYRXM0,
       cast(case C.DJZT00 when '0' then '待调剂' when '1' then '待核发' when '2' then '待领药' when '3' then '已领药' else '其他' end as varchar2(10)) DJZTMC,
       -- a sheet of one patient names him; a ward's sheet of several patients names nobody
       cast((select case when count(distinct Q.ZYID00) = 1 then max(Q.BRXM00) end
               from YF_YZYPSQ Q where Q.CKDH00 = C.CKDH00) as varchar2(50)) BRXM00
  from YF_YPCKD0 C
  left join BM_BMBM00 B on B.BMBH00 = C.CKBMBH
  left join YF_BYTJ00 T on T.ID0000 = C.BYTJID
 where C.CKLXBH = '03';

create index if not exists YF_YPCKD0_SHEETS on YF_YPCKD0 (YFBMBH, QRRQ00, DJZT00);

-- The staff who may prepare and check in a department: DLBMBH is the department they act for.
create or replace view VW_YF_ZYBYDRY as
select A.ZWXM00, A.XKH000, A.PYSM00, A.WBSM00, A.YGBH00, A.BMBH00 DLBMBH
  from VW_YF_YGYYBMQX A;

create sequence SQ_YF_XTTSXX_LSH000 start with 1;

-- Notices for the ward: one row per released sheet (XXLX00 '0').
create table YF_XTTSXX (
  LSH000 numeric       not null primary key,
  DJH000 varchar2(20)  not null,
  XXLX00 varchar2(2),
  XXNR00 varchar2(400),
  CZY000 numeric,
  CZYKS0 numeric,
  CJRQ00 varchar2(8),
  CJSJ00 varchar2(8),
  YDBZ00 varchar2(1)   default '0'       -- '1' read by the ward
);
create index YF_XTTSXX_DJH000 on YF_XTTSXX (DJH000);
