-- Card kinds of the demo hospital, its own hospital code and a patient's allergies.

insert into IC_KLDM00 (KLDH00, KLMC00, KLLB00, KHQZBH, SYBZ00) values
  ('ALL',     '全部卡',       null, null,   1),
  ('YY-ALL',  '全部院内卡',   null, null,   1),
  ('YB-ALL',  '全部医保卡',   null, null,   1),
  ('CK',      '磁卡',         '0',  null,   1),
  ('SLE4442', '院内IC卡',     '0',  null,   1),
  ('SLE4428', '旧系统卡',     '0',  null,   2),
  ('YB-CPUK', '医保CPU卡',    '1',  'CPUK', 3),
  ('YB-FZYB', '医保卡',       '1',  'FZYB', 4),
  ('YB-LYYB', '异地医保卡',   '1',  'LYYB', 5),
  ('YB-OLD',  '停用医保卡',   '1',  'OLD',  0);

insert into IC_YYID00 (YYID00, YYMC00) values ('350100', '本院');

insert into BM_BRGMJL (BRID00, GMLX00, GMNR00, XH0000) values
  (50001, '0', '青霉素', 1),
  (50001, '0', '头孢类', 2),
  (50001, '1', '海鲜', 1);
