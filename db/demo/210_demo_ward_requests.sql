-- Ward orders and their drug requests to the inpatient pharmacy 402: an oral and an injection line of
-- ward 301, an oral line of ward 302, and the open line of the discharged patient. Both wards wait.

insert into BQ_YPYZ00 (YZID00, ZYID00, BQBMBH, QYRQ00, QYSJ00, ZDMC00, SFR000, SFRQ00, SFSJ00) values
  (1, 70001, 301, to_char(sysdate() - 5, 'yyyymmdd'), '10:30:00', '肺炎', 1011, to_char(sysdate() - 5, 'yyyymmdd'), '11:00:00'),
  (2, 70001, 301, to_char(sysdate(), 'yyyymmdd'), '08:00:00', '肺炎', null, '20991231', null),
  (3, 70002, 302, to_char(sysdate() - 3, 'yyyymmdd'), '11:30:00', '阑尾炎', 1011, to_char(sysdate() - 3, 'yyyymmdd'), '12:00:00'),
  (4, 70003, 301, to_char(sysdate() - 10, 'yyyymmdd'), '09:30:00', '支气管炎', 1011, to_char(sysdate() - 10, 'yyyymmdd'), '10:00:00');

insert into BQ_YPYZMX (YZMXID, YZID00, YPNM00, YPMC00, MCSL00, JLDW00, PCMC00, YZNR01, YZCLLB, QYRQ00, TZRQ00) values
  (1, 1, 1001, '阿莫西林胶囊', 2, '粒', 'tid', '阿莫西林胶囊 0.5g tid 口服', null, to_char(sysdate() - 5, 'yyyymmdd'), null),
  (2, 2, 1002, '注射用头孢呋辛钠', 1, '支', 'bid', '注射用头孢呋辛钠 0.75g bid 静滴', null, to_char(sysdate(), 'yyyymmdd'), null),
  (3, 3, 1101, '板蓝根颗粒', 1, '袋', 'tid', '板蓝根颗粒 10g tid 冲服', null, to_char(sysdate() - 3, 'yyyymmdd'), null),
  (4, 4, 1001, '阿莫西林胶囊', 2, '粒', 'tid', '阿莫西林胶囊 0.5g tid 口服', null, to_char(sysdate() - 10, 'yyyymmdd'), null);

insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, SSKS00, YFBMBH, YZID00, YZMXID, TQDJH0,
                       YYRQ00, CLBZ00, YZXZ00, YSGZH0, YPNM00, YPMC00, YPGG00, YPDLBH, LSDJ00, YPZSL0, QLDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YPYFMC, HZBZ00, HJJE00, ZFJE00, QLZT00, CXBZ00, THBZ00, FYBZ00,
                       SHR000, SHRQ00, SHSJ00, SHBZ00, SRRQ00, SRSJ00, JZRQ00, JZSJ00, CZY000) values
  -- reviewed oral line, charged
  (1, 70001, 'ZY000001', '杨三', 'N01', 301, 201, 201, 402, 1, 1, 1,
   to_char(sysdate(), 'yyyymmdd'), '0', '0', 2002, 1001, '阿莫西林胶囊', '0.25g*24粒', '0', 0.50, 6, '粒', 1,
   2, '粒', 'tid', '口服', 1, 3.00, 3.00, '1', 'Z', '0', '0',
   1011, to_char(sysdate(), 'yyyymmdd'), '07:30:00', '1', to_char(sysdate(), 'yyyymmdd'), '07:00:00', to_char(sysdate(), 'yyyymmdd'), '07:05:00', 3001),
  -- injection line not reviewed yet
  (2, 70001, 'ZY000001', '杨三', 'N01', 301, 201, 201, 402, 2, 2, 1,
   to_char(sysdate(), 'yyyymmdd'), '1', '0', 2002, 1002, '注射用头孢呋辛钠', '0.75g', '0', 8.50, 2, '支', 1,
   1, '支', 'bid', '静滴', 0, 17.00, 17.00, '1', 'Z', '0', '0',
   null, '20991231', null, '0', to_char(sysdate(), 'yyyymmdd'), '08:05:00', to_char(sysdate(), 'yyyymmdd'), '08:10:00', 3001),
  -- reviewed oral line of the other ward
  (3, 70002, 'ZY000002', '黄四', 'W01', 302, 202, 202, 402, 3, 3, 1,
   to_char(sysdate(), 'yyyymmdd'), '0', '0', 2002, 1101, '板蓝根颗粒', '10g*20袋', '1', 0.75, 3, '袋', 1,
   1, '袋', 'tid', '冲服', 1, 2.25, 2.25, '1', 'Z', '0', '0',
   1011, to_char(sysdate(), 'yyyymmdd'), '07:35:00', '1', to_char(sysdate(), 'yyyymmdd'), '07:10:00', to_char(sysdate(), 'yyyymmdd'), '07:15:00', 3001),
  -- open line of the discharged patient (not discharge medication)
  (4, 70003, 'ZY000003', '周五', 'N02', 301, 201, 201, 402, 4, 4, 1,
   to_char(sysdate() - 1, 'yyyymmdd'), '0', '0', 2002, 1001, '阿莫西林胶囊', '0.25g*24粒', '0', 0.50, 6, '粒', 1,
   2, '粒', 'tid', '口服', 1, 3.00, 3.00, '0', 'Z', '0', '0',
   1011, to_char(sysdate() - 1, 'yyyymmdd'), '07:30:00', '1', to_char(sysdate() - 1, 'yyyymmdd'), '07:00:00', null, null, 3001);

insert into BM_BQFYZT (YFBMBH, BQBMBH, BQBMMC, FYZT00) values
  (402, 301, '内科病区', '1'),
  (402, 302, '外科病区', '1');
