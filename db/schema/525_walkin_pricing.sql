-- Walk-in pricing: the drugs a pharmacy can price for a buyer without a registration. The 16 lookup
-- columns in their order, then the pharmacy, then the insurance class of a self-paying patient (inpatient
-- pricing reads it). YKKC00 is the stock in outpatient units; a line takes SPM000 as its name.
create view VW_YF_YPSRTS as
  select d.YPMC00, d.YPGG00, d.YPBM00, d.PYSM00, d.WBSM00, d.YPNM00, d.MZFYDW, d.K2J000, d.LSJ000, d.Z2J000,
         d.M2J000, d.GJJ000, d.YKBMBH, d.LBBH00,
         round(k.YKKCSL / nullif(d.M2J000, 0), 2) YKKC00,
         d.YPMC00 SPM000,
         k.YFBMBH,
         cast('非医保' as varchar2(20)) YBLBMC, cast(1 as numeric) ZFBL00, cast('7' as varchar2(2)) YBLB00
  from YF_YPKCXX k
  join BM_YD0000 d on d.YPNM00 = k.YPNM00
  where coalesce(k.ZTBZ00, '0') <> '1'
    and d.LBBH00 in ('0', '1', '2')
    and d.TZRQ00 is null;
