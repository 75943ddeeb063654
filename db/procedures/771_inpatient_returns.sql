-- Inpatient returns. A return is a second, negative prescription made from the quantities written into
-- the source lines' BCCXSL; it waits in state '0' for review or is completed at once. None of these
-- commits: the caller sends COMMIT or ROLLBACK. Refusals raise their user text before "!*".

-- What giving back P_QTY more of an inpatient prescription line credits the stay: what the line was charged
-- (its fee line under the prescription's charge document, else its price times its quantity to the cent) for
-- all that has come back with it less what came back before, so that the parts sum to the charge; all of it
-- once all came back.
create or replace function yf_inpatient_line_back(P_CFID00 numeric, P_QTY numeric) returns numeric
language plpgsql stable as $$
declare
  v_line YF_ZYCFMX%rowtype;
  v_charged numeric;
begin
  select * into v_line from YF_ZYCFMX where CFID00 = P_CFID00;
  if not found then
    return 0;
  end if;
  select sum(f.HJJE00) into v_charged
    from ZY_FYMX00 f join YF_ZYCF00 h on h.DJH000 = f.DJH000 and h.CFLSH0 = v_line.CFLSH0
   where f.DJID00 = P_CFID00;
  v_charged := coalesce(v_charged, round(v_line.LSDJ00 * v_line.YPZSL0, 2));
  return yf_outpatient_charge_back(v_charged, v_line.YPZSL0, coalesce(v_line.ZCXSL0, 0) + P_QTY)
         - yf_outpatient_charge_back(v_charged, v_line.YPZSL0, coalesce(v_line.ZCXSL0, 0));
end
$$;

-- Completes a waiting return: each source line's ZCXSL0 grows by what its return line gives back, the
-- drugs go back into the pharmacy's stock (in dose units) and into the batches the source lines were taken
-- from, the stay is credited under a new charge document and the return becomes '2'. Locks the return,
-- the source, then the stock by drug, the order in which the return order takes them.
create or replace function yf_complete_inpatient_return(P_CFLSH0 varchar, P_CZY numeric, P_CALLER varchar)
returns void
language plpgsql as $$
declare
  v_ret YF_ZYCF00%rowtype;
  v_src YF_ZYCF00%rowtype;
  v_line record;
  v_document varchar;
  v_total numeric;
begin
  select * into v_ret from YF_ZYCF00 where CFLSH0 = P_CFLSH0 for update;
  if not found then
    raise exception '%:退药处方%不存在!*', P_CALLER, coalesce(P_CFLSH0, '');
  end if;
  if v_ret.BCCFH0 is null or coalesce(v_ret.CFZJE0, 0) >= 0 then
    raise exception '%:处方%不是退药处方!*', P_CALLER, P_CFLSH0;
  end if;
  if v_ret.CFZT00 <> '0' then
    raise exception '%:退药处方%已审核,不能再审核!*', P_CALLER, P_CFLSH0;
  end if;
  select * into v_src from YF_ZYCF00 where CFLSH0 = v_ret.BCCFH0 for update;
  if not found then
    raise exception '%:被冲处方%不存在!*', P_CALLER, v_ret.BCCFH0;
  end if;
  -- Stock and money come back only against what the stay's own dispensed prescription handed out here.
  if v_src.YFBMBH is distinct from v_ret.YFBMBH or v_src.ZYID00 is distinct from v_ret.ZYID00 then
    raise exception '%:被冲处方%不属于本药房或本病人,不能退药!*', P_CALLER, v_src.CFLSH0 using errcode = 'YF004';
  end if;
  if v_src.CFZT00 is distinct from '2' or v_src.BCCFH0 is not null or coalesce(v_src.CFZJE0, 0) < 0 then
    raise exception '%:被冲处方%未发药,不能退药!*', P_CALLER, v_src.CFLSH0;
  end if;

  -- A return gives back its source lines' drugs in their units and at their prices, whatever its own lines
  -- say now.
  select yf_stock_drug_name(r.YPNM00) YPMC00 into v_line
    from YF_ZYCFMX r join YF_ZYCFMX s on s.CFID00 = r.BCCFID and s.CFLSH0 = v_src.CFLSH0
   where r.CFLSH0 = P_CFLSH0 and r.CXBZ00 = '-'
     and (r.YPNM00 is distinct from s.YPNM00 or r.ZHL000 is distinct from s.ZHL000
          or r.LSDJ00 is distinct from s.LSDJ00)
   order by r.CFID00 limit 1;
  if found then
    raise exception '%:%与原处方明细不符,不能退药!*', P_CALLER, v_line.YPMC00;
  end if;

  -- Only what the source line handed out here comes back: a line the dispensing passed over (a drug of the
  -- patient's own, a line marked otherwise) left no batch behind it.
  select yf_stock_drug_name(r.YPNM00) YPMC00 into v_line
    from YF_ZYCFMX r
   where r.CFLSH0 = P_CFLSH0 and r.CXBZ00 = '-'
     and not exists (select 1 from YF_DJPCMX p
                      where p.DJLX00 = 'ZYFY' and p.DJMXID = r.BCCFID and p.KCDD00 = 'YF'
                        and p.BMBH00 = v_src.YFBMBH and p.SL0000 < 0)
   order by r.CFID00 limit 1;
  if found then
    raise exception '%:%未从本药房发出,不能退药!*', P_CALLER, v_line.YPMC00;
  end if;

  -- Each line gives back what its source line charged for all that has come back with it less what came back
  -- before it (yf_inpatient_line_back), worked out before the source's ZCXSL0 grows.
  for v_line in
    select r.CFID00, r.BCCFID, -r.YPZSL0 QTY from YF_ZYCFMX r
     where r.CFLSH0 = P_CFLSH0 and r.CXBZ00 = '-' order by r.BCCFID
  loop
    if v_line.QTY is null or not (v_line.QTY > 0) then
      raise exception '%:冲销数量必须大于0!*', P_CALLER using errcode = 'YF006';
    end if;
    update YF_ZYCFMX set HJJE00 = -yf_inpatient_line_back(v_line.BCCFID, v_line.QTY)
     where CFID00 = v_line.CFID00 and CFLSH0 = P_CFLSH0;
    update YF_ZYCFMX set ZCXSL0 = coalesce(ZCXSL0, 0) + v_line.QTY
     where CFID00 = v_line.BCCFID and CFLSH0 = v_src.CFLSH0
       and YPZSL0 - coalesce(ZCXSL0, 0) >= v_line.QTY;
    if not found then
      raise exception '%:冲销数量大于剩余数量!*', P_CALLER;
    end if;
  end loop;

  for v_line in
    select r.CFID00, r.BCCFID, r.YPNM00, -r.YPZSL0 * coalesce(r.ZHL000, 1) QTY
      from YF_ZYCFMX r
     where r.CFLSH0 = P_CFLSH0 and r.CXBZ00 = '-'
     order by r.YPNM00, r.CFID00
  loop
    perform yf_stock_move('YF', v_ret.YFBMBH, v_line.YPNM00, v_line.QTY, null, 'ZYTY', P_CFLSH0, v_line.CFID00, P_CZY,
                          P_CALLER, 'ZYFY', v_line.BCCFID);
  end loop;

  v_document := to_char(nextval('SQ_SF_DJH000'));
  insert into ZY_FYMX00 (DJH000, DJID00, ZYID00, XMBH00, XMMC00, HJJE00, CZYXM0)
    select v_document, CFID00, v_ret.ZYID00, to_char(YPNM00), YPMC00, HJJE00, '药房'
      from YF_ZYCFMX
     where CFLSH0 = P_CFLSH0 and CXBZ00 = '-'
     order by CFID00;
  select coalesce(sum(HJJE00), 0) into v_total from ZY_FYMX00 where DJH000 = v_document;
  update ZY_BRZHXX set ZFY000 = ZFY000 + v_total where ZYID00 = v_ret.ZYID00;

  update YF_ZYCF00
     set CFZT00 = '2',
         DJH000 = v_document,
         JZRQ00 = to_char(sysdate(), 'YYYYMMDD'), JZSJ00 = to_char(sysdate(), 'HH24:MI:SS'),
         FYRQ00 = to_char(sysdate(), 'YYYYMMDD'), FYSJ00 = to_char(sysdate(), 'HH24:MI:SS'),
         FYR000 = P_CZY
   where CFLSH0 = P_CFLSH0;
end
$$;

-- Makes the return prescription of a dispensed source from its lines' BCCXSL (positive quantities in the
-- line unit): a new number of kind ZYYF_ZYCFH_CX in state '0' with the negative total, BCCFH0 the source,
-- lines '-' with negative quantities. The source's BCCXSL is reset. The source is locked first, so of two
-- orders of one source the second waits and then finds the first one's pending return. P_CLBZ00 "1" leaves
-- the return for review; "0" or none completes it at once as the review does. P_YFBMBH is the pharmacy
-- the call acts for.
create or replace procedure SP_YF_ZYCFTY(
  P_CFLSH0 varchar,
  P_CZYBH0 numeric,
  P_FHRBH0 numeric,
  INOUT P_OUT_TCFLSH varchar default null,
  P_CLBZ00 varchar default null,
  P_YFBMBH numeric default null,
  P_TYRBH0 numeric default null)
language plpgsql as $$
declare
  -- The operator P_CZYBH0 orders; a returner the window chose from its list (P_TYRBH0) is named instead.
  v_returner numeric := coalesce(P_TYRBH0, P_CZYBH0);
  v_src YF_ZYCF00%rowtype;
  v_no varchar;
  v_total numeric;
  v_refusal varchar;
begin
  select * into v_src from YF_ZYCF00 where CFLSH0 = P_CFLSH0 for update;
  if not found then
    raise exception 'SP_YF_ZYCFTY:处方%不存在!*', coalesce(P_CFLSH0, '');
  end if;
  v_refusal := yf_department_refusal('处方' || P_CFLSH0, v_src.YFBMBH, P_YFBMBH, P_CZYBH0);
  if v_refusal is not null then
    raise exception 'SP_YF_ZYCFTY:%,不能退药!*', v_refusal using errcode = 'YF004';
  end if;
  if v_src.BCCFH0 is not null or coalesce(v_src.CFZJE0, 0) < 0 or v_src.CFZT00 <> '2' then
    raise exception 'SP_YF_ZYCFTY:处方%未发药,不能退药!*', P_CFLSH0;
  end if;
  if exists (select 1 from YF_ZYCF00 d where d.BCCFH0 = P_CFLSH0 and d.CFZJE0 < 0 and d.CFZT00 = '0') then
    raise exception 'SP_YF_ZYCFTY:处方%还有未审核的退药,不能再退药!*', P_CFLSH0;
  end if;
  if exists (select 1 from YF_ZYCFMX where CFLSH0 = P_CFLSH0 and coalesce(BCCXSL, 0) < 0) then
    raise exception 'SP_YF_ZYCFTY:冲销数量不能为负数,请重新输入!*';
  end if;
  if exists (select 1 from YF_ZYCFMX
              where CFLSH0 = P_CFLSH0 and coalesce(BCCXSL, 0) > 0
                and (coalesce(SFZBY0, 'N') <> 'N' or BCCXSL > YPZSL0 - coalesce(ZCXSL0, 0))) then
    raise exception 'SP_YF_ZYCFTY:冲销数量大于剩余数量,请重新输入!*';
  end if;
  if not exists (select 1 from YF_ZYCFMX where CFLSH0 = P_CFLSH0 and coalesce(BCCXSL, 0) > 0) then
    raise exception 'SP_YF_ZYCFTY:请输入冲销数量!*';
  end if;

  v_no := SF_YK_GETLSH('ZYYF_ZYCFH_CX');
  -- A part that gives back nothing of a charge finer than a cent still is a return (its total below 0), which
  -- its review lists: it then carries the value of what comes back.
  select coalesce(nullif(-sum(yf_inpatient_line_back(CFID00, BCCXSL)), 0), -sum(round(LSDJ00 * BCCXSL, 2)))
    into v_total
    from YF_ZYCFMX where CFLSH0 = P_CFLSH0 and coalesce(BCCXSL, 0) > 0;

  insert into YF_ZYCF00 (CFLSH0, YFBMBH, ZYID00, ZYH000, BRID00, BRXM00, XB0000, CSRQ00, CH0000, DQBQ00, DQKS00,
                         SSKS00, YSGZH0, YSXM00, YPDLBH, CFXZ00, CFSRBZ, SFKSLY, CFZT00, CFZJE0, BCCFH0, ZYTS00,
                         ZYDJS0, CZY000, SRRQ00, SRSJ00, FYRQ00, FHR000, DYCS00)
  values (v_no, v_src.YFBMBH, v_src.ZYID00, v_src.ZYH000, v_src.BRID00, v_src.BRXM00, v_src.XB0000, v_src.CSRQ00,
          v_src.CH0000, v_src.DQBQ00, v_src.DQKS00, v_src.SSKS00, v_src.YSGZH0, v_src.YSXM00, v_src.YPDLBH,
          v_src.CFXZ00, '1', v_src.SFKSLY, '0', v_total, P_CFLSH0, v_src.ZYTS00, 0, v_returner,
          to_char(sysdate(), 'YYYYMMDD'), to_char(sysdate(), 'HH24:MI:SS'), '20991231', P_FHRBH0, 0);

  insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, PFDJ00, YPZSL0, CFDW00, ZHL000,
                         CSL000, JLDW00, DJL000, PCMC00, YYTS00, YFSMMC, YPYFMC, ZJYFMC, XMYFMC, YYFF00, YYSJ00,
                         YYSJDW, ZQCD00, ZB0000, YBLB00, ZFBL00, HJJE00, SFZBY0, CXBZ00, THBZ00, ZCXSL0, BCCXSL,
                         JYSL00, BCCFID)
  select nextval('SQ_YF_ZYCFMX_CFID00'), v_no, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, PFDJ00, -BCCXSL, CFDW00,
         ZHL000, CSL000, JLDW00, DJL000, PCMC00, YYTS00, YFSMMC, YPYFMC, ZJYFMC, XMYFMC, YYFF00, YYSJ00, YYSJDW,
         ZQCD00, ZB0000, YBLB00, ZFBL00, -yf_inpatient_line_back(CFID00, BCCXSL), 'N', '-', THBZ00, 0, 0, 0, CFID00
    from YF_ZYCFMX
   where CFLSH0 = P_CFLSH0 and coalesce(BCCXSL, 0) > 0
   order by CFID00;

  update YF_ZYCFMX set BCCXSL = 0 where CFLSH0 = P_CFLSH0 and BCCXSL is distinct from 0;

  P_OUT_TCFLSH := v_no;
  if coalesce(nullif(trim(P_CLBZ00), ''), '0') = '0' then
    perform yf_complete_inpatient_return(v_no, v_returner, 'SP_YF_ZYCFTY');
  end if;
end
$$;

-- Reviews a pending return: completes it (see yf_complete_inpatient_return); anything that is not a
-- pending return is refused. P_FHRBH0 is the source's checker as the window passes it; it is not checked.
-- P_YFBMBH is the pharmacy the call acts for.
create or replace procedure SP_YF_ZYCFTYSH(P_CFLSH0 varchar, P_CZYBH0 numeric, P_FHRBH0 numeric default null,
  P_YFBMBH numeric default null)
language plpgsql as $$
declare
  v_refusal varchar;
begin
  v_refusal := yf_department_refusal('退药处方' || P_CFLSH0, (select YFBMBH from YF_ZYCF00 where CFLSH0 = P_CFLSH0), P_YFBMBH,
                           P_CZYBH0);
  if v_refusal is not null and exists (select 1 from YF_ZYCF00 where CFLSH0 = P_CFLSH0) then
    raise exception 'SP_YF_ZYCFTYSH:%,不能审核!*', v_refusal using errcode = 'YF004';
  end if;
  perform yf_complete_inpatient_return(P_CFLSH0, P_CZYBH0, 'SP_YF_ZYCFTYSH');
end
$$;
