-- Patients with cards, today's outpatient registrations, inpatients in beds and one discharged patient.

insert into BM_BRXXB0 (BRID00, BRBLH0, XM0000, XB0000, CSRQ00, BRZJLX, BRZJBH, YBID00, BRLXXM, LXRSFZ, FBBH00, YBLB00, YBBRLB, BRJTDZ) values
  (50001, 'BL50001', '刘一', '1', '19800515', '身份证', '110101198005150017', null, null, null, '1', '0', '0', '北京市东城区一号'),
  (50002, 'BL50002', '陈二', '2', '19920820', '身份证', '110101199208200028', '110101199208200028', null, null, '2', '1', '1', '北京市西城区二号'),
  (50003, 'BL50003', '杨三', '1', '19580103', '身份证', '110101195801030039', null, null, null, '1', '0', '0', '北京市朝阳区三号'),
  (50004, 'BL50004', '黄四', '2', '19701111', '身份证', '110101197011110040', null, null, null, '1', '0', '0', '北京市海淀区四号'),
  (50005, 'BL50005', '周五', '1', '19650606', '身份证', '110101196506060051', null, null, null, '1', '0', '0', '北京市丰台区五号');

-- Patient cards in use (ZT0000 '1') and a staff card of the dispenser.
insert into IC_YHXX00 (ICKH00, ICKNBH, KMH000, BRID00, YGBH00, ICKMM0, ICKLB0, KLDH00, ZT0000) values
  ('C50001', '0000050001', '50001', 50001, null, null, '1', null, '1'),
  ('C50002', '0000050002', '50002', 50002, null, null, '2', null, '1'),
  ('C50003', '0000050003', '50003', 50003, null, null, '1', null, '1'),
  ('S1002',  '0000001002', 'S1002', null,  1002, null, '9', null, '1');

insert into SF_BRXXB0 (GHID00, GHH000, BRID00, BRBLH0, XM0000, XB0000, CSRQ00, FBBH00, LBBH00, YBZXLB, THBZ00,
                       YBGHH0, TSBZBH, GHKS00, GHY000, GHRQ00, GHSJ00, GHYXTS) values
  (60001, 'MZ0000060001', 50001, 'BL50001', '刘一', '1', '19800515', '1', 0, '0', '0', '0', null, 101, 1001,
   to_char(sysdate(), 'yyyymmdd'), '08:00:00', 3),
  (60002, 'MZ0000060002', 50002, 'BL50002', '陈二', '2', '19920820', '2', 0, '1', '0', 'YBGH0001', null, 102, 1001,
   to_char(sysdate(), 'yyyymmdd'), '08:10:00', 3);

insert into YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ICD900, ZDMC00, ZDMSMC, SFXYZD, SFYZ00, JZYS00, JZYSXM, JZKS00, ZDRQ00, ZDSJ00) values
  (1, 60001, 'MZ0000060001', '3', 'J06.900', '急性上呼吸道感染', null, '1', '1', 2001, '吴医生', 101, to_char(sysdate(), 'yyyymmdd'), '08:30:00'),
  (2, 60002, 'MZ0000060002', '3', 'R53.x00', '气虚', null, '0', '1', 2001, '吴医生', 102, to_char(sysdate(), 'yyyymmdd'), '08:40:00');

-- Inpatients: two in hospital (BRZT00 '2'), one discharged (BRZT00 '4', which both readings of
-- "discharged" agree on) whose open request the discharge clean-up voids.
insert into ZY_BRXXB0 (ZYID00, ZYH000, MRN000, BRID00, BRXM00, XM0000, XB0000, CSRQ00, FBBH00, DQBQ00, DQKS00, RYCWH0,
                       RYZD00, ZZYS00, SXYS00, SXYSXM, BRZT00, RYRQ00, RYSJ00, CYRQ00, CYSJ00, CYDJRQ, CYDJSJ, YBKH00) values
  (70001, 'ZY000001', 'MRN50003', 50003, '杨三', '杨三', '1', '19580103', '1', 301, 201, 'N01',
   '肺炎', 2002, 2002, '郑医生', '2', to_char(sysdate() - 5, 'yyyymmdd'), '10:00:00', null, null, null, null, '0'),
  (70002, 'ZY000002', 'MRN50004', 50004, '黄四', '黄四', '2', '19701111', '1', 302, 202, 'W01',
   '阑尾炎', 2002, 2002, '郑医生', '2', to_char(sysdate() - 3, 'yyyymmdd'), '11:00:00', null, null, null, null, '0'),
  (70003, 'ZY000003', 'MRN50005', 50005, '周五', '周五', '1', '19650606', '1', 301, 201, 'N02',
   '支气管炎', 2002, 2002, '郑医生', '4', to_char(sysdate() - 10, 'yyyymmdd'), '09:00:00',
   to_char(sysdate() - 1, 'yyyymmdd'), '15:00:00', to_char(sysdate() - 1, 'yyyymmdd'), '14:00:00', '0');

-- Beds carry the ward's prefix; N02 was freed by the discharge.
insert into BM_CWK000 (CH0000, BQBMBH, ZYID00) values
  ('N01', 301, 70001), ('N02', 301, null), ('W01', 302, 70002), ('W02', 302, null);

-- Charge lines of the billed outpatient prescriptions and of the inpatient one.
insert into SF_FYMX00 (DJH000, DJID00, BRID00, GHID00, XMBH00, XMMC00, HJJE00, CZYXM0) values
  ('SF0000000001', 1, 50001, 60001, '9999999997', '西药费', 24.00, '收费员'),
  ('SF0000000001', 2, 50001, 60001, '9999999998', '成药费', 30.00, '收费员'),
  ('SF0000000002', 1, 50002, 60002, '9999999997', '西药费', 12.00, '收费员'),
  ('SF0000000003', 1, 50002, 60002, '9999999999', '中药费', 12.60, '收费员'),
  ('SF0000000004', 1, 50001, 60001, '9999999997', '西药费', 5.00, '收费员');
insert into ZY_FYMX00 (DJH000, DJID00, ZYID00, XMBH00, XMMC00, HJJE00, CZYXM0) values
  ('ZF0000000001', 1, 70001, '9999999997', '西药费', 3.00, '记账员');

-- A paid examination of the first outpatient (nothing unpaid stops his dispensing).
insert into YJ_YW0000 (YJDJH0, ZLXMID, BRID00, BRXM00, XMZT00, ZYHGHH, ZYGHID, MZZYBZ, FJDJBZ, CXDJH0, SL0000, ZXSL00,
                       ZFJE00, KDYS00, KDKSBH, YJKSBH, KDRQ00, SFDJH0) values
  (1, 101, 50001, '刘一', 1, 'MZ0000060001', 60001, '0', '0', null, 1, 0, 50.00, 2001, 101, 101,
   to_char(sysdate(), 'yyyymmdd'), 1);
