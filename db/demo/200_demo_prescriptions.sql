-- Outpatient prescriptions of pharmacy 401 in each state, the dispensing queue and one inpatient
-- prescription of pharmacy 402. Line prices are per line unit CFDW00; totals are the line sums.

insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSGZH0, YSXM00, SSKS00, GHKS00,
                       YPDLBH, CFXZ00, CFSRBZ, CFZT00, SHBZ00, CFZJE0, ZYTS00, ZYDJS0,
                       SRRQ00, SRSJ00, JZRQ00, JZSJ00, FYRQ00, FYSJ00, CZY000, FHR000, FYR000, PFR000, KFPC00,
                       TSYS00, THBZ00, DJH000, DMCFBH, DYCS00) values
  -- priced, waiting for the patient to pay
  ('0000000001', 401, 60001, 'MZ0000060001', 50001, '刘一', '1', '19800515', 2001, '吴医生', 101, 101,
   '0', '0', '2', '0', 'Y', 12.00, 1, 0,
   to_char(sysdate(), 'yyyymmdd'), '09:00:00', null, null, '20991231', null, 2001, null, null, null, null,
   0, '0', null, null, 0),
  -- billed, waiting to be dispensed
  ('0000000002', 401, 60001, 'MZ0000060001', 50001, '刘一', '1', '19800515', 2001, '吴医生', 101, 101,
   '0', '0', '2', '1', 'Y', 54.00, 1, 0,
   to_char(sysdate(), 'yyyymmdd'), '09:05:00', to_char(sysdate(), 'yyyymmdd'), '09:20:00', '20991231', null, 2001, null, null, null, null,
   0, '0', 'SF0000000001', null, 0),
  -- dispensed
  ('0000000003', 401, 60002, 'MZ0000060002', 50002, '陈二', '2', '19920820', 2001, '吴医生', 102, 102,
   '0', '0', '2', '2', 'Y', 12.00, 1, 0,
   to_char(sysdate(), 'yyyymmdd'), '08:50:00', to_char(sysdate(), 'yyyymmdd'), '09:00:00', to_char(sysdate(), 'yyyymmdd'), '09:30:00',
   2001, 1003, 1002, 1002, 1,
   0, '0', 'SF0000000002', null, 1),
  -- void
  ('0000000004', 401, 60002, 'MZ0000060002', 50002, '陈二', '2', '19920820', 2001, '吴医生', 102, 102,
   '1', '0', '2', '3', 'N', 15.00, 1, 0,
   to_char(sysdate(), 'yyyymmdd'), '08:55:00', null, null, '20991231', null, 2001, null, null, null, null,
   0, '0', null, null, 0),
  -- awaiting the pharmacist's review
  ('0000000005', 401, 60001, 'MZ0000060001', 50001, '刘一', '1', '19800515', 2001, '吴医生', 101, 101,
   '0', '0', '2', '4', null, 12.00, 1, 0,
   to_char(sysdate(), 'yyyymmdd'), '09:10:00', null, null, '20991231', null, 2001, null, null, null, null,
   0, '0', null, null, 0),
  -- billed herbal prescription, three doses, prepared and waiting to be called
  ('0000000006', 401, 60002, 'MZ0000060002', 50002, '陈二', '2', '19920820', 2001, '吴医生', 102, 102,
   '2', '0', '2', '1', 'Y', 12.60, 3, 0,
   to_char(sysdate(), 'yyyymmdd'), '09:15:00', to_char(sysdate(), 'yyyymmdd'), '09:25:00', '20991231', null, 2001, null, null, null, null,
   0, '0', 'SF0000000003', null, 0),
  -- billed narcotic prescription
  ('0000000007', 401, 60001, 'MZ0000060001', 50001, '刘一', '1', '19800515', 2001, '吴医生', 101, 101,
   '0', '1', '1', '1', 'Y', 5.00, 1, 0,
   to_char(sysdate(), 'yyyymmdd'), '09:12:00', to_char(sysdate(), 'yyyymmdd'), '09:22:00', '20991231', null, 1001, null, null, null, null,
   0, '0', 'SF0000000004', 'DM0000000001', 0);

insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, PFDJ00, YPZSL0, CFDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YYTS00, YPYFMC, YYSJ00, YYSJDW, ZB0000, YBLB00, ZFBL00, HJJE00,
                       SFZBY0, CXBZ00, ZCXSL0, JYSL00) values
  (1,  '0000000001', 1001, '阿莫西林胶囊', '0.25g*24粒', 12.00, 10.00, 11.00, 1, '盒', 24, 2, '粒', 'tid', 4, '口服', 4, '天', 1, '7', 1, 12.00, 'N', 'Z', 0, 0),
  (2,  '0000000002', 1001, '阿莫西林胶囊', '0.25g*24粒', 12.00, 10.00, 11.00, 2, '盒', 24, 2, '粒', 'tid', 8, '口服', 8, '天', 1, '7', 1, 24.00, 'N', 'Z', 0, 0),
  (3,  '0000000002', 1101, '板蓝根颗粒', '10g*20袋', 15.00, 12.00, 13.50, 2, '盒', 20, 1, '袋', 'tid', 13, '冲服', 13, '天', 2, '7', 1, 30.00, 'N', 'Z', 0, 0),
  (4,  '0000000003', 1001, '阿莫西林胶囊', '0.25g*24粒', 12.00, 10.00, 11.00, 1, '盒', 24, 2, '粒', 'tid', 4, '口服', 4, '天', 1, '7', 1, 12.00, 'N', 'Z', 0, 0),
  (5,  '0000000004', 1101, '板蓝根颗粒', '10g*20袋', 15.00, 12.00, 13.50, 1, '盒', 20, 1, '袋', 'tid', 6, '冲服', 6, '天', 1, '7', 1, 15.00, 'N', 'Z', 0, 0),
  (6,  '0000000005', 1001, '阿莫西林胶囊', '0.25g*24粒', 12.00, 10.00, 11.00, 1, '盒', 24, 2, '粒', 'tid', 4, '口服', 4, '天', 1, '7', 1, 12.00, 'N', 'Z', 0, 0),
  -- herbal lines: CSL000 grams per dose, YPZSL0 grams for all three doses
  (7,  '0000000006', 1201, '黄芪', '饮片', 0.08, 0.06, 0.07, 90, 'g', 1, 30, 'g', 'bid', 3, '水煎服', 3, '天', 1, '7', 1, 7.20, 'N', 'Z', 0, 0),
  (8,  '0000000006', 1202, '当归', '饮片', 0.12, 0.09, 0.105, 45, 'g', 1, 15, 'g', 'bid', 3, '水煎服', 3, '天', 1, '7', 1, 5.40, 'N', 'Z', 0, 0),
  (9,  '0000000007', 1003, '盐酸吗啡注射液', '10mg:1ml', 2.50, 2.00, 2.20, 2, '支', 1, 1, '支', 'st', 1, '肌内注射', 1, '天', 1, '7', 1, 5.00, 'N', 'Z', 0, 0);

-- Queue: the billed prescription waits, the herbal one is prepared and waits to be called.
insert into YF_CFDL00 (CFLSH0, YFBMBH, BRID00, FYDLXH, FYCKBH, PYCKBH, ZT0000, CHECK0, PHBZ00, PHDYCS, DYRQ00, DYSJ00, PYRQ00, PYSJ00, THBZ00) values
  ('0000000002', 401, 50001, 1, '1', '1', '0', 'N', null, 0, null, null, null, null, '0'),
  ('0000000006', 401, 50002, 2, '1', '1', '2', 'N', null, 1, to_char(sysdate(), 'yyyymmdd'), '09:26:00',
   to_char(sysdate(), 'yyyymmdd'), '09:40:00', '0');

insert into YF_ZYCF00 (CFLSH0, YFBMBH, ZYID00, ZYH000, BRID00, BRXM00, XB0000, CSRQ00, CH0000, DQBQ00, DQKS00, SSKS00,
                       YSGZH0, YSXM00, YPDLBH, CFXZ00, CFSRBZ, SFKSLY, CFZT00, CFZJE0, ZYTS00, ZYDJS0, CZY000,
                       SRRQ00, SRSJ00, JZRQ00, JZSJ00, DJH000, FYRQ00) values
  ('0000000001', 402, 70001, 'ZY000001', 50003, '杨三', '1', '19580103', 'N01', 301, 201, 201,
   2002, '郑医生', '0', '0', '1', 'N', '1', 3.00, 1, 0, 1011,
   to_char(sysdate(), 'yyyymmdd'), '10:00:00', to_char(sysdate(), 'yyyymmdd'), '10:05:00', 'ZF0000000001', '20991231');

insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, PFDJ00, YPZSL0, CFDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YPYFMC, YYSJ00, YYSJDW, ZB0000, YBLB00, ZFBL00, HJJE00, SFZBY0, CXBZ00, ZCXSL0) values
  (1, '0000000001', 1001, '阿莫西林胶囊', '0.25g*24粒', 0.50, 0.4167, 0.4583, 6, '粒', 1, 2, '粒', 'tid', '口服', 1, '天', 1, '7', 1, 3.00, 'N', 'Z', 0);
