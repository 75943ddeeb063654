-- What the inpatient chooser and the drug lookup read: the inpatients with their wards, departments and
-- state names, and the drugs and materials with the top category group they sit under.

alter table ZY_BRXXB0 add column if not exists PYSM00 varchar2(50),   -- spell code of the name
  add column if not exists YBZYH0 varchar2(40),                       -- insurance inpatient number
  add column if not exists BRRYCS numeric default 1;                  -- admission count

-- Inpatient settlements: JSLX00 '3' a yearly settlement, JZZT00 '0' open.
create table if not exists ZY_JZB000 (
  JZID00 numeric not null primary key,
  ZYID00 numeric not null,
  JSLX00 varchar2(2),
  JZZT00 varchar2(2),
  HJJE00 numeric
);

create view VW_ZY_BRXXB0_PUB as
  select a.ZYID00, a.ZYH000, a.BRRYCS, a.XM0000, a.PYSM00, null::varchar2 BRNL00, a.XB0000, a.RYCWH0,
         a.RYCWH0 PXCWH0, a.FBBH00, coalesce(fb.MC0000, a.FBBH00) FBXX00, null::varchar2 TYBZBZ, a.CYDJRQ, a.CYDJSJ, a.CYRQ00, a.CYSJ00,
         a.BRZT00,
         (case substr(a.BRZT00, 1, 1) when '1' then '待入科' when '2' then '在院' when '3' then '病区登记出科'
            when '4' then '已出院' when '5' then '欠费出院' end)::varchar2 BRZTMC,
         a.DQBQ00, bq.BMMC00 DQBQMC, a.DQKS00, ks.BMMC00 DQKSMC, bq.YYID00 BQYYID, a.YBZYH0,
         p.BRZJBH SHBZH0, a.RYRQ00, a.RYSJ00, a.RYZD00 RYZDMC, null::varchar2 SFFPMC
  from ZY_BRXXB0 a
  left join BM_BMBM00 bq on bq.BMBH00 = a.DQBQ00
  left join BM_BMBM00 ks on ks.BMBH00 = a.DQKS00
  left join BM_BRXXB0 p on p.BRID00 = a.BRID00
  left join BM_TYZD00 fb on fb.ZDMC00 = '费别' and fb.BH0000 = a.FBBH00;

-- YPFLBH is the top-level group (the class right under '##' or 'WZ') of the drug's class: the group the
-- drug tree is opened at.
create view VW_BM_YPFLTYYD as
  with recursive up as (
    select c.YLBH00 START0, c.YLBH00, c.SJYLBH, c.YLMC00, 0 DEPTH from BM_YPYL00 c
    union all
    select up.START0, p.YLBH00, p.SJYLBH, p.YLMC00, up.DEPTH + 1
    from up join BM_YPYL00 p on p.YLBH00 = up.SJYLBH
    where up.SJYLBH not in ('##', 'WZ') and up.DEPTH < 20
  ),
  grp as (
    select START0, YLBH00 TOPBH0 from up where SJYLBH in ('##', 'WZ')
  )
  select d.YPCZFL CZFLMC, d.YPMC00, d.YPGG00, d.GJBZBM, d.GJBZMC, null::varchar2 WZXH00, s.SCCJZW, g.GHDWMC,
         d.YPBM00, d.GJJ000, d.LSJ000, d.WBSM00, d.YPNM00, d.YPTYM0 YPTYMC, grp.TOPBH0 YPFLBH, yl.YLMC00 YPFLMC,
         d.TZRQ00, d.PYSM00, d.JLDW00, null::varchar2 CKBMLX, d.LBBH00, d.TXM000
  from BM_YD0000 d
  left join BM_YPYL00 yl on yl.YLBH00 = d.YLBH00
  left join grp on grp.START0 = d.YLBH00
  left join BM_YPSCCJ s on s.SCCJBH = d.SCCJBH
  left join BM_YPGHDW g on g.GHDWNM = d.GHDWNM;

-- Department stock paused by the department ('1'), and the drugs a department has requisitioned
-- (SFQL00 'Y').
alter table YF_KSKCXX add column if not exists ZTBZ00 varchar2(1) default '0';
create table if not exists KS_YPKCXX (
  YFBMBH numeric not null,
  YPNM00 numeric not null,
  SFQL00 varchar2(1),
  primary key (YFBMBH, YPNM00)
);

-- Regulatory codes of the store's stock-in lines, scanned in the drug store's tree.
create table if not exists YK_RKMXX0 (
  YPNM00 numeric not null,
  CODE varchar2(100) not null
);
