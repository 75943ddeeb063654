-- Price changes: the notice a batch answers, and the drugs a department may put on a batch with its stock.

alter table YK_YPTJ00 add column TJDWH0 varchar2(50);    -- notice number
alter table YK_YPTJ00 add column SWRQ00 varchar2(8);     -- notice received on 'YYYYMMDD'

-- One row a drug a department holds: a pharmacy's stock (YF_YPKCXX) or a store's (YK_YPKCXX), YFBMBH the
-- department either way. Prices per stock unit; YKKCSL and SJKCSL the stock in dose units, SJKC00 in stock
-- units (the unit a price-change line takes, factor ZHL000). No drug here is a research drug (SFKYYY).
create view VW_YF_YPTJSRTS as
  select s.YFBMBH, d.YPMC00, d.YPGG00, d.YPBM00, d.PYSM00, d.WBSM00, d.YPNM00, d.KCDW00, d.K2J000, d.LSJ000,
         d.Z2J000, d.M2J000, d.GJJ000, s.YKKCSL SJKCSL, nvl(d.YPSPM0, d.YPMC00) SPM000, d.K2J000 ZHL000,
         d.YPJCL0, s.YKKCSL, round(s.YKKCSL / nullif(d.K2J000, 0), 4) SJKC00, d.YPMLBZ,
         cast('N' as varchar2(1)) SFKYYY
  from (select YFBMBH, YPNM00, YKKCSL from YF_YPKCXX
        union all
        select YKBMBH, YPNM00, KCSL00 from YK_YPKCXX) s
  join BM_YD0000 d on d.YPNM00 = s.YPNM00;
