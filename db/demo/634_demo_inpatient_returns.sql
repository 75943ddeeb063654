-- Inpatient returns and cards at pharmacy 402: 杨三's dispensed prescription 0000009301 (six tablets of
-- 甲钴胺片, two of them returned since, and three of the special drug 特定测试针), an applied special-drug
-- card of 黄四's stay and an approved narcotic card of 黄四 (card number MZK9302).

insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, YPSPM0, PYSM00, LBBH00, YKBMBH, LSJ000, GJJ000, PFJ000,
                       JLDW00, ZYFYDW, Z2J000, KCDW00, K2J000, MZFYDW, M2J000, ZJJLDW, ZJJL2J, K2ZJJL,
                       MZDJ00, DPDJ00, FSDJ00, SJDJ00, QYRQ00, SFTDYP) values
  (9301, 'T9301', '甲钴胺片', '0.5mg*20片', '甲钴胺片', 'JGAP', '0', 501, 1.50, 1.20, 1.30,
   '片', '片', 1, '片', 1, '片', 1, '片', 1, 1, '0', '0', '0', 0, '20250101', '0'),
  (9302, 'T9302', '特定测试针', '1ml:100mg', '特定测试针', 'TDCSZ', '0', 501, 30.00, 25.00, 27.00,
   '支', '支', 1, '支', 1, '支', 1, '支', 1, 1, '0', '0', '0', 0, '20250101', '1');

insert into YF_YPKCXX (YFBMBH, YPNM00, YKKCSL, ZTBZ00, GZDJ00, KCXX00, KCSX00, BZKCSL, QWM000, PDXH00, LSDJ00, ZHL000) values
  (402, 9301, 500, '0', '0', 50, 1000, 500, 'R-01', 9301, 1.50, 1),
  (402, 9302, 100, '0', '0', 10, 200, 100, 'R-02', 9302, 30.00, 1);
insert into YF_PCKCMX (KCLSH0, YFBMBH, YPNM00, SCPH00, YPSXRQ, LSDJ00, GJDJ00, PFDJ00, YKRKPC, YKKCSL, SFYX00) values
  (9301, 402, 9301, 'J2501', '20280630', 1.50, 1.20, 1.30, 0, 500, 'Y'),
  (9302, 402, 9302, 'T2501', '20280630', 30.00, 25.00, 27.00, 0, 100, 'Y');

insert into YF_ZYCF00 (CFLSH0, YFBMBH, ZYID00, ZYH000, BRID00, BRXM00, XB0000, CSRQ00, CH0000, DQBQ00, DQKS00, SSKS00,
                       YSGZH0, YSXM00, YPDLBH, CFXZ00, CFSRBZ, SFKSLY, CFZT00, CFZJE0, ZYTS00, ZYDJS0, CZY000,
                       SRRQ00, SRSJ00, JZRQ00, JZSJ00, DJH000, FHR000) values
  ('0000009301', 402, 70001, 'ZY000001', 50003, '杨三', '1', '19580103', 'N01', 301, 201, 201,
   2002, '郑医生', '0', '0', '1', 'N', '0', 99.00, 1, 0, 1011,
   to_char(sysdate(), 'yyyymmdd'), '08:30:00', null, null, null, 1011);
insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, PFDJ00, YPZSL0, CFDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YPYFMC, YYSJ00, YYSJDW, ZB0000, YBLB00, ZFBL00, HJJE00, SFZBY0, CXBZ00,
                       ZCXSL0, BCCXSL) values
  (9301, '0000009301', 9301, '甲钴胺片', '0.5mg*20片', 1.50, 1.20, 1.30, 6, '片', 1, 0.5, 'mg', 'tid', '口服', 2, '天',
   1, '7', 1, 9.00, 'N', 'Z', 0, 0),
  (9302, '0000009301', 9302, '特定测试针', '1ml:100mg', 30.00, 25.00, 27.00, 3, '支', 1, 100, 'mg', 'qd', '肌注', 3, '天',
   2, '7', 1, 90.00, 'N', 'Z', 0, 0);

