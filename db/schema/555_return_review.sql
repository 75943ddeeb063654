-- Review and cancel of outpatient returns: who reviewed a return, the prescription a department order
-- points to and the charge state of the order, the one-card refunds the card library could not make,
-- and the tips shown after a review.

alter table YF_MZCF00 add column if not exists TYSHR0 numeric;        -- reviewer of a return
alter table YF_MZCF00 add column if not exists TYSHRQ varchar2(8);    -- review date and time
alter table YF_MZCF00 add column if not exists TYSHSJ varchar2(8);
alter table YF_MZCF00 add column if not exists TYCXR0 numeric;        -- who cancelled a completed return
alter table YF_MZCF00 add column if not exists TYCXRQ varchar2(8);
alter table YF_MZCF00 add column if not exists TYCXSJ varchar2(8);

alter table YJ_YW0000 add column if not exists ZLDCCF varchar2(20);   -- the prescription the order points to
-- Charge state of the order: '0' unpaid, '1' paid, '2' refund asked for, '3' refunded.
alter table YJ_YW0000 add column if not exists SFZT00 varchar2(1);

-- Department orders with the name of their charge state.
create or replace view VW_YJ_YW0000 as
  select a.YJDJH0, a.ZLXMID, a.BRID00, a.BRXM00, a.XMZT00, a.ZYHGHH, a.ZYGHID, a.MZZYBZ, a.KDKSBH, a.YJKSBH,
         a.KDRQ00, a.KDSJ00, a.SFDJH0, a.SFZT00,
         cast(case a.SFZT00 when '0' then '未收费' when '1' then '已收费' when '2' then '申请退费'
                            when '3' then '已退费' end as varchar2(20)) sfztmc,
         a.ZLDCCF
  from YJ_YW0000 a;

-- One row a charge document whose one-card part the card library did not give back: the charge desk
-- refunds it later (CLBZ00 '0' waiting, '1' done). JE0000 is the amount to give back.
create table SF_YBJSFHMST (
  ID0000 numeric      not null primary key,
  BRID00 numeric      not null,
  JZDH00 varchar2(20) not null,       -- charge document
  MZZYBZ varchar2(1)  not null,       -- '0' outpatient
  JE0000 numeric      not null,
  FLAG00 varchar2(2),
  CZY000 numeric,
  CZYKS0 numeric,
  DJRQ00 varchar2(8),
  DJSJ00 varchar2(8),
  CLBZ00 varchar2(1)  not null default '0'
);
create unique index SF_YBJSFHMST_DOC on SF_YBJSFHMST (JZDH00, BRID00, MZZYBZ);
create sequence SQ_SF_YBJSFHMST_ID0000 start with 1;

-- Tips the pharmacy shows after a return review: one for a patient, or one for everybody (BRID00 empty).
create table YF_YSFWTS (
  TSID00 numeric       not null primary key,
  BRID00 numeric,
  TSNR00 varchar2(400) not null,
  YXBZ00 varchar2(1)   not null default '1'   -- '1' in use
);

-- The one-card refund of a return's charge document, one row a card account, written and committed before
-- the card library is asked, so that no failure can make a second review pay it again. ZT0000 '0' asked
-- (whether the card got it is not known: the charge desk reconciles it), '1' paid, committed with the
-- review, '2' not paid by the library and handed to the charge desk (SF_YBJSFHMST).
create table YF_MZTYTF (
  CFLSH0 varchar2(20) not null,       -- the return
  DJH000 varchar2(20) not null,       -- its charge document
  YKTID0 varchar2(40),
  BRID00 numeric      not null,
  JE0000 numeric      not null,       -- the amount to give back to the card
  ZT0000 varchar2(1)  not null default '0',
  CZY000 numeric,
  DJRQ00 varchar2(8),
  DJSJ00 varchar2(8)
);
create unique index YF_MZTYTF_KEY on YF_MZTYTF (CFLSH0, DJH000, coalesce(YKTID0, ''));
