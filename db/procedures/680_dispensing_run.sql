-- The outpatient dispensing run's procedures. None commits: the window does after success.

-- The medicine kind of a prescription as the preparation queue and the devices name it.
create or replace function SF_PY_PYLBMC(P_CFLSH0 varchar) returns varchar2
language plpgsql stable as $$
declare
  v_class varchar;
  v_decoctions numeric;
  v_all_full boolean;
  v_all_granule boolean;
begin
  select YPDLBH, coalesce(ZYDJS0, 0) into v_class, v_decoctions from YF_MZCF00 where CFLSH0 = P_CFLSH0;
  if not found then
    return null;
  end if;
  if v_class = '2' then
    if v_decoctions > 0 then
      return '代煎';
    end if;
    select bool_and(coalesce(d.YPCZFL, '0') = '2'), bool_and(coalesce(d.YPCZFL, '0') = '1')
      into v_all_full, v_all_granule
      from YF_MZCFMX m join BM_YD0000 d on d.YPNM00 = m.YPNM00
     where m.CFLSH0 = P_CFLSH0;
    if v_all_full then
      return '全成分';
    elsif v_all_granule then
      return '颗粒';
    end if;
    return '饮片';
  elsif v_class = '1' then
    return '中成药';
  end if;
  return '西药';
end
$$;

-- An outpatient prescription returned in full: something of it was returned and nothing is left to hand
-- out. The dispensing refuses it and the waiting lists leave it out.
-- In plpgsql: its two probes keep their plans across the rows of a list (a SQL function sets its
-- statement up afresh for every row).
create or replace function SF_YF_MZCFQBTY(P_CFLSH0 varchar) returns boolean
language plpgsql stable as $$
begin
  return exists (select 1 from YF_MZCFMX r where r.CFLSH0 = P_CFLSH0 and coalesce(r.ZCXSL0, 0) > 0)
     and not exists (select 1 from YF_MZCFMX r
                      where r.CFLSH0 = P_CFLSH0 and coalesce(r.SFZBY0, 'N') = 'N'
                        and coalesce(r.YPZSL0, 0) - coalesce(r.ZCXSL0, 0) > 0);
end
$$;

-- What a prescription line sells wrong, NULL when nothing: 1 its quantity not above 0, 2 a returned quantity
-- (P_ZCXSL0, none is 0) below 0 or above the quantity, which would hand out more than is charged, 3 its unit
-- factor not above 0, 4 the dose units they make more than a line may move (P_K2J000: the drug's stock unit in
-- dose units; NULL when there is no such drug). NULL, NaN and the infinities are none of these. The rule alone,
-- an SQL function without a query, so that a statement over lines inlines it beside its join to the drugs.
create or replace function yf_sale_line_fault(P_YPZSL0 numeric, P_ZHL000 numeric, P_ZCXSL0 numeric,
                                              P_K2J000 numeric) returns integer
language sql immutable as $$
  select case
           when not coalesce(P_YPZSL0 > 0 and P_YPZSL0 <> 'NaN', false) then 1
           when not coalesce(P_ZCXSL0, 0) between 0 and P_YPZSL0 then 2
           when not coalesce(P_ZHL000 > 0 and P_ZHL000 <> 'NaN' and P_ZHL000 <> 'Infinity', false) then 3
           when not yf_stock_quantity_fits(P_YPZSL0 * P_ZHL000, greatest(P_K2J000, 1)) then 4
         end
$$;

