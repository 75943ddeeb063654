-- Losses and the older stock-out window: a requisition of 内科 (201) sent to the outpatient pharmacy (401),
-- two lines, waiting to be turned into a stock-out. The demo loss of 401 (220_demo_stock_documents.sql)
-- stays entered.

insert into YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CKLXBH, CZYBH0, LYRBH0, QLRQ00, QLSJ00, QLZT00, SFSH00, SFYJD0)
values ('0000008501', 401, 201, '05', 2002, 2002, to_char(sysdate(), 'YYYYMMDD'), '08:30:00', '0', 'N', 'N');
insert into YK_YPQLMX (YPQLPC, YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, QLSL00, SFSL00, ZHL000, QLDJ00, GJDJ00,
                       PFDJ00, CXBZ00) values
  (8501, '0000008501', 1001, '阿莫仙', '0.25g*24粒', '盒', 2, 0, 24, 12.00, 10.00, 11.00, 'Z'),
  (8502, '0000008501', 1101, '板蓝根颗粒', '10g*20袋', '盒', 1, 0, 20, 15.00, 12.00, 13.50, 'Z');
