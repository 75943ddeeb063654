-- Department batch collection: two outpatients whose charged prescriptions 门诊内科 collects at 门诊药房
-- (an ordinary one registered there, an ordinary one registered at 门诊外科 but collected by 门诊内科
-- through LYKS00, a narcotic one), an inpatient prescription 内科 collects at 住院药房, and the collector of
-- 门诊内科: 陈领药, badge KS01, password "ks01" (under the demo's OperatorHashKey), with a right on 101.

insert into BM_YGBM00 (YGBH00, ZWXM00, BMBH00, XKH000, YHKL00, DLMM00, SFZBH0, CZBZ00, PYSM00, WBSM00, YGXZ00) values
  (2011, '陈领药', 101, 'KS01', 'EC5BC592CE3CA9F99DC5300460DA9A10', null, '110101199104040015', 1, 'CLY', null, null);
insert into XT_YHBMQX (YGBH00, BMBH00) values (2011, 101);

insert into BM_BRXXB0 (BRID00, BRBLH0, XM0000, XB0000, CSRQ00, BRZJLX, BRZJBH, YBID00, BRLXXM, LXRSFZ, FBBH00, YBLB00, YBBRLB, BRJTDZ) values
  (50541, 'BL50541', '赵科一', '1', '19750302', '身份证', '110101197503020013', null, null, null, '1', '0', '0', '北京市东城区五四一号'),
  (50542, 'BL50542', '钱科二', '2', '19880709', '身份证', '110101198807090024', null, null, null, '1', '0', '0', '北京市西城区五四二号');

insert into SF_BRXXB0 (GHID00, GHH000, BRID00, BRBLH0, XM0000, XB0000, CSRQ00, FBBH00, LBBH00, YBZXLB, THBZ00,
                       YBGHH0, TSBZBH, GHKS00, GHY000, GHRQ00, GHSJ00, GHYXTS) values
  (60541, 'MZ0000060541', 50541, 'BL50541', '赵科一', '1', '19750302', '1', 0, '0', '0', '0', null, 101, 1001,
   to_char(sysdate(), 'yyyymmdd'), '08:20:00', 3),
  (60542, 'MZ0000060542', 50542, 'BL50542', '钱科二', '2', '19880709', '1', 0, '0', '0', '0', null, 102, 1001,
   to_char(sysdate(), 'yyyymmdd'), '08:25:00', 3);

insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSGZH0, YSXM00, SSKS00, GHKS00,
                       YPDLBH, CFXZ00, CFSRBZ, CFZT00, SHBZ00, CFZJE0, ZYTS00, ZYDJS0,
                       SRRQ00, SRSJ00, JZRQ00, JZSJ00, FYRQ00, CZY000, TSYS00, THBZ00, DJH000, DMCFBH, DYCS00,
                       SFKSLY, LYKS00) values
  -- ordinary, collected by the registration department
  ('0000005401', 401, 60541, 'MZ0000060541', 50541, '赵科一', '1', '19750302', 2001, '吴医生', 101, 101,
   '0', '0', '2', '1', 'Y', 24.00, 1, 0,
   to_char(sysdate(), 'yyyymmdd'), '09:00:00', to_char(sysdate(), 'yyyymmdd'), '09:10:00', '20991231', 2001,
   0, '0', 'SF0000005401', null, 0, 'Y', null),
  -- ordinary, registered at 门诊外科, collected by 门诊内科
  ('0000005402', 401, 60542, 'MZ0000060542', 50542, '钱科二', '2', '19880709', 2001, '吴医生', 102, 102,
   '1', '0', '2', '1', 'Y', 15.00, 1, 0,
   to_char(sysdate(), 'yyyymmdd'), '09:05:00', to_char(sysdate(), 'yyyymmdd'), '09:15:00', '20991231', 2001,
   0, '0', 'SF0000005402', null, 0, 'Y', 101),
  -- narcotic
  ('0000005403', 401, 60541, 'MZ0000060541', 50541, '赵科一', '1', '19750302', 2001, '吴医生', 101, 101,
   '0', '1', '2', '1', 'Y', 2.50, 1, 0,
   to_char(sysdate(), 'yyyymmdd'), '09:08:00', to_char(sysdate(), 'yyyymmdd'), '09:18:00', '20991231', 2001,
   0, '0', 'SF0000005403', 'DM0000005403', 0, 'Y', null);

insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, PFDJ00, YPZSL0, CFDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YYTS00, YPYFMC, YYSJ00, YYSJDW, ZB0000, YBLB00, ZFBL00, HJJE00,
                       SFZBY0, CXBZ00, ZCXSL0, JYSL00) values
  (54001, '0000005401', 1001, '阿莫西林胶囊', '0.25g*24粒', 12.00, 10.00, 11.00, 2, '盒', 24, 2, '粒', 'tid', 8, '口服', 8, '天', 1, '7', 1, 24.00, 'N', 'Z', 0, 0),
  (54002, '0000005402', 1101, '板蓝根颗粒', '10g*20袋', 15.00, 12.00, 13.50, 1, '盒', 20, 1, '袋', 'tid', 6, '冲服', 6, '天', 1, '7', 1, 15.00, 'N', 'Z', 0, 0),
  (54003, '0000005403', 1003, '盐酸吗啡注射液', '10mg:1ml', 2.50, 2.00, 2.20, 1, '支', 1, 1, '支', 'st', 1, '肌内注射', 1, '天', 1, '7', 1, 2.50, 'N', 'Z', 0, 0);

-- 杨三's charged inpatient prescription, collected by 内科 at 住院药房.
insert into YF_ZYCF00 (CFLSH0, YFBMBH, ZYID00, ZYH000, BRID00, BRXM00, XB0000, CSRQ00, CH0000, DQBQ00, DQKS00, SSKS00,
                       YSGZH0, YSXM00, YPDLBH, CFXZ00, CFSRBZ, SFKSLY, LYKS00, CFZT00, CFZJE0, ZYTS00, ZYDJS0, CZY000,
                       SRRQ00, SRSJ00, JZRQ00, JZSJ00, DJH000, FYRQ00) values
  ('0000005411', 402, 70001, 'ZY000001', 50003, '杨三', '1', '19580103', 'N01', 301, 201, 201,
   2002, '郑医生', '0', '0', '3', 'Y', 201, '1', 1.00, 1, 0, 1011,
   to_char(sysdate(), 'yyyymmdd'), '10:30:00', to_char(sysdate(), 'yyyymmdd'), '10:35:00', 'ZF0000005411', '20991231');

insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, PFDJ00, YPZSL0, CFDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YPYFMC, YYSJ00, YYSJDW, ZB0000, YBLB00, ZFBL00, HJJE00, SFZBY0, CXBZ00, ZCXSL0) values
  (54011, '0000005411', 1001, '阿莫西林胶囊', '0.25g*24粒', 0.50, 0.4167, 0.4583, 2, '粒', 1, 1, '粒', 'bid', '口服', 1, '天', 1, '7', 1, 1.00, 'N', 'Z', 0);
