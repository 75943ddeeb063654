-- Two more windows of pharmacy 401 and three more prescriptions prepared and waiting to be called, so that
-- four queue rows of the pharmacy are in state '2' (with 0000000006 of the prescription demo).
insert into BM_CKBM00 (CKBH00, CKMC00, YFBMBH) values (2, '2号窗口', 401), (3, '3号窗口', 401);

insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSGZH0, YSXM00, SSKS00, GHKS00,
                       YPDLBH, CFXZ00, CFSRBZ, CFZT00, SHBZ00, CFZJE0, ZYTS00, ZYDJS0,
                       SRRQ00, SRSJ00, JZRQ00, JZSJ00, FYRQ00, FYSJ00, CZY000, DYCS00) values
  ('0000001231', 401, 60001, 'MZ0000060001', 50001, '刘一', '1', '19800515', 2001, '吴医生', 101, 101,
   '0', '0', '2', '1', 'Y', 24.00, 1, 0, to_char(sysdate(), 'yyyymmdd'), '09:30:00',
   to_char(sysdate(), 'yyyymmdd'), '09:35:00', '20991231', null, 2001, 0),
  ('0000001232', 401, 60002, 'MZ0000060002', 50002, '陈二', '2', '19920820', 2001, '吴医生', 102, 102,
   '0', '0', '2', '1', 'Y', 12.00, 1, 0, to_char(sysdate(), 'yyyymmdd'), '09:32:00',
   to_char(sysdate(), 'yyyymmdd'), '09:36:00', '20991231', null, 2001, 0),
  ('0000001233', 401, 60001, 'MZ0000060001', 50001, '刘一', '1', '19800515', 2001, '吴医生', 101, 101,
   '0', '0', '2', '1', 'Y', 15.00, 1, 0, to_char(sysdate(), 'yyyymmdd'), '09:34:00',
   to_char(sysdate(), 'yyyymmdd'), '09:37:00', '20991231', null, 2001, 0);

insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, PFDJ00, YPZSL0, CFDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YYTS00, YPYFMC, YYSJ00, YYSJDW, ZB0000, YBLB00, ZFBL00, HJJE00,
                       SFZBY0, CXBZ00, ZCXSL0, JYSL00, PSLBID) values
  (1231, '0000001231', 1001, '阿莫西林胶囊', '0.25g*24粒', 12.00, 10.00, 11.00, 2, '盒', 24, 2, '粒', 'tid', 8, '口服', 8, '天', 1, '7', 1, 24.00, 'N', 'Z', 0, 0, 1),
  (1232, '0000001232', 1001, '阿莫西林胶囊', '0.25g*24粒', 12.00, 10.00, 11.00, 1, '盒', 24, 2, '粒', 'tid', 4, '口服', 4, '天', 1, '5', 0.1, 12.00, 'N', 'Z', 0, 0, null),
  (1233, '0000001233', 1101, '板蓝根颗粒', '10g*20袋', 15.00, 12.00, 13.50, 1, '盒', 20, 1, '袋', 'tid', 6, '冲服', 6, '天', 1, '7', 1, 15.00, 'N', 'Z', 0, 0, null);

insert into YF_CFDL00 (CFLSH0, YFBMBH, BRID00, FYDLXH, FYCKBH, PYCKBH, ZT0000, CHECK0, PHDYCS, DYRQ00, DYSJ00, PYRQ00, PYSJ00, THBZ00) values
  ('0000001231', 401, 50001, 3, '1', '1', '2', 'N', 1, to_char(sysdate(), 'yyyymmdd'), '09:38:00',
   to_char(sysdate(), 'yyyymmdd'), '09:42:00', '0'),
  ('0000001232', 401, 50002, 4, '2', '1', '2', 'N', 1, to_char(sysdate(), 'yyyymmdd'), '09:39:00',
   to_char(sysdate(), 'yyyymmdd'), '09:44:00', '0'),
  ('0000001233', 401, 50001, 5, '2', '1', '2', 'N', 1, to_char(sysdate(), 'yyyymmdd'), '09:40:00',
   to_char(sysdate(), 'yyyymmdd'), '09:46:00', '0');
