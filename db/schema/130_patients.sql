-- Patients, outpatient registrations, inpatient stays and beds, cards, diagnoses, charges and
-- medical service orders. The pharmacy module reads these; other parts of the hospital system keep them.

create table BM_BRXXB0 (
  BRID00 numeric      not null primary key,
  BRBLH0 varchar2(30),                 -- case number
  XM0000 varchar2(50),
  XB0000 varchar2(4),                  -- '1' male, '2' female
  CSRQ00 varchar2(10),                 -- birth date 'YYYYMMDD'
  BRZJLX varchar2(30),                 -- identity document kind and number
  BRZJBH varchar2(40),
  YBID00 varchar2(40),
  BRLXXM varchar2(50),                 -- contact person (agent) and his identity number
  LXRSFZ varchar2(40),
  FBBH00 varchar2(4),                  -- fee class
  YBLB00 varchar2(4),
  YBBRLB varchar2(4),
  BRJTDZ varchar2(200)
);
-- The case-number look-ups of the windows (a patient found by the number on his case book).
create index BM_BRXXB0_BRBLH0 on BM_BRXXB0 (BRBLH0);

-- Patient conversion entries: one valid now makes the dispensing forms ask whether to convert.
create table BM_BRXTB0 (
  BRID00 numeric not null,
  QYRQ00 varchar2(8),
  QYSJ00 varchar2(8),
  TZRQ00 varchar2(8),
  TZSJ00 varchar2(8)
);

create table SF_BRXXB0 (
  GHID00 numeric      not null primary key,
  GHH000 varchar2(20) not null,        -- registration number
  BRID00 numeric,
  BRBLH0 varchar2(30),
  XM0000 varchar2(50),
  XB0000 varchar2(4),
  CSRQ00 varchar2(10),
  FBBH00 varchar2(4),
  LBBH00 numeric,                      -- 0 an ordinary registration (compared both quoted and bare)
  YBZXLB varchar2(4),                  -- insurance execution class, '0' not insured
  THBZ00 varchar2(2),                  -- '0' not withdrawn
  YBGHH0 varchar2(40),                 -- insurance registration number, '0' or empty when none
  TSBZBH varchar2(40),                 -- special-disease number
  GHKS00 numeric,                      -- registration department
  GHY000 numeric,                      -- registrar
  GHRQ00 varchar2(8),
  GHSJ00 varchar2(8),
  GHYXTS numeric                       -- validity in days
);
create index SF_BRXXB0_GHH000 on SF_BRXXB0 (GHH000);
-- A patient's registrations: the account panel and the registration count of a day.
create index SF_BRXXB0_BRID00 on SF_BRXXB0 (BRID00);

create table ZY_BRXXB0 (
  ZYID00 numeric      not null primary key,
  ZYH000 varchar2(20) not null,        -- inpatient number
  MRN000 varchar2(30),
  BRID00 numeric,
  BRXM00 varchar2(50),
  XM0000 varchar2(50),
  XB0000 varchar2(4),
  CSRQ00 varchar2(10),
  FBBH00 varchar2(4),
  DQBQ00 numeric,                      -- current ward
  DQKS00 numeric,                      -- current department
  RYCWH0 varchar2(20),                 -- bed
  RYZD00 varchar2(200),                -- admission diagnosis
  ZZYS00 numeric,
  SXYS00 numeric,
  SXYSXM varchar2(50),
  -- '1' to '3' in hospital (first character), '4' and '8' discharged
  BRZT00 varchar2(2),
  RYRQ00 varchar2(8),
  RYSJ00 varchar2(8),
  CYRQ00 varchar2(8),                  -- discharge date, NULL while in hospital
  CYSJ00 varchar2(8),
  CYDJRQ varchar2(8),
  CYDJSJ varchar2(8),
  YBKH00 varchar2(40)                  -- insurance card, '0' none
);

-- Beds. CH0000 carries the ward's prefix (BM_BMBM00.CHQZ00); ZYID00 is NULL for a free bed.
create table BM_CWK000 (
  CH0000 varchar2(20) not null primary key,
  BQBMBH numeric,
  ZYID00 numeric
);

create table IC_YHXX00 (
  ICKH00 varchar2(40) not null primary key,   -- card number
  ICKNBH varchar2(40),                        -- internal number
  KMH000 varchar2(40),                        -- number printed on the card
  BRID00 numeric,                             -- holder of a patient card
  YGBH00 numeric,                             -- holder of a staff card
  ICKMM0 varchar2(64),                        -- card password in the older stored form
  ICKLB0 varchar2(4),                         -- card category, '2' an insured patient's card
  KLDH00 varchar2(20),
  ZT0000 varchar2(1)                          -- '1' in use
);
create index IC_YHXX00_BRID00 on IC_YHXX00 (BRID00);

