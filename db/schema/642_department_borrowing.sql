-- Department borrowing: slips are pharmacy stock-outs of type '08' (YF_YPCKD0/YF_YPCKMX). A quantity given
-- back and turned into an ordinary stock-out keeps the borrowing line it came from, so that one quantity
-- is converted once.

alter table YF_YPCKMX add column JYCKPC numeric; -- the borrowing line a converted stock-out line came from
create index YF_YPCKMX_JYCKPC on YF_YPCKMX (JYCKPC);

insert into YF_KCBDLX (BDLXBH, BDLXMC) values ('JYZC', '借药转出库') on conflict (BDLXBH) do nothing;
