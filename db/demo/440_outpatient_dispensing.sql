-- The outpatient dispensing window: a second outpatient pharmacy for herbal drugs with its pharmacist,
-- the dispensing window of the demo workstation (Login.ini MZPY CKBH_FY / CKBH_PY = 1), 刘一's account
-- and allergies, and his herbal prescriptions there: one waiting, one dispensed yesterday.

insert into BM_BMBM00 (BMBH00, BMMC00, BH0000, YYID00, BMXZ00, FLAG00, CZBZ00, FYBZ00, SFYX00, PYSM00, WBSM00, PXXH00, CHQZ00) values
  (403, '门诊中药房', '403', 1, '2', '1', 1, '0', '1', 'MZZYF', null, 11, null);

insert into BM_YGBM00 (YGBH00, ZWXM00, BMBH00, XKH000, YHKL00, DLMM00, SFZBH0, CZBZ00, PYSM00, WBSM00, YGXZ00) values
  (1004, '何中药', 403, 'YF04', null, null, '110101198612120032', 1, 'HZY', null, null);
insert into XT_YHBMQX (YGBH00, BMBH00) values (1004, 403);

insert into YF_YPKCXX (YFBMBH, YPNM00, YKKCSL, ZTBZ00, GZDJ00, KCXX00, KCSX00, BZKCSL, QWM000, PDXH00, LSDJ00, ZHL000) values
  (403, 1201, 8000, '0', '0', 1000, 10000, 8000, 'Z-01', 1, 80.00, 1000),
  (403, 1202, 6000, '0', '0', 1000, 10000, 6000, 'Z-02', 2, 120.00, 1000);
insert into YF_PCKCMX (KCLSH0, YFBMBH, YPNM00, SCPH00, YPSXRQ, LSDJ00, GJDJ00, PFDJ00, YKRKPC, YKKCSL, SFYX00) values
  (21, 403, 1201, 'H2401', '20270228', 80.00, 60.00, 70.00, 5, 8000, 'Y'),
  (22, 403, 1202, 'D2401', '20270228', 120.00, 90.00, 105.00, 6, 6000, 'Y');

insert into BM_CKBM00 (CKBH00, CKMC00, YFBMBH, SFYX00) values (1, '1号窗口', 401, '1');

insert into BM_PS0000 (PSID00, PSMC00) values (1, '皮试'), (2, '自备');

-- 刘一: 10.00 in his cash account.
insert into SF_BRZHXX (BRID00, JFLBID, XJYE00) values (50001, '1', 10.00);

insert into YS_MZBLWS (GHH000, GHID00, BRID00, YWGM00, FYWGM0) values
  ('MZ0000060001', 60001, 50001, '青霉素', '花粉');

insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSGZH0, YSXM00, SSKS00, GHKS00,
                       YPDLBH, CFXZ00, CFSRBZ, CFZT00, SHBZ00, CFZJE0, ZYTS00, ZYDJS0,
                       SRRQ00, SRSJ00, JZRQ00, JZSJ00, FYRQ00, FYSJ00, CZY000, FHR000, FYR000, PFR000, KFPC00,
                       TSYS00, THBZ00, DJH000, DMCFBH, DYCS00, SFKSLY) values
  -- billed, waiting in the herbal pharmacy
  ('0000000008', 403, 60001, 'MZ0000060001', 50001, '刘一', '1', '19800515', 2001, '吴医生', 101, 101,
   '2', '0', '2', '1', 'Y', 7.20, 3, 0,
   to_char(sysdate(), 'yyyymmdd'), '09:30:00', to_char(sysdate(), 'yyyymmdd'), '09:40:00', '20991231', null, 2001, null, null, null, null,
   0, '0', 'SF0000000008', null, 0, 'N'),
  -- dispensed there yesterday
  ('0000000009', 403, 60001, 'MZ0000060001', 50001, '刘一', '1', '19800515', 2001, '吴医生', 101, 101,
   '2', '0', '2', '2', 'Y', 5.40, 3, 0,
   to_char(sysdate() - interval '1 day', 'yyyymmdd'), '10:00:00', to_char(sysdate() - interval '1 day', 'yyyymmdd'), '10:10:00',
   to_char(sysdate() - interval '1 day', 'yyyymmdd'), '10:30:00', 2001, null, 1004, 1004, 1,
   0, '0', 'SF0000000009', null, 1, 'N');

insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, PFDJ00, YPZSL0, CFDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YYTS00, YPYFMC, YYSJ00, YYSJDW, ZB0000, YBLB00, ZFBL00, HJJE00,
                       SFZBY0, CXBZ00, ZCXSL0, JYSL00) values
  (40, '0000000008', 1201, '黄芪', '饮片', 0.08, 0.06, 0.07, 90, 'g', 1, 30, 'g', 'bid', 3, '水煎服', 3, '天', 1, '7', 1, 7.20, 'N', 'Z', 0, 0),
  (41, '0000000009', 1202, '当归', '饮片', 0.12, 0.09, 0.105, 45, 'g', 1, 15, 'g', 'bid', 3, '水煎服', 3, '天', 1, '7', 1, 5.40, 'N', 'Z', 0, 0);
