-- Counts of a filled copy and its consistency: every query below counts broken rows, and any broken row
-- fails the run (psql exits non-zero). Run in the session of fill.sql, whose bases (vol_b) tell the new
-- prescriptions from the demo's: the checks of prescriptions, lines and charges look at the new ones
-- (the demo has walk-in prescriptions without a patient and charged ones without their charge rows);
-- the other checks hold for the whole database.

\set ON_ERROR_STOP on

create temp view vol_new as
select c.* from YF_MZCF00 c
where c.CFLSH0::text ~ '^[0-9]{10}$' and c.CFLSH0::text > lpad((select cflsh from vol_b)::text, 10, '0');
create temp view vol_new_mx as
select m.* from YF_MZCFMX m where m.CFID00 > (select cfid from vol_b);

select t.name "table", t.n "rows"
from (values
  ('BM_YD0000',  (select count(*) from BM_YD0000)),
  ('YF_YPKCXX',  (select count(*) from YF_YPKCXX)),
  ('YF_PCKCMX',  (select count(*) from YF_PCKCMX)),
  ('YK_YPKCXX',  (select count(*) from YK_YPKCXX)),
  ('BM_BRXXB0',  (select count(*) from BM_BRXXB0)),
  ('SF_BRZHXX',  (select count(*) from SF_BRZHXX)),
  ('SF_BRXXB0',  (select count(*) from SF_BRXXB0)),
  ('YS_BRZDXX',  (select count(*) from YS_BRZDXX)),
  ('YF_MZCF00',  (select count(*) from YF_MZCF00)),
  ('YF_MZCFMX',  (select count(*) from YF_MZCFMX)),
  ('YS_CFXXB0',  (select count(*) from YS_CFXXB0)),
  ('YF_CFDL00',  (select count(*) from YF_CFDL00)),
  ('SF_FYMX00',  (select count(*) from SF_FYMX00)),
  ('SF_BRFY00',  (select count(*) from SF_BRFY00)),
  ('SF_DJZFFS',  (select count(*) from SF_DJZFFS)),
  ('SF_JZB000',  (select count(*) from SF_JZB000)),
  ('YJ_YW0000',  (select count(*) from YJ_YW0000))
) t(name, n);

select CFZT00 "state", count(*) "prescriptions", min(SRRQ00) "first", max(SRRQ00) "last"
from YF_MZCF00 group by CFZT00 order by CFZT00;

