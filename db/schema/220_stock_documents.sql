-- Stock documents of the pharmacies with the drug store and with departments: stock-outs (also
-- unit-dose dispensing sheets and borrow slips), stock-ins, requisitions, the store's receipts of
-- returns and price changes. A line's quantity is in its unit (...DW00); ZHL000 converts the unit to
-- dose units. Prices on lines are per line unit.

create table YF_YPCKD0 (
  CKDH00 varchar2(20) not null primary key,
  YFBMBH numeric      not null,        -- issuing pharmacy
  CKBMBH numeric,                      -- receiver: a department, a supplier, 88888 for a loss
  CKLXBH varchar2(4),                  -- BM_YFCKLX
  CZY000 numeric,
  CKZT00 varchar2(1)  default '0',     -- '0' entered, '1' confirmed
  SRRQ00 varchar2(8),
  SRSJ00 varchar2(8),
  LYR000 numeric,                      -- receiving person, -1 none
  LYQRRQ varchar2(8),
  LYQRSJ varchar2(8),
  QRR000 numeric,
  QRRQ00 varchar2(8),
  QRSJ00 varchar2(8),
  SFR000 numeric,                      -- review
  SHRQ00 varchar2(8),
  SHSJ00 varchar2(8),
  -- unit-dose sheets: '0' to prepare, '1' to check, '2' to hand out, '3' collected, '4' returned
  DJZT00 varchar2(1),
  TJR000 numeric,
  TJRQ00 varchar2(8),
  TJSJ00 varchar2(8),
  HDR000 numeric,
  HDRQ00 varchar2(8),
  HDSJ00 varchar2(8),
  FYR000 numeric,
  FYRQ00 varchar2(8),
  FYSJ00 varchar2(8),
  FYDLXH numeric,
  BYTJID numeric,                      -- dispensing condition set of a sheet
  DYCS00 numeric,
  -- borrow slips
  JYR000 numeric,
  JYSFYK varchar2(1),                  -- '1' stock held for the slip
  JYSFGH varchar2(1),                  -- 'N' open, 'Y' given back
  HYR000 numeric,
  HYRQ00 varchar2(8),
  HYSJ00 varchar2(8),
  KSHYDH varchar2(20),                 -- the summary stock-in that settled it
  BZ0000 varchar2(400)
);
create index YF_YPCKD0_YFBMBH on YF_YPCKD0 (YFBMBH, CKZT00);

create table YF_YPCKMX (
  YPCKPC numeric      not null primary key,
  CKDH00 varchar2(20) not null,
  YPQLPC numeric,                      -- requisition line
  YPNM00 numeric,
  YPMC00 varchar2(200),
  YPGG00 varchar2(100),
  CKDW00 varchar2(20),
  ZHL000 numeric,
  CKSL00 numeric,
  GJDJ00 numeric,
  LSDJ00 numeric,
  PFDJ00 numeric,
  CKJE00 numeric,
  YKRKPC numeric,                      -- store batch, 0 none
  SCPH00 varchar2(50),                 -- batch number
  YPSXRQ varchar2(10),                 -- expiry
  CXBZ00 varchar2(1)  default 'Z',
  CXCKPC numeric,                      -- the line this one reverses
  JYSYSL numeric,                      -- borrowed quantity still out; 0 settles the line
  ZHGHSL numeric,                      -- given back by the summary give-back
  BZ0000 varchar2(400)
);
create index YF_YPCKMX_CKDH00 on YF_YPCKMX (CKDH00);
create sequence SQ_YF_YPCKMX_YPCKPC start with 100000;

