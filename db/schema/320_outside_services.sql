-- Tables of the outside services: signature records of the certificate services, certificate bindings
-- and staff seals, the shared pharmacy's prescriptions and the prepayment platform's top-ups.

-- Staff name as the certificate services know it, and a phone number.
alter table BM_YGBM00 add column YGXM00 varchar2(50);
alter table BM_YGBM00 add column DH0000 varchar2(30);

-- One row per exchange with a certificate service: what was sent and what came back.
create sequence SQ_JK_WZTJK0_SID000 start with 1000;
create table JK_WZTJK0 (
  SID000 numeric not null primary key,
  SCCJ00 varchar2(40),                 -- scene ('CA_DATAQM', 'YF00_DR00_0001' ...)
  QRCID0 varchar2(100),                -- prescription number, or the id of a QR login
  PIC640 varchar2,                     -- data sent, or picture data (Base64)
  SIGN64 varchar2,                     -- the answer, or the signed data
  SCCZY0 numeric,                      -- staff number
  CERTID varchar2(100),
  JASON2 varchar2,
  JASON3 varchar2,
  JASON6 varchar2,
  QRC640 varchar2,
  QRCEXT varchar2(400),
  FHXX00 varchar2(1000),               -- the service's answer text
  CJSJ00 varchar2(19) default to_char(localtimestamp, 'YYYYMMDD HH24:MI:SS')
);

-- Certificate bindings of staff members, with the signature picture.
create table BM_SZZSXX (
  YGBH00 numeric not null primary key,
  YGXM00 varchar2(50),
  SJH000 varchar2(30),
  DZQM00 bytea,
  XLH000 varchar2(100),
  HXZ000 varchar2(100),
  OPENID varchar2(100)
);

-- The seal picture of a staff member.
create table BM_ZJ0000 (
  YGBH00 numeric not null primary key,
  DZQM00 bytea,
  CJR000 numeric
);

-- Prescriptions of the shared pharmacy: the platform's prescription id and the prescribing hospital.
create table YF_GXMZCF (
  CFLSH0 varchar2(16) not null primary key,
  BASEPSCRIPTID varchar2(64),
  DrHospitalCode varchar2(64)
);

-- Top-ups the prepayment platform downloaded, by its order number.
create table BM_KVBCZRZ (
  DDLSH0 varchar2(64) not null primary key,
  BRID00 numeric,
  JFJE00 numeric,
  CZSJ00 varchar2(19) default to_char(localtimestamp, 'YYYYMMDD HH24:MI:SS')
);
create view VW_BM_KVBCZRZ as select DDLSH0, BRID00, JFJE00, CZSJ00 from BM_KVBCZRZ;
