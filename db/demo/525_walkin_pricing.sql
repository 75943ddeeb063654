-- A walk-in prescription of pharmacy 401 waiting to be charged (no patient, no registration), and the
-- reprint list's departments and days.

insert into YF_MZCF00 (CFLSH0, YFBMBH, BRXM00, YSGZH0, YSXM00, SSKS00, GHKS00, YPDLBH, CFXZ00, CFSRBZ, CFZT00,
                       CFZJE0, ZYTS00, ZYDJS0, SRRQ00, SRSJ00, CZY000) values
  ('0000525001', 401, '王散客', 2001, '吴医生', 101, 101, '0', '0', '1', '0',
   24.00, 1, 0, to_char(sysdate(), 'yyyymmdd'), '10:30:00', 1001);

insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, PFDJ00, YPZSL0, CFDW00, ZHL000,
                       CSL000, JLDW00, SFZBY0, CXBZ00, ZCXSL0, JYSL00) values
  (5251, '0000525001', 1001, '阿莫西林胶囊', '0.25g*24粒', 12.00, 10.00, 11.00, 2, '盒', 24, 2, '盒', 'N', 'Z', 0, 0);

insert into XT_XTCS00 (NAME00, VALUE0, BZ0000) values
  ('YF_MZCFDYMRSJFW', '101,102;3', '门诊处方打印科室及天数');
