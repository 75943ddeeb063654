-- Returns of a pharmacy to a drug store (store receipts of type '06'): the stock check's work rows, the
-- storage places and the batch lookups of the return entry.

-- A return's state starts as entered.
alter table YK_YPRKD0 alter column RKZT00 set default '0';

-- The stock check's work rows, one set per session (stamped with its backend's pid and start,
-- db/schema/629_work_rows.sql): each check deletes "all" rows and reads its sums back, so one workstation's
-- check never sees or removes another's. Quantities in measure units (CKSL00), ZHL000 dose units a measure
-- unit; prices per stock unit.
create table YF_YPCKMX_TEMP_RUN (
  SESSPID numeric,
  SESSSTART numeric,                           -- the backend's start, seconds since 1970
  YPNM00 numeric,
  LSDJ00 numeric,
  CKSL00 numeric,
  ZHL000 numeric,
  SCPH00 varchar2(50),
  GJDJ00 numeric
);
create index YF_YPCKMX_TEMP_RUN_SESSION on YF_YPCKMX_TEMP_RUN (SESSPID, SESSSTART);
create view YF_YPCKMX_TEMP with (security_invoker = true) as
  select YPNM00, LSDJ00, CKSL00, ZHL000, SCPH00, GJDJ00 from YF_YPCKMX_TEMP_RUN
   where (SESSPID, SESSSTART) = (select s.pid, extract(epoch from s.started) from yf_this_session() s);

-- Storage places of a store's lines.
create table BM_YPCFWZ (
  CFWZBH varchar2(20)  not null primary key,
  CFWZMC varchar2(100),
  PYSM00 varchar2(50),
  WBSM00 varchar2(50)
);

-- The store batches a pharmacy holds (its batches taken in from a store batch), with the store they
-- came from (YKBMBH), the latest stock-in that brought them (QRRQ00, YPQLDH, CKSL00) and the pharmacy's
-- stock of the batch (SJKCXX); quantities in stock units, prices per stock unit. colour '1' marks a batch
-- past its expiry.
create view VW_YF_YPTKPHTS as
  select D.YPMC00, P.LSDJ00, P.SCPH00, I.QRRQ00, P.YPSXRQ, P.YKRKPC YPRKPC, S.SCCJBH, C.SCCJZW, I.YPQLDH,
         P.GJDJ00, I.CKSL00, round(P.YKKCSL / nullif(D.K2J000, 0), 3) SJKCXX,
         nvl(P.SFYX00, 'Y') SFYX00,
         cast(case when replace(P.YPSXRQ, '-', '') < to_char(sysdate(), 'YYYYMMDD') then '1' else '0' end
              as varchar2(1)) colour,
         B.YKBMBH, P.YPNM00, P.YFBMBH, P.KCLSH0
  from YF_PCKCMX P
  join BM_YD0000 D on D.YPNM00 = P.YPNM00
  join YK_PCKCMX B on B.YPRKPC = P.YKRKPC and B.YPNM00 = P.YPNM00
  left join YK_YPRKMX S on S.YPRKPC = P.YKRKPC
  left join BM_YPSCCJ C on C.SCCJBH = S.SCCJBH
  left join lateral (
    select R.QRRQ00, R.YPQLDH, round(X.RKSL00 * X.ZHL000 / nullif(D.K2J000, 0), 3) CKSL00
      from YF_YPRKMX X join YF_YPRKD0 R on R.RKDH00 = X.RKDH00
     where X.YKRKPC = P.YKRKPC and R.YFBMBH = P.YFBMBH and nvl(X.CXBZ00, 'Z') = 'Z'
     order by R.QRRQ00 desc nulls last, X.YPRKPC desc limit 1) I on true
  where nvl(P.YKRKPC, 0) <> 0;

-- The same batches numbered in the order of their stock-in (XH0000), for a pick by number.
create view VW_YF_YPTKPHTS_PH as
  select cast(row_number() over (partition by V.YFBMBH, V.YKBMBH, V.YPNM00
                                 order by V.QRRQ00 nulls first, V.YPRKPC, V.KCLSH0) as numeric) XH0000,
         V.YPMC00, V.LSDJ00, V.SCPH00, V.QRRQ00, V.YPSXRQ, V.YPRKPC, V.SCCJBH, V.SCCJZW, V.YPQLDH, V.GJDJ00,
         V.CKSL00, V.SJKCXX, V.SFYX00, V.colour, V.YKBMBH, V.YPNM00, V.YFBMBH
  from VW_YF_YPTKPHTS V;

