-- The pharmacy's windows (dispensing and preparation windows of the queue) and the skin-test entries
-- of prescription lines; several windows read them, so they are made only once.
create table if not exists BM_CKBM00 (
  CKBH00 varchar2(10) not null primary key,  -- window number (YF_CFDL00.FYCKBH, PYCKBH)
  CKMC00 varchar2(40),                       -- window name as it is called out
  YFBMBH numeric
);

create table if not exists BM_PS0000 (
  PSID00 numeric not null primary key,
  PSMC00 varchar2(40)
);
