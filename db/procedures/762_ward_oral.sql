-- Ward dispensing of marked request lines into one collection slip (the oral, injection and per-patient
-- windows). Never commits: the caller sends "COMMIT" after a call that answered a slip number.

-- The user text of a raised error: after the names of the routines that raised it, before '!*', else the
-- whole text.
create or replace function yf_ward_reason(P_TEXT varchar) returns varchar
language sql immutable as $$
  select case when strpos(P_TEXT, '!*') > 0
              then regexp_replace(split_part(P_TEXT, '!*', 1), '^([A-Za-z][A-Za-z0-9.]*_[A-Za-z0-9_.]*(:|：))+', '')
              else P_TEXT end
$$;

-- Charges a request line still unbilled ('0') to its stay before a run hands it out, as its billing would
-- have: one fee row of its amount naming the line, the stay's costs raised by it, the line billed under the
-- fee's document. A billed line is left as it is. A line handed out unbilled would leave charged to nobody.
-- A line that cannot be charged (no account of its stay, a quantity or price the books cannot keep) refuses
-- with YF006, which the runs take as the patient's refusal.
create or replace function yf_charge_ward_request(p_line numeric, p_caller varchar)
returns void
language plpgsql as $$
declare
  v_line YF_YZYPSQ%rowtype;
  v_document varchar;
  v_amount numeric;
begin
  -- The line's lock first (its run holds it already), so that its state is asked after it.
  select * into v_line from YF_YZYPSQ where YPQLPC = p_line for update;
  if v_line.QLZT00 is distinct from '0' then
    return;
  end if;
  perform yf_check_stay_account(p_caller, v_line.ZYID00);
  perform yf_check_sale_line(p_caller, v_line.YPNM00, v_line.YPZSL0, v_line.ZHL000, v_line.ZCXSL0);
  perform yf_check_charged_line(p_caller, v_line.YPNM00, v_line.LSDJ00, null);
  v_amount := round(v_line.LSDJ00 * v_line.YPZSL0, 2);
  v_document := to_char(nextval('SQ_SF_DJH000'));
  insert into ZY_FYMX00 (DJH000, DJID00, ZYID00, XMBH00, XMMC00, HJJE00, CZYXM0)
  values (v_document, v_line.YPQLPC, v_line.ZYID00, to_char(v_line.YPNM00), v_line.YPMC00, v_amount, '药房');
  update ZY_BRZHXX set ZFY000 = ZFY000 + v_amount where ZYID00 = v_line.ZYID00;
  update YF_YZYPSQ
     set QLZT00 = '1', HJJE00 = v_amount, DJH000 = v_document,
         JZRQ00 = to_char(sysdate(), 'YYYYMMDD'), JZSJ00 = to_char(sysdate(), 'HH24:MI:SS')
   where YPQLPC = v_line.YPQLPC;
end
$$;

-- Dispenses the marked (FYBZ00 '1'), open, normal lines of status '0' of the ward chosen by the drug list
-- (numbers joined by '*', empty: every drug), the stay (0: every patient), the order kind (empty: both)
-- and the route (HZBZ00). Lines are locked first, so of two callers for one ward the second finds them
-- dispensed. A patient whose drug is short keeps all his lines and is named in P_MESSAGE (each entry
-- ended by ',', as the list of patients left undispensed reads it); nothing dispensed answers an empty slip
-- number.
create or replace procedure SP_YF_BQYZFY(
  P_YPNM00 varchar,
  P_YFBMBH numeric,
  P_BQBMBH numeric,
  P_ZYID00 numeric,
  P_CLBZ00 varchar,
  P_HZBZ00 varchar,
  P_CZYBH0 numeric,
  P_LYRBH0 numeric,
  INOUT P_CKDH00 varchar,
  INOUT P_MESSAGE varchar)
language plpgsql as $$
declare
  v_drugs numeric[];
  v_chosen numeric[];
  v_patient record;
  v_line record;
  v_slip varchar;
  v_line_id numeric;
  v_lines integer := 0;
  v_day varchar := to_char(sysdate(), 'YYYYMMDD');
  v_time varchar := to_char(sysdate(), 'HH24:MI:SS');
  v_message varchar := '';
