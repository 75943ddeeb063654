-- Ward return requests at the inpatient pharmacy 402, two days back: two dispensed oral slips of 杨三
-- (RQ99000001 with a line of which three of six bags came back, RQ99000002), his injection
-- slip RQ99000003, and 吴六's slip RQ99000004 with a waiting request for two of its five bags.

insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, SSKS00, YFBMBH, YZID00, YZMXID, TQDJH0,
                       YYRQ00, CLBZ00, YZXZ00, YSGZH0, YPNM00, YPMC00, YPGG00, YPDLBH, LSDJ00, YPZSL0, QLDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YPYFMC, HZBZ00, HJJE00, ZFJE00, QLZT00, CXBZ00, THBZ00, FYBZ00,
                       SHR000, SHRQ00, SHSJ00, SHBZ00, SRRQ00, SRSJ00, JZRQ00, JZSJ00, CZY000, CKDH00, FYR000,
                       FYRQ00, FYSJ00, LYRQ00, LYSJ00, ZCXSL0, BCCXSL, CXPCID, CXJPID, BZ0000, DYCS00) values
  (9901, 70001, 'ZY000001', '杨三', 'N01', 301, 201, 201, 402, 9901, 9901, 9901,
   to_char(sysdate() - interval '2 day', 'yyyymmdd'), '0', '0', 2002, 1001, '阿莫西林胶囊', '0.25g*24粒', '0', 0.50, 12, '粒', 1,
   2, '粒', 'tid', '口服', 1, 6.00, 6.00, '2', 'Z', '0', '0',
   1011, to_char(sysdate() - interval '2 day', 'yyyymmdd'), '07:30:00', '1', to_char(sysdate() - interval '2 day', 'yyyymmdd'), '07:00:00', to_char(sysdate() - interval '2 day', 'yyyymmdd'), '07:05:00', 3001, 'RQ99000001', 1011,
   to_char(sysdate() - interval '2 day', 'yyyymmdd'), '09:00:00', null, null, 0, 0, null, null, null, 0),
  (9902, 70001, 'ZY000001', '杨三', 'N01', 301, 201, 201, 402, 9902, 9902, 9901,
   to_char(sysdate() - interval '2 day', 'yyyymmdd'), '0', '0', 2002, 1101, '板蓝根颗粒', '10g*20袋', '1', 0.75, 6, '袋', 1,
   1, '袋', 'tid', '冲服', 1, 4.50, 4.50, '2', 'Z', '0', '0',
   1011, to_char(sysdate() - interval '2 day', 'yyyymmdd'), '07:30:00', '1', to_char(sysdate() - interval '2 day', 'yyyymmdd'), '07:00:00', to_char(sysdate() - interval '2 day', 'yyyymmdd'), '07:05:00', 3001, 'RQ99000001', 1011,
   to_char(sysdate() - interval '2 day', 'yyyymmdd'), '09:00:00', null, null, 3, 0, null, null, null, 0),
  (9903, 70001, 'ZY000001', '杨三', 'N01', 301, 201, 201, 402, 9903, 9903, 9901,
   to_char(sysdate() - interval '2 day', 'yyyymmdd'), '0', '0', 2002, 1001, '阿莫西林胶囊', '0.25g*24粒', '0', 0.50, 6, '粒', 1,
   2, '粒', 'bid', '口服', 1, 3.00, 3.00, '2', 'Z', '0', '0',
   1011, to_char(sysdate() - interval '2 day', 'yyyymmdd'), '07:30:00', '1', to_char(sysdate() - interval '2 day', 'yyyymmdd'), '07:00:00', to_char(sysdate() - interval '2 day', 'yyyymmdd'), '07:05:00', 3001, 'RQ99000002', 1011,
   to_char(sysdate() - interval '2 day', 'yyyymmdd'), '09:00:00', null, null, 0, 0, null, null, null, 0),
  (9904, 70001, 'ZY000001', '杨三', 'N01', 301, 201, 201, 402, 9904, 9904, 9901,
   to_char(sysdate() - interval '2 day', 'yyyymmdd'), '0', '0', 2002, 1002, '注射用头孢呋辛钠', '0.75g', '0', 8.50, 4, '支', 1,
   1, '支', 'bid', '静滴', 0, 34.00, 34.00, '2', 'Z', '0', '0',
   1011, to_char(sysdate() - interval '2 day', 'yyyymmdd'), '07:30:00', '1', to_char(sysdate() - interval '2 day', 'yyyymmdd'), '07:00:00', to_char(sysdate() - interval '2 day', 'yyyymmdd'), '07:05:00', 3001, 'RQ99000003', 1011,
   to_char(sysdate() - interval '2 day', 'yyyymmdd'), '09:00:00', null, null, 0, 0, null, null, null, 0),
  (9905, 70004, 'ZY000004', '吴六', 'N03', 301, 201, 201, 402, 9905, 9905, 9901,
   to_char(sysdate() - interval '2 day', 'yyyymmdd'), '0', '0', 2002, 1101, '板蓝根颗粒', '10g*20袋', '1', 0.75, 5, '袋', 1,
   1, '袋', 'tid', '冲服', 1, 3.75, 3.75, '2', 'Z', '0', '0',
   1011, to_char(sysdate() - interval '2 day', 'yyyymmdd'), '07:30:00', '1', to_char(sysdate() - interval '2 day', 'yyyymmdd'), '07:00:00', to_char(sysdate() - interval '2 day', 'yyyymmdd'), '07:05:00', 3001, 'RQ99000004', 1011,
   to_char(sysdate() - interval '2 day', 'yyyymmdd'), '09:00:00', null, null, 0, 0, null, null, null, 0),
  -- 吴六's request: two bags of RQ99000004, waiting for the pharmacy's review
  (9906, 70004, 'ZY000004', '吴六', 'N03', 301, 201, 201, 402, 9905, 9905, 9901,
   to_char(sysdate() - interval '2 day', 'yyyymmdd'), '0', '0', 2002, 1101, '板蓝根颗粒', '10g*20袋', '1', 0.75, -2, '袋', 1,
   1, '袋', 'tid', '冲服', 1, -1.50, -1.50, '0', '-', '0', '0',
   1011, to_char(sysdate() - interval '2 day', 'yyyymmdd'), '07:30:00', '1', to_char(sysdate() - interval '2 day', 'yyyymmdd'), '10:00:00', '20991231', null, 1011, null, null,
   '20991231', null, null, null, 0, null, 9905, 0, 'RQ99000004', 0);

insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, LYR000, FYR000, FYRQ00, FYSJ00)
select S.CKDH00, 402, 301, '01', 1011, '1', to_char(sysdate() - interval '2 day', 'yyyymmdd'), '09:00:00', -1, 1011, to_char(sysdate() - interval '2 day', 'yyyymmdd'), '09:00:00'
  from (values ('RQ99000001'), ('RQ99000002'), ('RQ99000003'), ('RQ99000004')) S(CKDH00);
