-- Prescriptions the pharmacist has not reviewed yet, for the review menus of the dispensing windows at 401:
-- two of 陈二's charged ones written by the doctor (with the doctor's records and the queue), a second charged
-- narcotic one of 刘一 (beside 0000005601) and two of 陈二's collected for 门诊外科 (102).

insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSGZH0, YSXM00, SSKS00, GHKS00,
                       YPDLBH, CFXZ00, CFSRBZ, CFZT00, SHBZ00, CFZJE0, ZYTS00, ZYDJS0,
                       SRRQ00, SRSJ00, JZRQ00, JZSJ00, FYRQ00, FYSJ00, CZY000, FHR000, FYR000, PFR000, KFPC00,
                       TSYS00, THBZ00, DJH000, DMCFBH, DYCS00, SFKSLY, LYKS00, PSZT00) values
  ('0000006701', 401, 60002, 'MZ0000060002', 50002, '陈二', '2', '19920820', 2001, '吴医生', 102, 102,
   '0', '0', '2', '1', 'N', 12.00, 1, 0,
   to_char(sysdate(), 'yyyymmdd'), '10:20:00', to_char(sysdate(), 'yyyymmdd'), '10:30:00', '20991231', null,
   2001, null, null, null, null, 0, '0', 'SF0000006701', null, 0, 'N', null, null),
  ('0000006702', 401, 60002, 'MZ0000060002', 50002, '陈二', '2', '19920820', 2001, '吴医生', 102, 102,
   '1', '0', '2', '1', 'N', 15.00, 1, 0,
   to_char(sysdate(), 'yyyymmdd'), '10:22:00', to_char(sysdate(), 'yyyymmdd'), '10:30:00', '20991231', null,
   2001, null, null, null, null, 0, '0', 'SF0000006702', null, 0, 'N', null, null),
  ('0000006711', 401, 60001, 'MZ0000060001', 50001, '刘一', '1', '19800515', 2001, '吴医生', 101, 101,
   '0', '1', '1', '1', 'N', 2.50, 1, 0,
   to_char(sysdate(), 'yyyymmdd'), '09:30:00', to_char(sysdate(), 'yyyymmdd'), '09:40:00', '20991231', null,
   1001, null, null, null, null, 0, '0', 'SF0000006711', 'DM0000006711', 0, 'N', null, null),
  ('0000006721', 401, 60002, 'MZ0000060002', 50002, '陈二', '2', '19920820', 2001, '吴医生', 102, 102,
   '0', '0', '2', '1', 'N', 12.00, 1, 0,
   to_char(sysdate(), 'yyyymmdd'), '10:40:00', to_char(sysdate(), 'yyyymmdd'), '10:50:00', '20991231', null,
   2001, null, null, null, null, 0, '0', 'SF0000006721', null, 0, 'Y', 102, '0'),
  ('0000006722', 401, 60002, 'MZ0000060002', 50002, '陈二', '2', '19920820', 2001, '吴医生', 102, 102,
   '1', '0', '2', '1', 'N', 15.00, 1, 0,
   to_char(sysdate(), 'yyyymmdd'), '10:42:00', to_char(sysdate(), 'yyyymmdd'), '10:50:00', '20991231', null,
   2001, null, null, null, null, 0, '0', 'SF0000006722', null, 0, 'Y', 102, '0');

insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, PFDJ00, YPZSL0, CFDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YYTS00, YPYFMC, YYSJ00, YYSJDW, ZB0000, YBLB00, ZFBL00, HJJE00,
                       SFZBY0, CXBZ00, ZCXSL0, JYSL00) values
  (6701, '0000006701', 1001, '阿莫西林胶囊', '0.25g*24粒', 12.00, 10.00, 11.00, 1, '盒', 24, 2, '粒', 'tid', 4, '口服', 4, '天', 1, '7', 1, 12.00, 'N', 'Z', 0, 0),
  (6702, '0000006702', 1101, '板蓝根颗粒', '10g*20袋', 15.00, 12.00, 13.50, 1, '盒', 20, 1, '袋', 'tid', 6, '冲服', 6, '天', 1, '7', 1, 15.00, 'N', 'Z', 0, 0),
  (6711, '0000006711', 1003, '盐酸吗啡注射液', '10mg:1ml', 2.50, 2.00, 2.20, 1, '支', 1, 1, '支', 'st', 1, '肌内注射', 1, '天', 1, '7', 1, 2.50, 'N', 'Z', 0, 0),
  (6721, '0000006721', 1001, '阿莫西林胶囊', '0.25g*24粒', 12.00, 10.00, 11.00, 1, '盒', 24, 2, '粒', 'tid', 4, '口服', 4, '天', 1, '7', 1, 12.00, 'N', 'Z', 0, 0),
  (6722, '0000006722', 1101, '板蓝根颗粒', '10g*20袋', 15.00, 12.00, 13.50, 1, '盒', 20, 1, '袋', 'tid', 6, '冲服', 6, '天', 1, '7', 1, 15.00, 'N', 'Z', 0, 0);

insert into SF_FYMX00 (DJH000, DJID00, BRID00, GHID00, XMBH00, XMMC00, HJJE00, CZYXM0) values
  ('SF0000006701', 1, 50002, 60002, '9999999997', '西药费', 12.00, '收费员'),
  ('SF0000006702', 1, 50002, 60002, '9999999998', '成药费', 15.00, '收费员'),
  ('SF0000006711', 1, 50001, 60001, '9999999997', '西药费', 2.50, '收费员'),
  ('SF0000006721', 1, 50002, 60002, '9999999997', '西药费', 12.00, '收费员'),
  ('SF0000006722', 1, 50002, 60002, '9999999998', '成药费', 15.00, '收费员');

-- The doctor's records of the two he wrote, and their places in the queue.
insert into YS_CFXXB0 (CFLSH0, GHID00, GHH000, BRID00, YSGZH0, KFRQ00, KFSJ00, THBZ00, THYY00) values
  ('0000006701', 60002, 'MZ0000060002', 50002, 2001, to_char(sysdate(), 'yyyymmdd'), '10:20:00', '0', null),
  ('0000006702', 60002, 'MZ0000060002', 50002, 2001, to_char(sysdate(), 'yyyymmdd'), '10:22:00', '0', null);
insert into YF_CFDL00 (CFLSH0, YFBMBH, BRID00, FYDLXH, FYCKBH, PYCKBH, ZT0000, CHECK0, PHBZ00, PHDYCS, DYRQ00, DYSJ00, PYRQ00, PYSJ00, THBZ00) values
  ('0000006701', 401, 50002, 6, '1', '1', '0', 'N', null, 0, null, null, null, null, '0'),
  ('0000006702', 401, 50002, 7, '1', '1', '0', 'N', null, 0, null, null, null, null, '0');