create table YF_YPRKD0 (
  RKDH00 varchar2(20) not null primary key,
  YFBMBH numeric      not null,
  RKBMBH numeric,                      -- source (VW_YF_YPGHDW)
  RKLXBH varchar2(4),                  -- BM_YFRKLX
  RKZT00 varchar2(1)  default '0',     -- '0' entered, '1' confirmed, '4' sent back
  CZY000 numeric,
  RKRQ00 varchar2(8),
  RKSJ00 varchar2(8),
  LYR000 numeric,                      -- -1 none
  YPQLDH varchar2(20),                 -- linked requisition, transfer stock-out or borrow slip
  QRR000 numeric,
  QRRQ00 varchar2(8),
  QRSJ00 varchar2(8),
  BZ0000 varchar2(400)
);

create table YF_YPRKMX (
  YPRKPC numeric      not null primary key,
  RKDH00 varchar2(20) not null,
  YPNM00 numeric,
  YPMC00 varchar2(200),
  YPGG00 varchar2(100),
  RKSL00 numeric,
  RKDW00 varchar2(20),
  ZHL000 numeric,
  GJDJ00 numeric,
  LSDJ00 numeric,
  PFDJ00 numeric,
  SCPH00 varchar2(50),
  YPSXRQ varchar2(10),
  YKRKPC numeric,
  KSJYDH varchar2(20),                 -- borrow slip of a summary give-back line
  YPCKPC numeric,                      -- the stock-out line it receives (a transfer) or gives back (a borrowing)
  CXBZ00 varchar2(1)  default 'Z',
  BZ0000 varchar2(400)
);
create index YF_YPRKMX_RKDH00 on YF_YPRKMX (RKDH00);
create sequence SQ_YF_YPRKMX_YPRKPC start with 100000;

create table YK_YPQLD0 (
  YPQLDH varchar2(20) not null primary key,
  YKBMBH numeric,                      -- supplying store, -1 none chosen yet
  CKQXBH numeric,                      -- requesting department
  CKLXBH varchar2(4),                  -- '05' an entered requisition, '01' from a drug-store department
  CZYBH0 numeric,
  LYRBH0 numeric,                      -- receiver
  QLRQ00 varchar2(8),
  QLSJ00 varchar2(8),
  -- '3' new or taken back -> '0' sent -> '1' delivered by the supplier -> '2' received; '5' void
  QLZT00 varchar2(1),
  SFSH00 varchar2(1),
  SFYJD0 varchar2(1),                  -- 'Y' accepted by the supplier: can no longer be taken back
  QRRQ00 varchar2(8),
  QRSJ00 varchar2(8),
  QRRBH0 numeric,
  SHRQ00 varchar2(8),
  SHSJ00 varchar2(8),
  LYFS00 varchar2(2),
  ZKJE00 numeric,
  CKDH00 varchar2(20),                 -- the supplier's stock-out
  RKDH00 varchar2(20),
  BZ0000 varchar2(400)
);

-- Requested and issued quantities QLSL00/SFSL00 in QLDW00, remainders JLQLSL/JLSFSL in JLQLDW.
create table YK_YPQLMX (
  YPQLPC numeric      not null primary key,
  YPQLDH varchar2(20) not null,
  YPNM00 numeric,
  YPMC00 varchar2(200),
  YPGG00 varchar2(100),
  BZGG00 varchar2(100),
  QLDW00 varchar2(20),
  QLSL00 numeric,
  SFSL00 numeric,
  JLQLDW varchar2(20),
  JLQLSL numeric,
  JLSFSL numeric,
  ZHL000 numeric,
  JLZHL0 numeric,
  QLDJ00 numeric,                      -- retail
  GJDJ00 numeric,
  PFDJ00 numeric,
  SYHL00 numeric,                      -- last period's use
  CXBZ00 varchar2(1)  default 'Z',
  BZ0000 varchar2(400)
);
create index YK_YPQLMX_YPQLDH on YK_YPQLMX (YPQLDH);
create sequence SQ_YK_YPQLMX_YPQLPC start with 100000;

