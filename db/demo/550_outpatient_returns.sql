-- Returns in the demo: two dispensed prescriptions of 陈二 (registration 60002) that can come back, one
-- dispensed three days ago (the day limit) and one dispensed today, part paid by the one-card account
-- (the refund of the return), the return reasons and a drug note confirmed before morphine comes back.

insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSGZH0, YSXM00, SSKS00, GHKS00,
                       YPDLBH, CFXZ00, CFSRBZ, CFZT00, SHBZ00, CFZJE0, ZYTS00, ZYDJS0,
                       SRRQ00, SRSJ00, JZRQ00, JZSJ00, FYRQ00, FYSJ00, CZY000, FHR000, FYR000, PFR000, KFPC00,
                       TSYS00, THBZ00, DJH000, DMCFBH, DYCS00) values
  ('0000002801', 401, 60002, 'MZ0000060002', 50002, '陈二', '2', '19920820', 2001, '吴医生', 102, 102,
   '0', '0', '2', '2', 'Y', 24.00, 1, 0,
   to_char(sysdate() - 3, 'yyyymmdd'), '08:30:00', to_char(sysdate() - 3, 'yyyymmdd'), '08:40:00',
   to_char(sysdate() - 3, 'yyyymmdd'), '09:00:00', 2001, 1003, 1002, 1002, 2,
   0, '0', 'SF0000002801', null, 1),
  ('0000002802', 401, 60002, 'MZ0000060002', 50002, '陈二', '2', '19920820', 2001, '吴医生', 102, 102,
   '1', '0', '2', '2', 'Y', 30.00, 1, 0,
   to_char(sysdate(), 'yyyymmdd'), '08:45:00', to_char(sysdate(), 'yyyymmdd'), '08:50:00',
   to_char(sysdate(), 'yyyymmdd'), '09:05:00', 2001, 1003, 1002, 1002, 3,
   0, '0', 'SF0000002802', null, 1);

insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, PFDJ00, YPZSL0, CFDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YYTS00, YPYFMC, YYSJ00, YYSJDW, ZB0000, YBLB00, ZFBL00, HJJE00,
                       SFZBY0, CXBZ00, ZCXSL0, JYSL00) values
  (2801, '0000002801', 1001, '阿莫西林胶囊', '0.25g*24粒', 12.00, 10.00, 11.00, 2, '盒', 24, 2, '粒', 'tid', 8, '口服', 8, '天', 1, '7', 1, 24.00, 'N', 'Z', 0, 0),
  (2802, '0000002802', 1101, '板蓝根颗粒', '10g*20袋', 15.00, 12.00, 13.50, 2, '盒', 20, 1, '袋', 'tid', 13, '冲服', 13, '天', 1, '7', 1, 30.00, 'N', 'Z', 0, 0);

insert into SF_BRFY00 (BRID00, DJH000, JZID00, JE0000) values
  (50002, 'SF0000002801', null, 24.00),
  (50002, 'SF0000002802', null, 30.00);

-- Today's prescription: 20.00 from the one-card account, 10.00 in cash.
insert into SF_DJZFFS (DJH000, DJLX00, BRID00, YKTID0, ZFJE00, MSTZF0) values
  ('SF0000002801', '1', 50002, null, 24.00, 0),
  ('SF0000002802', '2', 50002, 'YKT50002', 20.00, 20.00),
  ('SF0000002802', '1', 50002, null, 10.00, 0);

insert into BM_TYZD00 (ZDMC00, BH0000, NBBH00, MC0000, YXBZ00, XSXH00, PYSM00, WBSM00) values
  ('退回原因', '01', '01', '医生停药', '1', 1, 'YSTY', 'ATWA'),
  ('退回原因', '02', '02', '药品不良反应', '1', 2, 'YPBLFY', 'AKGYR'),
  ('退回原因', '03', '03', '病人拒绝用药', '1', 3, 'BRJJYY', 'UWRSE')
on conflict (ZDMC00, BH0000) do nothing;

insert into YF_YPJCXX (YPNM00, JCLX00, JCXX00) values
  (1003, '3', '盐酸吗啡注射液为麻醉药品,退回时须双人核对并回收空安瓿');

-- The batches their lines were taken from, so a return puts the drugs back there.
insert into YF_DJPCMX (PCMXID, KCDD00, BMBH00, YPNM00, KCLSH0, DJLX00, DJH000, DJMXID, SL0000, SYSL00, CZY000,
                       JZRQ00, JZSJ00) values
  (1, 'YF', 401, 1001, 11, 'MZFY', '0000002801', 2801, -48, 48, 1002, to_char(sysdate() - 3, 'yyyymmdd'), '09:00:00'),
  (2, 'YF', 401, 1101, 4, 'MZFY', '0000002802', 2802, -40, 40, 1002, to_char(sysdate(), 'yyyymmdd'), '09:05:00');
