-- Organisation, staff and rights: departments, staff, who may act for which department, user groups
-- and module rights, installed systems and hospitals (campuses).
-- Codes are one-character texts unless a statement of the module compares them as numbers.

create table BM_BMBM00 (
  BMBH00 numeric      not null primary key,
  BMMC00 varchar2(100) not null,
  BH0000 varchar2(20),                 -- code, also the display order
  YYID00 numeric,                      -- hospital (XT_YYXX00)
  -- kind: '0' inpatient clinical department, '1' outpatient department, '2'/'3' pharmacies,
  -- '6' drug store, 'c' materials warehouse, '9'/'h' wards, '5'/'7'/'a' other clinical units
  BMXZ00 varchar2(2),
  FLAG00 varchar2(1),                  -- '1' in use
  -- '2' cancelled; numeric because the module compares it both as '2' and as 2
  CZBZ00 numeric,
  -- business state: '0' normal, '3' stock count running, '5' price change running
  FYBZ00 varchar2(1)   default '0',
  SFYX00 varchar2(1),
  PYSM00 varchar2(50),
  WBSM00 varchar2(50),
  PXXH00 numeric,
  CHQZ00 varchar2(10)                  -- prefix put before a typed bed number of this ward
);

create table BM_YGBM00 (
  YGBH00 numeric      not null primary key,
  ZWXM00 varchar2(50) not null,
  BMBH00 numeric,                      -- own department
  XKH000 varchar2(30),                 -- badge number, the user code (compared upper-cased)
  YHKL00 varchar2(64),                 -- password in the current encoding; NULL until first login
  DLMM00 varchar2(64),                 -- password in the older stored form
  SFZBH0 varchar2(20),
  -- '0'/'1' active, '2' cancelled; numeric like the departments' state
  CZBZ00 numeric,
  PYSM00 varchar2(50),
  WBSM00 varchar2(50),
  YGXZ00 varchar2(20)                  -- staff kinds, several digits ('1' doctor, '4' decoction operator)
);

-- Departments a staff member may act for (besides his own).
create table XT_YHBMQX (
  YGBH00 numeric not null,
  BMBH00 numeric not null,
  primary key (YGBH00, BMBH00)
);

create view VW_XT_YHBMQX as
  select q.YGBH00, q.BMBH00, y.XKH000
  from XT_YHBMQX q join BM_YGBM00 y on y.YGBH00 = q.YGBH00;

-- Installed systems; a row tells that the system is in use.
create table XT_YYXT00 (
  XTDM00 varchar2(10) not null primary key,
  XTMC00 varchar2(100),
  DLFS00 varchar2(2),                  -- login mode: '0'/'Z' password, '1' card with password, '2' card only
  MMXSF0 varchar2(2)                   -- '1' once the current password encoding is in force
);

create table XT_XTMK00 (
  XTDM00 varchar2(10) not null,
  MKDM00 varchar2(20) not null,
  MKMC00 varchar2(100),
  MKNBMC varchar2(60),                 -- internal name (an action name)
  BZ0000 varchar2(200),                -- '0': the module grants no right
  primary key (XTDM00, MKDM00)
);

-- User groups of a staff member.
create table XT_YHZB00 (
  YGBH00 numeric      not null,
  ZBDM00 varchar2(20) not null,
  primary key (YGBH00, ZBDM00)
);

create view VW_XT_YHZB00 as
  select YGBH00, ZBDM00 from XT_YHZB00;

-- Modules held by a user group, per system.
create table XT_ZBQX00 (
  XTDM00 varchar2(10) not null,
  ZBDM00 varchar2(20) not null,
  MKDM00 varchar2(20) not null,
  primary key (XTDM00, ZBDM00, MKDM00)
);

create table XT_YYXX00 (
  YYID00 numeric not null primary key,
  YYMC00 varchar2(100),
  YYJC00 varchar2(60),                 -- short name
  YJHTBZ varchar2(10),                 -- filters of the ward and department tree
  SSHTBZ varchar2(10)
);
