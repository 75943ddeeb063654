-- Ward returns: a return line made from a dispensed request line, and the execution of waiting return
-- lines (stock or the ward's borrowing, the patient's account, the states). Neither commits: the
-- stored-procedure class sends "COMMIT" for a "PCOMMIT" of 'Y', the windows commit everything else.
-- Refusals raise '<procedure>:<text>!*'.

-- What a line charged (amount or self-paid share) for the part of it that has come back, to the cent. A
-- return gives back the difference this makes, so the refunds of a line always sum to what it charged for
-- what came back so far, however it is split and in whatever order the returns are executed.
create or replace function yf_ward_charge_back(P_CHARGED numeric, P_TOTAL numeric, P_BACK numeric) returns numeric
language sql immutable as $$
  select case when coalesce(P_TOTAL, 0) <= 0 then 0
              else round(coalesce(P_CHARGED, 0) * least(coalesce(P_BACK, 0), P_TOTAL) / P_TOTAL, 2) end
$$;

-- Makes a return line of the source line's BCCXSL (with an admixture line: of what is left of it): CXBZ00 '-', QLZT00 '0', CXPCID the source, CXJPID
-- the admixture line (0 without one), the reason, the maker and today, the quantity and amounts negative
-- (its share of the source's charge once the waiting returns are counted; the execution settles it).
-- The source line is locked first, so two orders of one line's remainder wait for each other and the
-- second finds the remainder taken by the first's waiting return line. The number comes from the return
-- lines' sequence, passing over any number a ward has given a request line of its own. The source's BCCXSL
-- is used once: it is cleared, so that a later request from the slip does not return it again.
create or replace procedure SP_YF_YZYPSQ_CXCZ(
  PYPQLPC numeric,
  INOUT PCXQLPC numeric,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PTYYY00 varchar,
  PCOMMIT varchar,
  INOUT PZXCGBZ numeric default null,
  INOUT PTSXX00 varchar default null,
  INOUT PXXXX00 varchar default null,
  Pjpmxid numeric default null)
language plpgsql as $$
declare
  v_src YF_YZYPSQ%rowtype;
  v_mix YF_JPMXYZ%rowtype;
  v_pending numeric;
  v_qty numeric;
  v_id numeric;
  v_charged numeric;
  v_back numeric;
  v_refusal varchar;
begin
  PZXCGBZ := 0;
  select * into v_src from YF_YZYPSQ where YPQLPC = PYPQLPC for update;
  if not found then
    raise exception 'SP_YF_YZYPSQ_CXCZ:请领记录不存在!*';
  end if;
  v_refusal := yf_department_refusal('请领记录' || PYPQLPC, v_src.YFBMBH, PCZYKS0, PCZY000);
  if v_refusal is not null then
    raise exception 'SP_YF_YZYPSQ_CXCZ:%,不能退药!*', v_refusal using errcode = 'YF004';
  end if;
  if v_src.CXBZ00 not in ('Z', '+') or v_src.QLZT00 not in ('2', '4') then
    raise exception 'SP_YF_YZYPSQ_CXCZ:%未发药或已退药,不能退药!*', v_src.YPMC00;
  end if;
  -- An admixture line gives back what is left of it, in the request line's unit.
  if nvl(Pjpmxid, 0) <> 0 then
    select * into v_mix from YF_JPMXYZ where LSH000 = Pjpmxid for update;
    if not found or v_mix.YPQLPC <> v_src.YPQLPC then
      raise exception 'SP_YF_YZYPSQ_CXCZ:配液明细不存在!*';
    end if;
    if v_mix.TYBZ00 <> '0' or exists (select 1 from YF_YZYPSQ where CXJPID = Pjpmxid and CXBZ00 = '-'
                                                                 and QLZT00 in ('0', '5', '6')) then
      raise exception 'SP_YF_YZYPSQ_CXCZ:%已退药!*', v_src.YPMC00;
    end if;
    v_qty := trim_scale(round(v_mix.SYZSL0 * v_mix.ZHL000 / coalesce(nullif(v_src.ZHL000, 0), 1), 3));
  else
    v_qty := v_src.BCCXSL;
  end if;
  if v_qty is null or v_qty <= 0 then
    raise exception 'SP_YF_YZYPSQ_CXCZ:%的冲销数量必须大于0!*', v_src.YPMC00 using errcode = 'YF006';
  end if;
  select nvl(sum(-YPZSL0), 0) into v_pending from YF_YZYPSQ
   where CXPCID = v_src.YPQLPC and CXBZ00 = '-' and QLZT00 = '0';
  if v_qty > v_src.YPZSL0 - nvl(v_src.ZCXSL0, 0) - v_pending then
    raise exception 'SP_YF_YZYPSQ_CXCZ:%的冲销数量超过可退数量!*', v_src.YPMC00;
  end if;

  v_charged := coalesce(v_src.HJJE00, round(v_src.YPZSL0 * v_src.LSDJ00, 2));
  v_back := nvl(v_src.ZCXSL0, 0) + v_pending;

  loop
    v_id := nextval('SQ_YF_YZYPSQ_CXQLPC');
    insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, SSKS00, YFBMBH, YZID00, YZMXID,
                           TQDJH0, YYRQ00, CLBZ00, YZXZ00, YSGZH0, YPNM00, YPMC00, YPGG00, YPDLBH, LSDJ00, YPZSL0,
                           QLDW00, ZHL000, CSL000, JLDW00, PCMC00, YFSMMC, YPYFMC, HZBZ00, PSPC00, HJJE00, ZFJE00,
                           QLZT00, CXBZ00, THBZ00, FYBZ00, SRRQ00, SRSJ00, FYRQ00, JZRQ00, ZCXSL0, JCZSL0,
                           CXPCID, CXJPID, TYYY00, CZY000, DYCS00)
    values (v_id, v_src.ZYID00, v_src.ZYH000, v_src.BRXM00, v_src.CH0000, v_src.BQBMBH, v_src.DQKS00, v_src.SSKS00,
            v_src.YFBMBH, v_src.YZID00, v_src.YZMXID, v_src.TQDJH0, v_src.YYRQ00, v_src.CLBZ00, v_src.YZXZ00,
            v_src.YSGZH0, v_src.YPNM00, v_src.YPMC00, v_src.YPGG00, v_src.YPDLBH, v_src.LSDJ00, -v_qty,
            v_src.QLDW00, v_src.ZHL000, v_src.CSL000, v_src.JLDW00, v_src.PCMC00, v_src.YFSMMC, v_src.YPYFMC,
            v_src.HZBZ00, case when nvl(Pjpmxid, 0) <> 0 then v_mix.PSPC00 end,
            yf_ward_charge_back(v_charged, v_src.YPZSL0, v_back)
              - yf_ward_charge_back(v_charged, v_src.YPZSL0, v_back + v_qty),
            yf_ward_charge_back(v_src.ZFJE00, v_src.YPZSL0, v_back)
              - yf_ward_charge_back(v_src.ZFJE00, v_src.YPZSL0, v_back + v_qty),
            '0', '-', '0', '0', to_char(sysdate(), 'YYYYMMDD'), to_char(sysdate(), 'HH24:MI:SS'),
            '20991231', '20991231', 0, v_src.JCZSL0,
            v_src.YPQLPC, nvl(Pjpmxid, 0), PTYYY00, PCZY000, 0)
    -- A ward's own line under this number, committed or still being written: wait for it, take the next.
    on conflict (YPQLPC) do nothing;
    exit when found;
  end loop;
  if nvl(Pjpmxid, 0) = 0 then
    update YF_YZYPSQ set BCCXSL = 0 where YPQLPC = v_src.YPQLPC;
  end if;
  PCXQLPC := v_id;
  PZXCGBZ := 1;
  PTSXX00 := null;
  PXXXX00 := null;
