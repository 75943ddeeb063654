-- What a prescription template prints: one header row per prescription and one print line per drug line.
-- A template reads the header row of its prescription number and the lines joined to the prescription's
-- own lines; GHKS00 (outpatient) and DQBQ00 (inpatient) are department names, since the print tells
-- children's and emergency prescriptions by them.

create view VW_YF_MZXYCF_MSQL as
  select c.CFLSH0, c.GHH000, c.BRID00, b.BRBLH0, c.BRXM00, c.XB0000,
         case c.XB0000 when '1' then '男' when '2' then '女' else c.XB0000 end XBMC00,
         c.CSRQ00, b.FBBH00 BRLBMC, coalesce(k.BMMC00, '') GHKS00, coalesce(s.BMMC00, '') SSKSMC,
         c.YSXM00, c.BZMC00, c.YPDLBH, c.CFZJE0, c.ZYTS00, c.ZYDJS0, c.ZYMRCS, c.DMCFBH,
         c.SRRQ00, c.JZRQ00, case when c.FYRQ00 = '20991231' then '' else c.FYRQ00 end FYRQ00,
         coalesce(y.BMMC00, '') YFMC00, coalesce(p.ZWXM00, '') PFRXM0, coalesce(f.ZWXM00, '') FYRXM0,
         coalesce(h.ZWXM00, '') FHRXM0, c.BRDZ00, c.BZ0000
  from YF_MZCF00 c
  left join BM_BRXXB0 b on b.BRID00 = c.BRID00
  left join BM_BMBM00 k on k.BMBH00 = c.GHKS00
  left join BM_BMBM00 s on s.BMBH00 = c.SSKS00
  left join BM_BMBM00 y on y.BMBH00 = c.YFBMBH
  left join BM_YGBM00 p on p.YGBH00 = c.PFR000
  left join BM_YGBM00 f on f.YGBH00 = c.FYR000
  left join BM_YGBM00 h on h.YGBH00 = c.FHR000;

-- Herbal prescriptions print the same facts; the doses and decoctions are among them.
create view VW_YF_MZZYCF_MSQL as
  select a.* from VW_YF_MZXYCF_MSQL a;

create view VW_YF_ZYXYCF_MSQL as
  select c.CFLSH0, c.ZYID00, c.ZYH000, c.BRID00, b.BRBLH0, c.BRXM00, c.XB0000,
         case c.XB0000 when '1' then '男' when '2' then '女' else c.XB0000 end XBMC00,
         c.CSRQ00, c.CH0000, coalesce(w.BMMC00, '') DQBQ00, coalesce(k.BMMC00, '') DQKS00,
         c.YSXM00, c.BZMC00, c.YPDLBH, c.CFZJE0, c.ZYTS00, c.ZYDJS0, c.DMCFBH,
         c.SRRQ00, c.JZRQ00, case when c.FYRQ00 = '20991231' then '' else c.FYRQ00 end FYRQ00,
         coalesce(y.BMMC00, '') YFMC00, coalesce(f.ZWXM00, '') FYRXM0, coalesce(h.ZWXM00, '') FHRXM0,
         coalesce(l.ZWXM00, '') LYRXM0, c.BRDZ00, c.BZ0000
  from YF_ZYCF00 c
  left join BM_BRXXB0 b on b.BRID00 = c.BRID00
  left join BM_BMBM00 w on w.BMBH00 = c.DQBQ00
  left join BM_BMBM00 k on k.BMBH00 = c.DQKS00
  left join BM_BMBM00 y on y.BMBH00 = c.YFBMBH
  left join BM_YGBM00 f on f.YGBH00 = c.FYR000
  left join BM_YGBM00 h on h.YGBH00 = c.FHR000
  left join BM_YGBM00 l on l.YGBH00 = c.LYR000;

create view VW_YF_ZYCYCF_MSQL as
  select a.* from VW_YF_ZYXYCF_MSQL a;

-- A western or patent drug line: "#" marks an insured drug, then name/packing, quantity and usage.
-- Outpatient ('0') and inpatient ('1') lines print alike.
create view VW_YF_XYDY_LINES as
  select m.KIND, m.CFLSH0, m.CFID00, cast(1 as numeric) CFXH00,
         cast(substr(rtrim(case when coalesce(m.YBLB00, '') <> '7' then '#' else '' end::varchar2
                           || trim(m.YPMC00)::varchar2 || '/' || coalesce(trim(m.YPGG00)::varchar2, '')
                           || '  ' || coalesce(to_char(m.YPZSL0)::varchar2, '') || coalesce(m.CFDW00, '')
                           || '  ' || coalesce(to_char(m.CSL000)::varchar2, '') || coalesce(m.JLDW00, '')
                           || ' ' || coalesce(m.PCMC00, '') || ' ' || coalesce(m.YPYFMC, '')), 1, 164)
              as varchar2(164)) CFMX00,
         m.YPMC00, m.YPGG00, m.YPZSL0, m.CFDW00, m.CSL000, m.JLDW00, m.PCMC00, m.YPYFMC, m.LSDJ00, m.HJJE00
  from (select cast('0' as varchar2(1)) KIND, o.* from YF_MZCFMX o
        union all
        select cast('1' as varchar2(1)) KIND, i.* from YF_ZYCFMX i) m
  where coalesce(m.SFZBY0, 'N') = 'N';

create view VW_YF_MZXYDY as
  select l.CFLSH0, l.CFID00, l.CFXH00, l.CFMX00, l.YPMC00, l.YPGG00, l.YPZSL0, l.CFDW00, l.CSL000, l.JLDW00,
         l.PCMC00, l.YPYFMC, l.LSDJ00, l.HJJE00
  from VW_YF_XYDY_LINES l where l.KIND = '0';

create view VW_YF_ZYXYDY as
  select l.CFLSH0, l.CFID00, l.CFXH00, l.CFMX00, l.YPMC00, l.YPGG00, l.YPZSL0, l.CFDW00, l.CSL000, l.JLDW00,
         l.PCMC00, l.YPYFMC, l.LSDJ00, l.HJJE00
  from VW_YF_XYDY_LINES l where l.KIND = '1';

-- Inpatient herbal lines, as the outpatient herbal print lines.
create view VW_YF_ZYZYDY as
  select m.CFLSH0, m.CFID00, cast(1 as numeric) CFXH00,
         cast(substr(rtrim(trim(m.YPMC00)::varchar2 || ' ' || coalesce(to_char(m.CSL000)::varchar2, '') || coalesce(m.JLDW00, '')
                           || ' ' || coalesce(m.ZJYFMC, '')), 1, 164) as varchar2(164)) CFMX00
  from YF_ZYCFMX m
  where coalesce(m.SFZBY0, 'N') = 'N';
