-- Diagnosis dictionaries of the pricing window and the one TCM syndrome-differentiation fee item.
-- A00.000 and A15.000 are infectious: choosing them reminds the pharmacist of the report card.

insert into XT_ICD900 (ICD900, JBMC00, PYSM00, WBSM00, SFCRB0, BZ0000) values
  ('J06.900', '急性上呼吸道感染', 'JXSHXDGR', 'QIHKMU', '0', 1),
  ('I10.x00', '高血压',           'GXY',      'YTB',    '0', 2),
  ('K29.700', '胃炎',             'WY',       'LO',     '0', 3),
  ('E11.900', '2型糖尿病',        'XTNB',     'XOIU',   '0', 4),
  ('A00.000', '霍乱',             'HL',       'FT',     '1', 5),
  ('A15.000', '肺结核',           'FJH',      'EXS',    '1', 6);

insert into BM_ZYJBZD (JBBH00, JBMC00, PYSM00, WBSM00) values
  ('BNW010', '感冒',   'GM',  'DM'),
  ('BNF020', '咳嗽',   'KS',  'KK'),
  ('BNP050', '胃脘痛', 'WWT', 'LEU');

insert into BM_ZYZHZD (ZHBH00, ZHMC00, PYSM00, WBSM00) values
  ('ZBWFH0', '风寒束表证', 'FHSBZ', 'MPGGY'),
  ('ZBWFR0', '风热犯表证', 'FRFBZ', 'MRQGY'),
  ('ZZQX00', '气虚证',     'QXZ',   'RHY');

insert into YS_ZYBZLZ (ZLXMID, ZLXMJC, ZLXMMC, DJ0000, XSXH00) values
  (9101, '中医辨证论治', '中医辨证论治费', 20.00, 1);