-- Refuses under P_CALLER, in the drug's name, a prescription line for the fault yf_sale_line_fault found.
create or replace function yf_refuse_sale_line(P_CALLER varchar, P_YPNM00 numeric, P_FAULT integer) returns void
language plpgsql stable as $$
begin
  if P_FAULT = 1 then
    raise exception '%:%的数量必须大于0!*', P_CALLER, yf_stock_drug_name(P_YPNM00) using errcode = 'YF006';
  elsif P_FAULT = 2 then
    raise exception '%:%的退药数量为无效数据!*', P_CALLER, yf_stock_drug_name(P_YPNM00) using errcode = 'YF006';
  elsif P_FAULT = 3 then
    raise exception '%:%的单位换算为无效数据!*', P_CALLER, yf_stock_drug_name(P_YPNM00) using errcode = 'YF006';
  elsif P_FAULT is not null then
    raise exception '%:%的数量无效!*', P_CALLER, yf_stock_drug_name(P_YPNM00) using errcode = 'YF006';
  end if;
end
$$;

-- Refuses under P_CALLER, in the drug's name, a prescription line that sells what it cannot
-- (yf_sale_line_fault).
create or replace function yf_check_sale_line(P_CALLER varchar, P_YPNM00 numeric, P_YPZSL0 numeric,
                                              P_ZHL000 numeric, P_ZCXSL0 numeric) returns void
language plpgsql stable as $$
declare
  v_fault integer := yf_sale_line_fault(P_YPZSL0, P_ZHL000, P_ZCXSL0,
                                        (select K2J000 from BM_YD0000 where YPNM00 = P_YPNM00));
begin
  if v_fault is not null then
    perform yf_refuse_sale_line(P_CALLER, P_YPNM00, v_fault);
  end if;
end
$$;

-- Refuses under P_CALLER, in the drug's name, a line a charge cannot work an amount out of: a price the books
-- do not keep, or a share (the part the patient pays; none is the whole) outside 0 to 1.
create or replace function yf_check_charged_line(P_CALLER varchar, P_YPNM00 numeric, P_LSDJ00 numeric,
                                                 P_ZFBL00 numeric) returns void
language plpgsql stable as $$
begin
  if not yf_stock_price_valid(P_LSDJ00) then
    raise exception '%:%的零售价为无效数据!*', P_CALLER, yf_stock_drug_name(P_YPNM00) using errcode = 'YF006';
  end if;
  if P_ZFBL00 is not null and not coalesce(P_ZFBL00 between 0 and 1, false) then
    raise exception '%:%的自付比例为无效数据!*', P_CALLER, yf_stock_drug_name(P_YPNM00) using errcode = 'YF006';
  end if;
end
$$;

-- Takes the stock of an outpatient prescription's dispensable lines: what is not returned,
-- (YPZSL0 - ZCXSL0) x ZHL000 dose units a line, in drug order so two runs never wait on each other in a
-- circle. A prescription of another pharmacy, one already dispensed (its state or the stock its lines
-- took) and one returned in full are refused; so is a line that sells what it cannot (the rules of
-- yf_check_sale_line, read with the lines); short stock raises as the stock routine does, under P_CALLER.
-- P_HELD: the caller locked the header and checked its pharmacy and state in the same call.
create or replace procedure SP_YF_MZCFCK(
  P_CFLSH0 varchar,
  P_YFBMBH numeric,
  P_CZYBH0 numeric,
  P_CALLER varchar,
  P_HELD boolean default false)
language plpgsql as $$
declare
  v_rx record;
  v_line record;