-- Charged to the stay and dispensed by its dispensing; two tablets came back since on the return 0000009302,
-- completed by its review, which puts them back into the batch and refunds them to the stay.
call SP_YF_ZYCFCL('0000009301', '2', 402, 1011, 0);
insert into YF_ZYCF00 (CFLSH0, YFBMBH, ZYID00, ZYH000, BRID00, BRXM00, XB0000, CSRQ00, CH0000, DQBQ00, DQKS00, SSKS00,
                       YSGZH0, YSXM00, YPDLBH, CFXZ00, CFSRBZ, SFKSLY, CFZT00, CFZJE0, BCCFH0, ZYTS00, ZYDJS0, CZY000,
                       SRRQ00, SRSJ00, JZRQ00, JZSJ00, FYRQ00, FYSJ00, FYR000, FHR000) values
  ('0000009302', 402, 70001, 'ZY000001', 50003, '杨三', '1', '19580103', 'N01', 301, 201, 201,
   2002, '郑医生', '0', '0', '1', 'N', '0', -3.00, '0000009301', 1, 0, 1011,
   to_char(sysdate(), 'yyyymmdd'), '09:00:00', to_char(sysdate(), 'yyyymmdd'), '09:10:00',
   to_char(sysdate(), 'yyyymmdd'), '09:10:00', 1011, 1011);
insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, PFDJ00, YPZSL0, CFDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YPYFMC, YYSJ00, YYSJDW, ZB0000, YBLB00, ZFBL00, HJJE00, SFZBY0, CXBZ00,
                       ZCXSL0, BCCXSL, BCCFID) values
  (9303, '0000009302', 9301, '甲钴胺片', '0.5mg*20片', 1.50, 1.20, 1.30, -2, '片', 1, 0.5, 'mg', 'tid', '口服', 2, '天',
   1, '7', 1, -3.00, 'N', '-', 0, 0, 9301);
call SP_YF_ZYCFTYSH('0000009302', 1011, null, 402);

insert into YF_BRYPGL (BRYPID, KFBMBH, BRID00, ZYID00, MZZYBZ, BRXM00, BRXB00, BRCSRQ, BRBLH0, BRSFZH, KPBZ00, MZKH00,
                       KPZT00, SQKSBH, SQYSBH, KSRQ00, JSRQ00, ZDMC00, ZMR000, ZMDW00, BKYGBH, SHYGBH, SHRQ00, SHSJ00) values
  (9301, 402, 50004, 70002, '1', '黄四', '女', '19701111', 'BL50004', '110101197011110040', '2', null,
   '0', 202, 2002, to_char(sysdate(), 'yyyymmdd'), to_char(sysdate() + 30, 'yyyymmdd'), '术后疼痛', null, null,
   1011, null, null, null),
  (9302, 402, 50004, null, '0', '黄四', '女', '19701111', 'BL50004', '110101197011110040', '1', 'MZK9302',
   '1', 202, 2002, to_char(sysdate() - 10, 'yyyymmdd'), to_char(sysdate() + 20, 'yyyymmdd'), '癌痛', '郑医生', '本院',
   1011, 1011, to_char(sysdate(), 'yyyymmdd'), '08:00:00');
insert into YF_BRTDYP (TDYPID, BRYPID, YPLB00, YPNM00, YPMC00, YPGG00, MAXJL0, MAXPC0, MAXZL0, MAXTS0, DW0000, ZHL000,
                       SPH000, ZHZXRQ) values
  (9301, 9301, '0', 9302, '特定测试针', '1ml:100mg', 100, null, 10, 30, '支', 1, null,
   to_char(sysdate() + 30, 'yyyymmdd')),
  (9302, 9302, '2', -2, null, null, 10, null, 20, 30, null, null, 'SP9302', to_char(sysdate() + 20, 'yyyymmdd')),
  (9303, 9302, '0', 1003, '盐酸吗啡注射液', '10mg:1ml', 10, null, 20, 20, '支', 1, 'SP9302',
   to_char(sysdate() + 20, 'yyyymmdd'));
