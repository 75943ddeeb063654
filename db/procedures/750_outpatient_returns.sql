-- Outpatient returns. A return is a second, negative prescription made from the quantities written into
-- the source lines' BCCXSL; it waits in state '0' for review or is completed at once. None of these
-- commits: the caller sends COMMIT or ROLLBACK. Refusals raise their user text before "!*".

-- A system parameter's value, or the default when it is not set.
create or replace function SF_ZY_GET_XTCS00(P_NAME varchar, P_DEFAULT varchar default null) returns varchar
language sql stable as $$
  select coalesce((select VALUE0 from XT_XTCS00 where NAME00 = P_NAME), P_DEFAULT)
$$;

-- The note of a prescription line's drug for the kind ('3' before a return); '' without one.
create or replace function SF_YF_FHMZCFYPJCXX(P_CFID00 numeric, P_JCLX00 varchar) returns varchar
language sql stable as $$
  select coalesce((select j.JCXX00 from YF_MZCFMX m join YF_YPJCXX j on j.YPNM00 = m.YPNM00
                    where m.CFID00 = P_CFID00 and j.JCLX00 = P_JCLX00), '')
$$;

-- What a line charged of the patient's own share (P_CHARGED, for its quantity P_TOTAL) for the part P_BACK of it
-- that has come back: all of it once all came back, else its part to the cent.
create or replace function yf_outpatient_charge_back(P_CHARGED numeric, P_TOTAL numeric, P_BACK numeric)
returns numeric
language sql immutable as $$
  select case when not coalesce(P_TOTAL > 0, false) then 0
              when P_BACK >= P_TOTAL then coalesce(P_CHARGED, 0)
              else round(coalesce(P_CHARGED, 0) * greatest(coalesce(P_BACK, 0), 0) / P_TOTAL, 2) end
$$;

-- What giving back P_SL more of an outpatient prescription line refunds of the patient's own share: what the
-- line charged for all that has come back with it (its returns waiting or complete, and P_SL) less what those
-- returns gave back, so that the refunds of a line sum exactly to what it charged for what came back, however
-- it is split. The line charged the share written when it was charged (ZFJE00), else the own share a charge
-- takes of it.
create or replace function SF_YF_MZCFZFJE(P_CFID00 numeric, P_SL numeric) returns numeric
language plpgsql stable as $$
declare
  v_line YF_MZCFMX%rowtype;
  v_back numeric;
  v_given numeric;
begin
  select * into v_line from YF_MZCFMX where CFID00 = P_CFID00;
  if not found then
    return null;
  end if;
  select coalesce(sum(-r.YPZSL0), 0), coalesce(sum(-r.ZFJE00), 0) into v_back, v_given
    from YF_MZCF00 h join YF_MZCFMX r on r.CFLSH0 = h.CFLSH0
   where h.BCCFH0 = v_line.CFLSH0 and h.CFZT00 in ('0', '5') and r.BCCFID = P_CFID00 and r.CXBZ00 = '-';
  return greatest(yf_outpatient_charge_back(
                    coalesce(v_line.ZFJE00,
                             SF_YF_CFMXZFJE(v_line.LSDJ00, v_line.YPZSL0, v_line.HJJE00, v_line.ZFBL00)),
                    v_line.YPZSL0, v_back + P_SL)
                  - v_given, 0);
end
$$;

-- Completes a waiting return: each source line's ZCXSL0 grows by what its return line gives back; when
-- the source was dispensed the drugs go back into the pharmacy's stock (in dose units) and into the
-- batches its lines were taken from; the return prescription becomes '5'. Locks the return, the source,
-- the source's lines, then the stock by drug.
create or replace procedure SP_YF_MZCFTYWC(P_CFLSH0 varchar, P_CZY numeric)
language plpgsql as $$
declare
  v_ret YF_MZCF00%rowtype;
  v_src YF_MZCF00%rowtype;
  v_line record;
