-- The store's confirmation of sent requisitions: the stock-out types it handles ('01', '05'; '25' not), two
-- batches of the store 501 of its own (9701 of 1001 expiring first, 9702 of 1101), and a requisition of the
-- inpatient pharmacy 402 sent to 501 today with two lines, waiting for the store.

insert into BM_YKCKLX (CKLXBH, CKLXMC, CKDLX0) values
  ('01', '药房请领', 'Y'),
  ('05', '科室请领', 'Y'),
  ('25', '调拨出库', 'N')
on conflict (CKLXBH) do nothing;

insert into YF_KCBDLX (BDLXBH, BDLXMC) values ('YKQC', '期初库存') on conflict (BDLXBH) do nothing;
insert into YK_PCKCMX (KCLSH0, YKBMBH, YPNM00, YPRKPC, SCPH00, YPSXRQ, LSDJ00, GJDJ00, PFDJ00, KCSL00) values
  (9701, 501, 1001, 1, 'Q9701', '20261231', 12.00, 10.00, 11.00, 0),
  (9702, 501, 1101, 4, 'Q9702', '20261231', 15.00, 12.00, 13.50, 0);
-- 2 boxes of 1001 (24 a box) and 3 boxes of 1101 (20 a box), booked as any stock change.
call SP_YK_KCBD00(501, 1001, 48, 9701, 'YKQC', 'QC9701', 9701, 1021, 'demo');
call SP_YK_KCBD00(501, 1101, 60, 9702, 'YKQC', 'QC9701', 9702, 1021, 'demo');

insert into YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CKLXBH, CZYBH0, LYRBH0, QLRQ00, QLSJ00, QLZT00, SFSH00, SFYJD0, BZ0000)
values ('0000009701', 501, 402, '05', 1011, 1011, to_char(sysdate(), 'YYYYMMDD'), '08:30:00', '0', 'N', 'N',
        '住院药房请领');
insert into YK_YPQLMX (YPQLPC, YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, QLSL00, JLQLDW, JLQLSL, ZHL000, JLZHL0,
                       QLDJ00, GJDJ00, PFDJ00, CXBZ00) values
  (9701, '0000009701', 1001, '阿莫西林胶囊', '0.25g*24粒', '盒', 3, '板', 1, 24, 12, 12.00, 10.00, 11.00, 'Z'),
  (9702, '0000009701', 1101, '板蓝根颗粒', '10g*20袋', '盒', 2, '袋', 0, 20, 1, 15.00, 12.00, 13.50, 'Z');
