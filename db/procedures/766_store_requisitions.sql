-- Requisitions to a drug store: the plan drawn from the stock limits, the booking of a delivery as a
-- pharmacy stock-in, and the copies kept at a remote store. None of these commits; the callers do.

-- The store's own department number of a department number of ours (one numbering here).
create or replace function SF_YF_DYFYNMZH(P_BMBH numeric, P_KIND varchar, P_FLAG varchar) returns numeric
language sql immutable as $$
  select P_BMBH
$$;

-- The schema that stands for the remote store, named by "YF_DBLINK"; null when none is set. A name that
-- is no plain identifier is refused, so it can only ever name a schema, and so is a schema of the database
-- itself: the copies would replace the documents they copy; and so is one the owner did not make for a store.
create or replace function yf_store_link() returns varchar
language plpgsql stable as $$
declare
  v_link varchar;
begin
  select trim(VALUE0) into v_link from XT_XTCS00 where NAME00 = 'YF_DBLINK';
  if v_link is null or v_link = 'N' then
    return null;
  end if;
  if v_link !~ '^[A-Za-z_][A-Za-z0-9_]{0,62}$' or yf_own_schema(v_link) then
    raise exception 'yf_store_link:药库连接名%无效!*', v_link;
  end if;
  -- Any workstation writes the setting: only a schema the owner made for a store (yf_store_link_create), holding
  -- the copies' tables, is one; another schema of the server would fail every pharmacy's copy in the server's words.
  if not exists (select 1 from pg_catalog.pg_namespace n
                  where n.nspname = lower(v_link)
                    and n.nspowner = (select d.datdba from pg_catalog.pg_database d
                                       where d.datname = pg_catalog.current_database())
                    and (select count(*) from pg_catalog.pg_class c
                          where c.relnamespace = n.oid and c.relkind = 'r' and c.relowner = n.nspowner
                            and c.relname in ('yk_ypqld0', 'yk_ypqlmx', 'yk_yprkd0')) = 3) then
    raise exception 'yf_store_link:药库连接%不存在!*', v_link;
  end if;
  return v_link;
end
$$;

-- A requisition of the pharmacy's drugs below their lower limit (stock units) that the store keeps, each
-- for its upper limit less the stock, rounded up to whole stock units; empty codes take every category,
-- class and form. P_CGJHDH is the new number, '0' when no drug is short.
create or replace procedure SP_YF_YPSLJHSC(
  P_YKBMBH numeric,
  P_YFBMBH numeric,
  P_CZYBH0 numeric,
  P_LYRBH0 numeric,
  P_LBBH00 varchar,
  P_YLBH00 varchar,
  P_JXBH00 varchar,
  INOUT P_CGJHDH varchar,
  INOUT P_MESSAGE varchar,
  P_QLZT00 varchar default null)
language plpgsql as $$
declare
  v_no varchar;
  v_lines integer;
begin
  if yf_department_refusal(null, P_YFBMBH, P_YFBMBH, P_CZYBH0) is not null then
    raise exception 'SP_YF_YPSLJHSC:操作员%不属于本药房,不能生成申领单!*', coalesce(P_CZYBH0::text, '') using errcode = 'YF004';
  end if;
  P_CGJHDH := '0';
  P_MESSAGE := null;
  if not exists (select 1 from BM_BMBM00 where BMBH00 = P_YKBMBH) then
    raise exception 'SP_YF_YPSLJHSC:药库%不存在!*', coalesce(P_YKBMBH::text, '');
  end if;
  v_no := SF_YK_GETLSH('YKYPQLDH', P_YKBMBH::varchar);
  insert into YK_YPQLMX (YPQLPC, YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, QLSL00, SFSL00, ZHL000, QLDJ00, GJDJ00,
                         PFDJ00)
  select nextval('SQ_YK_YPQLMX_YPQLPC'), v_no, d.YPNM00, coalesce(d.YPSPM0, d.YPMC00), d.YPGG00, d.KCDW00,
         ceil(f.KCSX00 - f.SJKCSL / d.K2J000), 0, d.K2J000, d.LSJ000, d.GJJ000, d.PFJ000
    from YF_YPKCXX f
    join BM_YD0000 d on d.YPNM00 = f.YPNM00
   where f.YFBMBH = P_YFBMBH and nvl(d.K2J000, 0) > 0
     and f.SJKCSL / d.K2J000 < f.KCXX00 and ceil(f.KCSX00 - f.SJKCSL / d.K2J000) > 0
     and (nvl(P_LBBH00, ' ') = ' ' or d.LBBH00 = P_LBBH00)
     and (nvl(P_YLBH00, ' ') = ' ' or d.YLBH00 = P_YLBH00)
     and (nvl(P_JXBH00, ' ') = ' ' or d.JXBH00 = P_JXBH00)
     and exists (select 1 from YK_YPKCXX k where k.YKBMBH = P_YKBMBH and k.YPNM00 = f.YPNM00)
   order by d.PDXH00, d.YPNM00;
  get diagnostics v_lines = row_count;
  if v_lines = 0 then
    return;
  end if;
  insert into YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CZYBH0, LYRBH0, QLZT00, CKLXBH, QLRQ00, QLSJ00)
  values (v_no, P_YKBMBH, P_YFBMBH, P_CZYBH0, P_LYRBH0, coalesce(nullif(trim(P_QLZT00), ''), '3'), '05',
          to_char(sysdate(), 'YYYYMMDD'), to_char(sysdate(), 'HH24:MI:SS'));
  P_CGJHDH := v_no;
