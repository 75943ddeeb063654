-- Drug-use screening: what the screening documents read beside the prescriptions and ward orders.

alter table BM_YGBM00 add column if not exists ZYJSZC varchar2(50);   -- professional title
alter table BM_YD0000 add column if not exists PZWH00 varchar2(60);   -- approval number
alter table YF_YZYPSQ add column if not exists PCID00 varchar2(20);   -- frequency code
alter table YF_YZYPSQ add column if not exists YFID00 varchar2(20);   -- route code

-- Routes of administration.
create table BM_YPYF00 (
  YFID00 varchar2(20)  not null primary key,
  YPYFMC varchar2(50)  not null
);

-- Ward diagnoses of an inpatient.
create table BQ_BRZDXX (
  ID0000 numeric       not null primary key,
  ZYID00 numeric       not null,
  ZDFS00 varchar2(1),                  -- '1' main diagnosis
  ZDLB00 varchar2(10),
  ZDM000 varchar2(20),
  ZDMC00 varchar2(200),
  LRR000 numeric,
  ZDRQ00 varchar2(8),
  ZDSJ00 varchar2(8)
);
create index BQ_BRZDXX_ZYID00 on BQ_BRZDXX (ZYID00);

-- Outpatient prescriptions with the names the screening documents show.
create view VW_PY_CFCX00 as
  select a.*, (select BMMC00 from BM_BMBM00 where BMBH00 = a.GHKS00) as KDKS00, a.YSXM00 as KDYS00
    from YF_MZCF00 a;

-- Days a prescription line is used: the prescription's herbal days, else the line's own.
create function SF_SF_GETYYTS(P_CFID00 numeric, P_ZYTS00 numeric) returns varchar2
language sql stable as $$
  select coalesce(nullif(P_ZYTS00, 0), (select YYTS00 from YF_MZCFMX where CFID00 = P_CFID00))::varchar2
$$;

-- The screening request of an outpatient prescription as the service bus takes it.
create function SF_SQSF_HLYY_ESB_Content(P_CFLSH0 varchar2, P_MZZYBZ varchar2, P_YYID00 numeric)
returns text language sql stable as $$
  select '<request><hospital_id>' || coalesce(P_YYID00::text, '') || '</hospital_id><inpatient>'
      || coalesce(P_MZZYBZ, '') || '</inpatient><recipe_id>' || a.CFLSH0 || '</recipe_id><patient_id>'
      || coalesce(a.BRID00::text, '') || '</patient_id><drugs>'
      || coalesce((select string_agg('<drug><code>' || m.YPNM00::varchar2 || '</code><name>'
                          || replace(replace(replace(m.YPMC00, '&', '&amp;'), '<', '&lt;'), '>', '&gt;')::varchar2
                          || '</name></drug>', '' order by m.CFID00)
                     from YF_MZCFMX m where m.CFLSH0 = a.CFLSH0 and m.CXBZ00 = 'Z'), '')
      || '</drugs></request>'
    from YF_MZCF00 a where a.CFLSH0 = P_CFLSH0
$$;

-- The request of the platform's combined check: the same document under its own root.
create function SF_SQSF_HLYY_HZJY_ESB_Content(P_CFLSH0 varchar2, P_MZZYBZ varchar2, P_YYID00 numeric)
returns text language sql stable as $$
  select '<hzjy>' || SF_SQSF_HLYY_ESB_Content(P_CFLSH0, P_MZZYBZ, P_YYID00) || '</hzjy>'
$$;

-- Diagnosis categories: the ward's own kinds and the coded kinds.
create table XT_ZD0000 (
  ZDLB00 varchar2(20)  not null,       -- dictionary, 'ZYZDLB' for the ward diagnosis kinds
  CODE00 varchar2(20)  not null,
  VALUE0 varchar2(100),
  primary key (ZDLB00, CODE00)
);
create table XT_ZDLB00 (
  BH0000 varchar2(20)  not null primary key,
  MC0000 varchar2(100)
);

-- The inpatient as the review service reads it.
create view VW_IPT_PATIENT as
  select a.ZYID00 as event_no, a.BRID00 as patient_id, a.XB0000 as sex, a.XM0000 as name,
         b.BRZJLX as id_type, b.BRZJBH as id_no,
         case when length(a.CSRQ00) = 8 then substr(a.CSRQ00, 1, 4)::varchar2 || '-' || substr(a.CSRQ00, 5, 2)::varchar2 || '-'
              || substr(a.CSRQ00, 7, 2)::varchar2 else a.CSRQ00 end as birthday,
         a.YBKH00 as med_card_no, a.DQKS00 as in_dept_id,
         (select BMMC00 from BM_BMBM00 where BMBH00 = a.DQKS00) as in_dept_name,
         a.RYRQ00 || ' ' || coalesce(a.RYSJ00, '') as hospitalized_time, a.DQBQ00 as in_ward_id,
         (select BMMC00 from BM_BMBM00 where BMBH00 = a.DQBQ00) as in_ward_name, a.RYCWH0 as in_ward_bed_no
    from ZY_BRXXB0 a left join BM_BRXXB0 b on b.BRID00 = a.BRID00;

-- Ward order lines with the names the review service reads.
create view VW_YF_YZCFLSCFXX as
  select a.*, a.YYRQ00 as QYRQ00, '00:00:00'::varchar2 as QYSJ00,
         (select BMMC00 from BM_BMBM00 where BMBH00 = a.SSKS00) as SSKSMC,
         a.YSGZH0 as KZYS00, (select ZWXM00 from BM_YGBM00 where YGBH00 = a.YSGZH0) as KZYSXM,
         a.QLDW00 as FYDW00, a.CSL000 as MCSL00
    from YF_YZYPSQ a;
