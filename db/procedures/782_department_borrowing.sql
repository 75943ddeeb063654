-- Department borrowing: the conversion of given-back or unreturned quantities into an ordinary stock-out,
-- and the hold and department-account procedures the give-back calls. None commits.

-- Turns quantities of a confirmed, open borrowing slip (type '08') into an entered stock-out ('0', type
-- '01') to the slip's department. PCKMXC0 lists 'line,quantity' pairs (';' between pairs) of quantities
-- already given back by line; empty takes every rest, counts the rests to 0 and settles the slip. PCKDH00
-- names the entered stock-out of the same pharmacy and department to add to (answered back; a new one
-- when empty or no longer entered). Each stock-out line names its borrowing line (JYCKPC), and a quantity
-- given back is converted once. The quantity goes back at once into the batches the borrowing line left;
-- it leaves again when the stock-out is confirmed, so nothing leaves twice. The slip is locked first; a
-- refusal writes nothing.
create or replace procedure SP_YF_JYDZCKD(
  PYCKDH0 varchar,
  PCKSLLX varchar,
  PCKMXC0 varchar,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PCKDH00 varchar,
  INOUT PZXCGBZ numeric,
  INOUT PTSXX00 varchar,
  INOUT PXXXX00 varchar)
language plpgsql as $$
declare
  v_slip record;
  v_line record;
  v_pair text;
  v_parts text[];
  v_wanted jsonb := '{}'::jsonb;
  v_key numeric;
  v_qty numeric;
  v_open numeric;
  v_doc varchar;
  v_state varchar;
  v_target numeric;
  v_taken integer := 0;
  v_listed boolean := coalesce(trim(PCKMXC0), '') <> '';