end
$$;

-- Executes the listed return lines ("id,id,…"): each must wait in state '0'. A line becomes '5' with the
-- return date and time, the operator and the executing person, and its amounts settled to what the
-- source charged for it after the returns executed before it; its source's ZCXSL0 grows; the drug
-- comes back into the batches the source's sheet took (with PSFZJYD 'Y' it stays with the ward as a
-- deposit in YF_KSJYHZ instead); the patient's account is credited with one charge document for the call;
-- an admixture line is marked returned; the lines of the call get one return slip number (CKDH00, "退药单号").
-- The lines are locked in number order before anything is written,
-- so of two executions of one line the second finds it executed. PCZY000 is the operator, who must act for
-- the pharmacy on this session; PFYR000, when given, the pharmacist named as executing the return instead.
create or replace procedure SP_YF_ZYBRTY_JP(
  PYPQLPC varchar,
  PLYRBH0 numeric,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PZXCGBZ numeric default null,
  INOUT PTSXX00 varchar default null,
  INOUT PXXXX00 varchar default null,
  PSFZJYD varchar default 'N',
  PPJZJYD varchar default null,
  PFYR000 numeric default null)
language plpgsql as $$
declare
  v_executor numeric := coalesce(PFYR000, PCZY000);
  v_texts varchar[];
  v_ids numeric[] := '{}';
  v_text varchar;
  v_line record;
  v_src YF_YZYPSQ%rowtype;
  v_ret YF_YZYPSQ%rowtype;
  v_qty numeric;
  v_charged numeric;
  v_amount numeric;
  v_self_paid numeric;
  v_factor numeric;
  v_sheet_line numeric;
  v_document varchar;
  v_slip varchar;
  v_operator varchar;
  v_day varchar := to_char(sysdate(), 'YYYYMMDD');
  v_time varchar := to_char(sysdate(), 'HH24:MI:SS');
  v_refusal varchar;
