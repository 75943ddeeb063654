-- Department returns and stock-in corrections: the line a reversal line reverses, and the batch lookups
-- of the return entry.

-- A reversal line (CXBZ00 '-') names the stock-in line it reverses; that line is then marked 'F'.
alter table YF_YPRKMX add column CXRKPC numeric;
create index YF_YPRKMX_CXRKPC on YF_YPRKMX (CXRKPC);

-- The pharmacy's batch stock: YKSL00 what the books hold (withheld included), SJSL00 what is on the shelf,
-- both in stock units; prices per stock unit. colour marks a batch past its expiry ('1') for the lookups.
create view VW_YF_PCKCMX as
  select P.KCLSH0, P.YPNM00, P.YFBMBH, D.YPMC00, D.YPGG00, P.LSDJ00, P.SCPH00, P.YPSXRQ,
         round(P.YKKCSL / nullif(D.K2J000, 0), 3) YKSL00, round(P.SJKCSL / nullif(D.K2J000, 0), 3) SJSL00,
         P.GJDJ00, P.YKRKPC YPRKPC,
         cast(case when replace(P.YPSXRQ, '-', '') < to_char(sysdate(), 'YYYYMMDD') then '1' else '0' end
              as varchar2(1)) colour,
         nvl(P.SFYX00, 'Y') SFYX00
  from YF_PCKCMX P
  join BM_YD0000 D on D.YPNM00 = P.YPNM00;

-- The batches earlier stock-in lines of the pharmacy took in, once each; prices per stock unit.
create view VW_YF_RKMXSCPH as
  select distinct X.YPNM00, R.YFBMBH, D.YPMC00, round(X.LSDJ00 * D.K2J000 / nullif(X.ZHL000, 0), 4) LSDJ00,
         X.SCPH00, X.YPSXRQ, round(X.GJDJ00 * D.K2J000 / nullif(X.ZHL000, 0), 4) GJDJ00, X.YKRKPC YPRKPC
  from YF_YPRKMX X
  join YF_YPRKD0 R on R.RKDH00 = X.RKDH00
  join BM_YD0000 D on D.YPNM00 = X.YPNM00
  where nvl(X.CXBZ00, 'Z') = 'Z' and nvl(trim(X.SCPH00), '') <> '';
