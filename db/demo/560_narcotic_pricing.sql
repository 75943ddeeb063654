-- Narcotic pricing: 吴医生 may prescribe narcotics of grade 1 (盐酸吗啡注射液), toxic drugs of grade 1 and
-- psychotropic drugs of grade 1 and up; the disease a narcotic prescription names.

update BM_YGBM00 set MZDJ00 = '1', DPDJ00 = '1', SJDJ00 = '1' where YGBH00 = 2001;

insert into BM_DMZD00 (BZID00, BZMC00, BZBH00, PYSM00, WBSM00) values
  (1, '癌症疼痛', 'DM001', 'AZTT', 'UUUU');
