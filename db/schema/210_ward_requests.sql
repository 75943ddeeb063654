-- Ward drug requests (one line per order line and extraction), the ward orders behind them and the
-- dispensing state of each ward at each pharmacy.

create table YF_YZYPSQ (
  YPQLPC numeric      not null primary key,
  ZYID00 numeric,
  ZYH000 varchar2(20),
  BRXM00 varchar2(50),
  CH0000 varchar2(20),                 -- bed
  BQBMBH numeric,                      -- ward
  DQKS00 numeric,
  SSKS00 numeric,
  YFBMBH numeric,                      -- pharmacy
  YZID00 numeric,                      -- order
  YZMXID numeric,                      -- order line
  TQDJH0 numeric,                      -- extraction number
  YYRQ00 varchar2(8),                  -- medication date
  CLBZ00 varchar2(1),                  -- '0' long-term, '1' short-term
  YZXZ00 varchar2(2),                  -- order kind: '1' surgery, '2' anaesthesia, '3' discharge medication
  YSGZH0 numeric,
  YPNM00 numeric,
  YPMC00 varchar2(200),
  YPGG00 varchar2(100),
  YPDLBH varchar2(1),
  LSDJ00 numeric,
  YPZSL0 numeric,                      -- in QLDW00
  QLDW00 varchar2(20),
  ZHL000 numeric,                      -- QLDW00 to dose units
  CSL000 numeric,
  JLDW00 varchar2(20),
  PCMC00 varchar2(50),
  YFSMMC varchar2(100),
  YPYFMC varchar2(100),
  ZJYFMC varchar2(100),
  XMYFMC varchar2(100),
  ZYTS00 numeric,
  ZYDJS0 numeric,
  HZBZ00 numeric,                      -- 1 oral, 0 injection (compared both quoted and bare)
  PSPC00 varchar2(30),                 -- IV-admixture batch
  TXM000 varchar2(50),                 -- label barcode
  FJFDJH varchar2(20),
  HJJE00 numeric,
  ZFJE00 numeric,
  DJH000 varchar2(20),
  -- '0'/'1' open (not charged / charged), '2' dispensed, '3' void, '4' collected by the ward,
  -- '5' returned, '6' refunded
  QLZT00 varchar2(1)  not null,
  CXBZ00 varchar2(1)  default 'Z',     -- 'Z' normal, '-' return request
  THBZ00 varchar2(1)  default '0',     -- '0' normal (only these are dispensed), '4' refused at review
  FYBZ00 varchar2(1)  default '0',     -- '1' taken by a dispensing window
  BYTJ00 varchar2(1)  default '0',     -- dispensing route
  ZBYBZ0 varchar2(1)  default '0',     -- '1' the patient's own drug, not dispensed
  SHR000 numeric,
  SHRQ00 varchar2(8)  default '20991231',  -- not reviewed yet
  SHSJ00 varchar2(20),                 -- while unreviewed the claim marker of a review window
  SHBZ00 varchar2(1),
  TSYS00 numeric,
  CKDH00 varchar2(20),                 -- dispensing sheet or collection slip
  FYR000 numeric,
  FYRQ00 varchar2(8),
  FYSJ00 varchar2(8),
  SRRQ00 varchar2(8),
  SRSJ00 varchar2(8),
  JZRQ00 varchar2(8),
  JZSJ00 varchar2(8),
  LYR000 numeric,
  LYCZY0 numeric,
  LYRQ00 varchar2(8),
  LYSJ00 varchar2(8),
  TJR000 numeric,
  TJRQ00 varchar2(8),
  TJSJ00 varchar2(8),
  HDR000 numeric,
  HDRQ00 varchar2(8),
  HDSJ00 varchar2(8),
  ZCXSL0 numeric      default 0,
  BCCXSL numeric,
  JCZSL0 numeric,
  CXPCID numeric,                      -- return line: the line it returns
  CXJPID numeric,                      -- return line: the IV-admixture line it comes from
  TYYY00 varchar2(200),
  CZY000 numeric,
  BZ0000 varchar2(400),
  DYCS00 numeric,
  DYRQ00 varchar2(8),
  DYSJ00 varchar2(8)
);
create index YF_YZYPSQ_WARD on YF_YZYPSQ (YFBMBH, BQBMBH, QLZT00);
create index YF_YZYPSQ_CKDH00 on YF_YZYPSQ (CKDH00);

-- Work list: rows of one operation share an ID0000 and are read by the procedure or print that follows.
create table YF_YZYPSQ_TEMP (
  ID0000 numeric not null,
  YZID00 numeric,
  YYRQ00 varchar2(8),
  YPMC00 varchar2(200)
);
create index YF_YZYPSQ_TEMP_ID0000 on YF_YZYPSQ_TEMP (ID0000);
create sequence SQ_YF_YZYPSQ_TEMP_ID0000;

create table BQ_YPYZ00 (
  YZID00 numeric not null primary key,
  ZYID00 numeric,
  BQBMBH numeric,
  QYRQ00 varchar2(8),                  -- start date
  QYSJ00 varchar2(8),
  ZDMC00 varchar2(200),
  SFR000 numeric,                      -- pharmacist review
  SFRQ00 varchar2(8)  default '20991231',  -- not reviewed yet (so is empty)
  SFSJ00 varchar2(8)
);

create table BQ_YPYZMX (
  YZMXID numeric not null primary key,
  YZID00 numeric not null,
  YPNM00 numeric,
  YPMC00 varchar2(200),
  MCSL00 numeric,                      -- dose
  JLDW00 varchar2(20),
  PCMC00 varchar2(50),
  YZNR01 varchar2(400),                -- order text
  YZCLLB varchar2(40),                 -- '出院带药' discharge medication
  QYRQ00 varchar2(8),
  TZRQ00 varchar2(8)
);

-- '0' nothing pending, '1' requests waiting, '2' being dispensed at a workstation, '3' set after a run
create table BM_BQFYZT (
  YFBMBH numeric not null,
  BQBMBH numeric not null,
  BQBMMC varchar2(100),
  FYZT00 varchar2(1) default '0',
  primary key (YFBMBH, BQBMBH)
);