-- Store receipts; a pharmacy's return to the store is RKLXBH '06'.
create table YK_YPRKD0 (
  RKDH00 varchar2(20) not null primary key,
  YKBMBH numeric,                      -- store
  GHDWNM numeric,                      -- returning pharmacy (or supplier)
  RKLXBH varchar2(4),
  CZYBH0 numeric,
  JHRQ00 varchar2(8),
  JHSJ00 varchar2(8),
  ZDFCF0 varchar2(1),
  -- '0' entered, '4'/'5' entered and awaiting confirmation, '3' confirmed by the pharmacy,
  -- '2' confirmed by the store
  RKZT00 varchar2(1),
  QRRQ00 varchar2(8),
  QRSJ00 varchar2(8),
  QRRBH0 numeric,
  XMID00 numeric,
  GCBZID numeric,
  BZ0000 varchar2(400)                 -- the linked stock-out
);

create table YK_YPRKMX (
  YPRKPC numeric      not null primary key,  -- the store batch
  RKDH00 varchar2(20) not null,
  FPH000 varchar2(40),
  FPFLH0 varchar2(40),
  YPNM00 numeric,
  YPMC00 varchar2(200),
  YPGG00 varchar2(100),
  RKDW00 varchar2(20),
  ZHL000 numeric,
  RKSL00 numeric,
  JLRKDW varchar2(20),
  JLZHL0 numeric,
  JLRKSL numeric,
  FPGJDJ numeric,
  KL0000 numeric,
  LSDJ00 numeric,
  PFDJ00 numeric,
  GJDJ00 numeric,
  GJJE00 numeric,
  PCKCSL numeric,
  SCPH00 varchar2(50),
  SCRQ00 varchar2(10),
  YPSXRQ varchar2(10),
  XXLSDJ numeric,
  YPTHPC numeric,                      -- the store batch returned
  CXRKPC numeric,
  SCCJBH varchar2(20),
  SCCJZW varchar2(200),
  CFWZBH varchar2(20),
  CFWZMC varchar2(100),
  SFZBYP varchar2(1),
  YGJDJ0 numeric,
  BHID00 numeric,
  BH0000 varchar2(40),
  CXBZ00 varchar2(1)  default 'Z',
  BZ0000 varchar2(400)
);
create index YK_YPRKMX_RKDH00 on YK_YPRKMX (RKDH00);
create sequence SQ_YK_YPRKMX_YPRKPC start with 100000;

create table YK_YPTJ00 (
  YPTJPC varchar2(20) not null primary key,
  YKBMBH numeric,                      -- entering department
  CZYBH0 numeric,
  BZ0000 varchar2(400),                -- basis of the change
  TJRQ00 varchar2(8),
  TJSJ00 varchar2(8),
  SFQR00 varchar2(1)  default 'N',     -- 'N' open, 'Y' confirmed
  QRRQ00 varchar2(8),
  QRSJ00 varchar2(8)
);

-- One line per drug and department; YXBMBH 0 for lines as entered.
create table YK_YPTJMX (
  TJMXPC numeric      not null primary key,
  YPTJPC varchar2(20) not null,
  YXBMBH numeric,
  YPNM00 numeric,
  YPMC00 varchar2(200),
  YPGG00 varchar2(100),
  TJDW00 varchar2(20),
  ZHL000 numeric,
  ZMKC00 numeric,                      -- book stock
  SJKC00 numeric,                      -- actual stock
  KL0000 numeric,
  YPFDJ0 numeric,                      -- old and new wholesale
  XPFDJ0 numeric,
  GJPJDJ numeric,
  YLSDJ0 numeric,                      -- old and new retail
  XLSDJ0 numeric,
  SFQR00 varchar2(1)  default 'N',
  QRRQ00 varchar2(8),
  QRSJ00 varchar2(8),
  QRRBH0 numeric,
  BZ0000 varchar2(400)
);
create index YK_YPTJMX_YPTJPC on YK_YPTJMX (YPTJPC);
create sequence SQ_YK_YPTJMX_TJMXPC start with 100000;
