-- Print roads a pharmacist walks: a price change the outpatient pharmacy entered for its own drugs (six lines,
-- open for its review), an inpatient herbal prescription with decoction entered three days ago at 402 for 周七 of
-- ward 301, not yet billed (three herbs, its decoction fee of 12.50 billed on its extra-fee document), and a take-drug slip template
-- that asks for its own parameters (a site names it as entry 3 of YF_ZDYBBDYID).

insert into YK_YPTJ00 (YPTJPC, YKBMBH, CZYBH0, BZ0000, TJRQ00, TJSJ00, SFQR00) values
  ('6730000001', 401, 1001, '市物价局2026年第12号文', to_char(sysdate(), 'yyyymmdd'), '09:30:00', 'N');
-- The entered lines (YXBMBH 0) and the pharmacy's own, as its line making derives them from its stock.
insert into YK_YPTJMX (TJMXPC, YPTJPC, YXBMBH, YPNM00, YPMC00, YPGG00, TJDW00, ZHL000, ZMKC00, SJKC00, KL0000,
                       YPFDJ0, XPFDJ0, GJPJDJ, YLSDJ0, XLSDJ0, SFQR00, BZ0000) values
  (67301, '6730000001', 0, 1001, '阿莫西林胶囊', '0.25g*24粒', '盒', 24, 0, 0, 1, 10.00, 10.50, 10.00, 12.00, 12.60, 'N', null),
  (67302, '6730000001', 0, 1002, '注射用头孢呋辛钠', '0.75g', '盒', 10, 0, 0, 1, 70.00, 68.00, 70.00, 85.00, 82.00, 'N', '降价'),
  (67303, '6730000001', 0, 1003, '盐酸吗啡注射液', '10mg:1ml', '盒', 10, 0, 0, 1, 20.00, 20.00, 20.00, 25.00, 26.00, 'N', null),
  (67304, '6730000001', 0, 1101, '板蓝根颗粒', '10g*20袋', '盒', 20, 0, 0, 1, 12.00, 12.50, 12.00, 15.00, 15.50, 'N', null),
  (67305, '6730000001', 0, 1201, '黄芪', '饮片', 'kg', 1000, 0, 0, 1, 60.00, 62.00, 60.00, 80.00, 84.00, 'N', null),
  (67306, '6730000001', 0, 1202, '当归', '饮片', 'kg', 1000, 0, 0, 1, 90.00, 95.00, 90.00, 120.00, 126.00, 'N', null),
  (67311, '6730000001', 401, 1001, '阿莫西林胶囊', '0.25g*24粒', '盒', 24, 20, 20, 1, 10.00, 10.50, 10.00, 12.00, 12.60, 'N', null),
  (67312, '6730000001', 401, 1002, '注射用头孢呋辛钠', '0.75g', '盒', 10, 10, 10, 1, 70.00, 68.00, 70.00, 85.00, 82.00, 'N', '降价'),
  (67313, '6730000001', 401, 1003, '盐酸吗啡注射液', '10mg:1ml', '盒', 10, 2, 2, 1, 20.00, 20.00, 20.00, 25.00, 26.00, 'N', null),
  (67314, '6730000001', 401, 1101, '板蓝根颗粒', '10g*20袋', '盒', 20, 20, 20, 1, 12.00, 12.50, 12.00, 15.00, 15.50, 'N', null),
  (67315, '6730000001', 401, 1201, '黄芪', '饮片', 'kg', 1000, 7, 7, 1, 60.00, 62.00, 60.00, 80.00, 84.00, 'N', null),
  (67316, '6730000001', 401, 1202, '当归', '饮片', 'kg', 1000, 4, 4, 1, 90.00, 95.00, 90.00, 120.00, 126.00, 'N', null);

