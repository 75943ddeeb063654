-- Booking of a pharmacy's stock-in documents. Neither procedure commits: the caller ends each document
-- with "Commit" or "RollBack".

-- A pharmacy or a store of the hospital: a place that keeps stock of its own in these books. What a stock-in
-- from one brings in left that place first, so it books only under the source its routine linked.
create or replace function yf_stock_place(P_BMBH numeric) returns boolean
language sql stable as $$
  select exists (select 1 from BM_BMBM00 where BMBH00 = P_BMBH and BMXZ00 in ('2', '3', '6', 'c', 'k'))
      or exists (select 1 from YF_YPKCXX where YFBMBH = P_BMBH)
      or exists (select 1 from YK_YPKCXX where YKBMBH = P_BMBH)
$$;

-- Confirms an entered stock-in ('0') of a pharmacy that is neither counting ('3') nor changing prices ('5'):
-- each line goes into the batch it names (batch number, store batch, prices per stock unit; made when
-- missing) through the stock routine, which writes the 'R' ledger rows under the movement kind of the
-- document's type. The document is locked first, so two confirmations of one document book it once; a
-- refusal (flag 0 and the message) writes nothing.
create or replace procedure SP_YF_YPRKD0_AUDIT(
  PRKDH00 varchar,
  PQRRQ00 varchar,
  PQRSJ00 varchar,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PZXCGBZ numeric,
  INOUT PTSXX00 varchar,
  INOUT PXXXX00 varchar)
language plpgsql as $$
declare
  v_doc record;
  v_line record;
  v_flag varchar;
  v_kind varchar;
  v_factor numeric;
  v_batch numeric;
  v_refusal varchar;
  v_source varchar;
