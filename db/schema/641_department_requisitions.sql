-- Department requisitions: the views and functions the department's requisition window reads, and the
-- requisition templates it draws lines from.

-- A drug as the requisition lines describe it: category, insurance code, tender number, usual supplier.
create view VW_YF_YPSLYPXX as
  select d.YPNM00, d.YPBM00, d.YPMC00, d.YPGG00, d.PYSM00, d.WBSM00,
         l.LBMC00 CZFLMC, d.GJBZBM, d.GJBZMC, d.LSJ000, d.GJJ000, d.PFJ000, d.KCDW00, d.K2J000, d.MZFYDW,
         d.M2J000, d.ZJJLDW, d.ZJJL2J, d.K2ZJJL, d.JLDW00, s.SCCJZW SCCJ00, g.GHDWMC,
         cast(null as varchar2(20)) ZBXH00, cast(1 as numeric) NSBL00
  from BM_YD0000 d
  left join BM_YPSCCJ s on s.SCCJBH = d.SCCJBH
  left join BM_YPGHDW g on g.GHDWNM = d.GHDWNM
  left join BM_YPLB00 l on l.LBBH00 = d.LBBH00;

-- Requisition lines with their header; a header without lines gives one row with empty line columns.
-- Quantities in the line's unit, prices per that unit; QLRQGG the date and time as shown.
create view VW_YK_YPQLDCX as
  select h.YPQLDH, h.QLRQ00, h.QLSJ00,
         cast(substr(h.QLRQ00, 1, 4)::varchar2 || '-' || substr(h.QLRQ00, 5, 2)::varchar2 || '-' || substr(h.QLRQ00, 7, 2)::varchar2 || ' '
           || coalesce(h.QLSJ00, '') as varchar2(40)) QLRQGG,
         h.CZYBH0, y.ZWXM00 CZYXM0, h.YKBMBH, h.CKQXBH, h.CKLXBH, h.QLZT00, h.SFYJD0, h.LYFS00,
         m.YPQLPC, m.YPNM00, m.YPMC00, m.YPGG00, i.GJBZBM, i.GJBZMC, m.QLDW00, i.ZBXH00, m.QLSL00, m.GJDJ00,
         m.QLDJ00,
         round((coalesce(m.JLZHL0 * m.JLQLSL / nullif(m.ZHL000, 0), 0) + coalesce(m.QLSL00, 0)) * m.GJDJ00, 2) GJJE00,
         round((coalesce(m.JLZHL0 * m.JLQLSL / nullif(m.ZHL000, 0), 0) + coalesce(m.QLSL00, 0)) * m.QLDJ00, 2) LSJE00,
         m.ZHL000, i.K2ZJJL, m.JLZHL0, m.JLQLDW, m.JLQLSL, m.PFDJ00, i.YPBM00,
         cast(to_char(m.SFSL00)::varchar2 || coalesce(m.QLDW00, '')
           || case when nvl(m.JLSFSL, 0) <> 0 then to_char(m.JLSFSL)::varchar2 || coalesce(m.JLQLDW, '') else '' end
           as varchar2(100)) SFSLXX,
         cast(case when m.SYHL00 is null then null
              else SF_YF_GETYPKCZLXX(m.SYHL00, 2, i.K2J000, i.ZJJL2J, i.KCDW00, i.ZJJLDW, i.JLDW00) end
           as varchar2(200)) SYSYL0,
         m.SYHL00, i.SCCJ00 SCCJZW, i.GHDWMC, m.BZ0000
  from YK_YPQLD0 h
  left join YK_YPQLMX m on m.YPQLDH = h.YPQLDH
  left join VW_YF_YPSLYPXX i on i.YPNM00 = m.YPNM00
  left join BM_YGBM00 y on y.YGBH00 = h.CZYBH0;

-- What a supplier offers a requesting department (YFBMBH), one view per kind of supplier: a drug store
-- to a drug-store department (_yk), a materials store of kind 'k' (_gy) or 'c' (_wz) to anyone, a pharmacy
-- (_yf).
-- Stock in the supplier's stock units.
create view vw_yf_ypslsrts_yk as
  select r.BMBH00 YFBMBH, k.YKBMBH, i.*, round(k.KCSL00 / nullif(i.K2J000, 0), 3) YKYPKC
  from YK_YPKCXX k
  join VW_YF_YPSLYPXX i on i.YPNM00 = k.YPNM00
  cross join BM_BMBM00 r
  where r.BMXZ00 = '6';

