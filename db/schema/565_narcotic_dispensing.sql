-- The narcotic dispensing window: the patient's height and weight per registration, and the staff of a
-- department (own or acted for) for the checker look-up.

create table if not exists YS_BRBQB0 (
  GHID00 numeric not null primary key,   -- the registration (SF_BRXXB0)
  BRSG00 varchar2(20),                   -- height
  BRTZ00 varchar2(20)                    -- weight
);

create or replace view VW_YF_YGYYBMQX as
select y.ZWXM00, y.XKH000, y.PYSM00, y.WBSM00, y.YGBH00, y.BMBH00
  from BM_YGBM00 y
 where y.BMBH00 is not null
   and nvl(y.CZBZ00, 0) <> 2
union
select y.ZWXM00, y.XKH000, y.PYSM00, y.WBSM00, y.YGBH00, q.BMBH00
  from XT_YHBMQX q join BM_YGBM00 y on y.YGBH00 = q.YGBH00
 where nvl(y.CZBZ00, 0) <> 2;
