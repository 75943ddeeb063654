-- The demo price change 0000000001 as the store entered it: the entered line beside the line of 401;
-- 板蓝根颗粒 may not cost more than 18.00 a box.
insert into YK_YPTJMX (TJMXPC, YPTJPC, YXBMBH, YPNM00, YPMC00, YPGG00, TJDW00, ZHL000, ZMKC00, SJKC00, KL0000,
                       YPFDJ0, XPFDJ0, GJPJDJ, YLSDJ0, XLSDJ0, SFQR00) values
  (7200, '0000000001', 0, 1101, '板蓝根颗粒', '10g*20袋', '盒', 20, 100, 100, 1, 13.50, 14.00, 12.00, 15.00, 16.00, 'N');

update BM_YD0000 set ZFZGDJ = 18.00 where YPNM00 = 1101;
