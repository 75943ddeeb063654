-- Document numbers and the character table of the wubi code.

-- One sequence per number kind: a number drawn is never handed out again, also when the drawing
-- transaction rolls back, and two workstations drawing at once never get the same one.
create sequence SQ_YF_MZCF00_CFLSH0;     -- "MZYF_MZCFH" outpatient prescriptions
create sequence SQ_YF_ZYCF00_CFLSH0;     -- "ZYYF_ZYCFH" inpatient prescriptions
create sequence SQ_YF_YPRKD0_RKDH00;     -- "YFYPRKDH" pharmacy stock-in
create sequence SQ_YF_YPCKD0_CKDH00;     -- "YF_CKDH00" pharmacy stock-out, borrowing slips, unit-dose sheets
create sequence SQ_YK_YPRKD0_RKDH00;     -- "YKRKDH" store receipts (returns to the store, write-offs)
create sequence SQ_YK_YPQLD0_YPQLDH;     -- "YKYPQLDH" requisitions to a store
create sequence SQ_YK_YPTJ00_YPTJPC;     -- "YKYPTJDH" price-change batches

-- The wubi code of a character: its first key. Filled by the site with its character table.
create table XT_HZWBM0 (
  HZ0000 varchar2(4) not null primary key,   -- one character (bytes of UTF-8)
  WBM000 varchar2(8) not null
);