begin
  PZXCGBZ := 0;
  v_texts := string_to_array(trim(both ',' from replace(nvl(PYPQLPC, ''), ' ', '')), ',');
  foreach v_text in array coalesce(v_texts, '{}')
  loop
    if v_text !~ '^[0-9]+$' then
      raise exception 'SP_YF_ZYBRTY_JP:退药单据号%不正确!*', v_text;
    end if;
    v_ids := v_ids || v_text::numeric;
  end loop;
  if cardinality(v_ids) = 0 then
    raise exception 'SP_YF_ZYBRTY_JP:请选择退药单据!*';
  end if;

  perform 1 from YF_YZYPSQ where YPQLPC = any (v_ids) order by YPQLPC for update;
  for v_line in
    select u.ID, a.YPQLPC, a.QLZT00, a.CXBZ00, a.YPMC00, a.YFBMBH
      from unnest(v_ids) u(ID) left join YF_YZYPSQ a on a.YPQLPC = u.ID
  loop
    if v_line.YPQLPC is null or v_line.CXBZ00 is distinct from '-' then
      raise exception 'SP_YF_ZYBRTY_JP:退药单据%不存在!*', v_line.ID;
    end if;
    v_refusal := yf_department_refusal('退药单据' || v_line.ID, v_line.YFBMBH, PCZYKS0, PCZY000);
    if v_refusal is not null then
      raise exception 'SP_YF_ZYBRTY_JP:%,不能退药!*', v_refusal using errcode = 'YF004';
    end if;
    if v_line.QLZT00 is distinct from '0' then
      raise exception 'SP_YF_ZYBRTY_JP:%已执行退药,不能重复退药!*', v_line.YPMC00;
    end if;
  end loop;

  v_document := to_char(nextval('SQ_SF_DJH000'));
  v_slip := SF_YK_GETLSH('YF_CKDH00');
  select ZWXM00 into v_operator from BM_YGBM00 where YGBH00 = v_executor;
  -- Drugs in drug order, as every stock change takes them.
  for v_line in
    select a.* from YF_YZYPSQ a where a.YPQLPC = any (v_ids) order by a.YPNM00, a.YPQLPC
  loop
    v_qty := -v_line.YPZSL0;
    -- Stock and money come back only against the dispensed line the return names, of the same stay,
    -- pharmacy and drug, in its unit and at its price; the amounts are the source's, whatever the row says.
    select * into v_src from YF_YZYPSQ
     where YPQLPC = v_line.CXPCID and CXBZ00 in ('Z', '+') and QLZT00 in ('2', '4')
       for update;
    if not found then
      raise exception 'SP_YF_ZYBRTY_JP:%没有对应的发药记录,不能退药!*', v_line.YPMC00;
    end if;
    select * into v_ret from YF_YZYPSQ where YPQLPC = v_line.YPQLPC;
    if (v_ret.ZYID00, v_ret.YFBMBH, v_ret.YPNM00, coalesce(nullif(v_ret.ZHL000, 0), 1), v_ret.LSDJ00)
       is distinct from
       (v_src.ZYID00, v_src.YFBMBH, v_src.YPNM00, coalesce(nullif(v_src.ZHL000, 0), 1), v_src.LSDJ00) then
      raise exception 'SP_YF_ZYBRTY_JP:%与原发药记录不符,不能退药!*', v_line.YPMC00;
    end if;
    if v_qty is null or not (v_qty > 0) then
      raise exception 'SP_YF_ZYBRTY_JP:%的退药数量必须大于0!*', v_line.YPMC00 using errcode = 'YF006';
    end if;
    if nvl(v_src.ZCXSL0, 0) + v_qty > v_src.YPZSL0 then
      raise exception 'SP_YF_ZYBRTY_JP:%的退药数量超过发药数量!*', v_line.YPMC00;
    end if;
    -- What the source charged for this return, given the returns executed before it (negative).
    v_charged := coalesce(v_src.HJJE00, round(v_src.YPZSL0 * v_src.LSDJ00, 2));
    v_amount := yf_ward_charge_back(v_charged, v_src.YPZSL0, nvl(v_src.ZCXSL0, 0))
                - yf_ward_charge_back(v_charged, v_src.YPZSL0, nvl(v_src.ZCXSL0, 0) + v_qty);
    v_self_paid := yf_ward_charge_back(v_src.ZFJE00, v_src.YPZSL0, nvl(v_src.ZCXSL0, 0))
                   - yf_ward_charge_back(v_src.ZFJE00, v_src.YPZSL0, nvl(v_src.ZCXSL0, 0) + v_qty);
    if v_amount > 0 or v_self_paid > 0 then
      raise exception 'SP_YF_ZYBRTY_JP:%的退药金额不正确!*', v_line.YPMC00;
    end if;
    update YF_YZYPSQ set ZCXSL0 = nvl(ZCXSL0, 0) + v_qty where YPQLPC = v_src.YPQLPC and CXBZ00 in ('Z', '+');
    v_factor := coalesce(nullif(v_src.ZHL000, 0), 1);
    if upper(nvl(PSFZJYD, 'N')) = 'Y' then
      insert into YF_KSJYHZ (YFBMBH, KSBMBH, YPNM00, JYZSL0, JCZSL0, jymrgh)
      values (v_line.YFBMBH, v_line.BQBMBH, v_line.YPNM00, 0, 0, '0')
      on conflict do nothing;
      update YF_KSJYHZ set JCZSL0 = JCZSL0 + v_qty * v_factor
       where YFBMBH = v_line.YFBMBH and KSBMBH = v_line.BQBMBH and YPNM00 = v_line.YPNM00;
    else
      v_sheet_line := null;
      if v_src.CKDH00 is not null then
        select max(YPCKPC) into v_sheet_line from YF_YPCKMX
         where CKDH00 = v_src.CKDH00 and YPNM00 = v_line.YPNM00;
      end if;
      perform yf_stock_move('YF', v_line.YFBMBH, v_line.YPNM00, v_qty * v_factor, null, 'ZYTY', to_char(v_line.YPQLPC),
                            v_line.YPQLPC, v_executor, 'SP_YF_ZYBRTY_JP',
                            case when v_sheet_line is not null then 'ZYFY' end, v_sheet_line);
    end if;
    insert into ZY_FYMX00 (DJH000, DJID00, ZYID00, XMBH00, XMMC00, HJJE00, CZYXM0)
    values (v_document, v_line.YPQLPC, v_line.ZYID00, to_char(v_line.YPNM00), v_line.YPMC00, v_amount,
            v_operator);
    update ZY_BRZHXX set ZFY000 = ZFY000 + v_self_paid where ZYID00 = v_line.ZYID00;
    update YF_YZYPSQ
       set QLZT00 = '5', FYRQ00 = v_day, FYSJ00 = v_time, FYR000 = v_executor, LYR000 = PLYRBH0,
           LYCZY0 = PCZY000, DJH000 = v_document, HJJE00 = v_amount, ZFJE00 = v_self_paid, CKDH00 = v_slip
     where YPQLPC = v_line.YPQLPC and CXBZ00 = '-';
    if nvl(v_line.CXJPID, 0) <> 0 then
      update YF_JPMXYZ set TYBZ00 = '1' where LSH000 = v_line.CXJPID and YPQLPC = v_src.YPQLPC;
    end if;
  end loop;
  PZXCGBZ := 1;
  PTSXX00 := null;
  PXXXX00 := null;
