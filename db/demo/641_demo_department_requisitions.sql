-- Department requisitions: the outpatient pharmacy (401) has three requisitions to the drug store (501),
-- one sent and waiting, one sent and already accepted by the store, one voided; and a template of its
-- usual requisition to the store.

insert into YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CKLXBH, CZYBH0, LYRBH0, QLRQ00, QLSJ00, QLZT00, SFSH00, SFYJD0)
values
  ('0000008601', 501, 401, '05', 1001, 1001, to_char(sysdate() - 1, 'YYYYMMDD'), '08:10:00', '0', 'N', 'N'),
  ('0000008602', 501, 401, '05', 1001, 1001, to_char(sysdate() - 1, 'YYYYMMDD'), '08:20:00', '0', 'N', 'Y'),
  ('0000008603', 501, 401, '05', 1002, 1002, to_char(sysdate() - 2, 'YYYYMMDD'), '09:00:00', '5', 'N', 'N');
insert into YK_YPQLMX (YPQLPC, YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, QLSL00, JLQLDW, JLQLSL, ZHL000, JLZHL0,
                       QLDJ00, GJDJ00, PFDJ00) values
  (8601, '0000008601', 1001, '阿莫西林胶囊', '0.25g*24粒', '盒', 20, '板', 0, 24, 12, 12.00, 10.00, 11.00),
  (8602, '0000008601', 1002, '注射用头孢呋辛钠', '0.75g', '盒', 5, null, 0, 10, null, 85.00, 70.00, 78.00),
  (8603, '0000008602', 1001, '阿莫西林胶囊', '0.25g*24粒', '盒', 10, '板', 0, 24, 12, 12.00, 10.00, 11.00),
  (8604, '0000008603', 1002, '注射用头孢呋辛钠', '0.75g', '盒', 3, null, 0, 10, null, 85.00, 70.00, 78.00);

insert into YF_QLDMB0 (MBLB00, MBBH00, MBMC00, YFBMBH, YKBMBH, PYSM00, WBSM00) values
  ('A05', '8601', '门诊常用请领', 401, 501, 'MZCYQL', null);
insert into YF_QLDMBM (MBLB00, MBBH00, XH0000, YPNM00, YPMC00, YPDW00, QLSL00) values
  ('A05', '8601', 1, 1001, '阿莫西林胶囊', '盒', 1.5),
  ('A05', '8601', 2, 1002, '注射用头孢呋辛钠', '盒', 2);
