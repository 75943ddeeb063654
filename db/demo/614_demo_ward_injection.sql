-- Ward injection dispensing: a large infusion (氯化钠注射液) kept by the inpatient pharmacy 402, and
-- today's reviewed injection requests of 吴六 for it and for 注射用头孢呋辛钠 (杨三's comes with the ward
-- requests).

insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, YPTYM0, YPSPM0, PYSM00, LBBH00, YLBH00, JXBH00, YPCZFL,
                       SCCJBH, GHDWNM, YKBMBH, LSJ000, GJJ000, PFJ000,
                       JLDW00, ZYFYDW, Z2J000, KCDW00, K2J000, MZFYDW, M2J000, ZJJLDW, ZJJL2J, K2ZJJL,
                       MZDJ00, DPDJ00, FSDJ00, WZDJ00, SJDJ00, DXSYBZ, PDXH00, QYRQ00, TZRQ00) values
  (8201, 'X8201', '氯化钠注射液', '0.9%:250ml', '氯化钠', '生理盐水', 'LHNZSY', '0', 'A02', '02', null,
   'SC002', 9001, 501, 150.00, 120.00, 135.00,
   '瓶', '瓶', 1, '箱', 30, '瓶', 1, '瓶', 1, 30,
   '0', '0', '0', '0', 0, '1', 8201, '20250101', null)
on conflict do nothing;

insert into YF_YPKCXX (YFBMBH, YPNM00, YKKCSL, ZTBZ00, GZDJ00, KCXX00, KCSX00, BZKCSL, QWM000, PDXH00, LSDJ00, ZHL000) values
  (402, 8201, 300, '0', '0', 30, 600, 300, 'D-01', 8201, 150.00, 30)
on conflict do nothing;
insert into YF_PCKCMX (KCLSH0, YFBMBH, YPNM00, SCPH00, YPSXRQ, LSDJ00, GJDJ00, PFDJ00, YKRKPC, YKKCSL, SFYX00) values
  (8201, 402, 8201, 'N2501', '20271231', 150.00, 120.00, 135.00, 0, 300, 'Y')
on conflict do nothing;

insert into BQ_YPYZ00 (YZID00, ZYID00, BQBMBH, QYRQ00, QYSJ00, ZDMC00, SFR000, SFRQ00, SFSJ00) values
  (8201, 70004, 301, to_char(sysdate(), 'yyyymmdd'), '08:30:00', '肺炎', 1011, to_char(sysdate(), 'yyyymmdd'), '08:40:00'),
  (8202, 70004, 301, to_char(sysdate(), 'yyyymmdd'), '08:30:00', '肺炎', 1011, to_char(sysdate(), 'yyyymmdd'), '08:40:00')
on conflict do nothing;
insert into BQ_YPYZMX (YZMXID, YZID00, YPNM00, YPMC00, MCSL00, JLDW00, PCMC00, YZNR01, YZCLLB, QYRQ00, TZRQ00) values
  (8201, 8201, 1002, '注射用头孢呋辛钠', 1, '支', 'bid', '注射用头孢呋辛钠 0.75g bid 静滴', null, to_char(sysdate(), 'yyyymmdd'), null),
  (8202, 8202, 8201, '氯化钠注射液', 1, '瓶', 'qd', '氯化钠注射液 250ml qd 静滴', null, to_char(sysdate(), 'yyyymmdd'), null)
on conflict do nothing;

insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, SSKS00, YFBMBH, YZID00, YZMXID, TQDJH0,
                       YYRQ00, CLBZ00, YZXZ00, YSGZH0, YPNM00, YPMC00, YPGG00, YPDLBH, LSDJ00, YPZSL0, QLDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YPYFMC, HZBZ00, HJJE00, ZFJE00, QLZT00, CXBZ00, THBZ00, FYBZ00,
                       SHR000, SHRQ00, SHSJ00, SHBZ00, SRRQ00, SRSJ00, JZRQ00, JZSJ00, CZY000) values
  (8201, 70004, 'ZY000004', '吴六', 'N03', 301, 201, 201, 402, 8201, 8201, 8201,
   to_char(sysdate(), 'yyyymmdd'), '0', '0', 2002, 1002, '注射用头孢呋辛钠', '0.75g', '0', 8.50, 2, '支', 1,
   1, '支', 'bid', '静滴', 0, 17.00, 17.00, '1', 'Z', '0', '0',
   1011, to_char(sysdate(), 'yyyymmdd'), '08:45:00', '1', to_char(sysdate(), 'yyyymmdd'), '08:35:00', to_char(sysdate(), 'yyyymmdd'), '08:40:00', 3001),
  (8202, 70004, 'ZY000004', '吴六', 'N03', 301, 201, 201, 402, 8202, 8202, 8202,
   to_char(sysdate(), 'yyyymmdd'), '0', '0', 2002, 8201, '氯化钠注射液', '0.9%:250ml', '0', 5.00, 1, '瓶', 1,
   250, 'ml', 'qd', '静滴', 0, 5.00, 5.00, '1', 'Z', '0', '0',
   1011, to_char(sysdate(), 'yyyymmdd'), '08:45:00', '1', to_char(sysdate(), 'yyyymmdd'), '08:35:00', to_char(sysdate(), 'yyyymmdd'), '08:40:00', 3001)
on conflict do nothing;