begin
  PZXCGBZ := 0;
  PXXXX00 := null;
  select RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, YPQLDH into v_doc
    from YF_YPRKD0 where RKDH00 = PRKDH00 for update;
  if not found then
    PTSXX00 := '入库单' || coalesce(PRKDH00, '') || '不存在!';
    return;
  end if;
  PTSXX00 := yf_department_refusal('入库单' || PRKDH00, v_doc.YFBMBH, PCZYKS0, PCZY000);
  if PTSXX00 is not null then
    PTSXX00 := PTSXX00 || ',不能确认!';
    return;
  end if;
  if v_doc.RKZT00 is distinct from '0' then
    PTSXX00 := '所操作的入库单已经被确认,不能再次进行操作！';
    return;
  end if;
  select FYBZ00 into v_flag from BM_BMBM00 where BMBH00 = v_doc.YFBMBH;
  if v_flag = '3' then
    PTSXX00 := '药房正在盘点,不能确认入库单!';
    return;
  elsif v_flag = '5' then
    PTSXX00 := '药房正在调价,不能确认入库单!';
    return;
  end if;

  -- The values of every line before anything is booked: a stock-in puts in a quantity in one of the drug's
  -- units, at prices of 0 or more (no wholesale price is the drug's).
  for v_line in
    select coalesce(X.YPMC00, yf_stock_drug_name(X.YPNM00)) YPMC00, X.YPNM00, X.RKSL00, X.ZHL000, X.LSDJ00,
           X.GJDJ00, X.PFDJ00, D.K2J000
      from YF_YPRKMX X
      left join BM_YD0000 D on D.YPNM00 = X.YPNM00
     where X.RKDH00 = PRKDH00 and nvl(X.CXBZ00, 'Z') = 'Z'
     order by X.YPNM00, X.YPRKPC
  loop
    if v_line.RKSL00 is null then
      v_refusal := v_line.YPMC00 || '的入库数量不能为空!';
    elsif v_line.RKSL00 < 0 then
      v_refusal := v_line.YPMC00 || '的入库数量不能为负!';
    elsif not (v_line.RKSL00 <= 999999999) then
      v_refusal := v_line.YPMC00 || '的入库数量超过有效范围[0..999999999]!';
    elsif v_line.LSDJ00 is null then
      v_refusal := v_line.YPMC00 || '的零售价不能为空!';
    elsif not yf_stock_price_valid(v_line.LSDJ00) then
      v_refusal := v_line.YPMC00 || '的零售价超过有效范围[0..999999999]!';
    elsif v_line.GJDJ00 is null then
      v_refusal := v_line.YPMC00 || '的购进价不能为空!';
    elsif not yf_stock_price_valid(v_line.GJDJ00) then
      v_refusal := v_line.YPMC00 || '的购进价超过有效范围[0..999999999]!';
    elsif v_line.PFDJ00 is not null and not yf_stock_price_valid(v_line.PFDJ00) then
      v_refusal := v_line.YPMC00 || '的批发价超过有效范围[0..999999999]!';
    elsif nvl(v_line.ZHL000, 0) <= 0 or nvl(v_line.K2J000, 0) <= 0 then
      v_refusal := '入库单' || PRKDH00 || '的药品' || coalesce(yf_stock_drug_name(v_line.YPNM00), '') || '没有单位换算!';
    elsif not yf_stock_factor_valid(v_line.YPNM00, v_line.ZHL000) then
      v_refusal := v_line.YPMC00 || '的单位换算无效!';
    elsif v_line.RKSL00 > 0 and not yf_stock_quantity_valid(v_line.YPNM00, v_line.RKSL00 * v_line.ZHL000) then
      v_refusal := v_line.YPMC00 || '的入库数量无效!';
    end if;
    if v_refusal is not null then
      PTSXX00 := v_refusal;
      return;
    end if;
  end loop;

  -- The source a stock-in names is the one the routine that made it linked, and no workstation changes the
  -- link (yf_stock_in_source): a transfer's stock-in needs the confirmed transfer of its sender to this
  -- pharmacy, and no other confirmed stock-in of it; a delivery's, the requisition of this pharmacy to its store
  -- that the delivery received. A stock-in typed by hand from another pharmacy or store of the hospital names
  -- neither: what it would bring in never left that place, so it is refused; one from outside the hospital
  -- books as typed. A give-back is held to its loan below.
  if v_doc.RKLXBH = '08' then
    perform 1 from YF_YPCKD0 C
     where C.CKDH00 = v_doc.YPQLDH and C.CKLXBH = '11' and C.CKZT00 = '1' and C.YFBMBH = v_doc.RKBMBH
       and C.CKBMBH = v_doc.YFBMBH
       and not exists (select 1 from YF_YPRKD0 O
                        where O.YPQLDH = C.CKDH00 and O.RKLXBH = '08' and O.RKZT00 = '1' and O.RKDH00 <> PRKDH00);
    if not found then
      PTSXX00 := '调拨入库单' || PRKDH00 || '没有对应的已确认调拨出库单,不能确认!';
      return;
    end if;
    v_source := 'transfer';
  elsif v_doc.RKLXBH is distinct from '11' and v_doc.YPQLDH is not null then
    perform 1 from YK_YPQLD0
     where YPQLDH = v_doc.YPQLDH and RKDH00 = PRKDH00 and QLZT00 = '2' and CKQXBH = v_doc.YFBMBH
       and YKBMBH = v_doc.RKBMBH;
    if not found then
      PTSXX00 := '入库单' || PRKDH00 || '没有对应的已出库申领单,不能确认!';
      return;
    end if;
    v_source := 'delivery';
  elsif v_doc.RKLXBH is distinct from '11' and v_doc.RKBMBH is distinct from v_doc.YFBMBH
        and yf_stock_place(v_doc.RKBMBH) then
    PTSXX00 := '从本院药房或药库入库须由调拨或申领生成入库单,不能确认!';
    return;
  end if;

  -- The receipt of a store's delivery or of another pharmacy's transfer books what the sender booked: per
  -- drug and store batch (a delivery) or stock-out line (a transfer), in dose units exactly, its lines as they were
  -- written from the sender's, whatever the receiving pharmacy has written on them since.
  select coalesce(yf_stock_drug_name(coalesce(r.YPNM00, s.YPNM00)), '') YPMC00 into v_line
    from (select X.YPNM00, coalesce(X.YKRKPC, 0) BATCH, X.YPCKPC, sum(X.RKSL00 * X.ZHL000) QTY
            from YF_YPRKMX X where X.RKDH00 = PRKDH00 and nvl(X.CXBZ00, 'Z') = 'Z'
           group by 1, 2, 3) r
    full join (
          -- a delivery: the store's stock-out lines of the requisition
          select Q.YPNM00, A.YPRKPC BATCH, null::numeric YPCKPC,
                 sum(A.CKSL00 * Q.ZHL000 + nvl(A.JLCKSL, 0)) QTY
            from YK_YPQLD0 D
            join YK_YPQLMX Q on Q.YPQLDH = D.YPQLDH
            join yk_ypckmx A on A.YPQLPC = Q.YPQLPC
           where v_source = 'delivery' and D.YPQLDH = v_doc.YPQLDH and nvl(Q.CXBZ00, 'Z') = 'Z'
             and nvl(Q.ZHL000, 0) > 0
           group by 1, 2
          union all
          -- a transfer: the batches each line of the stock-out left
          select O.YPNM00, coalesce(P.YKRKPC, 0), O.YPCKPC, sum(-M.SL0000)
            from YF_YPCKD0 C
            join YF_YPCKMX O on O.CKDH00 = C.CKDH00 and nvl(O.CXBZ00, 'Z') = 'Z'
            join YF_DJPCMX M on M.DJMXID = O.YPCKPC and M.DJH000 = C.CKDH00 and M.KCDD00 = 'YF'
                            and M.DJLX00 = 'CK' || C.CKLXBH and M.SL0000 < 0
            join YF_PCKCMX P on P.KCLSH0 = M.KCLSH0
           where v_source = 'transfer' and C.CKDH00 = v_doc.YPQLDH
           group by 1, 2, 3) s
      on s.YPNM00 = r.YPNM00 and s.BATCH = r.BATCH and s.YPCKPC is not distinct from r.YPCKPC
   where v_source is not null and r.QTY is distinct from s.QTY
   order by 1
   limit 1;
  if found then
    PTSXX00 := v_line.YPMC00 || '的入库数量与发出数量不符,不能确认!';
    return;
  end if;

  -- A give-back takes back at most what its borrowing line lent less what came back or was converted, in dose
  -- units whatever unit its lines say, of the line's own drug, and only of a confirmed borrowing slip of this
  -- pharmacy to the department it comes back from: a line booked before batches were recorded leaves the stock
  -- routine nothing to hold it to, and a line naming no borrowing line would bring in stock that never went
  -- out (the give-backs write every line from the one it gives back). The slips' lines are locked, so two
  -- give-backs of one line book it once.
  if v_doc.RKLXBH = '11' then
    perform 1 from YF_YPCKMX
     where YPCKPC in (select YPCKPC from YF_YPRKMX where RKDH00 = PRKDH00)
     order by YPCKPC
       for update;
    select coalesce(yf_stock_drug_name(r.YPNM00), '') YPMC00, X.YPCKPC is null STRAY,
           trim_scale(round(yf_borrow_line_open(X.YPCKPC, PRKDH00), 4)) OPEN
      into v_line
      from (select YPCKPC, YPNM00, sum(RKSL00 * ZHL000) QTY
              from YF_YPRKMX
             where RKDH00 = PRKDH00 and nvl(CXBZ00, 'Z') = 'Z'
             group by YPCKPC, YPNM00) r
      left join (YF_YPCKMX X join YF_YPCKD0 D on D.CKDH00 = X.CKDH00 and D.CKLXBH = '08' and D.CKZT00 = '1')
        on X.YPCKPC = r.YPCKPC and X.YPNM00 = r.YPNM00 and D.YFBMBH = v_doc.YFBMBH
           and D.CKBMBH is not distinct from v_doc.RKBMBH
     where X.YPCKPC is null or r.QTY > yf_borrow_line_open(X.YPCKPC, PRKDH00) * X.ZHL000
     order by X.YPCKPC is null desc, r.YPNM00, r.YPCKPC
     limit 1;
    if found and v_line.STRAY then
      PTSXX00 := v_line.YPMC00 || '的归还明细不是本药房已确认借药单的明细,不能确认!';
      return;
    elsif found then
      PTSXX00 := v_line.YPMC00 || '的归还数量超过借出未归还的数量,不能确认!';
      PXXXX00 := '可归还数量:' || v_line.OPEN;
      return;
    end if;
  end if;

  -- The movement kind names the stock-in type in the ledger.
  v_kind := 'RK' || coalesce(v_doc.RKLXBH, '00');
  -- Whether the document was booked already is what the ledger says, not its state.
  if exists (select 1 from YF_DJPCMX m join YF_YPRKMX x on x.YPRKPC = m.DJMXID
              where x.RKDH00 = PRKDH00 and m.DJLX00 = v_kind and m.DJH000 = PRKDH00) then
    PTSXX00 := '所操作的入库单已经被确认,不能再次进行操作！';
    return;
  end if;
  insert into YF_KCBDLX (BDLXBH, BDLXMC)
  select v_kind, coalesce((select RKLXMC from BM_YFRKLX where RKLXBH = v_doc.RKLXBH), '药品入库')
  on conflict (BDLXBH) do nothing;

  begin
    -- A receipt books the sender's batches, not what its lines say of them: each line takes, in order, its
    -- share of the units its group (drug, store batch, stock-out line) was sent in, each at the sending
    -- batch's number, expiry and prices per stock unit, and the line is written back with what it booked. The
    -- group's quantities were found equal above.
    for v_line in
      with R as (
        select X.YPRKPC, X.YPNM00, coalesce(X.YKRKPC, 0) BATCH, X.YPCKPC, X.RKSL00 * X.ZHL000 QTY,
               sum(X.RKSL00 * X.ZHL000) over (partition by X.YPNM00, coalesce(X.YKRKPC, 0), X.YPCKPC
                                              order by X.YPRKPC) UPTO
          from YF_YPRKMX X
         where v_source is not null and X.RKDH00 = PRKDH00 and nvl(X.CXBZ00, 'Z') = 'Z'),
      S as (
        select U.*, sum(U.QTY) over (partition by U.YPNM00, U.BATCH, U.YPCKPC order by U.UNIT) UPTO
          from (
                -- a delivery: the store batches the requisition's lines were issued from
                select Q.YPNM00, A.YPRKPC BATCH, null::numeric YPCKPC, A.CKMXID UNIT,
                       A.CKSL00 * Q.ZHL000 + nvl(A.JLCKSL, 0) QTY,
                       coalesce(B.SCPH00, G.SCPH00) SCPH00, coalesce(B.YPSXRQ, G.YPSXRQ) YPSXRQ, B.YPRKPC YKRKPC,
                       B.LSDJ00, B.GJDJ00, B.PFDJ00
                  from YK_YPQLMX Q
                  join yk_ypckmx A on A.YPQLPC = Q.YPQLPC
                  join YK_PCKCMX B on B.KCLSH0 = A.KCLSH0
                  left join YK_YPRKMX G on G.YPRKPC = A.YPRKPC
                 where v_source = 'delivery' and Q.YPQLDH = v_doc.YPQLDH and nvl(Q.CXBZ00, 'Z') = 'Z'
                   and nvl(Q.ZHL000, 0) > 0
                union all
                -- a transfer: the pharmacy batches each line of the stock-out left
                select O.YPNM00, coalesce(P.YKRKPC, 0), O.YPCKPC, M.PCMXID, -M.SL0000,
                       P.SCPH00, P.YPSXRQ, P.YKRKPC, P.LSDJ00, P.GJDJ00, P.PFDJ00
                  from YF_YPCKD0 C
                  join YF_YPCKMX O on O.CKDH00 = C.CKDH00 and nvl(O.CXBZ00, 'Z') = 'Z'
                  join YF_DJPCMX M on M.DJMXID = O.YPCKPC and M.DJH000 = C.CKDH00 and M.KCDD00 = 'YF'
                                  and M.DJLX00 = 'CK' || C.CKLXBH and M.SL0000 < 0
                  join YF_PCKCMX P on P.KCLSH0 = M.KCLSH0
                 where v_source = 'transfer' and C.CKDH00 = v_doc.YPQLDH) U)
      select R.YPRKPC, R.YPNM00, least(R.UPTO, S.UPTO) - greatest(R.UPTO - R.QTY, S.UPTO - S.QTY) SHARE,
             S.SCPH00, S.YPSXRQ, S.YKRKPC, S.LSDJ00, S.GJDJ00, S.PFDJ00
        from R
        join S on S.YPNM00 = R.YPNM00 and S.BATCH = R.BATCH and S.YPCKPC is not distinct from R.YPCKPC
       where least(R.UPTO, S.UPTO) > greatest(R.UPTO - R.QTY, S.UPTO - S.QTY)
       order by R.YPNM00, R.YPRKPC, S.UNIT
    loop
      v_batch := yf_stock_named_batch('YF', v_doc.YFBMBH, v_line.YPNM00, v_line.SCPH00, v_line.YPSXRQ,
                                      v_line.YKRKPC, v_line.LSDJ00, v_line.GJDJ00, v_line.PFDJ00);
      perform yf_stock_move('YF', v_doc.YFBMBH, v_line.YPNM00, v_line.SHARE, v_batch, v_kind, PRKDH00, v_line.YPRKPC,
                            PCZY000, 'SP_YF_YPRKD0_AUDIT', null, null);
      update YF_YPRKMX X
         set SCPH00 = v_line.SCPH00, YPSXRQ = v_line.YPSXRQ, YKRKPC = v_line.YKRKPC,
             LSDJ00 = round(v_line.LSDJ00 * X.ZHL000 / D.K2J000, 4), GJDJ00 = round(v_line.GJDJ00 * X.ZHL000 / D.K2J000, 4),
             PFDJ00 = round(v_line.PFDJ00 * X.ZHL000 / D.K2J000, 4)
        from BM_YD0000 D
       where X.YPRKPC = v_line.YPRKPC and D.YPNM00 = X.YPNM00;
    end loop;

    for v_line in
      select X.YPRKPC, X.YPNM00, X.RKSL00, X.ZHL000, X.LSDJ00, X.GJDJ00, X.PFDJ00, X.SCPH00, X.YPSXRQ, X.YKRKPC,
             X.YPCKPC, D.K2J000
        from YF_YPRKMX X
        left join BM_YD0000 D on D.YPNM00 = X.YPNM00
       where v_source is null and X.RKDH00 = PRKDH00 and nvl(X.CXBZ00, 'Z') = 'Z'
       order by X.YPNM00, X.YPRKPC
    loop
      if v_doc.RKLXBH = '11' and v_line.YPCKPC is not null then
        -- A give-back goes back into the batches its borrowing line left, as every return does.
        perform yf_stock_move('YF', v_doc.YFBMBH, v_line.YPNM00, v_line.RKSL00 * v_line.ZHL000,
                              yf_borrow_line_batch(v_line.YPCKPC, v_doc.YFBMBH, v_line.YPNM00), v_kind, PRKDH00,
                              v_line.YPRKPC, PCZY000, 'SP_YF_YPRKD0_AUDIT', yf_stock_out_kind('08'), v_line.YPCKPC);
        continue;
      end if;
      -- Line prices are per the line's unit; batches keep them per stock unit.
      v_factor := v_line.K2J000 / v_line.ZHL000;
      v_batch := yf_stock_named_batch('YF', v_doc.YFBMBH, v_line.YPNM00, v_line.SCPH00, v_line.YPSXRQ,
                                      v_line.YKRKPC, round(v_line.LSDJ00 * v_factor, 4),
                                      round(v_line.GJDJ00 * v_factor, 4), round(v_line.PFDJ00 * v_factor, 4));
      perform yf_stock_move('YF', v_doc.YFBMBH, v_line.YPNM00, v_line.RKSL00 * v_line.ZHL000, v_batch, v_kind,
                            PRKDH00, v_line.YPRKPC, PCZY000, 'SP_YF_YPRKD0_AUDIT', null, null);
    end loop;
  exception when sqlstate 'YF001' then
    -- A batch or drug would go below nothing: everything booked above is undone with the block.
    PTSXX00 := '入库后库存不能小于0,不能确认!';
    PXXXX00 := SQLERRM;
    return;
  end;

  -- A loan line given back has out at most what it lent less what the give-backs booked (this one too) took back
  -- and conversions took out: a give-back the give-back routine wrote counted its rest down when entered, one
  -- written at a workstation did not, and a line no confirmation books gives nothing back.
  if v_doc.RKLXBH = '11' then
    update YF_YPCKMX X set JYSYSL = greatest(R.OPEN, 0)
      from (select L.YPCKPC,
                   nvl(L.CKSL00, 0)
                   - nvl((select sum(coalesce(G.RKSL00 * G.ZHL000 / nullif(L.ZHL000, 0), G.RKSL00))
                            from YF_YPRKMX G join YF_YPRKD0 GD on GD.RKDH00 = G.RKDH00
                           where G.YPCKPC = L.YPCKPC and GD.RKLXBH = '11' and nvl(G.CXBZ00, 'Z') = 'Z'
                             and (GD.RKZT00 = '1' or GD.RKDH00 = PRKDH00)), 0)
                   - nvl((select sum(coalesce(C.CKSL00 * C.ZHL000 / nullif(L.ZHL000, 0), C.CKSL00)) from YF_YPCKMX C
                           where C.JYCKPC = L.YPCKPC), 0) OPEN
              from YF_YPCKMX L
             where L.YPCKPC in (select YPCKPC from YF_YPRKMX where RKDH00 = PRKDH00 and nvl(CXBZ00, 'Z') = 'Z')) R
     where X.YPCKPC = R.YPCKPC and nvl(X.JYSYSL, 0) > R.OPEN;
  end if;
  update YF_YPRKD0
     set RKZT00 = '1', QRR000 = PCZY000,
         QRRQ00 = coalesce(PQRRQ00, to_char(sysdate(), 'YYYYMMDD')),
         QRSJ00 = coalesce(PQRSJ00, to_char(sysdate(), 'HH24:MI:SS'))
   where RKDH00 = PRKDH00;
  PZXCGBZ := 1;
  PTSXX00 := '确认成功';
end
$$;

-- The split of a split-group stock-in before its confirmation: the group's products are booked as the
-- document's lines, so it accepts an entered type '03' document of the pharmacy and refuses others.
create or replace procedure SP_YF_YPCFCL(
  P_YFBMBH numeric,
  P_RKDH00 numeric,
  P_QRR000 numeric,
  INOUT P_MESSAGE varchar)
language plpgsql as $$
begin
  perform 1 from YF_YPRKD0
   where YFBMBH = P_YFBMBH and RKLXBH = '03' and RKZT00 = '0'
     and RKDH00 ~ '^[0-9]+$' and RKDH00::numeric = P_RKDH00;
  if not found then
    raise exception 'SP_YF_YPCFCL:入库单%不是本药房待确认的拆分组入库单!*', P_RKDH00;
  end if;
  if yf_department_refusal(null, P_YFBMBH, P_YFBMBH, P_QRR000) is not null then
    raise exception 'SP_YF_YPCFCL:操作员%不属于本药房,不能确认!*', P_QRR000 using errcode = 'YF004';
  end if;
  P_MESSAGE := null;
end
$$;

-- The link of a stock-in to its source, on both sides (the stock-in's YPQLDH: the transfer's stock-out, the
-- requisition or the loan; the requisition's RKDH00: the stock-in of its delivery), is set only by the routine
-- that makes the stock-in, and kept: a workstation neither writes one, changes or clears it, nor deletes a
-- stock-in whose source has been booked (a confirmed stock-out, a requisition; the receiving stock-in of a
-- transfer still entered goes with its stock-out). A link cleared would have the confirmation book whatever the
-- receiver wrote, one pointed elsewhere another sender's stock-out. The routines, which run as the owner, pass.
do $$
declare
  body text := $b$
declare
  v_old varchar;
  v_new varchar;
begin
  if TG_OP <> 'INSERT' then v_old := old.@link@; end if;
  if TG_OP <> 'DELETE' then v_new := new.@link@; end if;
  if TG_OP = 'UPDATE' and v_new is not distinct from v_old
     or TG_OP <> 'UPDATE' and coalesce(v_old, v_new) is null
     or TG_OP = 'DELETE' and '@table@' = 'yf_yprkd0'
        and not exists (select 1 from YF_YPCKD0 where CKDH00 = v_old and CKZT00 is distinct from '0')
        and not exists (select 1 from YK_YPQLD0 where YPQLDH = v_old) then
    return case when TG_OP = 'DELETE' then old else new end;
  end if;
  raise exception using message = '@guard@:入库单与其来源单据的对应只能由生成入库单的操作设定,不能修改!*',
                        errcode = 'YF005';
end
$b$;
begin
  perform yf_make_table_guard('source', array['yf_yprkd0'], 'before insert or update of YPQLDH or delete', null,
                              replace(body, '@link@', 'YPQLDH'));
  perform yf_make_table_guard('source', array['yk_ypqld0'], 'before insert or update of RKDH00 or delete', null,
                              replace(body, '@link@', 'RKDH00'));
end
$$;

-- The type of a stock-in that a routine made from its source (a transfer's '08', a delivery's, a give-back's
-- '11') is kept as its link is: it decides what the confirmation holds the stock-in to, and a give-back made an
-- ordinary stock-in would book whatever its lines said, held to no loan. A stock-in typed by hand takes
-- another type while it is entered. The routines, which run as the owner, pass.
do $$
begin
  perform yf_make_table_guard('kind', array['yf_yprkd0'], 'before update of RKLXBH', null, $b$
begin
  if new.RKLXBH is not distinct from old.RKLXBH
     or old.YPQLDH is null and old.RKLXBH is distinct from '08' and old.RKLXBH is distinct from '11' then
    return new;
  end if;
  raise exception using message = '@guard@:由调拨、申领或归还生成的入库单不能修改入库类型!*', errcode = 'YF005';
end
$b$);
end
$$;

-- A receipt a routine made from its source (a transfer's '08', a delivery's: YPQLDH names the source) moves from
-- entered only through its confirmation, which books it, and keeps its number, which its source and its lines
-- name. Closed or sent back at a workstation it would book nothing, the sender's stock gone for good (the sender's
-- correction refuses a receipt no longer entered); the goods go back to a transfer's sender through its
-- correction (SP_YF_CKPCCX) while it waits, and a delivery's to the store by a return once it is confirmed.
-- Give-backs keep theirs by their own guard. The routines, which run as the owner, pass.
do $$
begin
  perform yf_make_table_guard('steps', array['yf_yprkd0'], 'before update of RKDH00, RKZT00',
                              'old.YPQLDH is not null and old.RKLXBH is distinct from ''11''', $b$
begin
  if (new.RKDH00, new.RKZT00) is not distinct from (old.RKDH00, old.RKZT00) then
    return new;
  end if;
  raise exception using message = '@guard@:由调拨或申领生成的入库单只能通过入库审核确认,不能退回,也不能修改状态或单号!*',
                        errcode = 'YF005';
end
$b$);
end
$$;

-- A pharmacy's stock-in books only through its confirmation (SP_YF_YPRKD0_AUDIT), which checks it against its
-- source or loan and sets the state once it has booked: confirmed by its state at a workstation it would book
-- nothing. The routines, which run as the owner, pass. Named to fire after the guards of a receipt's own kind,
-- whose refusals say more.
do $$
begin
  perform yf_make_table_guard('unaudited', array['yf_yprkd0'], 'before update of RKZT00',
                              'new.RKZT00 = ''1'' and old.RKZT00 is distinct from ''1''', $b$
begin
  raise exception using message = '@guard@:入库单只能通过入库审核确认!*', errcode = 'YF005';
end
$b$);
end
$$;