insert into YF_ZYCF00 (CFLSH0, YFBMBH, ZYID00, ZYH000, BRID00, BRXM00, XB0000, CSRQ00, CH0000, DQBQ00, DQKS00, SSKS00,
                       YSGZH0, YSXM00, YPDLBH, CFXZ00, CFSRBZ, SFKSLY, CFZT00, CFZJE0, ZYTS00, ZYDJS0, CZY000,
                       SRRQ00, SRSJ00, JZRQ00, JZSJ00, DJH000, FJFDJH, FYRQ00, FYSJ00, BZMC00, BRDZ00) values
  ('0000067301', 402, 76731, 'ZY006731', 76731, '周七', '2', '19620815', 'N07', 301, 201, 201,
   2002, '郑医生', '2', '0', '1', 'N', '0', 15.00, 3, 2, 1011,
   to_char(sysdate() - 3, 'yyyymmdd'), '10:00:00', null, null, null,
   'ZF0000067302', null, null, '气血两虚', null);

insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, PFDJ00, YPZSL0, CFDW00, ZHL000,
                       CSL000, JLDW00, PCMC00, YPYFMC, YYSJ00, YYSJDW, ZB0000, YBLB00, ZFBL00, HJJE00, SFZBY0, CXBZ00, ZCXSL0) values
  (67301, '0000067301', 1201, '黄芪', '饮片', 0.08, 0.06, null, 90, 'g', 1, 30, 'g', 'bid', '水煎服', 3, '天', 0, '7', 1, 7.20, 'N', 'Z', 0),
  (67302, '0000067301', 1202, '当归', '饮片', 0.12, 0.09, null, 45, 'g', 1, 15, 'g', 'bid', '水煎服', 3, '天', 0, '7', 1, 5.40, 'N', 'Z', 0),
  (67303, '0000067301', 1201, '黄芪', '饮片', 0.08, 0.06, null, 30, 'g', 1, 10, 'g', 'bid', '后下', 3, '天', 0, '1', 1, 2.40, 'N', 'Z', 0);

insert into ZY_FYMX00 (DJH000, DJID00, ZYID00, XMBH00, XMMC00, HJJE00, CZYXM0, BEIZHU, CXBZ00) values
  ('ZF0000067302', 1, 76731, '2810', '中药代煎费', 12.50, '记账员', '0000067301', 'Z');

insert into t_ctltemp (f_sysid, f_tempid, F_NameCn, F_Sql, F_Width, F_Height, F_Orientation, F_DataSrc, F_Model,
  F_ModelColCount, F_ModelRowCount, F_MENUSHOW, F_Zoom) values
  ('2', 673, '药品取药单(签收)', null, 2100, 1480, 1, 0, 0, 1, 1, 1, 1);

insert into t_CtlLabel (f_sysid, f_tempid, F_Sequence, F_NameEG, F_Caption, F_Field, F_Print, F_Visual, F_FontName,
  F_FontSize, F_FontStyle, F_FontColor, F_HAlign, F_VAlign, F_Disperse, F_Left, F_Top, F_Height, F_Width) values
  ('2', 673, 1, 'lblTitle', '', 'Title0', '1', '1', '宋体', 14, '10', 0, '2', '2', '0', 40, 40, 80, 2020),
  ('2', 673, 2, 'lblWard', '', 'BMMC00', '1', '1', '宋体', 10, '00', 0, '0', '2', '0', 60, 140, 50, 660),
  ('2', 673, 3, 'lblDoc', '', 'JYDH00', '1', '1', '宋体', 10, '00', 0, '0', '2', '0', 720, 140, 50, 660),
  ('2', 673, 4, 'lblCollector', '', 'CS_领药人', '1', '1', '宋体', 10, '00', 0, '0', '2', '0', 1380, 140, 50, 660),
  ('2', 673, 5, 'lblDay', '', 'CS_取药日期', '1', '1', '宋体', 10, '00', 0, '0', '2', '0', 60, 200, 50, 660),
  ('2', 673, 6, 'lblTime', '', 'CS_送达时间', '1', '1', '宋体', 10, '00', 0, '0', '2', '0', 720, 200, 50, 660),
  ('2', 673, 7, 'lblKind', '', 'CS_类别', '1', '1', '宋体', 10, '00', 0, '0', '2', '0', 1380, 200, 50, 660),
  ('2', 673, 8, 'lblWay', '', 'CS_送药方式', '1', '1', '宋体', 10, '00', 0, '0', '2', '0', 60, 260, 50, 660),
  ('2', 673, 9, 'lblBoxes', '', 'CS_箱数', '1', '1', '宋体', 10, '00', 0, '0', '2', '0', 720, 260, 50, 660),
  ('2', 673, 10, 'lblNote', '', 'CS_备注', '1', '1', '宋体', 10, '00', 0, '0', '2', '0', 1380, 260, 50, 660);

