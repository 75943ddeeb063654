-- Dispensing condition sets: the filter lines of a set (its header YF_BYTJ00 is with the report bridges),
-- the filter items and their value lists, and what the pharmacist's order review reads and claims with.

create sequence SQ_YF_BYTJ00_ID0000;
create sequence SQ_YF_BYTJMX_LSH000;
-- One value per open review window: its claim on the unreviewed request lines (YF_YZYPSQ.SHSJ00).
create sequence SQ_TEMP_SHSJ00;

-- Filter lines of a set, read in the order ZB0000, LSH000. One relation per group (GXF000 "并且" or
-- "或者"); SFFZ00 'Y' negates the line; TJFJYF is the site's own SQL appended to the line.
create table YF_BYTJMX (
  LSH000 numeric       not null primary key,
  BYTJID numeric       not null,
  ZB0000 numeric,
  GLID00 varchar2(20),                 -- NBBH00 of VW_YF_ZYBYGLTJ
  GLMC00 varchar2(50),
  SFFZ00 varchar2(1) default 'N',
  TJID00 varchar2(50),
  TJMC00 varchar2(100),
  GXF000 varchar2(10),
  TJFJYF varchar2(400),
  CJR000 numeric
);
create index YF_BYTJMX_BYTJID on YF_BYTJMX (BYTJID);

-- The filter items a line may test.
create view VW_YF_ZYBYGLTJ as
  select cast(MC0000 as varchar2(50)) MC0000, cast(BH0000 as varchar2(20)) BH0000,
         cast(PYSM00 as varchar2(20)) PYSM00, cast(WBSM00 as varchar2(20)) WBSM00,
         cast(BH0000 as varchar2(20)) NBBH00
  from (values ('医嘱大类', '01', 'YZDL', 'AWDO'), ('毒理性质', '02', 'DLXZ', 'GGNR'),
               ('医嘱属性', '03', 'YZSX', 'AWNN'), ('打印剂型', '04', 'DYJX', 'RRTG'),
               ('针剂药品打印类别', '05', 'ZJYPDYLB', 'QTAK'), ('用药方法', '06', 'YYFF', 'EXIY'),
               ('优先标志', '07', 'YXBZ', 'WTSF'), ('项目类别', '08', 'XMLB', 'AHOT'),
               ('用法大类', '09', 'YFDL', 'EIDD'), ('药品剂型', '10', 'YPJX', 'AKTG'),
               ('摆药类型', '11', 'BYLX', 'RXOG'), ('其它', '12', 'QT', 'AP'),
               ('补申请摆药单标志', '13', 'BSQBYDBZ', 'PJRK'), ('配送批次', '14', 'PSPC', 'SUTX'))
       as t(MC0000, BH0000, PYSM00, WBSM00);

-- The value lists of the filter items: name, code, wubi and pinyin initials, internal number.
create view VW_YF_BYTJYZDL as
  select cast(MC0000 as varchar2(50)) MC0000, cast(BH0000 as varchar2(20)) BH0000,
         cast(WBSM00 as varchar2(20)) WBSM00, cast(PYSM00 as varchar2(20)) PYSM00, cast(BH0000 as varchar2(20)) NBBH00
  from (values ('西药', '0', 'SA', 'XY'), ('中成药', '1', 'KDA', 'ZCY'), ('中草药', '2', 'KAA', 'ZCY'))
       as t(MC0000, BH0000, WBSM00, PYSM00);
create view VW_YF_BYTJDLXZ as
  select cast(MC0000 as varchar2(50)) MC0000, cast(BH0000 as varchar2(20)) BH0000,
         cast(WBSM00 as varchar2(20)) WBSM00, cast(PYSM00 as varchar2(20)) PYSM00, cast(BH0000 as varchar2(20)) NBBH00
  from (values ('麻醉药品', '1', 'YSA', 'MZYP'), ('精神药品', '2', 'OPA', 'JSYP'), ('普通药品', '0', 'UCA', 'PTYP'))
       as t(MC0000, BH0000, WBSM00, PYSM00);
-- The order kinds the dispensing windows rely on: '0' long-term, '1' short-term, '3' discharge.
create view VW_YF_BYTJYZSX as
  select cast(MC0000 as varchar2(50)) MC0000, cast(BH0000 as varchar2(20)) BH0000,
         cast(WBSM00 as varchar2(20)) WBSM00, cast(PYSM00 as varchar2(20)) PYSM00, cast(BH0000 as varchar2(20)) NBBH00
  from (values ('长期医嘱', '0', 'TAAN', 'CQYZ'), ('临时医嘱', '1', 'JJAN', 'LSYZ'), ('出院带药', '3', 'BBGA', 'CYDY'))
       as t(MC0000, BH0000, WBSM00, PYSM00);
-- Print kinds: '1' non-injection (oral, HZBZ00 1), '0' injection.
create view VW_YK_YDBYFL as
  select cast(MC0000 as varchar2(50)) MC0000, cast(BH0000 as varchar2(20)) BH0000,
         cast(WBSM00 as varchar2(20)) WBSM00, cast(PYSM00 as varchar2(20)) PYSM00, cast(BH0000 as varchar2(20)) NBBH00
  from (values ('非注射剂', '1', 'DIYT', 'FZSJ'), ('注射剂', '0', 'IYT', 'ZSJ')) as t(MC0000, BH0000, WBSM00, PYSM00);
