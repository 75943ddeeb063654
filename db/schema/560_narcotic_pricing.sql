-- Narcotic prescription entry: the diseases a narcotic prescription names, and the doctors' narcotic,
-- toxic and psychotropic prescribing grades ('0' none; the narcotic and toxic grades compare as texts,
-- the psychotropic grade as a number).

create table BM_DMZD00 (
  BZID00 numeric       not null primary key,
  BZMC00 varchar2(200) not null,
  BZBH00 varchar2(20),
  PYSM00 varchar2(50),
  WBSM00 varchar2(50)
);

alter table BM_YGBM00 add column if not exists CFJB00 varchar2(2) default '0';   -- prescription level
alter table BM_YGBM00 add column if not exists GZDJ00 varchar2(2) default '0';   -- valuable-drug grade
alter table BM_YGBM00 add column if not exists MZDJ00 varchar2(2) default '0';   -- narcotic
alter table BM_YGBM00 add column if not exists DPDJ00 varchar2(2) default '0';   -- toxic
alter table BM_YGBM00 add column if not exists SJDJ00 varchar2(2) default '0';   -- psychotropic

-- The doctor look-up with the grades appended.
create or replace view VW_YF_CFYS as
  select YGBH00, ZWXM00, XKH000, PYSM00, WBSM00, BMBH00, YGXZ00,
         coalesce(MZCFQ0, '0') MZCFQ0, coalesce(DPCFQ0, '0') DPCFQ0, coalesce(JSCFQ0, '0') JSCFQ0,
         coalesce(CFJB00, '0') CFJB00, coalesce(GZDJ00, '0') GZDJ00, coalesce(MZDJ00, '0') MZDJ00,
         coalesce(DPDJ00, '0') DPDJ00, coalesce(SJDJ00, '0') SJDJ00
  from BM_YGBM00
  where coalesce(CZBZ00, 1) = 1 and YGXZ00 is not null;
