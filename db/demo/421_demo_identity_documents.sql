-- Identity-document kinds offered for the insurance interface kind "1", in the insurance platform's codes.
insert into BM_SFRZLX (YBJKLX, BH0000, MC0000, XSXH00) values
  ('1', '01', '医保电子凭证', 1),
  ('1', '02', '居民身份证', 2),
  ('1', '03', '社会保障卡', 3),
  ('1', '06', '电子健康卡', 4);
