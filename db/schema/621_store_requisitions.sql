-- Requisitions to a drug store: what the entry, the plan, the list and the receipt read besides the
-- requisition tables themselves.

-- Dosage forms of a category (the plan dialog narrows the drugs by them).
create table BM_YPJX00 (
  JXBH00 varchar2(10)  not null,
  LBBH00 varchar2(2)   not null,
  JXMC00 varchar2(50),
  primary key (JXBH00, LBBH00)
);

-- Not reviewed, not accepted by the store until it says so.
alter table YK_YPQLD0 alter column SFSH00 set default 'N';
alter table YK_YPQLD0 alter column SFYJD0 set default 'N';

-- A store's issue of a requisition line (DJMXID = YPQLPC) moves the store's stock through the stock routine.
insert into YF_KCBDLX (BDLXBH, BDLXMC) values ('YKQL', '请领出库') on conflict (BDLXBH) do nothing;

-- The store's issue lines: one row per requisition line and store batch it was issued from, the quantity
-- in whole units of the requisition line (CKSL00/CKDW00) and the rest in dose units (JLCKSL/JLCKDW).
create view yk_ypckmx as
  select p.PCMXID CKMXID, p.DJH000 CKDH00, p.BMBH00 YKBMBH, p.YPNM00, p.DJMXID YPQLPC, b.YPRKPC, b.KCLSH0,
         x.QLDW00 CKDW00, trunc(-p.SL0000 / nullif(x.ZHL000, 0)) CKSL00,
         d.JLDW00 JLCKDW, -p.SL0000 - trunc(-p.SL0000 / nullif(x.ZHL000, 0)) * x.ZHL000 JLCKSL
  from YF_DJPCMX p
  join YK_PCKCMX b on b.KCLSH0 = p.KCLSH0
  join YK_YPQLMX x on x.YPQLPC = p.DJMXID
  left join BM_YD0000 d on d.YPNM00 = p.YPNM00
  where p.KCDD00 = 'YK' and p.DJLX00 = 'YKQL' and p.SL0000 < 0;

-- A store's batches with stock, in stock units (PCKC00), earliest expiry first.
create view VW_YK_YPPCKC as
  select b.YKBMBH, b.YPNM00, b.KCLSH0, b.YPRKPC, b.SCPH00, b.YPSXRQ, d.YPMC00, d.YPGG00, d.KCDW00,
         b.LSDJ00 LSJ000, b.GJDJ00 GJJ000, round(b.KCSL00 / nullif(d.K2J000, 0), 3) PCKC00
  from YK_PCKCMX b
  join BM_YD0000 d on d.YPNM00 = b.YPNM00;

-- The store's batch stock with a total row per drug ('合计', price 999999), as the stock view of the store.
create view VW_YK_ZJPCKC as
  select YKBMBH, YPNM00, YPMC00, YPGG00, SCPH00, YPSXRQ, LSJ000, PCKC00 from VW_YK_YPPCKC
  union all
  select YKBMBH, YPNM00, '合计', null, null, null, 999999, sum(PCKC00)
  from VW_YK_YPPCKC group by YKBMBH, YPNM00;

-- The drug lookup of a requisition: the pharmacy's drugs (YFBMBH) with each store that keeps them
-- (YKBMBH); stock in stock units, YKYPKC/YAOKKC the store's, SJKCSL/YAOFKC the pharmacy's.
create view VW_YF_YPSLSRTS1 as
  select cast(case when f.ZTBZ00 = '1' then 'clRed' else 'clBlack' end as varchar2(10)) COLOR,
         d.YPBM00, d.YPMC00, d.YPGG00, d.PYSM00, d.WBSM00, d.YPNM00, d.KCDW00, d.K2J000, d.LSJ000, d.Z2J000,
         d.M2J000, d.GJJ000, k.YKBMBH, round(k.KCSL00 / nullif(d.K2J000, 0), 3) YKYPKC,
         round(f.SJKCSL / nullif(d.K2J000, 0), 3) SJKCSL, coalesce(d.YPSPM0, d.YPMC00) SPM000, d.PFJ000,
         s.SCCJZW SCCJ00, round(k.KCSL00 / nullif(d.K2J000, 0), 3) YAOKKC,
         round(f.SJKCSL / nullif(d.K2J000, 0), 3) YAOFKC, d.YPMLBZ, f.YFBMBH,
         cast('0' as varchar2(1)) YKZTBZ
  from YF_YPKCXX f
  join BM_YD0000 d on d.YPNM00 = f.YPNM00
  left join YK_YPKCXX k on k.YPNM00 = f.YPNM00
  left join BM_YPSCCJ s on s.SCCJBH = d.SCCJBH;

-- Makers to choose from when a batch is corrected.
create view VW_WZ_SCCJXZ as
  select SCCJBH, SCCJZW, PYSM00, WBSM00 from BM_YPSCCJ;

-- The schemas of the database itself, and those of the server: never a remote store.
create or replace function yf_own_schema(P_NAME varchar) returns boolean
language sql stable as $$
  select lower(P_NAME) in ('public', 'oracle', 'information_schema') or lower(P_NAME) like 'pg\_%'
         or exists (select 1 from pg_catalog.pg_namespace n join pg_catalog.pg_depend d
                      on d.classid = 'pg_namespace'::regclass and d.objid = n.oid and d.deptype = 'e'
                     where n.nspname = lower(P_NAME))
$$;

-- The remote store's schema: the copies of the requisitions and store receipts a store database keeps.
-- Made by the owner in the setup of a site that reaches its store this way; the name is the setting
-- "YF_DBLINK".
create or replace procedure yf_store_link_create(P_LINK varchar)
language plpgsql as $$
declare
  v_role text;
begin
  if P_LINK is null or P_LINK !~ '^[A-Za-z_][A-Za-z0-9_]{0,62}$' or yf_own_schema(P_LINK) then
    raise exception 'yf_store_link_create:药库连接名%无效!*', coalesce(P_LINK, '');
  end if;
  execute format('create schema if not exists %I', P_LINK);
  execute format('create table if not exists %I.YK_YPQLD0 (like public.YK_YPQLD0 including defaults)', P_LINK);
  execute format('create table if not exists %I.YK_YPQLMX (like public.YK_YPQLMX including defaults)', P_LINK);
  execute format('create table if not exists %I.YK_YPRKD0 (like public.YK_YPRKD0 including defaults)', P_LINK);
  -- The roles that write the requisitions here write their copies there.
  for v_role in
    select distinct grantee from information_schema.role_table_grants
     where table_schema = 'public' and table_name = 'yk_ypqld0' and privilege_type = 'UPDATE'
       and grantee <> current_user
  loop
    execute format('grant usage on schema %I to %I', P_LINK, v_role);
    execute format('grant select, insert, update, delete on all tables in schema %I to %I', P_LINK, v_role);
  end loop;
end
$$;
