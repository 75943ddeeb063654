-- Counts of a filled copy and its consistency: every query below counts broken rows, and any broken row
-- fails the run (psql exits non-zero). Run in the session of fill.sql, whose bases (vol_b) tell the new
-- prescriptions from the demo's: the checks of prescriptions, lines and charges look at the new ones
-- (the demo has walk-in prescriptions without a patient and charged ones without their charge rows);
-- the other checks hold for the whole database. The ward and store rules look at the rows past the bases
-- of fill_wards_store.sql (vol_w) where the demo holds documents in other states.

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
  ('YJ_YW0000',  (select count(*) from YJ_YW0000)),
  ('ZY_BRXXB0',  (select count(*) from ZY_BRXXB0)),
  ('BQ_YPYZ00',  (select count(*) from BQ_YPYZ00)),
  ('BQ_YZZXMX',  (select count(*) from BQ_YZZXMX)),
  ('YF_YZYPSQ',  (select count(*) from YF_YZYPSQ)),
  ('YF_ZYFYJL',  (select count(*) from YF_ZYFYJL)),
  ('YF_YPCKD0',  (select count(*) from YF_YPCKD0)),
  ('YF_YPCKMX',  (select count(*) from YF_YPCKMX)),
  ('YK_YPQLD0',  (select count(*) from YK_YPQLD0)),
  ('YK_YPQLMX',  (select count(*) from YK_YPQLMX)),
  ('YF_YPRKD0',  (select count(*) from YF_YPRKD0)),
  ('YF_YPRKMX',  (select count(*) from YF_YPRKMX)),
  ('YK_YPRKD0',  (select count(*) from YK_YPRKD0)),
  ('YF_YPPD00',  (select count(*) from YF_YPPD00)),
  ('YF_YPPDMX',  (select count(*) from YF_YPPDMX)),
  ('YF_YPMXZ0',  (select count(*) from YF_YPMXZ0)),
  ('YF_DJPCMX',  (select count(*) from YF_DJPCMX)),
  ('YK_YPMXZ0',  (select count(*) from YK_YPMXZ0))
) t(name, n);

select CFZT00 "state", count(*) "prescriptions", min(SRRQ00) "first", max(SRRQ00) "last"
from YF_MZCF00 group by CFZT00 order by CFZT00;

select h.CKLXBH "stock-out kind", count(distinct h.CKDH00) "documents", count(m.YPCKPC) "lines"
from YF_YPCKD0 h left join YF_YPCKMX m on m.CKDH00 = h.CKDH00 group by h.CKLXBH order by h.CKLXBH;

