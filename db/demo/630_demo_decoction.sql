-- The decoction room of pharmacy 402: a decoction operator (badge 12, scanned as "Y12"), six dispensed
-- outpatient herbal prescriptions with decoction doses whose records stand at each step, and the record of
-- an inpatient herbal order of ward 301 split to wards 301 and 302, checked and ready for delivery (the
-- order's request lines stay out of the ward demo). Dispensed and charged yesterday afternoon, so the
-- receipt list from yesterday to today holds them.

insert into BM_YGBM00 (YGBH00, ZWXM00, BMBH00, XKH000, YHKL00, DLMM00, SFZBH0, CZBZ00, PYSM00, WBSM00, YGXZ00) values
  (1041, '孔煎药', 402, '12', null, null, null, 1, 'KJY', null, '4'),
  (1042, '曹煎药', 402, '13', null, null, null, 1, 'CJY', null, '4');
insert into XT_YHBMQX (YGBH00, BMBH00) values (1041, 402), (1042, 402);

insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSGZH0, YSXM00, SSKS00, GHKS00,
                       YPDLBH, CFXZ00, CFSRBZ, CFZT00, SHBZ00, CFZJE0, ZYTS00, ZYDJS0, ZYMRCS, ZYSFJJ,
                       SRRQ00, SRSJ00, JZRQ00, JZSJ00, FYRQ00, FYSJ00, CZY000, FYR000, CFBDCS)
select '000000630' || n, 402, 60001, 'MZ0000060001', 50001, '刘一', '1', '19800515', 2001, '吴医生', 101, 101,
       '2', '0', '2', '2', 'Y', 42.00, 3, 3, 2, 'N',
       to_char(sysdate() - 1, 'yyyymmdd'), '13:30:00', to_char(sysdate() - 1, 'yyyymmdd'), '13:40:00',
       to_char(sysdate() - 1, 'yyyymmdd'), '14:00:00', 2001, 1012, 1
  from generate_series(1, 6) n;

insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, PFDJ00, YPZSL0, CFDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YYTS00, YPYFMC, YYSJ00, YYSJDW, ZB0000, YBLB00, ZFBL00, HJJE00,
                       SFZBY0, CXBZ00, ZCXSL0, JYSL00)
select 6300 + 2 * n + h, '000000630' || n, 1201 + h, case h when 0 then '黄芪' else '当归' end, '饮片', 0.70, 0.50, 0.60,
       30, 'g', 1, 10, 'g', 'bid', 3, '水煎服', 3, '天', 1, '7', 1, 21.00, 'N', 'Z', 0, 0
  from generate_series(1, 6) n, generate_series(0, 1) h;

-- 6301 waits for the receipt, 6302 received, 6303 soaked, 6304 first decoction, 6305 second decoction,
-- 6306 checked.
insert into YF_JYXXB0 (JYDH00, TXM000, MZZYBZ, CFLSH0, YFBMBH, YYRQ00, GHH000, BRID00, BRXM00, XB0000, CSRQ00,
                       BQBMBH, ZYDJS0, ZYSFJJ, FYRQ00, FYSJ00, KDJFRQ, KDJFSJ, DJSFZT, PFRQ00, PFSJ00, PFCZY0,
                       LYRQ00, LYSJ00, LYCZY0, JPKSRQ, JPKSSJ, JYRQ00, JYKSSJ, JYCZY0, ECJYRQ, ECJYSJ,
                       SYRQ00, SYSJ00, SYCZY0, MZFYXH, DYCS00)
select 6300 + n, '00000000630' || n, '0', '000000630' || n, 402, to_char(sysdate(), 'yyyymmdd'),
       'MZ0000060001', 50001, '刘一', '1', '19800515', 101, 3, 'N',
       to_char(sysdate() - 1, 'yyyymmdd'), '14:00:00', to_char(sysdate() - 1, 'yyyymmdd'), '15:00:00', '1',
       to_char(sysdate() - 1, 'yyyymmdd'), '15:10:00', 1012,
       case when n >= 2 then to_char(sysdate() - 1, 'yyyymmdd') else '20991231' end,
       case when n >= 2 then '15:30:00' end, case when n >= 2 then 1041 end,
       case when n >= 3 then to_char(sysdate() - 1, 'yyyymmdd') else '20991231' end, case when n >= 3 then '15:40:00' end,
       case when n >= 4 then to_char(sysdate() - 1, 'yyyymmdd') else '20991231' end, case when n >= 4 then '16:20:00' end,
       case when n >= 4 then 1041 end,
       case when n >= 5 then to_char(sysdate() - 1, 'yyyymmdd') else '20991231' end, case when n >= 5 then '17:00:00' end,
       case when n >= 6 then to_char(sysdate() - 1, 'yyyymmdd') else '20991231' end, case when n >= 6 then '17:40:00' end,
       case when n >= 6 then 1041 end, n, 0
  from generate_series(1, 6) n;

-- The inpatient order 630001 of 杨三 (ward 301), split to wards 301 and 302.
insert into BQ_YZCFMX (ID0000, YZID00, BQBMBH) values (63001, 630001, 301), (63002, 630001, 302);

insert into YF_JYXXB0 (JYDH00, TXM000, MZZYBZ, CFLSH0, YFBMBH, YYRQ00, BRID00, BRXM00, XB0000, CSRQ00, BQBMBH, CH0000,
                       ZYDJS0, FYRQ00, FYSJ00, KDJFRQ, KDJFSJ, DJSFZT, PFRQ00, PFSJ00, PFCZY0, LYRQ00, LYSJ00, LYCZY0,
                       JPKSRQ, JPKSSJ, JYRQ00, JYKSSJ, JYCZY0, ECJYRQ, ECJYSJ, SYRQ00, SYSJ00, SYCZY0, MZFYXH, DYCS00)
values (6307, '10630001', '1', '630001', 402, to_char(sysdate(), 'yyyymmdd'), 50003, '杨三', '1', '19580103', 301, 'N01',
        3, to_char(sysdate() - 1, 'yyyymmdd'), '14:00:00', to_char(sysdate() - 1, 'yyyymmdd'), '15:00:00', '1',
        to_char(sysdate() - 1, 'yyyymmdd'), '15:10:00', 1012, to_char(sysdate() - 1, 'yyyymmdd'), '15:30:00', 1041,
        to_char(sysdate() - 1, 'yyyymmdd'), '15:40:00', to_char(sysdate() - 1, 'yyyymmdd'), '16:20:00', 1041,
        to_char(sysdate() - 1, 'yyyymmdd'), '17:00:00', to_char(sysdate() - 1, 'yyyymmdd'), '17:40:00', 1041, 7, 0);

insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, YXBZ00, LBBZ00, XSXH00) values
  ('中药代煎_需要全送病区部门', '402', '0', '1', '0', 1),
  ('代煎当天不送药原因', '01', '病人要求次日送', '1', '0', 1),
  ('代煎当天不送药原因', '02', '病区无人接收', '1', '0', 2),
  ('代煎当天不送药原因', '03', '煎药未完成', '1', '0', 3),
  ('代煎标签药品名称', '01', '中药代煎液', '1', '0', 1),
  ('代煎标签药品名称', '02', '中药外洗液', '1', '0', 2);
