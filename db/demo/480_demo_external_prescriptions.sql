-- External prescriptions of today for pharmacy 401: entered, charged (two, herbal with decoction),
-- dispensed, voided and refunded; their lines, the decoction plans and the decoction service's address.

insert into BM_JYFA00 (JYFABM, JYFAMC, XH0000) values
  ('01', '常规煎药', 1),
  ('02', '先煎后下', 2),
  ('03', '浓缩煎药', 3);

insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, BZ0000, YXBZ00, LBBZ00, XSXH00) values
  ('代煎接口参数', '01', 'WSDL地址', 'http://127.0.0.1:8080/BMService/BMService.asmx?wsdl', '1', '0', 1);

insert into YF_WBCFB0 (LSH000, WBYYID, WBYYMC, CFLSH0, BRXM00, BRCSRQ, BRNL00, BRXB00, BRDH00, KDKSMC, KDYSXM,
                       ZDMC00, PSDZ00, PSYB00, YFBMBH, ZYTS00, CFZJE0, SFDJ00, JYFA00, JYFABZ, JYBZL0,
                       CZRQ00, CZSJ00, SFYXM0, SFRQ00, SFSJ00, FYR000, FYRQ00, FYSJ00, TFYXM0, TFRQ00, TFSJ00,
                       CFZT00)
select v.LSH000, 'WB01', '城东社区卫生服务中心', v.CFLSH0, v.BRXM00, v.BRCSRQ, v.BRNL00, v.BRXB00,
       '13800000000', '中医科', '陈医生', v.ZDMC00, '城东路1号', '350001', 401, v.ZYTS00, v.CFZJE0, v.SFDJ00,
       v.JYFA00, null, v.JYBZL0, to_char(sysdate(), 'YYYYMMDD'), v.CZSJ00,
       case when v.CFZT00 <> '0' then '收费员' end,
       case when v.CFZT00 <> '0' then to_char(sysdate(), 'YYYYMMDD') end,
       case when v.CFZT00 <> '0' then v.CZSJ00 end,
       case when v.CFZT00 = '2' then 1001 end,
       case when v.CFZT00 = '2' then to_char(sysdate(), 'YYYYMMDD') end,
       case when v.CFZT00 = '2' then '09:30:00' end,
       case when v.CFZT00 = '6' then '收费员' end,
       case when v.CFZT00 = '6' then to_char(sysdate(), 'YYYYMMDD') end,
       case when v.CFZT00 = '6' then '10:00:00' end,
       v.CFZT00
  from (values
    (1001, 'WB20000001', '林一', '19700101', '56岁', '男', '气虚', 7, 98.00, '1', null, null, '08:01:00', '0'),
    (1002, 'WB20000002', '林二', '19800202', '46岁', '女', '血虚', 5, 70.00, '1', '01', '200', '08:02:00', '1'),
    (1003, 'WB20000003', '林三', '19900303', '36岁', '男', '气血两虚', 3, 42.00, '1', '02', '150', '08:03:00', '2'),
    (1004, 'WB20000004', '林四', '19600404', '66岁', '女', '气虚', 2, 28.00, '0', null, null, '08:04:00', '3'),
    (1005, 'WB20000005', '林五', '19500505', '76岁', '男', '血虚', 4, 56.00, '0', null, null, '08:05:00', '6')
  ) as v(LSH000, CFLSH0, BRXM00, BRCSRQ, BRNL00, BRXB00, ZDMC00, ZYTS00, CFZJE0, SFDJ00, JYFA00, JYBZL0, CZSJ00,
         CFZT00);

insert into YF_WBCFMX (CFID00, LSH000, JCYYID, CFLSH0, YPNM00, YPMC00, YPGG00, CSL000, JLDW00, YPZSL0, CFDW00,
                       GJDJ00, LSDJ00, SFYK00, ZHL000, YKGJDJ, YKLSDJ)
select 2 * A.LSH000 + d.n, A.LSH000, 'WB01', A.CFLSH0, d.YPNM00, d.YPMC00, '饮片', d.CSL000, 'g',
       d.CSL000 * A.ZYTS00, 'g', d.GJDJ00, d.LSDJ00, '0', 1, d.GJDJ00, d.LSDJ00
  from YF_WBCFB0 A
  cross join (values (0, 1201, '黄芪', 15, 0.08, 0.10), (1, 1202, '当归', 10, 0.30, 0.40))
    as d(n, YPNM00, YPMC00, CSL000, GJDJ00, LSDJ00)
 where A.LSH000 between 1001 and 1005;

-- The dispensed decocted prescription is waiting to be sent.
insert into YF_ZYDJJK (CFLSH0, JYFA00, JYBZL0, JYBZ00, MRCS00, DJSL00, FSCGBZ)
values ('WB20000003', '02', 150, null, null, 3, '0');
