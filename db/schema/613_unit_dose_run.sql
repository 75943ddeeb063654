-- A unit-dose run: the request lines it took (one row per line, all under the run's id), and the
-- borrowed and deposited balances of a ward that the run's returns tab books against.

create sequence SQ_YF_ZYFYJL_ID0000;

-- CKDH00 '0' until the group or patient gets its sheet number; FYSBYY the reason a patient was refused.
create table YF_ZYFYJL (
  ID0000 numeric       not null,
  CKDH00 varchar2(20)  default '0' not null,
  YZID00 numeric,
  YYRQ00 varchar2(8),
  BQBMBH numeric,
  CZY000 numeric,
  CZRQ00 varchar2(8),
  CZSJ00 varchar2(8),
  ZYID00 numeric,
  BZ0000 varchar2(100),                -- bed and name: RYCWH0 || '床 ' || XM0000
  YPQLPC numeric       not null,
  DQKS00 numeric,
  FYSBYY varchar2(400)
);
create index YF_ZYFYJL_ID0000 on YF_ZYFYJL (ID0000, CZY000, ZYID00);
create index YF_ZYFYJL_YPQLPC on YF_ZYFYJL (YPQLPC);

-- A ward's balance of a drug in dose units: JYZSL0 borrowed from the pharmacy and not yet given back,
-- JCZSL0 deposited with the ward. jymrgh '0': a run gives the borrowed amount back first.
create table YF_KSJYHZ (
  YFBMBH numeric not null,
  KSBMBH numeric not null,
  YPNM00 numeric not null,
  JYZSL0 numeric default 0 not null,
  JCZSL0 numeric default 0 not null,
  jymrgh varchar2(1) default '0',
  primary key (YFBMBH, KSBMBH, YPNM00)
);

-- The most a ward may keep deposited of a drug (MAXJCL, in dose units).
create table YF_KSJYML (
  YFBMBH numeric not null,
  JYKSBH numeric not null,
  YPNM00 numeric not null,
  MAXJCL numeric default 0,
  primary key (YFBMBH, JYKSBH, YPNM00)
);

-- Every request line of a patient and drug with its state and the names around it, for the drug-use
-- record viewer.
create view VW_YF_ZYMXYY as
  select a.ZYID00, a.YPNM00, a.YPQLPC, a.YZID00, a.YPMC00, a.YPGG00, a.CSL000, a.JLDW00, a.YPZSL0, a.QLDW00,
         a.YYRQ00, a.PSPC00, a.HJJE00 YPJE00, a.BZ0000, a.CH0000, a.BRXM00, a.ZYH000,
         cast(case a.QLZT00 when '0' then '未记账' when '1' then '已记账' when '2' then '已摆药'
                            when '3' then '作废' when '4' then '已领药' when '5' then '已退药' when '6' then '已退费'
                            else a.QLZT00 end as varchar2(20)) ZTMC00,
         s.BMMC00 SQKS00,
         cast(case a.CLBZ00 when '0' then '长期' else '临时' end as varchar2(10)) YZXZMC,
         r.ZWXM00 SFRXM0,
         cast(coalesce(m.YZNR01, '') as varchar2(400)) YZNR01,
         cast(a.SRRQ00 || ' ' || a.SRSJ00 as varchar2(20)) SRRQSJ,
         cast(null as varchar2(20)) YYLC00,
         -- Age and admission of the stay as the unit-dose list shows them.
         cast(case when z.CSRQ00 ~ '^[0-9]{8}$'
                   then extract(year from age(sysdate()::date, to_date(z.CSRQ00, 'YYYYMMDD')::date))::int::varchar2 || '岁'
              end as varchar2(20)) NL0000,
         d.ZWXM00 YSXM00,
         w.BMMC00 BQMC00,
         cast(z.RYRQ00 || ' ' || z.RYSJ00 as varchar2(20)) RKSJ00
    from YF_YZYPSQ a
    left join ZY_BRXXB0 z on z.ZYID00 = a.ZYID00
    left join BM_BMBM00 s on s.BMBH00 = a.DQKS00
    left join BM_BMBM00 w on w.BMBH00 = a.BQBMBH
    left join BM_YGBM00 r on r.YGBH00 = a.SHR000
    left join BM_YGBM00 d on d.YGBH00 = a.YSGZH0
    left join BQ_YPYZMX m on m.YZMXID = a.YZMXID;

-- The lines of a ward order, for the order record viewer (LB0000 '0': drug orders).
create view VW_YF_BQYZLL as
  select cast('0' as varchar2(1)) LB0000, o.YZID00, m.YZMXID,
         cast(case when m.TZRQ00 is null then '' else '停' end as varchar2(4)) CLBZMC,
         cast(o.QYRQ00 || ' ' || coalesce(o.QYSJ00, '') as varchar2(20)) QYSJ00,
         cast(m.YPMC00 || ' ' || coalesce(m.MCSL00::varchar2, '') || coalesce(m.JLDW00, '') as varchar2(200)) YZXX00,
         m.YZNR01,
         cast(null as varchar2(40)) QYYSHS,
         cast(o.QYRQ00 as varchar2(20)) LRSJ00,
         cast(null as varchar2(40)) TYYSHS,
         cast(null as varchar2(200)) BZ0000,
         cast(m.TZRQ00 as varchar2(20)) TYSJ00
    from BQ_YPYZ00 o
    join BQ_YPYZMX m on m.YZID00 = o.YZID00;
