-- The narcotic dispensing window: the person who collects for 刘一, his second charged narcotic
-- prescription (not reviewed yet) and his height and weight at the registration.

update BM_BRXXB0 set BRLXXM = '刘大', LXRSFZ = '110101195501010011' where BRID00 = 50001;

insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSGZH0, YSXM00, SSKS00, GHKS00,
                       YPDLBH, CFXZ00, CFSRBZ, CFZT00, SHBZ00, CFZJE0, ZYTS00, ZYDJS0,
                       SRRQ00, SRSJ00, JZRQ00, JZSJ00, FYRQ00, FYSJ00, CZY000, FHR000, FYR000, PFR000, KFPC00,
                       TSYS00, THBZ00, DJH000, DMCFBH, DYCS00, CFDGS0) values
  ('0000005601', 401, 60001, 'MZ0000060001', 50001, '刘一', '1', '19800515', 2001, '吴医生', 101, 101,
   '0', '1', '1', '1', null, 2.50, 1, 0,
   to_char(sysdate(), 'yyyymmdd'), '09:14:00', to_char(sysdate(), 'yyyymmdd'), '09:24:00', '20991231', null, 1001, null, null, null, null,
   0, '0', 'SF0000005601', null, 0, '1');

insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, PFDJ00, YPZSL0, CFDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YYTS00, YPYFMC, YYSJ00, YYSJDW, ZB0000, YBLB00, ZFBL00, HJJE00,
                       SFZBY0, CXBZ00, ZCXSL0, JYSL00) values
  (5601, '0000005601', 1003, '盐酸吗啡注射液', '10mg:1ml', 2.50, 2.00, 2.20, 1, '支', 1, 1, '支', 'st', 1, '肌内注射', 1, '天', 1, '7', 1, 2.50, 'N', 'Z', 0, 0);

insert into SF_FYMX00 (DJH000, DJID00, BRID00, GHID00, XMBH00, XMMC00, HJJE00, CZYXM0) values
  ('SF0000005601', 1, 50001, 60001, '9999999997', '西药费', 2.50, '收费员');

insert into YS_BRBQB0 (GHID00, BRSG00, BRTZ00) values (60001, '172', '68');
