-- The pharmacy stock ledger and the views the print templates of the store documents read.

-- One row per document, pharmacy, drug and store batch as a movement is booked. GJSLJE/GJFCJE: the
-- purchase-price gain on the quantity in stock and on the quantity out (price changes). A stock movement
-- books one entry per batch moved (yf_stock_move): SL0000 signed in dose units, LSSLJE its retail amount.
create table YF_YPMXZ0 (
  MXZID0 numeric      not null primary key,
  DJH000 varchar2(20) not null,        -- the document
  YFBMBH numeric      not null,
  YPNM00 numeric      not null,
  YKRKPC numeric,
  KCLSH0 numeric,                      -- the batch (YF_PCKCMX)
  DJMXID numeric,                      -- the document line
  JZRQ00 varchar2(8),                  -- booking date
  JZSJ00 varchar2(8),
  JZXZ00 varchar2(1),                  -- 'R' stock-in, 'C' stock-out, 'T' price change
  ZY0000 varchar2(200),
  RCLXBH varchar2(4),                  -- movement type (YF_KCBDLX for stock movements)
  RCLXMC varchar2(50),
  SL0000 numeric,
  GJSLJE numeric,
  GJFCJE numeric,
  LSSLJE numeric,
  CZY000 numeric,
  SHRQ00 varchar2(8),
  SHSJ00 varchar2(8)
);
create index YF_YPMXZ0_DJH000 on YF_YPMXZ0 (DJH000, YFBMBH);
create sequence SQ_YF_YPMXZ0_MXZID0 start with 100000;

-- The store's stock ledger, the same entries per store batch (YPRKPC, with its batch number and expiry).
create table YK_YPMXZ0 (
  MXZID0 numeric      not null primary key,
  DJH000 varchar2(20) not null,
  YKBMBH numeric      not null,
  YPNM00 numeric      not null,
  YPRKPC numeric,
  KCLSH0 numeric,                      -- the batch (YK_PCKCMX)
  DJMXID numeric,
  SCPH00 varchar2(50),
  YPSXRQ varchar2(10),
  JZRQ00 varchar2(8),
  JZSJ00 varchar2(8),
  JZXZ00 varchar2(1),
  ZY0000 varchar2(200),
  RCLXBH varchar2(4),
  RCLXMC varchar2(50),
  SL0000 numeric,
  LSSLJE numeric,
  CZY000 numeric
);
create index YK_YPMXZ0_DJH000 on YK_YPMXZ0 (DJH000, YKBMBH);
create index YK_YPMXZ0_YPRKPC on YK_YPMXZ0 (YPRKPC);
create sequence SQ_YK_YPMXZ0_MXZID0 start with 100000;

-- Requisitions to the store.
create view VW_YF_QLDZDY_MSQL as
  select R.YPQLDH, R.QLRQ00, R.QRRQ00, R.YKBMBH, M.BMMC00 YKBMMC, R.CKQXBH, Q.BMMC00 QLBMMC,
         G.ZWXM00 LYRXM0, R.BZ0000
  from YK_YPQLD0 R
  left join BM_BMBM00 M on M.BMBH00 = R.YKBMBH
  left join BM_BMBM00 Q on Q.BMBH00 = R.CKQXBH
  left join BM_YGBM00 G on G.YGBH00 = R.LYRBH0;

create view VW_YF_QLDZDY_DSQL as
  select X.YPQLDH, X.YPQLPC, X.YPMC00, X.YPGG00, X.QLDW00, X.QLSL00, X.SFSL00, X.QLDJ00, X.GJDJ00,
         round(X.SFSL00 * X.QLDJ00, 2) C_QLJE, round(X.SFSL00 * X.GJDJ00, 2) C_GJJE, X.BZ0000
  from YK_YPQLMX X;

-- Returns to the store, as the store received them.
create view VW_YF_YPTKD_MSQL as
  select D.RKDH00, D.JHRQ00, D.QRRQ00, D.YKBMBH, H.BMMC00 YKBMMC, D.GHDWNM, T.BMMC00 THBMMC, D.BZ0000
  from YK_YPRKD0 D
  left join BM_BMBM00 H on H.BMBH00 = D.YKBMBH
  left join BM_BMBM00 T on T.BMBH00 = D.GHDWNM;

