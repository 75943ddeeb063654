-- The ledger rows the demo price change (0000000001) will book for the outpatient pharmacy.
insert into YF_YPMXZ0 (MXZID0, DJH000, YFBMBH, YPNM00, YKRKPC, JZRQ00, JZSJ00, JZXZ00, ZY0000, RCLXBH, RCLXMC,
                       SL0000, GJSLJE, GJFCJE, LSSLJE) values
  (1, '0000000001', 401, 1101, 4, to_char(sysdate(), 'yyyymmdd'), '10:50:00', 'T', '调价', '07', '调价',
   20, 10.00, 0, 20.00);
