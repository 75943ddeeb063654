-- The TCM syndrome-differentiation fee order of an outpatient registration: one live order per
-- registration, with its price line in YJ_YWJJ00. Never commits: the caller does after success.
-- POPFLAG 1 changes the item of order PYJDJH0, 2 adds the order (PYJDJH0 answers its number),
-- 3 cancels order PYJDJH0: an unpaid order is removed, a paid one is reversed by a negative order
-- (CXDJH0 names it), charged at once, which gives the money back to the account it was taken from; an
-- executed order is neither changed nor cancelled.
create or replace procedure SP_YS_JCSQWH_SF(
  INOUT PYJDJH0 numeric,
  PGHID00 numeric,
  PZDID00 varchar,
  PZDMC00 varchar,
  PZXMID0 varchar,
  PMZZYBZ varchar,
  PBRID00 numeric,
  PJZBZ00 varchar,
  PKDYS00 numeric,
  PKDKSBH numeric,
  PYJKSBH numeric,
  PSL0000 numeric,
  PBZ0000 varchar,
  POPFLAG numeric,
  PZLXMID numeric,
  PCZY000 numeric,
  PSM0000 varchar,
  PCOMMIT varchar)
language plpgsql as $$
declare
  v_reg SF_BRXXB0%rowtype;
  v_item YS_ZYBZLZ%rowtype;
  v_order YJ_YW0000%rowtype;
  v_qty numeric := coalesce(PSL0000, 1);
  v_operator varchar;
  v_new numeric;
