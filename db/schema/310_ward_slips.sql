-- What the ward slips read: the times of a request line's frequency and the views the slip templates
-- are filled from (one row of a master view gives one page set, its lines come from the detail view).

alter table YF_YZYPSQ add column PCSJ00 varchar2(100);  -- times of the frequency, e.g. '8-12-16'

-- Injection lines of the dispensing sheets (HZBZ00 0) and their documents and patients.
create view VW_YF_ZDYZJLYD_DSQL as
  select Y.CKDH00, Y.YFBMBH, Y.BQBMBH, Y.ZYID00, Y.ZYH000, Y.BRXM00, Y.CH0000, Y.YPQLPC, Y.YPNM00, Y.YPMC00,
         Y.YPGG00, Y.QLDW00, Y.YPZSL0, Y.LSDJ00, round(Y.YPZSL0 * Y.LSDJ00, 2) JE0000, Y.PCMC00, Y.CLBZ00,
         Y.CXBZ00, Y.SRRQ00, Y.FYRQ00
  from YF_YZYPSQ Y
  where Y.HZBZ00 = 0;

create view VW_YF_ZDYZJLYD_MSQL as
  select Y.CKDH00, Y.YFBMBH, cast(max(P.BMMC00) as varchar2(100)) YFMC00, Y.BQBMBH,
         cast(max(W.BMMC00) as varchar2(100)) BQMC00, cast(max(Y.FYRQ00) as varchar2(8)) FYRQ00
  from YF_YZYPSQ Y
  left join BM_BMBM00 P on P.BMBH00 = Y.YFBMBH
  left join BM_BMBM00 W on W.BMBH00 = Y.BQBMBH
  where Y.HZBZ00 = 0 and Y.CKDH00 is not null
  group by Y.CKDH00, Y.YFBMBH, Y.BQBMBH;

create view vw_yf_zdyzjlydbyfzj_msql as
  select Y.CKDH00, Y.ZYID00, cast(max(Y.ZYH000) as varchar2(20)) ZYH000, cast(max(Y.BRXM00) as varchar2(50)) BRXM00,
         cast(max(Y.CH0000) as varchar2(20)) CH0000, Y.BQBMBH,
         cast(max(W.BMMC00) as varchar2(100)) BQMC00, cast(max(Y.FYRQ00) as varchar2(8)) FYRQ00
  from YF_YZYPSQ Y
  left join BM_BMBM00 W on W.BMBH00 = Y.BQBMBH
  where Y.HZBZ00 = 0 and Y.CKDH00 is not null
  group by Y.CKDH00, Y.ZYID00, Y.BQBMBH;

create view vw_yf_zdyzjlydbyfzj_dsql as
  select * from VW_YF_ZDYZJLYD_DSQL;

-- Oral request lines (HZBZ00 1) for the oral medication cards: one master row per line, the card keeps
-- the patient's line reviewed last.
create view VW_YF_KFYKZDYST_MSQL as
  select Y.YPQLPC, Y.CKDH00, Y.ZYID00, Y.ZYH000, Y.BRXM00, Y.CH0000, B.XB0000, B.CSRQ00, Y.BQBMBH,
         W.BMMC00 BQMC00, Y.YFBMBH, Y.QLZT00, Y.HZBZ00, Y.THBZ00, Y.FYBZ00, Y.SHRQ00, Y.SHSJ00, Y.SRRQ00,
         Y.FYRQ00
  from YF_YZYPSQ Y
  left join ZY_BRXXB0 B on B.ZYID00 = Y.ZYID00
  left join BM_BMBM00 W on W.BMBH00 = Y.BQBMBH
  where Y.HZBZ00 = 1;

create view vw_yf_kfykzdyst_dsql as
  select Y.YPQLPC, Y.CKDH00, Y.ZYID00, Y.BQBMBH, Y.YFBMBH, Y.QLZT00, Y.HZBZ00, Y.THBZ00, Y.FYBZ00, Y.CXBZ00,
         Y.CLBZ00, Y.SRRQ00, Y.FYRQ00, Y.YPMC00, Y.YPGG00,
         cast(concat(trim_scale(Y.CSL000), Y.JLDW00) as varchar2(60)) DJL000, Y.PCMC00, Y.PCSJ00, Y.YPZSL0, Y.QLDW00,
         cast(concat(trim(Y.YPYFMC), trim(Y.XMYFMC)) as varchar2(200)) YYFF00
  from YF_YZYPSQ Y
  where Y.HZBZ00 = 1;

-- Request lines of the custom collection slips with the keys of their page sets (patient, doctor,
-- dispensing class of the drug, drug class, extraction date).
create view VW_YF_ZDYKFLYD_DSQL as
  select Y.YPQLPC, Y.CKDH00, Y.BQBMBH, W.BMMC00 BQMC00, Y.YFBMBH, P.BMMC00 YFMC00, Y.ZYID00, Y.ZYH000,
         Y.BRXM00, Y.CH0000, nvl(Y.YSGZH0, 0) YSGZH0,
         (select G.ZWXM00 from BM_YGBM00 G where G.YGBH00 = Y.YSGZH0) YSXM00, nvl(D.BYFL00, '0') BYFL00,
         Y.YPDLBH, Y.SRRQ00, Y.QLZT00, Y.HZBZ00, Y.THBZ00, Y.FYBZ00, Y.CXBZ00, Y.YPMC00, Y.YPGG00, Y.YPZSL0,
         Y.QLDW00, Y.LSDJ00, round(Y.YPZSL0 * Y.LSDJ00, 2) JE0000, Y.PCMC00,
         cast(concat(trim_scale(Y.CSL000), Y.JLDW00) as varchar2(60)) DJL000,
         cast(concat(trim(Y.YPYFMC), trim(Y.XMYFMC)) as varchar2(200)) YYFF00
  from YF_YZYPSQ Y
  left join BM_YD0000 D on D.YPNM00 = Y.YPNM00
  left join BM_BMBM00 W on W.BMBH00 = Y.BQBMBH
  left join BM_BMBM00 P on P.BMBH00 = Y.YFBMBH;

create view VW_YF_ZDYKFLYD_MSQL as
  select distinct CKDH00, BQBMBH, BQMC00, YFBMBH, YFMC00, ZYID00, ZYH000, BRXM00, CH0000, YSGZH0, YSXM00,
         BYFL00, YPDLBH, SRRQ00
  from VW_YF_ZDYKFLYD_DSQL;

create view VW_YF_ZDYKFLYDTitle_MSQL as
  select distinct CKDH00, BQBMBH, BQMC00, YFBMBH, YFMC00
  from VW_YF_ZDYKFLYD_DSQL;

-- Lines of a borrowing document.
create view VW_YF_YPJYCX as
  select X.CKDH00, X.YPCKPC, X.YPNM00, X.YPMC00, X.YPGG00, X.CKDW00, X.CKSL00, X.LSDJ00,
         round(X.CKSL00 * X.LSDJ00, 2) LSJE00, X.JYSYSL, X.SCPH00, X.YPSXRQ
  from YF_YPCKMX X;
