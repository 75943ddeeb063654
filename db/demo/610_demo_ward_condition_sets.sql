-- Dispensing condition sets of the inpatient pharmacy 402: long-term oral drugs (detail sheet printed
-- without asking, standard workflow), discharge medication, injections not mixed centrally (long-term or
-- short-term), one set every pharmacy sees and one withdrawn set. The ward orders' kind, frequency, route
-- and prescriber for the order review's screening.

insert into YF_BYTJ00 (ID0000, MC0000, LB0000, BYBMBH, PXXH00, SFYX00, SFBZLC, DYHZ00, TSDYHZ, DYMX00, TSDYMX,
                       MXDYHZ, MXDYPX, DYLSH0, DYYPBQ, SFDTBY, HFRXX0, TJRXX0, CJR000, BYFHBZ) values
  (1, '长期口服', '1', 402, '1', 'Y', '0', 'Y', '1', 'Y', '0', '1', null, 'N', 'Y', '0', '0', '0', 1011, '0'),
  (2, '出院带药', '1', 402, '2', 'Y', '0', 'N', null, 'Y', '1', '2', null, 'N', 'Y', '1', '0', '0', 1011, '0'),
  (3, '非配针剂[长期/临时]', '1', 402, '3', 'Y', '4', 'Y', '1', 'N', null, '0', null, 'Y', 'N', '0', '1', '0', 1011, '1'),
  (4, '全院临时医嘱', '0', 402, '4', 'Y', '0', 'Y', '1', 'N', null, '1', null, 'N', 'Y', '0', '0', '0', 1011, '0'),
  (5, '停用口服', '1', 402, '5', 'N', '0', 'N', null, 'N', null, '1', null, 'N', 'Y', '0', '0', '0', 1011, '0');

insert into YF_BYTJMX (LSH000, BYTJID, ZB0000, GLID00, GLMC00, SFFZ00, TJID00, TJMC00, GXF000, TJFJYF, CJR000) values
  (1, 1, 0, '03', '医嘱属性', 'N', '0', '长期医嘱', '并且', null, 1011),
  (2, 1, 0, '04', '打印剂型', 'N', '1', '非注射剂', '并且', null, 1011),
  (3, 2, 0, '03', '医嘱属性', 'N', '3', '出院带药', null, null, 1011),
  (4, 3, 0, '03', '医嘱属性', 'N', '0', '长期医嘱', '或者', null, 1011),
  (5, 3, 0, '03', '医嘱属性', 'N', '1', '临时医嘱', '或者', null, 1011),
  (6, 3, 1, '04', '打印剂型', 'N', '0', '注射剂', null, null, 1011),
  (7, 3, 2, '14', '配送批次', 'N', null, null, null, null, 1011),
  (8, 4, 0, '03', '医嘱属性', 'N', '1', '临时医嘱', null, null, 1011),
  (9, 5, 0, '04', '打印剂型', 'N', '1', '非注射剂', null, null, 1011);
-- Injections mixed centrally carry a batch: this set takes those without one.
update YF_BYTJMX set SFFZ00 = 'Y' where LSH000 = 7;

alter sequence SQ_YF_BYTJ00_ID0000 restart with 101;
alter sequence SQ_YF_BYTJMX_LSH000 restart with 101;

update BQ_YPYZ00 set CLBZ00 = '0', PCID00 = 3, YPYFMC = '口服', KZYS00 = 2002 where YZID00 in (1, 3, 4);
update BQ_YPYZ00 set CLBZ00 = '1', PCID00 = 2, YPYFMC = '静滴', KZYS00 = 2002 where YZID00 = 2;
