-- Inpatient prescription dispensing at pharmacy 402: the accounts of 杨三's and 黄四's stays, an entered
-- department-collection prescription of 杨三, a billed narcotic one of 黄四 (two ampoules of morphine) and
-- a conversion entry of 杨三 running from yesterday to next year. 杨三's costs are those before his prescription
-- 0000009301 is charged (634).

insert into ZY_BRZHXX (ZYID00, BRID00, YJJE00, ZFY000, YXQFJE) values
  (70001, 50003, 2000.00, 254.00, 0),
  (70002, 50004, 500.00, 120.00, 0);

insert into YF_ZYCF00 (CFLSH0, YFBMBH, ZYID00, ZYH000, BRID00, BRXM00, XB0000, CSRQ00, CH0000, DQBQ00, DQKS00, SSKS00,
                       YSGZH0, YSXM00, YPDLBH, CFXZ00, CFSRBZ, SFKSLY, CFZT00, CFZJE0, ZYTS00, ZYDJS0, CZY000,
                       SRRQ00, SRSJ00, JZRQ00, JZSJ00, DJH000, FYRQ00, BZMC00, BRDZ00) values
  ('0000008301', 402, 70001, 'ZY000001', 50003, '杨三', '1', '19580103', 'N01', 301, 201, 201,
   2002, '郑医生', '1', '0', '1', 'Y', '0', 1.50, 1, 0, 1011,
   to_char(sysdate(), 'yyyymmdd'), '11:00:00', null, null, null, '20991231',
   null, null),
  ('0000008302', 402, 70002, 'ZY000002', 50004, '黄四', '2', '19701111', 'W01', 302, 202, 201,
   2002, '郑医生', '0', '1', '1', 'N', '1', 50.00, 1, 0, 1011,
   to_char(sysdate(), 'yyyymmdd'), '11:10:00', to_char(sysdate(), 'yyyymmdd'), '11:15:00', 'ZF0000008302', '20991231',
   '术后疼痛', '北京市海淀区四号');

insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, PFDJ00, YPZSL0, CFDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YPYFMC, YYSJ00, YYSJDW, ZB0000, YBLB00, ZFBL00, HJJE00, SFZBY0, CXBZ00, ZCXSL0) values
  (8301, '0000008301', 1101, '板蓝根颗粒', '10g*20袋', 0.75, 0.60, null, 2, '袋', 1, 1, '袋', 'bid', '口服', 1, '天', 1, '7', 1, 1.50, 'N', 'Z', 0),
  (8302, '0000008302', 1003, '盐酸吗啡注射液', '10mg:1ml', 25.00, 20.00, 22.00, 2, '支', 1, 10, 'mg', 'st', '肌注', 1, '天', 1, '7', 1, 50.00, 'N', 'Z', 0);

insert into BM_BRXTB0 (BRID00, QYRQ00, QYSJ00, TZRQ00, TZSJ00) values
  (50003, to_char(sysdate() - 1, 'yyyymmdd'), '00:00:00', to_char(sysdate() + 365, 'yyyymmdd'), '23:59:59');
