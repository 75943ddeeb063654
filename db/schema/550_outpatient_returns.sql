-- Outpatient returns: a return prescription's lines name the source line they give back, so that a
-- completed return raises exactly that line's returned quantity.
alter table YF_MZCFMX add column if not exists BCCFID numeric;   -- on a return line ('-'): the source line

-- Notes about a drug the pharmacist confirms before taking it back (kind '3'), one per drug and kind.
create table YF_YPJCXX (
  YPNM00 numeric       not null,
  JCLX00 varchar2(2)   not null,
  JCXX00 varchar2(400) not null,
  primary key (YPNM00, JCLX00)
);
