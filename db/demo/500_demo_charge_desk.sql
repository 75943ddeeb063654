-- Charging as the charge desk does it, for trying the outpatient road on the demo database (the module
-- never calls this): a priced prescription becomes charged ('1') today under a new charge document, with
-- its fee lines, the patient's charge, a settlement with a receipt number and the payment parts; the
-- one-card part (DJLX00 '2') is what the patient's prepaid card covers, the rest is paid in cash.
create or replace function DEMO_SF_CFJZ(P_CFLSH0 varchar, P_MSTZF0 numeric default 0,
                                        P_YKTID0 varchar default null) returns varchar
language plpgsql as $$
declare
  v_cf       YF_MZCF00%rowtype;
  v_djh      varchar;
  v_jzid     numeric;
  v_total    numeric;
begin
  select * into v_cf from YF_MZCF00 where CFLSH0 = P_CFLSH0 for update;
  if not found then
    raise exception '处方%不存在!*', P_CFLSH0;
  end if;
  if v_cf.CFZT00 not in ('0', '4') then
    raise exception '处方%不是未记账处方!*', P_CFLSH0;
  end if;
  -- The desk prices the lines the pharmacy left without an amount.
  update YF_MZCFMX set HJJE00 = round(LSDJ00 * YPZSL0, 2) where CFLSH0 = P_CFLSH0 and HJJE00 is null;
  select coalesce(sum(ZFJE00), 0) into v_total from VW_SF_CFMX00 where CFLSH0 = P_CFLSH0;
  if P_MSTZF0 > v_total then
    raise exception '一卡通支付%大于处方金额%!*', P_MSTZF0, v_total;
  end if;

  v_djh := to_char(nextval('SQ_SF_DJH000'));
  v_jzid := nextval('SQ_SF_DJH000');
  update YF_MZCF00
     set CFZT00 = '1', DJH000 = v_djh,
         JZRQ00 = to_char(sysdate(), 'YYYYMMDD'), JZSJ00 = to_char(sysdate(), 'HH24:MI:SS')
   where CFLSH0 = P_CFLSH0;
  insert into SF_FYMX00 (DJH000, DJID00, BRID00, GHID00, XMBH00, XMMC00, HJJE00, CZYXM0)
    select v_djh, CFID00, v_cf.BRID00, v_cf.GHID00, to_char(YPNM00), YPMC00, ZFJE00, '收费员'
      from VW_SF_CFMX00 where CFLSH0 = P_CFLSH0;
  insert into SF_JZB000 (JZID00, PJH000, BRID00, JZRQ00, JE0000, CZYXM0)
    values (v_jzid, 'PJ' || to_char(v_jzid), v_cf.BRID00, to_char(sysdate(), 'YYYYMMDD'), v_total, '收费员');
  insert into SF_BRFY00 (BRID00, DJH000, JZID00, JE0000) values (v_cf.BRID00, v_djh, v_jzid, v_total);
  if P_MSTZF0 <> 0 then
    insert into SF_DJZFFS (DJH000, DJLX00, BRID00, YKTID0, ZFJE00, MSTZF0)
      values (v_djh, '2', v_cf.BRID00, P_YKTID0, P_MSTZF0, P_MSTZF0);
  end if;
  if v_total - P_MSTZF0 <> 0 then
    insert into SF_DJZFFS (DJH000, DJLX00, BRID00, ZFJE00, MSTZF0)
      values (v_djh, '1', v_cf.BRID00, v_total - P_MSTZF0, 0);
  end if;
  return v_djh;
end;
$$;
