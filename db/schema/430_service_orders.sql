-- Outpatient accounts and the price lines of service orders, shared by the dispensing and pricing windows.

-- A patient's prepaid account per fee kind; kind '1' is the one account the pharmacy reads, checks and
-- charges: prescriptions, service fees and the prepaid card's payments all go through its row.
create table SF_BRZHXX (
  BRID00 numeric      not null,
  JFLBID varchar2(4)  not null,
  XJYE00 numeric      not null default 0,  -- cash balance
  MSTYE0 numeric      not null default 0,  -- of it, what the one-card paid in and no charge has taken yet
  primary key (BRID00, JFLBID)
);

-- The order's time of day beside its date.
alter table YJ_YW0000 add column KDSJ00 varchar2(8);
alter table YJ_YW0000 add column LRXM00 varchar2(50);   -- who entered the order
alter table YJ_YW0000 add column ZLXMJC varchar2(100);  -- short name of the service item
alter table YJ_YW0000 add column ZXKS00 numeric;        -- department that carried it out
alter table YJ_YW0000 add column ZXRQ00 varchar2(8);

-- Price lines of a service order; ZFJE00 is the patient's own share.
create table YJ_YWJJ00 (
  YJDJH0 numeric      not null,
  XH0000 numeric      not null default 1,
  XMBH00 varchar2(20),
  XMMC00 varchar2(100),
  DJ0000 numeric,
  SL0000 numeric,
  JE0000 numeric,
  ZFJE00 numeric,
  primary key (YJDJH0, XH0000)
);

-- Charge documents of service orders.
create sequence SQ_YJ_YW0000_SFDJH0;
