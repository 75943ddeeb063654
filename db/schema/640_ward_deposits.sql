-- Deposit balances of the wards: per pharmacy, ward and drug the quantity still held, in the stock unit.
-- Confirmed deposit lines keep what is left in SYJCSL (dose units); pick-up confirmations and settlements
-- lower it, so the balance follows them without columns of its own.
create view VW_YF_KSJCXX as
  select B.YFBMBH, B.BQBMBH, B.YPNM00, B.SYJCSL / nullif(D.K2J000, 0) KSJCSL,
         D.YPMC00, D.YPGG00, D.YPBM00, D.PYSM00, D.WBSM00, D.KCDW00, D.K2J000, D.LSJ000, D.Z2J000, D.M2J000,
         D.GJJ000
  from (select J.YFBMBH, J.BQBMBH, M.YPNM00, sum(nvl(M.SYJCSL, 0)) SYJCSL
          from YF_KSJY00 J
          join YF_KSJYMX M on M.JYDH00 = J.JYDH00
         where J.JYLXBH = '0' and J.JYZT00 = '1'
         group by J.YFBMBH, J.BQBMBH, M.YPNM00) B
  join BM_YD0000 D on D.YPNM00 = B.YPNM00;

-- The windows list a pharmacy's slips and the balances of one ward.
create index YF_KSJY00_YFBMBH on YF_KSJY00 (YFBMBH, BQBMBH);