-- The new ward and store rows.
create temp view vol_new_sq as select * from YF_YZYPSQ where YPQLPC > (select ypqlpc from vol_w);
create temp view vol_new_ckmx as select * from YF_YPCKMX where YPCKPC > (select ypckpc from vol_w);
create temp view vol_new_mxz as select * from YF_YPMXZ0 where MXZID0 > (select mxz from vol_w);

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
  ('admission of no patient',
   (select count(*) from ZY_BRXXB0 z where not exists (select 1 from BM_BRXXB0 b where b.BRID00 = z.BRID00))),
  ('order of no admission in its ward, or order line of no order',
   (select count(*) from BQ_YPYZ00 y
     where not exists (select 1 from ZY_BRXXB0 z where z.ZYID00 = y.ZYID00 and z.DQBQ00 = y.BQBMBH))
   + (select count(*) from BQ_YPYZMX m where not exists (select 1 from BQ_YPYZ00 y where y.YZID00 = m.YZID00))
   + (select count(*) from BQ_YZZXMX x where not exists (select 1 from BQ_YPYZ00 y where y.YZID00 = x.YZID00))),
  ('request line of no admission, order, drug or other ward',
   (select count(*) from vol_new_sq q
     where not exists (select 1 from ZY_BRXXB0 z where z.ZYID00 = q.ZYID00 and z.DQBQ00 = q.BQBMBH)
        or not exists (select 1 from BQ_YPYZMX m join BQ_YPYZ00 y on y.YZID00 = m.YZID00
                        where m.YZMXID = q.YZMXID and y.ZYID00 = q.ZYID00 and m.YPNM00 = q.YPNM00)
        or not exists (select 1 from BM_YD0000 d where d.YPNM00 = q.YPNM00))),
  ('request line amount is not price x quantity',
   (select count(*) from vol_new_sq where HJJE00 <> round(LSDJ00 * YPZSL0, 2) and CXBZ00 = 'Z')),
  ('request line dispensed on no sheet of its pharmacy and ward',
   (select count(*) from vol_new_sq q
     where q.CXBZ00 = 'Z' and q.QLZT00 in ('2', '4')
       and not exists (select 1 from YF_YPCKD0 h where h.CKDH00 = q.CKDH00 and h.YFBMBH = q.YFBMBH
                          and h.CKBMBH = q.BQBMBH and h.CKLXBH = '03'))),
  ('sheet line not the sum of its request lines',
   (select count(*) from vol_new_ckmx m
      join YF_YPCKD0 h on h.CKDH00 = m.CKDH00 and h.CKLXBH = '03'
      left join (select CKDH00, YPNM00, sum(YPZSL0 * ZHL000) qty, sum(HJJE00) je from vol_new_sq
                  where CXBZ00 = 'Z' group by CKDH00, YPNM00) q on q.CKDH00 = m.CKDH00 and q.YPNM00 = m.YPNM00
     where q.qty is distinct from m.CKSL00 * m.ZHL000 or q.je is distinct from m.CKJE00)),
  ('run record of no request line or of another sheet',
   (select count(*) from YF_ZYFYJL r
     where r.YPQLPC > (select ypqlpc from vol_w)
       and not exists (select 1 from YF_YZYPSQ q where q.YPQLPC = r.YPQLPC and q.CKDH00 = r.CKDH00
                          and q.ZYID00 = r.ZYID00))),
  ('ward return of no source line, or returned beyond it',
   (select count(*) from vol_new_sq r
     where r.CXBZ00 = '-'
       and not exists (select 1 from YF_YZYPSQ s where s.YPQLPC = r.CXPCID and s.YPNM00 = r.YPNM00
                          and s.ZYID00 = r.ZYID00))
   + (select count(*) from vol_new_sq s
       where s.CXBZ00 = 'Z'
         and s.ZCXSL0 is distinct from
             coalesce((select -sum(r.YPZSL0) from YF_YZYPSQ r where r.CXPCID = s.YPQLPC and r.CXBZ00 = '-'), 0))
   + (select count(*) from vol_new_sq where CXBZ00 = 'Z' and ZCXSL0 > YPZSL0)),
  ('document line of no document or no drug',
   (select count(*) from YF_YPCKMX m where not exists (select 1 from YF_YPCKD0 h where h.CKDH00 = m.CKDH00)
                                     or not exists (select 1 from BM_YD0000 d where d.YPNM00 = m.YPNM00))
   + (select count(*) from YF_YPRKMX m where not exists (select 1 from YF_YPRKD0 h where h.RKDH00 = m.RKDH00))
   + (select count(*) from YK_YPQLMX m where not exists (select 1 from YK_YPQLD0 h where h.YPQLDH = m.YPQLDH))
   + (select count(*) from YK_YPRKMX m where not exists (select 1 from YK_YPRKD0 h where h.RKDH00 = m.RKDH00))
   + (select count(*) from YF_YPPDMX m where not exists (select 1 from YF_YPPD00 h where h.YPPDPC = m.YPPDPC))),
  ('document line amount is not price x quantity',
   (select count(*) from vol_new_ckmx m join YF_YPCKD0 h on h.CKDH00 = m.CKDH00
     where h.CKLXBH <> '03' and m.CKJE00 <> round(m.CKSL00 * m.LSDJ00, 2))),
  ('requisition not delivered and taken in as asked',
   -- each line delivered by one line of the store's stock-out named on the requisition, and taken in by the
   -- stock-in the requisition names, in the same quantity
   (select count(*) from YK_YPQLMX l join YK_YPQLD0 h on h.YPQLDH = l.YPQLDH
     where l.YPQLPC > (select qlpc from vol_w)
       and (l.SFSL00 is distinct from l.QLSL00
            or not exists (select 1 from YF_YPCKMX c where c.YPQLPC = l.YPQLPC and c.CKDH00 = h.CKDH00
                              and c.CKSL00 = l.SFSL00 and c.YPNM00 = l.YPNM00)
            or not exists (select 1 from YF_YPRKMX r join YF_YPRKD0 d on d.RKDH00 = r.RKDH00
                            where r.RKDH00 = h.RKDH00 and d.YPQLDH = h.YPQLDH and d.YFBMBH = h.CKQXBH
                              and r.YPNM00 = l.YPNM00 and r.RKSL00 = l.SFSL00)))),
  ('ledger row of no document line, batch or drug of its pharmacy',
   (select count(*) from vol_new_mxz x
     where not exists (select 1 from YF_PCKCMX b where b.KCLSH0 = x.KCLSH0 and b.YFBMBH = x.YFBMBH
                          and b.YPNM00 = x.YPNM00)
        or case x.RCLXBH
             when 'P' then not exists (select 1 from YF_YPPDMX m where m.PDMXID = x.DJMXID
                                         and m.YPPDPC::text = x.DJH000 and m.YPNM00 = x.YPNM00)
             when 'RK01' then not exists (select 1 from YF_YPRKMX m where m.YPRKPC = x.DJMXID
                                            and m.RKDH00 = x.DJH000 and m.YPNM00 = x.YPNM00)
             else not exists (select 1 from YF_YPCKMX m where m.YPCKPC = x.DJMXID and m.CKDH00 = x.DJH000
                                and m.YPNM00 = x.YPNM00)
           end)),
  ('ledger row not what its document line moved',
   (select count(*) from vol_new_mxz x
      left join YF_YPCKMX c on x.RCLXBH not in ('P', 'RK01') and c.YPCKPC = x.DJMXID
      left join YF_YPRKMX r on x.RCLXBH = 'RK01' and r.YPRKPC = x.DJMXID
      left join YF_YPPDMX p on x.RCLXBH = 'P' and p.PDMXID = x.DJMXID
     where x.SL0000 is distinct from coalesce(-c.CKSL00 * c.ZHL000, r.RKSL00 * r.ZHL000, p.YKSL00)
        or x.JZXZ00 <> case when x.SL0000 > 0 then 'R' else 'C' end)
   + (select count(*) from vol_new_mxz x
       where not exists (select 1 from YF_DJPCMX b where b.DJH000 = x.DJH000 and b.DJMXID = x.DJMXID
                            and b.KCLSH0 = x.KCLSH0 and b.SL0000 = x.SL0000 and b.DJLX00 = x.RCLXBH))),
  ('count line difference is not counted less book, or sheet totals not its lines',
   (select count(*) from YF_YPPDMX m where m.PDMXID > (select pdmxid from vol_w)
       and m.YKSL00 <> m.SJSL00 * m.ZHL000 + m.JLSJSL * m.JLZHL0 - m.ZMJLSL)
   + (select count(*) from YF_YPPD00 h
        join (select YPPDPC, sum(ZMLSJE) zm, sum(SJLSJE) sj from YF_YPPDMX group by YPPDPC) m on m.YPPDPC = h.YPPDPC
       where h.YPPDPC > (select yppdpc from vol_w) and (h.ZMLSJE <> m.zm or h.SJLSJE <> m.sj))),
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
       (select max(substr(DJH000::text, 3)::bigint) from SF_BRFY00 where DJH000::text ~ '^SF[0-9]+$')),
      ((select last_value from SQ_YF_YPCKD0_CKDH00),
       (select max(CKDH00::text::bigint) from YF_YPCKD0 where CKDH00::text ~ '^[0-9]{1,10}$')),
      ((select last_value from SQ_YF_YPRKD0_RKDH00),
       (select max(RKDH00::text::bigint) from YF_YPRKD0 where RKDH00::text ~ '^[0-9]{1,10}$')),
      ((select last_value from SQ_YK_YPQLD0_YPQLDH),
       (select max(YPQLDH::text::bigint) from YK_YPQLD0 where YPQLDH::text ~ '^[0-9]{1,10}$')),
      ((select last_value from SQ_YF_YPCKMX_YPCKPC), (select max(YPCKPC) from YF_YPCKMX)),
      ((select last_value from SQ_YF_YPRKMX_YPRKPC), (select max(YPRKPC) from YF_YPRKMX)),
      ((select last_value from SQ_YK_YPQLMX_YPQLPC), (select max(YPQLPC) from YK_YPQLMX)),
      ((select last_value from SQ_YF_YPMXZ0_MXZID0), (select max(MXZID0) from YF_YPMXZ0)),
      ((select last_value from SQ_YK_YPMXZ0_MXZID0), (select max(MXZID0) from YK_YPMXZ0)),
      ((select last_value from SQ_YF_DJPCMX_PCMXID), (select max(PCMXID) from YF_DJPCMX)),
      ((select last_value from SQ_YF_YPPD00_YPPDPC), (select max(YPPDPC) from YF_YPPD00)),
      ((select last_value from SQ_DEMO_YF_YZYPSQ_YPQLPC), (select max(YPQLPC) from YF_YZYPSQ)),
      ((select last_value from SEQ_BQ_YZZXMX_ZXMXID), (select max(ZXMXID) from BQ_YZZXMX))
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
