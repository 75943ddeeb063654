-- Inpatient pricing for insured patients: one row per insurance execution class, fee class and
-- insured-patient class the hospital prices for, with the drug's insurance class under that execution
-- class; the columns of VW_YF_YPSRTS in the same order, then the three classes.
create view VW_YF_YBYPSRTS as
  select v.YPMC00, v.YPGG00, v.YPBM00, v.PYSM00, v.WBSM00, v.YPNM00, v.MZFYDW, v.K2J000, v.LSJ000, v.Z2J000,
         v.M2J000, v.GJJ000, v.YKBMBH, v.LBBH00, v.YKKC00, v.SPM000, v.YFBMBH,
         cast(case coalesce(m.YBLB00, '7') when '4' then '甲类' when '5' then '乙类' when '6' then '民族'
              else '非医保' end as varchar2(20)) YBLBMC,
         coalesce(m.ZFBL00, 1) ZFBL00, coalesce(m.YBLB00, cast('7' as varchar2(2))) YBLB00,
         b.YBZXLB, b.FBBH00, b.YBBRLB
  from VW_YF_YPSRTS v
  cross join IC_YBBRLB b
  left join YF_YPYBLB m on m.YPNM00 = v.YPNM00 and m.YBZXLB = b.YBZXLB
  where coalesce(b.YBZXLB, '0') <> '0';