begin
  PZXCGBZ := 0;
  PXXXX00 := null;
  select CKDH00, YFBMBH, CKBMBH, CKZT00, JYSFGH, JYR000 into v_slip
    from YF_YPCKD0 where CKDH00 = PYCKDH0 and CKLXBH = '08' for update;
  if not found then
    PTSXX00 := '借药单' || coalesce(PYCKDH0, '') || '不存在!';
    PCKDH00 := null;
    return;
  end if;
  PTSXX00 := yf_department_refusal('借药单' || PYCKDH0, v_slip.YFBMBH, PCZYKS0, PCZY000);
  if PTSXX00 is not null then
    PTSXX00 := PTSXX00 || ',不能转出库!';
    return;
  end if;
  if v_slip.CKZT00 is distinct from '1' or nvl(v_slip.JYSFGH, 'N') <> 'N' then
    PTSXX00 := '借药单' || PYCKDH0 || '未确认或已归还,不能转出库!';
    return;
  end if;

  -- What each listed line asks for, summed per line.
  if v_listed then
    foreach v_pair in array string_to_array(PCKMXC0, ';') loop
      continue when trim(v_pair) = '';
      v_parts := string_to_array(trim(v_pair), ',');
      if cardinality(v_parts) <> 2 or trim(v_parts[1]) !~ '^[0-9]+$'
         or trim(v_parts[2]) !~ '^[0-9]*\.?[0-9]+$' then
        PTSXX00 := '转出库明细' || v_pair || '无效!';
        return;
      end if;
      v_wanted := jsonb_set(v_wanted, array[trim(v_parts[1])],
                            to_jsonb(coalesce((v_wanted ->> trim(v_parts[1]))::numeric, 0) + trim(v_parts[2])::numeric));
    end loop;
    if v_wanted = '{}'::jsonb then
      PTSXX00 := '借药单' || PYCKDH0 || '没有可转出库的药品!';
      return;
    end if;
  end if;

  -- A refusal below raises YF002 so that the block undoes what it wrote.
  begin
  -- The stock-out to add to: the one given while it is still entered for this pharmacy and department.
  if coalesce(trim(PCKDH00), '') <> '' then
    select CKZT00 into v_state from YF_YPCKD0
     where CKDH00 = PCKDH00 and YFBMBH = v_slip.YFBMBH and CKBMBH = v_slip.CKBMBH and CKLXBH = '01'
     for update;
    if found and v_state = '0' then
      v_doc := PCKDH00;
    end if;
  end if;
  if v_doc is null then
    v_doc := SF_YK_GETLSH('YF_CKDH00');
    insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, LYR000, BZ0000)
    values (v_doc, v_slip.YFBMBH, v_slip.CKBMBH, '01', PCZY000, '0', to_char(sysdate(), 'YYYYMMDD'),
            to_char(sysdate(), 'HH24:MI:SS'), nvl(v_slip.JYR000, -1), '借药单' || PYCKDH0 || '转出库');
  end if;

  for v_line in
    select YPCKPC, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, nvl(JYSYSL, 0) JYSYSL, GJDJ00, LSDJ00, PFDJ00,
           YKRKPC, SCPH00, YPSXRQ, nvl(CXBZ00, 'Z') = 'Z' LENT,
           nvl((select sum(C.CKSL00) from YF_YPCKMX C where C.JYCKPC = X.YPCKPC), 0) CONVERTED,
           yf_borrow_line_open(X.YPCKPC) OPEN
      from YF_YPCKMX X
     where CKDH00 = PYCKDH0
     order by YPNM00, YPCKPC
       for update
  loop
    if v_listed then
      continue when not (v_wanted ? v_line.YPCKPC::text);
      v_qty := (v_wanted ->> v_line.YPCKPC::text)::numeric;
      v_wanted := v_wanted - v_line.YPCKPC::text;
      -- A line the slip's booking did not take out lent nothing, whatever its draft still says.
      if not v_line.LENT then
        PTSXX00 := '借药明细' || v_line.YPCKPC || '未借出,不能转出库!';
        raise exception using errcode = 'YF002', message = PTSXX00;
      end if;
      -- Only what was given back by line and not converted before.
      v_open := least(nvl(v_line.CKSL00, 0) - v_line.JYSYSL - v_line.CONVERTED, v_line.OPEN);
      if v_qty <= 0 or v_qty > v_open then
        PTSXX00 := v_line.YPMC00 || '的转出库数量超出已归还未转出库的数量!';
        PXXXX00 := '可转出库数量:' || to_char(v_open);
        raise exception using errcode = 'YF002', message = PTSXX00;
      end if;
    else
      continue when v_line.JYSYSL <= 0 or not v_line.LENT;
      update YF_YPCKMX set JYSYSL = 0 where YPCKPC = v_line.YPCKPC;
      -- Never more than the line still has out, whatever its rest says.
      v_qty := least(v_line.JYSYSL, v_line.OPEN);
      continue when v_qty <= 0;
    end if;

    select YPCKPC into v_target from YF_YPCKMX where CKDH00 = v_doc and JYCKPC = v_line.YPCKPC;
    if found then
      update YF_YPCKMX set CKSL00 = CKSL00 + v_qty where YPCKPC = v_target;
    else
      v_target := nextval('SQ_YF_YPCKMX_YPCKPC');
      insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, GJDJ00, LSDJ00, PFDJ00,
                             YKRKPC, SCPH00, YPSXRQ, CXBZ00, JYCKPC)
      values (v_target, v_doc, v_line.YPNM00, v_line.YPMC00, v_line.YPGG00, v_line.CKDW00, v_line.ZHL000, v_qty,
              v_line.GJDJ00, v_line.LSDJ00, v_line.PFDJ00, v_line.YKRKPC, v_line.SCPH00, v_line.YPSXRQ, 'Z',
              v_line.YPCKPC);
    end if;
    perform yf_stock_move('YF', v_slip.YFBMBH, v_line.YPNM00, v_qty * v_line.ZHL000,
                          yf_borrow_line_batch(v_line.YPCKPC, v_slip.YFBMBH, v_line.YPNM00), 'JYZC', v_doc, v_target,
                          PCZY000, 'SP_YF_JYDZCKD', yf_stock_out_kind('08'), v_line.YPCKPC);
    v_taken := v_taken + 1;
  end loop;

  if v_wanted <> '{}'::jsonb then
    PTSXX00 := '借药明细' || (select string_agg(k, ',') from jsonb_object_keys(v_wanted) k) || '不属于借药单' || PYCKDH0 || '!';
    raise exception using errcode = 'YF002', message = PTSXX00;
  end if;
  if v_taken = 0 then
    PTSXX00 := '借药单' || PYCKDH0 || '没有可转出库的药品!';
    raise exception using errcode = 'YF002', message = PTSXX00;
  end if;
  if not v_listed then
    update YF_YPCKD0
       set JYSFGH = 'Y', HYRQ00 = to_char(sysdate(), 'YYYYMMDD'), HYSJ00 = to_char(sysdate(), 'HH24:MI:SS'),
           HYR000 = PCZY000
     where CKDH00 = PYCKDH0;
  end if;
  exception when sqlstate 'YF002' then
    return;
  end;
  PCKDH00 := v_doc;
  PZXCGBZ := 1;
  PTSXX00 := '转出库成功';
end
$$;

-- Release of stock held for a document line: no stock is held in advance here, so there is nothing to
-- release.
create or replace procedure SP_YF_KCYKMX(
  POPFLAG numeric,
  PLYDJH0 varchar,
  PMZZYBZ varchar,
  PYFBMBH numeric,
  PYPNM00 numeric,
  PCKSL00 numeric,
  PCFDW00 varchar,
  PZHL000 numeric,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PZXCGBZ numeric,
  INOUT PTSXX00 varchar,
  INOUT PXXXX00 varchar,
  INOUT PCKLSJ0 numeric,
  INOUT PCKGJJ0 numeric,
  PYKRKPC numeric,
  PDJLX00 varchar,
  PZGXPC0 varchar default null,
  PSFGXJG varchar default null)
language plpgsql as $$
begin
  PZXCGBZ := 1;
  PTSXX00 := null;
  PXXXX00 := null;
end
$$;

