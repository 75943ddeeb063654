-- Stock-outs the database draws up for a pharmacy: a transfer to another pharmacy from its stock limits and
-- the stock-out of a department's requisition. Neither commits (the caller sends COMMIT after success);
-- both raise on every refusal, so nothing is left half written.

-- One entered stock-out ('0') of type P_CKLXBH from the issuing pharmacy P_DCBMBH to the receiving one
-- P_DRBMBH: a line per drug of the receiving pharmacy below its lower limit (stock units) that the
-- issuing one holds, in the stock unit, up to the upper limit and no more than the issuing one holds in
-- whole stock units; narrowed by category, pharmacology class and dosage form (empty: all). Answers the
-- number, '0' when no drug is short.
create or replace procedure SP_YF_YFYPDBSC(
  P_DRBMBH numeric,
  P_DCBMBH numeric,
  P_CZYBH0 numeric,
  P_LBBH00 varchar,
  P_YLBH00 varchar,
  P_JXBH00 varchar,
  P_CKLXBH varchar,
  INOUT P_CKDH00 varchar)
language plpgsql as $$
declare
  v_no varchar;
  v_lines integer;
begin
  if yf_department_refusal(null, P_DCBMBH, P_DCBMBH, P_CZYBH0) is not null then
    raise exception 'SP_YF_YFYPDBSC:操作员%不属于本药房,不能生成调拨单!*', coalesce(P_CZYBH0::text, '') using errcode = 'YF004';
  end if;
  P_CKDH00 := '0';
  if not exists (select 1 from BM_BMBM00 where BMBH00 = P_DRBMBH and BMXZ00 in ('2', '3')) then
    raise exception 'SP_YF_YFYPDBSC:药房%不存在!*', coalesce(P_DRBMBH::text, '');
  end if;
  if P_DRBMBH = P_DCBMBH then
    raise exception 'SP_YF_YFYPDBSC:无法向本药房调拨!*';
  end if;
  if not exists (select 1 from BM_YFCKLX where CKLXBH = P_CKLXBH) then
    raise exception 'SP_YF_YFYPDBSC:出库类型%不存在!*', coalesce(P_CKLXBH, '');
  end if;
  v_no := SF_YK_GETLSH('YF_CKDH00');
  insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, GJDJ00, LSDJ00, PFDJ00,
                         CKJE00, YKRKPC, CXBZ00)
  select nextval('SQ_YF_YPCKMX_YPCKPC'), v_no, d.YPNM00, coalesce(d.YPSPM0, d.YPMC00), d.YPGG00, d.KCDW00, d.K2J000,
         q.QTY, d.GJJ000, d.LSJ000, d.PFJ000, round(q.QTY * d.LSJ000, 2), 0, 'Z'
    from (select r.YPNM00,
                 least(ceil(coalesce(r.KCSX00, r.KCXX00) - r.SJKCSL / d0.K2J000), floor(s.SJKCSL / d0.K2J000)) QTY
            from YF_YPKCXX r
            join YF_YPKCXX s on s.YPNM00 = r.YPNM00 and s.YFBMBH = P_DCBMBH and nvl(s.ZTBZ00, '0') <> '1'
            join BM_YD0000 d0 on d0.YPNM00 = r.YPNM00
           where r.YFBMBH = P_DRBMBH and nvl(d0.K2J000, 0) > 0 and r.SJKCSL / d0.K2J000 < r.KCXX00
             and (nvl(P_LBBH00, ' ') = ' ' or d0.LBBH00 = P_LBBH00)
             and (nvl(P_YLBH00, ' ') = ' ' or d0.YLBH00 = P_YLBH00)
             and (nvl(P_JXBH00, ' ') = ' ' or d0.JXBH00 = P_JXBH00)) q
    join BM_YD0000 d on d.YPNM00 = q.YPNM00
   where q.QTY > 0
   order by d.PDXH00, d.YPNM00;
  get diagnostics v_lines = row_count;
  if v_lines = 0 then
    return;
  end if;
  insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, LYR000)
  values (v_no, P_DCBMBH, P_DRBMBH, P_CKLXBH, P_CZYBH0, '0', to_char(sysdate(), 'YYYYMMDD'),
          to_char(sysdate(), 'HH24:MI:SS'), -1);
  P_CKDH00 := v_no;
end
$$;

-- Turns a requisition a department sent to the pharmacy ('0', YKBMBH the pharmacy) into an entered
-- stock-out ('0', type '01' 科室领药) to the requesting department with the requisition's lines, units and
-- prices; the requisition becomes '1' and names the stock-out. Locked first, so of two workstations the
-- second finds it processed and raises.
create or replace procedure SP_YF_YFYPQLCL(
  P_YFBMBH numeric,
  P_YPQLDH varchar,
  P_CZYBH0 numeric,
  INOUT P_CKDH00 varchar)
