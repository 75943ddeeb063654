-- Stock-out documents of a pharmacy: line edits while entered, the booking on the move to confirmed,
-- the audit, and the reversal of booked lines. None commits: the caller ends its work with "Commit" or
-- "RollBack" (the reversal's caller has the data layer send "COMMIT" after it).

-- The movement kind a stock-out type books under in the ledger, made when missing.
create or replace function yf_stock_out_kind(P_CKLXBH varchar) returns varchar
language plpgsql as $$
declare
  v_kind varchar := 'CK' || coalesce(P_CKLXBH, '00');
begin
  insert into YF_KCBDLX (BDLXBH, BDLXMC)
  select v_kind, coalesce((select CKLXMC from BM_YFCKLX where CKLXBH = P_CKLXBH), '药品出库')
  on conflict (BDLXBH) do nothing;
  return v_kind;
end
$$;

-- Inserts (POPFLAG 0; PYPCKPC answers the new line id), updates (1) or deletes (2) one line of an
-- entered document, as the window's own statement would: with the caller's rights, every guard of the lines
-- sees the workstation. The header is locked first; a document no longer entered ('0') is refused with
-- nothing written.
create or replace procedure SP_YF_YPCKMX_EDIT(
  POPFLAG numeric,
  PCKDH00 varchar,
  INOUT PYPCKPC numeric,
  PYPQLPC numeric,
  PYPNM00 numeric,
  PYPMC00 varchar,
  PYPGG00 varchar,
  PCKDW00 varchar,
  PGJDJ00 numeric,
  PLSDJ00 numeric,
  PPFDJ00 numeric,
  PCKSL00 numeric,
  PZHL000 numeric,
  PCXBZ00 varchar,
  PCXCKPC numeric,
  PBZ0000 varchar,
  PSCPH00 varchar,
  PYPSXRQ varchar,
  PCKJE00 numeric,
  PCZY000 numeric,
  PCZYKS0 numeric,
  Pykrkpc varchar,
  PCOMMIT varchar,
  INOUT PZXCGBZ numeric,
  INOUT PTSXX00 varchar,
  INOUT PXXXX00 varchar)
language plpgsql as $$
declare
  v_state varchar;
  v_pharmacy numeric;
  v_rows integer;
  v_batch numeric;
begin
  PZXCGBZ := 0;
  PXXXX00 := null;
  select CKZT00, YFBMBH into v_state, v_pharmacy from YF_YPCKD0 where CKDH00 = PCKDH00 for update;
  if not found then
    PTSXX00 := '出库单' || coalesce(PCKDH00, '') || '不存在!';
    return;
  end if;
  -- This routine writes with the caller's rights (yf_caller_routines), so the lines' guards keep the rest.
  PTSXX00 := yf_department_refusal('出库单' || PCKDH00, v_pharmacy, PCZYKS0, PCZY000);
  if PTSXX00 is not null then
    PTSXX00 := PTSXX00 || ',不能修改!';
    return;
  end if;
  if v_state is distinct from '0' then
    PTSXX00 := '所操作的出库单已经被确认,不能再次进行操作！';
    return;
  end if;
  if nvl(trim(Pykrkpc), '') <> '' then
    if trim(Pykrkpc) !~ '^[0-9]+$' then
      PTSXX00 := '批次' || Pykrkpc || '无效!';
      return;
    end if;
    v_batch := trim(Pykrkpc)::numeric;
  end if;

  if POPFLAG = 0 then
    PYPCKPC := nextval('SQ_YF_YPCKMX_YPCKPC');
    insert into YF_YPCKMX (YPCKPC, CKDH00, YPQLPC, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, GJDJ00, LSDJ00,
                           PFDJ00, CKJE00, YKRKPC, SCPH00, YPSXRQ, CXBZ00, CXCKPC, BZ0000)
    values (PYPCKPC, PCKDH00, PYPQLPC, PYPNM00, PYPMC00, PYPGG00, PCKDW00, PZHL000, PCKSL00, PGJDJ00, PLSDJ00,
            PPFDJ00, PCKJE00, nvl(v_batch, 0), PSCPH00, PYPSXRQ, nvl(PCXBZ00, 'Z'), PCXCKPC, PBZ0000);
  elsif POPFLAG = 1 then
    update YF_YPCKMX
       set YPQLPC = PYPQLPC, YPNM00 = PYPNM00, YPMC00 = PYPMC00, YPGG00 = PYPGG00, CKDW00 = PCKDW00,
           ZHL000 = PZHL000, CKSL00 = PCKSL00, GJDJ00 = PGJDJ00, LSDJ00 = PLSDJ00, PFDJ00 = PPFDJ00,
           CKJE00 = PCKJE00, YKRKPC = nvl(v_batch, 0), SCPH00 = PSCPH00, YPSXRQ = PYPSXRQ,
           CXBZ00 = nvl(PCXBZ00, 'Z'), CXCKPC = PCXCKPC, BZ0000 = PBZ0000
     where YPCKPC = PYPCKPC and CKDH00 = PCKDH00;
    get diagnostics v_rows = row_count;
    if v_rows = 0 then
      PTSXX00 := '出库明细' || coalesce(PYPCKPC::text, '') || '不存在!';
      return;
    end if;
  elsif POPFLAG = 2 then
    delete from YF_YPCKMX where YPCKPC = PYPCKPC and CKDH00 = PCKDH00;
  else
    PTSXX00 := '操作类型' || coalesce(POPFLAG::text, '') || '无效!';
    return;
  end if;
  PZXCGBZ := 1;
  PTSXX00 := '操作成功';
end
$$;

-- The booking of a stock-out sits on its move to confirmed ('1') from entered ('0') or whatever state a draft
-- holds, whoever makes it (the audit below, or a window that only sets the state), so a document is booked
-- exactly once: each line
-- leaves its batch (a line chosen by variety leaves the batches that expire first) through the stock
-- routine, which writes the 'C' ledger rows. A borrowing slip that is not open in full, a pharmacy counting
-- ('3') or changing prices ('5'), a line without a positive quantity, with a quantity or unit the stock cannot
-- take, or a missing batch raise YF002 under its name; short stock raises YF001 from the stock routine. Either
-- way the state change is undone with the statement. Who may confirm is checked before (yf_guard_yf_ypckd0).
create or replace function yf_stock_out_book() returns trigger
language plpgsql as $$
declare
  v_line record;
  v_flag varchar;
  v_kind varchar;
  v_batch numeric;
  v_zero numeric;
  v_zero_name varchar;
  v_wrong numeric;
  v_wrong_name varchar;
  v_ids numeric[] := '{}';
  v_drugs numeric[] := '{}';
  v_units numeric[] := '{}';
  v_numbers varchar[] := '{}';
  v_store_batches numeric[] := '{}';
begin
  if old.CKZT00 is not distinct from '1' or new.CKZT00 is distinct from '1' then
    return null;
  end if;
  select FYBZ00 into v_flag from BM_BMBM00 where BMBH00 = new.YFBMBH;
  if v_flag = '3' then
    raise exception 'yf_stock_out_book:药房正在盘点,不能确认出库单!*' using errcode = 'YF002';
  elsif v_flag = '5' then
    raise exception 'yf_stock_out_book:药房正在调价,不能确认出库单!*' using errcode = 'YF002';
  end if;
  -- A borrowing slip confirmed is open, each line having out what it lends (a line the booking passes over,
  -- nothing): the audit makes it so before it sets the state; a slip whose state alone is set must already be.
  -- Asked of a slip alone: a condition with a query is a statement of its own however it ends.
  if new.CKLXBH = '08' then
    if nvl(new.JYSFGH, 'N') <> 'N' or new.KSHYDH is not null
       or exists (select 1 from YF_YPCKMX where CKDH00 = new.CKDH00
                     and JYSYSL is distinct from case when nvl(CXBZ00, 'Z') = 'Z' then CKSL00 else 0 end) then
      raise exception 'yf_stock_out_book:借药单%的未还数量与借出数量不符,不能确认!*', new.CKDH00
        using errcode = 'YF002';
    end if;
  end if;
  -- The lines in one statement, locked and checked as they are read: the first without a positive quantity,
  -- else the first with a quantity in one of the drug's units that the stock cannot hold (NaN and the
  -- infinities are none; the rules of yf_stock_factor_valid and yf_stock_quantity_valid, inlined beside the
  -- lines' drugs), by line, refuses the document before any line is booked.
  for v_line in
    select x.YPCKPC, x.YPNM00, x.CKSL00, x.ZHL000, x.SCPH00, x.YKRKPC, x.YPMC00,
           nvl(x.CKSL00, 0) <= 0 or nvl(x.ZHL000, 0) <= 0 NOT_POSITIVE,
           not (yf_stock_factor_fits(x.ZHL000, d.MOST) and yf_stock_quantity_fits(x.CKSL00 * x.ZHL000, d.UNIT)) INVALID
      from YF_YPCKMX x
           -- Each line's drug by its key: a join would read and hash every drug of a small table.
           left join lateral (select greatest(d.K2J000, d.Z2J000, d.M2J000, 1) MOST, greatest(d.K2J000, 1) UNIT
                                from BM_YD0000 d where d.YPNM00 = x.YPNM00 offset 0) d on true
     where x.CKDH00 = new.CKDH00 and nvl(x.CXBZ00, 'Z') = 'Z'
     order by x.YPNM00, x.YPCKPC
     for update of x
  loop
    if v_line.NOT_POSITIVE and (v_zero is null or v_line.YPCKPC < v_zero) then
      v_zero := v_line.YPCKPC;
      v_zero_name := v_line.YPMC00;
    elsif v_line.INVALID and (v_wrong is null or v_line.YPCKPC < v_wrong) then
      v_wrong := v_line.YPCKPC;
      v_wrong_name := v_line.YPMC00;
    end if;
    v_ids := v_ids || v_line.YPCKPC;
    v_drugs := v_drugs || v_line.YPNM00;
    v_units := v_units || v_line.CKSL00 * v_line.ZHL000;
    v_numbers := v_numbers || v_line.SCPH00::varchar;
    v_store_batches := v_store_batches || v_line.YKRKPC;
  end loop;
  if v_zero is not null then
    raise exception 'yf_stock_out_book:%的出库数量必须大于0!*', v_zero_name using errcode = 'YF002';
  elsif v_wrong is not null then
    raise exception 'yf_stock_out_book:%的出库数量无效!*', v_wrong_name using errcode = 'YF002';
  end if;

  -- The kind made when missing, as yf_stock_out_kind makes it.
  v_kind := 'CK' || coalesce(new.CKLXBH, '00');
  -- Whether the document was booked already is what the ledger says, not its state: a line with a booking of the
  -- kind under any number. Asked once for all the lines, under their locks, which every booking of a stock-out line
  -- takes first; the stock routine does not ask it again of each line (its last argument).
  if exists (select 1 from YF_DJPCMX where DJLX00 = v_kind and DJMXID = any (v_ids)) then
    raise exception 'yf_stock_out_book:出库单%已经记账,不能再次确认!*', new.CKDH00 using errcode = 'YF002';
  end if;
  insert into YF_KCBDLX (BDLXBH, BDLXMC)
  select v_kind, coalesce((select CKLXMC from BM_YFCKLX where CKLXBH = new.CKLXBH), '药品出库')
  on conflict (BDLXBH) do nothing;
  for i in 1 .. cardinality(v_ids) loop
    v_batch := null;
    if nvl(v_store_batches[i], 0) <> 0 then
      -- A line chosen by batch leaves that batch (the one with the most stock when prices split it).
      select KCLSH0 into v_batch from YF_PCKCMX
       where YFBMBH = new.YFBMBH and YPNM00 = v_drugs[i] and YKRKPC = v_store_batches[i]
         and nvl(SCPH00, ' ') = nvl(v_numbers[i], ' ')
       order by YKKCSL desc, KCLSH0 limit 1;
      if v_batch is null then
        raise exception 'yf_stock_out_book:%批次%不存在,不能确认!*', yf_stock_drug_name(v_drugs[i]),
          coalesce(v_numbers[i], '') using errcode = 'YF002';
      end if;
    end if;
    perform yf_stock_move('YF', new.YFBMBH, v_drugs[i], -v_units[i], v_batch, v_kind, new.CKDH00, v_ids[i],
                          coalesce(new.QRR000, new.CZY000), 'SP_YF_YPCKD0_AUDIT', null, null, true);
  end loop;
  return null;
end
$$;

-- The steps of a stock-out a workstation may not take: rules its guard (yf_guard_yf_ypckd0) keeps after the
-- freeze and the departments, for an update, an insert and a delete (yf_document_rules), so that the table has one
-- guard's trigger: a trigger's condition is read anew in every statement that may fire it, the confirmations' too.
-- Each test reads what the statement changed. The routines, which run as the owner, pass.
-- 1. Whoever sets the state, the confirmer must act for the pharmacy: a window that only sets the state is checked
--    here. The owner's routines that confirm (SP_YF_YPCKD0_AUDIT, SP_YF_YPTKCKQR) check the confirmer they write
--    for the document's pharmacy themselves, before they set the state.
-- 2. A stock-out that takes a borrowing's converted rest out again (a line names JYCKPC) keeps its kind, receiver
--    and state (but its confirmation, which takes the stock out) and is not deleted; its lines are kept by
--    yf_guard_yf_ypckmx_conversion.
-- 3. A borrowing slip is settled (JYSFGH, or KSHYDH: the stock-in of the summary give-back that settled it) only
--    by the routines that give it back or convert it, stock and all: a slip settled by hand is never given back,
--    and what it lent never comes back.
-- 4. A transfer ('11') leaves its pharmacy only where its receipt is made: its confirmation (SP_YF_YPCKD0_AUDIT)
--    books it and writes the receiving pharmacy's stock-in in the same transaction. No window confirms a transfer
--    by its state (a loss's review does, for a loss), and the booking on the state change makes no receipt.
create or replace function yf_document_rules() returns table (tab text, upd text, ins text, del text)
language sql immutable as $r$
  values ('yf_ypckd0', $b$
          if old.CKZT00 is distinct from '1' and new.CKZT00 = '1'
             and not yf_acts_for(coalesce(new.QRR000, new.CZY000), new.YFBMBH) then
            raise exception using message = '@guard@:操作员' || coalesce(coalesce(new.QRR000, new.CZY000)::text, '')
                                            || '不属于本药房,不能确认出库单!*', errcode = 'YF004';
          end if;
          if not coalesce((new.CKLXBH, new.CKBMBH) is not distinct from (old.CKLXBH, old.CKBMBH)
                          and (new.CKZT00 is not distinct from old.CKZT00 or new.CKZT00 = '1'), false)
             and exists (select 1 from public.YF_YPCKMX m where m.CKDH00 = old.CKDH00 and m.JYCKPC is not null) then
            raise exception using message = '@guard@:借药转出库的出库单只能确认,不能删除或修改!*', errcode = 'YF005';
          end if;
          if not (coalesce(new.JYSFGH, 'N') is not distinct from coalesce(old.JYSFGH, 'N')
                  and new.KSHYDH is not distinct from old.KSHYDH) then
            raise exception using message = '@guard@:借药单的归还状态只能由归还操作修改!*', errcode = 'YF005';
          end if;
          if new.CKLXBH = '11' and new.CKZT00 = '1' and old.CKZT00 is distinct from '1' then
            raise exception using message = '@guard@:调拨出库单只能通过出库单审核确认!*', errcode = 'YF005';
          end if;$b$, $b$
          if not (coalesce(new.JYSFGH, 'N') = 'N' and new.KSHYDH is null) then
            raise exception using message = '@guard@:借药单的归还状态只能由归还操作修改!*', errcode = 'YF005';
          end if;$b$, $b$
          if exists (select 1 from public.YF_YPCKMX m where m.CKDH00 = old.CKDH00 and m.JYCKPC is not null) then
            raise exception using message = '@guard@:借药转出库的出库单只能确认,不能删除或修改!*', errcode = 'YF005';
          end if;$b$)
$r$;

drop trigger if exists yf_stock_out_book on YF_YPCKD0;
-- The move to confirmed is tested in the function: a trigger's condition is read anew in every statement that sets
-- the state, every confirmation's too.
create trigger yf_stock_out_book after update of CKZT00 on YF_YPCKD0
  for each row execute function yf_stock_out_book();

-- Confirms an entered stock-out ('0'): the state change books it (yf_stock_out_book); the document gets
-- '1' and the confirmer. A transfer ('11') writes the receiving pharmacy's stock-in '08' in '0' with the
-- batches moved. The document is locked first, so two confirmations book it once; a refusal writes
-- nothing.
create or replace procedure SP_YF_YPCKD0_AUDIT(
  PCKDH00 varchar,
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
  v_moved record;
  v_kind varchar;
  v_stock_in varchar;
begin
  PZXCGBZ := 0;
  PXXXX00 := null;
  select CKDH00, YFBMBH, CKBMBH, CKLXBH, CKZT00 into v_doc from YF_YPCKD0 where CKDH00 = PCKDH00 for update;
  if not found then
    PTSXX00 := '出库单' || coalesce(PCKDH00, '') || '不存在!';
    return;
  end if;
  if yf_department_refusal('出库单' || PCKDH00, v_doc.YFBMBH, PCZYKS0, PCZY000) is not null then
    PTSXX00 := yf_department_refusal('出库单' || PCKDH00, v_doc.YFBMBH, PCZYKS0, PCZY000) || ',不能确认!';
    return;
  end if;
  if v_doc.CKZT00 is distinct from '0' then
    PTSXX00 := '所操作的出库单已经被确认,不能再次进行操作！';
    return;
  end if;
  -- A transfer's receipt is made at its receiver, which the draft names: one without another pharmacy of the
  -- hospital (a ward or a store keeps no pharmacy stock) is refused before anything is booked.
  if v_doc.CKLXBH = '11'
     and (v_doc.CKBMBH is null or v_doc.CKBMBH = v_doc.YFBMBH
          or not exists (select 1 from BM_BMBM00 where BMBH00 = v_doc.CKBMBH and BMXZ00 in ('2', '3'))) then
    PTSXX00 := '调拨出库单没有有效的接收药房,不能确认!';
    return;
  end if;

  begin
    -- A borrowing slip confirmed is open, whatever its draft said: each line has out what it lends (a line the
    -- booking passes over lends nothing), and only its give-back or conversion settles it. Only a slip's
    -- statements name the settlement: the triggers on those columns read their conditions again in every
    -- statement that sets them.
    if v_doc.CKLXBH = '08' then
      update YF_YPCKMX set JYSYSL = case when nvl(CXBZ00, 'Z') = 'Z' then CKSL00 else 0 end
       where CKDH00 = PCKDH00 and JYSYSL is distinct from case when nvl(CXBZ00, 'Z') = 'Z' then CKSL00 else 0 end;
      update YF_YPCKD0 set JYSFGH = 'N', KSHYDH = null where CKDH00 = PCKDH00;
    end if;
    update YF_YPCKD0
       set CKZT00 = '1', QRR000 = PCZY000,
           QRRQ00 = coalesce(PQRRQ00, to_char(sysdate(), 'YYYYMMDD')),
           QRSJ00 = coalesce(PQRSJ00, to_char(sysdate(), 'HH24:MI:SS'))
     where CKDH00 = PCKDH00;
  exception
    when sqlstate 'YF001' then
      -- Short stock: the booking and the state change are undone with the block.
      PTSXX00 := '库存不足,不能确认!';
      PXXXX00 := SQLERRM;
      return;
    when sqlstate 'YF002' then
      -- The booking's refusal in the words the window shows of it (after its name, before "!*").
      PTSXX00 := regexp_replace(SQLERRM, '^([A-Za-z][A-Za-z0-9.]*_[A-Za-z0-9_.]*(:|：))+|[*]$', '', 'g');
      return;
  end;

  if v_doc.CKLXBH = '11' then
    v_kind := yf_stock_out_kind(v_doc.CKLXBH);
    v_stock_in := SF_YK_GETLSH('YFYPRKDH');
    insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000, RKRQ00, RKSJ00, LYR000, YPQLDH)
    values (v_stock_in, v_doc.CKBMBH, v_doc.YFBMBH, '08', '0', PCZY000, to_char(sysdate(), 'YYYYMMDD'),
            to_char(sysdate(), 'HH24:MI:SS'), -1, PCKDH00);
    -- One stock-in line per batch a line left, in the line's unit when six places of it hold what left exactly,
    -- else in the dose unit, so that the receipt takes in what was sent and no more; prices per line unit as
    -- lines keep them.
    for v_moved in
      select X.YPCKPC, X.YPNM00, X.YPMC00, X.YPGG00, P.SCPH00, P.YPSXRQ, P.YKRKPC, P.LSDJ00, P.GJDJ00, P.PFDJ00,
             D.K2J000, -M.SL0000 QTY,
             case when W.WHOLE then X.CKDW00 else D.JLDW00 end CKDW00, case when W.WHOLE then X.ZHL000 else 1 end ZHL000
        from YF_DJPCMX M
        join YF_YPCKMX X on X.YPCKPC = M.DJMXID
        join YF_PCKCMX P on P.KCLSH0 = M.KCLSH0
        join BM_YD0000 D on D.YPNM00 = X.YPNM00
        cross join lateral (select round(-M.SL0000 / X.ZHL000, 6) * X.ZHL000 = -M.SL0000 WHOLE) W
       where M.DJLX00 = v_kind and M.DJH000 = PCKDH00 and M.KCDD00 = 'YF' and M.SL0000 < 0
       order by M.PCMXID
    loop
      insert into YF_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, YPGG00, RKSL00, RKDW00, ZHL000, GJDJ00, LSDJ00, PFDJ00,
                             SCPH00, YPSXRQ, YKRKPC, YPCKPC)
      values (nextval('SQ_YF_YPRKMX_YPRKPC'), v_stock_in, v_moved.YPNM00, v_moved.YPMC00, v_moved.YPGG00,
              trim_scale(round(v_moved.QTY / v_moved.ZHL000, 6)), v_moved.CKDW00, v_moved.ZHL000,
              round(v_moved.GJDJ00 * v_moved.ZHL000 / v_moved.K2J000, 4),
              round(v_moved.LSDJ00 * v_moved.ZHL000 / v_moved.K2J000, 4),
              round(v_moved.PFDJ00 * v_moved.ZHL000 / v_moved.K2J000, 4),
              v_moved.SCPH00, v_moved.YPSXRQ, v_moved.YKRKPC, v_moved.YPCKPC);
    end loop;
  end if;

  PZXCGBZ := 1;
  PTSXX00 := '确认成功';
end
$$;

-- Reverses lines of a confirmed stock-out: PS_YPCKPC lists the line ids, each followed by '*'. A new
-- confirmed document (P_OUT_CKDH) holds one negative line per reversed line (CXBZ00 '-', CXCKPC the
-- line); the originals get 'F' and their stock goes back into the batches they left. What a line booked
-- is what the ledger's batch records say, not the header's state: a line is reversed only when the
-- document booked it under its own stock-out kind at its pharmacy and all of it is still out there (a
-- draft whose state was set by hand, a slip a run booked under the run's kind, a store's delivery booked
-- at the store are refused). The document and the lines are locked first, so two reversals of one line
-- book it once. A transfer's receiving stock-in is locked next: still entered, it loses the reversed
-- lines (and goes when none is left); confirmed, the reversal is refused, as the stock is the receiver's
-- now. P_YFBMBH is the pharmacy the call acts for. Raises on every refusal.
create or replace procedure SP_YF_CKPCCX(
  P_BCCKDH varchar,
  PS_YPCKPC varchar,
  P_SFCP numeric,
  P_CZYBH0 numeric,
  INOUT P_OUT_CKDH varchar,
  P_YFBMBH numeric default null)
language plpgsql as $$
declare
  v_doc record;
  v_line record;
  v_id text;
  v_ids numeric[] := '{}';
  v_kind varchar;
  v_back varchar;
  v_new numeric;
  v_in record;
  v_refusal varchar;
  v_paused varchar;
begin
  select * into v_doc from YF_YPCKD0 where CKDH00 = P_BCCKDH for update;
  if not found or v_doc.CKZT00 = '0' then
    raise exception 'SP_YF_CKPCCX:出库单%不存在或未确认,不能冲销!*', coalesce(P_BCCKDH, '');
  end if;
  v_refusal := yf_department_refusal('出库单' || P_BCCKDH, v_doc.YFBMBH, P_YFBMBH, P_CZYBH0);
  if v_refusal is not null then
    raise exception 'SP_YF_CKPCCX:%,不能冲销!*', v_refusal using errcode = 'YF004';
  end if;
  -- Stock moves back no more than a confirmation moves it out while the pharmacy counts or changes prices.
  v_paused := yf_stock_paused(v_doc.YFBMBH);
  if v_paused is not null then
    raise exception 'SP_YF_CKPCCX:%,不能冲销!*', v_paused;
  end if;
  foreach v_id in array string_to_array(coalesce(PS_YPCKPC, ''), '*') loop
    continue when trim(v_id) = '';
    if trim(v_id) !~ '^[0-9]+$' then
      raise exception 'SP_YF_CKPCCX:出库批次%无效!*', v_id;
    end if;
    v_ids := v_ids || trim(v_id)::numeric;
  end loop;
  if cardinality(v_ids) = 0 then
    raise exception 'SP_YF_CKPCCX:请先选择需要冲销的出库批次!*';
  end if;
  for v_line in
    select YPCKPC, YPMC00, CXBZ00 from YF_YPCKMX where CKDH00 = P_BCCKDH and YPCKPC = any (v_ids)
     order by YPNM00, YPCKPC for update
  loop
    if nvl(v_line.CXBZ00, 'Z') <> 'Z' then
      raise exception 'SP_YF_CKPCCX:%的出库批次%已经冲销,不能再次冲销!*', v_line.YPMC00, v_line.YPCKPC;
    end if;
  end loop;
  if (select count(*) from YF_YPCKMX where CKDH00 = P_BCCKDH and YPCKPC = any (v_ids))
     <> (select count(distinct x) from unnest(v_ids) x) then
    raise exception 'SP_YF_CKPCCX:出库批次不属于出库单%!*', P_BCCKDH;
  end if;
  v_kind := 'CK' || coalesce(v_doc.CKLXBH, '00');
  for v_line in
    select x.YPCKPC, x.YPMC00, x.CKSL00 * x.ZHL000 QTY, b.BOOKED, b.OPEN
      from YF_YPCKMX x
           cross join lateral yf_stock_line_booked(v_kind, P_BCCKDH, x.YPCKPC, v_doc.YFBMBH, x.YPNM00, -1) b
     where x.CKDH00 = P_BCCKDH and x.YPCKPC = any (v_ids)
     order by x.YPNM00, x.YPCKPC
  loop
    if v_line.BOOKED = 0 then
      raise exception 'SP_YF_CKPCCX:%的出库批次%没有出库记账,不能冲销!*', v_line.YPMC00, v_line.YPCKPC;
    elsif v_line.OPEN is distinct from v_line.QTY or v_line.BOOKED is distinct from v_line.QTY then
      raise exception 'SP_YF_CKPCCX:%的出库批次%的出库记账与出库数量不符,不能冲销!*', v_line.YPMC00, v_line.YPCKPC;
    end if;
  end loop;

  if v_doc.CKLXBH = '11' then
    -- Its receipt whatever type it was given: the receipt names the transfer and its sender.
    for v_in in
      select RKDH00, RKZT00 from YF_YPRKD0 where YPQLDH = P_BCCKDH and RKBMBH = v_doc.YFBMBH
       order by RKDH00 for update
    loop
      if v_in.RKZT00 is distinct from '0' then
        raise exception 'SP_YF_CKPCCX:调拨入库单%已被接收药房确认,不能冲销!*', v_in.RKDH00;
      end if;
      delete from YF_YPRKMX where RKDH00 = v_in.RKDH00 and YPCKPC = any (v_ids);
      delete from YF_YPRKD0 d
       where d.RKDH00 = v_in.RKDH00 and not exists (select 1 from YF_YPRKMX m where m.RKDH00 = d.RKDH00);
    end loop;
  end if;

  insert into YF_KCBDLX (BDLXBH, BDLXMC) values ('CKCX', '出库冲销') on conflict (BDLXBH) do nothing;
  v_back := SF_YK_GETLSH('YF_CKDH00');
  insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, LYR000, QRR000, QRRQ00,
                         QRSJ00, BZ0000)
  values (v_back, v_doc.YFBMBH, v_doc.CKBMBH, v_doc.CKLXBH, P_CZYBH0, '1', to_char(sysdate(), 'YYYYMMDD'),
          to_char(sysdate(), 'HH24:MI:SS'), v_doc.LYR000, P_CZYBH0, to_char(sysdate(), 'YYYYMMDD'),
          to_char(sysdate(), 'HH24:MI:SS'), '冲销' || P_BCCKDH);
  for v_line in
    select * from YF_YPCKMX where CKDH00 = P_BCCKDH and YPCKPC = any (v_ids) order by YPNM00, YPCKPC
  loop
    v_new := nextval('SQ_YF_YPCKMX_YPCKPC');
    insert into YF_YPCKMX (YPCKPC, CKDH00, YPQLPC, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, GJDJ00, LSDJ00,
                           PFDJ00, CKJE00, YKRKPC, SCPH00, YPSXRQ, CXBZ00, CXCKPC, BZ0000)
    values (v_new, v_back, v_line.YPQLPC, v_line.YPNM00, v_line.YPMC00, v_line.YPGG00, v_line.CKDW00, v_line.ZHL000,
            -v_line.CKSL00, v_line.GJDJ00, v_line.LSDJ00, v_line.PFDJ00, -v_line.CKJE00, v_line.YKRKPC,
            v_line.SCPH00, v_line.YPSXRQ, '-', v_line.YPCKPC, v_line.BZ0000);
    update YF_YPCKMX set CXBZ00 = 'F' where YPCKPC = v_line.YPCKPC;
    perform yf_stock_move('YF', v_doc.YFBMBH, v_line.YPNM00, v_line.CKSL00 * v_line.ZHL000, null, 'CKCX', v_back,
                          v_new, P_CZYBH0, 'SP_YF_CKPCCX', v_kind, v_line.YPCKPC);
  end loop;
  P_OUT_CKDH := v_back;
