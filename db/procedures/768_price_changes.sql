-- Price changes. Neither procedure commits: the entry commits its save, and the review's call of
-- SP_YF_YPTJ is followed by the "COMMIT" the stored-procedure class sends.

-- A department's stock of a drug in dose units: a pharmacy's, else a store's.
create or replace function yf_price_change_stock(P_BMBH00 numeric, P_YPNM00 numeric) returns numeric
language sql stable as $$
  select coalesce((select YKKCSL from YF_YPKCXX where YFBMBH = P_BMBH00 and YPNM00 = P_YPNM00),
                  (select KCSL00 from YK_YPKCXX where YKBMBH = P_BMBH00 and YPNM00 = P_YPNM00), 0)
$$;

-- The department's lines of a batch not yet confirmed, derived again (yf_price_change_lines), for a session
-- signed in at the department that entered the batch. A confirmed batch's lines are booked and stay.
create or replace procedure SP_YF_YPDPCTJSY(P_YPTJPC varchar, P_YFBMBH numeric)
language plpgsql as $$
declare
  v_head record;
begin
  select YKBMBH, SFQR00 into v_head from YK_YPTJ00 where YPTJPC = P_YPTJPC for update;
  if yf_department_refusal(P_BMBH00 => v_head.YKBMBH, P_SIGNED_IN => true) is not null then
    raise exception 'SP_YF_YPDPCTJSY:操作员不属于%,不能生成调价明细!*',
      case when (select BMXZ00 from BM_BMBM00 where BMBH00 = v_head.YKBMBH) in ('6', 'c') then '本库房'
           else '本药房' end using errcode = 'YF004';
  end if;
  if v_head.SFQR00 = 'Y' then
    raise exception 'SP_YF_YPDPCTJSY:调价单%已经确认,不能生成调价明细!*', P_YPTJPC using errcode = 'YF003';
  end if;
  perform yf_price_change_lines(P_YPTJPC, P_YFBMBH);
end
$$;

-- Replaces the department's lines of the batch by copies of the entered lines (YXBMBH 0), with the
-- department's stock in each line's unit (ZHL000 dose units a unit) as book and actual stock: the entering
-- department's own, and on confirmation those of every other pharmacy holding a drug of the batch.
create or replace function yf_price_change_lines(P_YPTJPC varchar, P_YFBMBH numeric)
returns void
language plpgsql as $$
begin
  if P_YFBMBH is null or P_YFBMBH = 0 then
    raise exception 'SP_YF_YPDPCTJSY:部门不能为空!*';
  end if;
  delete from YK_YPTJMX where YPTJPC = P_YPTJPC and YXBMBH = P_YFBMBH;
  insert into YK_YPTJMX (TJMXPC, YPTJPC, YXBMBH, YPNM00, YPMC00, YPGG00, TJDW00, ZHL000, ZMKC00, SJKC00, KL0000,
                         YPFDJ0, XPFDJ0, GJPJDJ, YLSDJ0, XLSDJ0, SFQR00, BZ0000)
  select nextval('SQ_YK_YPTJMX_TJMXPC'), m.YPTJPC, P_YFBMBH, m.YPNM00, m.YPMC00, m.YPGG00, m.TJDW00, m.ZHL000,
         s.QTY, s.QTY, m.KL0000, m.YPFDJ0, m.XPFDJ0, m.GJPJDJ, m.YLSDJ0, m.XLSDJ0, 'N', m.BZ0000
    from YK_YPTJMX m
    cross join lateral (select round(yf_price_change_stock(P_YFBMBH, m.YPNM00) / nullif(m.ZHL000, 0), 4) QTY) s
   where m.YPTJPC = P_YPTJPC and m.YXBMBH = 0
   order by m.TJMXPC;
end
$$;

