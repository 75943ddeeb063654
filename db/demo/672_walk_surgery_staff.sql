-- A doctor of 外科 (202), 欧阳医生 (badge YS21), who takes what his department borrows from the inpatient pharmacy:
-- the receipt of a 外科 loan is confirmed with his badge and password (his badge, as the other demo staff).
insert into BM_YGBM00 (YGBH00, ZWXM00, BMBH00, XKH000, YHKL00, DLMM00, SFZBH0, CZBZ00, PYSM00, WBSM00, YGXZ00) values
  (2021, '欧阳医生', 202, 'YS21', null, null, '110101198003030021', 1, 'OYYS', null, '1');
insert into XT_YHBMQX (YGBH00, BMBH00) values (2021, 202);
