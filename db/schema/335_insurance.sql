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
  rxUsedStasName varchar2(100)
);

create table ZY_YBJKRZ (like SF_YBJKRZ including defaults including constraints);
alter table ZY_YBJKRZ add primary key (YBJKID);

create view VW_SF_YBJKRZ as select * from SF_YBJKRZ;
create view VW_ZY_YBJKRZ as select * from ZY_YBJKRZ;
