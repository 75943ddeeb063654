-- Requisitions to the drug store: the dosage forms the plan narrows by, the store batches' stock in
-- stock units, and a requisition of the outpatient pharmacy (401) that the store (501) issued today,
-- waiting for the pharmacy to book it. Every drug of 401 stands below its lower limit, so a plan finds
-- shortages.

insert into BM_YPJX00 (JXBH00, LBBH00, JXMC00) values
  ('01', '0', '胶囊剂'),
  ('02', '0', '注射剂'),
  ('03', '1', '颗粒剂'),
  ('04', '2', '饮片'),
  ('09', '9', '耗材')
on conflict do nothing;

insert into YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CKLXBH, CZYBH0, LYRBH0, QLRQ00, QLSJ00, QLZT00, SFSH00, SFYJD0,
                       QRRQ00, QRSJ00, QRRBH0, CKDH00)
values ('0000006601', 501, 401, '05', 1001, 1001, to_char(sysdate() - 1, 'YYYYMMDD'), '09:00:00', '1', 'N', 'Y',
        to_char(sysdate(), 'YYYYMMDD'), '10:00:00', 1021, 'CK00006601');
insert into YK_YPQLMX (YPQLPC, YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, QLSL00, SFSL00, ZHL000, QLDJ00, GJDJ00,
                       PFDJ00, CXBZ00) values
  (6601, '0000006601', 1002, '西力欣', '0.75g', '盒', 10, 10, 10, 85.00, 70.00, 78.00, 'Z'),
  (6602, '0000006601', 1101, '板蓝根', '10g*20袋', '盒', 5, 5, 20, 15.00, 12.00, 13.50, 'Z');

-- The store's issue of the two lines from its batches 2 and 4.
call SP_YK_KCBD00(501, 1002, -100, 2, 'YKQL', 'CK00006601', 6601, 1021, 'demo');
call SP_YK_KCBD00(501, 1101, -100, 4, 'YKQL', 'CK00006601', 6602, 1021, 'demo');
-- The issue as the store's confirmation records it: a confirmed stock-out of the store, a line per requisition
-- line and batch.
insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, LYR000, QRR000, QRRQ00,
                       QRSJ00, BZ0000)
values ('CK00006601', 501, 401, '05', 1021, '1', to_char(sysdate(), 'YYYYMMDD'), '10:00:00', 1001, 1021,
        to_char(sysdate(), 'YYYYMMDD'), '10:00:00', '申领单0000006601');
insert into YF_YPCKMX (YPCKPC, CKDH00, YPQLPC, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, GJDJ00, LSDJ00,
                       PFDJ00, CKJE00, YKRKPC, SCPH00, YPSXRQ)
select nextval('SQ_YF_YPCKMX_YPCKPC'), 'CK00006601', x.YPQLPC, x.YPNM00, x.YPMC00, x.YPGG00, x.QLDW00, x.ZHL000,
       x.SFSL00, b.GJDJ00, b.LSDJ00, b.PFDJ00, round(x.SFSL00 * b.LSDJ00, 2), nvl(b.YPRKPC, 0), b.SCPH00, b.YPSXRQ
  from YK_YPQLMX x join YK_PCKCMX b on b.KCLSH0 = case x.YPQLPC when 6601 then 2 else 4 end
 where x.YPQLDH = '0000006601'
 order by x.YPQLPC;

update YK_YPRKMX r set PCKCSL = (select round(sum(b.KCSL00) / r.ZHL000, 3) from YK_PCKCMX b where b.YPRKPC = r.YPRKPC)
 where exists (select 1 from YK_PCKCMX b where b.YPRKPC = r.YPRKPC) and nvl(r.ZHL000, 0) > 0;
