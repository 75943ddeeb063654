-- Executing and charging service orders. Neither commits: the caller does after success.

-- Charges an unpaid order to the patient's cash account, the one the prescriptions are charged to;
-- answers the charge document. A reversal (a negative order naming the order it cancels in CXDJH0) gives
-- back to that account what the cancelled order took from it, less what other reversals of it gave back:
-- its money comes back once, whichever road charges the reversal.
create or replace function yf_charge_service_order(p_yjdjh0 numeric) returns numeric
language plpgsql as $$
declare
  v_order YJ_YW0000%rowtype;
  v_amount numeric;
  v_balance numeric;
  v_back numeric;
  v_document numeric;
begin
  select * into v_order from YJ_YW0000 where YJDJH0 = p_yjdjh0 for update;
  select coalesce(sum(ZFJE00), 0) into v_amount from YJ_YWJJ00 where YJDJH0 = p_yjdjh0;
  if v_amount > 0 then
    select XJYE00 into v_balance from SF_BRZHXX
     where BRID00 = v_order.BRID00 and JFLBID = '1' for update;
    if v_balance is null or v_balance < v_amount then
      raise exception 'yf_charge_service_order:病人账户余额不足,无法扣费!*';
    end if;
    -- The fee takes the account's own money first; what the one-card paid in stays for the drugs.
    update SF_BRZHXX set XJYE00 = XJYE00 - v_amount, MSTYE0 = least(MSTYE0, XJYE00 - v_amount)
     where BRID00 = v_order.BRID00 and JFLBID = '1';
  elsif v_amount < 0 and v_order.CXDJH0 is not null then
    -- The cancelled order locked first: two reversals of it give back one after the other.
    select coalesce((select sum(j.ZFJE00) from YJ_YWJJ00 j where j.YJDJH0 = o.YJDJH0), 0) into v_back
      from YJ_YW0000 o
     where o.YJDJH0 = v_order.CXDJH0 and o.BRID00 = v_order.BRID00 and coalesce(o.SFDJH0, 0) <> 0
       for update;
    select coalesce(v_back, 0) + coalesce(sum(j.ZFJE00), 0) into v_back
      from YJ_YW0000 r join YJ_YWJJ00 j on j.YJDJH0 = r.YJDJH0
     where r.CXDJH0 = v_order.CXDJH0 and r.YJDJH0 <> p_yjdjh0 and coalesce(r.SFDJH0, 0) <> 0;
    v_back := least(-v_amount, greatest(v_back, 0));
    if v_back > 0 then
      -- An account made meanwhile by another workstation's give-back is waited for and added to.
      insert into SF_BRZHXX (BRID00, JFLBID, XJYE00) values (v_order.BRID00, '1', v_back)
      on conflict (BRID00, JFLBID) do update set XJYE00 = SF_BRZHXX.XJYE00 + excluded.XJYE00;
    end if;
  end if;
  v_document := nextval('SQ_YJ_YW0000_SFDJH0');
  update YJ_YW0000 set SFDJH0 = v_document where YJDJH0 = p_yjdjh0;
  return v_document;
end
$$;

-- Carries out a service order: the quantity done rises, the state becomes 2 (done), and an
-- unpaid order is charged to the account first.
create or replace procedure SP_YJ_YWZX00(
  PYJDJH0 numeric,
  PZLXMID numeric,
  PZXSL00 numeric,
  PZXMBZ numeric,
  PXKH000 varchar,
  PZXKS00 numeric)
language plpgsql as $$
declare
  v_order YJ_YW0000%rowtype;
begin
  if yf_department_refusal(P_SIGNED_IN => true) is not null then
    raise exception 'SP_YJ_YWZX00:操作员未登录,不能执行!*';
  end if;
  select * into v_order from YJ_YW0000 where YJDJH0 = PYJDJH0 for update;
  if not found then
    raise exception 'SP_YJ_YWZX00:医技单据%不存在!*', PYJDJH0;
  end if;
  if coalesce(v_order.XMZT00, 0) >= 2 or v_order.CXDJH0 is not null then
    raise exception 'SP_YJ_YWZX00:医技单据%已执行或已冲销!*', PYJDJH0;
  end if;
  if coalesce(v_order.SFDJH0, 0) = 0 then
    perform yf_charge_service_order(PYJDJH0);
  end if;
  update YJ_YW0000
     set ZXSL00 = coalesce(ZXSL00, 0) + coalesce(PZXSL00, 1),
         XMZT00 = 2,
         ZXKS00 = PZXKS00,
         ZXRQ00 = to_char(sysdate(), 'YYYYMMDD')
   where YJDJH0 = PYJDJH0;
end
$$;

-- Charges an unpaid order without carrying it out; "1" on success, else "0" and the reason. Only the
-- account's refusal of a short balance is such an answer; any other failure (a lock wait given up, a
-- missing object) is raised as it stands, so that it is never shown as a short balance.
create or replace procedure SP_YJ_YWSF00_NEW(
  Pyjdjh0 numeric,
  Pzxks00 numeric,
  Pzxys00 numeric,
  Pcommit varchar,
  INOUT Pzxcgbz varchar,
  INOUT Ptsxx00 varchar,
  INOUT Pxxxx00 varchar)
language plpgsql as $$
declare
  v_order YJ_YW0000%rowtype;
begin
  if yf_department_refusal(P_SIGNED_IN => true) is not null then
    Pzxcgbz := '0'; Ptsxx00 := '操作员未登录,不能收费!'; Pxxxx00 := 'SP_YJ_YWSF00_NEW';
    return;
  end if;
  select * into v_order from YJ_YW0000 where YJDJH0 = Pyjdjh0 for update;
  if not found then
    Pzxcgbz := '0'; Ptsxx00 := '医技单据不存在!'; Pxxxx00 := Pyjdjh0::text;
    return;
  end if;
  if coalesce(v_order.SFDJH0, 0) <> 0 then
    Pzxcgbz := '0'; Ptsxx00 := '医技单据已收费!'; Pxxxx00 := Pyjdjh0::text;
    return;
  end if;
  begin
    perform yf_charge_service_order(Pyjdjh0);
  exception when raise_exception then
    if position('余额不足' in sqlerrm) = 0 then
      raise;
    end if;
    Pzxcgbz := '0'; Ptsxx00 := '病人账户余额不足,无法扣费!'; Pxxxx00 := sqlerrm;
    return;
  end;
  Pzxcgbz := '1'; Ptsxx00 := ''; Pxxxx00 := '';
end
$$;
