-- The pharmacy's confirmation of a trial-drug write-off. Does not commit; the caller does.

-- For a write-off (type '06' with a project) this pharmacy put in '3' in this transaction: takes the
-- package quantity (outpatient units x units per outpatient unit + dose units) of the trial drug out of
-- the pharmacy's stock through the stock routine (batches expiring first, ledger rows of kind 'TKZF'),
-- and the write-off's numbers out of the pharmacy's trial stock. Short stock or a number the pharmacy
-- does not hold raises with its text and leaves the caller to roll back. P_YFBMBH is the pharmacy the call
-- acts for. The state '3' stays after the booking, so whether the write-off was taken out already is read
-- from the ledger: a write-off with 'TKZF' rows is refused, and a second call books nothing. The packages are
-- found by the write-off's exact number: another header whose number differs by a blank or a letter's case is
-- another document, and takes none of them.
create or replace procedure SP_YF_YPTKCKQR_ZF(p_RKDH00 varchar, P_QRRBH0 numeric, P_YFBMBH numeric default null)
language plpgsql as $$
declare
  v_doc record;
  v_pack record;
  v_doses numeric;
  v_line record;
  v_refusal varchar;
begin
  select RKDH00, GHDWNM, RKZT00, XMID00 into v_doc
    from YK_YPRKD0 where RKDH00 = p_RKDH00 and RKLXBH = '06' for update;
  if found then
    v_refusal := yf_department_refusal('作废单' || p_RKDH00, v_doc.GHDWNM, P_YFBMBH, P_QRRBH0);
    if v_refusal is not null then
      raise exception 'SP_YF_YPTKCKQR_ZF:%,不能确认!*', v_refusal using errcode = 'YF004';
    end if;
  end if;
  if v_doc.RKDH00 is null or v_doc.RKZT00 is distinct from '3' or v_doc.XMID00 is null then
    raise exception 'SP_YF_YPTKCKQR_ZF:作废单%不是待确认的作废单!*', coalesce(p_RKDH00, '');
  end if;
  if exists (select 1 from YF_DJPCMX where DJLX00 = 'TKZF' and DJH000 = p_RKDH00) then
    raise exception 'SP_YF_YPTKCKQR_ZF:作废单%已经确认,不能再次确认!*', p_RKDH00 using errcode = 'YF003';
  end if;
  for v_pack in
    select H.HSID00, S.YPNM00, nvl(H.HSSL00, 0) * nvl(D.M2J000, 1) + nvl(H.HSSL01, 0) DOSES
      from YF_CFHSMX H
      join KY_SYYP00 S on S.YPID00 = H.YPID00
      join BM_YD0000 D on D.YPNM00 = S.YPNM00
     where H.CFLSH0 = p_RKDH00 and H.BZ0000 = '退库作废'
     order by S.YPNM00, H.HSID00
  loop
    v_doses := v_pack.DOSES;
    if v_doses > 0 then
      perform yf_stock_move('YF', v_doc.GHDWNM, v_pack.YPNM00, -v_doses, null, 'TKZF', p_RKDH00, v_pack.HSID00,
                            P_QRRBH0, 'SP_YF_YPTKCKQR_ZF', null, null);
    end if;
  end loop;
  for v_line in
    select X.YPNM00, X.BHID00, X.BH0000
      from YK_YPRKMX X
     where X.RKDH00 = p_RKDH00 and nvl(X.CXBZ00, 'Z') = 'Z' and X.BHID00 is not null
     order by X.YPRKPC
  loop
    delete from YF_KYYPKC where YFBMBH = v_doc.GHDWNM and BHID00 = v_line.BHID00 and YPNM00 = v_line.YPNM00;
    if not found then
      raise exception 'SP_YF_YPTKCKQR_ZF:用药编号%不在本药房库存中!*', coalesce(v_line.BH0000, '');
    end if;
  end loop;
end
$$;
