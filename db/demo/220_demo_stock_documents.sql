-- One open stock document of each kind, a deposit slip and a closed stock count.
-- None of them has moved stock yet (the stock of 120_demo_drugs.sql stands as loaded).

-- Stock-outs of the pharmacies: a loss (receiver 88888), a borrow slip of department 201 and the
-- stock-out behind the return to the store below.
insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, LYR000, JYR000, JYSFYK, JYSFGH, BZ0000) values
  ('0000000001', 401, 88888, '04', 1001, '0', to_char(sysdate(), 'yyyymmdd'), '10:00:00', -1, null, null, null, '破损'),
  ('0000000002', 402, 201,   '08', 1011, '0', to_char(sysdate(), 'yyyymmdd'), '10:10:00', -1, 3001, '1', 'N', null),
  ('0000000003', 401, 501,   '05', 1001, '0', to_char(sysdate(), 'yyyymmdd'), '10:20:00', -1, null, null, null, '0000000003');

insert into YF_YPCKMX (YPCKPC, CKDH00, YPQLPC, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, GJDJ00, LSDJ00, PFDJ00,
                       CKJE00, YKRKPC, SCPH00, YPSXRQ, CXBZ00, JYSYSL, ZHGHSL, BZ0000) values
  (1, '0000000001', null, 1001, '阿莫西林胶囊', '0.25g*24粒', '盒', 24, 1, 10.00, 12.00, 11.00, 12.00, 1, 'A2401', '20270228', 'Z', null, null, '破损'),
  (2, '0000000002', null, 1002, '注射用头孢呋辛钠', '0.75g', '支', 1, 5, 7.00, 8.50, 7.80, 42.50, 2, 'T2401', '20270228', 'Z', 5, 0, null),
  (3, '0000000003', null, 1101, '板蓝根颗粒', '10g*20袋', '盒', 20, 1, 12.00, 15.00, 13.50, 15.00, 4, 'B2401', '20270228', 'Z', null, null, null);

-- The store's receipt of that return (entered, awaiting the pharmacy's confirmation).
insert into YK_YPRKD0 (RKDH00, YKBMBH, GHDWNM, RKLXBH, CZYBH0, JHRQ00, JHSJ00, ZDFCF0, RKZT00, BZ0000) values
  ('0000000003', 501, 401, '06', 1001, to_char(sysdate(), 'yyyymmdd'), '10:20:00', '0', '0', '0000000003');
insert into YK_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00, LSDJ00, PFDJ00, GJDJ00, GJJE00,
                       SCPH00, YPSXRQ, YPTHPC, SCCJBH, SCCJZW, CXBZ00) values
  (8, '0000000003', 1101, '板蓝根颗粒', '10g*20袋', '盒', 20, 1, 15.00, 13.50, 12.00, 12.00, 'B2401', '20270228', 4, 'SC001', '华北制药', 'Z');

-- A stock-in of the outpatient pharmacy typed by hand from the store, entered: it names no delivery, so its
-- confirmation is refused (what it brings in never left the store).
insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000, RKRQ00, RKSJ00, LYR000, YPQLDH, BZ0000) values
  ('0000000001', 401, 501, '01', '0', 1001, to_char(sysdate(), 'yyyymmdd'), '10:30:00', -1, null, null);
insert into YF_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, YPGG00, RKSL00, RKDW00, ZHL000, GJDJ00, LSDJ00, PFDJ00,
                       SCPH00, YPSXRQ, YKRKPC, CXBZ00) values
  (1, '0000000001', 1001, '阿莫西林胶囊', '0.25g*24粒', 2, '盒', 24, 10.00, 12.00, 11.00, 'A2401', '20270228', 1, 'Z');

-- A requisition of the outpatient pharmacy to the store, saved but not sent.
insert into YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CKLXBH, CZYBH0, LYRBH0, QLRQ00, QLSJ00, QLZT00, SFSH00, SFYJD0) values
  ('0000000001', 501, 401, '05', 1001, 1001, to_char(sysdate(), 'yyyymmdd'), '10:40:00', '3', 'N', 'N');
insert into YK_YPQLMX (YPQLPC, YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, QLSL00, SFSL00, ZHL000, QLDJ00, GJDJ00, PFDJ00, SYHL00, CXBZ00) values
  (1, '0000000001', 1001, '阿莫西林胶囊', '0.25g*24粒', '盒', 10, 0, 24, 12.00, 10.00, 11.00, 15, 'Z');

-- A price change of the patent granules for the outpatient pharmacy, open.
insert into YK_YPTJ00 (YPTJPC, YKBMBH, CZYBH0, BZ0000, TJRQ00, TJSJ00, SFQR00) values
  ('0000000001', 501, 1021, '调价文件', to_char(sysdate(), 'yyyymmdd'), '10:50:00', 'N');
insert into YK_YPTJMX (TJMXPC, YPTJPC, YXBMBH, YPNM00, YPMC00, YPGG00, TJDW00, ZHL000, ZMKC00, SJKC00,
                       YPFDJ0, XPFDJ0, GJPJDJ, YLSDJ0, XLSDJ0, SFQR00) values
  (1, '0000000001', 401, 1101, '板蓝根颗粒', '10g*20袋', '盒', 20, 20, 20, 13.50, 14.00, 12.00, 15.00, 16.00, 'N');

-- A deposit of ward 301 at the inpatient pharmacy, new.
insert into YF_KSJY00 (JYDH00, YFBMBH, BQBMBH, JYLXBH, JYZT00, CZY000, CZRQ00, CZSJ00, QYR000, BZ0000) values
  (1, 402, 301, '0', '0', 1011, to_char(sysdate(), 'yyyymmdd'), '11:00:00', 3001, null);
insert into YF_KSJYMX (JYLSH0, JYDH00, YPNM00, YPMC00, YPGG00, DW0000, ZHL000, GJDJ00, LSDJ00, JCSL00, SYJCSL, SCPH00, YPSXRQ, SCCJBH) values
  (2, 1, 1001, '阿莫西林胶囊', '0.25g*24粒', '盒', 24, 10.00, 12.00, 1, 24, 'A2401', '20270228', 'SC001');

-- Last month's stock count of the outpatient pharmacy, confirmed.
insert into YF_YPPD00 (YPPDPC, YFBMBH, JBRBH0, PDRQ00, PDSJ00, PDLB00, LBBH00, YLBH00, JXBH00, PDFS00, PDRS00, PDZT00,
                       SFQR00, SFTZYW, QRRBH0, QRRQ00, QRSJ00, ZMGJJE, ZMLSJE, SJGJJE, SJLSJE) values
  (1, 401, 1001, to_char(sysdate() - 30, 'yyyymmdd'), '17:00:00', '0', null, null, null, '1', 1, '3',
   'Y', 'N', 1001, to_char(sysdate() - 30, 'yyyymmdd'), '18:00:00', 200.00, 240.00, 200.00, 240.00);
insert into YF_YPPDMX (PDMXID, YPPDPC, YPNM00, YPBM00, YPMC00, YPGG00, PDDW00, PDDJ00, GJJ000, PFJ000, ZHL000, SCPH00,
                       YPRKPC, PDXH00, SJSL00, ZMSL00, YKSL00, YKKCSL, SJGJJE, SJLSJE, ZMGJJE, ZMLSJE) values
  (1, 1, 1001, 'X0001', '阿莫西林胶囊', '0.25g*24粒', '盒', 12.00, 10.00, 11.00, 24, 'A2401', 1, 1, 20, 20, 0, 480,
   200.00, 240.00, 200.00, 240.00);
