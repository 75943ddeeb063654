-- Ward 301's collection slips at the inpatient pharmacy 402: two dispensed oral slips (0000008901 by
-- 赵药师, 0000008902 by 钱配药) and one dispensed injection slip (0000008903) that the ward has not
-- collected yet, and an oral slip (0000008904) collected two days ago by 冯护士, one line of which was
-- returned. No stock moves here: the stock of the drugs stands as the other demo files left it.

insert into BQ_YPYZ00 (YZID00, ZYID00, BQBMBH, QYRQ00, QYSJ00, ZDMC00, SFR000, SFRQ00, SFSJ00) values
  (8901, 70001, 301, to_char(sysdate() - 3, 'yyyymmdd'), '08:00:00', '肺炎', 1011, to_char(sysdate() - 3, 'yyyymmdd'), '08:30:00'),
  (8902, 70004, 301, to_char(sysdate() - 3, 'yyyymmdd'), '08:00:00', '肺炎', 1011, to_char(sysdate() - 3, 'yyyymmdd'), '08:30:00'),
  (8903, 70001, 301, to_char(sysdate() - 3, 'yyyymmdd'), '08:10:00', '肺炎', 1011, to_char(sysdate() - 3, 'yyyymmdd'), '08:30:00'),
  (8904, 70004, 301, to_char(sysdate() - 3, 'yyyymmdd'), '08:10:00', '肺炎', 1011, to_char(sysdate() - 3, 'yyyymmdd'), '08:30:00'),
  (8905, 70001, 301, to_char(sysdate() - 3, 'yyyymmdd'), '08:20:00', '肺炎', 1011, to_char(sysdate() - 3, 'yyyymmdd'), '08:30:00')
on conflict do nothing;

insert into BQ_YPYZMX (YZMXID, YZID00, YPNM00, YPMC00, MCSL00, JLDW00, PCMC00, YZNR01, YZCLLB, QYRQ00, TZRQ00) values
  (8901, 8901, 1001, '阿莫西林胶囊', 2, '粒', 'tid', '阿莫西林胶囊 0.5g tid 口服', null, to_char(sysdate() - 3, 'yyyymmdd'), null),
  (8902, 8902, 1101, '板蓝根颗粒', 1, '袋', 'tid', '板蓝根颗粒 10g tid 冲服', null, to_char(sysdate() - 3, 'yyyymmdd'), null),
  (8903, 8903, 1101, '板蓝根颗粒', 1, '袋', 'tid', '板蓝根颗粒 10g tid 冲服', null, to_char(sysdate() - 3, 'yyyymmdd'), null),
  (8904, 8904, 1002, '注射用头孢呋辛钠', 1, '支', 'bid', '注射用头孢呋辛钠 0.75g bid 静滴', null, to_char(sysdate() - 3, 'yyyymmdd'), null),
  (8905, 8905, 8201, '氯化钠注射液', 1, '瓶', 'qd', '氯化钠注射液 250ml qd 静滴', null, to_char(sysdate() - 3, 'yyyymmdd'), null)
on conflict do nothing;

insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, LYR000, FYR000, FYRQ00, FYSJ00) values
  ('0000008901', 402, 301, '01', 1011, '1', to_char(sysdate() - 1, 'yyyymmdd'), '10:00:00', -1, 1011, to_char(sysdate() - 1, 'yyyymmdd'), '10:00:00'),
  ('0000008902', 402, 301, '01', 1012, '1', to_char(sysdate() - 1, 'yyyymmdd'), '15:00:00', -1, 1012, to_char(sysdate() - 1, 'yyyymmdd'), '15:00:00'),
  ('0000008903', 402, 301, '01', 1011, '1', to_char(sysdate() - 1, 'yyyymmdd'), '10:30:00', -1, 1011, to_char(sysdate() - 1, 'yyyymmdd'), '10:30:00'),
  ('0000008904', 402, 301, '01', 1011, '1', to_char(sysdate() - 2, 'yyyymmdd'), '10:00:00', 3001, 1011, to_char(sysdate() - 2, 'yyyymmdd'), '10:00:00')
on conflict do nothing;

