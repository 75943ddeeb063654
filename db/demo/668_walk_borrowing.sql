-- A loan of this morning at the inpatient pharmacy 402: 外科 (202, borrower 郑医生 on its behalf) borrowed, the pharmacy
-- confirmed it at 08:40 today, so the give-back list, which opens on today's dates, has a slip to settle. Confirmed
-- through its confirmation: its lines left the batches in the ledger.
insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, JYSFYK, JYSFGH, JYR000,
                       HDR000, HDRQ00, HDSJ00, LYR000, LYQRRQ, LYQRSJ, QRR000, QRRQ00, QRSJ00) values
  ('0000008711', 402, 202, '08', 1011, '0', to_char(sysdate(), 'yyyymmdd'), '08:10:00', '0', 'N', 2002,
   1011, to_char(sysdate(), 'yyyymmdd'), '08:20:00', 2002, to_char(sysdate(), 'yyyymmdd'), '08:40:00',
   null, null, null);

insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, GJDJ00, LSDJ00, YKRKPC,
                       SCPH00, YPSXRQ, CXBZ00, JYSYSL) values
  (8711, '0000008711', 1001, '阿莫西林胶囊', '0.25g*24粒', '盒', 24, 5, 10.00, 12.00, 1, 'A2401', '20270228', 'Z', 5),
  (8712, '0000008711', 1002, '注射用头孢呋辛钠', '0.75g', '盒', 10, 2, 70.00, 85.00, 2, 'T2401', '20270228', 'Z', 2);
do $$
declare
  v_flag numeric;
  v_text varchar;
  v_detail varchar;
begin
  call SP_YF_YPCKD0_AUDIT('0000008711', to_char(sysdate(), 'yyyymmdd'), '08:40:00', 1011, 402, 'N', v_flag, v_text,
                          v_detail);
  if v_flag is distinct from 1 then
    raise exception 'demo loan 0000008711: % %', v_text, v_detail;
  end if;
end
$$;
