-- Charging and dispensing in one step from the prescription maintenance window. Never commits: the window
-- does after success.

-- Charges and dispenses one positive outpatient prescription of the pharmacy that is in '5', '0' or '4':
-- the total is the sum of the line amounts, each its price as priced times its quantity rounded by the line
-- mode and digits, rounded by the total mode and digits (a line that sells nothing, yf_check_sale_line, or
-- whose price the books cannot keep is refused), each line keeping its amount; one charge document from SQ_SF_DJH000 carries it as a fee
-- line of the drug class's fee item and as the patient's charge; the header becomes '2' with the charge and
-- dispensing dates, the dispenser and (when given) the checker; stock falls as SP_YF_MZCFCK takes it.
-- Refusals carry their user text before "!*".
create or replace procedure SP_YF_MZCFFY(
  P_YFBMBH numeric,
  P_CFLSH0 varchar,
  P_CZYBH0 numeric,
  P_FHRBH0 numeric,
  P_SFXMBH varchar,
  P_SFXMMC varchar,
  P_CFMXJE_SRWS numeric,
  P_CFZJE_SRWS numeric,
  P_CFMXJE_CZFS numeric,
  P_CFZJE_CZFS numeric)
language plpgsql as $$
declare
  v_rx YF_MZCF00%rowtype;
  v_line record;
  v_total numeric;
  v_document varchar;
begin
  select * into v_rx from YF_MZCF00 where CFLSH0 = P_CFLSH0 for update;
  if not found then
    raise exception 'SP_YF_MZCFFY:处方%不存在!*', P_CFLSH0;
  end if;
  if v_rx.YFBMBH is distinct from P_YFBMBH then
    raise exception 'SP_YF_MZCFFY:处方%不属于本药房,不能发药!*', P_CFLSH0 using errcode = 'YF004';
  end if;
  if yf_department_refusal(null, P_YFBMBH, P_YFBMBH, P_CZYBH0) is not null then
    raise exception 'SP_YF_MZCFFY:操作员%不属于本药房,不能发药!*', P_CZYBH0 using errcode = 'YF004';
  end if;
  if v_rx.CFZT00 = '2' then
    raise exception 'SP_YF_MZCFFY:处方%已发药,不能再发药!*', P_CFLSH0;
  elsif v_rx.CFZT00 not in ('5', '0', '4') then
    raise exception 'SP_YF_MZCFFY:处方%的状态不允许发药!*', P_CFLSH0;
  end if;
  if coalesce(v_rx.CFZJE0, 0) < 0 then
    raise exception 'SP_YF_MZCFFY:退药处方%不能发药!*', P_CFLSH0;
  end if;

  for v_line in
    select m.YPNM00, m.YPZSL0, m.ZHL000, m.ZCXSL0, m.LSDJ00 from YF_MZCFMX m
     where m.CFLSH0 = P_CFLSH0 and coalesce(m.SFZBY0, 'N') = 'N'
     order by m.CFID00
  loop
    perform yf_check_sale_line('SP_YF_MZCFFY', v_line.YPNM00, v_line.YPZSL0, v_line.ZHL000, v_line.ZCXSL0);
    perform yf_check_charged_line('SP_YF_MZCFFY', v_line.YPNM00, v_line.LSDJ00, null);
  end loop;
  select coalesce(sum(SF_YF_EXROUND(m.YPZSL0 * m.LSDJ00,
                                    coalesce(P_CFMXJE_CZFS, 0), coalesce(P_CFMXJE_SRWS, 2))), 0)
    into v_total
    from YF_MZCFMX m
   where m.CFLSH0 = P_CFLSH0 and coalesce(m.SFZBY0, 'N') = 'N';
  v_total := SF_YF_EXROUND(v_total, coalesce(P_CFZJE_CZFS, 0), coalesce(P_CFZJE_SRWS, 2));
  -- The lines keep the amounts charged: a line written after pricing had them cleared.
  update YF_MZCFMX m
     set HJJE00 = SF_YF_EXROUND(m.YPZSL0 * m.LSDJ00, coalesce(P_CFMXJE_CZFS, 0), coalesce(P_CFMXJE_SRWS, 2))
   where m.CFLSH0 = P_CFLSH0 and coalesce(m.SFZBY0, 'N') = 'N';

  v_document := nextval('SQ_SF_DJH000')::text;
  insert into SF_FYMX00 (DJH000, DJID00, BRID00, GHID00, XMBH00, XMMC00, HJJE00, CZYXM0)
  values (v_document, 1, v_rx.BRID00, v_rx.GHID00, nullif(P_SFXMBH, ''), nullif(P_SFXMMC, ''), v_total,
          (select ZWXM00 from BM_YGBM00 where YGBH00 = P_CZYBH0));
  insert into SF_BRFY00 (BRID00, DJH000, JE0000) values (v_rx.BRID00, v_document, v_total);

  call SP_YF_MZCFCK(P_CFLSH0, P_YFBMBH, P_CZYBH0, 'SP_YF_MZCFFY');

  update YF_MZCF00
     set CFZT00 = '2',
         CFZJE0 = v_total,
         DJH000 = v_document,
         JZRQ00 = to_char(sysdate(), 'YYYYMMDD'),
         JZSJ00 = to_char(sysdate(), 'HH24:MI:SS'),
         FYRQ00 = to_char(sysdate(), 'YYYYMMDD'),
         FYSJ00 = to_char(sysdate(), 'HH24:MI:SS'),
         FYR000 = P_CZYBH0,
         FHR000 = coalesce(P_FHRBH0, FHR000)
   where CFLSH0 = P_CFLSH0;
end
$$;
