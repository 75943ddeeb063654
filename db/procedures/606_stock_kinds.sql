-- The movement kind of a booked document, changed afterwards (a stock-in's type corrected after its
-- confirmation). Beside yf_stock_move, which books the kind into the batch records (YF_DJPCMX.DJLX00) and the
-- ledger (YF_YPMXZ0.RCLXBH): both take the new kind together, so that each ledger row still names the batch
-- record it was booked with, and a reversal, which finds the batches a line filled by the document's kind,
-- still finds them. Quantities stay. Does not commit.

-- Whether a stock-in is the receiving half of a pair, made from its source by a routine: a transfer's ('08'), a
-- delivery's (YPQLDH names the requisition) or a give-back ('11').
create or replace function yf_stock_in_of_pair(P_YPQLDH varchar, P_RKLXBH varchar) returns boolean
language sql immutable as $$
  select P_YPQLDH is not null or coalesce(P_RKLXBH in ('08', '11'), false)
$$;

-- Why the pharmacy moves no stock now ("药房正在盘点" while it counts, "药房正在调价" while its prices change), NULL
-- when it may: a reversal stops as a confirmation does.
create or replace function yf_stock_paused(P_YFBMBH numeric) returns varchar
language sql stable as $$
  select case FYBZ00 when '3' then '药房正在盘点' when '5' then '药房正在调价' end
    from public.BM_BMBM00 where BMBH00 = P_YFBMBH
$$;

-- The pharmacy's inward movements of the document's lines (P_DJMXID) booked on P_DAY under P_OLD_KIND take
-- P_NEW_KIND (made when missing, named P_NEW_NAME); their ledger text gets P_NOTE appended, and the stock-in
-- takes the new type. Only a confirmed stock-in of the pharmacy, all its own lines, from the kind of its type
-- to the kind of another stock-in type.
create or replace procedure yf_stock_rekind(
  P_YFBMBH numeric,
  P_DJH000 varchar,
  P_DJMXID numeric[],
  P_DAY varchar,
  P_OLD_KIND varchar,
  P_NEW_KIND varchar,
  P_NEW_NAME varchar,
  P_NOTE varchar)
language plpgsql as $$
declare
  v_doc record;
begin
  if yf_department_refusal(P_BMBH00 => P_YFBMBH, P_SIGNED_IN => true) is not null then
    raise exception 'yf_stock_rekind:操作员不属于本药房,不能修改入库类型!*' using errcode = 'YF004';
  end if;
  select RKLXBH, YPQLDH into v_doc from YF_YPRKD0 where RKDH00 = P_DJH000 and YFBMBH = P_YFBMBH and RKZT00 = '1';
  if not found then
    raise exception 'yf_stock_rekind:入库单%不是本药房已确认的入库单!*', coalesce(P_DJH000, '');
  end if;
  if P_DJMXID is null or exists (select 1 from unnest(P_DJMXID) l (id)
                                  where not exists (select 1 from YF_YPRKMX m
                                                     where m.RKDH00 = P_DJH000 and m.YPRKPC = l.id)) then
    raise exception 'yf_stock_rekind:明细不属于入库单%!*', P_DJH000;
  end if;
  -- The document's type goes with its rows: every line moves, or none.
  if exists (select 1 from YF_YPRKMX m where m.RKDH00 = P_DJH000 and m.YPRKPC <> all (P_DJMXID)) then
    raise exception 'yf_stock_rekind:入库单%的明细不全,不能修改入库类型!*', P_DJH000;
  end if;
  -- A receipt of a pair keeps its type, by which its sender's correction and the books pair it; nor does a
  -- stock-in take one of those types.
  if yf_stock_in_of_pair(v_doc.YPQLDH, v_doc.RKLXBH) or yf_stock_in_of_pair(null, substr(P_NEW_KIND, 3)) then
    raise exception 'yf_stock_rekind:由调拨、申领或归还生成的入库单不能修改入库类型!*';
  end if;
  if P_OLD_KIND is distinct from 'RK' || coalesce(v_doc.RKLXBH, '00')
     or not exists (select 1 from BM_YFRKLX
                     where 'RK' || RKLXBH = P_NEW_KIND and RKLXMC is not distinct from P_NEW_NAME) then
    raise exception 'yf_stock_rekind:入库类型无效!*';
  end if;
  if coalesce(P_NEW_KIND, '') = '' or coalesce(P_OLD_KIND, '') = '' then
    raise exception 'yf_stock_rekind:库存变动类型不能为空!*';
  end if;
  insert into YF_KCBDLX (BDLXBH, BDLXMC) values (P_NEW_KIND, coalesce(P_NEW_NAME, P_NEW_KIND))
  on conflict (BDLXBH) do nothing;
  update YF_DJPCMX set DJLX00 = P_NEW_KIND
   where DJLX00 = P_OLD_KIND and DJMXID = any (P_DJMXID) and KCDD00 = 'YF' and BMBH00 = P_YFBMBH
     and DJH000 = P_DJH000 and JZRQ00 = P_DAY and SL0000 > 0;
  update YF_YPMXZ0 set ZY0000 = ZY0000 || P_NOTE, RCLXBH = P_NEW_KIND, RCLXMC = P_NEW_NAME
   where DJH000 = P_DJH000 and YFBMBH = P_YFBMBH and RCLXBH = P_OLD_KIND and DJMXID = any (P_DJMXID)
     and JZRQ00 = P_DAY and JZXZ00 = 'R';
  update YF_YPRKD0 set RKLXBH = substr(P_NEW_KIND, 3) where RKDH00 = P_DJH000 and YFBMBH = P_YFBMBH;
end
$$;
