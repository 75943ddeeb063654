-- Outpatient and inpatient prescriptions, their lines and the outpatient dispensing queue.
-- A return is a prescription of its own with a negative total; its lines carry CXBZ00 '-' and the
-- header points to the original through BCCFH0.

create table YF_MZCF00 (
  CFLSH0 varchar2(20) not null primary key,
  YFBMBH numeric      not null,        -- pharmacy
  GHID00 numeric,
  GHH000 varchar2(20),
  BRID00 numeric,
  BRXM00 varchar2(50),
  XB0000 varchar2(4),
  CSRQ00 varchar2(10),
  YSGZH0 numeric,                      -- doctor
  YSXM00 varchar2(50),
  SSKS00 numeric,                      -- doctor's department
  GHKS00 numeric,                      -- registration department
  YPDLBH varchar2(1),                  -- '0' western, '1' patent, '2' herbal
  CFXZ00 varchar2(2)  default '0',     -- '0' ordinary, any other value a narcotic class
  CFSRBZ varchar2(1),                  -- '1' entered at the pharmacy, '2' by the doctor
  -- '4' awaiting review -> '0' priced -> '1' billed -> '2' dispensed; '3' void;
  -- '5' returned and '6' refunded (return prescriptions)
  CFZT00 varchar2(1)  not null,
  SHBZ00 varchar2(1),                  -- 'Y' reviewed, 'M' sent back, other not reviewed
  BCCFH0 varchar2(20),
  CFZJE0 numeric,
  ZYTS00 numeric,                      -- herbal doses
  ZYDJS0 numeric,                      -- decoctions
  ZYMRCS numeric,
  ZYSFJJ varchar2(1),
  SRRQ00 varchar2(8),
  SRSJ00 varchar2(8),
  JZRQ00 varchar2(8),
  JZSJ00 varchar2(8),
  FYRQ00 varchar2(8)  default '20991231',  -- not dispensed yet
  FYSJ00 varchar2(8),
  CZY000 numeric,
  FHR000 numeric,                      -- checker
  FYR000 numeric,                      -- dispenser
  PFR000 numeric,                      -- preparer
  KFPC00 numeric,                      -- dispensing run (SQ_YF_MZCF00_KFPC00)
  TSYS00 numeric,                      -- screening warning level, 0 none
  THBZ00 varchar2(10) default '0',     -- '0' not sent back, else the send-back reason code
  THYY00 varchar2(200),
  DJH000 varchar2(20),                 -- charge document
  FJFDJH varchar2(20),                 -- extra-fee charge document (decoction fee)
  DMCFBH varchar2(30),                 -- narcotic prescription number
  DYCS00 numeric,                      -- print count
  CFBDCS numeric,                      -- decoction print count
  CFDGS0 varchar2(4),
  WGCFBZ varchar2(2),                  -- '3' shared with another pharmacy
  SFKSLY varchar2(1)  default 'N',     -- 'Y' collected by a department
  LYKS00 numeric,
  BZID00 numeric,
  BZMC00 varchar2(200),
  BRDZ00 varchar2(200),
  BZ0000 varchar2(400)
);
create index YF_MZCF00_BRID00 on YF_MZCF00 (BRID00);
create index YF_MZCF00_YFBMBH on YF_MZCF00 (YFBMBH, CFZT00);
-- The pharmacy's lists by day: dispensed on a day (the dispensed-today list), entered in a period (the
-- waiting list), charged in a period (the refresh by charge date); and a registration's prescriptions.
create index YF_MZCF00_FYRQ00 on YF_MZCF00 (YFBMBH, FYRQ00);
create index YF_MZCF00_SRRQ00 on YF_MZCF00 (YFBMBH, SRRQ00);
create index YF_MZCF00_JZRQ00 on YF_MZCF00 (YFBMBH, JZRQ00);
create index YF_MZCF00_GHH000 on YF_MZCF00 (GHH000);
-- The returns made of a prescription (the return windows' look-ups, the lists' pending returns).
create index YF_MZCF00_BCCFH0 on YF_MZCF00 (BCCFH0);

-- Quantities YPZSL0, ZCXSL0, JYSL00, BCCXSL are in the line's unit CFDW00; ZHL000 converts it to
-- dose units. Lines with SFZBY0 'Y' (brought by the patient) are never dispensed.
create table YF_MZCFMX (
  CFID00 numeric      not null primary key,   -- from SQ_YS_CFMX00_CFID00
  CFLSH0 varchar2(20) not null,
  YPNM00 numeric,
  YPMC00 varchar2(200),
  YPGG00 varchar2(100),
  LSDJ00 numeric,
  GJDJ00 numeric,
  PFDJ00 numeric,
  YPZSL0 numeric,
  CFDW00 varchar2(20),
  ZHL000 numeric,
  CSL000 numeric,                      -- single dose in JLDW00
  JLDW00 varchar2(20),
  DJL000 varchar2(40),
  PCMC00 varchar2(50),                 -- frequency name
  YYTS00 numeric,
  YFSMMC varchar2(100),
  YPYFMC varchar2(100),
  ZJYFMC varchar2(100),
  XMYFMC varchar2(100),
  YYFF00 varchar2(100),
  YYSJ00 numeric,
  YYSJDW varchar2(20),
  ZQCD00 numeric,
  ZB0000 numeric,                      -- group
  YBLB00 varchar2(2),                  -- '4' class A, '5' class B, '6' ethnic, '7' not insured, '8' insured
  ZFBL00 numeric,                      -- self-pay ratio
  ZFJE00 numeric,
  HJJE00 numeric,
  SFZBY0 varchar2(1)  default 'N',
  CXBZ00 varchar2(1)  default 'Z',     -- 'Z' normal, '+' taken over by a follow-up, '-' return line
  THBZ00 varchar2(2),
  ZCXSL0 numeric      default 0,       -- returned so far
  BCCXSL numeric,                      -- returned this time
  JYSL00 numeric      default 0,       -- left deposited at the pharmacy
  JYKS00 numeric,
  PSLBID numeric,                      -- skin test
  PSID00 numeric,
  PSMC00 varchar2(100),
  YPSCCJ varchar2(200),                -- narcotic lines: maker, batch, empties returned and their batch
  YPSCPH varchar2(50),
  KPHSS0 numeric,
  HSKPPH varchar2(50)
);
create index YF_MZCFMX_CFLSH0 on YF_MZCFMX (CFLSH0);
create sequence SQ_YS_CFMX00_CFID00 start with 100000;
create sequence SQ_YF_MZCF00_KFPC00 start with 1000;