end
$$;

-- A return row a workstation writes names the dispensed line it gives back (CXPCID), of the same stay, pharmacy
-- and drug (the patient may have moved to another ward since), in its unit and at its price, for at most what
-- that line handed out less what came back or waits to: the execution books from that line, and a row that names
-- none would bring back stock that never went out and refund what was never charged. A row whose source, drug,
-- quantity, unit and price stay as they were (a print count, a ward, a state) passes. The routines, which run as
-- the owner, pass. Named to fire after the held documents' and the departments' guards, so that a booked row or
-- another department's answers as such.
do $$ begin perform yf_make_table_guard('return_source', array['yf_yzypsq'], 'before insert or update',
                                          $w$new.CXBZ00 = '-'$w$, $b$
declare
  v_src YF_YZYPSQ%rowtype;
  v_pending numeric;
begin
  if TG_OP = 'UPDATE' and old.CXBZ00 = '-'
     and (new.CXPCID, new.ZYID00, new.YFBMBH, new.YPNM00, new.YPZSL0, new.ZHL000, new.LSDJ00)
         is not distinct from
         (old.CXPCID, old.ZYID00, old.YFBMBH, old.YPNM00, old.YPZSL0, old.ZHL000, old.LSDJ00) then
    return new;
  end if;
  select * into v_src from YF_YZYPSQ
   where YPQLPC = new.CXPCID and CXBZ00 in ('Z', '+') and QLZT00 in ('2', '4');
  if not found then
    raise exception using message = '@guard@:退药记录必须对应已发药的原记录!*', errcode = 'YF005';
  end if;
  if (new.ZYID00, new.YFBMBH, new.YPNM00, coalesce(nullif(new.ZHL000, 0), 1), new.LSDJ00)
     is distinct from
     (v_src.ZYID00, v_src.YFBMBH, v_src.YPNM00, coalesce(nullif(v_src.ZHL000, 0), 1), v_src.LSDJ00) then
    raise exception using message = '@guard@:退药记录与原发药记录不符!*', errcode = 'YF005';
  end if;
  select nvl(sum(-YPZSL0), 0) into v_pending from YF_YZYPSQ
   where CXPCID = v_src.YPQLPC and CXBZ00 = '-' and QLZT00 = '0'
     and YPQLPC <> new.YPQLPC and (TG_OP = 'INSERT' or YPQLPC <> old.YPQLPC);
  if new.YPZSL0 is null or not (-new.YPZSL0 > 0)
     or -new.YPZSL0 > v_src.YPZSL0 - nvl(v_src.ZCXSL0, 0) - v_pending then
    raise exception using message = '@guard@:退药数量超过可退数量!*', errcode = 'YF005';
  end if;
  return new;
end
$b$); end $$;

