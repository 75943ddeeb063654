-- Ward 301's balance of 阿莫西林胶囊 (1001) with the inpatient pharmacy 402: 4 capsules borrowed and
-- not given back, nothing deposited, at most 10 capsules kept on deposit.

insert into YF_KSJYHZ (YFBMBH, KSBMBH, YPNM00, JYZSL0, JCZSL0, jymrgh) values (402, 301, 1001, 4, 0, '0');
insert into YF_KSJYML (YFBMBH, JYKSBH, YPNM00, MAXJCL) values (402, 301, 1001, 10);
