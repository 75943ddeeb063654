-- Ward returns at the inpatient pharmacy 402: a dispensed unit-dose sheet of ward 301 with a line of 杨三
-- and one of 吴六 (four of its ten bags already returned), an admixture bag of 杨三 (two lines of batch
-- 第1批 under label JP9201, made up) and a narcotic line dispensed to 吴六.

insert into BQ_YFLB00 (YFLBID, YFLBMC) values (1, '口服'), (2, '静滴'), (3, '肌注');

insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, SSKS00, YFBMBH, YZID00, YZMXID, TQDJH0,
                       YYRQ00, CLBZ00, YZXZ00, YSGZH0, YPNM00, YPMC00, YPGG00, YPDLBH, LSDJ00, YPZSL0, QLDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YPYFMC, HZBZ00, PSPC00, HJJE00, ZFJE00, QLZT00, CXBZ00, THBZ00, FYBZ00,
                       SHR000, SHRQ00, SHSJ00, SHBZ00, SRRQ00, SRSJ00, JZRQ00, JZSJ00, CZY000, CKDH00, FYR000,
                       FYRQ00, FYSJ00, ZCXSL0, CXPCID, CXJPID, TYYY00) values
  (9201, 70001, 'ZY000001', '杨三', 'N01', 301, 201, 201, 402, 9201, 9201, 9201,
   to_char(sysdate(), 'yyyymmdd'), '0', '0', 2002, 1001, '阿莫西林胶囊', '0.25g*24粒', '0', 0.50, 10, '粒', 1,
   2, '粒', 'tid', '口服', 1, null, 5.00, 5.00, '2', 'Z', '0', '0',
   1011, to_char(sysdate(), 'yyyymmdd'), '07:30:00', '1', to_char(sysdate(), 'yyyymmdd'), '07:00:00',
   to_char(sysdate(), 'yyyymmdd'), '07:05:00', 3001, 'BY92000001', 1011, to_char(sysdate(), 'yyyymmdd'), '09:00:00',
   0, null, null, null),
  (9202, 70004, 'ZY000004', '吴六', 'N03', 301, 201, 201, 402, 9202, 9202, 9201,
   to_char(sysdate(), 'yyyymmdd'), '0', '0', 2002, 1101, '板蓝根颗粒', '10g*20袋', '1', 0.75, 10, '袋', 1,
   1, '袋', 'tid', '冲服', 1, null, 7.50, 7.50, '2', 'Z', '0', '0',
   1011, to_char(sysdate(), 'yyyymmdd'), '07:30:00', '1', to_char(sysdate(), 'yyyymmdd'), '07:00:00',
   to_char(sysdate(), 'yyyymmdd'), '07:05:00', 3001, 'BY92000001', 1011, to_char(sysdate(), 'yyyymmdd'), '09:00:00',
   4, null, null, null),
  -- the four bags 吴六's ward gave back
  (9203, 70004, 'ZY000004', '吴六', 'N03', 301, 201, 201, 402, 9202, 9202, 9201,
   to_char(sysdate(), 'yyyymmdd'), '0', '0', 2002, 1101, '板蓝根颗粒', '10g*20袋', '1', 0.75, -4, '袋', 1,
   1, '袋', 'tid', '冲服', 1, null, -3.00, -3.00, '5', '-', '0', '0',
   1011, to_char(sysdate(), 'yyyymmdd'), '07:30:00', '1', to_char(sysdate(), 'yyyymmdd'), '09:10:00',
   '20991231', null, 1011, null, 1011, to_char(sysdate(), 'yyyymmdd'), '09:20:00',
   0, 9202, 0, '医嘱停止'),
  (9204, 70004, 'ZY000004', '吴六', 'N03', 301, 201, 201, 402, 9204, 9204, 9201,
   to_char(sysdate(), 'yyyymmdd'), '1', '0', 2002, 1003, '盐酸吗啡注射液', '10mg:1ml', '0', 25.00, 2, '支', 1,
   1, '支', 'st', '肌注', 0, null, 50.00, 50.00, '2', 'Z', '0', '0',
   1011, to_char(sysdate(), 'yyyymmdd'), '07:30:00', '1', to_char(sysdate(), 'yyyymmdd'), '07:00:00',
   to_char(sysdate(), 'yyyymmdd'), '07:05:00', 3001, 'BY92000002', 1011, to_char(sysdate(), 'yyyymmdd'), '09:00:00',
   0, null, null, null),
  (9205, 70001, 'ZY000001', '杨三', 'N01', 301, 201, 201, 402, 9205, 9205, 9202,
   to_char(sysdate(), 'yyyymmdd'), '0', '0', 2002, 1002, '注射用头孢呋辛钠', '0.75g', '0', 8.50, 2, '支', 1,
   1, '支', 'bid', '静滴', 0, '第1批', 17.00, 17.00, '2', 'Z', '0', '0',
   1011, to_char(sysdate(), 'yyyymmdd'), '07:30:00', '1', to_char(sysdate(), 'yyyymmdd'), '07:00:00',
   to_char(sysdate(), 'yyyymmdd'), '07:05:00', 3001, 'BY92000003', 1011, to_char(sysdate(), 'yyyymmdd'), '09:00:00',
   0, null, null, null),
  (9206, 70001, 'ZY000001', '杨三', 'N01', 301, 201, 201, 402, 9205, 9206, 9202,
   to_char(sysdate(), 'yyyymmdd'), '0', '0', 2002, 8201, '氯化钠注射液', '0.9%:250ml', '0', 5.00, 1, '瓶', 1,
   1, '瓶', 'bid', '静滴', 0, '第1批', 5.00, 5.00, '2', 'Z', '0', '0',
   1011, to_char(sysdate(), 'yyyymmdd'), '07:30:00', '1', to_char(sysdate(), 'yyyymmdd'), '07:00:00',
   to_char(sysdate(), 'yyyymmdd'), '07:05:00', 3001, 'BY92000003', 1011, to_char(sysdate(), 'yyyymmdd'), '09:00:00',
   0, null, null, null);

insert into YF_JPMXBQ (MXBQID, TXM000, CZLX00, ZYID00, YZID00, YYRQ00) values
  (9201, 'JP9201', '2', 70001, 9205, to_char(sysdate(), 'yyyymmdd'));

insert into YF_JPMXYZ (LSH000, YPQLPC, MXBQID, PSPC00, YPNM00, SYZSL0, ZHL000, TYBZ00) values
  (9201, 9205, 9201, '第1批', 1002, 2, 1, '0'),
  (9202, 9206, 9201, '第1批', 8201, 1, 1, '0');