language plpgsql as $$
declare
  v_req record;
  v_line record;
  v_no varchar;
  v_lines integer;
  v_refusal varchar;
begin
  P_CKDH00 := null;
  select YPQLDH, YKBMBH, CKQXBH, LYRBH0, QLZT00 into v_req from YK_YPQLD0 where YPQLDH = P_YPQLDH for update;
  if not found then
    raise exception 'SP_YF_YFYPQLCL:请领单%不存在!*', coalesce(P_YPQLDH, '');
  end if;
  v_refusal := yf_department_refusal('请领单' || P_YPQLDH, v_req.YKBMBH, P_YFBMBH, P_CZYBH0);
  if v_refusal is not null then
    raise exception 'SP_YF_YFYPQLCL:%,不能处理!*', v_refusal using errcode = 'YF004';
  end if;
  if v_req.QLZT00 is distinct from '0' then
    raise exception 'SP_YF_YFYPQLCL:请领单%已经处理,不能再次处理!*', P_YPQLDH;
  end if;
  -- Its lines become stock-out lines as they stand: a quantity in one of the drug's units that the stock
  -- can hold, prices within 0..999999999 (NaN and the infinities are neither).
  for v_line in
    select coalesce(x.YPMC00, yf_stock_drug_name(x.YPNM00)) YPMC00, x.YPNM00, x.QLSL00, x.ZHL000, x.QLDJ00,
           x.GJDJ00, x.PFDJ00
      from YK_YPQLMX x
     where x.YPQLDH = P_YPQLDH and nvl(x.CXBZ00, 'Z') = 'Z' and nvl(x.QLSL00, 0) > 0 and nvl(x.ZHL000, 0) > 0
     order by x.YPQLPC
  loop
    if not (yf_stock_factor_valid(v_line.YPNM00, v_line.ZHL000)
            and yf_stock_quantity_valid(v_line.YPNM00, v_line.QLSL00 * v_line.ZHL000)) then
      raise exception 'SP_YF_YFYPQLCL:%的请领数量无效!*', v_line.YPMC00 using errcode = 'YF006';
    end if;
    if not ((v_line.QLDJ00 is null or yf_stock_price_valid(v_line.QLDJ00))
            and (v_line.GJDJ00 is null or yf_stock_price_valid(v_line.GJDJ00))
            and (v_line.PFDJ00 is null or yf_stock_price_valid(v_line.PFDJ00))) then
      raise exception 'SP_YF_YFYPQLCL:%的价格为无效数据!*', v_line.YPMC00 using errcode = 'YF006';
    end if;
  end loop;
  v_no := SF_YK_GETLSH('YF_CKDH00');
  insert into YF_YPCKMX (YPCKPC, CKDH00, YPQLPC, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, GJDJ00, LSDJ00,
                         PFDJ00, CKJE00, YKRKPC, CXBZ00)
  select nextval('SQ_YF_YPCKMX_YPCKPC'), v_no, x.YPQLPC, x.YPNM00, x.YPMC00, x.YPGG00, x.QLDW00, x.ZHL000, x.QLSL00,
         x.GJDJ00, x.QLDJ00, x.PFDJ00, round(x.QLSL00 * x.QLDJ00, 2), 0, 'Z'
    from YK_YPQLMX x
   where x.YPQLDH = P_YPQLDH and nvl(x.CXBZ00, 'Z') = 'Z' and nvl(x.QLSL00, 0) > 0 and nvl(x.ZHL000, 0) > 0
   order by x.YPQLPC;
  get diagnostics v_lines = row_count;
  if v_lines = 0 then
    raise exception 'SP_YF_YFYPQLCL:请领单%没有请领药品!*', P_YPQLDH;
  end if;
  insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, LYR000, BZ0000)
  values (v_no, P_YFBMBH, v_req.CKQXBH, '01', P_CZYBH0, '0', to_char(sysdate(), 'YYYYMMDD'),
          to_char(sysdate(), 'HH24:MI:SS'), coalesce(v_req.LYRBH0, -1), '请领单' || P_YPQLDH);
  update YK_YPQLD0 set QLZT00 = '1', CKDH00 = v_no, QRRBH0 = P_CZYBH0, QRRQ00 = to_char(sysdate(), 'YYYYMMDD'),
                       QRSJ00 = to_char(sysdate(), 'HH24:MI:SS')
   where YPQLDH = P_YPQLDH;
  P_CKDH00 := v_no;
end
$$;