-- Insured pricing: insurance kind and fee class give the execution class and the insured-patient class.
create table IC_YBBRLB (
  YBLB00 varchar2(4) not null,
  FBBH00 varchar2(4) not null,
  YBZXLB varchar2(4),
  YBBRLB varchar2(4),
  primary key (YBLB00, FBBH00)
);

create table YS_BRZDXX (
  ZDXXID numeric not null primary key,
  GHID00 numeric,
  GHH000 varchar2(20),
  ZZDBZ0 varchar2(2),                  -- '3' the main diagnosis
  ICD900 varchar2(40),
  ZDMC00 varchar2(200),
  ZDMSMC varchar2(400),
  SFXYZD varchar2(1),                  -- '1' western, '0' traditional
  SFYZ00 varchar2(1),
  JZYS00 numeric,
  JZYSXM varchar2(50),
  JZKS00 numeric,
  ZDRQ00 varchar2(8),
  ZDSJ00 varchar2(8)
);
-- The diagnoses of a registration number, read for every listed prescription (SF_XT_GETMZZD).
create index YS_BRZDXX_GHH000 on YS_BRZDXX (GHH000);
create sequence SQ_YS_BRZDXX_ZDXXID start with 100000;

-- Charge lines of outpatient and inpatient charge documents.
create table SF_FYMX00 (
  DJH000 varchar2(20) not null,
  DJID00 numeric,
  BRID00 numeric,
  GHID00 numeric,
  XMBH00 varchar2(20),                 -- fee item
  XMMC00 varchar2(100),
  HJJE00 numeric,
  CZYXM0 varchar2(50)
);
create index SF_FYMX00_DJH000 on SF_FYMX00 (DJH000);

create table ZY_FYMX00 (
  DJH000 varchar2(20) not null,
  DJID00 numeric,
  ZYID00 numeric,
  XMBH00 varchar2(20),
  XMMC00 varchar2(100),
  HJJE00 numeric,
  CZYXM0 varchar2(50)
);
create index ZY_FYMX00_DJH000 on ZY_FYMX00 (DJH000);

-- Medical service orders; the module changes them only through procedures.
create table YJ_YW0000 (
  YJDJH0 numeric not null primary key,
  ZLXMID numeric,                      -- service item
  BRID00 numeric,
  BRXM00 varchar2(50),
  XMZT00 numeric,                      -- state, compared as a number
  ZYHGHH varchar2(20),                 -- inpatient or registration number of the visit
  ZYGHID numeric,                      -- stay or registration id of the visit
  MZZYBZ varchar2(1),                  -- '0' outpatient
  FJDJBZ varchar2(1),                  -- '8' pharmacy service fee
  CXDJH0 numeric,                      -- the order this one reverses
  SL0000 numeric,
  ZXSL00 numeric,                      -- quantity carried out
  ZFJE00 numeric,
  KDYS00 numeric,
  KDKSBH numeric,
  YJKSBH numeric,
  KDRQ00 varchar2(8),
  SFDJH0 numeric                       -- charge document, 0 or NULL while unpaid
);
-- A patient's pending examinations (the reminder on every prescription), and the orders of one visit by
-- its id or number (the unpaid service fees of a registration).
create index YJ_YW0000_BRID00 on YJ_YW0000 (BRID00);
create index YJ_YW0000_ZYGHID on YJ_YW0000 (ZYGHID);
create index YJ_YW0000_ZYHGHH on YJ_YW0000 (ZYHGHH);

-- An outpatient's registrations with the texts the dispensing forms show.
create view VW_YF_MZBRZH as
  select g.BRID00, g.GHID00, g.GHH000, g.GHKS00,
         coalesce(g.XM0000, b.XM0000) XM0000, coalesce(g.XB0000, b.XB0000) XB0000, coalesce(g.CSRQ00, b.CSRQ00) CSRQ00,
         g.FBBH00, f.MC0000 FBMC00, g.YBZXLB, y.MC0000 YBLXMC,
         g.GHY000, g.GHRQ00,
         cast(case when exists (select 1 from IC_YHXX00 c where c.BRID00 = g.BRID00 and c.ZT0000 = '1')
                   then '1' else '0' end as varchar2(1)) YBSBK0
  from SF_BRXXB0 g
  left join BM_BRXXB0 b on b.BRID00 = g.BRID00
  left join BM_TYZD00 f on f.ZDMC00 = '费别' and f.BH0000 = g.FBBH00
  left join BM_TYZD00 y on y.ZDMC00 = '医保执行类别' and y.BH0000 = g.YBZXLB;
