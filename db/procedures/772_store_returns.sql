-- Returns of a pharmacy to a drug store: the pharmacy's review, which takes the returned drugs out of its
-- stock, and the copies kept at a remote store. None of these commits; the callers do.

-- Reviews a return (YK_YPRKD0, type '06') of the reviewing pharmacy (Pczyks0): writes a pharmacy
-- stock-out '05' to the store (BZ0000 = the return) from the pharmacy batches of the returned store
-- batches and confirms it, which books the stock down ('C' ledger rows, through the stock routine);
-- the return then names the stock-out (BZ0000) and is in '3'. The return is locked first, so two
-- reviews of one return book it once. A refusal (PZXCGBZ 0, PTSXX00 the reason) writes nothing.
create or replace procedure SP_YF_YPTKCKQR(
  p_RKDH00 varchar,
  P_QRRBH0 numeric,
  Pczyks0 numeric,
  INOUT PZXCGBZ numeric default 0,
  INOUT PTSXX00 varchar default null)
language plpgsql as $$
declare
  v_doc record;
  v_out varchar;
  v_day varchar := to_char(sysdate(), 'YYYYMMDD');
  v_time varchar := to_char(sysdate(), 'HH24:MI:SS');
begin
  PZXCGBZ := 0;
  PTSXX00 := null;
  select RKDH00, YKBMBH, GHDWNM, RKLXBH, RKZT00, BZ0000 into v_doc
    from YK_YPRKD0 where RKDH00 = p_RKDH00 and RKLXBH = '06' for update;
  if not found then
    PTSXX00 := '退库单' || coalesce(p_RKDH00, '') || '不存在!';
    return;
  end if;
  if v_doc.GHDWNM is distinct from Pczyks0 then
    PTSXX00 := '退库单' || p_RKDH00 || '不是本药房的退库单,不能审核!';
    return;
  end if;
  if yf_department_refusal(null, Pczyks0, Pczyks0, P_QRRBH0) is not null then
    PTSXX00 := '操作员' || coalesce(P_QRRBH0::text, '') || '不属于本药房,不能审核!';
    return;
  end if;
  if nvl(trim(v_doc.BZ0000), '') <> ''
     or exists (select 1 from YF_YPCKD0 where CKLXBH = '05' and YFBMBH = v_doc.GHDWNM and CKZT00 = '1'
                   and BZ0000 = p_RKDH00) then
    PTSXX00 := '退库单' || p_RKDH00 || '已审核,不能再次审核!';
    return;
  end if;
  if not exists (select 1 from YK_YPRKMX where RKDH00 = p_RKDH00 and nvl(CXBZ00, 'Z') = 'Z') then
    PTSXX00 := '退库单' || p_RKDH00 || '没有药品,不能审核!';
    return;
  end if;

  begin
    v_out := SF_YK_GETLSH('YF_CKDH00');
    insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, LYR000, BZ0000)
    values (v_out, v_doc.GHDWNM, v_doc.YKBMBH, '05', P_QRRBH0, '0', v_day, v_time, -1, p_RKDH00);
    -- One line per returned line in its priced unit; the metered part joins it as a fraction, when six places of
    -- the unit hold it exactly, else the line is in the dose unit, so that what leaves is what the store takes in.
    -- A line without a store batch leaves the pharmacy batch of its batch number that came from a store batch,
    -- else the batches that expire first.
    insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, GJDJ00, LSDJ00, PFDJ00,
                           CKJE00, YKRKPC, SCPH00, YPSXRQ, CXBZ00)
    select nextval('SQ_YF_YPCKMX_YPCKPC'), v_out, X.YPNM00, X.YPMC00, X.YPGG00, Q.UNIT, Q.FACTOR, Q.QTY,
           round(X.FPGJDJ * Q.FACTOR / nullif(X.ZHL000, 0), 4), round(X.LSDJ00 * Q.FACTOR / nullif(X.ZHL000, 0), 4),
           round(X.PFDJ00 * Q.FACTOR / nullif(X.ZHL000, 0), 4),
           round(Q.QTY * nvl(X.LSDJ00, 0) * Q.FACTOR / nullif(X.ZHL000, 0), 2),
           coalesce(nullif(X.YPTHPC, 0),
                    (select P.YKRKPC from YF_PCKCMX P
                      where P.YFBMBH = v_doc.GHDWNM and P.YPNM00 = X.YPNM00 and nvl(P.YKRKPC, 0) <> 0
                        and trim(P.SCPH00) = trim(X.SCPH00)
                      order by P.YKKCSL desc, P.KCLSH0 limit 1), 0),
           X.SCPH00, X.YPSXRQ, 'Z'
      from YK_YPRKMX X
      cross join lateral (select nvl(X.RKSL00, 0) * nvl(X.ZHL000, 0) + nvl(X.JLRKSL, 0) * nvl(X.JLZHL0, 0) DOSE,
                                 trim_scale(round((nvl(X.RKSL00, 0) * nvl(X.ZHL000, 0) + nvl(X.JLRKSL, 0)
                                                   * nvl(X.JLZHL0, 0)) / nullif(X.ZHL000, 0), 6)) QTY0) Q0
      cross join lateral (select case when Q0.QTY0 is null or Q0.QTY0 * X.ZHL000 = Q0.DOSE then Q0.QTY0 else Q0.DOSE end QTY,
                                 case when Q0.QTY0 is null or Q0.QTY0 * X.ZHL000 = Q0.DOSE then X.RKDW00
                                      else (select D.JLDW00 from BM_YD0000 D where D.YPNM00 = X.YPNM00) end UNIT,
                                 case when Q0.QTY0 is null or Q0.QTY0 * X.ZHL000 = Q0.DOSE then X.ZHL000 else 1 end FACTOR) Q
     where X.RKDH00 = p_RKDH00 and nvl(X.CXBZ00, 'Z') = 'Z'
     order by X.YPRKPC;
    update YF_YPCKD0 set CKZT00 = '1', QRR000 = P_QRRBH0, QRRQ00 = v_day, QRSJ00 = v_time where CKDH00 = v_out;
  exception
    when sqlstate 'YF001' then
      -- Short stock: the stock-out and its booking are undone with the block.
      PTSXX00 := '库存不足,不能审核!' || SQLERRM;
      return;
    when sqlstate 'YF002' then
      -- The booking's refusal in the words the window shows of it (after its name, before "!*").
      PTSXX00 := regexp_replace(SQLERRM, '^([A-Za-z][A-Za-z0-9.]*_[A-Za-z0-9_.]*(:|：))+|[*]$', '', 'g');
      return;
  end;

  update YK_YPRKD0 set BZ0000 = v_out, RKZT00 = '3', QRRBH0 = P_QRRBH0, QRRQ00 = v_day, QRSJ00 = v_time
   where RKDH00 = p_RKDH00;
  PZXCGBZ := 1;
  PTSXX00 := '审核成功';