-- The departments' borrowing account: the slips themselves are the account here, so a give-back has
-- nothing more to book.
create or replace procedure SP_YF_KSJYMX(
  POPFLAG numeric,
  PDJLX00 varchar,
  PLYDJH0 varchar,
  PYFBMBH numeric,
  PKSBMBH numeric,
  PYPNM00 numeric,
  PCKSL00 numeric,
  PCFDW00 varchar,
  PZHL000 numeric,
  PLSDJ00 numeric,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PZXCGBZ numeric,
  INOUT PTSXX00 varchar,
  INOUT PXXXX00 varchar)
language plpgsql as $$
begin
  PZXCGBZ := 1;
  PTSXX00 := null;
  PXXXX00 := null;
end
$$;

-- Turns the rests of borrowing lines of a department's open slips (confirmed '08', not given back) into
-- one entered stock-out of the type (PCKLXBH, offered for entry) to that department: the summary's
-- "转出库". PCKMXC0 lists the lines (YPCKPC, ',' between). Each stock-out line names its borrowing line
-- (JYCKPC) and carries its batch; its rest goes back at once into the batches the borrowing line left and
-- leaves again when the stock-out is confirmed, so nothing leaves twice. The rests become 0 and a slip
-- with nothing left is settled. The department's open slips are locked first, so a rest is converted
-- once: a line without rest is passed over, and nothing left to convert is refused. A refusal writes
-- nothing.
create or replace procedure SP_YF_JYHZZCKD(
  PYFBMBH numeric,
  PCKBMBH numeric,
  PCKLXBH varchar,
  PCKMXC0 varchar,
  PCZY000 numeric,
  INOUT PCKDH00 varchar,
  INOUT PZXCGBZ numeric,
  INOUT PTSXX00 varchar,
  INOUT PXXXX00 varchar)
language plpgsql as $$
declare
  v_keys numeric[] := '{}';
  v_item text;
  v_line record;
  v_doc varchar;
  v_target numeric;
  v_taken integer := 0;
  v_stray text;
begin
  PZXCGBZ := 0;
  PCKDH00 := null;
  PXXXX00 := null;
  if not exists (select 1 from BM_YFCKLX where CKLXBH = PCKLXBH and CKDLX0 = 'Y') then
    PTSXX00 := '出库类型' || coalesce(PCKLXBH, '') || '无效!';
    return;
  end if;
  foreach v_item in array string_to_array(coalesce(PCKMXC0, ''), ',') loop
    continue when trim(v_item) = '';
    if trim(v_item) !~ '^[0-9]{1,18}$' then
      PTSXX00 := '转出库明细' || v_item || '无效!';
      return;
    end if;
    v_keys := v_keys || trim(v_item)::numeric;
  end loop;
  if cardinality(v_keys) = 0 then
    PTSXX00 := '请选择要转出库的药品!';
    return;
  end if;
  if yf_department_refusal(null, PYFBMBH, PYFBMBH, PCZY000) is not null then
    PTSXX00 := '操作员' || coalesce(PCZY000::text, '') || '不属于本药房,不能转出库!';
    return;
  end if;

  perform 1 from YF_YPCKD0
   where YFBMBH = PYFBMBH and CKBMBH = PCKBMBH and CKZT00 = '1' and CKLXBH = '08' and nvl(JYSFGH, 'N') = 'N'
     and KSHYDH is null
   order by CKDH00
     for update;
  -- Every listed line must belong to a confirmed borrowing slip of this pharmacy and department.
  select string_agg(k::text, ',' order by k) into v_stray
    from unnest(v_keys) k
   where not exists (select 1 from YF_YPCKMX X join YF_YPCKD0 D on D.CKDH00 = X.CKDH00
                      where X.YPCKPC = k and D.YFBMBH = PYFBMBH and D.CKBMBH = PCKBMBH and D.CKZT00 = '1'
                        and D.CKLXBH = '08');
  if v_stray is not null then
    PTSXX00 := '借药明细' || v_stray || '不属于该科室的借药单!';
    return;
  end if;

  for v_line in
    select X.YPCKPC, X.CKDH00, X.YPNM00, X.YPMC00, X.YPGG00, X.CKDW00, X.ZHL000,
           least(nvl(X.JYSYSL, 0), yf_borrow_line_open(X.YPCKPC)) JYSYSL, X.GJDJ00,
           X.LSDJ00, X.PFDJ00, X.YKRKPC, X.SCPH00, X.YPSXRQ,
           nvl(D.JYSFGH, 'N') = 'N' and D.KSHYDH is null SLIPOPEN
      from YF_YPCKMX X join YF_YPCKD0 D on D.CKDH00 = X.CKDH00
     where X.YPCKPC = any(v_keys)
     order by X.YPNM00, X.YPCKPC
       for update of X
  loop
    -- Given back or converted by another workstation meanwhile.
    continue when v_line.JYSYSL <= 0 or not v_line.SLIPOPEN;
    if nvl(v_line.ZHL000, 0) <= 0 then
      PTSXX00 := v_line.YPMC00 || '的包装数量无效,不能转出库!';
      raise exception using errcode = 'YF002', message = PTSXX00;
    end if;
    if v_doc is null then
      v_doc := SF_YK_GETLSH('YF_CKDH00');
      insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00)
      values (v_doc, PYFBMBH, PCKBMBH, PCKLXBH, PCZY000, '0', to_char(sysdate(), 'YYYYMMDD'),
              to_char(sysdate(), 'HH24:MI:SS'));
    end if;
    v_target := nextval('SQ_YF_YPCKMX_YPCKPC');
    insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, GJDJ00, LSDJ00, PFDJ00,
                           YKRKPC, SCPH00, YPSXRQ, CXBZ00, JYCKPC)
    values (v_target, v_doc, v_line.YPNM00, v_line.YPMC00, v_line.YPGG00, v_line.CKDW00, v_line.ZHL000,
            v_line.JYSYSL, v_line.GJDJ00, v_line.LSDJ00, v_line.PFDJ00, v_line.YKRKPC, v_line.SCPH00,
            v_line.YPSXRQ, 'Z', v_line.YPCKPC);
    update YF_YPCKMX set JYSYSL = 0 where YPCKPC = v_line.YPCKPC;
    perform yf_stock_move('YF', PYFBMBH, v_line.YPNM00, v_line.JYSYSL * v_line.ZHL000,
                          yf_borrow_line_batch(v_line.YPCKPC, PYFBMBH, v_line.YPNM00), 'JYZC', v_doc, v_target,
                          PCZY000, 'SP_YF_JYHZZCKD', yf_stock_out_kind('08'), v_line.YPCKPC);
    v_taken := v_taken + 1;
  end loop;
  if v_taken = 0 then
    PTSXX00 := '选择的药品已归还或已转出库,请刷新!';
    return;
  end if;

  update YF_YPCKD0 a
     set JYSFGH = 'Y', HYRQ00 = to_char(sysdate(), 'YYYYMMDD'), HYSJ00 = to_char(sysdate(), 'HH24:MI:SS'),
         HYR000 = PCZY000
   where CKDH00 in (select CKDH00 from YF_YPCKMX where YPCKPC = any(v_keys))
     and not exists (select 1 from YF_YPCKMX b where b.CKDH00 = a.CKDH00 and b.JYSYSL > 0);
  PCKDH00 := v_doc;
  PZXCGBZ := 1;
  PTSXX00 := '转出库成功';
