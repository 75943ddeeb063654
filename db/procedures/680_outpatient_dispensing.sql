-- The outpatient dispensing window's functions and its list of prescriptions (which reads the age function).

-- Diagnosis text of a registration: its diagnoses, the main one first, joined with ",". The dispensing
-- list below spells the same query out.
create or replace function SF_XT_GETMZZD(P_GHH000 varchar) returns varchar
language sql stable as $$
  select string_agg(nvl(ZDMC00, ZDMSMC), ',' order by case when ZZDBZ0 = '3' then 0 else 1 end, ZDXXID)
  from YS_BRZDXX where GHH000 = P_GHH000 and nvl(ZDMC00, ZDMSMC) is not null
$$;

-- A quantity in dose units as the outpatient sees it (mode 3): whole outpatient units, then the rest
-- in dose units ("2盒3片"); a drug without an outpatient unit keeps the dose unit.
create or replace function sf_yf_ypslzh(P_SL numeric, P_YPNM00 numeric, P_MS numeric) returns varchar
language plpgsql stable as $$
declare
  v_drug BM_YD0000%rowtype;
  v_whole numeric;
  v_rest numeric;
  v_text varchar;
begin
  select * into v_drug from BM_YD0000 where YPNM00 = P_YPNM00;
  if not found or P_SL is null then
    return to_char(P_SL);
  end if;
  if coalesce(v_drug.M2J000, 0) <= 0 or v_drug.MZFYDW is null then
    return to_char(P_SL) || coalesce(v_drug.JLDW00, '');
  end if;
  v_whole := trunc(P_SL / v_drug.M2J000);
  v_rest := P_SL - v_whole * v_drug.M2J000;
  v_text := '';
  if v_whole <> 0 then
    v_text := to_char(v_whole) || v_drug.MZFYDW;
  end if;
  if v_rest <> 0 or v_whole = 0 then
    v_text := v_text || to_char(v_rest) || coalesce(v_drug.JLDW00, '');
  end if;
  return v_text;
end
$$;

-- The dispensing list: one row per outpatient prescription with the texts the window shows. A waiting
-- prescription returned in full has nothing left to hand out and is not listed.
-- The names behind keys are scalar look-ups by primary key, not joins: the server plans one table instead
-- of seven at every refresh, and the patient's case number is read only when the registration has none.
create view VW_YF_MZCFFY as
  select cast('N' as varchar2(1)) NX,
         c.TSYS00, c.CFLSH0, c.GHH000, c.GHID00, c.BRID00, c.BRXM00, c.XB0000, c.CSRQ00,
         cast(SF_BQ_CSRQTONL(c.CSRQ00, (select sysdate()::pg_catalog.date)) as varchar2(20)) BRNL00,
         cast(null as varchar2(30)) BRLXDH,
         coalesce((select g.BRBLH0 from SF_BRXXB0 g where g.GHID00 = c.GHID00),
                  (select p.BRBLH0 from BM_BRXXB0 p where p.BRID00 = c.BRID00)) BRBLH0,
         c.YSXM00,
         (select k.BMMC00 from BM_BMBM00 k where k.BMBH00 = c.GHKS00) GHKS00, c.GHKS00 GHKSBM,
         c.ZYTS00, c.ZYDJS0, c.SRRQ00, c.SRSJ00, c.JZRQ00, c.FYRQ00, c.FYSJ00, c.CFZJE0, c.CFZT00,
         cast(case c.CFZT00 when '0' then '未记账' when '1' then '已记账' when '2' then '已发药'
              when '3' then '已作废' when '4' then '未审核' when '5' then '已退药' when '6' then '已退费'
              end as varchar2(10)) CFZTMC,
         c.YPDLBH, (select y.ZWXM00 from BM_YGBM00 y where y.YGBH00 = c.CZY000) LRY000,
         c.SHBZ00,
         cast(case c.SHBZ00 when 'Y' then '审核' when 'M' then '退回' else '未审核' end as varchar2(10)) SHQK00,
         -- SF_XT_GETMZZD spelled out: read in the list's own plan, not a function call per row. The names
         -- come sorted from an array rather than an ordered aggregate, which sets a sort up for every row;
         -- no name is the empty text, so an empty join is a registration without diagnoses (NULL).
         cast(nullif(array_to_string(array(
                select nvl(d.ZDMC00, d.ZDMSMC)
                  from YS_BRZDXX d
                 where d.GHH000 = c.GHH000 and nvl(d.ZDMC00, d.ZDMSMC) is not null
                 order by case when d.ZZDBZ0 = '3' then 0 else 1 end, d.ZDXXID), ','), '') as varchar2(1000)) ZZDMC0,
         cast(case c.PSZT00 when '1' then '需皮试' when '2' then '皮试未通过不能发药' when '3' then '皮试通过可发药'
                            when '0' then '非皮试' end as varchar2(100)) PSJG00,
         c.CFDGS0, c.BZ0000,
         s.HLYYZT, s.SQSFZT,
         (select f.BMMC00 from BM_BMBM00 f where f.BMBH00 = c.YFBMBH) YFBMMC, c.YFBMBH,
         cast('0' as varchar2(1)) MZZYBZ,
         cast(case when c.CFZT00 in ('1', '2') then '1' else '0' end as varchar2(1)) JZBZ00,
         c.GHH000 ZYHGHH, c.GHID00 ZYGHID, c.SSKS00 KDKSBH,
         cast(null as varchar2(200)) CFSM00,
         cast(null as varchar2(20)) BRSG00, cast(null as varchar2(20)) BRTZ00,
         cast(case c.YPDLBH when '0' then '西药' when '1' then '中成药' when '2' then '中草药' end as varchar2(20)) PYLBBH,
         cast(case when nvl(c.ZYDJS0, 0) > 0 then '院方代煎' end as varchar2(40)) DJFSMC,
         nvl(c.DYCS00, 0) DYCS00,
         nvl(c.CFXZ00, '0') CFXZ00, nvl(c.SFKSLY, 'N') SFKSLY, c.BCCFH0
  from YF_MZCF00 c
  left join SQSF_CFSHJG s on s.CFLSH0 = c.CFLSH0
  where not (c.CFZT00 in ('0', '1', '4')
             and SF_YF_MZCFQBTY(c.CFLSH0));