begin
  if POPFLAG not in (1, 2, 3) then
    raise exception 'SP_YS_JCSQWH_SF:操作类型%无效!*', POPFLAG;
  end if;
  if yf_department_refusal(P_CZY000 => PCZY000, P_SIGNED_IN => true) is not null then
    raise exception 'SP_YS_JCSQWH_SF:操作员%未登录,不能收费!*', coalesce(PCZY000::text, '');
  end if;
  select * into v_reg from SF_BRXXB0 where GHID00 = PGHID00;
  if not found then
    raise exception 'SP_YS_JCSQWH_SF:挂号信息%不存在!*', PGHID00;
  end if;
  select ZWXM00 into v_operator from BM_YGBM00 where YGBH00 = PCZY000;

  if POPFLAG in (1, 2) then
    select * into v_item from YS_ZYBZLZ where ZLXMID = PZLXMID;
    if not found then
      raise exception 'SP_YS_JCSQWH_SF:中医辨证论治项目%不存在!*', PZLXMID;
    end if;
  end if;

  if POPFLAG = 2 then
    -- Made for the registration's own patient, as an outpatient order: the account that pays it is his.
    if PBRID00 is distinct from v_reg.BRID00 and PBRID00 is not null then
      raise exception 'SP_YS_JCSQWH_SF:病人%与挂号信息%不符!*', PBRID00, PGHID00;
    end if;
    if coalesce(PMZZYBZ, '0') <> '0' then
      raise exception 'SP_YS_JCSQWH_SF:中医辨证论治费只能按门诊挂号收取!*';
    end if;
    -- Two workstations adding at once take turns on the registration; the second finds the first one's order.
    perform 1 from SF_BRXXB0 where GHID00 = PGHID00 for no key update;
    perform 1 from YJ_YW0000 a
     where a.ZYGHID = PGHID00 and a.MZZYBZ = '0' and a.SL0000 > 0
       and a.ZLXMID in (select ZLXMID from YS_ZYBZLZ)
       and not exists (select 1 from YJ_YW0000 c where c.ZYGHID = a.ZYGHID and c.CXDJH0 = a.YJDJH0);
    if found then
      raise exception 'SP_YS_JCSQWH_SF:中医辩证论治一次挂号只收取一次!*';
    end if;
    v_new := nextval('SQ_YJ_YW0000_YJDJH0');
    insert into YJ_YW0000 (YJDJH0, ZLXMID, BRID00, BRXM00, XMZT00, ZYHGHH, ZYGHID, MZZYBZ, FJDJBZ, CXDJH0,
                           SL0000, ZXSL00, ZFJE00, KDYS00, KDKSBH, YJKSBH, KDRQ00, KDSJ00, LRXM00, ZLXMJC, SFDJH0)
    values (v_new, v_item.ZLXMID, v_reg.BRID00, v_reg.XM0000, 0, v_reg.GHH000, PGHID00,
            '0', '0', null, v_qty, 0, v_item.DJ0000 * v_qty, PKDYS00, PKDKSBH, PYJKSBH,
            to_char(sysdate(), 'YYYYMMDD'), to_char(sysdate(), 'HH24:MI:SS'), v_operator,
            v_item.ZLXMJC, null);
    insert into YJ_YWJJ00 (YJDJH0, XH0000, XMBH00, XMMC00, DJ0000, SL0000, JE0000, ZFJE00)
    values (v_new, 1, v_item.ZLXMID::text, coalesce(v_item.ZLXMMC, v_item.ZLXMJC), v_item.DJ0000, v_qty,
            v_item.DJ0000 * v_qty, v_item.DJ0000 * v_qty);
    PYJDJH0 := v_new;
    return;
  end if;

  -- Only the registration's own order: its patient's, outpatient, of a TCM item (a stay shares the id's numbers,
  -- and its orders are paid elsewhere). Locked, then asked again in a statement of its own: a cancel that waited
  -- for another's lock sees the reversal that one wrote.
  select * into v_order from YJ_YW0000 a
   where a.YJDJH0 = PYJDJH0 and a.ZYGHID = PGHID00 and a.SL0000 > 0 and a.CXDJH0 is null
     and a.MZZYBZ = '0' and a.BRID00 = v_reg.BRID00
     and a.ZLXMID in (select ZLXMID from YS_ZYBZLZ)
   for update;
  if not found or exists (select 1 from YJ_YW0000 c where c.CXDJH0 = v_order.YJDJH0) then
    raise exception 'SP_YS_JCSQWH_SF:该挂号的中医辨证论治费单据%不存在!*', PYJDJH0;
  end if;
  if coalesce(v_order.XMZT00, 0) >= 2 then
    raise exception 'SP_YS_JCSQWH_SF:中医辨证论治费已执行,不能修改或删除!*';
  end if;

  if POPFLAG = 1 then
    if coalesce(v_order.SFDJH0, 0) <> 0 then
      raise exception 'SP_YS_JCSQWH_SF:中医辨证论治费已收费,不能修改!*';
    end if;
    update YJ_YW0000
       set ZLXMID = v_item.ZLXMID, ZLXMJC = v_item.ZLXMJC, ZFJE00 = v_item.DJ0000 * v_qty, SL0000 = v_qty,
           KDYS00 = coalesce(PKDYS00, KDYS00), LRXM00 = coalesce(v_operator, LRXM00)
     where YJDJH0 = v_order.YJDJH0;
    delete from YJ_YWJJ00 where YJDJH0 = v_order.YJDJH0;
    insert into YJ_YWJJ00 (YJDJH0, XH0000, XMBH00, XMMC00, DJ0000, SL0000, JE0000, ZFJE00)
    values (v_order.YJDJH0, 1, v_item.ZLXMID::text, coalesce(v_item.ZLXMMC, v_item.ZLXMJC), v_item.DJ0000, v_qty,
            v_item.DJ0000 * v_qty, v_item.DJ0000 * v_qty);
    return;
  end if;

  -- POPFLAG 3
  if coalesce(v_order.SFDJH0, 0) = 0 then
    delete from YJ_YWJJ00 where YJDJH0 = v_order.YJDJH0;
    delete from YJ_YW0000 where YJDJH0 = v_order.YJDJH0;
    return;
  end if;
  v_new := nextval('SQ_YJ_YW0000_YJDJH0');
  insert into YJ_YW0000 (YJDJH0, ZLXMID, BRID00, BRXM00, XMZT00, ZYHGHH, ZYGHID, MZZYBZ, FJDJBZ, CXDJH0,
                         SL0000, ZXSL00, ZFJE00, KDYS00, KDKSBH, YJKSBH, KDRQ00, KDSJ00, LRXM00, ZLXMJC, SFDJH0)
  select v_new, ZLXMID, BRID00, BRXM00, 0, ZYHGHH, ZYGHID, MZZYBZ, FJDJBZ, YJDJH0,
         -SL0000, 0, -ZFJE00, KDYS00, KDKSBH, YJKSBH, to_char(sysdate(), 'YYYYMMDD'),
         to_char(sysdate(), 'HH24:MI:SS'), v_operator, ZLXMJC, null
    from YJ_YW0000 where YJDJH0 = v_order.YJDJH0;
  insert into YJ_YWJJ00 (YJDJH0, XH0000, XMBH00, XMMC00, DJ0000, SL0000, JE0000, ZFJE00)
  select v_new, XH0000, XMBH00, XMMC00, DJ0000, -SL0000, -JE0000, -ZFJE00
    from YJ_YWJJ00 where YJDJH0 = v_order.YJDJH0;
  perform yf_charge_service_order(v_new);
end
$$;
