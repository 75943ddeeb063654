-- Three print templates of the pharmacy system ('2') for the slips and lists that print by template:
-- 1 prescription slip (the caller's master and detail rows), 2 ward collection slip (the caller's rows,
-- lines linked by CKDH00), 3 stock list of a pharmacy (its own grid SQL with the pharmacy as parameter).

insert into t_ctltemp (f_sysid, f_tempid, F_NameCn, F_Sql, F_Width, F_Height, F_Orientation, F_DataSrc, F_Model,
  F_ModelColCount, F_ModelRowCount, F_MENUSHOW, F_Zoom) values
  ('2', 1, '门诊处方单', null, 1480, 2100, 0, 1, 0, 1, 1, 0, 1),
  ('2', 2, '病区领药单', null, 2100, 1480, 1, 1, 0, 1, 1, 1, 1),
  ('2', 3, '药房库存清单', null, 2100, 2970, 0, 0, 0, 1, 1, 1, 1);

insert into t_CtlLabel (f_sysid, f_tempid, F_Sequence, F_NameEG, F_Caption, F_Field, F_Print, F_Visual, F_FontName,
  F_FontSize, F_FontStyle, F_FontColor, F_HAlign, F_VAlign, F_Disperse, F_Left, F_Top, F_Height, F_Width) values
  ('2', 1, 1, 'lblTitle', '', 'XT_HOSNAME', '1', '1', '宋体', 14, '10', 0, '2', '2', '0', 40, 40, 80, 1400),
  ('2', 1, 2, 'lblSlip', '处方笺', null, '1', '1', '宋体', 16, '10', 0, '2', '2', '1', 540, 130, 80, 400),
  ('2', 1, 3, 'lblName', '', 'BRXM00', '1', '1', '宋体', 10, '00', 0, '0', '2', '0', 60, 240, 50, 500),
  ('2', 1, 4, 'lblNo', '', 'CFLSH0', '1', '1', '宋体', 10, '00', 0, '1', '2', '0', 880, 240, 50, 540),
  ('2', 1, 5, 'lblPage', '', 'XT_PAGE', '1', '1', '宋体', 9, '00', 0, '2', '2', '0', 540, 2020, 50, 400),
  ('2', 2, 1, 'lblTitle', '', 'TITLE', '1', '1', '宋体', 14, '10', 0, '2', '2', '0', 40, 40, 80, 2020),
  ('2', 2, 2, 'lblDoc', '', 'CKDH00', '1', '1', '宋体', 10, '00', 0, '0', '2', '0', 60, 140, 50, 700),
  ('2', 2, 3, 'lblDate', '', 'XT_DATE', '1', '1', '宋体', 10, '00', 0, '1', '2', '0', 1340, 140, 50, 700),
  ('2', 2, 4, 'lblPage', '', 'XT_PAGE', '1', '1', '宋体', 9, '00', 0, '1', '2', '0', 1340, 1400, 50, 300),
  ('2', 2, 5, 'lblTotal', '', 'XT_TOTALPAGE', '1', '1', '宋体', 9, '00', 0, '0', '2', '0', 1660, 1400, 50, 300),
  ('2', 3, 1, 'lblTitle', '药房库存清单', null, '1', '1', '宋体', 16, '10', 0, '2', '2', '0', 100, 60, 90, 1900),
  ('2', 3, 2, 'lblDept', '', 'XT_BMMC', '1', '1', '宋体', 10, '00', 0, '0', '2', '0', 100, 170, 50, 900),
  ('2', 3, 3, 'lblPage', '', 'XT_PAGE', '1', '1', '宋体', 9, '00', 0, '2', '2', '0', 850, 2860, 50, 400);

insert into t_CtlLine (f_sysid, f_tempid, F_Sequence, F_NameEG, F_Color, F_Print, F_Visual, F_Left, F_Top, F_Length,
  F_Direction, F_ThickNess) values
  ('2', 1, 1, 'lnTop', 0, '1', '1', 40, 300, 1400, 1, 1),
  ('2', 3, 1, 'lnTop', 0, '1', '1', 100, 230, 1900, 1, 1);

