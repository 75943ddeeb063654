-- A transfer ('11') names two pharmacies, but only the one that sends it writes it: its sender (YFBMBH) enters,
-- changes and deletes its header and lines until its confirmation sends them. Written by the receiver (CKBMBH),
-- it would send what the receiver chose (the sender's confirmation books the lines as they stand) or be closed
-- where the sender cannot see it. The receiver takes the goods in through its own stock-in. The routines, which run
-- as the owner, pass.
do $$
begin
  perform yf_make_table_guard('sender', array['yf_ypckd0'], 'before insert or update or delete', null, $b$
begin
  if (TG_OP = 'INSERT' or old.CKLXBH is distinct from '11' or yf_signed_in_at(old.YFBMBH))
     and (TG_OP = 'DELETE' or new.CKLXBH is distinct from '11' or yf_signed_in_at(new.YFBMBH)) then
    return case when TG_OP = 'DELETE' then old else new end;
  end if;
  raise exception using message = '@guard@:调拨出库单不属于本药房,只有调出药房可以修改!*', errcode = 'YF004';
end
$b$);
  perform yf_make_table_guard('sender', array['yf_ypckmx'], 'before insert or update or delete', null, $b$
declare
  v_old numeric;
  v_new numeric;
begin
  if TG_OP <> 'INSERT' then
    select YFBMBH into v_old from YF_YPCKD0 where CKDH00 = old.CKDH00 and CKLXBH = '11';
  end if;
  if TG_OP <> 'DELETE' then
    select YFBMBH into v_new from YF_YPCKD0 where CKDH00 = new.CKDH00 and CKLXBH = '11';
  end if;
  if (v_old is null or yf_signed_in_at(v_old)) and (v_new is null or yf_signed_in_at(v_new)) then
    return case when TG_OP = 'DELETE' then old else new end;
  end if;
  raise exception using message = '@guard@:调拨出库单不属于本药房,只有调出药房可以修改!*', errcode = 'YF004';
end
$b$, true);
end
$$;
