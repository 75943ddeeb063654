-- The charging desk's documents as the pharmacy reads them (the desk itself is another module): the
-- settlement with its receipt number, the patient's charges per charge document, and how each charge
-- document was paid. Returns give back the one-card part of the source's documents.

create table SF_JZB000 (
  JZID00 numeric      not null primary key,
  PJH000 varchar2(20) not null,       -- receipt number
  BRID00 numeric,
  JZRQ00 varchar2(8),
  JE0000 numeric      not null default 0,
  CZYXM0 varchar2(50)
);
create index SF_JZB000_PJH000 on SF_JZB000 (PJH000);

create table SF_BRFY00 (
  BRID00 numeric,
  DJH000 varchar2(20) not null,       -- charge document
  JZID00 numeric,                     -- its settlement
  JE0000 numeric      not null default 0
);
create index SF_BRFY00_DJH000 on SF_BRFY00 (DJH000);

-- One row a payment part of a charge document. DJLX00 '2' is the one-card part: MSTZF0 is what the
-- prepaid card paid (negative on a return's document), YKTID0 the card account it came from.
create table SF_DJZFFS (
  DJH000 varchar2(20) not null,
  DJLX00 varchar2(2)  not null,
  BRID00 numeric,
  YKTID0 varchar2(40),
  ZFJE00 numeric      not null default 0,
  MSTZF0 numeric      not null default 0
);
create index SF_DJZFFS_DJH000 on SF_DJZFFS (DJH000);

-- Charge documents drawn by the pharmacy (a return's refund document).
create sequence SQ_SF_DJH000 start with 900001;