end
$$;

-- Books a delivered requisition ('1') of the pharmacy as a stock-in of type '01' in state '0': one line per
-- requisition line and store batch issued, in the requisition line's unit and prices, with the store
-- batch's number and expiry; '新批次' marks a store batch the pharmacy has never had. The requisition
-- becomes '2'. Locks the requisition first, so a second workstation finds it booked and raises.
create or replace procedure SP_YF_YPSLRKQR(
  p_YPQLDH varchar,
  P_YFBMBH numeric,
  P_QRRBH0 numeric,
  INOUT p_YPRKDH varchar)
language plpgsql as $$
declare
  v_req record;
  v_no varchar;
  v_lines integer;
  v_refusal varchar;
begin
  p_YPRKDH := null;
  select YPQLDH, YKBMBH, CKQXBH, LYRBH0, QLZT00 into v_req from YK_YPQLD0 where YPQLDH = p_YPQLDH for update;
  if not found then
    raise exception 'SP_YF_YPSLRKQR:申领单%不存在!*', coalesce(p_YPQLDH, '');
  end if;
  v_refusal := yf_department_refusal('申领单' || p_YPQLDH, v_req.CKQXBH, P_YFBMBH, P_QRRBH0);
  if v_refusal is not null then
    raise exception 'SP_YF_YPSLRKQR:%,不能入库!*', v_refusal using errcode = 'YF004';
  end if;
  if v_req.QLZT00 is distinct from '1' then
    raise exception 'SP_YF_YPSLRKQR:申领单%不是已出库状态,不能入库!*', p_YPQLDH;
  end if;

  v_no := SF_YK_GETLSH('YFYPRKDH', P_YFBMBH::varchar);
  insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000, RKRQ00, RKSJ00, LYR000, YPQLDH, BZ0000)
  values (v_no, P_YFBMBH, v_req.YKBMBH, '01', '0', P_QRRBH0, to_char(sysdate(), 'YYYYMMDD'),
          to_char(sysdate(), 'HH24:MI:SS'), coalesce(v_req.LYRBH0, -1), p_YPQLDH, '申领单' || p_YPQLDH);
  insert into YF_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, YPGG00, RKSL00, RKDW00, ZHL000, GJDJ00, LSDJ00, PFDJ00,
                         SCPH00, YPSXRQ, YKRKPC, BZ0000)
  select nextval('SQ_YF_YPRKMX_YPRKPC'), v_no, x.YPNM00, x.YPMC00, x.YPGG00,
         case when w.WHOLE then round(q.DOSE / x.ZHL000, 4) else q.DOSE end,
         case when w.WHOLE then x.QLDW00 else d.JLDW00 end, case when w.WHOLE then x.ZHL000 else 1 end,
         case when w.WHOLE then x.GJDJ00 else round(x.GJDJ00 / x.ZHL000, 4) end,
         case when w.WHOLE then x.QLDJ00 else round(x.QLDJ00 / x.ZHL000, 4) end,
         case when w.WHOLE then x.PFDJ00 else round(x.PFDJ00 / x.ZHL000, 4) end,
         coalesce(r.SCPH00, b.SCPH00), coalesce(r.YPSXRQ, b.YPSXRQ), a.YPRKPC,
         case when not exists (select 1 from YF_PCKCMX p
                                where p.YFBMBH = P_YFBMBH and p.YPNM00 = x.YPNM00 and p.YKRKPC = a.YPRKPC)
              then '新批次' end
    from yk_ypckmx a
    join YK_YPQLMX x on x.YPQLPC = a.YPQLPC
    join YK_PCKCMX b on b.KCLSH0 = a.KCLSH0
    left join YK_YPRKMX r on r.YPRKPC = a.YPRKPC
    left join BM_YD0000 d on d.YPNM00 = x.YPNM00
    -- What the store issued, in dose units; written in the requisition's unit when four places of it hold that
    -- exactly, else in the dose unit, so that the receipt takes in what left the store and no more.
    cross join lateral (select a.CKSL00 * x.ZHL000 + nvl(a.JLCKSL, 0) DOSE) q
    cross join lateral (select round(q.DOSE / x.ZHL000, 4) * x.ZHL000 = q.DOSE WHOLE) w
   where x.YPQLDH = p_YPQLDH and nvl(x.CXBZ00, 'Z') = 'Z' and nvl(x.ZHL000, 0) > 0
   order by x.YPQLPC, a.CKMXID;
  get diagnostics v_lines = row_count;
  if v_lines = 0 then
    raise exception 'SP_YF_YPSLRKQR:申领单%没有实发药品,不能入库!*', p_YPQLDH;
  end if;

  update YK_YPQLD0 set QLZT00 = '2', RKDH00 = v_no where YPQLDH = p_YPQLDH;
  p_YPRKDH := v_no;
