-- Department borrowing at the inpatient pharmacy 402: a confirmed open slip of 内科 (201, borrower 郑医生)
-- with 阿莫西林胶囊 and 注射用头孢呋辛钠, and a reviewed personal borrowing (55555) of 钱配药 (1012) waiting
-- for his confirmation. Prices per box, the lines' unit. The open slip is confirmed through its confirmation, so
-- its lines left the pharmacy's batches in the ledger and a give-back of them brings back what left.
insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, JYSFYK, JYSFGH, JYR000,
                       HDR000, HDRQ00, HDSJ00, LYR000, LYQRRQ, LYQRSJ, QRR000, QRRQ00, QRSJ00) values
  ('0000008701', 402, 201, '08', 1011, '0', '20260301', '09:00:00', '0', 'N', 2002,
   1011, '20260301', '09:10:00', 2002, '20260301', '09:20:00', null, null, null),
  ('0000008702', 402, 55555, '08', 1011, '0', '20260302', '10:00:00', '0', 'N', 1012,
   1011, '20260302', '10:10:00', -1, null, null, null, null, null);

insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, GJDJ00, LSDJ00, YKRKPC,
                       SCPH00, YPSXRQ, CXBZ00, JYSYSL) values
  (8701, '0000008701', 1001, '阿莫西林胶囊', '0.25g*24粒', '盒', 24, 2, 10.00, 12.00, 1, 'A2401', '20270228', 'Z', 2),
  (8702, '0000008701', 1002, '注射用头孢呋辛钠', '0.75g', '盒', 10, 1, 70.00, 85.00, 2, 'T2401', '20270228', 'Z', 1),
  (8703, '0000008702', 1001, '阿莫西林胶囊', '0.25g*24粒', '盒', 24, 1, 10.00, 12.00, 1, 'A2401', '20270228', 'Z', 1);
do $$
declare
  v_flag numeric;
  v_text varchar;
  v_detail varchar;
begin
  call SP_YF_YPCKD0_AUDIT('0000008701', '20260301', '09:20:00', 1011, 402, 'N', v_flag, v_text, v_detail);
  if v_flag is distinct from 1 then
    raise exception 'demo loan 0000008701: % %', v_text, v_detail;
  end if;
end
$$;