exception
  when sqlstate 'YF002' then
    PZXCGBZ := 0;
    PCKDH00 := null;
end
$$;

-- The batch a borrowing line's drugs go back into when its booking recorded no batches (a slip confirmed
-- before batches were recorded): the batch the line names, as the booking of a stock-out picks it; else the
-- pharmacy's batch of the drug that expires first, one in stock before an empty one. Null when the pharmacy
-- keeps no batch of the drug. Given to the stock routine beside the borrowing line, which follows the
-- line's recorded batches first and takes this one only when there are none.
create or replace function yf_borrow_line_batch(P_YPCKPC numeric, P_YFBMBH numeric, P_YPNM00 numeric)
returns numeric
language plpgsql stable as $$
declare
  v_line record;
  v_batch numeric;
begin
  select YKRKPC, SCPH00 into v_line from YF_YPCKMX where YPCKPC = P_YPCKPC and YPNM00 = P_YPNM00;
  if found and (nvl(v_line.YKRKPC, 0) <> 0 or v_line.SCPH00 is not null) then
    select KCLSH0 into v_batch from YF_PCKCMX
     where YFBMBH = P_YFBMBH and YPNM00 = P_YPNM00 and (nvl(v_line.YKRKPC, 0) = 0 or YKRKPC = v_line.YKRKPC)
       and nvl(SCPH00, ' ') = nvl(v_line.SCPH00, ' ')
     order by YKKCSL desc, KCLSH0
     limit 1;
    if found then
      return v_batch;
    end if;
  end if;
  select KCLSH0 into v_batch from YF_PCKCMX
   where YFBMBH = P_YFBMBH and YPNM00 = P_YPNM00
   order by YKKCSL > 0 desc, replace(YPSXRQ, '-', '') nulls last, KCLSH0
   limit 1;
  return v_batch;
end
$$;

-- What a borrowing line may still give back or convert, in the line's unit, from the rows that book it: what it
-- lent, less what stock-ins took back of it (all but P_RKDH00, when given: the stock-in being confirmed) and
-- what stock-outs converted of it, each counted in dose units whatever unit its lines say. A line its slip's
-- booking did not take out (one marked other than 'Z') lent nothing. The line's rest (JYSYSL) counts down from
-- the same quantity; a give-back or conversion takes the lesser of the two. Kept to six decimals without
-- trailing zeros, as the quantities it is stored into hold them.
create or replace function yf_borrow_line_open(P_YPCKPC numeric, P_RKDH00 varchar default null) returns numeric
language sql stable as $$
  select case when nvl(X.CXBZ00, 'Z') <> 'Z' then 0 else trim_scale(round(greatest(nvl(X.CKSL00, 0)
                  - nvl((select sum(coalesce(R.RKSL00 * R.ZHL000 / nullif(X.ZHL000, 0), R.RKSL00)) from YF_YPRKMX R
                          where R.YPCKPC = X.YPCKPC and R.RKDH00 is distinct from P_RKDH00), 0)
                  - nvl((select sum(coalesce(C.CKSL00 * C.ZHL000 / nullif(X.ZHL000, 0), C.CKSL00)) from YF_YPCKMX C
                          where C.JYCKPC = X.YPCKPC), 0), 0), 6)) end
    from YF_YPCKMX X where X.YPCKPC = P_YPCKPC
