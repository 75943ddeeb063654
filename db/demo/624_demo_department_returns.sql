-- Department returns and stock-in corrections: a return of 内科 (201) entered at the outpatient pharmacy,
-- and a confirmed stock-in of two herbs into batches of their own, booked through the confirmation so its
-- ledger rows are the ones a booking writes.

insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000, RKRQ00, RKSJ00) values
  ('0000008401', 401, 201, '04', '0', 1001, '20261201', '10:00:00');
insert into YF_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, YPGG00, RKSL00, RKDW00, ZHL000, GJDJ00, LSDJ00, SCPH00,
                       YPSXRQ, YKRKPC) values
  (8401, '0000008401', 1001, '阿莫仙', '0.25g*24粒', 1, '盒', 24, 10.00, 12.00, 'A2401', '20270228', 1);

insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000, RKRQ00, RKSJ00, LYR000) values
  ('0000008402', 401, 9001, '01', '0', 1001, '20261202', '09:00:00', 1001);
insert into YF_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, YPGG00, RKSL00, RKDW00, ZHL000, GJDJ00, LSDJ00, SCPH00,
                       YPSXRQ, YKRKPC) values
  (8402, '0000008402', 1201, '黄芪', '饮片', 2, 'kg', 1000, 60.00, 80.00, 'H8402', '20270228', 0),
  (8403, '0000008402', 1202, '当归', '饮片', 1, 'kg', 1000, 90.00, 120.00, 'D8402', '20270228', 0);
do $$
declare
  v_flag numeric;
  v_text varchar;
  v_detail varchar;
begin
  call SP_YF_YPRKD0_AUDIT('0000008402', null, null, 1001, 401, 'N', v_flag, v_text, v_detail);
  if v_flag is distinct from 1 then
    raise exception 'demo stock-in 0000008402: %', v_text;
  end if;
end
$$;
