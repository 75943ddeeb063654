-- System parameters at the defaults their readers assume, a few operator settings and the
-- dictionaries the frame and the demo views read.

insert into XT_XTCS00 (NAME00, VALUE0, BZ0000) values
  -- rounding of amounts: decimals and mode (0 half up, 1 up)
  ('YF_CFMXJE_SRWS', '2', '处方明细金额小数位数'),
  ('YF_CFMXJE_CZFS', '0', '处方明细金额舍入方式'),
  ('YF_CFZJE_SRWS', '2', '处方总金额小数位数'),
  ('YF_YZMXJE_SRWS', '2', '医嘱明细金额小数位数'),
  ('YF_YZMXJE_CZFS', '0', '医嘱明细金额舍入方式'),
  -- printing
  ('YF_MZCFSFTD', 'N', '门诊处方打印方式'),
  ('YF_LYDQBKGS', '12', '领药单左边空格数'),
  ('YF_ZJKFDDDYGS', '0', '单据打印格式'),
  ('YF_LYDSFFR3DY', 'N', '领药单打印方式'),
  ('YF_RCKZDYGS', 'N;N;N;N;N;N;N;N;N;N;N;N;N;N', '出入库单自定义打印格式'),
  ('YF_ZDYBBDYID', 'N', '自定义报表打印'),
  ('YF_KFLYDSFFYDY', '0', '口服领药单分页打印'),
  ('YF_CFDYGSCS', '171,102,10,10,5,5,82,135', '处方打印格式参数'),
  ('YF_CFDYGSCS2', '宋体,10,7,14,Y,10,5,Y,N,N', '处方打印格式参数二'),
  ('YK_RCKTJDDYHS', '10', '单据最多行数'),
  -- stock documents and prices
  ('YF_SFXSGJJ', 'N', '是否显示购进价'),
  ('YF_SFDLSJGL', 'N', '是否按批次管理库存'),
  -- dispensing
  ('YF_CFFYSFSH', 'N', '处方发药是否复核'),
  ('YF_WZTCAJK', 'N;N', '签名接口'),
  ('YF_ZYCFFYSFCYSFYZ', 'N', '住院处方发药是否验证领药人'),
  ('YF_KFYZFYSFTZJMS', 'N', '口服医嘱按针剂模式发药'),
  ('YF_YFSFSHGNXZ', 'N', '只发已审核的医嘱'),
  ('YF_YFSFZDZFCYBRFCYDY', 'N', '自动作废出院病人的申请'),
  ('YF_SFYZQXSZFS', '0', '身份验证权限方式'),
  -- identity numbers, trees, input checks
  ('SF_JKDJSSFZHSFXZSBW', 'N', '身份证号必须18位'),
  ('YK_YPYJJDYPLBWH', '0', '药品分类根节点'),
  ('WZ_ZDWH_WZFLPYBX', '0', '物资分类按拼音排序'),
  ('WZ_ZDWH_LBMLXS', '1', '物资类别目录显示'),
  ('XT_SFQYBRAFYFKCZMS', '0', '病区科室树按院区过滤'),
  ('XT_SQLPLUSSECURLEVEL', '0', '输入框非法字符检查'),
  ('YF_BDYBQBH', '0', '不打印标签的病区'),
  ('YF_BYDJDYTDSJ', '0', '打印间隔毫秒'),
  ('MZPY_ZYDJCFDYEWMBQ_EX', 'N', '代煎处方二维码标签'),
  -- colours ($00BBGGRR; $FF0000nn a system colour)
  ('XT_INPUTEDITCOLOR', '$F2F4D2', '输入框颜色'),
  ('XT_READONLYEDITCOLOR', '$A3FEFC', '只读框颜色'),
  ('XT_FORMBACKCOLOR', '$FF000018', '窗体颜色'),
  ('XT_DBGRIDEHCOLOR', '$F2F4D2', '表格颜色'),
  ('XT_DBGRIDORIGCOLOR', '$FFFFFF', '表格颜色'),
  ('XT_CXGRIDSINGLECOLOR', '$FDEBDD', '单行颜色'),
  ('XT_CXGRIDDOUBLECOLOR', '$FFFFFF', '双行颜色'),
  ('XT_TREEVIEWCOLOR', '$FFFFFF', '树颜色'),
  -- password forms of the demo hospital; a site sets the values its stored passwords were written with
  ('OperatorHashKey', 'DemoKeys482#$%', '操作员密码编码密钥'),
  ('StoredTextKey', 'Dm7kQ2x', '旧密码存储密钥'),
  ('EmptyPasswordMarker', 'EmptyPw2026Dmo', '无密码标记'),
  ('NoPasswordValue', '0000000000', '无密码值'),
  ('AdminLoginName', 'admin', '系统管理员登录名');

-- Operator settings of the outpatient pharmacist: striped grids and short document numbers.
insert into XT_YHCS00 (YGBH00, NAME00, VALUE0, BZ0000) values
  (1001, 'YF_DJYS', 'Y', '表格隔行变色'),
  (1001, 'YF_AutoMatch', 'Y', '单号自动补全');

insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, BZ0000, YXBZ00, LBBZ00, XSXH00) values
  ('取药队列字典', 'DSFBYJK_ZY', '0', '住院发药机接口', '1', '0', 1),
  ('澄岭预交金统一平台', 'Open_MZ', 'N', '门诊预交金平台', '1', '0', 1),
  ('审方退回原因', '01', '用法用量不适宜', null, '1', '0', 1),
  ('审方退回原因', '02', '重复用药', null, '1', '0', 2),
  ('审方退回原因', '03', '配伍禁忌', null, '1', '0', 3),
  ('报损出库报损原因维护配置', '01', '过期', null, '1', '0', 1),
  ('报损出库报损原因维护配置', '02', '破损', null, '1', '0', 2),
  ('退回原因', '01', '缺药', null, '1', '0', 1),
  ('退回原因', '02', '医嘱错误', null, '1', '0', 2),
  -- fee classes and insurance execution classes shown with an outpatient's account
  ('费别', '1', '自费', null, '1', '0', 1),
  ('费别', '2', '医保', null, '1', '0', 2),
  ('医保执行类别', '0', '非医保', null, '1', '0', 1),
  ('医保执行类别', '1', '城镇职工', null, '1', '0', 2);

-- Insured pricing of the two fee classes.
insert into IC_YBBRLB (YBLB00, FBBH00, YBZXLB, YBBRLB) values
  ('0', '1', '0', '0'),
  ('1', '2', '1', '1');