$$;

-- The confirmed, open borrowing slip of a give-back, locked; raises with its user text when it is gone,
-- another pharmacy's, or settled, or the operator does not act for the pharmacy.
create or replace function yf_borrow_open_slip(P_ROUTINE varchar, P_CKDH00 varchar, P_CZY000 numeric)
returns YF_YPCKD0
language plpgsql as $$
declare
  v_slip YF_YPCKD0;
begin
  select * into v_slip from YF_YPCKD0 where CKDH00 = P_CKDH00 and CKLXBH = '08' for update;
  if not found or v_slip.CKZT00 is distinct from '1' or nvl(v_slip.JYSFGH, 'N') <> 'N'
     or v_slip.KSHYDH is not null then
    raise exception '%:该借药单不存在！*', P_ROUTINE;
  end if;
  if yf_department_refusal(null, v_slip.YFBMBH, v_slip.YFBMBH, P_CZY000) is not null then
    raise exception '%:操作员%不属于本药房,不能归还!*', P_ROUTINE, coalesce(P_CZY000::text, '') using errcode = 'YF004';
  end if;
  return v_slip;
end
$$;

-- The stock-in "11" header of a give-back from the slip's department, entered; its number answered.
create or replace function yf_borrow_give_back_stock_in(v_slip YF_YPCKD0, P_CZY000 numeric, P_BZ0000 varchar,
  P_SLIP boolean)
returns varchar
language plpgsql as $$
declare
  v_no varchar := trim(SF_YK_GETLSH('YFYPRKDH'));
begin
  insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000, RKRQ00, RKSJ00, YPQLDH, BZ0000)
  values (v_no, v_slip.YFBMBH, v_slip.CKBMBH, '11', '0', P_CZY000, to_char(sysdate(), 'YYYYMMDD'),
          to_char(sysdate(), 'HH24:MI:SS'), case when P_SLIP then v_slip.CKDH00 end, P_BZ0000);
  return v_no;
end
$$;

-- A line give-back: P_QTY (in the line's unit, above 0 and at most what the line still has out) counts the
-- line's rest down and stamps the slip. With P_RESTOCK 'Y' it also writes the entered stock-in "11" of the
-- quantity (answered in P_RKDH00, for the caller to confirm) and settles the slip once nothing is out.
-- Raises with its user text; writes nothing then. Does not commit.
create or replace procedure yf_borrow_give_back_line(
  P_CKDH00 varchar,
  P_YPCKPC numeric,
  P_QTY numeric,
  P_RESTOCK varchar,
  P_CZY000 numeric,
  INOUT P_RKDH00 varchar)
language plpgsql as $$
declare
  v_slip YF_YPCKD0;
  v_rest numeric;
begin
  P_RKDH00 := null;
  v_slip := yf_borrow_open_slip('yf_borrow_give_back_line', P_CKDH00, P_CZY000);
  select least(nvl(JYSYSL, 0), yf_borrow_line_open(YPCKPC)) into v_rest
    from YF_YPCKMX where YPCKPC = P_YPCKPC and CKDH00 = P_CKDH00 for update;
  if not found then
    raise exception 'yf_borrow_give_back_line:该借药单不存在！*';
  end if;
  if P_QTY is null or P_QTY = 'NaN' or not (P_QTY > 0) or P_QTY > v_rest then
    raise exception 'yf_borrow_give_back_line:输入的数量超出有效范围!*';
  end if;
  if P_RESTOCK = 'Y' then
    P_RKDH00 := yf_borrow_give_back_stock_in(v_slip, P_CZY000, '部分退药借药单号:' || P_CKDH00, true);
    insert into YF_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, YPGG00, RKSL00, RKDW00, ZHL000, GJDJ00, LSDJ00, SCPH00,
                           YPSXRQ, YKRKPC, YPCKPC)
    select nextval('SQ_YF_YPRKMX_YPRKPC'), P_RKDH00, YPNM00, YPMC00, YPGG00, P_QTY, CKDW00, ZHL000, GJDJ00, LSDJ00,
           SCPH00, YPSXRQ, YKRKPC, YPCKPC
      from YF_YPCKMX where YPCKPC = P_YPCKPC;
  end if;
  update YF_YPCKD0
     set HYRQ00 = to_char(sysdate(), 'YYYYMMDD'), HYSJ00 = to_char(sysdate(), 'HH24:MI:SS'), CZY000 = P_CZY000,
         HYR000 = '-1'
   where CKDH00 = P_CKDH00;
  update YF_YPCKMX set JYSYSL = nvl(JYSYSL, 0) - P_QTY where YPCKPC = P_YPCKPC;
  -- Settled once nothing is out, by the rests and by the rows that book the lines alike: a rest is written.
  if P_RESTOCK = 'Y'
     and not exists (select 1 from YF_YPCKMX
                      where CKDH00 = P_CKDH00 and (nvl(JYSYSL, 0) <> 0 or yf_borrow_line_open(YPCKPC) > 0)) then
    update YF_YPCKD0 set JYSFGH = 'Y' where CKDH00 = P_CKDH00;
  end if;
