-- The outpatient pharmacy 401 has automated cabinets: counts they wrote at two places, amoxicillin at A柜 in
-- boxes and in blisters, the granules and a syringe the pharmacy does not count at B柜, none read yet.

insert into XT_XTCS00 (NAME00, VALUE0, BZ0000) values ('MZPY_SYBYJYF', '401', '使用艾隆药柜的药房');

insert into IRON_YPPDXX (MXID00, YFBMBH, YPNM00, YPBM00, YPMC00, YPGG00, YPCFWZ, YPPDSL, YPPDDW, CZRQSJ, SFDQ00)
values
  (7301, 401, 1001, 'X0001', '阿莫西林胶囊', '0.25g*24粒', 'A柜', 19, '盒', '2025060108:00:00', 'N'),
  (7302, 401, 1001, 'X0001', '阿莫西林胶囊', '0.25g*24粒', 'A柜', 1, '板', '2025060108:00:00', 'N'),
  (7303, 401, 1101, 'Z0001', '板蓝根颗粒', '10g*20袋', 'B柜', 20, '盒', '2025060108:05:00', 'N'),
  (7304, 401, 1901, 'W0001', '一次性注射器', '5ml', 'B柜', 3, '盒', '2025060108:05:00', 'N');
