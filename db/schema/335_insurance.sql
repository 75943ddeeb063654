-- The insurance platform's exchange logs: the insurance interface library writes one row per exchange
-- (in the module's own transaction) and answers with its key; the module reads the answer items back
-- by their platform names or their older codes.

create sequence SQ_XT_YBJKRZ_YBJKID start with 1000;

create table SF_YBJKRZ (
  YBJKID numeric not null primary key,
  JKDM00 varchar2(40),                 -- function code of the exchange
  CZY000 numeric,                      -- operator
  RQ0000 varchar2(8) default to_char(localtimestamp, 'YYYYMMDD'),
  SJ0000 varchar2(8) default to_char(localtimestamp, 'HH24:MI:SS'),
  FHXX00 varchar2(1000),               -- the platform's answer text
  sign_no varchar2(60),
  sign_time varchar2(30),
  mdtrt_id varchar2(60),
  akc190 varchar2(60),
  insuplc_admdvs varchar2(20),
  aab301 varchar2(20),
  mdtrt_cert_type varchar2(10),
  bke284 varchar2(10),
  mdtrt_cert_no varchar2(60),
  psn_no varchar2(60),
  psn_name varchar2(60),
  certno varchar2(60),
  setl_id varchar2(60),
  rxStasCodg varchar2(20),
  rxStasName varchar2(100),
  rxUsedStasCodg varchar2(20),
  rxUsedStasName varchar2(100),
  -- patient, visit and settlement items by their platform names and older codes
  ICZTMC varchar2(60),                 -- card state
  GZZTMC varchar2(60),                 -- work state
  aaz500 varchar2(60),
  aac002 varchar2(60),
  aac003 varchar2(60),
  aac004 varchar2(10),
  gend varchar2(10),
  aac006 varchar2(20),
  brdy varchar2(20),
  aac001 varchar2(60),
  aac058 varchar2(10),
  psn_cert_type varchar2(10),
  aac058_mc varchar2(60),
  aac999 varchar2(60),
  aab004 varchar2(100),
  aab034_mc varchar2(100),
  aab301_mc varchar2(100),
  akc087 varchar2(30),
  balc varchar2(30),
  bka531 varchar2(60),
  bka162_mc varchar2(100),
  sfjdlk varchar2(10),
  ma_psn_flag varchar2(10),
  aae140 varchar2(20),
  YBLBBS varchar2(20),
  aaz501 varchar2(60),
  bkc054 varchar2(30),
  aae072 varchar2(60),
  aaz149 varchar2(60),
  ake007 varchar2(30),
  bae029 varchar2(20),
  setl_time varchar2(30),
  medins_setl_id varchar2(60),
  chrg_bchno varchar2(60),
  injury_fee_sn varchar2(60),
  bke297 varchar2(60),
  bke050 varchar2(60),
  bke299 varchar2(60),
  bke147 varchar2(60)
);

create table ZY_YBJKRZ (like SF_YBJKRZ including defaults including constraints);
alter table ZY_YBJKRZ add primary key (YBJKID);

create view VW_SF_YBJKRZ as select * from SF_YBJKRZ;
create view VW_ZY_YBJKRZ as select * from ZY_YBJKRZ;

-- Settlement slots of the insurance answer: each row names the answer item (YBZDBM, older code; GJYBBM,
-- the platform's name) that fills numeric slot YBYL01..YBYL99 or text slot YBSM01..YBSM50.
create table BM_YBBCLX (
  YBYLZD varchar2(10) not null,
  YBYLMC varchar2(60),
  YBZDBM varchar2(40),
  GJYBBM varchar2(40)
);
