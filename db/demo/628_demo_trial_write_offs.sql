-- A research project with one observed disease whose trial drug is the cefuroxime (1002), its units
-- numbered "01" to "12", of which the outpatient pharmacy holds "08", "09" and "11", and the drug's
-- package detail.
insert into KY_XMBM00 (XMID00, XMBH00, XMMC00, PYSM00, WBSM00) values
  (7101, 'KY7101', '头孢呋辛临床观察', 'TBFXLCGC', 'UAKJ');
insert into KY_GCBZ00 (GCBZID, XMID00, JBMC00) values (7101, 7101, '社区获得性肺炎');
insert into KY_SYYP00 (YPID00, YPNM00) values (7101, 1002);
insert into KY_GCBZBM (GCBZID, YPID00) values (7101, 7101);
insert into KY_YPBZMX (BZMXID, XMID00, YPID00, MXYPBM, MXYPMC, YFID00, PCID00) values
  (7101, 7101, 7101, 'X0002', '注射用头孢呋辛钠', '7101', 7101);
insert into KY_YYBH00 (BHID00, XMID00, GCBZID, QZ0000, BH0000, HZ0000)
  select 7100 + n, 7101, 7101, '', lpad(n::text, 2, '0'), '' from generate_series(1, 12) n;
insert into YF_KYYPKC (YFBMBH, YPNM00, BHID00) values (401, 1002, 7108), (401, 1002, 7109), (401, 1002, 7111);