end
$$;

-- A whole slip given back: the entered stock-in "11" of what its lines still have out (P_RESTOCK 'Y'), or
-- of what they lent less what was converted, and the slip settled. The caller confirms the stock-in with
-- P_RESTOCK 'Y' and books the lines' accounts. Raises with its user text; writes nothing then. Does not
-- commit.
create or replace procedure yf_borrow_give_back_slip(
  P_CKDH00 varchar,
  P_YFBMBH numeric,
  P_RESTOCK varchar,
  P_CZY000 numeric,
  INOUT P_RKDH00 varchar)
language plpgsql as $$
declare
  v_slip YF_YPCKD0;
begin
  P_RKDH00 := null;
  v_slip := yf_borrow_open_slip('yf_borrow_give_back_slip', P_CKDH00, P_CZY000);
  if v_slip.YFBMBH is distinct from P_YFBMBH then
    raise exception 'yf_borrow_give_back_slip:该借药单不存在！*';
  end if;
  P_RKDH00 := yf_borrow_give_back_stock_in(v_slip, P_CZY000, null, true);
  perform 1 from YF_YPCKMX where CKDH00 = P_CKDH00 for update;
  insert into YF_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, YPGG00, RKSL00, RKDW00, ZHL000, GJDJ00, LSDJ00, SCPH00,
                         YPSXRQ, YKRKPC, YPCKPC)
  select nextval('SQ_YF_YPRKMX_YPRKPC'), P_RKDH00, YPNM00, YPMC00, YPGG00, QTY, CKDW00, ZHL000, GJDJ00, LSDJ00,
         SCPH00, YPSXRQ, YKRKPC, YPCKPC
    from (select X.*, case when P_RESTOCK = 'Y' then least(nvl(X.JYSYSL, 0), yf_borrow_line_open(X.YPCKPC))
                           else yf_borrow_line_open(X.YPCKPC) end QTY
            from YF_YPCKMX X where X.CKDH00 = P_CKDH00) L
   where QTY > 0
   order by YPCKPC;
  update YF_YPCKD0
     set JYSFGH = 'Y', HYRQ00 = to_char(sysdate(), 'YYYYMMDD'), HYSJ00 = to_char(sysdate(), 'HH24:MI:SS'),
         HYR000 = '0'
   where CKDH00 = P_CKDH00;
end
$$;

-- The summary give-back of a department's open slips at the pharmacy, for the drugs listed (P_YPNM00, ','
-- between): one entered stock-in "11" of every line's rest (at most what the line still has out), the rests
-- moved to ZHGHSL, and every slip with nothing left settled by that stock-in (KSHYDH). The caller confirms
-- the stock-in. The slips are locked first, so two summaries give back one rest once. Raises with its user
-- text; writes nothing then. Does not commit.
create or replace procedure yf_borrow_give_back_summary(
  P_YFBMBH numeric,
  P_CKBMBH numeric,
  P_YPNM00 varchar,
  P_CZY000 numeric,
  INOUT P_RKDH00 varchar)
language plpgsql as $$
declare
  v_drugs numeric[];
  v_lines numeric[];