insert into t_CtlGrid (f_sysid, f_tempid, F_Sequence, F_NameEG, F_Sql, F_MasterField, F_Visual, F_Left, F_Top,
  F_Width, F_Height, F_FixHeight, F_DetailHeight, F_FixRows, F_FixColor, F_LineColor, F_FontName1, F_FontSize1,
  F_FontColor1, F_FontStyle1, F_FontName2, F_FontSize2, F_FontColor2, F_FontStyle2, F_PrintHeader, F_PrintDetail,
  F_PrintVLine, F_PrintHLine, F_Interval, F_BorderStyle, F_BorderColor, F_FillAll) values
  ('2', 1, 1, 'grdLines', null, 'CFLSH0', '1', 60, 320, 1360, 1600, 60, 60, 1, 15790320, 0, '宋体', 10, 0, '10',
   '宋体', 10, 0, '00', '1', '1', '0', '0', 0, 0, 0, '0'),
  ('2', 2, 1, 'grdLines', null, 'CKDH00', '1', 60, 220, 1980, 1160, 60, 50, 1, 15790320, 0, '宋体', 10, 0, '10',
   '宋体', 10, 0, '00', '1', '1', '1', '1', 0, 1, 0, '1'),
  ('2', 3, 1, 'grdStock', 'select K.YPNM00, D.YPMC00, D.YPGG00, K.YKKCSL, K.LSDJ00, round(K.YKKCSL * K.LSDJ00, 2) KCJE00'
   || ' from YF_YPKCXX K join BM_YD0000 D on D.YPNM00 = K.YPNM00 where K.YFBMBH = :YFBMBH order by D.YPMC00', null, '1', 100, 250, 1900, 2560,
   60, 50, 1, 15790320, 0, '宋体', 10, 0, '10', '宋体', 10, 0, '00', '1', '1', '1', '1', 5, 1, 0, '0');

insert into t_CtlGridCol (f_sysid, f_tempid, F_Sequence, F_ColID, F_ColCaption, F_ColField, F_ColAlign, F_ColWidth,
  F_ColPageType, F_ColDataType, F_ColDataName, F_ColVisual, F_ColPrint, F_ColFixed) values
  ('2', 1, 1, 0, '药品', 'YPMC00', 0, 700, 2, 0, null, '1', '1', '0'),
  ('2', 1, 1, 1, '数量', 'SL0000', 1, 300, 2, 0, null, '1', '1', '0'),
  ('2', 1, 1, 2, '金额', 'JE0000', 1, 360, 1, 2, null, '1', '1', '0'),
  ('2', 2, 1, 0, '序号', 'XH0000', 2, 150, 2, 0, null, '1', '1', '0'),
  ('2', 2, 1, 1, '药品|名称规格', 'YPMC00', 0, 800, 2, 0, '合计', '1', '1', '0'),
  ('2', 2, 1, 2, '药品|单位', 'CKDW00', 2, 180, 2, 0, null, '1', '1', '0'),
  ('2', 2, 1, 3, '数量', 'CKSL00', 1, 250, 2, 2, null, '1', '1', '0'),
  ('2', 2, 1, 4, '单价', 'LSDJ00', 1, 280, 2, 0, null, '1', '1', '0'),
  ('2', 2, 1, 5, '金额', 'SFJE00', 1, 320, 2, 2, null, '1', '1', '0'),
  ('2', 3, 1, 0, '药品名称', 'YPMC00', 0, 700, 2, 0, '小计|合计', '1', '1', '0'),
  ('2', 3, 1, 1, '规格', 'YPGG00', 0, 400, 2, 0, null, '1', '1', '0'),
  ('2', 3, 1, 2, '库存', 'YKKCSL', 1, 250, 2, 0, null, '1', '1', '0'),
  ('2', 3, 1, 3, '单价', 'LSDJ00', 1, 250, 2, 0, null, '1', '1', '0'),
  ('2', 3, 1, 4, '金额', 'KCJE00', 1, 300, 2, 2, null, '1', '1', '0');

insert into t_sqlparams (f_sysid, f_tempid, F_Sequence, F_ParamID, F_ParamName, F_EditType, F_ValueType, F_ComboStr)
  values ('2', 3, 1, 1, 'YFBMBH', 3, 1, '401|402||门诊药房|住院药房');
