-- Department collection at the outpatient pharmacy 401: 陈二's prescriptions collected for 门诊外科 (102),
-- two charged (the second leaves a box deposited for 门诊外科) and one dispensed today; the pharmacists'
-- group may list open collection prescriptions without a date limit (right '2ao').

insert into XT_XTMK00 (XTDM00, MKDM00, MKMC00, MKNBMC, BZ0000) values
  ('2', '2ao', '科室领药不限日期', null, '1');
insert into XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) values ('2', 'YFYS', '2ao');

insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSGZH0, YSXM00, SSKS00, GHKS00,
                       YPDLBH, CFXZ00, CFSRBZ, CFZT00, SHBZ00, CFZJE0, ZYTS00, ZYDJS0,
                       SRRQ00, SRSJ00, JZRQ00, JZSJ00, FYRQ00, FYSJ00, CZY000, FHR000, FYR000, PFR000, KFPC00,
                       TSYS00, THBZ00, DJH000, DYCS00, SFKSLY, LYKS00, PSZT00) values
  ('0000005301', 401, 60002, 'MZ0000060002', 50002, '陈二', '2', '19920820', 2001, '吴医生', 102, 102,
   '0', '0', '2', '1', 'Y', 12.00, 1, 0,
   to_char(sysdate(), 'yyyymmdd'), '10:00:00', to_char(sysdate(), 'yyyymmdd'), '10:10:00', '20991231', null,
   2001, null, null, null, null, 0, '0', null, 0, 'Y', 102, '0'),
  ('0000005302', 401, 60002, 'MZ0000060002', 50002, '陈二', '2', '19920820', 2001, '吴医生', 102, 102,
   '0', '0', '2', '1', 'Y', 24.00, 1, 0,
   to_char(sysdate(), 'yyyymmdd'), '10:05:00', to_char(sysdate(), 'yyyymmdd'), '10:12:00', '20991231', null,
   2001, null, null, null, null, 0, '0', null, 0, 'Y', 102, '0'),
  ('0000005303', 401, 60002, 'MZ0000060002', 50002, '陈二', '2', '19920820', 2001, '吴医生', 102, 102,
   '0', '0', '2', '2', 'Y', 12.00, 1, 0,
   to_char(sysdate(), 'yyyymmdd'), '08:40:00', to_char(sysdate(), 'yyyymmdd'), '08:45:00',
   to_char(sysdate(), 'yyyymmdd'), '09:00:00', 2001, 1003, 1001, 1002, null, 0, '0', null, 1, 'Y', 102, '0');

insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, PFDJ00, YPZSL0, CFDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YYTS00, YPYFMC, YYSJ00, YYSJDW, ZB0000, YBLB00, ZFBL00, HJJE00,
                       SFZBY0, CXBZ00, ZCXSL0, JYSL00, JYKS00) values
  (5301, '0000005301', 1001, '阿莫西林胶囊', '0.25g*24粒', 12.00, 10.00, 11.00, 1, '盒', 24, 2, '粒', 'tid', 4, '口服', 4, '天', 1, '7', 1, 12.00, 'N', 'Z', 0, 0, null),
  (5302, '0000005302', 1001, '阿莫西林胶囊', '0.25g*24粒', 12.00, 10.00, 11.00, 2, '盒', 24, 2, '粒', 'tid', 8, '口服', 8, '天', 1, '7', 1, 24.00, 'N', 'Z', 0, 1, 102),
  (5303, '0000005303', 1001, '阿莫西林胶囊', '0.25g*24粒', 12.00, 10.00, 11.00, 1, '盒', 24, 2, '粒', 'tid', 4, '口服', 4, '天', 1, '7', 1, 12.00, 'N', 'Z', 0, 0, null);

insert into BM_YPBM00 (YPNM00, BMMC00) values (1001, '阿莫仙'), (1001, '羟氨苄青霉素');
