-- Pick lists of narcotic prescription entry: the controlled drugs each pharmacy stocks, with their
-- grades (MZDJ00/DPDJ00 compared as texts, SJDJ00 as a number) and the look-up columns in the order
-- the look-up shows them. YKKC00 is the stock in outpatient units.

create view VW_YF_DMYPSRTS as
  select k.YFBMBH, d.YPNM00, d.MZDJ00, d.DPDJ00, d.SJDJ00,
         cast(null as varchar2(4)) YBZXLB, cast(null as varchar2(4)) YBBRLB, cast(null as varchar2(4)) FBBH00,
         cast('N' as varchar2(1)) SFKYYY,
         d.YPMC00, d.YPGG00, d.YPBM00, d.PYSM00, d.WBSM00, d.MZFYDW, d.K2J000, d.LSJ000, d.Z2J000,
         d.M2J000, d.GJJ000, d.YKBMBH, d.LBBH00,
         round(k.YKKCSL / nullif(d.M2J000, 0), 2) YKKC00,
         cast('非医保' as varchar2(20)) YBLBMC, cast(1 as numeric) ZFBL00, cast('7' as varchar2(2)) YBLB00,
         d.YPSPM0 SPM000, d.JLDW00
  from YF_YPKCXX k join BM_YD0000 d on d.YPNM00 = k.YPNM00
  where coalesce(k.ZTBZ00, '0') <> '1'
    and (d.MZDJ00 <> '0' or d.DPDJ00 <> '0' or d.SJDJ00 <> 0 or d.FSDJ00 <> '0');

-- The same for insured patients: one row per insurance execution class, insured-patient class and fee
-- class the hospital prices for.
create view VW_YF_YBDMYPSRTS as
  select v.YFBMBH, v.YPNM00, v.MZDJ00, v.DPDJ00, v.SJDJ00,
         b.YBZXLB, b.YBBRLB, b.FBBH00, v.SFKYYY,
         v.YPMC00, v.YPGG00, v.YPBM00, v.PYSM00, v.WBSM00, v.MZFYDW, v.K2J000, v.LSJ000, v.Z2J000,
         v.M2J000, v.GJJ000, v.YKBMBH, v.LBBH00, v.YKKC00,
         v.YBLBMC, v.ZFBL00, v.YBLB00, v.SPM000, v.JLDW00
  from VW_YF_DMYPSRTS v cross join IC_YBBRLB b
  where coalesce(b.YBZXLB, '0') <> '0';
