-- The outpatient account (kind '1') as the dispensing windows hold it while the prepaid card pays: the row
-- locked (made when the patient has none, so that two first payments queue on it) and the card's payment
-- credited. Nothing else of the module writes a balance.
-- Procedures, not functions: a call begins the caller's transaction, which a plain select would not.
create or replace procedure yf_lock_patient_account(P_BRID00 numeric, inout P_XJYE00 numeric default null)
language plpgsql as $$
begin
  if yf_department_refusal(P_SIGNED_IN => true) is not null then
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

-- What a dispensing run of the patient's prescriptions P_CFLSH0 (numbers each followed by "*") at the
-- pharmacy owes before the card pays; the windows ask it for the amount and the credit takes it as its bound.
-- The own share of those not yet charged (priced or awaiting review, a follow-up too: the charge takes it
-- whole), and, of every registration of the run whatever its prescriptions' states, the unpaid fees the run
-- charges (P_FEES): '0' none, '1' the pharmacy service fee, '2' that and the TCM syndrome fee. The two fees
-- are summed each on its own, so an order that is both counts in both. Only the patient's own outpatient
-- orders (MZZYBZ '0'): a stay's id may equal a registration's. An order is taken whole, as its charge takes
-- it; one that gives money back (a cancelled fee's reversal) owes nothing, so the run never owes less than its
-- prescriptions. The charges of the runs take the same orders.
create or replace function yf_run_amount_due(P_BRID00 numeric, P_CFLSH0 varchar, P_YFBMBH numeric, P_FEES varchar)
returns numeric
language sql stable as $$
  with run as (
    select c.CFLSH0, c.CFZT00, c.GHID00 from YF_MZCF00 c
     where c.CFLSH0 = any (string_to_array(P_CFLSH0, '*')) and c.BRID00 = P_BRID00 and c.YFBMBH = P_YFBMBH
  ), unpaid as (
    select a.FJDJBZ, cast(a.ZLXMID as varchar) ZLXMID, sum(b.ZFJE00) ZFJE00
      from YJ_YW0000 a join YJ_YWJJ00 b on b.YJDJH0 = a.YJDJH0
     where a.ZYGHID in (select GHID00 from run) and a.BRID00 = P_BRID00 and a.MZZYBZ = '0'
       and coalesce(a.SFDJH0, 0) = 0
     group by a.YJDJH0, a.FJDJBZ, a.ZLXMID
    having sum(b.ZFJE00) > 0
  )
  select coalesce((select sum(v.ZFJE00) from VW_SF_CFMX00 v
                    where v.CFLSH0 in (select CFLSH0 from run where CFZT00 in ('0', '4'))), 0)
       + case when P_FEES in ('1', '2') then
           coalesce((select sum(u.ZFJE00) from unpaid u where u.FJDJBZ = '8'), 0)
         else 0 end
       + case when P_FEES = '2' then
           coalesce((select sum(u.ZFJE00) from unpaid u
                      where u.ZLXMID in (select trim(BH0000) from BM_TYZD00
                                          where ZDMC00 = '中医辩证论治费' and YXBZ00 = '1')), 0)
         else 0 end
$$;

-- Credits the card's payment P_ZFLSH0 of P_AMOUNT to the patient's outpatient account (locked first by
-- yf_lock_patient_account) and records it. Only an operator signed in for the outpatient pharmacy P_YFBMBH
-- credits, and at most what the account lacks for the run being paid (P_CFLSH0, numbers each followed by
-- "*", with the fees P_FEES it charges): what yf_run_amount_due says it owes less the account's balance,
-- raised to the next cent (a share of 1.842 is paid with 1.85; the charge takes 1.842, the rest stays in the
-- account).
create or replace procedure yf_credit_prepaid_payment(P_BRID00 numeric, P_AMOUNT numeric, P_ZFLSH0 varchar,
                                                      P_CFLSH0 varchar, P_YFBMBH numeric, P_CZYBH0 numeric,
                                                      P_FEES varchar)
language plpgsql as $$
declare
  v_balance numeric;
  v_lacking numeric;
begin
  if P_AMOUNT is null or P_AMOUNT = 'NaN' or P_AMOUNT <= 0 or P_AMOUNT > 999999999
     or P_AMOUNT <> round(P_AMOUNT, 2) then
    raise exception 'yf_credit_prepaid_payment:一卡通支付金额不正确!*';
  end if;
  if yf_department_refusal(P_SIGNED_IN => true) is not null then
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
     or yf_department_refusal(null, P_YFBMBH, P_YFBMBH, P_CZYBH0) is not null then
    raise exception 'yf_credit_prepaid_payment:操作员%不属于门诊药房,不能记账!*', coalesce(P_CZYBH0::text, '')
      using errcode = 'YF004';
  end if;
  select XJYE00 into v_balance from SF_BRZHXX where BRID00 = P_BRID00 and JFLBID = '1' for update;
  if not found then
    raise exception 'yf_credit_prepaid_payment:病人账户不存在!*';
  end if;
  if exists (select 1 from SF_YKTZF0 where ZFLSH0 = trim(P_ZFLSH0)) then
    raise exception 'yf_credit_prepaid_payment:一卡通支付%已经入账,不能重复入账!*', trim(P_ZFLSH0);
  end if;
  v_lacking := ceil((yf_run_amount_due(P_BRID00, P_CFLSH0, P_YFBMBH, P_FEES) - coalesce(v_balance, 0)) * 100) / 100;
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
do $$ begin perform yf_make_register_guard('bm_brxxb0', array['brzjlx', 'brzjbh']); end $$;

-- A charge or refund to a stay moves its costs with its fee lines: a stay without an account (ZY_BRZHXX) would
-- keep a fee line that nobody's costs carry. Refuses with YF006 under P_CALLER.
create or replace function yf_check_stay_account(P_CALLER varchar, P_ZYID00 numeric) returns void
language plpgsql stable as $$
begin
  if not exists (select 1 from ZY_BRZHXX where ZYID00 = P_ZYID00) then
    raise exception '%:住院账户不存在,不能记账!*', P_CALLER using errcode = 'YF006';
  end if;
end
$$;
