-- Stock-in entry and review: a split group of the outpatient pharmacy, and the transfer and give-back
-- stock-ins offered for review (entry still hides the transfer type '08').

-- Group 1 of 401: two boxes of 阿莫西林胶囊 with one box of 板蓝根颗粒.
insert into YF_YPCFZ0 (YFBMBH, GZBH00, YPNM00, SL0000, DW0000, ZHL000, PXXH00) values
  (401, 1, 1001, 2, '盒', 24, 1),
  (401, 1, 1101, 1, '盒', 20, 2);

update BM_YFRKLX set RKDLX0 = 'Y' where RKLXBH in ('08', '11');
