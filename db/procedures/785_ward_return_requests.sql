-- Ward return requests: made from the lines of a dispensed slip, confirmed per patient of a ward. Neither
-- commits: the stored-procedure class sends "COMMIT" after a successful call. Refusals raise
-- '<procedure>:<text>!*' and leave nothing written.

-- Makes one return request (CXBZ00 '-', QLZT00 '0', CXPCID the line, BZ0000 the slip) per line of the
-- patient's slip whose BCCXSL is not 0, then clears BCCXSL. A quantity below 0, or above what is left
-- once returned and waiting requests are counted, refuses the whole slip. The slip's lines are locked in
-- number order first, so two requests on one slip wait for each other and the second sees the first's.
-- P_YFBMBH is the pharmacy the call acts for.
create or replace procedure SP_YF_BQTYSQKD(
  P_CZYBH0 numeric,
  P_ZYH000 varchar,
  P_CKDH00 varchar,
  P_YFBMBH numeric default null)
language plpgsql as $$
declare
  v_line record;
  v_pending numeric;
  v_left numeric;
  v_made numeric;
  v_flag numeric;
  v_text varchar;
  v_info varchar;
  v_count integer := 0;
  v_refusal varchar;
begin
  perform 1 from YF_YZYPSQ
   where CKDH00 = P_CKDH00 and ZYH000 = trim(P_ZYH000) and CXBZ00 in ('Z', '+')
   order by YPQLPC
     for update;
  select yf_department_refusal('领药单' || P_CKDH00, YFBMBH, P_YFBMBH, P_CZYBH0) into v_refusal
    from YF_YZYPSQ
   where CKDH00 = P_CKDH00 and ZYH000 = trim(P_ZYH000) and CXBZ00 in ('Z', '+')
     and yf_department_refusal(null, YFBMBH, P_YFBMBH, P_CZYBH0) is not null
   order by YPQLPC limit 1;
  if v_refusal is not null then
    raise exception 'SP_YF_BQTYSQKD:%,不能退药!*', v_refusal using errcode = 'YF004';
  end if;
  for v_line in
    select * from YF_YZYPSQ
     where CKDH00 = P_CKDH00 and ZYH000 = trim(P_ZYH000) and CXBZ00 in ('Z', '+') and nvl(BCCXSL, 0) <> 0
     order by YZID00, YPQLPC
  loop
    if v_line.BCCXSL < 0 then
      raise exception 'SP_YF_BQTYSQKD:%的冲销数量不能为负数!*', v_line.YPMC00;
    end if;
    select nvl(sum(-YPZSL0), 0) into v_pending from YF_YZYPSQ
     where CXPCID = v_line.YPQLPC and CXBZ00 = '-' and QLZT00 = '0';
    v_left := v_line.YPZSL0 - nvl(v_line.ZCXSL0, 0) - v_pending;
    if v_line.BCCXSL > v_left then
      raise exception 'SP_YF_BQTYSQKD:%的冲销数量%超过剩余数量%!*', v_line.YPMC00, trim_scale(v_line.BCCXSL),
        trim_scale(v_left);
    end if;
    call SP_YF_YZYPSQ_CXCZ(v_line.YPQLPC, v_made, P_CZYBH0, P_YFBMBH, null, 'N', v_flag, v_text, v_info);
    update YF_YZYPSQ set BZ0000 = P_CKDH00 where YPQLPC = v_made;
    v_count := v_count + 1;
  end loop;
  if v_count = 0 then
    raise exception 'SP_YF_BQTYSQKD:请输入冲销数量!*';
  end if;
  update YF_YZYPSQ set BCCXSL = 0
   where CKDH00 = P_CKDH00 and ZYH000 = trim(P_ZYH000) and nvl(BCCXSL, 0) <> 0;
end
$$;

