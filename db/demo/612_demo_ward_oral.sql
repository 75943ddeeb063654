-- Ward oral dispensing: the dispensing machine's interface codes of the two oral drugs (its order files
-- stay off, "YK_QYNBFJK" 'N', as shipped), and a third inpatient, 吴六 in bed N03 of ward 301, with
-- today's unreviewed long-term oral requests to the inpatient pharmacy 402. Another demo file adds the
-- same patient rows; every insert skips rows already there.

update BM_YD0000 set JKBH00 = 'JK6201' where YPNM00 = 1001;
update BM_YD0000 set JKBH00 = 'JK6202' where YPNM00 = 1101;

insert into XT_XTCS00 (NAME00, VALUE0, BZ0000) values
  ('YK_QYNBFJK', 'N', '启用摆药机接口文件')
on conflict do nothing;

insert into BM_BRXXB0 (BRID00, BRBLH0, XM0000, XB0000, CSRQ00) values
  (50006, 'BL50006', '吴六', '1', '19500101')
on conflict do nothing;

insert into ZY_BRXXB0 (ZYID00, ZYH000, MRN000, BRID00, BRXM00, XM0000, XB0000, CSRQ00, FBBH00, DQBQ00, DQKS00, RYCWH0,
                       RYZD00, ZZYS00, SXYS00, SXYSXM, BRZT00, RYRQ00, RYSJ00, CYRQ00, CYSJ00, CYDJRQ, CYDJSJ, YBKH00) values
  (70004, 'ZY000004', 'MRN50006', 50006, '吴六', '吴六', '1', '19500101', '1', 301, 201, 'N03',
   '肺炎', 2002, 2002, '郑医生', '2', to_char(sysdate() - 2, 'yyyymmdd'), '09:00:00', null, null, null, null, '0')
on conflict do nothing;

insert into BM_CWK000 (CH0000, BQBMBH, ZYID00) values ('N03', 301, 70004)
on conflict do nothing;

insert into BQ_YPYZ00 (YZID00, ZYID00, BQBMBH, QYRQ00, QYSJ00, ZDMC00, SFR000, SFRQ00, SFSJ00) values
  (7001, 70004, 301, to_char(sysdate(), 'yyyymmdd'), '08:00:00', '肺炎', null, '20991231', null),
  (7002, 70004, 301, to_char(sysdate(), 'yyyymmdd'), '08:00:00', '肺炎', null, '20991231', null)
on conflict do nothing;

insert into BQ_YPYZMX (YZMXID, YZID00, YPNM00, YPMC00, MCSL00, JLDW00, PCMC00, YZNR01, YZCLLB, QYRQ00, TZRQ00) values
  (7001, 7001, 1001, '阿莫西林胶囊', 2, '粒', 'tid', '阿莫西林胶囊 0.5g tid 口服', null, to_char(sysdate(), 'yyyymmdd'), null),
  (7002, 7002, 1101, '板蓝根颗粒', 1, '袋', 'tid', '板蓝根颗粒 10g tid 冲服', null, to_char(sysdate(), 'yyyymmdd'), null)
on conflict do nothing;

insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, SSKS00, YFBMBH, YZID00, YZMXID, TQDJH0,
                       YYRQ00, CLBZ00, YZXZ00, YSGZH0, YPNM00, YPMC00, YPGG00, YPDLBH, LSDJ00, YPZSL0, QLDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YPYFMC, HZBZ00, HJJE00, ZFJE00, QLZT00, CXBZ00, THBZ00, FYBZ00,
                       SHR000, SHRQ00, SHSJ00, SHBZ00, SRRQ00, SRSJ00, JZRQ00, JZSJ00, CZY000) values
  (7001, 70004, 'ZY000004', '吴六', 'N03', 301, 201, 201, 402, 7001, 7001, 7001,
   to_char(sysdate(), 'yyyymmdd'), '0', '0', 2002, 1001, '阿莫西林胶囊', '0.25g*24粒', '0', 0.50, 6, '粒', 1,
   2, '粒', 'tid', '口服', 1, 3.00, 3.00, '1', 'Z', '0', '0',
   null, '20991231', null, '0', to_char(sysdate(), 'yyyymmdd'), '08:05:00', to_char(sysdate(), 'yyyymmdd'), '08:10:00', 3001),
  (7002, 70004, 'ZY000004', '吴六', 'N03', 301, 201, 201, 402, 7002, 7002, 7002,
   to_char(sysdate(), 'yyyymmdd'), '0', '0', 2002, 1101, '板蓝根颗粒', '10g*20袋', '1', 0.75, 3, '袋', 1,
   1, '袋', 'tid', '冲服', 1, 2.25, 2.25, '1', 'Z', '0', '0',
   null, '20991231', null, '0', to_char(sysdate(), 'yyyymmdd'), '08:05:00', to_char(sysdate(), 'yyyymmdd'), '08:10:00', 3001)
on conflict do nothing;
