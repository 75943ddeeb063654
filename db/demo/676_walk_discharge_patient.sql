-- 王七 (stay 76701, bed N07 of ward 301): his discharge is registered this morning and his discharge
-- medication waits at the inpatient pharmacy 402, reviewed: 阿莫西林胶囊 and 黄芪 decocted for three doses,
-- whose decoction fee was charged on the service order 76721 (item 9801, the site's decoction fee item).

insert into BM_BRXXB0 (BRID00, BRBLH0, XM0000, XB0000, CSRQ00) values
  (76701, 'BL76701', '王七', '1', '19580506');

insert into ZY_BRXXB0 (ZYID00, ZYH000, MRN000, BRID00, BRXM00, XM0000, XB0000, CSRQ00, FBBH00, DQBQ00, DQKS00, RYCWH0,
                       RYZD00, ZZYS00, SXYS00, SXYSXM, BRZT00, RYRQ00, RYSJ00, CYRQ00, CYSJ00, CYDJRQ, CYDJSJ, YBKH00) values
  (76701, 'ZY076701', 'MRN76701', 76701, '王七', '王七', '1', '19580506', '1', 301, 201, 'N07',
   '肺炎', 2002, 2002, '郑医生', '2', to_char(sysdate() - 6, 'yyyymmdd'), '09:00:00', null, null,
   to_char(sysdate(), 'yyyymmdd'), '08:00:00', '0');

insert into BM_CWK000 (CH0000, BQBMBH, ZYID00) values ('N07', 301, 76701);

insert into BQ_YPYZ00 (YZID00, ZYID00, BQBMBH, QYRQ00, QYSJ00, ZDMC00, SFR000, SFRQ00, SFSJ00) values
  (76711, 76701, 301, to_char(sysdate(), 'yyyymmdd'), '08:00:00', '肺炎', 1011, to_char(sysdate(), 'yyyymmdd'), '08:20:00'),
  (76712, 76701, 301, to_char(sysdate(), 'yyyymmdd'), '08:00:00', '肺炎', 1011, to_char(sysdate(), 'yyyymmdd'), '08:20:00');

insert into BQ_YPYZMX (YZMXID, YZID00, YPNM00, YPMC00, MCSL00, JLDW00, PCMC00, YZNR01, YZCLLB, QYRQ00) values
  (76711, 76711, 1001, '阿莫西林胶囊', 2, '粒', 'tid', '阿莫西林胶囊 0.5g tid 口服', '出院带药', to_char(sysdate(), 'yyyymmdd')),
  (76712, 76712, 1201, '黄芪', 10, 'g', 'bid', '黄芪 10g 代煎 3贴', '出院带药', to_char(sysdate(), 'yyyymmdd'));

insert into YJ_YW0000 (YJDJH0, ZLXMID, BRID00, BRXM00, XMZT00, ZYHGHH, ZYGHID, MZZYBZ, SL0000, ZFJE00, KDYS00, KDKSBH,
                       YJKSBH, KDRQ00) values
  (76721, 9801, 76701, '王七', 1, 'ZY076701', 76701, '1', 3, 6.00, 2002, 201, 402, to_char(sysdate(), 'yyyymmdd'));

insert into ZY_FYMX00 (DJH000, DJID00, ZYID00, XMBH00, XMMC00, HJJE00, CZYXM0) values
  ('DJF76712', 76721, 76701, '9801', '代煎费', 6.00, '赵药师');

insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, SSKS00, YFBMBH, YZID00, YZMXID, TQDJH0,
                       YYRQ00, CLBZ00, YZXZ00, YSGZH0, YPNM00, YPMC00, YPGG00, YPDLBH, LSDJ00, YPZSL0, QLDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YPYFMC, HZBZ00, ZYTS00, ZYDJS0, FJFDJH, HJJE00, ZFJE00, QLZT00, CXBZ00,
                       THBZ00, FYBZ00, BYTJ00, ZBYBZ0, SHR000, SHRQ00, SHSJ00, SHBZ00, SRRQ00, SRSJ00, JZRQ00, JZSJ00,
                       CZY000) values
  (76711, 76701, 'ZY076701', '王七', 'N07', 301, 201, 201, 402, 76711, 76711, 76711,
   to_char(sysdate(), 'yyyymmdd'), '1', '3', 2002, 1001, '阿莫西林胶囊', '0.25g*24粒', '0', 0.50, 6, '粒', 1,
   2, '粒', 'tid', '口服', 1, null, 0, null, 3.00, 3.00, '1', 'Z', '0', '0', '0', '0',
   1011, to_char(sysdate(), 'yyyymmdd'), '08:30:00', '1', to_char(sysdate(), 'yyyymmdd'), '08:05:00',
   to_char(sysdate(), 'yyyymmdd'), '08:10:00', 3001),
  (76712, 76701, 'ZY076701', '王七', 'N07', 301, 201, 201, 402, 76712, 76712, 76712,
   to_char(sysdate(), 'yyyymmdd'), '1', '3', 2002, 1201, '黄芪', '饮片', '2', 0.05, 60, 'g', 1,
   10, 'g', 'bid', '代煎', 0, 3, 3, 'DJF76712', 3.00, 3.00, '1', 'Z', '0', '0', '0', '0',
   1011, to_char(sysdate(), 'yyyymmdd'), '08:30:00', '1', to_char(sysdate(), 'yyyymmdd'), '08:05:00',
   to_char(sysdate(), 'yyyymmdd'), '08:10:00', 3001);
