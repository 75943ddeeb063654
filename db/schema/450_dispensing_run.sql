-- What the outpatient dispensing run writes beside the prescription states: the department collection
-- number of a dispensing, the day of each queue row, and the patient's own share per prescription line.

alter table YF_MZCF00 add column LYDH00 varchar2(20);   -- department collection number, empty otherwise

-- The queue number FYDLXH counts per pharmacy and day of queueing.
alter table YF_CFDL00 add column PDRQ00 varchar2(8);
alter table YF_CFDL00 add column PDSJ00 varchar2(8);
create index YF_CFDL00_DAY on YF_CFDL00 (YFBMBH, PDRQ00);

-- The patient's own share of each line that is dispensed (lines brought by the patient are not charged).
create view VW_SF_CFMX00 as
  select m.CFLSH0, m.CFID00, m.YPNM00, m.YPMC00, m.YPZSL0, m.LSDJ00, m.HJJE00,
         cast(coalesce(m.ZFJE00, round(coalesce(m.HJJE00, 0) * coalesce(m.ZFBL00, 1), 2)) as numeric) ZFJE00
  from YF_MZCFMX m
  where coalesce(m.SFZBY0, 'N') = 'N';

-- Special diseases an insurance settlement class covers (names as the diagnoses write them).
create table if not exists BM_TSBZB0 (
  BH0000 varchar2(20),
  MC0000 varchar2(200),
  YBZXLB varchar2(4)
);

-- Which charge item (SFXMID, the fee line's XMBH00) a treatment item (ZLXMID) is billed as.
create table if not exists XT_ZLSFGX (
  ZLXMID numeric      not null,
  SFXMID varchar2(20) not null,
  primary key (ZLXMID, SFXMID)
);

-- A fee line billed from a service order carries the order (a decoction voucher is printed per order).
alter table SF_FYMX00 add column if not exists YJDJH0 numeric;
