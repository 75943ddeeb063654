-- The outpatient account (kind '1') as the dispensing windows hold it while the prepaid card pays: the row
-- locked (made when the patient has none, so that two first payments queue on it) and the card's payment
-- credited. Nothing else of the module writes a balance.
-- Procedures, not functions: a call begins the caller's transaction, which a plain select would not.
create or replace procedure yf_lock_patient_account(P_BRID00 numeric, inout P_XJYE00 numeric default null)
language plpgsql as $$
begin
  if P_BRID00 is null then
    raise exception 'yf_lock_patient_account:病人不存在!*';
  end if;
  insert into SF_BRZHXX (BRID00, JFLBID, XJYE00) values (P_BRID00, '1', 0) on conflict (BRID00, JFLBID) do nothing;
  select XJYE00 into P_XJYE00 from SF_BRZHXX where BRID00 = P_BRID00 and JFLBID = '1' for update;
end
$$;

create or replace procedure yf_credit_prepaid_payment(P_BRID00 numeric, P_AMOUNT numeric)
language plpgsql as $$
begin
  if P_AMOUNT is null or P_AMOUNT = 'NaN' or P_AMOUNT <= 0 or P_AMOUNT > 999999999
     or P_AMOUNT <> round(P_AMOUNT, 2) then
    raise exception 'yf_credit_prepaid_payment:一卡通支付金额不正确!*';
  end if;
  if not yf_signed_in_at(null) then
    raise exception 'yf_credit_prepaid_payment:操作员未登录,不能记账!*';
  end if;
  update SF_BRZHXX set XJYE00 = XJYE00 + P_AMOUNT, MSTYE0 = MSTYE0 + P_AMOUNT
   where BRID00 = P_BRID00 and JFLBID = '1';
  if not found then
    raise exception 'yf_credit_prepaid_payment:病人账户不存在!*';
  end if;
end
$$;
