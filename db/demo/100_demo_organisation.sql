-- Demo hospital: the smallest hospital on which every road of the pharmacy module can run.
-- Dates of documents are taken from the database clock when the demo is loaded, so the lists that
-- show "recent" documents find them.
--
-- Key ids
--   hospital      1 示范医院
--   system        '2' pharmacy system (login mode '0': badge number and password)
--   departments   101 门诊内科, 102 门诊外科 (outpatient, '1')
--                 201 内科, 202 外科 (inpatient clinical, '0')
--                 301 内科病区 (bed prefix N), 302 外科病区 (bed prefix W) (wards, '9')
--                 401 门诊药房 ('2'), 402 住院药房 ('3'), 501 药库 ('6'), 502 物资库 ('c')
--   supplier      9001 示范医药公司
--   staff (badge) 1001 张药师 YF01, 1002 李调剂 YF02, 1003 王复核 YF03 (all 401; 1003 also 402),
--                 1011 赵药师 ZY01, 1012 钱配药 ZY02 (402), 1021 孙库管 YK01 (501), 1031 周物资 WZ01 (502),
--                 2001 吴医生 YS01 (101), 2002 郑医生 YS02 (201), 3001 冯护士 HS01 (301),
--                 1099 陈离职 YF99 (401, cancelled)
--   drugs         1001 阿莫西林胶囊, 1002 注射用头孢呋辛钠, 1003 盐酸吗啡注射液 (western '0'),
--                 1101 板蓝根颗粒 (patent '1'), 1201 黄芪, 1202 当归 (herbal '2'),
--                 1901 一次性注射器 (material '9')
--   patients      50001 刘一 (registration 60001), 50002 陈二 (insured, registration 60002),
--                 50003 杨三 in bed N01 (stay 70001), 50004 黄四 in bed W01 (stay 70002),
--                 50005 周五 discharged from ward 301 (stay 70003)
--   cards         C50001, C50002, C50003 (patients), S1002 (staff card of 1002)
--   prescriptions outpatient (pharmacy 401; document numbers are ten digits, so typing 1 finds
--                 0000000001): 0000000001 state '0', 0000000002 '1', 0000000003 '2', 0000000004 '3',
--                 0000000005 '4', 0000000006 '1' herbal, 0000000007 '1' narcotic;
--                 inpatient (pharmacy 402): 0000000001 state '1'
--   ward requests YPQLPC 1 to 4 (pharmacy 402; 4 is the discharged patient's)
--   stock docs    stock-outs 0000000001 loss, 0000000002 borrow slip, 0000000003 return to the store;
--                 stock-in 0000000001; requisition 0000000001; store receipts 0000000001 and 0000000002
--                 (purchases), 0000000003 (the return); price change 0000000001; deposit slip 1;
--                 stock count 1

insert into XT_YYXX00 (YYID00, YYMC00, YYJC00, YJHTBZ, SSHTBZ) values (1, '示范医院', '示范', null, null);

insert into XT_YYXT00 (XTDM00, XTMC00, DLFS00, MMXSF0) values ('2', '药房管理系统', '0', '0');

insert into BM_BMBM00 (BMBH00, BMMC00, BH0000, YYID00, BMXZ00, FLAG00, CZBZ00, FYBZ00, SFYX00, PYSM00, WBSM00, PXXH00, CHQZ00) values
  (101, '门诊内科', '101', 1, '1', '1', 1, '0', '1', 'MZNK', null, 1, null),
  (102, '门诊外科', '102', 1, '1', '1', 1, '0', '1', 'MZWK', null, 2, null),
  (201, '内科',     '201', 1, '0', '1', 1, '0', '1', 'NK',   null,   3, null),
  (202, '外科',     '202', 1, '0', '1', 1, '0', '1', 'WK',   null,   4, null),
  (301, '内科病区', '301', 1, '9', '1', 1, '0', '1', 'NKBQ', null, 5, 'N'),
  (302, '外科病区', '302', 1, '9', '1', 1, '0', '1', 'WKBQ', null, 6, 'W'),
  (401, '门诊药房', '401', 1, '2', '1', 1, '0', '1', 'MZYF', null, 7, null),
  (402, '住院药房', '402', 1, '3', '1', 1, '0', '1', 'ZYYF', null, 8, null),
  (501, '药库',     '501', 1, '6', '1', 1, '0', '1', 'YK',   null,   9, null),
  (502, '物资库',   '502', 1, 'c', '1', 1, '0', '1', 'WZK',  null,   10, null);

-- Each staff member's password is his badge (YF01 / YF01), set once the site's keys are there
-- (900_demo_passwords.sql).
insert into BM_YGBM00 (YGBH00, ZWXM00, BMBH00, XKH000, YHKL00, DLMM00, SFZBH0, CZBZ00, PYSM00, WBSM00, YGXZ00) values
  (1001, '张药师', 401, 'YF01', null, null, '110101198001010011', 1, 'ZYS', null, null),
  (1002, '李调剂', 401, 'YF02', null, null, '110101198502020022', 1, 'LTJ', null, null),
  (1003, '王复核', 401, 'YF03', null, null, '110101199003030033', 1, 'WFH', null, null),
  (1011, '赵药师', 402, 'ZY01', null, null, '110101198104040044', 1, 'ZYS', null, null),
  (1012, '钱配药', 402, 'ZY02', null, null, '110101198605050055', 1, 'QPY', null, null),
  (1021, '孙库管', 501, 'YK01', null, null, '110101197906060066', 1, 'SKG', null, null),
  (1031, '周物资', 502, 'WZ01', null, null, '110101198807070077', 1, 'ZWZ', null, null),
  (2001, '吴医生', 101, 'YS01', null, null, '110101197508080088', 1, 'WYS', null, '1'),
  (2002, '郑医生', 201, 'YS02', null, null, '110101197609090099', 1, 'ZYS', null, '1'),
  (3001, '冯护士', 301, 'HS01', null, null, '110101199210100010', 1, 'FHS', null, null),
  (1099, '陈离职', 401, 'YF99', null, null, '110101198311110021', 2, 'CLZ', null, null);

-- Departments each pharmacy staff member may act for (the cancelled one keeps his row: his
-- state alone must refuse him).
insert into XT_YHBMQX (YGBH00, BMBH00) values
  (1001, 401), (1002, 401), (1003, 401), (1003, 402),
  (1011, 402), (1012, 402), (1021, 501), (1031, 502), (1099, 401);

-- One user group of pharmacists holding the pharmacy system's modules.
insert into XT_XTMK00 (XTDM00, MKDM00, MKMC00, MKNBMC, BZ0000) values
  ('2', '2E1', '门诊处方发药', 'ACT_YF_MZCFFY', '1'),
  ('2', '2E3', '病人转换', null, '1');
insert into XT_YHZB00 (YGBH00, ZBDM00) values (1001, 'YFYS'), (1003, 'YFYS'), (1011, 'YFYS');
insert into XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) values ('2', 'YFYS', '2E1'), ('2', 'YFYS', '2E3');
