-- Decoction prescriptions of pharmacy 402 for the automatic print and the compounding confirmation: four
-- dispensed outpatient herbal prescriptions of 刘一 with decoction doses, dispensed ten minutes before the
-- demo was loaded. 0000006401 and 0000006402 are not printed yet; 0000006403 is printed and compounded;
-- 0000006404 is printed and already received by the decoction room. Each has its decoction record.

insert into XT_XTCS00 (NAME00, VALUE0, BZ0000) values
  ('YF_DJZYCFDYSXSJJG', '30', '代煎处方打印刷新时间间隔(秒)')
on conflict do nothing;

insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSGZH0, YSXM00, SSKS00, GHKS00,
                       YPDLBH, CFXZ00, CFSRBZ, CFZT00, SHBZ00, CFZJE0, ZYTS00, ZYDJS0, ZYMRCS, ZYSFJJ,
                       SRRQ00, SRSJ00, JZRQ00, JZSJ00, FYRQ00, FYSJ00, CZY000, FYR000, CFBDCS, CFDGS0)
select '000000640' || n, 402, 60001, 'MZ0000060001', 50001, '刘一', '1', '19800515', 2001, '吴医生', 101, 101,
       '2', '0', '2', '2', 'Y', 42.00, 3, 3, 2, case n when 2 then 'Y' else 'N' end,
       to_char(sysdate() - interval '40 minutes', 'yyyymmdd'), to_char(sysdate() - interval '40 minutes', 'hh24:mi:ss'),
       to_char(sysdate() - interval '20 minutes', 'yyyymmdd'), to_char(sysdate() - interval '20 minutes', 'hh24:mi:ss'),
       to_char(sysdate() - interval '10 minutes', 'yyyymmdd'), to_char(sysdate() - interval '10 minutes', 'hh24:mi:ss'),
       2001, 1012, case when n >= 3 then 1 end, '0'
  from generate_series(1, 4) n
on conflict do nothing;

insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, PFDJ00, YPZSL0, CFDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YYTS00, YPYFMC, YYSJ00, YYSJDW, ZB0000, YBLB00, ZFBL00, HJJE00,
                       SFZBY0, CXBZ00, ZCXSL0, JYSL00)
select 6400 + 2 * n + h, '000000640' || n, 1201 + h, case h when 0 then '黄芪' else '当归' end, '饮片', 0.70, 0.50, 0.60,
       30, 'g', 1, 10, 'g', 'bid', 3, '水煎服', 3, '天', 1, '7', 1, 21.00, 'N', 'Z', 0, 0
  from generate_series(1, 4) n, generate_series(0, 1) h
on conflict do nothing;

-- 6401 and 6402 wait for their print and the compounding; 6403 is compounded by 1012; 6404 was received by 1041.
insert into YF_JYXXB0 (JYDH00, TXM000, MZZYBZ, CFLSH0, YFBMBH, YYRQ00, GHH000, BRID00, BRXM00, XB0000, CSRQ00,
                       BQBMBH, ZYDJS0, ZYSFJJ, FYRQ00, FYSJ00, DJSFZT, PFRQ00, PFSJ00, PFCZY0,
                       LYRQ00, LYSJ00, LYCZY0, QYRQ00, QYSJ00, MZFYXH, DYCS00)
select 6400 + n, '00000000640' || n, '0', '000000640' || n, 402, to_char(sysdate(), 'yyyymmdd'),
       'MZ0000060001', 50001, '刘一', '1', '19800515', 101, 3, case n when 2 then 'Y' else 'N' end,
       to_char(sysdate() - interval '10 minutes', 'yyyymmdd'), to_char(sysdate() - interval '10 minutes', 'hh24:mi:ss'),
       '1',
       case when n = 3 then to_char(sysdate() - interval '5 minutes', 'yyyymmdd') else '20991231' end,
       case when n = 3 then to_char(sysdate() - interval '5 minutes', 'hh24:mi:ss') end,
       case when n = 3 then 1012 end,
       case when n = 4 then to_char(sysdate() - interval '5 minutes', 'yyyymmdd') else '20991231' end,
       case when n = 4 then to_char(sysdate() - interval '5 minutes', 'hh24:mi:ss') end,
       case when n = 4 then 1041 end,
       to_char(sysdate() + interval '1 day', 'yyyymmdd'), lpad(to_char(8 + n), 2, '0') || ':00:00', 6400 + n, 0
  from generate_series(1, 4) n
on conflict do nothing;
