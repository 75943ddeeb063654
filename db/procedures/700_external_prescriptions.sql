-- Dispensing and writing off external prescriptions, and the text the decoction service receives.
-- The procedures answer Pzxcgbz '1' or '0' with the reason and never commit: the caller does.

-- Dispenses an external prescription in state '0', '1' or '7': state '2' with the dispenser and the
-- time. A decocted prescription gets its row for the decoction service.
create or replace procedure SP_YF_WBCFFY_WBCFJK(
  Popflag numeric,
  Plsh000 varchar,
  Pfyr000 numeric,
  Pfhr000 numeric,
  Pczy000 numeric,
  Pczyks0 numeric,
  Pcommit varchar,
  INOUT Pzxcgbz varchar,
  INOUT Ptsxx00 varchar,
  INOUT Pxxxx00 varchar)
language plpgsql as $$
declare
  v_row YF_WBCFB0%rowtype;
begin
  select * into v_row from YF_WBCFB0
   where LSH000 = case when Plsh000 ~ '^\s*[0-9]+\s*$' then Plsh000::numeric end
   for update;
  if not found then
    Pzxcgbz := '0'; Ptsxx00 := '外部处方不存在!'; Pxxxx00 := '流水号:' || coalesce(Plsh000, '');
    return;
  end if;
  Ptsxx00 := yf_department_refusal('该外部处方', v_row.YFBMBH, Pczyks0, Pczy000);
  if Ptsxx00 is not null then
    Pzxcgbz := '0'; Ptsxx00 := Ptsxx00 || ',不能发药!'; Pxxxx00 := '流水号:' || v_row.LSH000;
    return;
  end if;
  if v_row.CFZT00 not in ('0', '1', '7') then
    Pzxcgbz := '0'; Ptsxx00 := '该外部处方不是未发药状态,不能发药!';
    Pxxxx00 := '流水号:' || v_row.LSH000 || ' 状态:' || v_row.CFZT00;
    return;
  end if;
  update YF_WBCFB0
     set CFZT00 = '2',
         FYR000 = Pfyr000,
         FYRQ00 = to_char(sysdate(), 'YYYYMMDD'),
         FYSJ00 = to_char(sysdate(), 'HH24:MI:SS')
   where LSH000 = v_row.LSH000;
  if v_row.SFDJ00 = '1' and v_row.CFLSH0 is not null then
    insert into YF_ZYDJJK (CFLSH0, JYFA00, JYBZL0, JYBZ00, DJSL00, FSCGBZ)
    values (v_row.CFLSH0, v_row.JYFA00,
            case when v_row.JYBZL0 ~ '^[0-9]+$' then v_row.JYBZL0::numeric end,
            v_row.JYFABZ, v_row.ZYTS00, '0')
    on conflict (CFLSH0) do nothing;
  end if;
  Pzxcgbz := '1'; Ptsxx00 := ''; Pxxxx00 := '';
end
$$;

-- Writes off a dispensed external prescription: a row '5' with negative amount and lines whose CXLSH0
-- is the dispensed row's key. Refused when the row is not dispensed or already written off.
create or replace procedure SP_YF_CXWBCF_WBCFJK(
  Plsh000 varchar,
  Pczy000 numeric,
  Pczyks0 numeric,
  Pcommit varchar,
  INOUT Pzxcgbz varchar,
  INOUT Ptsxx00 varchar,
  INOUT Pxxxx00 varchar)
language plpgsql as $$
declare
  v_row YF_WBCFB0%rowtype;
  v_old numeric;
  v_new numeric;