end
$$;

-- Passes a sent requisition, header and lines, to the remote store (replacing an earlier copy), for a
-- session signed in at the requisition's pharmacy.
create or replace procedure SP_YF_FSQLD0(p_YPQLDH varchar)
language plpgsql as $$
declare
  v_link varchar;
begin
  if yf_department_refusal(P_BMBH00 => (select CKQXBH from YK_YPQLD0 where YPQLDH = p_YPQLDH), P_SIGNED_IN => true)
     is not null then
    raise exception 'SP_YF_FSQLD0:操作员不属于本药房,不能发送申领单!*' using errcode = 'YF004';
  end if;
  v_link := yf_store_link();
  if v_link is null then
    raise exception 'SP_YF_FSQLD0:没有设置药库连接!*';
  end if;
  if not exists (select 1 from YK_YPQLD0 where YPQLDH = p_YPQLDH) then
    raise exception 'SP_YF_FSQLD0:申领单%不存在!*', coalesce(p_YPQLDH, '');
  end if;
  execute format('delete from %I.YK_YPQLMX where YPQLDH = $1', v_link) using p_YPQLDH;
  execute format('delete from %I.YK_YPQLD0 where YPQLDH = $1', v_link) using p_YPQLDH;
  execute format('insert into %I.YK_YPQLD0 select * from public.YK_YPQLD0 where YPQLDH = $1', v_link)
    using p_YPQLDH;
  execute format('insert into %I.YK_YPQLMX select * from public.YK_YPQLMX where YPQLDH = $1', v_link)
    using p_YPQLDH;
end
$$;

-- Brings back from the remote store what it did with the pharmacy's sent requisitions of the period:
-- the state, the issue date and stock-out, and the issued quantities. A copy only ever moves a requisition
-- forward, and the quantities only of one not yet delivered: a delivery the store booked is not undone here
-- (it would be delivered and booked again). A requisition booked here ('2') is left as it is.
create or replace procedure SP_YF_GXSFSL(P_YFBMBH numeric, P_QSRQ00 varchar, P_JZRQ00 varchar)
language plpgsql as $$
declare
  v_link varchar;
begin
  if yf_department_refusal(P_BMBH00 => P_YFBMBH, P_SIGNED_IN => true) is not null then
    raise exception 'SP_YF_GXSFSL:操作员不属于本药房,不能更新实发数量!*' using errcode = 'YF004';
  end if;
  v_link := yf_store_link();
  if v_link is null then
    raise exception 'SP_YF_GXSFSL:没有设置药库连接!*';
  end if;
  execute format(
    'update public.YK_YPQLMX x set SFSL00 = r.SFSL00, JLSFSL = r.JLSFSL
       from %1$I.YK_YPQLMX r, public.YK_YPQLD0 q
      where r.YPQLPC = x.YPQLPC and q.YPQLDH = x.YPQLDH and q.CKQXBH = $1 and q.QLZT00 = ''0''
        and q.QLRQ00 >= $2 and q.QLRQ00 <= $3', v_link)
    using P_YFBMBH, P_QSRQ00, P_JZRQ00;
  execute format(
    'update public.YK_YPQLD0 q set QLZT00 = r.QLZT00, QRRQ00 = r.QRRQ00, QRSJ00 = r.QRSJ00, CKDH00 = r.CKDH00,
            SFYJD0 = r.SFYJD0
       from %1$I.YK_YPQLD0 r
      where r.YPQLDH = q.YPQLDH and q.CKQXBH = $1 and q.QLZT00 in (''0'', ''1'') and r.QLZT00 <> ''2''
        and r.QLZT00 > q.QLZT00
        and q.QLRQ00 >= $2 and q.QLRQ00 <= $3', v_link)
    using P_YFBMBH, P_QSRQ00, P_JZRQ00;
end
$$;

-- The remote store's department assignments; one numbering here, so nothing to bring over.
create or replace procedure SP_YF_FYYKLSTB()
language plpgsql as $$
begin
  null;
end
$$;

-- Processing that follows a requisition's stock-in; split groups are not delivered this way.
create or replace procedure SP_YF_YPCFZDCL(P_YFBMBH numeric, P_RKDH00 varchar, P_QRR000 numeric)
language plpgsql as $$
begin
  null;
end
$$;