begin
  -- One pass over the lines: whether their stock was taken already (a line's batch records, found by the line),
  -- and whether the prescription is returned in full (the rule of SF_YF_MZCFQBTY, inlined: a line returned, and
  -- none left to hand out); with the header locked unless the caller holds it.
  if P_HELD then
    select P_YFBMBH YFBMBH, null::varchar CFZT00, l.TAKEN, l.RETURNED
      into v_rx
      from (select coalesce(bool_or(exists (select 1 from YF_DJPCMX p
                                             where p.DJLX00 = 'MZFY' and p.DJMXID = r.CFID00
                                               and p.DJH000 = P_CFLSH0)), false) TAKEN,
                   coalesce(bool_or(coalesce(r.ZCXSL0, 0) > 0)
                            and not bool_or(coalesce(r.SFZBY0, 'N') = 'N'
                                            and coalesce(r.YPZSL0, 0) - coalesce(r.ZCXSL0, 0) > 0), false) RETURNED
              from YF_MZCFMX r where r.CFLSH0 = P_CFLSH0) l;
  else
    select h.YFBMBH, h.CFZT00, l.TAKEN, l.RETURNED
      into v_rx
      from YF_MZCF00 h,
           lateral (select coalesce(bool_or(exists (select 1 from YF_DJPCMX p
                                                      where p.DJLX00 = 'MZFY' and p.DJMXID = r.CFID00
                                                        and p.DJH000 = P_CFLSH0)), false) TAKEN,
                           coalesce(bool_or(coalesce(r.ZCXSL0, 0) > 0)
                                    and not bool_or(coalesce(r.SFZBY0, 'N') = 'N'
                                                    and coalesce(r.YPZSL0, 0) - coalesce(r.ZCXSL0, 0) > 0), false)
                                    RETURNED
                      from YF_MZCFMX r where r.CFLSH0 = P_CFLSH0) l
     where h.CFLSH0 = P_CFLSH0 for update of h;
    if not found then
      raise exception '%:处方%不存在!*', P_CALLER, coalesce(P_CFLSH0, '');
    end if;
    if v_rx.YFBMBH is distinct from P_YFBMBH then
      raise exception '%:处方%不属于本药房,不能发药!*', P_CALLER, P_CFLSH0 using errcode = 'YF004';
    end if;
  end if;
  if v_rx.CFZT00 = '2' or v_rx.TAKEN then
    raise exception '%:处方%已发药,不能再发药!*', P_CALLER, P_CFLSH0;
  end if;
  if v_rx.RETURNED then
    raise exception '%:处方%已全部退药,不能发药!*', P_CALLER, P_CFLSH0;
  end if;
  -- Each line with what it sells wrong (yf_sale_line_fault), checked as it comes: a line is refused after the
  -- lines before it took their stock, as when each was checked alone.
  for v_line in
    select m.CFID00, m.YPNM00, (m.YPZSL0 - coalesce(m.ZCXSL0, 0)) * m.ZHL000 QTY,
           yf_sale_line_fault(m.YPZSL0, m.ZHL000, m.ZCXSL0, d.K2J000) FAULT
      from YF_MZCFMX m
           -- Each line's drug by its key: a join would read and hash every drug of a small table.
           left join lateral (select d.K2J000 from BM_YD0000 d where d.YPNM00 = m.YPNM00 offset 0) d on true
     where m.CFLSH0 = P_CFLSH0 and coalesce(m.SFZBY0, 'N') = 'N'
     order by m.YPNM00, m.CFID00
  loop
    if v_line.FAULT is not null then
      perform yf_refuse_sale_line(P_CALLER, v_line.YPNM00, v_line.FAULT);
    end if;
    if v_line.QTY > 0 then
      perform yf_stock_move('YF', P_YFBMBH, v_line.YPNM00, -v_line.QTY, null, 'MZFY', P_CFLSH0, v_line.CFID00, P_CZYBH0,
                            P_CALLER, null, null);
    end if;
  end loop;
end
$$;

-- Charges an uncharged prescription (its header locked by the caller) to the patient's cash account. Each
-- line it hands out is worked out here: its price as priced, its quantity and its share (the pricing took
-- both from the drug when a workstation wrote the line) give its amount and own share, each rounded as the
-- pricing window rounds them (SF_YF_CFMXZFJE), unless the charge desk wrote them (no workstation can: the
-- pricing clears the amounts of every line it writes), as VW_SF_CFMX00 shows what the run owes; a line that
-- sells nothing (yf_check_sale_line) or whose price, share or amounts are none (yf_check_charged_line) is
-- refused. The own shares are charged under a charge document of its own (fee lines,
-- the patient's charge, and how it was paid: the one-card part, DJLX00 '2', out of what the prepaid card
-- paid into the account and no charge has taken yet, the rest from the account, DJLX00 '1'). The lines
-- keep the amount and share charged. A short balance refuses, under P_CALLER, and writes nothing.
create or replace function yf_charge_prescription(p_rx YF_MZCF00, p_caller varchar)
returns void
language plpgsql as $$
declare
  v_line record;
  v_due numeric;
  v_balance numeric;
  v_card numeric := 0;
  v_card_id varchar;
  v_document varchar;
  v_now oracle.date;
begin
  -- The lines in one statement: the first, in line order, that sells what it cannot (yf_sale_line_fault), or
  -- whose price, share (the rules of yf_check_charged_line) or amounts are none.
  select x.YPNM00, x.SALE, x.CHARGE into v_line
    from (select m.CFID00, m.YPNM00, yf_sale_line_fault(m.YPZSL0, m.ZHL000, m.ZCXSL0, d.K2J000) SALE,
                 case when not yf_stock_price_valid(m.LSDJ00) then 1
                      when m.ZFBL00 is not null and not coalesce(m.ZFBL00 between 0 and 1, false) then 2
                      when m.HJJE00 is not null and not yf_stock_price_valid(m.HJJE00)
                           or m.ZFJE00 is not null and not yf_stock_price_valid(m.ZFJE00) then 3
                 end CHARGE
            from YF_MZCFMX m
                 left join lateral (select d.K2J000 from BM_YD0000 d where d.YPNM00 = m.YPNM00 offset 0) d on true
           where m.CFLSH0 = p_rx.CFLSH0 and coalesce(m.SFZBY0, 'N') = 'N') x
   where x.SALE is not null or x.CHARGE is not null
   order by x.CFID00 limit 1;
  if found then
    perform yf_refuse_sale_line(p_caller, v_line.YPNM00, v_line.SALE);
    if v_line.CHARGE = 1 then
      raise exception '%:%的零售价为无效数据!*', p_caller, yf_stock_drug_name(v_line.YPNM00) using errcode = 'YF006';
    elsif v_line.CHARGE = 2 then
      raise exception '%:%的自付比例为无效数据!*', p_caller, yf_stock_drug_name(v_line.YPNM00) using errcode = 'YF006';
    end if;
    raise exception '%:%的金额为无效数据!*', p_caller, yf_stock_drug_name(v_line.YPNM00) using errcode = 'YF006';
  end if;

  update YF_MZCFMX m
     set HJJE00 = coalesce(m.HJJE00, SF_YF_CFMXZFJE(m.LSDJ00, m.YPZSL0, null, 1)),
         ZFJE00 = coalesce(m.ZFJE00, SF_YF_CFMXZFJE(m.LSDJ00, m.YPZSL0, m.HJJE00, m.ZFBL00))
   where m.CFLSH0 = p_rx.CFLSH0 and coalesce(m.SFZBY0, 'N') = 'N';
  select coalesce(sum(ZFJE00), 0) into v_due
    from YF_MZCFMX where CFLSH0 = p_rx.CFLSH0 and coalesce(SFZBY0, 'N') = 'N';

  if v_due > 0 then
    if p_rx.BRID00 is null then
      raise exception '%:处方%未记账,不能发药!*', p_caller, p_rx.CFLSH0;
    end if;
    select XJYE00, MSTYE0 into v_balance, v_card
      from SF_BRZHXX where BRID00 = p_rx.BRID00 and JFLBID = '1' for update;
    if v_balance is null or v_balance < v_due then
      raise exception '%:病人账户余额不足,处方%无法记账!*', p_caller, p_rx.CFLSH0;
    end if;
    v_card := least(greatest(coalesce(v_card, 0), 0), v_due);
    update SF_BRZHXX set XJYE00 = XJYE00 - v_due, MSTYE0 = greatest(MSTYE0 - v_card, 0)
     where BRID00 = p_rx.BRID00 and JFLBID = '1';
  end if;

  if v_due <> 0 then
    v_document := to_char(nextval('SQ_SF_DJH000'));
    insert into SF_FYMX00 (DJH000, DJID00, BRID00, GHID00, XMBH00, XMMC00, HJJE00, CZYXM0)
      select v_document, CFID00, p_rx.BRID00, p_rx.GHID00, to_char(YPNM00), YPMC00, ZFJE00, '药房'
        from YF_MZCFMX where CFLSH0 = p_rx.CFLSH0 and coalesce(SFZBY0, 'N') = 'N' order by CFID00;
    insert into SF_BRFY00 (BRID00, DJH000, JE0000) values (p_rx.BRID00, v_document, v_due);
    if v_card > 0 then
      select ICKH00 into v_card_id from IC_YHXX00
       where BRID00 = p_rx.BRID00 and ZT0000 = '1' order by ICKH00 limit 1;
      insert into SF_DJZFFS (DJH000, DJLX00, BRID00, YKTID0, ZFJE00, MSTZF0)
        values (v_document, '2', p_rx.BRID00, v_card_id, v_card, v_card);
    end if;
    if v_due - v_card <> 0 then
      insert into SF_DJZFFS (DJH000, DJLX00, BRID00, ZFJE00, MSTZF0)
        values (v_document, '1', p_rx.BRID00, v_due - v_card, 0);
    end if;
  end if;
  -- The clock read once: each reading is a query of its own.
  v_now := sysdate();
  update YF_MZCF00
     set DJH000 = coalesce(v_document, DJH000),
         JZRQ00 = to_char(v_now, 'YYYYMMDD'), JZSJ00 = to_char(v_now, 'HH24:MI:SS')
   where CFLSH0 = p_rx.CFLSH0;
end
$$;

-- Dispenses one outpatient prescription of the pharmacy: a charged one ('1'), or one priced ('0') or
-- awaiting review ('4') after charging its own share to the patient's cash account. The header is locked
-- first, so of two workstations dispensing it at once one waits and then finds it dispensed. Stock falls
-- by what is not returned, (YPZSL0 - ZCXSL0) x ZHL000 dose units per line; a prescription returned in
-- full and short stock refuse the whole prescription. Refusals carry their user text before "!*".
create or replace procedure SP_YF_MZCFCL(
  P_CFLSH0 varchar,
  P_CFJSZT varchar,
  P_YFBMBH numeric,
  P_CZYBH0 numeric,
  INOUT P_DJH000 numeric default 0,
  P_SFHY00 varchar default 'N',
  P_Ppfr00 varchar default null,
  P_LYDH00 varchar default null)
language plpgsql as $$
declare
  v_rx YF_MZCF00%rowtype;
  v_preparer numeric;
  v_now oracle.date;
begin
  select * into v_rx from YF_MZCF00 where CFLSH0 = P_CFLSH0 for update;
  if not found then
    raise exception 'SP_YF_MZCFCL:处方%不存在!*', P_CFLSH0;
  end if;
  if v_rx.YFBMBH is distinct from P_YFBMBH then
    raise exception 'SP_YF_MZCFCL:处方%不属于本药房,不能发药!*', P_CFLSH0 using errcode = 'YF004';
  end if;
  if yf_department_refusal(null, P_YFBMBH, P_YFBMBH, P_CZYBH0) is not null then
    raise exception 'SP_YF_MZCFCL:操作员%不属于本药房,不能发药!*', P_CZYBH0 using errcode = 'YF004';
  end if;
  if coalesce(P_CFJSZT, '') <> '2' then
    raise exception 'SP_YF_MZCFCL:处方结束状态%无效!*', coalesce(P_CFJSZT, '');
  end if;
  if v_rx.CFZT00 = '2' then
    raise exception 'SP_YF_MZCFCL:处方%已发药,不能再发药!*', P_CFLSH0;
  elsif v_rx.CFZT00 not in ('0', '1', '4') then
    raise exception 'SP_YF_MZCFCL:处方%的状态不允许发药!*', P_CFLSH0;
  end if;

  if v_rx.CFZT00 in ('0', '4') then
    perform yf_charge_prescription(v_rx, 'SP_YF_MZCFCL');
  end if;

  call SP_YF_MZCFCK(P_CFLSH0, P_YFBMBH, P_CZYBH0, 'SP_YF_MZCFCL', true);

  if nullif(trim(P_Ppfr00), '') is not null then
    v_preparer := trim(P_Ppfr00)::numeric;
  end if;
  v_now := sysdate();
  update YF_MZCF00
     set CFZT00 = '2',
         FYRQ00 = to_char(v_now, 'YYYYMMDD'),
         FYSJ00 = to_char(v_now, 'HH24:MI:SS'),
         FYR000 = P_CZYBH0,
         PFR000 = coalesce(v_preparer, PFR000),
         LYDH00 = coalesce(nullif(trim(P_LYDH00), ''), LYDH00)
   where CFLSH0 = P_CFLSH0;
  P_DJH000 := coalesce(P_DJH000, 0);
end
$$;

-- Queues a prescription for preparation: one YF_CFDL00 row waiting ('0') with the pharmacy's next number
-- of the day. A refusal answers its text in as_YHMSG0 (and the detail in as_SYSMSG) and writes nothing.
create or replace procedure SP_PY_SCPHDL(
  as_CFLSH0 varchar,
  ad_SFCKBH numeric,
  ad_PYCKBH numeric,
  ad_FYCKBH numeric,
  INOUT as_YHMSG0 varchar,
  INOUT as_SYSMSG varchar,
  ad_YFYYPH varchar default 'Y')
language plpgsql as $$
declare
  v_rx YF_MZCF00%rowtype;
  v_day varchar;
  v_next numeric;
begin
  as_YHMSG0 := null;
  as_SYSMSG := null;
  select * into v_rx from YF_MZCF00 where CFLSH0 = as_CFLSH0;
  if not found then
    as_YHMSG0 := '处方不存在,无法排队!';
    as_SYSMSG := 'SP_PY_SCPHDL:' || coalesce(as_CFLSH0, '');
    return;
  end if;
  if v_rx.CFZT00 not in ('1', '2') then
    as_YHMSG0 := '处方' || as_CFLSH0 || '的状态不允许排队!';
    as_SYSMSG := 'SP_PY_SCPHDL:CFZT00=' || coalesce(v_rx.CFZT00, '');
    return;
  end if;
  -- Numbers of one pharmacy are drawn one at a time.
  perform yf_take_turn('YF_CFDL00', v_rx.YFBMBH);
  if exists (select 1 from YF_CFDL00 where CFLSH0 = as_CFLSH0) then
    as_YHMSG0 := '处方' || as_CFLSH0 || '已在队列中!';
    as_SYSMSG := 'SP_PY_SCPHDL:YF_CFDL00';
    return;
  end if;
  v_day := to_char(sysdate(), 'YYYYMMDD');
  select coalesce(max(FYDLXH), 0) + 1 into v_next
    from YF_CFDL00 where YFBMBH = v_rx.YFBMBH and PDRQ00 = v_day;
  insert into YF_CFDL00 (CFLSH0, YFBMBH, BRID00, FYDLXH, FYCKBH, PYCKBH, ZT0000, PHDYCS, PDRQ00, PDSJ00)
  values (as_CFLSH0, v_rx.YFBMBH, v_rx.BRID00, v_next,
          nullif(coalesce(ad_FYCKBH, 0), 0)::text, nullif(coalesce(ad_PYCKBH, 0), 0)::text,
          '0', 0, v_day, to_char(sysdate(), 'HH24:MI:SS'));
end
$$;