create view vw_yf_ypslsrts_gy as
  select k.YKBMBH, i.*, round(k.KCSL00 / nullif(i.K2J000, 0), 3) YKKCSL
  from YK_YPKCXX k
  join BM_BMBM00 s on s.BMBH00 = k.YKBMBH and s.BMXZ00 = 'k'
  join VW_YF_YPSLYPXX i on i.YPNM00 = k.YPNM00;

create view vw_yf_ypslsrts_wz as
  select k.YKBMBH, i.*, round(k.KCSL00 / nullif(i.K2J000, 0), 3) YKKCSL
  from YK_YPKCXX k
  join BM_BMBM00 s on s.BMBH00 = k.YKBMBH and s.BMXZ00 = 'c'
  join VW_YF_YPSLYPXX i on i.YPNM00 = k.YPNM00;

create view vw_yf_ypslsrts_yf as
  select r.YFBMBH, f.YFBMBH YKBMBH, i.*, round(f.YKKCSL / nullif(i.K2J000, 0), 3) YFKCSL0
  from YF_YPKCXX f
  join YF_YPKCXX r on r.YPNM00 = f.YPNM00 and r.YFBMBH <> f.YFBMBH
  join VW_YF_YPSLYPXX i on i.YPNM00 = f.YPNM00;

-- A supplier's stock of a drug as text (format 2: "2盒1板"), "0" when it keeps none.
create or replace function SF_YK_GETYPKC(P_YPNM00 numeric, P_YKBMBH numeric, P_FORMAT numeric) returns varchar
language sql stable as $$
  select SF_YF_GETYPKCZLXX(
           coalesce((select sum(KCSL00) from YK_YPKCXX where YKBMBH = P_YKBMBH and YPNM00 = P_YPNM00),
                    (select YKKCSL from YF_YPKCXX where YFBMBH = P_YKBMBH and YPNM00 = P_YPNM00), 0),
           case when P_FORMAT = 1 then 2 else P_FORMAT end, d.K2J000, d.ZJJL2J, d.KCDW00, d.ZJJLDW, d.JLDW00)
    from BM_YD0000 d where d.YPNM00 = P_YPNM00
$$;

-- What a pharmacy dispensed and issued, per booked document line, in dose units (returns count back).
-- MZZYBZ '0' outpatient, '1' inpatient; SFDJ00 'Y' when the prescription went to the decoction room.
create view VW_YF_YPXHL0 as
  select p.BMBH00 YFBMBH, p.YPNM00, p.JZRQ00, -p.SL0000 FCSLJL,
         cast(case when p.DJLX00 = 'ZYFY' then '1' else '0' end as varchar2(1)) MZZYBZ,
         cast(case when exists (select 1 from YF_JYXXB0 j where j.CFLSH0 = p.DJH000) then 'Y' else 'N' end
              as varchar2(1)) SFDJ00
  from YF_DJPCMX p
  where p.KCDD00 = 'YF' and p.DJLX00 in ('MZFY', 'MZTY', 'ZYFY');

-- Requisition templates of a department to one supplier, by kind (MBLB00 'A01'..'A05'); quantities in
-- the drug's stock unit.
create table if not exists YF_QLDMB0 (
  MBLB00 varchar2(4)   not null,
  MBBH00 varchar2(20)  not null,
  MBMC00 varchar2(100),
  YFBMBH numeric,
  YKBMBH numeric,
  PYSM00 varchar2(50),
  WBSM00 varchar2(50),
  primary key (MBLB00, MBBH00)
);
create table if not exists YF_QLDMBM (
  MBLB00 varchar2(4)   not null,
  MBBH00 varchar2(20)  not null,
  XH0000 numeric       not null,
  YPNM00 numeric       not null,
  QLSL00 numeric,
  primary key (MBLB00, MBBH00, XH0000)
);