end
$$;

-- The review's refresh of an entered stock-out's retail prices before it confirms: each line at its drug's retail
-- price per the line's unit. In place of the window's own update, whose lines' guard (yf_guard_yf_ypckmx) cost a
-- trigger call a line: one statement holds the header while it writes (a confirmation waits, and one that booked
-- first leaves nothing to write) and takes the document's state and departments in its own condition; only when
-- no line changed is the reason worked out, with the guard's refusals in the guard's order (the header held, then
-- the departments). A document no longer entered, without lines or unknown is left to the confirmation's answer,
-- as the window's update left it.
create or replace function yf_stock_out_retail_prices(P_CKDH00 varchar) returns void
language plpgsql as $$
declare
  v_rows integer;
  v_head record;
  v_deps numeric[];
begin
  update YF_YPCKMX X
     set LSDJ00 = (select round(D.LSJ000 * X.ZHL000 / D.K2J000, 4) from BM_YD0000 D where D.YPNM00 = X.YPNM00)
   where X.CKDH00 = P_CKDH00
     and exists (select 1 from YF_YPCKD0 H
                  where H.CKDH00 = P_CKDH00 and H.CKZT00 = '0' and H.JYSFGH is distinct from 'Y'
                    and (exists (select 1 from yf_signed_by_session() s where s.BMBH00 = H.YFBMBH)
                         or pg_has_role(session_user, current_user, 'MEMBER')
                            and coalesce(H.YFBMBH, H.CKBMBH) is not null)
                  for share);
  get diagnostics v_rows = row_count;
  if v_rows > 0 then
    return;
  end if;
  select CKZT00, JYSFGH, YFBMBH, array[YFBMBH, CKBMBH]::numeric[] NAMED into v_head
    from YF_YPCKD0 where CKDH00 = P_CKDH00;
  if v_head.CKZT00 is distinct from '0' or not exists (select 1 from YF_YPCKMX where CKDH00 = P_CKDH00) then
    return;
  end if;
  if v_head.JYSFGH = 'Y' then
    raise exception using message = 'yf_stock_out_retail_prices:单据已经确认,不能修改!*', errcode = 'YF003';
  end if;
  v_deps := yf_session_departments();
  if not coalesce(v_head.NAMED && v_deps, cardinality(array_remove(v_head.NAMED, null)) > 0) then
    if v_deps is not null and cardinality(v_deps) = 0 then
      raise exception using message = 'yf_stock_out_retail_prices:没有登录科室,不能修改单据!*', errcode = 'YF004';
    end if;
    raise exception using message = 'yf_stock_out_retail_prices:单据不属于本科室,不能修改!*', errcode = 'YF004';
  end if;
  -- Until it is confirmed only the issuing pharmacy writes it (yf_guard_yf_ypckmx, yf_issued_documents).
  if v_deps is not null and not v_head.YFBMBH = any (v_deps) then
    raise exception using message = 'yf_stock_out_retail_prices:出库单不属于本药房,只有出库的药房可以修改!*',
                          errcode = 'YF004';
  end if;
end
$$;