insert into t_CtlGrid (f_sysid, f_tempid, F_Sequence, F_NameEG, F_Sql, F_MasterField, F_Visual, F_Left, F_Top,
  F_Width, F_Height, F_FixHeight, F_DetailHeight, F_FixRows, F_FixColor, F_LineColor, F_FontName1, F_FontSize1,
  F_FontColor1, F_FontStyle1, F_FontName2, F_FontSize2, F_FontColor2, F_FontStyle2, F_PrintHeader, F_PrintDetail,
  F_PrintVLine, F_PrintHLine, F_Interval, F_BorderStyle, F_BorderColor, F_FillAll) values
  ('2', 673, 1, 'grdLines', null, null, '1', 60, 340, 1600, 1020, 60, 50, 1, 15790320, 0, '宋体', 10, 0, '10',
   '宋体', 10, 0, '00', '1', '1', '1', '1', 0, 1, 0, '0');

insert into t_CtlGridCol (f_sysid, f_tempid, F_Sequence, F_ColID, F_ColCaption, F_ColField, F_ColAlign, F_ColWidth,
  F_ColPageType, F_ColDataType, F_ColDataName, F_ColVisual, F_ColPrint, F_ColFixed) values
  ('2', 673, 1, 0, '药品名称', 'YPMC00', 0, 520, 2, 0, null, '1', '1', '0'),
  ('2', 673, 1, 1, '规格', 'YPGG00', 0, 300, 2, 0, null, '1', '1', '0'),
  ('2', 673, 1, 2, '单位', 'DW0000', 0, 140, 2, 0, null, '1', '1', '0'),
  ('2', 673, 1, 3, '数量', 'JCSL00', 0, 180, 2, 0, null, '1', '1', '0'),
  ('2', 673, 1, 4, '金额', 'JCJE00', 0, 240, 2, 0, null, '1', '1', '0');

-- One parameter of every kind the form builds, and the print date the template fills itself.
insert into t_sqlparams (f_sysid, f_tempid, F_Sequence, F_ParamID, F_ParamName, F_EditType, F_ValueType, F_ComboStr)
  values
  ('2', 673, 1, 1, '备注', 0, 0, null),
  ('2', 673, 2, 2, '箱数', 1, 1, null),
  ('2', 673, 3, 3, '送药方式', 2, 0, 'select DM0000, MC0000 from (values (''1'', ''病区自取''), (''2'', ''药房送达'')) v(DM0000, MC0000) order by 1'),
  ('2', 673, 4, 4, '类别', 3, 0, '1|2||长期|临时'),
  ('2', 673, 5, 5, '取药日期', 4, 0, null),
  ('2', 673, 6, 6, '送达时间', 5, 0, null),
  ('2', 673, 7, 7, '领药人', 6, 1, 'select ZWXM00, YGBH00, PYSM00, WBSM00, BMBH00 from BM_YGBM00 order by YGBH00'),
  ('2', 673, 8, 8, 'XT_DATE', 0, 0, null);

insert into t_SQLlist (f_sysid, f_tempid, F_Sequence, F_NAMECN, F_SQL) values
  ('2', 673, 1, '按药品名称排序', 'select YPMC00, YPGG00, DW0000, JCSL00, round(LSDJ00 * JCSL00, 2) JCJE00 from YF_KSJYMX order by YPMC00');