begin
  P_CKDH00 := null;
  P_MESSAGE := null;
  if yf_department_refusal(null, P_YFBMBH, P_YFBMBH, P_CZYBH0) is not null then
    raise exception 'SP_YF_BQYZFY:操作员%不属于本药房,不能发药!*', P_CZYBH0 using errcode = 'YF004';
  end if;
  if coalesce(P_HZBZ00, '') !~ '^[0-9]{1,9}$' then
    raise exception 'SP_YF_BQYZFY:给药途径%无效!*', coalesce(P_HZBZ00, '');
  end if;
  if nullif(trim(P_YPNM00), '') is not null then
    select array_agg(cast(trim(d) as numeric)) into v_drugs
      from unnest(string_to_array(P_YPNM00, '*')) d
     where trim(d) ~ '^[0-9]+$';
    if v_drugs is null then
      return;
    end if;
  end if;

  select array_agg(YPQLPC) into v_chosen from (
  select YPQLPC from YF_YZYPSQ
   where YFBMBH = P_YFBMBH and BQBMBH = P_BQBMBH
     and FYBZ00 = '1' and QLZT00 in ('0', '1') and CXBZ00 = 'Z' and THBZ00 = '0'
     and nvl(ZBYBZ0, '0') = '0' -- the patient's own drugs never leave the pharmacy's stock
     and HZBZ00 = cast(P_HZBZ00 as numeric)
     and (coalesce(P_ZYID00, 0) = 0 or ZYID00 = P_ZYID00)
     and (nullif(trim(P_CLBZ00), '') is null or CLBZ00 = trim(P_CLBZ00))
     and (v_drugs is null or YPNM00 = any (v_drugs))
   order by YPQLPC
     for update) chosen;
  if v_chosen is null then
    return;
  end if;

  for v_patient in
    select Q.ZYID00, max(Q.BRXM00) BRXM00, max(Q.CH0000) CH0000
      from YF_YZYPSQ Q
     where Q.YPQLPC = any (v_chosen)
     group by Q.ZYID00
     order by max(Q.CH0000), Q.ZYID00
  loop
    begin
      if v_slip is null then
        v_slip := SF_YK_GETLSH('YF_CKDH00');
      end if;
      -- Drugs in drug order, as every stock change takes them.
      for v_line in
        select Q.* from YF_YZYPSQ Q
         where Q.YPQLPC = any (v_chosen) and Q.ZYID00 = v_patient.ZYID00
         order by Q.YPNM00, Q.YPQLPC
      loop
        perform yf_charge_ward_request(v_line.YPQLPC, 'SP_YF_BQYZFY');
        select YPCKPC into v_line_id from YF_YPCKMX where CKDH00 = v_slip and YPNM00 = v_line.YPNM00;
        if v_line_id is null then
          v_line_id := nextval('SQ_YF_YPCKMX_YPCKPC');
          insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, LSDJ00, CKJE00,
                                 YKRKPC, CXBZ00)
          values (v_line_id, v_slip, v_line.YPNM00, v_line.YPMC00, v_line.YPGG00, v_line.QLDW00,
                  coalesce(nullif(v_line.ZHL000, 0), 1), 0, v_line.LSDJ00, 0, 0, 'Z');
        end if;
        update YF_YPCKMX
           set CKSL00 = CKSL00 + case when ZHL000 = coalesce(nullif(v_line.ZHL000, 0), 1) then v_line.YPZSL0
                                      else round(v_line.YPZSL0 * coalesce(nullif(v_line.ZHL000, 0), 1) / ZHL000, 4) end,
               CKJE00 = CKJE00 + round(v_line.YPZSL0 * v_line.LSDJ00, 2)
         where YPCKPC = v_line_id;
        perform yf_stock_move('YF', P_YFBMBH, v_line.YPNM00, -(v_line.YPZSL0 * coalesce(nullif(v_line.ZHL000, 0), 1)),
                              null, 'ZYFY', v_slip, v_line_id, P_CZYBH0, 'SP_YF_BQYZFY');
        update YF_YZYPSQ
           set QLZT00 = '2', CKDH00 = v_slip, FYR000 = P_CZYBH0, FYRQ00 = v_day, FYSJ00 = v_time
         where YPQLPC = v_line.YPQLPC;
        v_lines := v_lines + 1;
        v_line_id := null;
      end loop;
    exception when sqlstate 'YF001' or sqlstate 'YF006' then
      -- Short stock, or a line that cannot be charged: the patient's block is undone and his lines stay open.
      v_lines := (select count(*) from YF_YZYPSQ where CKDH00 = v_slip);
      v_message := v_message || coalesce(v_patient.CH0000, '') || '床' || coalesce(v_patient.BRXM00, '')
                   || '(' || yf_ward_reason(SQLERRM) || '),';
    end;
  end loop;

  if v_lines > 0 then
    insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, LYR000, FYR000, FYRQ00,
                           FYSJ00)
    values (v_slip, P_YFBMBH, P_BQBMBH, '01', P_CZYBH0, '1', v_day, v_time, P_LYRBH0, P_CZYBH0, v_day, v_time);
    P_CKDH00 := v_slip;
  end if;
  P_MESSAGE := nullif(v_message, '');
end
$$;
