-- Outpatient pricing: the drug, usage and frequency lookups of the line grid, the doctors and
-- departments of the header, the registrations still valid, and the rule tables of the two checks the
-- save asks the database.

alter table SF_BRXXB0 add column if not exists GHLB00 numeric default 0;   -- -99999 a cancelled registration

-- Usual dose, frequency and period of a drug: what a new prescription line starts with.
alter table BM_YD0000 add column if not exists CYL000 numeric;             -- usual dose in JLDW00
alter table BM_YD0000 add column if not exists PCID00 numeric;             -- usual frequency (BM_PC0000)

-- A frequency's period: ZQCD00 periods of ZQDW00 (a line's duration unit reads "*1天").
alter table BM_PC0000 add column if not exists ZQCD00 numeric default 1;
alter table BM_PC0000 add column if not exists ZQDW00 varchar2(4) default '天';
alter table BM_PC0000 add column if not exists PYSM00 varchar2(50);
alter table BM_PC0000 add column if not exists WBSM00 varchar2(50);

-- Usages: YFLB00 '0' of a western or patent line, '1' detail usage of a herbal line, '2' usage of a
-- whole herbal prescription.
alter table BM_YPYF00 add column if not exists YFLB00 varchar2(1) default '0';
alter table BM_YPYF00 add column if not exists PYSM00 varchar2(50);
alter table BM_YPYF00 add column if not exists WBSM00 varchar2(50);

-- Prescribing grades of doctors, '0' none.
alter table BM_YGBM00 add column if not exists MZCFQ0 varchar2(2) default '0';  -- narcotic
alter table BM_YGBM00 add column if not exists DPCFQ0 varchar2(2) default '0';  -- toxic
alter table BM_YGBM00 add column if not exists JSCFQ0 varchar2(2) default '0';  -- psychotropic

-- Insurance class and self-pay ratio of a drug under an insurance execution class; a drug without a
-- row is not insured ('7').
create table YF_YPYBLB (
  YPNM00 numeric     not null,
  YBZXLB varchar2(4) not null,
  YBLB00 varchar2(2) not null,         -- '4' class A, '5' class B, '6' ethnic, '7' not insured
  ZFBL00 numeric     not null,
  primary key (YPNM00, YBZXLB)
);

create view VW_BM_YPYF00 as
  select YPYFMC, YFID00, PYSM00, WBSM00 from BM_YPYF00 where coalesce(YFLB00, '0') = '0';

create view VW_BM_YPXMYF as
  select YPYFMC XMYFMC, YFID00, PYSM00, WBSM00 from BM_YPYF00 where YFLB00 = '1';

create view VW_BM_YPZJYF as
  select YPYFMC ZJYFMC, YFID00, PYSM00, WBSM00 from BM_YPYF00 where YFLB00 = '2';

create view VW_BM_PC0000 as
  select PCMC00, PCID00, PYSM00, WBSM00, SM0000, coalesce(ZQCD00, 1) ZQCD00,
         coalesce(ZQDW00, cast('天' as varchar2(4))) ZQDW00, ZQCS00
  from BM_PC0000;

-- The drugs a pharmacy can price for an outpatient without insurance: the 26 lookup columns in their
-- order, then the pharmacy. YKKC00 is the stock in outpatient units; a line takes SPM000 as its name.
create view VW_YF_MZGJYPSRTS as
  select d.YPMC00, d.YPGG00, d.YPBM00, d.PYSM00, d.WBSM00, d.YPNM00, d.MZFYDW, d.K2J000, d.LSJ000, d.Z2J000,
         d.M2J000, d.GJJ000, d.YKBMBH, d.LBBH00,
         round(k.YKKCSL / nullif(d.M2J000, 0), 2) YKKC00,
         cast('非医保' as varchar2(20)) YBLBMC, cast(1 as numeric) ZFBL00, cast('7' as varchar2(2)) YBLB00,
         p.PCMC00, p.ZQCD00, p.ZQDW00, coalesce(d.CYL000, 1) CYL000, d.JLDW00,
         y.YPYFMC, p.ZQCS00, d.YPMC00 SPM000,
         k.YFBMBH
  from YF_YPKCXX k
  join BM_YD0000 d on d.YPNM00 = k.YPNM00
  left join VW_BM_PC0000 p on p.PCID00 = d.PCID00
  left join BM_YPYF00 y on y.YFID00 = to_char(d.YFID00)
  where coalesce(k.ZTBZ00, '0') <> '1'
    and d.LBBH00 in ('0', '1', '2')
    and d.TZRQ00 is null;

