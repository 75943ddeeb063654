-- Three unit-dose sheets of ward 301 made today in the inpatient pharmacy 402, one waiting to be
-- prepared, one to be checked, one to be handed out, with their dispensed lines; the pharmacy's
-- dispensing window 4 (Login.ini MZPY CKBH_FY of its workstation).

insert into BM_CKBM00 (CKBH00, CKMC00, YFBMBH) values (4, '住院发药窗口', 402);

insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, DJZT00, FYDLXH, BYTJID,
                       QRR000, QRRQ00, QRSJ00, FYR000, FYRQ00, FYSJ00, TJR000, TJRQ00, TJSJ00, HDR000, HDRQ00,
                       HDSJ00, DYCS00) values
  ('88010001', 402, 301, '03', 1011, '1', to_char(sysdate(), 'yyyymmdd'), '08:30:00', '0', 8801, 1,
   1011, to_char(sysdate(), 'yyyymmdd'), '08:30:00', 1011, to_char(sysdate(), 'yyyymmdd'), '08:30:00',
   null, null, null, null, null, null, 0),
  ('88010002', 402, 301, '03', 1011, '1', to_char(sysdate(), 'yyyymmdd'), '08:40:00', '1', 8802, 3,
   1011, to_char(sysdate(), 'yyyymmdd'), '08:40:00', 1011, to_char(sysdate(), 'yyyymmdd'), '08:40:00',
   1012, to_char(sysdate(), 'yyyymmdd'), '08:50:00', null, null, null, 1),
  ('88010003', 402, 301, '03', 1011, '1', to_char(sysdate(), 'yyyymmdd'), '08:45:00', '2', 8803, 1,
   1011, to_char(sysdate(), 'yyyymmdd'), '08:45:00', 1011, to_char(sysdate(), 'yyyymmdd'), '08:45:00',
   1012, to_char(sysdate(), 'yyyymmdd'), '08:55:00', 1011, to_char(sysdate(), 'yyyymmdd'), '09:05:00', 1);

insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, SSKS00, YFBMBH, YZID00, YZMXID, TQDJH0,
                       YYRQ00, CLBZ00, YZXZ00, YSGZH0, YPNM00, YPMC00, YPGG00, YPDLBH, LSDJ00, YPZSL0, QLDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YPYFMC, HZBZ00, HJJE00, ZFJE00, QLZT00, CXBZ00, THBZ00, FYBZ00, BYTJ00,
                       SHR000, SHRQ00, SHSJ00, SHBZ00, SRRQ00, SRSJ00, JZRQ00, JZSJ00, CZY000, CKDH00, FYR000, FYRQ00,
                       FYSJ00, TJR000, TJRQ00, TJSJ00, HDR000, HDRQ00, HDSJ00) values
  (8801, 70001, 'ZY000001', '杨三', 'N01', 301, 201, 201, 402, 1, 1, 8801,
   to_char(sysdate(), 'yyyymmdd'), '0', '0', 2002, 1001, '阿莫西林胶囊', '0.25g*24粒', '0', 0.50, 6, '粒', 1,
   2, '粒', 'tid', '口服', 0, 3.00, 3.00, '2', 'Z', '0', '0', '0',
   1011, to_char(sysdate(), 'yyyymmdd'), '07:30:00', '1', to_char(sysdate(), 'yyyymmdd'), '07:00:00', to_char(sysdate(), 'yyyymmdd'), '07:05:00', 3001,
   '88010001', 1011, to_char(sysdate(), 'yyyymmdd'), '08:30:00', null, null, null, null, null, null),
  (8802, 70003, 'ZY000003', '周五', 'N02', 301, 201, 201, 402, 4, 4, 8802,
   to_char(sysdate(), 'yyyymmdd'), '0', '0', 2002, 1001, '阿莫西林胶囊', '0.25g*24粒', '0', 0.50, 6, '粒', 1,
   2, '粒', 'tid', '口服', 0, 3.00, 3.00, '2', 'Z', '0', '0', '0',
   1011, to_char(sysdate(), 'yyyymmdd'), '07:30:00', '1', to_char(sysdate(), 'yyyymmdd'), '07:00:00', to_char(sysdate(), 'yyyymmdd'), '07:05:00', 3001,
   '88010001', 1011, to_char(sysdate(), 'yyyymmdd'), '08:30:00', null, null, null, null, null, null),
  (8803, 70001, 'ZY000001', '杨三', 'N01', 301, 201, 201, 402, 2, 2, 8803,
   to_char(sysdate(), 'yyyymmdd'), '1', '0', 2002, 1002, '注射用头孢呋辛钠', '0.75g', '0', 8.50, 2, '支', 1,
   1, '支', 'bid', '静滴', 0, 17.00, 17.00, '2', 'Z', '0', '0', '0',
   1011, to_char(sysdate(), 'yyyymmdd'), '07:30:00', '1', to_char(sysdate(), 'yyyymmdd'), '08:05:00', to_char(sysdate(), 'yyyymmdd'), '08:10:00', 3001,
   '88010002', 1011, to_char(sysdate(), 'yyyymmdd'), '08:40:00', 1012, to_char(sysdate(), 'yyyymmdd'), '08:50:00',
   null, null, null),
  (8804, 70001, 'ZY000001', '杨三', 'N01', 301, 201, 201, 402, 1, 1, 8804,
   to_char(sysdate(), 'yyyymmdd'), '0', '0', 2002, 1001, '阿莫西林胶囊', '0.25g*24粒', '0', 0.50, 6, '粒', 1,
   2, '粒', 'tid', '口服', 0, 3.00, 3.00, '2', 'Z', '0', '0', '0',
   1011, to_char(sysdate(), 'yyyymmdd'), '07:30:00', '1', to_char(sysdate(), 'yyyymmdd'), '07:00:00', to_char(sysdate(), 'yyyymmdd'), '07:05:00', 3001,
   '88010003', 1011, to_char(sysdate(), 'yyyymmdd'), '08:45:00', 1012, to_char(sysdate(), 'yyyymmdd'), '08:55:00',
   1011, to_char(sysdate(), 'yyyymmdd'), '09:05:00');