begin
  select * into v_ret from YF_MZCF00 where CFLSH0 = P_CFLSH0 for update;
  if not found then
    raise exception 'SP_YF_MZCFTYWC:退药处方%不存在!*', coalesce(P_CFLSH0, '');
  end if;
  if v_ret.BCCFH0 is null or coalesce(v_ret.CFZJE0, 0) > 0 then
    raise exception 'SP_YF_MZCFTYWC:处方%不是退药处方!*', P_CFLSH0;
  end if;
  if v_ret.CFZT00 <> '0' then
    raise exception 'SP_YF_MZCFTYWC:退药处方%已处理,不能再退药!*', P_CFLSH0;
  end if;
  select * into v_src from YF_MZCF00 where CFLSH0 = v_ret.BCCFH0 for update;
  if not found then
    raise exception 'SP_YF_MZCFTYWC:被冲处方%不存在!*', v_ret.BCCFH0;
  end if;
  -- Stock comes back only into the pharmacy that handed it out, for the patient it was handed to, and only
  -- against a prescription, not another return.
  if v_src.YFBMBH is distinct from v_ret.YFBMBH or v_src.BRID00 is distinct from v_ret.BRID00 then
    raise exception 'SP_YF_MZCFTYWC:被冲处方%不属于本药房或本病人,不能退药!*', v_src.CFLSH0 using errcode = 'YF004';
  end if;
  if v_src.BCCFH0 is not null or coalesce(v_src.CFZJE0, 0) < 0 then
    raise exception 'SP_YF_MZCFTYWC:被冲处方%不是发药处方,不能退药!*', v_src.CFLSH0;
  end if;

  -- A return gives back its source lines' drugs in their units and at their prices, whatever its own lines
  -- say now.
  select yf_stock_drug_name(r.YPNM00) YPMC00 into v_line
    from YF_MZCFMX r join YF_MZCFMX s on s.CFID00 = r.BCCFID and s.CFLSH0 = v_src.CFLSH0
   where r.CFLSH0 = P_CFLSH0 and r.CXBZ00 = '-'
     and (r.YPNM00 is distinct from s.YPNM00 or r.ZHL000 is distinct from s.ZHL000
          or r.LSDJ00 is distinct from s.LSDJ00)
   order by r.CFID00 limit 1;
  if found then
    raise exception 'SP_YF_MZCFTYWC:%与原处方明细不符,不能退药!*', v_line.YPMC00;
  end if;
  select yf_stock_drug_name(r.YPNM00) YPMC00 into v_line
    from YF_MZCFMX r join YF_MZCFMX s on s.CFID00 = r.BCCFID and s.CFLSH0 = v_src.CFLSH0
   where r.CFLSH0 = P_CFLSH0 and r.CXBZ00 = '-' and coalesce(s.SFZBY0, 'N') <> 'N'
   order by r.CFID00 limit 1;
  if found then
    raise exception 'SP_YF_MZCFTYWC:%未从本药房发出,不能退药!*', v_line.YPMC00;
  end if;

  for v_line in
    select r.BCCFID, -r.YPZSL0 QTY from YF_MZCFMX r where r.CFLSH0 = P_CFLSH0 and r.CXBZ00 = '-' order by r.BCCFID
  loop
    if v_line.QTY is null or not (v_line.QTY > 0) then
      raise exception 'SP_YF_MZCFTYWC:冲销数量必须大于0!*' using errcode = 'YF006';
    end if;
    update YF_MZCFMX set ZCXSL0 = coalesce(ZCXSL0, 0) + v_line.QTY
     where CFID00 = v_line.BCCFID and CFLSH0 = v_src.CFLSH0
       and YPZSL0 - coalesce(ZCXSL0, 0) - coalesce(JYSL00, 0) >= v_line.QTY;
    if not found then
      raise exception 'SP_YF_MZCFTYWC:冲销数量大于剩余数量!*';
    end if;
  end loop;

  if v_src.CFZT00 = '2' then
    for v_line in
      select r.CFID00, r.BCCFID, r.YPNM00, -r.YPZSL0 * coalesce(r.ZHL000, 1) QTY
        from YF_MZCFMX r
       where r.CFLSH0 = P_CFLSH0 and r.CXBZ00 = '-'
       order by r.YPNM00, r.CFID00
    loop
      perform yf_stock_move('YF', v_ret.YFBMBH, v_line.YPNM00, v_line.QTY, null, 'MZTY', P_CFLSH0, v_line.CFID00, P_CZY,
                            'SP_YF_MZCFTYWC', 'MZFY', v_line.BCCFID);
    end loop;
  end if;

  update YF_MZCF00
     set CFZT00 = '5',
         FYRQ00 = to_char(sysdate(), 'YYYYMMDD'),
         FYSJ00 = to_char(sysdate(), 'HH24:MI:SS'),
         FYR000 = P_CZY
   where CFLSH0 = P_CFLSH0;
end
$$;