-- The same for insured patients: one row per insurance execution class, fee class and insured-patient
-- class the hospital prices for, with the drug's insurance class under that execution class.
create view VW_YF_MZGJYBYPSRTS as
  select v.YPMC00, v.YPGG00, v.YPBM00, v.PYSM00, v.WBSM00, v.YPNM00, v.MZFYDW, v.K2J000, v.LSJ000, v.Z2J000,
         v.M2J000, v.GJJ000, v.YKBMBH, v.LBBH00, v.YKKC00,
         cast(case coalesce(m.YBLB00, '7') when '4' then '甲类' when '5' then '乙类' when '6' then '民族'
              else '非医保' end as varchar2(20)) YBLBMC,
         coalesce(m.ZFBL00, 1) ZFBL00, coalesce(m.YBLB00, cast('7' as varchar2(2))) YBLB00,
         v.PCMC00, v.ZQCD00, v.ZQDW00, v.CYL000, v.JLDW00, v.YPYFMC, v.ZQCS00, v.SPM000,
         v.YFBMBH, b.YBZXLB, b.FBBH00, b.YBBRLB
  from VW_YF_MZGJYPSRTS v
  cross join IC_YBBRLB b
  left join YF_YPYBLB m on m.YPNM00 = v.YPNM00 and m.YBZXLB = b.YBZXLB
  where coalesce(b.YBZXLB, '0') <> '0';

-- Doctors who may sign a prescription, with their prescribing grades.
create view VW_YF_CFYS as
  select YGBH00, ZWXM00, XKH000, PYSM00, WBSM00, BMBH00, YGXZ00,
         coalesce(MZCFQ0, '0') MZCFQ0, coalesce(DPCFQ0, '0') DPCFQ0, coalesce(JSCFQ0, '0') JSCFQ0
  from BM_YGBM00
  where coalesce(CZBZ00, 1) = 1 and YGXZ00 is not null;

-- Departments a prescription can come from.
create view VW_YF_CFKS as
  select BMBH00, BMMC00, BH0000, PYSM00, WBSM00 from BM_BMBM00
  where FLAG00 = '1' and nvl(CZBZ00, 0) <> 2 and BMXZ00 in ('0', '1');

-- Outpatient registrations still valid: not withdrawn and within their days of validity.
create view VW_YS_YXGH00 as
  select g.GHID00, g.GHH000, g.BRID00, coalesce(g.XM0000, b.XM0000) XM0000, coalesce(g.XB0000, b.XB0000) XB0000,
         g.FBBH00, coalesce(g.CSRQ00, b.CSRQ00) CSRQ00, g.GHKS00, coalesce(g.BRBLH0, b.BRBLH0) BRBLH0,
         coalesce(g.GHLB00, 0) GHLB00, g.GHRQ00
  from SF_BRXXB0 g
  left join BM_BRXXB0 b on b.BRID00 = g.BRID00
  where coalesce(g.THBZ00, '0') = '0'
    and to_date(g.GHRQ00, 'YYYYMMDD') + coalesce(g.GHYXTS, 1) > trunc(sysdate());

-- Answers of the check after pricing, per registration (any SFZDZD when empty); no row passes.
create table XT_TSXZGZ (
  GHZYID numeric       not null,
  SFZDZD numeric,
  FHZ000 numeric       not null,       -- V_RETURN, 0 passes
  CWXX00 varchar2(400)                 -- V_ERROR0
);

-- Answers of the prescribing-limit check per patient and prescription kind ("Y", "YN", "N"); no row is "Y".
create table YF_CFGJTSXZ (
  BRID00 numeric       not null,
  ZYCFBZ varchar2(2)   not null,
  FHZ000 varchar2(100) not null,       -- V_RETURN: "Y", "N" or a text with "ASK"
  TSXX00 varchar2(400)                 -- V_MESSAGE
);
