-- The outpatient account (kind '1') as the dispensing windows hold it while the prepaid card pays: the row
-- locked (made when the patient has none, so that two first payments queue on it) and the card's payment
-- credited. Nothing else of the module writes a balance.
-- Procedures, not functions: a call begins the caller's transaction, which a plain select would not.
create or replace procedure yf_lock_patient_account(P_BRID00 numeric, inout P_XJYE00 numeric default null)
language plpgsql as $$
begin
  if not yf_signed_in_at(null) then
    raise exception 'yf_lock_patient_account:操作员未登录,不能记账!*';
  end if;
  if not exists (select 1 from BM_BRXXB0 where BRID00 = P_BRID00) then
    raise exception 'yf_lock_patient_account:病人不存在!*';
  end if;
  insert into SF_BRZHXX (BRID00, JFLBID, XJYE00) values (P_BRID00, '1', 0) on conflict (BRID00, JFLBID) do nothing;
  select XJYE00 into P_XJYE00 from SF_BRZHXX where BRID00 = P_BRID00 and JFLBID = '1' for update;
end
$$;

-- What the prepaid card paid into an account, one row a payment of the card, by the card's own payment
-- number: a balance grows only with its row, and a payment is credited once, with the operator and the
-- outpatient pharmacy that took it. Written by yf_credit_prepaid_payment alone.
create table SF_YKTZF0 (
  ZFLSH0 varchar2(64) not null primary key,  -- the card's payment number
  BRID00 numeric      not null,
  JE0000 numeric      not null,
  ZFRQ00 varchar2(8),
  ZFSJ00 varchar2(8),
  CZY000 numeric      not null,              -- the operator signed in who took the payment
  YFBMBH numeric      not null               -- the pharmacy he took it for
);

-- What the patient still owes for the prescriptions of the list P_CFLSH0 (numbers each followed by "*") of
-- the pharmacy, as the dispensing windows work it out before the card pays: the own share of those still
-- priced or awaiting review, and the unpaid pharmacy service and TCM syndrome fees of their registrations.
create or replace function yf_prescriptions_due(P_BRID00 numeric, P_CFLSH0 varchar, P_YFBMBH numeric)
returns numeric
language sql stable as $$
  with rx as (
    select c.CFLSH0, c.GHID00 from YF_MZCF00 c
     where c.CFLSH0 = any (string_to_array(P_CFLSH0, '*')) and c.BRID00 = P_BRID00
       and c.YFBMBH = P_YFBMBH and c.CFZT00 in ('0', '4') and c.BCCFH0 is null
  ), orders as (
    select distinct a.YJDJH0 from YJ_YW0000 a
     where a.ZYGHID in (select GHID00 from rx) and coalesce(a.SFDJH0, 0) = 0
       and ((a.MZZYBZ = '0' and a.FJDJBZ = '8')
            or cast(a.ZLXMID as varchar) in (select trim(BH0000) from BM_TYZD00
                                              where ZDMC00 = '中医辩证论治费' and YXBZ00 = '1'))
  )
  select coalesce((select sum(v.ZFJE00) from VW_SF_CFMX00 v where v.CFLSH0 in (select CFLSH0 from rx)), 0)
       + coalesce((select sum(b.ZFJE00) from YJ_YWJJ00 b where b.YJDJH0 in (select YJDJH0 from orders)), 0)
$$;

-- Credits the card's payment P_ZFLSH0 of P_AMOUNT to the patient's outpatient account (locked first by
-- yf_lock_patient_account) and records it. Only an operator signed in for the outpatient pharmacy P_YFBMBH
-- credits, and at most what the account lacks for the prescriptions being paid (P_CFLSH0, numbers each
-- followed by "*"): what they owe less the account's balance, to the cent.
create or replace procedure yf_credit_prepaid_payment(P_BRID00 numeric, P_AMOUNT numeric,
                                                      P_ZFLSH0 varchar default null,
                                                      P_CFLSH0 varchar default null,
                                                      P_YFBMBH numeric default null,
                                                      P_CZYBH0 numeric default null)
language plpgsql as $$
declare
  v_balance numeric;
  v_lacking numeric;
begin
  if P_AMOUNT is null or P_AMOUNT = 'NaN' or P_AMOUNT <= 0 or P_AMOUNT > 999999999
     or P_AMOUNT <> round(P_AMOUNT, 2) then
    raise exception 'yf_credit_prepaid_payment:一卡通支付金额不正确!*';
  end if;
  if not yf_signed_in_at(null) then
    raise exception 'yf_credit_prepaid_payment:操作员未登录,不能记账!*';
  end if;
  if nullif(trim(P_ZFLSH0), '') is null then
    raise exception 'yf_credit_prepaid_payment:一卡通支付流水号不能为空!*';
  end if;
  if length(trim(P_ZFLSH0)) > 64 then
    raise exception 'yf_credit_prepaid_payment:一卡通支付流水号过长!*';
  end if;
  if P_YFBMBH is null or P_CZYBH0 is null
     or coalesce((select BMXZ00 from BM_BMBM00 where BMBH00 = P_YFBMBH), '') <> '2'
     or not yf_acts_for(P_CZYBH0, P_YFBMBH) then
    raise exception 'yf_credit_prepaid_payment:操作员%不属于门诊药房,不能记账!*', coalesce(P_CZYBH0::text, '');
  end if;
  select XJYE00 into v_balance from SF_BRZHXX where BRID00 = P_BRID00 and JFLBID = '1' for update;
  if not found then
    raise exception 'yf_credit_prepaid_payment:病人账户不存在!*';
  end if;
  if exists (select 1 from SF_YKTZF0 where ZFLSH0 = trim(P_ZFLSH0)) then
    raise exception 'yf_credit_prepaid_payment:一卡通支付%已经入账,不能重复入账!*', trim(P_ZFLSH0);
  end if;
  v_lacking := round(yf_prescriptions_due(P_BRID00, P_CFLSH0, P_YFBMBH) - coalesce(v_balance, 0), 2);
  if P_AMOUNT > v_lacking then
    raise exception 'yf_credit_prepaid_payment:一卡通支付金额%超过病人未付金额%,不能入账!*',
      to_char(P_AMOUNT, 'FM999999990.00'), to_char(greatest(v_lacking, 0), 'FM999999990.00');
  end if;
  insert into SF_YKTZF0 (ZFLSH0, BRID00, JE0000, ZFRQ00, ZFSJ00, CZY000, YFBMBH)
  values (trim(P_ZFLSH0), P_BRID00, P_AMOUNT, to_char(sysdate(), 'YYYYMMDD'), to_char(sysdate(), 'HH24:MI:SS'),
          P_CZYBH0, P_YFBMBH)
  on conflict (ZFLSH0) do nothing;
  if not found then
    raise exception 'yf_credit_prepaid_payment:一卡通支付%已经入账,不能重复入账!*', trim(P_ZFLSH0);
  end if;
  update SF_BRZHXX set XJYE00 = XJYE00 + P_AMOUNT, MSTYE0 = MSTYE0 + P_AMOUNT
   where BRID00 = P_BRID00 and JFLBID = '1';
end
$$;

-- The patients: a workstation records a patient's identity document and nothing else of the register.
drop trigger if exists yf_register_columns on BM_BRXXB0;
create trigger yf_register_columns before insert or update or delete on BM_BRXXB0 for each row
  when (not has_table_privilege('public.bm_brxxb0'::regclass, 'TRIGGER'))
  execute function yf_guard_register_columns('brzjlx', 'brzjbh');
