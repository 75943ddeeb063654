-- Circulated outpatient prescriptions (YF_MZCF00.WGCFBZ '2'): the pharmacy's review state of each one it
-- has pre-checked, the prescription original as Base64 text, and what the review list shows of the
-- pharmacist and of the insured drugs' restrictions.

create table YF_MZLZCF (
  CFLSH0 varchar2(20) not null primary key,
  -- '0' new, '1' pre-checked, '2' original uploaded, '3' revoked, '4' dispensed
  CFZTBZ varchar2(1)  not null,
  YHSCRQ varchar2(8),                  -- pre-check
  YHSCSJ varchar2(8),
  YHSCRY numeric,
  SFRQ00 varchar2(8),                  -- review (written with the pre-check)
  SFSJ00 varchar2(8),
  SFRY00 numeric,
  YJSCRQ varchar2(8),                  -- original uploaded
  YJSCSJ varchar2(8),
  YJSCRY numeric,
  CFCXRQ varchar2(8),                  -- revoked (written by the platform side)
  CFCXSJ varchar2(8),
  CFCXRY numeric,
  CJRQ00 varchar2(8),
  CJSJ00 varchar2(8),
  PDF000 varchar2                      -- the original's PDF in Base64, one line
);

-- The staff's code at the insurance platform and the professional title (dictionary
-- "员工信息_专业技术职称", matched by the entry's internal number NBBH00).
alter table BM_YGBM00 add column if not exists YBYGDM varchar2(40);
alter table BM_YGBM00 add column if not exists ZYJSZC varchar2(50);
alter table BM_TYZD00 add column if not exists NBBH00 varchar2(40);

-- Which charge items are insured drugs, and the insurance items with their restriction text.
create table BM_YBSFDY (
  SFXMID numeric      not null,        -- the drug (YPNM00) or charge item
  YBXMBH varchar2(40) not null,
  YBZXLB varchar2(4)  not null,
  SFYP00 varchar2(1),                  -- 'Y' a drug
  primary key (SFXMID, YBZXLB)
);

create table BM_YBSFXM (
  XMBH00 varchar2(40) not null,
  YBZXLB varchar2(4)  not null,
  XMMC00 varchar2(200),
  BZ0000 varchar2(1000),               -- restriction text
  primary key (XMBH00, YBZXLB)
);

-- The code of the patient's identity-document kind, beside its name BRZJLX.
alter table BM_BRXXB0 add column if not exists ZJLXBH varchar2(10);