end
$$;

-- Puts a return (header and, where the remote store keeps them, lines) at the remote store, replacing
-- its copy; a return deleted here is removed there. A return is sent by a session signed in at its pharmacy
-- (the supplier of the return, GHDWNM).
create or replace procedure SP_YF_FSTKD0(P_RKDH00 varchar)
language plpgsql as $$
declare
  v_link varchar;
  v_lines boolean;
begin
  if yf_department_refusal(P_BMBH00 => (select GHDWNM from YK_YPRKD0 where RKDH00 = P_RKDH00), P_SIGNED_IN => true)
     is not null then
    raise exception 'SP_YF_FSTKD0:操作员不属于本药房,不能发送退库单!*' using errcode = 'YF004';
  end if;
  v_link := yf_store_link();
  if v_link is null then
    raise exception 'SP_YF_FSTKD0:没有设置药库连接!*';
  end if;
  v_lines := to_regclass(format('%I.yk_yprkmx', v_link)) is not null;
  if v_lines then
    execute format('delete from %I.YK_YPRKMX where RKDH00 = $1', v_link) using P_RKDH00;
  end if;
  execute format('delete from %I.YK_YPRKD0 where RKDH00 = $1', v_link) using P_RKDH00;
  execute format('insert into %I.YK_YPRKD0 select * from public.YK_YPRKD0 where RKDH00 = $1', v_link)
    using P_RKDH00;
  if v_lines then
    execute format('insert into %I.YK_YPRKMX select * from public.YK_YPRKMX where RKDH00 = $1', v_link)
      using P_RKDH00;
  end if;
end
$$;

-- Brings back the store's confirmation ('2') of the pharmacy's returns from the remote store.
create or replace procedure SP_YF_TBDYTKD(P_YFBMBH numeric)
language plpgsql as $$
declare
  v_link varchar;
begin
  if yf_department_refusal(P_BMBH00 => P_YFBMBH, P_SIGNED_IN => true) is not null then
    raise exception 'SP_YF_TBDYTKD:操作员不属于本药房,不能同步退库单!*' using errcode = 'YF004';
  end if;
  v_link := yf_store_link();
  if v_link is null then
    raise exception 'SP_YF_TBDYTKD:没有设置药库连接!*';
  end if;
  execute format(
    'update public.YK_YPRKD0 q set RKZT00 = r.RKZT00
       from %1$I.YK_YPRKD0 r
      where r.RKDH00 = q.RKDH00 and q.GHDWNM = $1 and q.RKLXBH = ''06'' and r.RKZT00 = ''2''
        and q.RKZT00 is distinct from ''2''', v_link)
    using P_YFBMBH;
end
$$;
