-- Stock counts: the counters' entry lines, the shape of the generation dialog's pending list, and the
-- book stock taken when the sub-sheets are merged.

-- One row per drug line and counter's sub-sheet (PDZDH0, null counts as 1). YFBMBH only on sub-sheet 1;
-- the copies for the other counters carry null. Quantities: SJSL00 whole stock units, JLSJSL the rest in
-- measure units; book quantities in stock units, measure units and dose units.
create table YF_YPPDMX_TEMP (
  LSH000 numeric not null primary key,   -- from SQ_YF_YPPDMX_TEMP_LSH000
  YPPDPC numeric not null,
  PDZDH0 numeric,
  YFBMBH numeric,
  YPNM00 numeric not null,
  YPBM00 varchar2(20),
  YPMC00 varchar2(200),
  YPGG00 varchar2(100),
  PDDW00 varchar2(20),
  ZHL000 numeric,
  JLPDDW varchar2(20),
  JLZHL0 numeric,
  PDXH00 numeric,
  CFWZMC varchar2(50),
  SCPH00 varchar2(50),
  YPRKPC numeric,
  PDDJ00 numeric,
  GJJ000 numeric,
  PFJ000 numeric,
  SJSL00 numeric,
  JLSJSL numeric,
  ZMSL00 numeric,
  JLZMSL numeric,
  ZMJLSL numeric,
  YKSL00 numeric,
  PDLRSX numeric,
  LSLRSL numeric
);
create sequence SQ_YF_YPPDMX_TEMP_LSH000 start with 1000;
create index YF_YPPDMX_TEMP_SHEET on YF_YPPDMX_TEMP (YPPDPC, PDZDH0);

-- Never holds rows: the generation dialog's pending list takes its columns (YPPDPC is the negative
-- provisional sheet number as text, BZ0000 the class text).
create table YF_YPPDMX_TEMP1 (
  LSH000 numeric,
  YPPDPC varchar2(20),
  YPNM00 numeric,
  YPBM00 varchar2(20),
  YPMC00 varchar2(200),
  YPGG00 varchar2(100),
  PDDW00 varchar2(20),
  ZHL000 numeric,
  JLPDDW varchar2(20),
  JLZHL0 numeric,
  PDXH00 numeric,
  PFJ000 numeric,
  PDDJ00 numeric,
  GJJ000 numeric,
  YPRKPC numeric,
  CFWZMC varchar2(50),
  SCPH00 varchar2(50),
  BZ0000 varchar2(400),
  GHDWMC varchar2(200)
);

-- The pharmacy's book stock per batch when the sheet's sub-sheets were merged, with the part of the
-- line's difference that falls on the batch (dose units; counted = SJKCSL + YKSL00).
create table YF_PDKCMX (
  YPPDPC numeric not null,
  YFBMBH numeric not null,
  YPNM00 numeric not null,
  KCLSH0 numeric not null,
  YKRKPC numeric,
  SCPH00 varchar2(50),
  LSDJ00 numeric,
  GJDJ00 numeric,
  SJKCSL numeric,
  YKSL00 numeric,
  ZMGJJE numeric,
  ZMLSJE numeric,
  SJGJJE numeric,
  SJLSJE numeric,
  primary key (YPPDPC, KCLSH0)
);

-- The ledger's kind of a count's gain or loss.
insert into YF_KCBDLX (BDLXBH, BDLXMC) values ('P', '盘点') on conflict (BDLXBH) do nothing;

-- The sheet tree reads a pharmacy's sheets by state.
create index YF_YPPD00_PHARMACY on YF_YPPD00 (YFBMBH, PDZT00);