begin
  select * into v_row from YF_WBCFB0
   where LSH000 = case when Plsh000 ~ '^\s*[0-9]+\s*$' then Plsh000::numeric end
   for update;
  if not found then
    Pzxcgbz := '0'; Ptsxx00 := '外部处方不存在!'; Pxxxx00 := '流水号:' || coalesce(Plsh000, '');
    return;
  end if;
  Ptsxx00 := yf_department_refusal('该外部处方', v_row.YFBMBH, Pczyks0, Pczy000);
  if Ptsxx00 is not null then
    Pzxcgbz := '0'; Ptsxx00 := Ptsxx00 || ',不能冲销!'; Pxxxx00 := '流水号:' || v_row.LSH000;
    return;
  end if;
  if v_row.CFZT00 <> '2' then
    Pzxcgbz := '0'; Ptsxx00 := '该外部处方还没有发药,不能冲销!';
    Pxxxx00 := '流水号:' || v_row.LSH000 || ' 状态:' || v_row.CFZT00;
    return;
  end if;
  if exists (select 1 from YF_WBCFB0 where CFZT00 = '5' and CXLSH0 = v_row.LSH000) then
    Pzxcgbz := '0'; Ptsxx00 := '该外部处方已冲销,不能重复冲销!'; Pxxxx00 := '流水号:' || v_row.LSH000;
    return;
  end if;
  v_old := v_row.LSH000;
  v_new := nextval('SQ_YF_WBCFB0_LSH000');
  v_row.LSH000 := v_new;
  v_row.CFZT00 := '5';
  v_row.CXLSH0 := v_old;
  v_row.CFZJE0 := -v_row.CFZJE0;
  v_row.FYR000 := Pczy000;
  v_row.FYRQ00 := to_char(sysdate(), 'YYYYMMDD');
  v_row.FYSJ00 := to_char(sysdate(), 'HH24:MI:SS');
  insert into YF_WBCFB0 values (v_row.*);
  insert into YF_WBCFMX (CFID00, LSH000, JCYYID, CFLSH0, YPNM00, YPMC00, YPGG00, CSL000, JLDW00, YPZSL0,
                         CFDW00, GJDJ00, LSDJ00, SFYK00, ZHL000, YKGJDJ, YKLSDJ)
  select nextval('SQ_YF_WBCFMX_CFID00'), v_new, JCYYID, CFLSH0, YPNM00, YPMC00, YPGG00, CSL000, JLDW00,
         -YPZSL0, CFDW00, GJDJ00, LSDJ00, SFYK00, ZHL000, YKGJDJ, YKLSDJ
    from YF_WBCFMX where LSH000 = v_old order by CFID00;
  Pzxcgbz := '1'; Ptsxx00 := ''; Pxxxx00 := '';
end
$$;

-- The text sent to the decoction service for one prescription: its header, the decoction plan and the
-- herbs, as XML (values escaped). Empty when the prescription is unknown.
create or replace function SF_YF_DJJKSTR_WBCFJK(P_CFLSH0 varchar) returns varchar
language sql stable as $$
  select xmlelement(name "Prescription",
           xmlforest(A.CFLSH0 as "CFLSH0", A.WBYYMC as "WBYYMC", A.BRXM00 as "BRXM00", A.BRXB00 as "BRXB00",
                     A.BRNL00 as "BRNL00", A.BRDH00 as "BRDH00", A.PSDZ00 as "PSDZ00", A.PSYB00 as "PSYB00",
                     A.KDKSMC as "KDKSMC", A.KDYSXM as "KDYSXM", A.ZDMC00 as "ZDMC00", A.ZYTS00 as "ZYTS00",
                     J.JYFA00 as "JYFA00", F.JYFAMC as "JYFAMC", J.JYBZL0 as "JYBZL0", J.JYBZ00 as "JYBZ00",
                     J.MRCS00 as "MRCS00", J.DJSL00 as "DJSL00"),
           xmlelement(name "Drugs",
             (select xmlagg(xmlelement(name "Drug",
                        xmlforest(M.YPMC00 as "YPMC00", M.YPGG00 as "YPGG00", M.CSL000 as "CSL000",
                                  M.JLDW00 as "JLDW00", M.YPZSL0 as "YPZSL0", M.CFDW00 as "CFDW00"))
                     order by M.CFID00)
                from YF_WBCFMX M where M.LSH000 = A.LSH000)))::text
    from YF_WBCFB0 A
    left join YF_ZYDJJK J on J.CFLSH0 = A.CFLSH0
    left join BM_JYFA00 F on F.JYFABM = J.JYFA00
   where A.CFLSH0 = P_CFLSH0 and A.CFZT00 <> '5'
   order by A.LSH000
   limit 1
$$;

-- The external prescriptions come from the sending system and move through the routines above: a
-- workstation records only the decoction's plan and that it was done, and marks an undispensed
-- prescription printed ('7'); it neither adds nor deletes one.
do $$ begin perform yf_make_table_guard('columns', array['yf_wbcfb0'], 'before insert or update or delete', null, $b$
begin
  if TG_OP <> 'UPDATE'
     or (to_jsonb(new) - array['djzt00', 'jyfa00', 'jyfabz', 'jybzl0', 'cfzt00'])
        is distinct from (to_jsonb(old) - array['djzt00', 'jyfa00', 'jyfabz', 'jybzl0', 'cfzt00'])
     or (new.CFZT00 is distinct from old.CFZT00 and not (old.CFZT00 in ('0', '1') and new.CFZT00 = '7')) then
    raise exception using message = '@guard@:外部处方的状态只能由发药和冲销改变,不能修改!*', errcode = 'YF005';
  end if;
  return new;
end
$b$); end $$;
