-- What the prescription and borrowing slips read besides the documents themselves.

-- Charge lines name the prescription they bill (BEIZHU) and their state (CXBZ00 'Z' valid).
alter table SF_FYMX00 add column BEIZHU varchar2(40), add column CXBZ00 varchar2(1) default 'Z';
alter table ZY_FYMX00 add column BEIZHU varchar2(40), add column CXBZ00 varchar2(1) default 'Z';

-- Patient facts a slip prints: case number and fee class, by its name in the dictionary (a class the
-- dictionary does not know shows its code).
create view VW_YF_BRJBXX as
  select b.BRID00, b.BRBLH0, b.XM0000 BRXM00, b.XB0000, b.CSRQ00, coalesce(f.MC0000, b.FBBH00) BRLBMC
  from BM_BRXXB0 b
  left join BM_TYZD00 f on f.ZDMC00 = '费别' and f.BH0000 = b.FBBH00;

-- Prescription numbers a print run reads: the session's own rows (stamped with its backend's pid and start,
-- db/schema/629_work_rows.sql), so one workstation's "delete from yf_cflsh0" never touches another's.
create table YF_CFLSH0_RUN (
  SESSPID numeric,
  SESSSTART numeric,                           -- the backend's start, seconds since 1970
  CFLSH0 varchar2(20) not null
);
create index YF_CFLSH0_RUN_SESSION on YF_CFLSH0_RUN (SESSPID, SESSSTART);
create view YF_CFLSH0 with (security_invoker = true) as
  select CFLSH0 from YF_CFLSH0_RUN
   where (SESSPID, SESSSTART) = (select s.pid, extract(epoch from s.started) from yf_this_session() s);

-- The English drug name some slips print.
alter table BM_YD0000 add column EYPMC0 varchar2(200);
