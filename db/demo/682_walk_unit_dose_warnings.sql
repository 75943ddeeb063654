-- 冯七 in bed W05 of ward 302 (away from the unit-dose road of ward 301), with today's reviewed long-term
-- requests to the inpatient pharmacy 402: an amoxicillin line the drug-use screening warned red about (level 2,
-- kept as 3) and an herbal order of 黄芪 decocted for three doses.

insert into BM_BRXXB0 (BRID00, BRBLH0, XM0000, XB0000, CSRQ00) values
  (50682, 'BL50682', '冯七', '1', '19480808')
on conflict do nothing;

insert into ZY_BRXXB0 (ZYID00, ZYH000, MRN000, BRID00, BRXM00, XM0000, XB0000, CSRQ00, FBBH00, DQBQ00, DQKS00, RYCWH0,
                       RYZD00, ZZYS00, SXYS00, SXYSXM, BRZT00, RYRQ00, RYSJ00, CYRQ00, CYSJ00, CYDJRQ, CYDJSJ, YBKH00) values
  (70682, 'ZY000682', 'MRN50682', 50682, '冯七', '冯七', '1', '19480808', '1', 302, 202, 'W05',
   '慢性支气管炎', 2002, 2002, '郑医生', '2', to_char(sysdate() - 3, 'yyyymmdd'), '10:00:00', null, null, null, null, '0')
on conflict do nothing;

insert into BM_CWK000 (CH0000, BQBMBH, ZYID00) values ('W05', 302, 70682)
on conflict do nothing;

insert into BQ_YPYZ00 (YZID00, ZYID00, BQBMBH, QYRQ00, QYSJ00, ZDMC00, SFR000, SFRQ00, SFSJ00) values
  (6821, 70682, 302, to_char(sysdate(), 'yyyymmdd'), '08:00:00', '慢性支气管炎', 1011, to_char(sysdate(), 'yyyymmdd'), '08:20:00'),
  (6822, 70682, 302, to_char(sysdate(), 'yyyymmdd'), '08:00:00', '慢性支气管炎', 1011, to_char(sysdate(), 'yyyymmdd'), '08:20:00')
on conflict do nothing;

insert into BQ_YPYZMX (YZMXID, YZID00, YPNM00, YPMC00, MCSL00, JLDW00, PCMC00, YZNR01, YZCLLB, QYRQ00, TZRQ00) values
  (6821, 6821, 1001, '阿莫西林胶囊', 2, '粒', 'tid', '阿莫西林胶囊 0.5g tid 口服', null, to_char(sysdate(), 'yyyymmdd'), null),
  (6822, 6822, 1201, '黄芪', 10, 'g', 'bid', '黄芪 10g 代煎 3贴', null, to_char(sysdate(), 'yyyymmdd'), null)
on conflict do nothing;

insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, SSKS00, YFBMBH, YZID00, YZMXID, TQDJH0,
                       YYRQ00, CLBZ00, YZXZ00, YSGZH0, YPNM00, YPMC00, YPGG00, YPDLBH, LSDJ00, YPZSL0, QLDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YPYFMC, HZBZ00, ZYTS00, ZYDJS0, HJJE00, ZFJE00, QLZT00, CXBZ00, THBZ00,
                       FYBZ00, TSYS00, SHR000, SHRQ00, SHSJ00, SHBZ00, SRRQ00, SRSJ00, JZRQ00, JZSJ00, CZY000) values
  (6821, 70682, 'ZY000682', '冯七', 'W05', 302, 202, 202, 402, 6821, 6821, 6821,
   to_char(sysdate(), 'yyyymmdd'), '0', '0', 2002, 1001, '阿莫西林胶囊', '0.25g*24粒', '0', 0.50, 6, '粒', 1,
   2, '粒', 'tid', '口服', 1, null, 0, 3.00, 3.00, '1', 'Z', '0', '0', 3,
   1011, to_char(sysdate(), 'yyyymmdd'), '08:30:00', '1', to_char(sysdate(), 'yyyymmdd'), '08:05:00',
   to_char(sysdate(), 'yyyymmdd'), '08:10:00', 3001),
  (6822, 70682, 'ZY000682', '冯七', 'W05', 302, 202, 202, 402, 6822, 6822, 6822,
   to_char(sysdate(), 'yyyymmdd'), '0', '0', 2002, 1201, '黄芪', '饮片', '2', 0.05, 60, 'g', 1,
   10, 'g', 'bid', '代煎', 1, 3, 3, 3.00, 3.00, '1', 'Z', '0', '0', null,
   1011, to_char(sysdate(), 'yyyymmdd'), '08:30:00', '1', to_char(sysdate(), 'yyyymmdd'), '08:05:00',
   to_char(sysdate(), 'yyyymmdd'), '08:10:00', 3001)
on conflict do nothing;
