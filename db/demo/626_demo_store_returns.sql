-- A return of the outpatient pharmacy to the western-drug store, entered to await the pharmacy's review
-- ('5'): one box of the patent granules back into store batch 4. Two storage places of the store.
insert into YK_YPRKD0 (RKDH00, YKBMBH, GHDWNM, RKLXBH, CZYBH0, JHRQ00, JHSJ00, ZDFCF0, RKZT00) values
  ('0000009401', 501, 401, '06', 1001, to_char(sysdate(), 'yyyymmdd'), '09:40:00', '0', '5');
insert into YK_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00, JLRKDW, JLZHL0, JLRKSL,
                       FPGJDJ, KL0000, LSDJ00, XXLSDJ, PFDJ00, GJDJ00, GJJE00, PCKCSL, SCPH00, YPSXRQ, YPTHPC,
                       SCCJBH, SCCJZW, CFWZBH, CFWZMC, CXBZ00) values
  (9401, '0000009401', 1101, '板蓝根颗粒', '10g*20袋', '盒', 20, 1, '袋', 1, 0, 12.00, 1, 15.00, 15.00, 13.50, 12.00,
   12.00, 20, 'B2401', '20270228', 4, 'SC001', '华北制药', 'W9401', '西药库一号架', 'Z');

insert into BM_YPCFWZ (CFWZBH, CFWZMC, PYSM00, WBSM00) values
  ('W9401', '西药库一号架', 'XYKYHJ', 'SAYG'),
  ('W9402', '西药库冷藏柜', 'XYKLCG', 'SAYU');
