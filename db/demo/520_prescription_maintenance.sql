-- Prescription maintenance in the demo (pharmacy 401): 刘一's prescription charged two days ago whose two
-- lines a follow-up of yesterday took over ('+'), the follow-up itself (priced, entered at the pharmacy, one
-- of the two drugs), and a priced prescription of 陈二 two days old for the clean-up. None is of today, so
-- the windows that list today's prescriptions do not show them.

insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSGZH0, YSXM00, SSKS00, GHKS00,
                       YPDLBH, CFXZ00, CFSRBZ, CFZT00, SHBZ00, CFZJE0, ZYTS00, ZYDJS0, BCCFH0,
                       SRRQ00, SRSJ00, JZRQ00, JZSJ00, FYRQ00, FYSJ00, CZY000, FYR000, DJH000, DYCS00) values
  ('XG00000001', 401, 60001, 'MZ0000060001', 50001, '刘一', '1', '19800515', 2001, '吴医生', 101, 101,
   '0', '0', '1', '1', 'Y', 27.00, 1, 0, null,
   to_char(sysdate() - 2, 'yyyymmdd'), '10:00:00', to_char(sysdate() - 2, 'yyyymmdd'), '10:10:00',
   '20991231', null, 1001, null, 'SF0000005201', 0),
  ('XG00000002', 401, 60001, 'MZ0000060001', 50001, '刘一', '1', '19800515', 2001, '吴医生', 101, 101,
   '0', '0', '1', '0', null, 12.00, 1, 0, 'XG00000001',
   to_char(sysdate() - 1, 'yyyymmdd'), '10:30:00', null, null, '20991231', null, 1001, null, null, 0),
  ('XG00000003', 401, 60002, 'MZ0000060002', 50002, '陈二', '2', '19920820', 2001, '吴医生', 102, 102,
   '0', '0', '1', '0', null, 12.00, 1, 0, null,
   to_char(sysdate() - 2, 'yyyymmdd'), '11:00:00', null, null, '20991231', null, 1001, null, null, 0);

insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, PFDJ00, YPZSL0, CFDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YYTS00, YPYFMC, YYSJ00, YYSJDW, ZB0000, YBLB00, ZFBL00, HJJE00,
                       SFZBY0, CXBZ00, ZCXSL0, JYSL00) values
  (52001, 'XG00000001', 1001, '阿莫西林胶囊', '0.25g*24粒', 12.00, 10.00, 11.00, 1, '盒', 24, 2, '粒', 'tid', 4, '口服', 4, '天', 1, '7', 1, 12.00, 'N', '+', 0, 0),
  (52002, 'XG00000001', 1101, '板蓝根颗粒', '10g*20袋', 15.00, 12.00, 13.50, 1, '盒', 20, 1, '袋', 'tid', 6, '冲服', 6, '天', 2, '7', 1, 15.00, 'N', '+', 0, 0),
  (52003, 'XG00000002', 1001, '阿莫西林胶囊', '0.25g*24粒', 12.00, 10.00, 11.00, 1, '盒', 24, 2, '粒', 'tid', 4, '口服', 4, '天', 1, '7', 1, 12.00, 'N', 'Z', 0, 0),
  (52004, 'XG00000003', 1001, '阿莫西林胶囊', '0.25g*24粒', 12.00, 10.00, 11.00, 1, '盒', 24, 2, '粒', 'tid', 4, '口服', 4, '天', 1, '7', 1, 12.00, 'N', 'Z', 0, 0);