-- The stock-out lines of the slips, in the request unit; the injection slip's are what its tab shows.
insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, LSDJ00, CKJE00, YKRKPC, CXBZ00) values
  (8901, '0000008901', 1001, '阿莫西林胶囊', '0.25g*24粒', '粒', 1, 6, 0.50, 3.00, 0, 'Z'),
  (8902, '0000008901', 1101, '板蓝根颗粒', '10g*20袋', '袋', 1, 3, 0.75, 2.25, 0, 'Z'),
  (8903, '0000008902', 1101, '板蓝根颗粒', '10g*20袋', '袋', 1, 3, 0.75, 2.25, 0, 'Z'),
  (8904, '0000008903', 1002, '注射用头孢呋辛钠', '0.75g', '支', 1, 2, 8.50, 17.00, 0, 'Z'),
  (8905, '0000008903', 8201, '氯化钠注射液', '0.9%:250ml', '瓶', 1, 1, 5.00, 5.00, 0, 'Z'),
  (8906, '0000008904', 1001, '阿莫西林胶囊', '0.25g*24粒', '粒', 1, 12, 0.50, 6.00, 0, 'Z')
on conflict do nothing;

insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, SSKS00, YFBMBH, YZID00, YZMXID, TQDJH0,
                       YYRQ00, CLBZ00, YZXZ00, YSGZH0, YPNM00, YPMC00, YPGG00, YPDLBH, LSDJ00, YPZSL0, QLDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YPYFMC, HZBZ00, HJJE00, ZFJE00, QLZT00, CXBZ00, THBZ00, FYBZ00,
                       SHR000, SHRQ00, SHSJ00, SHBZ00, SRRQ00, SRSJ00, JZRQ00, JZSJ00, CZY000,
                       CKDH00, FYR000, FYRQ00, FYSJ00, LYR000, LYCZY0, LYRQ00, LYSJ00, CXPCID) values
  -- slip 0000008901: 杨三's capsules (long-term) and 吴六's granules (short-term)
  (8901, 70001, 'ZY000001', '杨三', 'N01', 301, 201, 201, 402, 8901, 8901, 8901,
   to_char(sysdate() - 1, 'yyyymmdd'), '0', '0', 2002, 1001, '阿莫西林胶囊', '0.25g*24粒', '0', 0.50, 6, '粒', 1,
   2, '粒', 'tid', '口服', 1, 3.00, 3.00, '2', 'Z', '0', '1',
   1011, to_char(sysdate() - 1, 'yyyymmdd'), '08:40:00', '1', to_char(sysdate() - 1, 'yyyymmdd'), '08:00:00', to_char(sysdate() - 1, 'yyyymmdd'), '08:10:00', 3001,
   '0000008901', 1011, to_char(sysdate() - 1, 'yyyymmdd'), '10:00:00', null, null, null, null, null),
  (8902, 70004, 'ZY000004', '吴六', 'N03', 301, 201, 201, 402, 8902, 8902, 8902,
   to_char(sysdate() - 1, 'yyyymmdd'), '1', '0', 2002, 1101, '板蓝根颗粒', '10g*20袋', '1', 0.75, 3, '袋', 1,
   1, '袋', 'tid', '冲服', 1, 2.25, 2.25, '2', 'Z', '0', '1',
   1011, to_char(sysdate() - 1, 'yyyymmdd'), '08:40:00', '1', to_char(sysdate() - 1, 'yyyymmdd'), '08:00:00', to_char(sysdate() - 1, 'yyyymmdd'), '08:10:00', 3001,
   '0000008901', 1011, to_char(sysdate() - 1, 'yyyymmdd'), '10:00:00', null, null, null, null, null),
  -- slip 0000008902: 杨三's granules
  (8903, 70001, 'ZY000001', '杨三', 'N01', 301, 201, 201, 402, 8903, 8903, 8903,
   to_char(sysdate() - 1, 'yyyymmdd'), '0', '0', 2002, 1101, '板蓝根颗粒', '10g*20袋', '1', 0.75, 3, '袋', 1,
   1, '袋', 'tid', '冲服', 1, 2.25, 2.25, '2', 'Z', '0', '1',
   1011, to_char(sysdate() - 1, 'yyyymmdd'), '08:40:00', '1', to_char(sysdate() - 1, 'yyyymmdd'), '08:00:00', to_char(sysdate() - 1, 'yyyymmdd'), '08:10:00', 3001,
   '0000008902', 1012, to_char(sysdate() - 1, 'yyyymmdd'), '15:00:00', null, null, null, null, null),
  -- slip 0000008903: the injections of 吴六 and 杨三
  (8904, 70004, 'ZY000004', '吴六', 'N03', 301, 201, 201, 402, 8904, 8904, 8904,
   to_char(sysdate() - 1, 'yyyymmdd'), '0', '0', 2002, 1002, '注射用头孢呋辛钠', '0.75g', '0', 8.50, 2, '支', 1,
   1, '支', 'bid', '静滴', 0, 17.00, 17.00, '2', 'Z', '0', '1',
   1011, to_char(sysdate() - 1, 'yyyymmdd'), '08:40:00', '1', to_char(sysdate() - 1, 'yyyymmdd'), '08:00:00', to_char(sysdate() - 1, 'yyyymmdd'), '08:10:00', 3001,
   '0000008903', 1011, to_char(sysdate() - 1, 'yyyymmdd'), '10:30:00', null, null, null, null, null),
  (8905, 70001, 'ZY000001', '杨三', 'N01', 301, 201, 201, 402, 8905, 8905, 8905,
   to_char(sysdate() - 1, 'yyyymmdd'), '0', '0', 2002, 8201, '氯化钠注射液', '0.9%:250ml', '0', 5.00, 1, '瓶', 1,
   250, 'ml', 'qd', '静滴', 0, 5.00, 5.00, '2', 'Z', '0', '1',
   1011, to_char(sysdate() - 1, 'yyyymmdd'), '08:40:00', '1', to_char(sysdate() - 1, 'yyyymmdd'), '08:00:00', to_char(sysdate() - 1, 'yyyymmdd'), '08:10:00', 3001,
   '0000008903', 1011, to_char(sysdate() - 1, 'yyyymmdd'), '10:30:00', null, null, null, null, null),
  -- slip 0000008904, collected: 杨三's and 吴六's capsules, and 2 of 杨三's returned
  (8906, 70001, 'ZY000001', '杨三', 'N01', 301, 201, 201, 402, 8901, 8901, 8906,
   to_char(sysdate() - 2, 'yyyymmdd'), '0', '0', 2002, 1001, '阿莫西林胶囊', '0.25g*24粒', '0', 0.50, 6, '粒', 1,
   2, '粒', 'tid', '口服', 1, 3.00, 3.00, '4', 'Z', '0', '1',
   1011, to_char(sysdate() - 2, 'yyyymmdd'), '08:40:00', '1', to_char(sysdate() - 2, 'yyyymmdd'), '08:00:00', to_char(sysdate() - 2, 'yyyymmdd'), '08:10:00', 3001,
   '0000008904', 1011, to_char(sysdate() - 2, 'yyyymmdd'), '10:00:00', 3001, 1011, to_char(sysdate() - 2, 'yyyymmdd'), '11:00:00', null),
  (8907, 70004, 'ZY000004', '吴六', 'N03', 301, 201, 201, 402, 8902, 8902, 8907,
   to_char(sysdate() - 2, 'yyyymmdd'), '0', '0', 2002, 1001, '阿莫西林胶囊', '0.25g*24粒', '0', 0.50, 6, '粒', 1,
   2, '粒', 'tid', '口服', 1, 3.00, 3.00, '4', 'Z', '0', '1',
   1011, to_char(sysdate() - 2, 'yyyymmdd'), '08:40:00', '1', to_char(sysdate() - 2, 'yyyymmdd'), '08:00:00', to_char(sysdate() - 2, 'yyyymmdd'), '08:10:00', 3001,
   '0000008904', 1011, to_char(sysdate() - 2, 'yyyymmdd'), '10:00:00', 3001, 1011, to_char(sysdate() - 2, 'yyyymmdd'), '11:00:00', null),
  (8908, 70001, 'ZY000001', '杨三', 'N01', 301, 201, 201, 402, 8901, 8901, 8906,
   to_char(sysdate() - 2, 'yyyymmdd'), '0', '0', 2002, 1001, '阿莫西林胶囊', '0.25g*24粒', '0', 0.50, -2, '粒', 1,
   2, '粒', 'tid', '口服', 1, -1.00, -1.00, '5', '-', '0', '1',
   1011, to_char(sysdate() - 2, 'yyyymmdd'), '08:40:00', '1', to_char(sysdate() - 2, 'yyyymmdd'), '16:00:00', '20991231', null, 1011,
   '0000008904', 1011, to_char(sysdate() - 2, 'yyyymmdd'), '10:00:00', 3001, 1011, to_char(sysdate() - 2, 'yyyymmdd'), '11:00:00', 8906)
on conflict do nothing;
update YF_YZYPSQ set ZCXSL0 = 2 where YPQLPC = 8906;
