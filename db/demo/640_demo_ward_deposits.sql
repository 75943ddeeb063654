-- Ward deposits and pick-ups of ward 301: at 402 a confirmed deposit of five boxes of 注射用头孢呋辛钠, a
-- new pick-up slip of two of them and a recovery slip; at 401 a confirmed deposit of 阿莫西林胶囊.
-- Remaining deposits (SYJCSL) are in dose units.
insert into YF_KSJY00 (JYDH00, YFBMBH, BQBMBH, JYLXBH, JYZT00, CZY000, CZRQ00, CZSJ00, QRR000, QRRQ00, QRSJ00,
                       QYR000, BZ0000) values
  (7901, 402, 301, '0', '1', 1011, to_char(sysdate(), 'YYYYMMDD'), '08:00:00', 1011, to_char(sysdate(), 'YYYYMMDD'),
   '08:30:00', 3001, null),
  (7902, 402, 301, '1', '0', 1011, to_char(sysdate(), 'YYYYMMDD'), '09:00:00', null, null, null, null, null),
  (7903, 402, 301, '1', '0', 1011, to_char(sysdate(), 'YYYYMMDD'), '09:10:00', null, null, null, null, '寄存药品回收'),
  (7904, 401, 301, '0', '1', 1001, to_char(sysdate(), 'YYYYMMDD'), '08:00:00', 1001, to_char(sysdate(), 'YYYYMMDD'),
   '08:20:00', 3001, null);

insert into YF_KSJYMX (JYLSH0, JYDH00, YPNM00, YPMC00, YPGG00, DW0000, ZHL000, GJDJ00, LSDJ00, JCSL00, SYJCSL,
                       SCPH00, YPSXRQ) values
  (7911, 7901, 1002, '注射用头孢呋辛钠', '0.75g', '盒', 10, 70.00, 85.00, 5, 50, 'T2401', '20270228'),
  (7912, 7902, 1002, '注射用头孢呋辛钠', '0.75g', '盒', 10, null, 85.00, 2, null, null, null),
  (7913, 7903, 1002, '注射用头孢呋辛钠', '0.75g', '盒', 10, null, 85.00, 3, null, null, null),
  (7914, 7904, 1001, '阿莫西林胶囊', '0.25g*24粒', '盒', 24, 10.00, 12.00, 2, 48, 'A2401', '20270228');

-- Slips made from here on number after the demo's, so the newest slip is always the highest number.
do $$ begin perform setval('SQ_YF_KSJY00_JYDH00', greatest(8000, (select last_value from SQ_YF_KSJY00_JYDH00))); end $$;