begin
  P_RKDH00 := null;
  if coalesce(P_YPNM00, '') !~ '^\s*[0-9]{1,18}\s*(,\s*[0-9]{1,18}\s*)*$' then
    raise exception 'yf_borrow_give_back_summary:请先选择要归还的药品！*';
  end if;
  v_drugs := string_to_array(regexp_replace(P_YPNM00, '\s', '', 'g'), ',')::numeric[];
  if yf_department_refusal(null, P_YFBMBH, P_YFBMBH, P_CZY000) is not null then
    raise exception 'yf_borrow_give_back_summary:操作员%不属于本药房,不能归还!*', coalesce(P_CZY000::text, '')
      using errcode = 'YF004';
  end if;
  perform 1 from YF_YPCKD0
   where YFBMBH = P_YFBMBH and CKBMBH = P_CKBMBH and CKZT00 = '1' and CKLXBH = '08' and nvl(JYSFGH, 'N') = 'N'
     and KSHYDH is null
   order by CKDH00
     for update;
  select array_agg(X.YPCKPC order by X.YPCKPC) into v_lines
    from YF_YPCKMX X join YF_YPCKD0 D on D.CKDH00 = X.CKDH00
   where D.YFBMBH = P_YFBMBH and D.CKBMBH = P_CKBMBH and D.CKZT00 = '1' and D.CKLXBH = '08'
     and nvl(D.JYSFGH, 'N') = 'N' and D.KSHYDH is null and X.JYSYSL > 0 and X.YPNM00 = any (v_drugs);
  if v_lines is null then
    raise exception 'yf_borrow_give_back_summary:请先选择要归还的药品！*';
  end if;
  perform 1 from YF_YPCKMX where YPCKPC = any (v_lines) for update;
  P_RKDH00 := trim(SF_YK_GETLSH('YFYPRKDH'));
  insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000, RKRQ00, RKSJ00)
  values (P_RKDH00, P_YFBMBH, P_CKBMBH, '11', '0', P_CZY000, to_char(sysdate(), 'YYYYMMDD'),
          to_char(sysdate(), 'HH24:MI:SS'));
  insert into YF_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, YPGG00, RKSL00, RKDW00, ZHL000, GJDJ00, LSDJ00, SCPH00,
                         YPSXRQ, KSJYDH, YKRKPC, YPCKPC)
  select nextval('SQ_YF_YPRKMX_YPRKPC'), P_RKDH00, YPNM00, YPMC00, YPGG00, QTY, CKDW00, ZHL000, GJDJ00, LSDJ00,
         SCPH00, YPSXRQ, CKDH00, YKRKPC, YPCKPC
    from (select X.*, least(X.JYSYSL, yf_borrow_line_open(X.YPCKPC)) QTY
            from YF_YPCKMX X where X.YPCKPC = any (v_lines)) L
   where QTY > 0
   order by YPCKPC;
  update YF_YPCKMX X set ZHGHSL = R.RKSL00, JYSYSL = 0
    from (select YPCKPC, RKSL00 from YF_YPRKMX where RKDH00 = P_RKDH00) R
   where X.YPCKPC = R.YPCKPC;
  update YF_YPCKMX set JYSYSL = 0 where YPCKPC = any (v_lines) and JYSYSL > 0;
  update YF_YPCKD0 a
     set JYSFGH = 'Y', HYRQ00 = to_char(sysdate(), 'YYYYMMDD'), HYSJ00 = to_char(sysdate(), 'HH24:MI:SS'),
         CZY000 = P_CZY000, HYR000 = P_CZY000, KSHYDH = P_RKDH00
   where YFBMBH = P_YFBMBH and CKBMBH = P_CKBMBH and CKZT00 = '1' and CKLXBH = '08' and nvl(JYSFGH, 'N') = 'N'
     and KSHYDH is null
     and not exists (select 1 from YF_YPCKMX b where b.CKDH00 = a.CKDH00 and b.JYSYSL > 0);
end
$$;

-- A stock-out line that takes a borrowing's converted rest out again (JYCKPC) stands for stock the conversion
-- put back: a workstation neither writes one of its own, nor deletes it or its entered document, nor changes
-- what decides what it books: the line's drug, quantity, factor, source, reversal mark and batch, the document's
-- kind, receiver and state (but its confirmation, which takes the stock out; the document's are kept by
-- yf_guard_yf_ypckd0). The routines, which run as the owner, pass. Named to fire after the held documents'
-- guards, so that a booked document answers as booked.
do $$
declare
  body constant text := $b$
begin
  if TG_OP = 'INSERT' then
    if new.JYCKPC is null then
      return new;
    end if;
  elsif TG_OP = 'DELETE' then
    if old.JYCKPC is null then
      return old;
    end if;
  elsif old.JYCKPC is null and new.JYCKPC is null
        or (new.CKDH00, new.YPNM00, new.CKSL00, new.ZHL000, new.JYCKPC, new.CXBZ00, new.YKRKPC, new.SCPH00)
           is not distinct from (old.CKDH00, old.YPNM00, old.CKSL00, old.ZHL000, old.JYCKPC, old.CXBZ00, old.YKRKPC,
                                 old.SCPH00) then
    return new;
  end if;
  raise exception using message = '@guard@:借药转出库的出库单只能确认,不能删除或修改!*', errcode = 'YF005';
end
$b$;
begin
  -- Only a line that names a conversion fires it: each kind of statement has its own trigger, whose condition may
  -- name the row (that of a trigger of several kinds may not). An update fires it only when it sets a column the
  -- guard compares: the condition is read and run on every line of every other update, the routines' too.
  perform yf_make_table_guard('conversion', array['yf_ypckmx'],
                              'before update of CKDH00, YPNM00, CKSL00, ZHL000, JYCKPC, CXBZ00, YKRKPC, SCPH00',
                              'old.JYCKPC is not null or new.JYCKPC is not null', body);
  perform yf_make_table_guard('conversion_new', array['yf_ypckmx'], 'before insert', 'new.JYCKPC is not null', body);
  perform yf_make_table_guard('conversion_gone', array['yf_ypckmx'], 'before delete', 'old.JYCKPC is not null', body);
  -- The document is kept by the stock-out's steps guard (yf_guard_yf_ypckd0).
end
$$;

-- A borrowing slip is settled only by the routines that give it back or convert it: yf_guard_yf_ypckd0.

-- An entered summary give-back withdrawn, as deleting it at the stock-in entry does: the rest each of its lines
-- took (ZHGHSL, which only the summary writes) goes back to its loan line, at most what the line still has out
-- without it, the slips it settled (KSHYDH) are open again, and the stock-in goes, lines and header. Only an
-- entered stock-in "11" whose lines the summary wrote (KSJYDH) is withdrawn so: a line or whole-slip
-- give-back names its slip and is kept for its confirmation. Raises with its user text; writes nothing then.
-- Does not commit.
create or replace procedure yf_borrow_give_back_withdraw(P_RKDH00 varchar, P_CZY000 numeric)
language plpgsql as $$
declare
  v_doc YF_YPRKD0;