-- Makes the return prescription of a source from its lines' BCCXSL (positive quantities in the line
-- unit): a new number of kind MZYF_MZCFH_CX in state '0' with the negative total, BCCFH0 the source,
-- lines '-' with negative quantities, and a refund document of what the patient paid for the returned
-- quantity (the lines' own share as SF_YF_MZCFZFJE gives it back, never more than the source's documents
-- took less what earlier returns gave back): the one-card part first, in whole cents, up to what the source
-- took from each card account, the rest in the source's other payment kinds, a fraction of a cent the card
-- cannot take to the account. A source charged but not dispensed ('1') with no quantity entered comes
-- back whole. The source's BCCXSL is reset. P_CLBZ00 "1" leaves the return for review; "0" or none
-- completes it at once (SP_YF_MZCFTYWC). P_YFBMBH is the pharmacy the call acts for.
create or replace procedure SP_YF_MZCFTY(
  P_CFLSH0 varchar,
  P_CZYBH0 numeric,
  P_FHRBH0 numeric,
  INOUT P_RET_CFLSH0 varchar default null,
  P_CLBZ00 varchar default null,
  P_YFBMBH numeric default null,
  P_TYRBH0 numeric default null)
language plpgsql as $$
declare
  -- The operator P_CZYBH0 orders; a returner the window chose from its list (P_TYRBH0) is named instead.
  v_returner numeric := coalesce(P_TYRBH0, P_CZYBH0);
  v_src YF_MZCF00%rowtype;
  v_no varchar;
  v_djh varchar;
  v_total numeric;
  v_refund numeric;
  v_taken numeric;
  v_left numeric;
  v_part numeric;
  v_account numeric := 0;
  v_kind record;
  v_refusal varchar;
