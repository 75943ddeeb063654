-- Review of outpatient prescriptions by the pharmacy: the doctor's record a send-back reaches, the lines
-- the drug-use screening reads, and the addresses of the electronic application forms.

-- The doctor's side of a prescription; a send-back puts the reason code and remark on it.
create table YS_CFXXB0 (
  CFLSH0 varchar2(20) not null primary key,
  GHID00 numeric,
  GHH000 varchar2(20),
  BRID00 numeric,
  YSGZH0 numeric,                      -- doctor
  KFRQ00 varchar2(8),                  -- written on 'YYYYMMDD'
  KFSJ00 varchar2(8),
  THBZ00 varchar2(10) default '0',     -- '0' not sent back, else the send-back reason code
  THYY00 varchar2(200)                 -- the pharmacy's remark
);
create index YS_CFXXB0_BRID00 on YS_CFXXB0 (BRID00);

-- The lines of a patient's outpatient prescriptions still to dispense, with the patient, his card in use,
-- the registration department and the doctor: what the screening hands to the drug-use client.
-- PCID00 is the frequency whose name the line carries; YFBMBH the pharmacy the prescription goes to.
create view VW_YF_GETCFMXFORMKJK as
  select c.BRID00, c.YFBMBH,
         cast((select min(k.ICKH00) from IC_YHXX00 k where k.BRID00 = c.BRID00 and k.ZT0000 = '1')
              as varchar2(40)) ICKH00,
         c.GHH000, c.BRXM00, c.XB0000, c.CSRQ00,
         c.GHKS00, d.BMMC00 GHKSMC,
         c.YSGZH0, c.YSXM00,
         m.CFLSH0, m.CFID00, m.YPNM00, m.YPMC00, m.CSL000, m.JLDW00,
         (select min(p.PCID00) from BM_PC0000 p where p.PCMC00 = m.PCMC00) PCID00,
         m.PCMC00, m.YYSJ00, m.YYSJDW, m.YPYFMC, m.ZB0000
  from YF_MZCF00 c
  join YF_MZCFMX m on m.CFLSH0 = c.CFLSH0
  left join BM_BMBM00 d on d.BMBH00 = c.GHKS00
  where c.CFZT00 in ('0', '1', '4')
    and c.BRID00 is not null
    and nvl(m.SFZBY0, 'N') = 'N'
    and nvl(m.CXBZ00, 'Z') = 'Z';

-- The electronic application forms: the ordering departments that are emergency departments (","-list)
-- and the base addresses of the outpatient and the emergency form service. Site values.
insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, BZ0000, YXBZ00) values
  ('电子病历与电子申请单配置', 'KDKSWJZKS', null, '急诊开单科室(逗号分隔)', '1'),
  ('电子病历与电子申请单配置', 'MZDZSQD_URL', null, '门诊电子申请单地址', '1'),
  ('电子病历与电子申请单配置', 'JZDZSQD_URL', null, '急诊电子申请单地址', '1');
