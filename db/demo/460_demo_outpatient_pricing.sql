-- Outpatient pricing: usages and frequencies with their initials, the drugs' usual dose and frequency,
-- the doctor's prescribing grades, insurance classes of the drugs and the herbal surcharge item.

insert into BM_YPYF00 (YFID00, YPYFMC, YFLB00, PYSM00, WBSM00) values
  ('1', '口服',     '0', 'KF',   null),
  ('2', '静脉滴注', '0', 'JMDZ', null),
  ('3', '肌肉注射', '0', 'JRZS', null),
  ('11', '先煎',     '1', 'XJ',   null),
  ('12', '后下',     '1', 'HX',   null),
  ('13', '包煎',     '1', 'BJ',   null),
  ('21', '水煎服',   '2', 'SJF',  null),
  ('22', '冲服',     '2', 'CF',   null);

update BM_PC0000 set PYSM00 = upper(PCMC00), ZQCD00 = 1, ZQDW00 = '天';

update BM_YD0000 set CYL000 = 2,  PCID00 = 3, YFID00 = 1 where YPNM00 = 1001;
update BM_YD0000 set CYL000 = 1,  PCID00 = 2, YFID00 = 2 where YPNM00 = 1002;
update BM_YD0000 set CYL000 = 1,  PCID00 = 4, YFID00 = 3 where YPNM00 = 1003;
update BM_YD0000 set CYL000 = 1,  PCID00 = 3, YFID00 = 1 where YPNM00 = 1101;
update BM_YD0000 set CYL000 = 15, PCID00 = 1 where YPNM00 in (1201, 1202);

update BM_YGBM00 set MZCFQ0 = '1', DPCFQ0 = '1', JSCFQ0 = '1' where YGBH00 = 2001;

insert into YF_YPYBLB (YPNM00, YBZXLB, YBLB00, ZFBL00) values
  (1001, '1', '4', 0),
  (1002, '1', '5', 0.1),
  (1101, '1', '5', 0.2);

-- The decoction surcharge, priced per dose on herbal prescriptions.
insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, YPSPM0, PYSM00, LBBH00, YLBH00, YKBMBH, LSJ000, GJJ000, PFJ000,
                       JLDW00, ZYFYDW, Z2J000, KCDW00, K2J000, MZFYDW, M2J000, ZJJLDW, ZJJL2J, K2ZJJL, QYRQ00) values
  (1299, 'C0099', '中药附加费', '剂', '中药附加费', 'ZYFJF', '2', 'C01', 501, 2.00, 2.00, 2.00,
   '剂', '剂', 1, '剂', 1, '剂', 1, '剂', 1, 1, '20250101');
insert into YF_YPKCXX (YFBMBH, YPNM00, YKKCSL, ZTBZ00, PDXH00, LSDJ00, ZHL000) values (401, 1299, 99999, '0', 9, 2.00, 1);
insert into YF_PCKCMX (KCLSH0, YFBMBH, YPNM00, LSDJ00, GJDJ00, PFDJ00, YKRKPC, YKKCSL, SFYX00) values
  (31, 401, 1299, 2.00, 2.00, 2.00, 0, 99999, 'Y');

insert into XT_XTCS00 (NAME00, VALUE0, BZ0000) values
  ('YF_ZYFJF_YPNM00', '1299', '中药附加费药品内码'),
  ('YF_CFSFYXLBHK', 'N', '处方是否允许类别混开'),
  ('XT_XYCYTCF', 'Y', '西药成药同处方');
