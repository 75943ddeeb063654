-- Department batch collection: the lines of prescriptions a clinical department collects at the pharmacy
-- (outpatient and inpatient), the collection slip's master and detail, the outpatient department
-- collection lists, the work list of a partial collection and the collection numbers.
-- The collecting department of a prescription is LYKS00, else (outpatient) the registration department
-- GHKS00 or (inpatient) the patient's current department DQKS00.

alter table YF_MZCF00 add column if not exists LYR000 numeric;        -- the collector, when identified
alter table YF_ZYCF00 add column if not exists LYKS00 numeric;        -- collecting department
alter table YF_ZYCF00 add column if not exists LYDH00 varchar2(20);   -- department collection number

-- One number per collection, for every collection window.
create sequence if not exists SQ_YF_ZYCF00_LYDH00 start with 1000;

-- The drugs ticked for a partial collection, per workstation process. A row belongs to the database session
-- that wrote it (its backend's pid and start, stamped whatever the caller writes): the module's role sees and
-- writes its own session's rows only, and the collection reads only its own (db/procedures).
create table YF_KSCFLY_TEMP (
  SESSPID numeric,
  SESSSTART numeric,                           -- the backend's start, seconds since 1970
  SYSID0 numeric not null,
  YPNM00 numeric not null
);
create index YF_KSCFLY_TEMP_SYSID0 on YF_KSCFLY_TEMP (SESSPID, SESSSTART, SYSID0);

-- One row per dispensable line of a department-collection prescription; MZZY00 '0' outpatient, '1' inpatient.
-- A waiting line's YPZSL0 is what is left to hand out (less what was returned); a waiting line returned
-- in full is not listed.
create view VW_YF_KSCFLY as
  select c.YFBMBH, coalesce(c.LYKS00, c.GHKS00) KDKS00, c.CFZT00, c.CFXZ00, c.SRRQ00, c.FYRQ00,
         c.YSGZH0, c.YSXM00, m.YPNM00, m.YPMC00, m.YPGG00, m.CFDW00, m.ZHL000, m.LSDJ00,
         case when c.CFZT00 in ('0', '1', '4') then m.YPZSL0 - coalesce(m.ZCXSL0, 0) else m.YPZSL0 end YPZSL0,
         c.LYDH00, c.CFLSH0, cast('0' as varchar2(1)) MZZY00, c.LYR000, c.FYR000
    from YF_MZCF00 c join YF_MZCFMX m on m.CFLSH0 = c.CFLSH0
   where c.SFKSLY = 'Y' and coalesce(m.SFZBY0, 'N') = 'N' and coalesce(m.CXBZ00, 'Z') = 'Z'
     and not (c.CFZT00 in ('0', '1', '4') and m.ZCXSL0 > 0 and m.YPZSL0 - m.ZCXSL0 <= 0)
  union all
  select c.YFBMBH, coalesce(c.LYKS00, c.DQKS00) KDKS00, c.CFZT00, c.CFXZ00, c.SRRQ00, c.FYRQ00,
         c.YSGZH0, c.YSXM00, m.YPNM00, m.YPMC00, m.YPGG00, m.CFDW00, m.ZHL000, m.LSDJ00,
         case when c.CFZT00 in ('0', '1', '4') then m.YPZSL0 - coalesce(m.ZCXSL0, 0) else m.YPZSL0 end YPZSL0,
         c.LYDH00, c.CFLSH0, cast('1' as varchar2(1)) MZZY00, c.LYR000, c.FYR000
    from YF_ZYCF00 c join YF_ZYCFMX m on m.CFLSH0 = c.CFLSH0
   where c.SFKSLY = 'Y' and coalesce(m.SFZBY0, 'N') = 'N' and coalesce(m.CXBZ00, 'Z') = 'Z'
     and not (c.CFZT00 in ('0', '1', '4') and m.ZCXSL0 > 0 and m.YPZSL0 - m.ZCXSL0 <= 0);

-- The collection slip: one master row per collection and department ...
create view VW_YF_KSCFLY_MSQL as
  select v.LYDH00, v.KDKS00, k.BMMC00 KSMC00, v.YFBMBH, y.BMMC00 YFMC00,
         cast(min(v.FYRQ00) as varchar2(8)) LYRQ00, cast(max(r.ZWXM00) as varchar2(50)) LYRXM0,
         cast(max(f.ZWXM00) as varchar2(50)) FYRXM0, cast(count(distinct v.CFLSH0) as numeric) CFZS00,
         sum(round(v.YPZSL0 * v.LSDJ00, 2)) ZJE000
    from VW_YF_KSCFLY v
         left join BM_BMBM00 k on k.BMBH00 = v.KDKS00
         left join BM_BMBM00 y on y.BMBH00 = v.YFBMBH
         left join BM_YGBM00 r on r.YGBH00 = v.LYR000
         left join BM_YGBM00 f on f.YGBH00 = v.FYR000
   where v.LYDH00 is not null
   group by v.LYDH00, v.KDKS00, k.BMMC00, v.YFBMBH, y.BMMC00;

-- ... and its drugs summed over the collected prescriptions.
create view VW_YF_KSCFLY_DSQL as
  select v.LYDH00, v.KDKS00, v.YPNM00, v.YPMC00, v.YPGG00, v.CFDW00, v.LSDJ00,
         sum(v.YPZSL0) LYSL00, sum(round(v.YPZSL0 * v.LSDJ00, 2)) LYJE00
    from VW_YF_KSCFLY v
   where v.LYDH00 is not null
   group by v.LYDH00, v.KDKS00, v.YPNM00, v.YPMC00, v.YPGG00, v.CFDW00, v.LSDJ00;

-- Outpatient department collection, one row per line. KDKS00 is the collecting department, the same one
-- the collection selects by. As in VW_YF_KSCFLY a waiting line shows what is left to hand out.
create view VW_YF_MZKSLY as
  select c.YFBMBH, coalesce(c.LYKS00, c.GHKS00) KDKS00, c.CFZT00, c.CFXZ00, c.FYRQ00, c.SRRQ00, c.CFLSH0,
         m.YPNM00, m.ZHL000, m.YPMC00, m.YPGG00, m.CFDW00, m.LSDJ00,
         case when c.CFZT00 in ('0', '1', '4') then m.YPZSL0 - coalesce(m.ZCXSL0, 0) else m.YPZSL0 end YPZSL0,
         c.BRXM00,
         cast(case when substr(cast(m.CSL000 as text), 1, 1) = '.' then '0' else '' end::varchar2
              || cast(m.CSL000 as varchar2) || coalesce(m.JLDW00, '') as varchar2(60)) DJL000,
         m.PCMC00,
         cast(coalesce(m.YFSMMC, '') || coalesce(m.YPYFMC, '') || coalesce(m.ZJYFMC, '') || coalesce(m.XMYFMC, '')
              as varchar2(400)) YPYF00
    from YF_MZCF00 c join YF_MZCFMX m on m.CFLSH0 = c.CFLSH0
   where c.SFKSLY = 'Y' and coalesce(m.SFZBY0, 'N') = 'N' and coalesce(m.CXBZ00, 'Z') = 'Z'
     and not (c.CFZT00 in ('0', '1', '4') and m.ZCXSL0 > 0 and m.YPZSL0 - m.ZCXSL0 <= 0);
