-- What the outpatient dispensing run writes beside the prescription states: the department collection
-- number of a dispensing, the day of each queue row, and the patient's own share per prescription line.

alter table YF_MZCF00 add column LYDH00 varchar2(20);   -- department collection number, empty otherwise

-- The queue number FYDLXH counts per pharmacy and day of queueing.
alter table YF_CFDL00 add column PDRQ00 varchar2(8);
alter table YF_CFDL00 add column PDSJ00 varchar2(8);
create index YF_CFDL00_DAY on YF_CFDL00 (YFBMBH, PDRQ00);

-- A line's own share as the pricing window shows it: the line amount (the charge desk's, else price x
-- quantity rounded by the line rounding settings) times the self-pay ratio (none: the whole amount),
-- rounded the same way. Settings: YF_CFMXJE_CZFS mode (0 half up, 1 up), YF_CFMXJE_SRWS digits.
create or replace function SF_YF_CFMXZFJE(P_LSDJ00 numeric, P_YPZSL0 numeric, P_HJJE00 numeric, P_ZFBL00 numeric)
returns numeric
language plpgsql stable as $$
declare
  v_mode numeric := 0;
  v_digits numeric := 2;
  v_text varchar;
begin
  select trim(VALUE0) into v_text from XT_XTCS00 where NAME00 = 'YF_CFMXJE_CZFS';
  if v_text ~ '^[0-9]+$' then
    v_mode := v_text::numeric;
  end if;
  select trim(VALUE0) into v_text from XT_XTCS00 where NAME00 = 'YF_CFMXJE_SRWS';
  if v_text ~ '^[0-9]+$' then
    v_digits := least(v_text::numeric, 4);
  end if;
  return SF_YF_EXROUND(
    round(coalesce(P_HJJE00, SF_YF_EXROUND(round(coalesce(P_LSDJ00, 0) * coalesce(P_YPZSL0, 0), 4), v_mode, v_digits))
          * coalesce(P_ZFBL00, 1), 4),
    v_mode, v_digits);
end
$$;

-- The patient's own share of each line that is dispensed (lines brought by the patient are not charged):
-- what the charge desk wrote, else the share the pricing window shows.
create view VW_SF_CFMX00 as
  select m.CFLSH0, m.CFID00, m.YPNM00, m.YPMC00, m.YPZSL0, m.LSDJ00, m.HJJE00,
         cast(coalesce(m.ZFJE00, SF_YF_CFMXZFJE(m.LSDJ00, m.YPZSL0, m.HJJE00, m.ZFBL00)) as numeric) ZFJE00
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
