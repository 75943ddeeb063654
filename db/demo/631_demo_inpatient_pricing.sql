-- Inpatient pricing: 郑医生 may sign narcotic, toxic and psychotropic prescriptions of grade 1; 何医生 of
-- 内科 has no narcotic grades; 钱保 is an insured inpatient in bed W63; the diseases a narcotic
-- prescription names; the herbs in stock at the inpatient pharmacy; a prescription of 黄四 entered and not
-- yet billed.

update BM_YGBM00 set MZDJ00 = '1', DPDJ00 = '1', SJDJ00 = '1' where YGBH00 = 2002;

insert into BM_YGBM00 (YGBH00, ZWXM00, BMBH00, XKH000, YHKL00, DLMM00, SFZBH0, CZBZ00, PYSM00, WBSM00, YGXZ00) values
  (6301, '何医生', 201, 'YS63', null, null, '110101197701016301', 1, 'HYS', null, '1');

insert into BM_BRXXB0 (BRID00, BRBLH0, XM0000, XB0000, CSRQ00, BRZJLX, BRZJBH, YBID00, BRLXXM, LXRSFZ, FBBH00, YBLB00, YBBRLB, BRJTDZ) values
  (6301, 'BL06301', '钱保', '1', '19620302', '身份证', '110101196203026301', '110101196203026301', null, null, '2', '1', '1',
   '北京市石景山区六三号');

insert into ZY_BRXXB0 (ZYID00, ZYH000, MRN000, BRID00, BRXM00, XM0000, XB0000, CSRQ00, FBBH00, DQBQ00, DQKS00, RYCWH0,
                       RYZD00, ZZYS00, SXYS00, SXYSXM, BRZT00, RYRQ00, RYSJ00, CYRQ00, CYSJ00, CYDJRQ, CYDJSJ, YBKH00) values
  (6301, 'ZY006301', 'MRN06301', 6301, '钱保', '钱保', '1', '19620302', '2', 302, 202, 'W63',
   '胆囊炎', 2002, 2002, '郑医生', '2', to_char(sysdate() - 2, 'yyyymmdd'), '09:30:00', null, null, null, null, 'YB6301');

insert into BM_CWK000 (CH0000, BQBMBH, ZYID00) values ('W63', 302, 6301);

insert into BM_DMZD00 (BZID00, BZMC00, BZBH00, PYSM00, WBSM00) values
  (6301, '术后疼痛', 'DM6301', 'SHTT', null),
  (6302, '晚期癌痛', 'DM6302', 'WQAT', null);

-- The herbs at the inpatient pharmacy (grams), each one batch of the store's receipt.
insert into YF_YPKCXX (YFBMBH, YPNM00, YKKCSL, ZTBZ00, GZDJ00, KCXX00, KCSX00, BZKCSL, QWM000, PDXH00, LSDJ00, ZHL000) values
  (402, 1201, 3000, '0', '0', 500, 6000, 3000, 'C-01', 5, 80.00, 1000),
  (402, 1202, 2000, '0', '0', 500, 6000, 2000, 'C-02', 6, 120.00, 1000);
insert into YF_PCKCMX (KCLSH0, YFBMBH, YPNM00, SCPH00, YPSXRQ, LSDJ00, GJDJ00, PFDJ00, YKRKPC, YKKCSL, SFYX00) values
  (6301, 402, 1201, 'H2401', '20270228', 80.00, 60.00, 70.00, 5, 3000, 'Y'),
  (6302, 402, 1202, 'D2401', '20270228', 120.00, 90.00, 105.00, 6, 2000, 'Y');

insert into YF_ZYCF00 (CFLSH0, YFBMBH, ZYID00, ZYH000, BRID00, BRXM00, XB0000, CSRQ00, CH0000, DQBQ00, DQKS00, SSKS00,
                       YSGZH0, YSXM00, YPDLBH, CFXZ00, CFSRBZ, CFZT00, CFZJE0, ZYTS00, ZYDJS0, CZY000,
                       SRRQ00, SRSJ00) values
  ('0000006301', 402, 70002, 'ZY000002', 50004, '黄四', '2', '19701111', 'W01', 302, 202, 201,
   2002, '郑医生', '1', '0', '1', '0', 1.50, 1, 0, 1011, to_char(sysdate(), 'yyyymmdd'), '10:30:00');

insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, PFDJ00, YPZSL0, CFDW00, ZHL000,
                       CSL000, JLDW00, YBLB00, ZFBL00, SFZBY0, CXBZ00, ZCXSL0) values
  (6301, '0000006301', 1101, '板蓝根颗粒', '10g*20袋', 0.75, 0.60, null, 2, '袋', 1, 2, '袋', '7', 1, 'N', 'Z', 0);
