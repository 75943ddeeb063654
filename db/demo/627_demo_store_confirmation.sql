-- The store's confirmation of sent requisitions: the stock-out types it handles ('01', '05'; '25' not) and a
-- requisition of the inpatient pharmacy 402 sent to 501 today with two lines (1001 and 1101, which the
-- store keeps), waiting for the store.

insert into BM_YKCKLX (CKLXBH, CKLXMC, CKDLX0) values
  ('01', '药房请领', 'Y'),
  ('05', '科室请领', 'Y'),
  ('25', '调拨出库', 'N')
on conflict (CKLXBH) do nothing;

insert into YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CKLXBH, CZYBH0, LYRBH0, QLRQ00, QLSJ00, QLZT00, SFSH00, SFYJD0, BZ0000)
values ('0000009701', 501, 402, '05', 1011, 1011, to_char(sysdate(), 'YYYYMMDD'), '08:30:00', '0', 'N', 'N',
        '住院药房请领');
insert into YK_YPQLMX (YPQLPC, YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, QLSL00, JLQLDW, JLQLSL, ZHL000, JLZHL0,
                       QLDJ00, GJDJ00, PFDJ00, CXBZ00) values
  (9701, '0000009701', 1001, '阿莫西林胶囊', '0.25g*24粒', '盒', 3, '板', 1, 24, 12, 12.00, 10.00, 11.00, 'Z'),
  (9702, '0000009701', 1101, '板蓝根颗粒', '10g*20袋', '盒', 2, '袋', 0, 20, 1, 15.00, 12.00, 13.50, 'Z');
