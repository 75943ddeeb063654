-- A pharmacy's stock-out names two departments, the pharmacy that issues it (YFBMBH) and the one it goes to
-- (CKBMBH: another pharmacy for a transfer, a ward, a borrowing department, a store), but until its confirmation
-- books it only the issuing pharmacy writes it: its header and its lines. Written by the receiver, it would issue
-- what the receiver chose (the confirmation books the lines as they stand: a transfer of 50 boxes where the sender
-- entered one) or be closed where the sender cannot see it. The receiver takes the goods in through its own
-- documents. Once confirmed, the freeze guards keep it (a receiver's stamp aside). The routines, which run as the
-- owner, pass.
do $$
begin
  perform yf_make_table_guard('sender', array['yf_ypckd0'], 'before insert or update or delete', null, $b$
begin
  if (TG_OP = 'INSERT' or old.CKZT00 = '1' or yf_signed_in_at(old.YFBMBH))
     and (TG_OP = 'DELETE' or TG_OP = 'UPDATE' and old.CKZT00 = '1' or yf_signed_in_at(new.YFBMBH)) then
    return case when TG_OP = 'DELETE' then old else new end;
  end if;
  raise exception using message = '@guard@:出库单不属于本药房,只有出库的药房可以修改!*', errcode = 'YF004';
end
$b$);
  perform yf_make_table_guard('sender', array['yf_ypckmx'], 'before insert or update or delete', null, $b$
declare
  v_old numeric;
  v_new numeric;
begin
  if TG_OP <> 'INSERT' then
    select YFBMBH into v_old from YF_YPCKD0 where CKDH00 = old.CKDH00 and CKZT00 is distinct from '1';
  end if;
  if TG_OP <> 'DELETE' then
    select YFBMBH into v_new from YF_YPCKD0 where CKDH00 = new.CKDH00 and CKZT00 is distinct from '1';
  end if;
  if (v_old is null or yf_signed_in_at(v_old)) and (v_new is null or yf_signed_in_at(v_new)) then
    return case when TG_OP = 'DELETE' then old else new end;
  end if;
  raise exception using message = '@guard@:出库单不属于本药房,只有出库的药房可以修改!*', errcode = 'YF004';
end
$b$, true);
end
$$;