begin
  select * into v_doc from YF_YPRKD0 where RKDH00 = P_RKDH00 for update;
  if not found or v_doc.RKLXBH is distinct from '11' or v_doc.RKZT00 is distinct from '0'
     or v_doc.YPQLDH is not null
     or not exists (select 1 from YF_YPRKMX where RKDH00 = P_RKDH00 and KSJYDH is not null) then
    raise exception 'yf_borrow_give_back_withdraw:该入库单不是未确认的借药汇总归还单,不能删除!*';
  end if;
  if yf_department_refusal(null, v_doc.YFBMBH, v_doc.YFBMBH, P_CZY000) is not null then
    raise exception 'yf_borrow_give_back_withdraw:操作员%不属于本药房,不能删除!*', coalesce(P_CZY000::text, '')
      using errcode = 'YF004';
  end if;
  -- The slips, then their lines, in the order the give-backs lock them.
  perform 1 from YF_YPCKD0
   where CKDH00 in (select KSJYDH from YF_YPRKMX where RKDH00 = P_RKDH00) or KSHYDH = P_RKDH00
   order by CKDH00
     for update;
  perform 1 from YF_YPCKMX
   where YPCKPC in (select YPCKPC from YF_YPRKMX where RKDH00 = P_RKDH00 and KSJYDH is not null)
   order by YPCKPC
     for update;
  update YF_YPCKMX X
     set JYSYSL = least(nvl(X.JYSYSL, 0) + nvl(X.ZHGHSL, 0), yf_borrow_line_open(X.YPCKPC, P_RKDH00)),
         ZHGHSL = null
   where X.YPCKPC in (select YPCKPC from YF_YPRKMX where RKDH00 = P_RKDH00 and KSJYDH is not null);
  update YF_YPCKD0 set JYSFGH = 'N', KSHYDH = null where KSHYDH = P_RKDH00;
  delete from YF_YPRKMX where RKDH00 = P_RKDH00;
  delete from YF_YPRKD0 where RKDH00 = P_RKDH00;
end
$$;

-- What a give-back made by a routine holds is the routine's until it is confirmed: its lines counted their loan
-- lines' rests down (a summary's, KSJYDH, or a line give-back's, of a stock-in "11" naming its slip), and a
-- workstation that deleted or lowered one would lose that rest, the slip left settled. So a workstation neither
-- writes a summary's line (KSJYDH), deletes one of these lines or changes what it takes back, nor renumbers or
-- sends back their stock-in (sent back, it would hold the rests for good), nor deletes a summary's: it withdraws
-- that through yf_borrow_give_back_withdraw (one naming its slip is kept by its link). The routines,
-- which run as the owner, pass. Named to fire after the held documents' guards, so that a booked stock-in
-- answers as booked.
do $$ begin perform yf_make_table_guard('giveback', array['yf_yprkmx'], 'before insert or update or delete', null,
                                          $b$
declare
  v_held boolean := false;
begin
  if TG_OP <> 'INSERT' then
    v_held := old.KSJYDH is not null
              or old.YPCKPC is not null
                 and exists (select 1 from YF_YPRKD0
                              where RKDH00 = old.RKDH00 and RKLXBH = '11' and YPQLDH is not null);
  end if;
  if TG_OP = 'DELETE' and not v_held
     or TG_OP = 'INSERT' and new.KSJYDH is null
     or TG_OP = 'UPDATE' and not v_held and new.KSJYDH is null
     or TG_OP = 'UPDATE' and v_held
        and (new.RKDH00, new.YPNM00, new.RKSL00, new.RKDW00, new.ZHL000, new.YPCKPC, new.KSJYDH,
             nvl(new.CXBZ00, 'Z'))
            is not distinct from (old.RKDH00, old.YPNM00, old.RKSL00, old.RKDW00, old.ZHL000, old.YPCKPC,
                                  old.KSJYDH, nvl(old.CXBZ00, 'Z')) then
    return case when TG_OP = 'DELETE' then old else new end;
  end if;
  raise exception using message = '@guard@:归还借药生成的入库单明细只能由归还操作修改或删除!*', errcode = 'YF005';
end
$b$); end $$;

do $$ begin perform yf_make_table_guard('giveback', array['yf_yprkd0'], 'before update of RKDH00, RKZT00 or delete',
                                          null, $b$
declare
  v_summary boolean := exists (select 1 from YF_YPRKMX where RKDH00 = old.RKDH00 and KSJYDH is not null);
begin
  if TG_OP = 'DELETE' and not v_summary
     or TG_OP = 'UPDATE' and (new.RKDH00, new.RKZT00) is not distinct from (old.RKDH00, old.RKZT00)
     or TG_OP = 'UPDATE' and not v_summary and not (old.RKLXBH = '11' and old.YPQLDH is not null) then
    return case when TG_OP = 'DELETE' then old else new end;
  end if;
  raise exception using message = '@guard@:归还借药生成的入库单只能确认或由归还操作删除!*', errcode = 'YF005';
end
$b$); end $$;