-- Confirms the open return requests of the patient at the pharmacy and ward (of one kind when p_HZBZ00 is
-- given: 1 oral, 0 injection): each kind's requests are executed as the return execution does (stock,
-- the patient's account, the source's ZCXSL0, state '5') and go onto one return slip of their own.
-- P_OUT_CKDH answers the slips, each followed by ','. The requests are locked first, so of two
-- confirmations of one patient the second finds none open and is refused.
create or replace procedure SP_YF_BQTYSQQR(
  P_ZYH000 varchar,
  P_LYCZY0 numeric,
  P_CZYBH0 numeric,
  P_LYRBH0 numeric,
  P_YFBMBH numeric,
  P_BQBMBH numeric,
  p_HZBZ00 numeric default null,
  INOUT P_OUT_CKDH varchar default null)
language plpgsql as $$
declare
  v_ids numeric[];
  v_kind record;
  v_slip varchar;
  v_flag numeric;
  v_text varchar;
  v_info varchar;
  v_day varchar := to_char(sysdate(), 'YYYYMMDD');
  v_time varchar := to_char(sysdate(), 'HH24:MI:SS');
begin
  P_OUT_CKDH := '';
  if yf_department_refusal(null, P_YFBMBH, P_YFBMBH, P_LYCZY0) is not null then
    raise exception 'SP_YF_BQTYSQQR:操作员%不属于本药房,不能退药!*', P_LYCZY0 using errcode = 'YF004';
  end if;
  select array_agg(YPQLPC order by YPQLPC) into v_ids from (
    select YPQLPC from YF_YZYPSQ
     where ZYH000 = trim(P_ZYH000) and YFBMBH = P_YFBMBH and BQBMBH = P_BQBMBH
       and CXBZ00 = '-' and QLZT00 = '0'
       and (p_HZBZ00 is null or HZBZ00 = p_HZBZ00)
     order by YPQLPC
       for update) open_requests;
  if v_ids is null then
    raise exception 'SP_YF_BQTYSQQR:该病人没有待审核的退药申请!*';
  end if;

  for v_kind in
    select HZBZ00, string_agg(to_char(YPQLPC), ',' order by YPQLPC) IDS, array_agg(YPQLPC) LINES
      from YF_YZYPSQ where YPQLPC = any (v_ids)
     group by HZBZ00
     order by HZBZ00 desc nulls last
  loop
    -- The operator books; the pharmacist chosen in the window is named as executing the return. The execution
    -- numbers the kind's return slip.
    call SP_YF_ZYBRTY_JP(v_kind.IDS, P_LYRBH0, P_LYCZY0, P_YFBMBH, 'N', v_flag, v_text, v_info, 'N', null,
                         P_CZYBH0);
    select max(CKDH00) into v_slip from YF_YZYPSQ where YPQLPC = any (v_kind.LINES);
    update YF_YZYPSQ set CKDH00 = v_slip, LYCZY0 = P_LYCZY0 where YPQLPC = any (v_kind.LINES);
    insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, LSDJ00, CKJE00, YKRKPC,
                           CXBZ00)
    select nextval('SQ_YF_YPCKMX_YPCKPC'), v_slip, YPNM00, max(YPMC00), max(YPGG00), QLDW00,
           coalesce(nullif(ZHL000, 0), 1), sum(YPZSL0), LSDJ00, round(sum(YPZSL0 * LSDJ00), 2), 0, '-'
      from YF_YZYPSQ where YPQLPC = any (v_kind.LINES)
     group by YPNM00, QLDW00, coalesce(nullif(ZHL000, 0), 1), LSDJ00;
    insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, LYR000, FYR000, FYRQ00,
                           FYSJ00)
    values (v_slip, P_YFBMBH, P_BQBMBH, '01', P_LYCZY0, '1', v_day, v_time, P_LYRBH0, P_CZYBH0, v_day, v_time);
    P_OUT_CKDH := P_OUT_CKDH || v_slip || ',';
  end loop;
end
$$;