begin
  select * into v_src from YF_MZCF00 where CFLSH0 = P_CFLSH0 for update;
  if not found then
    raise exception 'SP_YF_MZCFTY:处方%不存在!*', coalesce(P_CFLSH0, '');
  end if;
  v_refusal := yf_department_refusal('处方' || P_CFLSH0, v_src.YFBMBH, P_YFBMBH, P_CZYBH0);
  if v_refusal is not null then
    raise exception 'SP_YF_MZCFTY:%,不能退药!*', v_refusal using errcode = 'YF004';
  end if;
  if v_src.BCCFH0 is not null or coalesce(v_src.CFZJE0, 0) < 0 or v_src.CFZT00 not in ('1', '2') then
    raise exception 'SP_YF_MZCFTY:处方%的状态不允许退药!*', P_CFLSH0;
  end if;
  if exists (select 1 from YF_MZCF00 d where d.BCCFH0 = P_CFLSH0 and d.CFZJE0 < 0 and d.CFZT00 = '0') then
    raise exception 'SP_YF_MZCFTY:处方%还有未审核的退药,不能再退药!*', P_CFLSH0;
  end if;
  if exists (select 1 from YF_MZCFMX where CFLSH0 = P_CFLSH0 and coalesce(BCCXSL, 0) < 0) then
    raise exception 'SP_YF_MZCFTY:请输入大于0的退药数量!*';
  end if;
  -- Only a line charged and handed out gives anything back: the patient's own drug was neither.
  select yf_stock_drug_name(YPNM00) YPMC00 into v_kind from YF_MZCFMX
   where CFLSH0 = P_CFLSH0 and coalesce(BCCXSL, 0) > 0 and coalesce(SFZBY0, 'N') <> 'N'
   order by CFID00 limit 1;
  if found then
    raise exception 'SP_YF_MZCFTY:%未从本药房发出,不能退药!*', v_kind.YPMC00;
  end if;
  if exists (select 1 from YF_MZCFMX
              where CFLSH0 = P_CFLSH0 and coalesce(BCCXSL, 0) > 0
                and BCCXSL > YPZSL0 - coalesce(ZCXSL0, 0) - coalesce(JYSL00, 0)) then
    raise exception 'SP_YF_MZCFTY:冲销数量大于剩余数量,请重新输入!*';
  end if;
  if not exists (select 1 from YF_MZCFMX where CFLSH0 = P_CFLSH0 and coalesce(BCCXSL, 0) > 0) then
    if v_src.CFZT00 <> '1' then
      raise exception 'SP_YF_MZCFTY:请输入冲销数量!*';
    end if;
    -- Nothing was handed out: the whole remaining prescription comes back.
    update YF_MZCFMX set BCCXSL = YPZSL0 - coalesce(ZCXSL0, 0) - coalesce(JYSL00, 0)
     where CFLSH0 = P_CFLSH0 and coalesce(SFZBY0, 'N') = 'N'
       and YPZSL0 - coalesce(ZCXSL0, 0) - coalesce(JYSL00, 0) > 0;
    if not found then
      raise exception 'SP_YF_MZCFTY:请输入冲销数量!*';
    end if;
  end if;

  v_no := SF_YK_GETLSH('MZYF_MZCFH_CX');
  v_djh := 'SF' || lpad(nextval('SQ_SF_DJH000')::text, 10, '0');
  select -sum(round(LSDJ00 * BCCXSL, 2)), sum(SF_YF_MZCFZFJE(CFID00, BCCXSL)) into v_total, v_refund
    from YF_MZCFMX where CFLSH0 = P_CFLSH0 and coalesce(BCCXSL, 0) > 0;

  insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSGZH0, YSXM00, SSKS00,
                         GHKS00, YPDLBH, CFXZ00, CFSRBZ, CFZT00, SHBZ00, BCCFH0, CFZJE0, ZYTS00, ZYDJS0,
                         SRRQ00, SRSJ00, JZRQ00, JZSJ00, FYRQ00, CZY000, FHR000, TSYS00, THBZ00, DJH000, DYCS00,
                         WGCFBZ, SFKSLY, LYKS00)
  values (v_no, v_src.YFBMBH, v_src.GHID00, v_src.GHH000, v_src.BRID00, v_src.BRXM00, v_src.XB0000, v_src.CSRQ00,
          v_src.YSGZH0, v_src.YSXM00, v_src.SSKS00, v_src.GHKS00, v_src.YPDLBH, v_src.CFXZ00, '1', '0',
          v_src.SHBZ00, P_CFLSH0, v_total, v_src.ZYTS00, 0,
          to_char(sysdate(), 'YYYYMMDD'), to_char(sysdate(), 'HH24:MI:SS'),
          to_char(sysdate(), 'YYYYMMDD'), to_char(sysdate(), 'HH24:MI:SS'), '20991231',
          v_returner, P_FHRBH0, 0, '0', v_djh, 0, v_src.WGCFBZ, v_src.SFKSLY, v_src.LYKS00);

  -- Each line's share worked out before its own return line is written.
  insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, PFDJ00, YPZSL0, CFDW00, ZHL000,
                         CSL000, JLDW00, DJL000, PCMC00, YYTS00, YFSMMC, YPYFMC, ZJYFMC, XMYFMC, YYFF00, YYSJ00,
                         YYSJDW, ZQCD00, ZB0000, YBLB00, ZFBL00, ZFJE00, HJJE00, SFZBY0, CXBZ00, THBZ00, ZCXSL0,
                         BCCXSL, JYSL00, PSLBID, PSID00, PSMC00, BCCFID)
  select nextval('SQ_YS_CFMX00_CFID00'), v_no, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, PFDJ00, -BCCXSL, CFDW00,
         ZHL000, CSL000, JLDW00, DJL000, PCMC00, YYTS00, YFSMMC, YPYFMC, ZJYFMC, XMYFMC, YYFF00, YYSJ00, YYSJDW,
         ZQCD00, ZB0000, YBLB00, ZFBL00, -SF_YF_MZCFZFJE(CFID00, BCCXSL),
         -round(LSDJ00 * BCCXSL, 2), 'N', '-', THBZ00, 0, BCCXSL, 0, PSLBID, PSID00, PSMC00, CFID00
    from YF_MZCFMX
   where CFLSH0 = P_CFLSH0 and coalesce(BCCXSL, 0) > 0
   order by CFID00;

  update YF_MZCFMX set BCCXSL = 0 where CFLSH0 = P_CFLSH0 and BCCXSL is distinct from 0;

  -- What goes back, per payment kind and card account of the source's document: what it took there less
  -- what earlier returns of the source (waiting or complete) gave back there; the one card first. The
  -- insurance share was never the patient's, so it is not paid out.
  select coalesce(sum(case when z.DJLX00 = '2' then z.MSTZF0 else z.ZFJE00 end), 0) into v_taken
    from SF_DJZFFS z where z.DJH000 = v_src.DJH000;
  if exists (select 1 from SF_DJZFFS z where z.DJH000 = v_src.DJH000) then
    select v_taken + coalesce(sum(case when g.DJLX00 = '2' then g.MSTZF0 else g.ZFJE00 end), 0) into v_taken
      from SF_DJZFFS g join YF_MZCF00 r on r.DJH000 = g.DJH000
     where r.BCCFH0 = P_CFLSH0 and r.CFLSH0 <> v_no and r.CFZT00 in ('0', '5');
    v_refund := least(v_refund, greatest(v_taken, 0));
    v_left := v_refund;
    for v_kind in
      select z.DJLX00, z.BRID00, z.YKTID0, sum(case when z.DJLX00 = '2' then z.MSTZF0 else z.ZFJE00 end) PAID
        from SF_DJZFFS z
       where z.DJH000 = v_src.DJH000
       group by z.DJLX00, z.BRID00, z.YKTID0
       order by z.DJLX00 <> '2', z.DJLX00, z.YKTID0
    loop
      exit when v_left <= 0;
      select v_kind.PAID + coalesce(sum(case when g.DJLX00 = '2' then g.MSTZF0 else g.ZFJE00 end), 0) into v_part
        from SF_DJZFFS g
        join YF_MZCF00 r on r.DJH000 = g.DJH000
       where r.BCCFH0 = P_CFLSH0 and r.CFLSH0 <> v_no and r.CFZT00 in ('0', '5')
         and g.DJLX00 = v_kind.DJLX00 and g.YKTID0 is not distinct from v_kind.YKTID0;
      v_part := least(greatest(v_part, 0), v_left);
      if v_kind.DJLX00 = '2' then
        -- The one card gives back whole cents.
        v_part := trunc(v_part, 2);
      end if;
      if v_part > 0 then
        if v_kind.DJLX00 = '1' and v_kind.YKTID0 is null then
          v_account := v_account + v_part;
        else
          insert into SF_DJZFFS (DJH000, DJLX00, BRID00, YKTID0, ZFJE00, MSTZF0)
          values (v_djh, v_kind.DJLX00, v_kind.BRID00, v_kind.YKTID0, -v_part,
                  case when v_kind.DJLX00 = '2' then -v_part else 0 end);
        end if;
        v_left := v_left - v_part;
      end if;
    end loop;
    -- The account takes its own part and the fractions of a cent the card could not.
    v_account := v_account + greatest(v_left, 0);
    if v_account > 0 then
      insert into SF_DJZFFS (DJH000, DJLX00, BRID00, YKTID0, ZFJE00, MSTZF0)
      values (v_djh, '1', v_src.BRID00, null, -v_account, 0);
    end if;
  elsif v_refund > 0 then
    -- Charged without a payment document (the account at dispensing): the own share in cash.
    insert into SF_DJZFFS (DJH000, DJLX00, BRID00, YKTID0, ZFJE00, MSTZF0)
    values (v_djh, '1', v_src.BRID00, null, -v_refund, 0);
  end if;
  insert into SF_BRFY00 (BRID00, DJH000, JZID00, JE0000) values (v_src.BRID00, v_djh, null, -coalesce(v_refund, 0));

  P_RET_CFLSH0 := v_no;
  if coalesce(nullif(trim(P_CLBZ00), ''), '0') = '0' then
    call SP_YF_MZCFTYWC(v_no, v_returner);
  end if;
