-- Requisition templates and the stock alarm: the outpatient pharmacy's (401) usual western-drug template
-- to the drug store (501). Its stock of 1101 (20 boxes) is below the lower limit (100) and of 1001
-- (20 boxes) below the standard stock (480), so the alarm lists both.
insert into YF_QLDMB0 (MBBH00, MBMC00, MBLB00, YFBMBH, YKBMBH, PYSM00, WBSM00, CJR000, XGR000) values
  (9601, '常用西药', 'A05', 401, 501, 'CYXY', null, 1001, 1001);
insert into YF_QLDMBM (MBLB00, MBBH00, YPNM00, YPMC00, YPDW00, QLSL00, CJR000, XGR000) values
  ('A05', 9601, 1001, '阿莫西林胶囊', '盒', 10, 1001, 1001),
  ('A05', 9601, 1002, '注射用头孢呋辛钠', '盒', 5, 1001, 1001);
