-- Reference data the drug tree, the identity-document combo and the start-up flags read.
-- Generic names of drugs and materials (BM_YD0000.TYMBH0) with the category group (YXFLM0) they are
-- filed under in the drug structure tree; a scanned barcode or regulatory code is located through it.
create table if not exists BM_YPTYM0 (
  TYMBH0 varchar2(20) not null primary key,
  YPTYM0 varchar2(200),
  YXFLM0 varchar2(20)
);

-- Whether a department's patients must be registered before they are served ('1'), read once at start.
alter table BM_BMBM00 add column if not exists SFBZDJ varchar2(1) default '0';

-- The kinds of identity documents each insurance interface kind accepts (BH0000 the code sent).
create table if not exists BM_SFRZLX (
  YBJKLX varchar2(10) not null,
  BH0000 varchar2(10) not null,
  MC0000 varchar2(50),
  XSXH00 numeric,
  primary key (YBJKLX, BH0000)
);
create or replace view VW_BM_SFRZLX as select BH0000, MC0000, YBJKLX, XSXH00 from BM_SFRZLX;
