-- The doctors' records of the demo prescriptions the doctors wrote (CFSRBZ '2'), so that a send-back
-- reaches them.
insert into YS_CFXXB0 (CFLSH0, GHID00, GHH000, BRID00, YSGZH0, KFRQ00, KFSJ00, THBZ00, THYY00)
  select c.CFLSH0, c.GHID00, c.GHH000, c.BRID00, c.YSGZH0, c.SRRQ00, c.SRSJ00, '0', null
  from YF_MZCF00 c
  where c.CFSRBZ = '2'
    and c.BRID00 is not null
    and not exists (select 1 from YS_CFXXB0 y where y.CFLSH0 = c.CFLSH0);