create view VW_YK_YDZSDYLB as
  select cast(MC0000 as varchar2(50)) MC0000, cast(BH0000 as varchar2(20)) BH0000,
         cast(WBSM00 as varchar2(20)) WBSM00, cast(PYSM00 as varchar2(20)) PYSM00, cast(BH0000 as varchar2(20)) NBBH00
  from (values ('大输液', '1', 'DLI', 'DSY'), ('小针剂', '2', 'IQT', 'XZJ')) as t(MC0000, BH0000, WBSM00, PYSM00);
create view VW_YF_BYTJYPYF as
  select cast(MC0000 as varchar2(50)) MC0000, cast(BH0000 as varchar2(20)) BH0000,
         cast(WBSM00 as varchar2(20)) WBSM00, cast(PYSM00 as varchar2(20)) PYSM00, cast(BH0000 as varchar2(20)) NBBH00
  from (values ('口服', '1', 'KE', 'KF'), ('静滴', '2', 'GI', 'JD'), ('肌注', '3', 'EI', 'JZ'), ('冲服', '4', 'UE', 'CF'))
       as t(MC0000, BH0000, WBSM00, PYSM00);
create view VW_YF_BYTJYXBZ as
  select cast(MC0000 as varchar2(50)) MC0000, cast(BH0000 as varchar2(20)) BH0000,
         cast(WBSM00 as varchar2(20)) WBSM00, cast(PYSM00 as varchar2(20)) PYSM00, cast(BH0000 as varchar2(20)) NBBH00
  from (values ('优先', '1', 'WT', 'YX'), ('普通', '0', 'UC', 'PT')) as t(MC0000, BH0000, WBSM00, PYSM00);
create view VW_YK_YDYZSX as
  select cast(MC0000 as varchar2(50)) MC0000, cast(BH0000 as varchar2(20)) BH0000,
         cast(WBSM00 as varchar2(20)) WBSM00, cast(PYSM00 as varchar2(20)) PYSM00, cast(BH0000 as varchar2(20)) NBBH00
  from (values ('药品', '1', 'AK', 'YP'), ('治疗', '2', 'IU', 'ZL')) as t(MC0000, BH0000, WBSM00, PYSM00);
create view VW_YF_YFLB00 as
  select cast(MC0000 as varchar2(50)) MC0000, cast(BH0000 as varchar2(20)) BH0000,
         cast(WBSM00 as varchar2(20)) WBSM00, cast(PYSM00 as varchar2(20)) PYSM00, cast(BH0000 as varchar2(20)) NBBH00
  from (values ('口服类', '0', 'KEO', 'KFL'), ('注射类', '1', 'IOO', 'ZSL'), ('外用类', '2', 'QEO', 'WYL'))
       as t(MC0000, BH0000, WBSM00, PYSM00);
create view VW_YF_YPJX00 as
  select cast(MC0000 as varchar2(50)) MC0000, cast(BH0000 as varchar2(20)) BH0000,
         cast(WBSM00 as varchar2(20)) WBSM00, cast(PYSM00 as varchar2(20)) PYSM00, cast(BH0000 as varchar2(20)) NBBH00
  from (values ('片剂', '1', 'TT', 'PJ'), ('胶囊', '2', 'EG', 'JN'), ('颗粒', '3', 'OO', 'KL'), ('注射液', '4', 'IYI', 'ZSY'))
       as t(MC0000, BH0000, WBSM00, PYSM00);
create view VW_YK_YDYPYF as
  select cast(MC0000 as varchar2(50)) MC0000, cast(BH0000 as varchar2(20)) BH0000,
         cast(WBSM00 as varchar2(20)) WBSM00, cast(PYSM00 as varchar2(20)) PYSM00, cast(BH0000 as varchar2(20)) NBBH00
  from (values ('口服摆药', '1', 'KER', 'KFBY'), ('针剂摆药', '2', 'QTR', 'ZJBY')) as t(MC0000, BH0000, WBSM00, PYSM00);
create view VW_YF_QTTJ00 as
  select cast(MC0000 as varchar2(50)) MC0000, cast(BH0000 as varchar2(20)) BH0000,
         cast(WBSM00 as varchar2(20)) WBSM00, cast(PYSM00 as varchar2(20)) PYSM00, cast(BH0000 as varchar2(20)) NBBH00
  from (values ('自备药', '1', 'TTA', 'ZBY'), ('皮试', '2', 'HY', 'PS')) as t(MC0000, BH0000, WBSM00, PYSM00);

-- What the drug-use screening of the order review reads of an order: its kind, frequency, route and
-- prescriber.
alter table BQ_YPYZ00 add column if not exists CLBZ00 varchar2(1),   -- '0' long-term, '1' short-term
  add column if not exists PCID00 numeric,                           -- BM_PC0000
  add column if not exists YPYFMC varchar2(100),
  add column if not exists KZYS00 numeric;                           -- prescriber
create view VW_BQ_YPYZXG as
  select a.YZID00, a.ZYID00, a.BQBMBH, a.CLBZ00, a.PCID00, a.YPYFMC, a.KZYS00, y.ZWXM00 KZYSXM
  from BQ_YPYZ00 a left join BM_YGBM00 y on y.YGBH00 = a.KZYS00;

-- Unreviewed lines of a pharmacy as the review window claims and lists them.
create index YF_YZYPSQ_REVIEW on YF_YZYPSQ (YFBMBH, SHRQ00, SHSJ00);
