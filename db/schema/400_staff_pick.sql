-- Staff offered where a dispenser or checker is picked by badge: the active staff with a badge.
create or replace view VW_YF_FHR000 as
select ZWXM00, YGBH00, XKH000, PYSM00, WBSM00
  from BM_YGBM00
 where XKH000 is not null
   and nvl(CZBZ00, 0) <> 2;