-- Confirms a batch for the department that entered it and puts its prices into effect. The batch is
-- locked first: of two confirmations at once the second finds it confirmed and raises. Per drug of the
-- batch (its entered line, else the department's): the drug's prices LSJ000/GJJ000, and every pharmacy's
-- and every store's batch rows at the old retail price take the new prices, each batch in stock booked as
-- a 'T' ledger row with the gain on its stock. Every other pharmacy holding a drug of the batch gets its
-- lines to confirm. A price out of 0..999999999 (an old one too, and none as the new or old retail price)
-- and a unit bigger than the drug's biggest are refused before any price changes.
create or replace procedure SP_YF_YPTJ(P_YPTJPC varchar, P_YFBMBH numeric, P_QRRBH0 numeric)
language plpgsql as $$
declare
  v_head record;
  v_line record;
  v_pharmacy numeric;
  v_day varchar := to_char(sysdate(), 'YYYYMMDD');
  v_time varchar := to_char(sysdate(), 'HH24:MI:SS');
  v_factor numeric;
  v_old_retail numeric;
  v_new_retail numeric;
  v_old_buy numeric;
  v_new_buy numeric;
  v_refusal varchar;
begin
  select * into v_head from YK_YPTJ00 where YPTJPC = P_YPTJPC for update;
  if not found then
    raise exception 'SP_YF_YPTJ:调价单%不存在!*', coalesce(P_YPTJPC, '');
  end if;
  v_refusal := yf_department_refusal('调价单' || P_YPTJPC, v_head.YKBMBH, P_YFBMBH, P_QRRBH0);
  if v_refusal is not null then
    raise exception 'SP_YF_YPTJ:%,不能确认!*', v_refusal using errcode = 'YF004';
  end if;
  if v_head.SFQR00 = 'Y' then
    raise exception 'SP_YF_YPTJ:调价单%已经确认,不能再次确认!*', P_YPTJPC using errcode = 'YF003';
  end if;
  -- The prices and unit of every line before any price changes: the old retail price picks the batches that
  -- move with the drug's price.
  for v_line in
    select m.YPMC00, m.YPNM00, m.ZHL000, m.YLSDJ0, m.XLSDJ0, m.YPFDJ0, m.XPFDJ0
      from YK_YPTJMX m
     where m.YPTJPC = P_YPTJPC and (m.YXBMBH = 0 or m.YXBMBH = v_head.YKBMBH)
     order by m.TJMXPC
  loop
    if not yf_stock_price_valid(v_line.XLSDJ0) then
      raise exception 'SP_YF_YPTJ:%的现零售价为无效数据!*', v_line.YPMC00 using errcode = 'YF006';
    end if;
    if v_line.XPFDJ0 is not null and not yf_stock_price_valid(v_line.XPFDJ0) then
      raise exception 'SP_YF_YPTJ:%的现购进价为无效数据!*', v_line.YPMC00 using errcode = 'YF006';
    end if;
    if not yf_stock_price_valid(v_line.YLSDJ0) then
      raise exception 'SP_YF_YPTJ:%的原零售价为无效数据!*', v_line.YPMC00 using errcode = 'YF006';
    end if;
    if v_line.YPFDJ0 is not null and not yf_stock_price_valid(v_line.YPFDJ0) then
      raise exception 'SP_YF_YPTJ:%的原购进价为无效数据!*', v_line.YPMC00 using errcode = 'YF006';
    end if;
    if v_line.ZHL000 is not null and not yf_stock_factor_valid(v_line.YPNM00, v_line.ZHL000) then
      raise exception 'SP_YF_YPTJ:%的单位换算为无效数据!*', v_line.YPMC00 using errcode = 'YF006';
    end if;
  end loop;
  update YK_YPTJ00 set SFQR00 = 'Y', QRRQ00 = v_day, QRSJ00 = v_time where YPTJPC = P_YPTJPC;

  for v_pharmacy in
    select distinct k.YFBMBH from YF_YPKCXX k
     where k.YKKCSL > 0 and k.YFBMBH <> v_head.YKBMBH
       and k.YPNM00 in (select YPNM00 from YK_YPTJMX where YPTJPC = P_YPTJPC and YXBMBH = 0)
     order by k.YFBMBH
  loop
    perform yf_price_change_lines(P_YPTJPC, v_pharmacy);
  end loop;

  for v_line in
    select distinct on (m.YPNM00) m.*
      from YK_YPTJMX m
     where m.YPTJPC = P_YPTJPC and (m.YXBMBH = 0 or m.YXBMBH = v_head.YKBMBH)
     order by m.YPNM00, m.YXBMBH, m.TJMXPC
  loop
    -- Line prices are per the line's unit; the drug and its batches keep them per stock unit.
    select nullif(K2J000, 0) into v_factor from BM_YD0000 where YPNM00 = v_line.YPNM00;
    v_factor := coalesce(v_factor / nullif(v_line.ZHL000, 0), 1);
    v_old_retail := round(v_line.YLSDJ0 * v_factor, 4);
    v_new_retail := round(v_line.XLSDJ0 * v_factor, 4);
    v_old_buy := round(v_line.YPFDJ0 * v_factor, 4);
    v_new_buy := round(v_line.XPFDJ0 * v_factor, 4);
    update BM_YD0000 set LSJ000 = v_new_retail, GJJ000 = coalesce(v_new_buy, GJJ000)
     where YPNM00 = v_line.YPNM00;
    perform yf_stock_reprice(v_line.YPNM00, v_old_retail, v_new_retail, v_old_buy, v_new_buy, P_YPTJPC,
                             v_line.TJMXPC, P_QRRBH0, v_day, v_time);
  end loop;
end
$$;

-- A batch is confirmed only by SP_YF_YPTJ, which puts its prices into effect: confirmed by its state at a
-- workstation it would apply no price and refuse its confirmation for good. A pharmacy's own lines are confirmed
-- after the batch by their state, which books nothing (the prices took effect with the batch). The routines, which
-- run as the owner, pass.
do $$
begin
  perform yf_make_table_guard('confirmed', array['yk_yptj00'], 'before update of SFQR00',
                              'new.SFQR00 = ''Y'' and old.SFQR00 is distinct from ''Y''', $b$
begin
  raise exception using message = '@guard@:调价单只能通过调价确认生效!*', errcode = 'YF005';
end
$b$);
end
$$;
