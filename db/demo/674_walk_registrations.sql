-- A patient registered three times and still valid at all three: 孙六 came to 门诊内科 yesterday and to 门诊内科
-- and 门诊外科 today, so pricing by his case number (BL50674) asks which registration the prescription is for.

insert into BM_BRXXB0 (BRID00, BRBLH0, XM0000, XB0000, CSRQ00, BRZJLX, BRZJBH, YBID00, BRLXXM, LXRSFZ, FBBH00, YBLB00, YBBRLB, BRJTDZ) values
  (50674, 'BL50674', '孙六', '1', '19830912', '身份证', '110101198309120016', null, null, null, '1', '0', '0', '北京市东城区六七四号');

insert into SF_BRXXB0 (GHID00, GHH000, BRID00, BRBLH0, XM0000, XB0000, CSRQ00, FBBH00, LBBH00, YBZXLB, THBZ00,
                       YBGHH0, TSBZBH, GHKS00, GHY000, GHRQ00, GHSJ00, GHYXTS) values
  (60674, 'MZ0000060674', 50674, 'BL50674', '孙六', '1', '19830912', '1', 0, '0', '0', '0', null, 101, 1001,
   to_char(sysdate() - 1, 'yyyymmdd'), '15:00:00', 3),
  (60675, 'MZ0000060675', 50674, 'BL50674', '孙六', '1', '19830912', '1', 0, '0', '0', '0', null, 102, 1001,
   to_char(sysdate(), 'yyyymmdd'), '08:30:00', 3),
  (60676, 'MZ0000060676', 50674, 'BL50674', '孙六', '1', '19830912', '1', 0, '0', '0', '0', null, 101, 1001,
   to_char(sysdate(), 'yyyymmdd'), '09:30:00', 3);