create view VW_YF_YPTKD_DSQL as
  select X.RKDH00, X.YPRKPC, X.YPMC00, X.YPGG00, X.RKDW00, X.RKSL00, X.FPGJDJ, X.GJDJ00, X.GJJE00, X.LSDJ00,
         round(X.RKSL00 * X.LSDJ00, 2) LSJE00, X.SCPH00, X.YPSXRQ, X.BZ0000
  from YK_YPRKMX X;

-- Pharmacy stock-outs.
create view VW_YF_YPCKDMX_MSQL as
  select R.CKDH00, R.YFBMBH, Y.BMMC00 YFBMMC, R.CKBMBH, G.BMMC00 CRBMMC, L.CKLXMC, R.SRRQ00, R.QRRQ00,
         C.ZWXM00 CZYXM0, R.BZ0000
  from YF_YPCKD0 R
  left join BM_BMBM00 Y on Y.BMBH00 = R.YFBMBH
  left join VW_YF_YPCKFX G on G.BMBH00 = R.CKBMBH
  left join BM_YFCKLX L on L.CKLXBH = R.CKLXBH
  left join BM_YGBM00 C on C.YGBH00 = R.CZY000;

create view VW_YF_YPCKDMX_DSQL as
  select X.CKDH00, X.YPCKPC, X.YPMC00, X.YPGG00, X.CKDW00, X.CKSL00, X.GJDJ00, X.LSDJ00,
         round(X.CKSL00 * X.LSDJ00, 2) LSJE00, round(X.CKSL00 * X.GJDJ00, 2) GJJE00, X.SCPH00, X.YPSXRQ, X.BZ0000
  from YF_YPCKMX X;

-- Pharmacy stock-ins.
create view VW_YF_YPRKDMX_MSQL as
  select R.RKDH00, R.YFBMBH, Y.BMMC00 YFBMMC, R.RKBMBH, G.BMMC00 GHDWMC, L.RKLXMC, R.RKRQ00, R.QRRQ00,
         C.ZWXM00 CZYXM0, R.BZ0000
  from YF_YPRKD0 R
  left join BM_BMBM00 Y on Y.BMBH00 = R.YFBMBH
  left join VW_YF_YPGHDW G on G.BMBH00 = R.RKBMBH
  left join BM_YFRKLX L on L.RKLXBH = R.RKLXBH
  left join BM_YGBM00 C on C.YGBH00 = R.CZY000;

create view VW_YF_YPRKDMX_DSQL as
  select X.RKDH00, X.YPRKPC, X.YPMC00, X.YPGG00, X.RKDW00, X.RKSL00, X.GJDJ00, X.LSDJ00,
         round(X.RKSL00 * X.LSDJ00, 2) LSJE00, round(X.RKSL00 * X.GJDJ00, 2) GJJE00, X.SCPH00, X.YPSXRQ, X.BZ0000
  from YF_YPRKMX X;

-- Losses: stock-outs to the loss receiver 88888.
create view VW_YF_BSD_MSQL as
  select R.CKDH00, R.YFBMBH, R.SRRQ00, R.QRRQ00, C.ZWXM00 CZYXM0, R.BZ0000
  from YF_YPCKD0 R
  left join BM_YGBM00 C on C.YGBH00 = R.CZY000
  where R.CKBMBH = 88888;

create view VW_YF_BSD_DSQL as
  select X.CKDH00, X.YPCKPC, X.YPMC00, X.YPGG00, X.CKDW00, X.CKSL00, X.GJDJ00, X.LSDJ00,
         round(X.CKSL00 * X.LSDJ00, 2) C_LSJE, round(X.CKSL00 * X.GJDJ00, 2) C_GJJE,
         round(X.CKSL00 * X.LSDJ00, 2) - round(X.CKSL00 * X.GJDJ00, 2) C_JXCJ, X.BZ0000
  from YF_YPCKMX X;

-- The discount of a return the store received, shown with its lines.
alter table YK_YPRKD0 add column ZKJE00 numeric;