create table YF_ZYCF00 (
  CFLSH0 varchar2(20) not null primary key,
  YFBMBH numeric      not null,
  ZYID00 numeric,
  ZYH000 varchar2(20),
  BRID00 numeric,
  BRXM00 varchar2(50),
  XB0000 varchar2(4),
  CSRQ00 varchar2(10),
  CH0000 varchar2(20),                 -- bed
  DQBQ00 numeric,
  DQKS00 numeric,
  SSKS00 numeric,
  YSGZH0 numeric,
  YSXM00 varchar2(50),
  YPDLBH varchar2(1),
  CFXZ00 varchar2(2)  default '0',     -- '0' ordinary, other narcotic
  CFSRBZ varchar2(1),                  -- '1' entered at the pharmacy, '3' department collection
  SFKSLY varchar2(1)  default 'N',     -- 'Y' department collection
  CFZT00 varchar2(1)  not null,        -- '0' entered -> '1' billed -> '2' dispensed; '3' void
  CFZJE0 numeric,
  BCCFH0 varchar2(20),
  ZYTS00 numeric,
  ZYDJS0 numeric,
  CZY000 numeric,
  SRRQ00 varchar2(8),
  SRSJ00 varchar2(8),
  JZRQ00 varchar2(8),
  JZSJ00 varchar2(8),
  DJH000 varchar2(20),
  FJFDJH varchar2(20),
  FYRQ00 varchar2(8)  default '20991231',
  FYSJ00 varchar2(8),
  FYR000 numeric,
  FHR000 numeric,                      -- checker
  LYR000 numeric,                      -- collector
  DMCFBH varchar2(30),
  DYCS00 numeric,
  BZID00 numeric,
  BZMC00 varchar2(200),
  BRDZ00 varchar2(200),
  BZ0000 varchar2(400)
);
create index YF_ZYCF00_ZYID00 on YF_ZYCF00 (ZYID00);

create table YF_ZYCFMX (like YF_MZCFMX including defaults);
alter table YF_ZYCFMX add primary key (CFID00);
create index YF_ZYCFMX_CFLSH0 on YF_ZYCFMX (CFLSH0);
create sequence SQ_YF_ZYCFMX_CFID00 start with 100000;

-- Outpatient dispensing queue, one row per queued prescription.
create table YF_CFDL00 (
  CFLSH0 varchar2(20) not null primary key,
  YFBMBH numeric,
  BRID00 numeric,
  FYDLXH numeric,                      -- queue number
  FYCKBH varchar2(10),                 -- dispensing window
  PYCKBH varchar2(10),                 -- preparation window
  -- '0' waiting ('a' counts as '0'), '1' slip printed, '2' prepared and waiting to be called
  ZT0000 varchar2(1),
  CHECK0 varchar2(1),                  -- 'Y' priority queue, 'N' normal
  PHBZ00 varchar2(1),
  PHDYCS numeric,                      -- queue print count
  DYRQ00 varchar2(8),
  DYSJ00 varchar2(8),
  PYRQ00 varchar2(8),
  PYSJ00 varchar2(8),
  THBZ00 varchar2(10)
);
-- The call-out list reads the rows prepared and waiting to be called, every cycle: only those are in
-- this index, so the queue rows of finished days stay out of its path. And a patient's queued rows.
create index YF_CFDL00_CALLING on YF_CFDL00 (CFLSH0) where ZT0000 = '2';
create index YF_CFDL00_BRID00 on YF_CFDL00 (BRID00);

-- Print lines of an outpatient herbal prescription: one per line, name, dose and special usage.
create view VW_YF_MZZYDY as
  select m.CFLSH0, m.CFID00, cast(1 as numeric) CFXH00,
         cast(substr(rtrim(trim(m.YPMC00)::varchar2 || ' ' || coalesce(to_char(m.CSL000)::varchar2, '') || coalesce(m.JLDW00, '')
                           || ' ' || coalesce(m.ZJYFMC, '')), 1, 164) as varchar2(164)) CFMX00
  from YF_MZCFMX m
  where m.SFZBY0 = 'N';
