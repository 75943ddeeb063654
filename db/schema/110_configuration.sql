-- System parameters, operator settings and the general dictionary.

-- The host reads these into its parameter lists; the module also reads some directly by key.
create table XT_XTCS00 (
  NAME00 varchar2(60) not null primary key,
  VALUE0 varchar2(1000),
  BZ0000 varchar2(400)
);

-- An operator's own settings (one row per operator and name).
create table XT_YHCS00 (
  YGBH00 numeric      not null,
  NAME00 varchar2(60) not null,
  VALUE0 varchar2(400),
  BZ0000 varchar2(400),
  primary key (YGBH00, NAME00)
);

-- General dictionary: the values of a dictionary are its rows with one ZDMC00.
create table BM_TYZD00 (
  ZDMC00 varchar2(100) not null,
  BH0000 varchar2(40)  not null,
  BH0001 varchar2(40),
  BH0002 varchar2(40),
  MC0000 varchar2(1000),
  BZ0000 varchar2(400),
  YXBZ00 varchar2(1),                  -- '1' valid
  LBBZ00 varchar2(1),                  -- '0' offered in the settings' pick lists
  XSXH00 numeric,                      -- display order
  PYSM00 varchar2(50),
  WBSM00 varchar2(50),
  primary key (ZDMC00, BH0000)
);
