-- Returns of 陈二 (50002) at pharmacy 401, each on a source prescription of its own dispensed yesterday:
--   0000005552 waits for review (source 0000005551); its one-card part was paid on two charge documents,
--              the prescription's SF0000555201 and its extra-fee document SF0000555202;
--   0000005554 is complete ('5', source 0000005553 shows the quantity returned);
--   0000005556 waits for review and a department order asking for a refund ("申请退费") points to it
--              (source 0000005555).

insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSGZH0, YSXM00, SSKS00, GHKS00,
                       YPDLBH, CFXZ00, CFSRBZ, CFZT00, SHBZ00, CFZJE0, ZYTS00, ZYDJS0,
                       SRRQ00, SRSJ00, JZRQ00, JZSJ00, FYRQ00, FYSJ00, CZY000, FHR000, FYR000, PFR000,
                       THBZ00, THYY00, BCCFH0, DJH000, FJFDJH, DYCS00) values
  ('0000005551', 401, 60002, 'MZ0000060002', 50002, '陈二', '2', '19920820', 2001, '吴医生', 102, 102,
   '0', '0', '2', '2', 'Y', 54.00, 1, 0,
   to_char(sysdate() - 1, 'yyyymmdd'), '08:10:00', to_char(sysdate() - 1, 'yyyymmdd'), '08:20:00',
   to_char(sysdate() - 1, 'yyyymmdd'), '08:40:00', 2001, 1003, 1002, 1002,
   '0', '过敏', null, 'SF0000555101', null, 1),
  ('0000005552', 401, 60002, 'MZ0000060002', 50002, '陈二', '2', '19920820', 2001, '吴医生', 102, 102,
   '0', '0', '2', '0', 'Y', -27.00, 1, 0,
   to_char(sysdate(), 'yyyymmdd'), '08:30:00', to_char(sysdate(), 'yyyymmdd'), '08:30:00', '20991231', null,
   1001, 1003, null, null,
   '0', null, '0000005551', 'SF0000555201', 'SF0000555202', 0),
  ('0000005553', 401, 60002, 'MZ0000060002', 50002, '陈二', '2', '19920820', 2001, '吴医生', 102, 102,
   '0', '0', '2', '2', 'Y', 24.00, 1, 0,
   to_char(sysdate() - 1, 'yyyymmdd'), '08:15:00', to_char(sysdate() - 1, 'yyyymmdd'), '08:25:00',
   to_char(sysdate() - 1, 'yyyymmdd'), '08:45:00', 2001, 1003, 1002, 1002,
   '0', '不需要', null, 'SF0000555301', null, 1),
  ('0000005554', 401, 60002, 'MZ0000060002', 50002, '陈二', '2', '19920820', 2001, '吴医生', 102, 102,
   '0', '0', '2', '5', 'Y', -12.00, 1, 0,
   to_char(sysdate(), 'yyyymmdd'), '08:35:00', to_char(sysdate(), 'yyyymmdd'), '08:35:00',
   to_char(sysdate(), 'yyyymmdd'), '08:50:00', 1001, 1003, 1001, null,
   '0', null, '0000005553', 'SF0000555401', null, 0),
  ('0000005555', 401, 60002, 'MZ0000060002', 50002, '陈二', '2', '19920820', 2001, '吴医生', 102, 102,
   '1', '0', '2', '2', 'Y', 30.00, 1, 0,
   to_char(sysdate() - 1, 'yyyymmdd'), '08:20:00', to_char(sysdate() - 1, 'yyyymmdd'), '08:30:00',
   to_char(sysdate() - 1, 'yyyymmdd'), '08:50:00', 2001, 1003, 1002, 1002,
   '0', '科室退费', null, 'SF0000555501', null, 1),
  ('0000005556', 401, 60002, 'MZ0000060002', 50002, '陈二', '2', '19920820', 2001, '吴医生', 102, 102,
   '1', '0', '2', '0', 'Y', -15.00, 1, 0,
   to_char(sysdate(), 'yyyymmdd'), '08:40:00', to_char(sysdate(), 'yyyymmdd'), '08:40:00', '20991231', null,
   1001, 1003, null, null,
   '0', null, '0000005555', 'SF0000555601', null, 0);

insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, PFDJ00, YPZSL0, CFDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YYTS00, YPYFMC, YYSJ00, YYSJDW, ZB0000, YBLB00, ZFBL00, HJJE00,
                       SFZBY0, CXBZ00, ZCXSL0, JYSL00, BCCXSL, BCCFID) values
  (5551, '0000005551', 1001, '阿莫西林胶囊', '0.25g*24粒', 12.00, 10.00, 11.00, 2, '盒', 24, 2, '粒', 'tid', 8, '口服', 8, '天', 1, '7', 1, 24.00, 'N', 'Z', 0, 0, 0, null),
  (5552, '0000005551', 1101, '板蓝根颗粒', '10g*20袋', 15.00, 12.00, 13.50, 2, '盒', 20, 1, '袋', 'tid', 13, '冲服', 13, '天', 2, '7', 1, 30.00, 'N', 'Z', 0, 0, 0, null),
  (5553, '0000005552', 1001, '阿莫西林胶囊', '0.25g*24粒', 12.00, 10.00, 11.00, -1, '盒', 24, 2, '粒', 'tid', 4, '口服', 4, '天', 1, '7', 1, -12.00, 'N', '-', 0, 0, 0, 5551),
  (5554, '0000005552', 1101, '板蓝根颗粒', '10g*20袋', 15.00, 12.00, 13.50, -1, '盒', 20, 1, '袋', 'tid', 6, '冲服', 6, '天', 2, '7', 1, -15.00, 'N', '-', 0, 0, 0, 5552),
  (5555, '0000005553', 1001, '阿莫西林胶囊', '0.25g*24粒', 12.00, 10.00, 11.00, 2, '盒', 24, 2, '粒', 'tid', 8, '口服', 8, '天', 1, '7', 1, 24.00, 'N', 'Z', 1, 0, 0, null),
  (5556, '0000005554', 1001, '阿莫西林胶囊', '0.25g*24粒', 12.00, 10.00, 11.00, -1, '盒', 24, 2, '粒', 'tid', 4, '口服', 4, '天', 1, '7', 1, -12.00, 'N', '-', 0, 0, 0, 5555),
  (5557, '0000005555', 1101, '板蓝根颗粒', '10g*20袋', 15.00, 12.00, 13.50, 2, '盒', 20, 1, '袋', 'tid', 13, '冲服', 13, '天', 1, '7', 1, 30.00, 'N', 'Z', 0, 0, 0, null),
  (5558, '0000005556', 1101, '板蓝根颗粒', '10g*20袋', 15.00, 12.00, 13.50, -1, '盒', 20, 1, '袋', 'tid', 6, '冲服', 6, '天', 1, '7', 1, -15.00, 'N', '-', 0, 0, 0, 5557);

-- Payment parts: cash ('1') and one card ('2', negative on a return's documents).
insert into SF_DJZFFS (DJH000, DJLX00, BRID00, YKTID0, ZFJE00, MSTZF0) values
  ('SF0000555101', '2', 50002, 'YKT50002', 54.00, 54.00),
  ('SF0000555201', '1', 50002, null, -2.00, 0),
  ('SF0000555201', '2', 50002, 'YKT50002', -20.00, -20.00),
  ('SF0000555202', '2', 50002, 'YKT50002', -5.00, -5.00),
  ('SF0000555601', '2', 50002, 'YKT50002', -15.00, -15.00);

-- The department order that asks for the refund of 0000005556.
insert into YJ_YW0000 (YJDJH0, ZLXMID, BRID00, BRXM00, XMZT00, ZYHGHH, ZYGHID, MZZYBZ, FJDJBZ, SL0000, ZXSL00,
                       ZFJE00, KDYS00, KDKSBH, YJKSBH, KDRQ00, KDSJ00, SFDJH0, SFZT00, ZLDCCF) values
  (5551, 101, 50002, '陈二', 1, 'MZ0000060002', 60002, '0', '0', 1, 0, 15.00, 2001, 102, 102,
   to_char(sysdate(), 'yyyymmdd'), '08:38:00', 5551, '2', '0000005556');

insert into YF_YSFWTS (TSID00, BRID00, TSNR00, YXBZ00) values
  (1, null, '请提醒病人到收费处领取退费。', '1');

-- The batches the sources' lines were taken from, and where the complete return put its box back.
insert into YF_DJPCMX (PCMXID, KCDD00, BMBH00, YPNM00, KCLSH0, DJLX00, DJH000, DJMXID, SL0000, SYSL00, YPCMID, CZY000,
                       JZRQ00, JZSJ00) values
  (3, 'YF', 401, 1001, 11, 'MZFY', '0000005551', 5551, -48, 48, null, 1002, to_char(sysdate() - 1, 'yyyymmdd'), '08:40:00'),
  (4, 'YF', 401, 1101, 4, 'MZFY', '0000005551', 5552, -40, 40, null, 1002, to_char(sysdate() - 1, 'yyyymmdd'), '08:40:00'),
  (5, 'YF', 401, 1001, 11, 'MZFY', '0000005553', 5555, -48, 24, null, 1002, to_char(sysdate() - 1, 'yyyymmdd'), '08:45:00'),
  (6, 'YF', 401, 1001, 11, 'MZTY', '0000005554', 5556, 24, 24, 5, 1001, to_char(sysdate(), 'yyyymmdd'), '08:50:00'),
  (7, 'YF', 401, 1101, 4, 'MZFY', '0000005555', 5557, -40, 40, null, 1002, to_char(sysdate() - 1, 'yyyymmdd'), '08:50:00');
