-- Stock-out documents: the loss reasons offered on a loss document, the GMP attribute of 阿莫西林胶囊
-- and a module structure in which losses are confirmed with the others.

-- 过期 and 破损 come with the settings' demo rows.
insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, YXBZ00, LBBZ00, XSXH00) values
  ('报损出库报损原因维护配置', '6703', '霉变', '1', '0', 3),
  ('报损出库报损原因维护配置', '6704', '盘亏', '1', '0', 4),
  ('报损出库报损原因维护配置', '6705', '其他', '1', '0', 5)
on conflict do nothing;

insert into BM_YPSX00 (SXBH00, SXMC00) values ('6701', 'GMP');
insert into BM_YDTSSX (YPNM00, SXBH00) values (1001, '6701');

insert into XT_MKJG00 (XTDM00, MKNBMC, MKMC00) values
  ('2', 'ACT_YF_CKDSR', '出库单输入'),
  ('2', 'ACT_YF_CKDSH', '出库单审核'),
  ('2', 'ACT_YF_SLDCKSH', '申领单出库审核'),
  ('2', 'ACT_YF_CKCWGZ', '出库错误更正');
