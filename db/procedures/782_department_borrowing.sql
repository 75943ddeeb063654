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
  PTSXX00 := yf_not_ours('借药单' || PYCKDH0, v_slip.YFBMBH, PCZYKS0, PCZY000);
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
     where CKDH00 = trim(PCKDH00) and YFBMBH = v_slip.YFBMBH and CKBMBH = v_slip.CKBMBH and CKLXBH = '01'
     for update;
    if found and v_state = '0' then
      v_doc := trim(PCKDH00);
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
           YKRKPC, SCPH00, YPSXRQ,
           nvl((select sum(C.CKSL00) from YF_YPCKMX C where C.JYCKPC = X.YPCKPC), 0) CONVERTED
      from YF_YPCKMX X
     where CKDH00 = PYCKDH0
     order by YPNM00, YPCKPC
       for update
  loop
    if v_listed then
      continue when not (v_wanted ? v_line.YPCKPC::text);
      v_qty := (v_wanted ->> v_line.YPCKPC::text)::numeric;
      v_wanted := v_wanted - v_line.YPCKPC::text;
      -- Only what was given back by line and not converted before.
      v_open := nvl(v_line.CKSL00, 0) - v_line.JYSYSL - v_line.CONVERTED;
      if v_qty <= 0 or v_qty > v_open then
        PTSXX00 := v_line.YPMC00 || '的转出库数量超出已归还未转出库的数量!';
        PXXXX00 := '可转出库数量:' || to_char(v_open);
        raise exception using errcode = 'YF002', message = PTSXX00;
      end if;
    else
      continue when v_line.JYSYSL <= 0;
      v_qty := v_line.JYSYSL;
      update YF_YPCKMX set JYSYSL = 0 where YPCKPC = v_line.YPCKPC;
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
    call yf_stock_move('YF', v_slip.YFBMBH, v_line.YPNM00, v_qty * v_line.ZHL000,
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
  if not yf_acts_for(PCZY000, PYFBMBH) then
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
    select X.YPCKPC, X.CKDH00, X.YPNM00, X.YPMC00, X.YPGG00, X.CKDW00, X.ZHL000, nvl(X.JYSYSL, 0) JYSYSL, X.GJDJ00,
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
    call yf_stock_move('YF', PYFBMBH, v_line.YPNM00, v_line.JYSYSL * v_line.ZHL000,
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
