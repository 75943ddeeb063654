-- The outpatient dispensing window: windows of the pharmacy, dispensing kinds, allergies, special-disease
-- patients, the skin-test and TCM syndrome records of the doctors' side, the pre-review results, and the
-- views the window lists prescriptions, queue rows and unpaid amounts through.

-- What the dispensing lines show of a drug: the insurance's restriction, the herbal pieces' ratio of a
-- dose to the pieces weighed, and the high-alert level ('A', 'B', 'C').
alter table BM_YD0000 add column YBYYXZ varchar2(400);
alter table BM_YD0000 add column NSBL00 numeric;
alter table BM_YD0000 add column GWDJ00 varchar2(2);

-- Dispensing and preparation windows of the outpatient pharmacies (Login.ini MZPY CKBH_FY / CKBH_PY).
create table BM_CKBM00 (
  CKBH00 numeric      not null primary key,
  CKMC00 varchar2(50) not null,
  YFBMBH numeric,
  SFYX00 varchar2(1)  default '1'
);

-- Dispensing kinds of prescription lines ("皮试", "自备" ...).
create table BM_PS0000 (
  PSID00 numeric       not null primary key,
  PSMC00 varchar2(50)  not null
);

-- The doctor's outpatient record of a registration: drug and other allergies.
create table YS_MZBLWS (
  GHH000 varchar2(20)  not null,
  GHID00 numeric,
  BRID00 numeric,
  YWGM00 varchar2(400),                -- drug allergies
  FYWGM0 varchar2(400)                 -- other allergies
);
create index YS_MZBLWS_GHH000 on YS_MZBLWS (GHH000);

-- Patients registered with a special (chronic) disease of the insurance.
create table XT_YBTSBZ (
  BRID00 numeric       not null,
  TSBZBH varchar2(40),
  TSBZMC varchar2(100)
);
create index XT_YBTSBZ_BRID00 on XT_YBTSBZ (BRID00);

-- Skin-test prescriptions: ZCFLSH waits for the skin test of its registration; FLAG00 '0'/'2' still open.
create table YS_PSCFDZ (
  ZCFLSH varchar2(20)  not null,
  GHID00 numeric,
  PSCFLS varchar2(20),
  FLAG00 varchar2(1)
);
create index YS_PSCFDZ_ZCFLSH on YS_PSCFDZ (ZCFLSH);

-- TCM syndrome differentiation records; YJDJH0 is the fee order the record made.
create table YS_ZYBZLZ (
  BZLZID numeric       not null primary key,
  GHID00 numeric,
  BRID00 numeric,
  YJDJH0 numeric,
  BZMC00 varchar2(200),                -- syndrome
  ZFMC00 varchar2(200),                -- treatment
  LRRQ00 varchar2(8)
);
create index YS_ZYBZLZ_YJDJH0 on YS_ZYBZLZ (YJDJH0);

-- Pre-review results of the prescription screening system: SQSFZT '1'/'4' under review, '3' refused,
-- '2' passed, '0' not sent.
create table SQSF_CFSHJG (
  CFLSH0 varchar2(20)  not null primary key,
  SQSFZT varchar2(2),
  HLYYZT varchar2(100)                 -- the state as the screening system words it
);

-- The prescriptions waiting for or held by the pre-review.
create view VW_SQSF_DSCFDL as
  select c.CFLSH0, c.BRID00, c.BRXM00, c.YFBMBH, c.GHID00, s.SQSFZT, s.HLYYZT
  from SQSF_CFSHJG s join YF_MZCF00 c on c.CFLSH0 = s.CFLSH0;

-- Outpatient prescriptions as the charge office sees them (CFZT00 '0' not charged yet).
create view VW_SF_YFMZCF as
  select c.CFLSH0, c.BRID00, c.GHID00, c.GHH000, c.YFBMBH, c.CFZT00, c.BCCFH0, nvl(c.CFZJE0, 0) CFZJE0
  from YF_MZCF00 c;

-- Service orders as the charge office sees them: ZJE000 the order's total, SFDJH0 0 while unpaid.
create view VW_SF_YJYW00 as
  select a.YJDJH0, a.BRID00, a.ZYGHID, a.ZYHGHH, a.MZZYBZ, a.XMZT00, a.CXDJH0, nvl(a.SFDJH0, 0) SFDJH0,
         a.YJKSBH, a.KDKSBH, a.KDRQ00, a.KDSJ00, a.ZLXMID,
         (select nvl(sum(b.JE0000), 0) from YJ_YWJJ00 b where b.YJDJH0 = a.YJDJH0) ZJE000
  from YJ_YW0000 a;

-- The dispensing queue with the window's name and the queue number.
create view VW_YF_CFDL00 as
  select q.CFLSH0, q.YFBMBH, q.BRID00, q.FYDLXH DLXH00, q.FYCKBH, w.CKMC00 FYCKMC, q.PYCKBH, q.ZT0000,
         q.CHECK0, q.PHBZ00, q.PHDYCS, q.DYRQ00, q.DYSJ00, q.PYRQ00, q.PYSJ00, q.THBZ00
  from YF_CFDL00 q
  left join BM_CKBM00 w on to_char(w.CKBH00) = q.FYCKBH;
