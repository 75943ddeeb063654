-- Count entry: the counts the automated cabinets write, the entry lines with their drug data for the
-- search, and the pharmacy's stock movements read as consumption since a sheet's merge.

-- Written by the cabinets' side; a read stamps a row with the sheet, sub-sheet and read time. CZRQSJ and
-- DQRQSJ: 'YYYYMMDD' followed by 'HH24:MI:SS'.
create table IRON_YPPDXX (
  MXID00 numeric       not null primary key,
  YFBMBH numeric       not null,
  YPNM00 numeric,
  YPBM00 varchar2(20),
  YPMC00 varchar2(200),
  YPGG00 varchar2(100),
  YPCFWZ varchar2(50),
  YPPDSL numeric,
  YPPDDW varchar2(20),
  CZRQSJ varchar2(20),
  SFDQ00 varchar2(1),
  YPPDPC numeric,
  PDZDH0 numeric,
  DQRQSJ varchar2(20)
);
create index IRON_YPPDXX_PLACE on IRON_YPPDXX (YFBMBH, YPCFWZ);
create index IRON_YPPDXX_READ on IRON_YPPDXX (YPPDPC, PDZDH0, DQRQSJ);
create sequence SQ_IRON_YPPDXX_MXID00 start with 100000;

-- The entry lines of every sub-sheet with the drug's codes, class text, maker and stop date.
create view VW_YF_YPPDMX_TEMP as
  select t.LSH000, t.YPPDPC, coalesce(t.PDZDH0, 1) PDZDH0, t.YFBMBH, t.YPNM00, t.YPBM00, t.YPMC00, t.YPGG00,
         t.PDDJ00, t.GJJ000, d.PYSM00, d.WBSM00,
         cast(case d.YPCZFL when '3' then '包药机药品' when '2' then '全成分颗粒' when '1' then '中草药颗粒'
              else case d.LBBH00 when '0' then '西药' when '1' then '中成药' when '2' then '普通中草药' end
         end as varchar2(20)) CZFLMC,
         c.SCCJZW, d.TZRQ00
    from YF_YPPDMX_TEMP t
    join BM_YD0000 d on d.YPNM00 = t.YPNM00
    left join BM_YPSCCJ c on c.SCCJBH = d.SCCJBH;

-- The store's entry lines have the same shape; the store keeps none of its own here.
create view VW_YK_YPPDMX_TEMP as select * from VW_YF_YPPDMX_TEMP;

-- Movements out of a pharmacy's stock (dose units), from the ledger.
create view VW_YF_YPPDXHL as
  select m.YFBMBH yfbmbh, m.YPNM00, m.JZRQ00, m.JZSJ00, -m.SL0000 FCJLSL
    from YF_YPMXZ0 m
   where m.JZXZ00 = 'C';
create index YF_YPMXZ0_CONSUMPTION on YF_YPMXZ0 (YFBMBH, YPNM00, JZRQ00);
