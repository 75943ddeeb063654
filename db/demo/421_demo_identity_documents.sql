-- Identity-document kinds offered for the insurance interface kind "1".
insert into BM_SFRZLX (YBJKLX, BH0000, MC0000, XSXH00) values
  ('1', '01', '居民身份证', 1),
  ('1', '02', '社会保障卡', 2),
  ('1', '03', '医保电子凭证', 3),
  ('1', '06', '电子健康卡', 4);