end
$$;

-- Withdraws a return that still waits for review: the prescription, its lines and its charge document go.
-- P_YFBMBH and P_CZYBH0 are the pharmacy and the operator the call acts for.
create or replace procedure SP_YF_MZCFCXTY(P_CFLSH0 varchar, P_YFBMBH numeric default null,
  P_CZYBH0 numeric default null)
language plpgsql as $$
declare
  v_ret YF_MZCF00%rowtype;
  v_refusal varchar;
begin
  select * into v_ret from YF_MZCF00 where CFLSH0 = P_CFLSH0 for update;
  if not found then
    raise exception 'SP_YF_MZCFCXTY:退药处方%不存在!*', coalesce(P_CFLSH0, '');
  end if;
  v_refusal := yf_department_refusal('退药处方' || P_CFLSH0, v_ret.YFBMBH, P_YFBMBH, P_CZYBH0);
  if v_refusal is not null then
    raise exception 'SP_YF_MZCFCXTY:%,不能撤销!*', v_refusal using errcode = 'YF004';
  end if;
  if v_ret.BCCFH0 is null or coalesce(v_ret.CFZJE0, 0) > 0 or v_ret.CFZT00 <> '0' then
    raise exception 'SP_YF_MZCFCXTY:只能撤销未审核的退药处方!*';
  end if;
  if v_ret.DJH000 is not null then
    delete from SF_DJZFFS where DJH000 = v_ret.DJH000;
    delete from SF_BRFY00 where DJH000 = v_ret.DJH000;
  end if;
  delete from YF_MZCFMX where CFLSH0 = P_CFLSH0;
  delete from YF_MZCF00 where CFLSH0 = P_CFLSH0;
end
$$;
