-- Circulated prescriptions: two of the outpatient pharmacy (one new, one pre-checked), one of the
-- inpatient pharmacy that the outpatient pharmacy never lists; the pharmacist's title and platform code,
-- the identity-document kinds and the insurance restriction of amoxicillin.

insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSGZH0, YSXM00, SSKS00, GHKS00,
                       YPDLBH, CFXZ00, CFSRBZ, CFZT00, SHBZ00, CFZJE0, ZYTS00, ZYDJS0,
                       SRRQ00, SRSJ00, JZRQ00, JZSJ00, FYRQ00, CZY000, DYCS00, WGCFBZ) values
  ('LZ00000001', 401, 60002, 'MZ0000060002', 50002, '陈二', '2', '19920820', 2001, '吴医生', 102, 102,
   '0', '0', '2', '0', 'Y', 24.00, 1, 0,
   to_char(sysdate(), 'yyyymmdd'), '10:00:00', null, null, '20991231', 2001, 0, '2'),
  ('LZ00000002', 401, 60001, 'MZ0000060001', 50001, '刘一', '1', '19800515', 2001, '吴医生', 101, 101,
   '0', '0', '2', '0', 'Y', 15.00, 1, 0,
   to_char(sysdate(), 'yyyymmdd'), '10:05:00', null, null, '20991231', 2001, 0, '2'),
  ('LZ00000003', 402, 60001, 'MZ0000060001', 50001, '刘一', '1', '19800515', 2001, '吴医生', 101, 101,
   '0', '0', '2', '0', 'Y', 12.00, 1, 0,
   to_char(sysdate(), 'yyyymmdd'), '10:10:00', null, null, '20991231', 2001, 0, '2');

insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, PFDJ00, YPZSL0, CFDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YYTS00, YPYFMC, YYSJ00, YYSJDW, ZB0000, YBLB00, ZFBL00, HJJE00,
                       SFZBY0, CXBZ00, ZCXSL0, JYSL00) values
  (4901, 'LZ00000001', 1001, '阿莫西林胶囊', '0.25g*24粒', 12.00, 10.00, 11.00, 2, '盒', 24, 2, '粒', 'tid', 8, '口服', 8, '天', 1, '4', 1, 24.00, 'N', 'Z', 0, 0),
  (4902, 'LZ00000002', 1101, '板蓝根颗粒', '10g*20袋', 15.00, 12.00, 13.50, 1, '盒', 20, 1, '袋', 'tid', 6, '冲服', 6, '天', 1, '7', 1, 15.00, 'N', 'Z', 0, 0),
  (4903, 'LZ00000003', 1001, '阿莫西林胶囊', '0.25g*24粒', 12.00, 10.00, 11.00, 1, '盒', 24, 2, '粒', 'tid', 4, '口服', 4, '天', 1, '4', 1, 12.00, 'N', 'Z', 0, 0);

insert into YF_MZLZCF (CFLSH0, CFZTBZ, YHSCRQ, YHSCSJ, YHSCRY, SFRQ00, SFSJ00, SFRY00, CJRQ00, CJSJ00) values
  ('LZ00000002', '1', to_char(sysdate(), 'yyyymmdd'), '10:20:00', 1001, to_char(sysdate(), 'yyyymmdd'), '10:20:00', 1001,
   to_char(sysdate(), 'yyyymmdd'), '10:05:00');

insert into BM_TYZD00 (ZDMC00, BH0000, NBBH00, MC0000, BZ0000, YXBZ00, XSXH00) values
  ('员工信息_专业技术职称', '1', '1', '主任药师', '251', '1', 1),
  ('员工信息_专业技术职称', '2', '2', '副主任药师', '252', '1', 2),
  ('员工信息_专业技术职称', '3', '3', '主管药师', '253', '1', 3),
  ('员工信息_专业技术职称', '4', '4', '药师', '254', '1', 4);

update BM_YGBM00 set ZYJSZC = '3', YBYGDM = 'YS3501000001' where YGBH00 = 1001;

insert into BM_YBSFDY (SFXMID, YBXMBH, YBZXLB, SFYP00) values (1001, 'XJ01CAA040E001', '1', 'Y');
insert into BM_YBSFXM (XMBH00, YBZXLB, XMMC00, BZ0000) values
  ('XJ01CAA040E001', '1', '阿莫西林胶囊', '限有细菌感染证据的患者');