create temp table vol_check (name text, broken bigint);
insert into vol_check values
  -- the batches of a drug add up to its stock
  ('stock differs from its batches',
   (select count(*) from YF_YPKCXX k
     where k.YKKCSL <> (select sum(p.YKKCSL) from YF_PCKCMX p where p.YFBMBH = k.YFBMBH and p.YPNM00 = k.YPNM00))
     + (select count(*) from YK_YPKCXX k
         where k.KCSL00 is distinct from
               (select sum(p.KCSL00) from YK_PCKCMX p where p.YKBMBH = k.YKBMBH and p.YPNM00 = k.YPNM00))),
  ('stock or batch of no drug',
   (select count(*) from (select YPNM00 from YF_YPKCXX union all select YPNM00 from YF_PCKCMX
                          union all select YPNM00 from YK_YPKCXX) s
     where not exists (select 1 from BM_YD0000 d where d.YPNM00 = s.YPNM00))),
  ('registration of no patient',
   (select count(*) from SF_BRXXB0 g where not exists (select 1 from BM_BRXXB0 b where b.BRID00 = g.BRID00))),
  ('prescription of no registration (or another number or patient)',
   (select count(*) from YF_MZCF00 c
     where c.GHID00 is not null
       and not exists (select 1 from SF_BRXXB0 g
                        where g.GHID00 = c.GHID00 and g.GHH000 = c.GHH000 and g.BRID00 = c.BRID00))),
  ('prescription of no patient',
   (select count(*) from YF_MZCF00 c
     where c.BRID00 is not null and not exists (select 1 from BM_BRXXB0 b where b.BRID00 = c.BRID00))),
  ('prescription without lines',
   (select count(*) from vol_new c where not exists (select 1 from YF_MZCFMX m where m.CFLSH0 = c.CFLSH0))),
  ('line of no prescription',
   (select count(*) from YF_MZCFMX m where not exists (select 1 from YF_MZCF00 c where c.CFLSH0 = m.CFLSH0))),
  ('line of no drug',
   (select count(*) from YF_MZCFMX m where not exists (select 1 from BM_YD0000 d where d.YPNM00 = m.YPNM00))),
  ('line amount is not price x quantity',
   (select count(*) from YF_MZCFMX where HJJE00 is not null and HJJE00 <> round(LSDJ00 * YPZSL0, 2))),
  ('prescription total is not the sum of its lines',
   (select count(*) from YF_MZCF00 c
      join (select CFLSH0, sum(HJJE00) total from YF_MZCFMX group by CFLSH0) m on m.CFLSH0 = c.CFLSH0
     where c.CFZJE0 <> m.total)),
  ('return of no dispensed source',
   (select count(*) from YF_MZCF00 r
     where r.CFZT00 = '5' and not exists (select 1 from YF_MZCF00 s where s.CFLSH0 = r.BCCFH0 and s.CFZT00 = '2'))),
  ('return line of no source line',
   (select count(*) from YF_MZCFMX m join YF_MZCF00 r on r.CFLSH0 = m.CFLSH0
     where m.CXBZ00 = '-' and m.BCCFID is not null
       and not exists (select 1 from YF_MZCFMX s where s.CFID00 = m.BCCFID and s.CFLSH0 = r.BCCFH0
                          and s.YPNM00 = m.YPNM00))),
  ('source line returned beyond its quantity',
   (select count(*) from vol_new_mx where coalesce(ZCXSL0, 0) + coalesce(JYSL00, 0) > YPZSL0 and CXBZ00 = 'Z')),
  ('queue row of no prescription (or another patient or pharmacy)',
   (select count(*) from YF_CFDL00 q
     where not exists (select 1 from YF_MZCF00 c
                        where c.CFLSH0 = q.CFLSH0 and c.BRID00 = q.BRID00 and c.YFBMBH = q.YFBMBH))),
  ('queue number twice a pharmacy and day',
   (select count(*) from (select 1 from YF_CFDL00 where PDRQ00 is not null
                           group by YFBMBH, PDRQ00, FYDLXH having count(*) > 1) s)),
  ('charged or dispensed prescription without its charge',
   (select count(*) from vol_new c
     where c.CFZT00 in ('1', '2', '5')
       and not exists (select 1 from SF_BRFY00 f where f.DJH000 = c.DJH000 and f.BRID00 = c.BRID00))),
  ('charge whose fee lines do not add up to it',
   (select count(*) from SF_BRFY00 f
      join (select DJH000, sum(HJJE00) total from SF_FYMX00 group by DJH000) x on x.DJH000 = f.DJH000
     where f.JE0000 <> x.total)),
  ('charge whose payment parts do not add up to it',
   (select count(*) from SF_BRFY00 f
      join (select DJH000, sum(ZFJE00) total from SF_DJZFFS group by DJH000) z on z.DJH000 = f.DJH000
     where f.JE0000 <> z.total and exists (select 1 from SF_FYMX00 x where x.DJH000 = f.DJH000))),
  ('diagnosis of no registration',
   (select count(*) from YS_BRZDXX z
     where z.GHID00 is not null and not exists (select 1 from SF_BRXXB0 g where g.GHID00 = z.GHID00 and g.GHH000 = z.GHH000))),
  ('outpatient order of no registration',
   (select count(*) from YJ_YW0000 y
     where y.MZZYBZ = '0'
       and not exists (select 1 from SF_BRXXB0 g where g.GHID00 = y.ZYGHID and g.GHH000 = y.ZYHGHH and g.BRID00 = y.BRID00))),
  ('business key left empty',
   (select count(*) from vol_new where BRID00 is null or GHID00 is null or GHH000 is null or SRRQ00 is null
                                     or SRSJ00 is null or YPDLBH is null or CFZJE0 is null)
   + (select count(*) from vol_new_mx where YPNM00 is null or YPZSL0 is null or LSDJ00 is null or ZHL000 is null)
   + (select count(*) from SF_BRXXB0 where BRID00 is null or GHRQ00 is null)
   + (select count(*) from YF_CFDL00 where YFBMBH is null or FYDLXH is null)),
  ('date or time not as YYYYMMDD / HH24:MI:SS',
   (select count(*) from YF_MZCF00
     where SRRQ00 !~ '^[0-9]{8}$' or SRSJ00 !~ '^[0-2][0-9]:[0-5][0-9]:[0-5][0-9]$'
        or FYRQ00 !~ '^[0-9]{8}$' or SRRQ00 > to_char(sysdate(), 'YYYYMMDD')
        or (CFZT00 in ('2', '5') and (FYRQ00 = '20991231' or FYSJ00 !~ '^[0-2][0-9]:[0-5][0-9]:[0-5][0-9]$'
                                      or FYRQ00 < SRRQ00)))
   + (select count(*) from SF_BRXXB0 where GHRQ00 !~ '^[0-9]{8}$' or GHSJ00 !~ '^[0-2][0-9]:[0-5][0-9]:[0-5][0-9]$')),
  -- a number the module draws later is past every number held
  ('sequence behind the numbers held',
   (select count(*) from (values
      ((select last_value from SQ_YF_MZCF00_CFLSH0),
       (select max(CFLSH0::text::bigint) from YF_MZCF00 where CFLSH0::text ~ '^[0-9]+$')),
      ((select last_value from SQ_YS_CFMX00_CFID00), (select max(CFID00) from YF_MZCFMX)),
      ((select last_value from SQ_YS_BRZDXX_ZDXXID), (select max(ZDXXID) from YS_BRZDXX)),
      ((select last_value from SQ_YF_PCKCMX_KCLSH0), (select max(KCLSH0) from YF_PCKCMX)),
      ((select last_value from SQ_YJ_YW0000_YJDJH0), (select max(YJDJH0) from YJ_YW0000)),
      ((select last_value from SQ_SF_DJH000),
       (select max(substr(DJH000::text, 3)::bigint) from SF_BRFY00 where DJH000::text ~ '^SF[0-9]+$'))
    ) s(seq, held) where s.seq < s.held));

select name "check", broken from vol_check order by name;

do $$
declare v text;
begin
  select string_agg(name || ': ' || broken, '; ') into v from vol_check where broken <> 0;
  if v is not null then
    raise exception 'broken rows: %', v;
  end if;
end $$;
