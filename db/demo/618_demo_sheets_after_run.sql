-- A dispensed unit-dose sheet of 杨三 (stay 70001) in the inpatient pharmacy 402 under the set 出院带药:
-- a discharge-medication order and an herbal order decocted for three doses with its fee charged; the
-- decoction fee item "代煎费" (price per dose in BH0001).

insert into BM_TYZD00 (ZDMC00, BH0000, BH0001, MC0000, YXBZ00, XSXH00) values
  ('代煎费', '9801', '2.00', '代煎费', '1', 1);

insert into BQ_YPYZ00 (YZID00, ZYID00, BQBMBH, QYRQ00, QYSJ00, ZDMC00, SFR000, SFRQ00, SFSJ00) values
  (9801, 70001, 301, '20310301', '08:00:00', '社区获得性肺炎', 1011, '20310301', '08:10:00'),
  (9802, 70001, 301, '20310301', '08:00:00', '社区获得性肺炎', 1011, '20310301', '08:10:00');

insert into BQ_YPYZMX (YZMXID, YZID00, YPNM00, YPMC00, MCSL00, JLDW00, PCMC00, YZNR01, YZCLLB, QYRQ00) values
  (9801, 9801, 1001, '阿莫西林胶囊', 2, '粒', 'tid', '阿莫西林胶囊 0.5g tid 口服', '出院带药', '20310301'),
  (9802, 9802, 1201, '黄芪', 10, 'g', 'bid', '黄芪 10g 代煎 3贴', null, '20310301');

insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, DJZT00, FYDLXH, BYTJID,
                       QRR000, QRRQ00, QRSJ00, FYR000, FYRQ00, FYSJ00, TJR000, TJRQ00, TJSJ00, HDR000, HDRQ00,
                       HDSJ00, DYCS00) values
  ('98000001', 402, 301, '03', 1011, '1', '20310301', '09:00:00', '2', 9801, 2,
   1011, '20310301', '09:00:00', 1011, '20310301', '09:00:00', 1012, '20310301', '09:10:00',
   1011, '20310301', '09:20:00', 1);

insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, SSKS00, YFBMBH, YZID00, YZMXID, TQDJH0,
                       YYRQ00, CLBZ00, YZXZ00, YSGZH0, YPNM00, YPMC00, YPGG00, YPDLBH, LSDJ00, YPZSL0, QLDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YPYFMC, HZBZ00, ZYTS00, ZYDJS0, HJJE00, ZFJE00, QLZT00, CXBZ00, THBZ00,
                       FYBZ00, BYTJ00, SHR000, SHRQ00, SHSJ00, SHBZ00, SRRQ00, SRSJ00, JZRQ00, JZSJ00, CZY000, CKDH00,
                       FYR000, FYRQ00, FYSJ00, TJR000, TJRQ00, TJSJ00, HDR000, HDRQ00, HDSJ00) values
  (9801, 70001, 'ZY000001', '杨三', 'N01', 301, 201, 201, 402, 9801, 9801, 9801,
   '20310301', '1', '3', 2002, 1001, '阿莫西林胶囊', '0.25g*24粒', '0', 0.50, 12, '粒', 1,
   2, '粒', 'tid', '口服', 0, null, 0, 6.00, 6.00, '2', 'Z', '0', '0', '0',
   1011, '20310301', '08:30:00', '1', '20310301', '08:00:00', '20310301', '08:05:00', 3001, '98000001',
   1011, '20310301', '09:00:00', 1012, '20310301', '09:10:00', 1011, '20310301', '09:20:00'),
  (9802, 70001, 'ZY000001', '杨三', 'N01', 301, 201, 201, 402, 9802, 9802, 9802,
   '20310301', '1', '0', 2002, 1201, '黄芪', '饮片', '2', 0.05, 60, 'g', 1,
   10, 'g', 'bid', '代煎', 0, 3, 3, 3.00, 3.00, '2', 'Z', '0', '0', '0',
   1011, '20310301', '08:30:00', '1', '20310301', '08:00:00', '20310301', '08:05:00', 3001, '98000001',
   1011, '20310301', '09:00:00', 1012, '20310301', '09:10:00', 1011, '20310301', '09:20:00');

-- The decoction fee of the herbal order: three doses at 2.00.
insert into ZY_FYMX00 (DJH000, DJID00, ZYID00, XMBH00, XMMC00, HJJE00, CZYXM0, CXBZ00) values
  ('DJF9802', 9802, 70001, '9801', '代煎费', 6.00, '赵药师', 'Z');
