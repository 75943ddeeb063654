-- What the report bridges and the granule, decoction and label links read: the ward sheet lines as the
-- detail sheet probes them, the oral lines of the custom oral cards, the granule extractions in the
-- device's column layout and the decoction label rows of a sheet.

-- Dispensing conditions of ward sheets (YF_YPCKD0.BYTJID).
create table if not exists YF_BYTJ00 (
  ID0000 numeric not null primary key,  -- SQ_YF_BYTJ00_ID0000
  MC0000 varchar2(100),                -- name, e.g. '出院带药'
  MXDYHZ varchar2(2),                  -- detail layout: '0' prescription, '1' one line per item, '2' discharge
  LB0000 varchar2(1),                  -- '0' whole hospital, '1' the department BYBMBH only
  BYBMBH numeric,
  PXXH00 varchar2(20),                 -- sort key in every list of sets
  SFYX00 varchar2(1) default 'Y',      -- 'N' withdrawn
  SFBZLC varchar2(1) default '0',      -- step the sheets start at: '0' standard, '2', '3', '4', '5'
  DYHZ00 varchar2(1),                  -- print the summary sheet 'Y'/'N'
  TSDYHZ varchar2(1),                  -- '1' ask before, '0' print without asking
  DYMX00 varchar2(1),                  -- print the detail sheet
  TSDYMX varchar2(1),
  MXDYPX varchar2(100),                -- detail print order, kept for the site
  DYLSH0 varchar2(1),                  -- sheet-number label
  DYYPBQ varchar2(1),                  -- drug labels
  SFDTBY varchar2(1),                  -- '1' one order on one date per run
  HFRXX0 varchar2(1),                  -- checker-issuer: '0' default, '1' operator, '2' chosen in a check
  TJRXX0 varchar2(1),                  -- preparer, same values
  CJR000 numeric,
  XGR000 numeric,
  XGRQSJ varchar2(16),                 -- 'YYYYMMDDHH24:MI:SS'
  BYFHBZ varchar2(1)                   -- '1' the dispensing run asks the checker's identity
);

-- One row per line of a ward sheet. YFLBID '0' oral usage; MJBZ00 '1' narcotic, '2' psychotropic,
-- '0' neither; BYTJMC the sheet's dispensing condition.
create view VW_YF_ZYBYDYMX as
select Q.CKDH00, Q.YPQLPC, Q.YZID00, Q.TQDJH0, Q.ZYID00, Q.BRXM00, Q.CH0000, Q.YPNM00, Q.YPMC00, Q.YPGG00,
       Q.YPDLBH, Q.YPZSL0, Q.QLDW00, Q.PCMC00, Q.CLBZ00,
       cast(case when Q.HZBZ00 = 1 then '0' else '1' end as varchar2(2)) YFLBID,
       cast(case when nvl(D.MZDJ00, '0') <> '0' then '1' when nvl(D.SJDJ00, 0) > 0 then '2' else '0' end
            as varchar2(1)) MJBZ00,
       (select T.MC0000 from YF_YPCKD0 C, YF_BYTJ00 T where C.CKDH00 = Q.CKDH00 and T.ID0000 = C.BYTJID) BYTJMC
  from YF_YZYPSQ Q left join BM_YD0000 D on D.YPNM00 = Q.YPNM00;

-- Granule extractions: one row per order and extraction of full-ingredient or granule lines, in the
-- column layout of the device's DATA_PRESCRIPTION.
create view VW_YF_QCFCF1 as
select Q.YZID00, Q.TQDJH0,
       cast(null as numeric) AUTOID,
       cast(Q.YZID00::varchar2 || '-' || Q.TQDJH0 as varchar2(50)) ID,
       cast(max(Q.ZYH000) as varchar2(20)) REGISTER_ID,
       cast(max(Q.BRXM00) as varchar2(50)) NAME,
       cast(max(decode(B.XB0000, '1', '男', '2', '女', '未知')) as varchar2(4)) SEX,
       cast(max(floor(months_between(sysdate(), to_date(B.CSRQ00, 'YYYYMMDD')) / 12)) as numeric) AGE,
       cast(null as varchar2(20)) TELE,
       cast(null as varchar2(50)) EMAIL,
       cast(max(W.BMMC00) as varchar2(100)) DEPARTMENT_NAME,
       cast(max(Y.ZWXM00) as varchar2(50)) DOCTOR_NAME,
       cast('全成分颗粒处方' as varchar2(50)) PRESCRIPTION_NAME,
       cast(null as varchar2(20)) PRESCRIBE_TIME,
       cast(max(C.ZWXM00) as varchar2(50)) CREATOR_NAME,
       cast(null as varchar2(20)) CREATION_TIME,
       cast(max(Q.DJH000) as varchar2(20)) VALUE_SN,
       cast(max(C.ZWXM00) as varchar2(50)) VALUER_NAME,
       cast(null as varchar2(20)) VALUATION_TIME,
       cast(null as numeric) PRICE,
       max(nvl(Q.ZYDJS0, 1)) QUANTITY,
       max(nvl(Q.ZYTS00, 1)) QUANTITY_DAY,
       sum(round(Q.YPZSL0 * Q.LSDJ00, 2)) PRICE_TOTAL,
       cast('住院记账' as varchar2(20)) PAYMENT_TYPE,
       cast('1' as varchar2(2)) PAYMENT_STATUS,
       cast('HIS' as varchar2(20)) DATA_SOURCE,
       cast('1' as varchar2(20)) DEVICE_ID,
       cast('0' as varchar2(2)) PROCESS_STATUS,
       cast(null as varchar2(200)) DESCRIPTION
  from YF_YZYPSQ Q
  join BM_YD0000 D on D.YPNM00 = Q.YPNM00 and D.YPCZFL in ('1', '2')
  left join ZY_BRXXB0 B on B.ZYID00 = Q.ZYID00
  left join BM_BMBM00 W on W.BMBH00 = Q.BQBMBH
  left join BM_YGBM00 Y on Y.YGBH00 = Q.YSGZH0
  left join BM_YGBM00 C on C.YGBH00 = Q.CZY000
 group by Q.YZID00, Q.TQDJH0;

-- Granule lines of an extraction, numbered from 1 by request line.
create view VW_YF_CFMX01_QCF as
select Q.YZID00, Q.TQDJH0,
       cast(Q.YZID00::varchar2 || '-' || Q.TQDJH0 as varchar2(50)) ID,
       cast(row_number() over (partition by Q.YZID00, Q.TQDJH0 order by Q.YPQLPC) as numeric) as NO,
       cast(D.YPBM00 as varchar2(50)) GRANULE_ID,
       Q.YPMC00 GRANULE_NAME,
       Q.CSL000 DOSE_HERB,
       cast(1 as numeric) EQUIVALENT,
       Q.YPZSL0 DOSE,
       Q.LSDJ00 PRICE
  from YF_YZYPSQ Q
  join BM_YD0000 D on D.YPNM00 = Q.YPNM00 and D.YPCZFL in ('1', '2');

-- Decoction label rows of a sheet (ID0000 the sheet number): herbal lines with decoctions.
create view VW_YF_YFDYDJBQ as
select Q.CKDH00 ID0000, Q.YPQLPC, Q.TXM000, Q.BQBMBH BQBH00, Q.YPYFMC YPYFJC, Q.YFSMMC YPYFSM, Q.YZXZ00
  from YF_YZYPSQ Q
 where Q.YPDLBH = '2' and Q.ZYDJS0 > 0;
