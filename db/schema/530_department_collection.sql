-- The department collection dispensing window: drug aliases shown with a line, the skin-test state of a
-- prescription.

create table if not exists BM_YPBM00 (
  YPNM00 numeric      not null,
  BMMC00 varchar2(100) not null        -- another name of the drug
);
create index if not exists BM_YPBM00_YPNM00 on BM_YPBM00 (YPNM00);

-- '0' no skin test, '1' needs one, '2' failed: not to be dispensed, '3' passed.
alter table YF_MZCF00 add column if not exists PSZT00 varchar2(1);