-- A request's state moves by a workstation's own statement only along the steps its windows take: an open
-- request voided ('0' to '3') and a dispensed one collected ('2' to '4'). Billing, dispensing, returning and
-- their reversals are the routines': a request a plain statement moved to dispensed would be a source a return
-- books stock and money against although nothing went out.
do $$ begin perform yf_make_table_guard('request_steps', array['yf_yzypsq'], 'before update', null, $b$
begin
  if new.QLZT00 is distinct from old.QLZT00
     and not ((old.QLZT00 || '>' || coalesce(new.QLZT00, '')) = any (array['0>3', '2>4'])) then
    raise exception using errcode = 'YF005', message = '@guard@:药品申请状态不能由'
      || coalesce(old.QLZT00, '') || '改为' || coalesce(new.QLZT00, '') || '!*';
  end if;
  return new;
end
$b$); end $$;

-- A billed request keeps what it was charged for: its drug, quantity, unit and price and the amounts charged, and
-- the number and stay its fee line names it by; and a workstation writes a request only open, never one already
-- billed. A run hands out the request line's drug and
-- quantity against the charge made when it was billed, so that a line changed or written after would hand out what
-- nobody was charged for. An open request the ward writes, or whose drug, unit factor or price it changes, is in a
-- unit of its drug (the factor of its dose, inpatient, stock, outpatient or measure unit) and carries the drug
-- register's retail price for it (per stock unit over the stock factor, times the factor, to 4 decimals), as the
-- pricing prices a prescription's line: the runs charge the stay the line's price for what leaves, and a price or a
-- factor of the ward's own would charge other than that. A price change afterwards keeps it. It reads the register
-- with the owner's rights: the rules it calls are no routines of the module's.
do $$ begin perform yf_make_table_guard('request_charged', array['yf_yzypsq'], 'before insert or update',
                                          $w$new.CXBZ00 is distinct from '-'$w$, $b$
declare
  v_drug BM_YD0000%rowtype;
  v_factor numeric;
  v_name varchar;
begin
  if TG_OP = 'INSERT' and new.QLZT00 is distinct from '0' then
    raise exception using errcode = 'YF005', message = '@guard@:药品申请只能以未记账状态新增!*';
  end if;
  if TG_OP = 'UPDATE' and old.QLZT00 = '1'
     and (new.YPQLPC, new.ZYID00, new.YPNM00, new.YPZSL0, new.ZHL000, new.LSDJ00, new.HJJE00, new.ZFJE00)
         is distinct from (old.YPQLPC, old.ZYID00, old.YPNM00, old.YPZSL0, old.ZHL000, old.LSDJ00, old.HJJE00,
                           old.ZFJE00) then
    raise exception using errcode = 'YF005', message = '@guard@:药品申请已记账,药品、数量和价格不能修改!*';
  end if;
  if new.QLZT00 = '0'
     and (TG_OP = 'INSERT' or (new.YPNM00, new.ZHL000, new.LSDJ00) is distinct from (old.YPNM00, old.ZHL000, old.LSDJ00)) then
    select * into v_drug from BM_YD0000 where YPNM00 = new.YPNM00;
    v_name := coalesce(yf_stock_drug_name(new.YPNM00), new.YPMC00, '');
    v_factor := coalesce(nullif(new.ZHL000, 0), 1);
    if not coalesce(v_factor = any (array[1, v_drug.Z2J000, v_drug.K2J000, v_drug.M2J000, v_drug.ZJJL2J]), false) then
      raise exception using errcode = 'YF006', message = '@guard@:' || v_name || '的单位换算'
        || coalesce(trim_scale(v_factor)::text, '') || '为无效数据!*';
    end if;
    if not coalesce(v_drug.K2J000 > 0 and v_drug.K2J000 <> 'NaN' and yf_stock_price_valid(v_drug.LSJ000), false) then
      raise exception using errcode = 'YF006', message = '@guard@:' || v_name || '没有零售价,不能请领!*';
    end if;
    new.LSDJ00 := round(v_drug.LSJ000 / v_drug.K2J000 * v_factor, 4);
  end if;
  return new;
end
$b$, true); end $$;
