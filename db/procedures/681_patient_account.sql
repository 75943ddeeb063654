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
-- number: a balance grows only with its row, and a payment is credited once. Written by
-- yf_credit_prepaid_payment alone.
create table SF_YKTZF0 (
  ZFLSH0 varchar2(64) not null primary key,  -- the card's payment number
  BRID00 numeric      not null,
  JE0000 numeric      not null,
  ZFRQ00 varchar2(8),
  ZFSJ00 varchar2(8)
);

-- Credits the card's payment P_ZFLSH0 of P_AMOUNT to the patient's outpatient account (locked first by
-- yf_lock_patient_account) and records it.
create or replace procedure yf_credit_prepaid_payment(P_BRID00 numeric, P_AMOUNT numeric,
                                                      P_ZFLSH0 varchar default null)
language plpgsql as $$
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
  insert into SF_YKTZF0 (ZFLSH0, BRID00, JE0000, ZFRQ00, ZFSJ00)
  values (trim(P_ZFLSH0), P_BRID00, P_AMOUNT, to_char(sysdate(), 'YYYYMMDD'), to_char(sysdate(), 'HH24:MI:SS'))
  on conflict (ZFLSH0) do nothing;
  if not found then
    raise exception 'yf_credit_prepaid_payment:一卡通支付%已经入账,不能重复入账!*', trim(P_ZFLSH0);
  end if;
  update SF_BRZHXX set XJYE00 = XJYE00 + P_AMOUNT, MSTYE0 = MSTYE0 + P_AMOUNT
   where BRID00 = P_BRID00 and JFLBID = '1';
  if not found then
    raise exception 'yf_credit_prepaid_payment:病人账户不存在!*';
  end if;
end
$$;
