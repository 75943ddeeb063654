-- The second check and walk-in dispensing: a charged walk-in prescription of pharmacy 401 (no patient)
-- paid at the desk under receipt 515001, and two of 陈二's prescriptions dispensed today by 李调剂 and not
-- checked yet: an ordinary one and a refunded return of it.

insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSGZH0, YSXM00, SSKS00, GHKS00,
                       YPDLBH, CFXZ00, CFSRBZ, CFZT00, SHBZ00, CFZJE0, ZYTS00, ZYDJS0,
                       SRRQ00, SRSJ00, JZRQ00, JZSJ00, FYRQ00, FYSJ00, CZY000, FHR000, FYR000, PFR000, KFPC00,
                       TSYS00, THBZ00, DJH000, BCCFH0, DYCS00) values
  -- walk-in, charged, waiting to be dispensed
  ('0000515001', 401, null, null, null, '散客', '1', null, 2001, '吴医生', 101, 101,
   '0', '0', '1', '1', 'Y', 24.00, 1, 0,
   to_char(sysdate(), 'yyyymmdd'), '10:00:00', to_char(sysdate(), 'yyyymmdd'), '10:05:00', '20991231', null, 1001, null, null, null, null,
   0, '0', 'SF0000515001', null, 0),
  -- dispensed, no checker
  ('0000515002', 401, 60002, 'MZ0000060002', 50002, '陈二', '2', '19920820', 2001, '吴医生', 102, 102,
   '0', '0', '2', '2', 'Y', 12.00, 1, 0,
   to_char(sysdate(), 'yyyymmdd'), '10:10:00', to_char(sysdate(), 'yyyymmdd'), '10:15:00', to_char(sysdate(), 'yyyymmdd'), '10:20:00',
   2001, null, 1002, 1002, null,
   0, '0', 'SF0000515002', null, 1),
  -- its return, refunded, no checker
  ('0000515003', 401, 60002, 'MZ0000060002', 50002, '陈二', '2', '19920820', 2001, '吴医生', 102, 102,
   '0', '0', '2', '6', 'Y', -12.00, 1, 0,
   to_char(sysdate(), 'yyyymmdd'), '10:40:00', to_char(sysdate(), 'yyyymmdd'), '10:45:00', to_char(sysdate(), 'yyyymmdd'), '10:50:00',
   2001, null, 1002, null, null,
   0, '0', 'SF0000515003', '0000515002', 0);

insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, PFDJ00, YPZSL0, CFDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YYTS00, YPYFMC, YYSJ00, YYSJDW, ZB0000, YBLB00, ZFBL00, HJJE00,
                       SFZBY0, CXBZ00, ZCXSL0, JYSL00) values
  (51501, '0000515001', 1001, '阿莫西林胶囊', '0.25g*24粒', 12.00, 10.00, 11.00, 2, '盒', 24, 2, '粒', 'tid', 8, '口服', 8, '天', 1, '7', 1, 24.00, 'N', 'Z', 0, 0),
  (51502, '0000515002', 1001, '阿莫西林胶囊', '0.25g*24粒', 12.00, 10.00, 11.00, 1, '盒', 24, 2, '粒', 'tid', 4, '口服', 4, '天', 1, '7', 1, 12.00, 'N', 'Z', 0, 0),
  (51503, '0000515003', 1001, '阿莫西林胶囊', '0.25g*24粒', 12.00, 10.00, 11.00, -1, '盒', 24, 2, '粒', 'tid', 4, '口服', 4, '天', 1, '7', 1, -12.00, 'N', 'Z', 0, 0);

-- The desk's settlement of the walk-in prescription's charge document.
insert into SF_JZB000 (JZID00, PJH000, BRID00, JZRQ00, JE0000, CZYXM0) values
  (515001, '515001', null, to_char(sysdate(), 'yyyymmdd'), 24.00, '收费员');
insert into SF_BRFY00 (BRID00, DJH000, JZID00, JE0000) values
  (null, 'SF0000515001', 515001, 24.00);
