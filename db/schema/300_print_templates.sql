-- Print templates: page layouts written by the template designer, only read by the module.
-- Positions and sizes in 0.1 mm; flags are the text '1' for set.

create table t_ctltemp (
  f_sysid          varchar2(20) not null,
  f_tempid         numeric      not null,
  F_NameCn         varchar2(100),
  F_Sql            varchar2(4000),
  F_Width          numeric,
  F_Height         numeric,
  F_Orientation    numeric,                 -- 0 portrait, 1 landscape
  F_DataSrc        numeric,                 -- 0 own parameters and SQL; other: the caller's data
  F_Model          numeric,                 -- 0 a page set per record, 1 a matrix of cells
  F_ModelColCount  numeric,
  F_ModelRowCount  numeric,
  F_MENUSHOW       numeric,
  F_Zoom           numeric,
  F_Pack           numeric,
  F_Color          numeric,
  F_BorderColor    numeric,
  F_ModelDirect    numeric,
  primary key (f_sysid, f_tempid)
);

create table t_CtlTemp1 (
  f_sysid    varchar2(20) not null,
  f_tempid   numeric      not null,
  F_Sequence numeric      not null,
  F_Value    varchar2(400),
  primary key (f_sysid, f_tempid, F_Sequence)
);

create table t_CtlLabel (
  f_sysid     varchar2(20) not null,
  f_tempid    numeric      not null,
  F_Sequence  numeric      not null,
  F_NameEG    varchar2(60),
  F_Caption   varchar2(400),
  F_Field     varchar2(200),
  F_Print     varchar2(1),
  F_Visual    varchar2(1),
  F_FontName  varchar2(60),
  F_FontSize  numeric,
  F_FontStyle varchar2(4),                   -- first character '1' bold, second '1' italic
  F_FontColor numeric,
  F_HAlign    varchar2(2),                   -- 0 left, 1 right, 2 centre
  F_VAlign    varchar2(2),                   -- 0 top, 1 bottom, 2 centre
  F_Disperse  varchar2(1),
  F_MulLine   varchar2(1),
  F_Left      numeric,
  F_Top       numeric,
  F_Height    numeric,
  F_Width     numeric,
  primary key (f_sysid, f_tempid, F_Sequence)
);

create table t_CtlEdit (
  f_sysid     varchar2(20) not null,
  f_tempid    numeric      not null,
  F_Sequence  numeric      not null,
  F_NameEG    varchar2(60),
  F_Field     varchar2(200),
  F_HAlign    varchar2(2),
  F_VAlign    varchar2(2),
  F_Disperse  varchar2(1),
  F_Print     varchar2(1),
  F_Visual    varchar2(1),
  F_Left      numeric,
  F_Top       numeric,
  F_Width     numeric,
  F_Height    numeric,
  F_FontName  varchar2(60),
  F_FontSize  numeric,
  F_FontStyle varchar2(4),
  F_FontColor numeric,
  primary key (f_sysid, f_tempid, F_Sequence)
);

create table t_CtlDate (
  f_sysid     varchar2(20) not null,
  f_tempid    numeric      not null,
  F_Sequence  numeric      not null,
  F_NameEG    varchar2(60),
  F_Field     varchar2(200),
  F_Print     varchar2(1),
  F_Visual    varchar2(1),
  F_Left      numeric,
  F_Top       numeric,
  F_Width     numeric,
  F_Height    numeric,
  F_FontName  varchar2(60),
  F_FontSize  numeric,
  F_FontStyle varchar2(4),
  F_FontColor numeric,
  primary key (f_sysid, f_tempid, F_Sequence)
);

create table t_CtlLine (
  f_sysid     varchar2(20) not null,
  f_tempid    numeric      not null,
  F_Sequence  numeric      not null,
  F_NameEG    varchar2(60),
  F_Color     numeric,
  F_Print     varchar2(1),
  F_Visual    varchar2(1),
  F_Left      numeric,
  F_Top       numeric,
  F_Length    numeric,
  F_Direction numeric,                       -- 1 horizontal, other vertical
  F_ThickNess numeric,
  primary key (f_sysid, f_tempid, F_Sequence)
);

create table t_CtlGrid (
  f_sysid        varchar2(20) not null,
  f_tempid       numeric      not null,
  F_Sequence     numeric      not null,
  F_NameEG       varchar2(60),
  F_Sql          varchar2(4000),
  F_MasterField  varchar2(60),
  F_Visual       varchar2(1),
  F_Left         numeric,
  F_Top          numeric,
  F_Width        numeric,
  F_Height       numeric,
  F_FixHeight    numeric,
  F_DetailHeight numeric,
  F_FixRows      numeric,
  F_FixColor     numeric,
  F_LineColor    numeric,
  F_FontName1    varchar2(60),
  F_FontSize1    numeric,
  F_FontColor1   numeric,
  F_FontStyle1   varchar2(4),
  F_FontName2    varchar2(60),
  F_FontSize2    numeric,
  F_FontColor2   numeric,
  F_FontStyle2   varchar2(4),
  F_PrintHeader  varchar2(1),
  F_PrintDetail  varchar2(1),
  F_PrintVLine   varchar2(1),
  F_PrintHLine   varchar2(1),
  F_Interval     numeric,
  F_BorderStyle  numeric,
  F_BorderColor  numeric,
  F_FillAll      varchar2(1),
  F_Pack         numeric,
  F_Rows         numeric,
  F_DetailColor  numeric,
  F_PrintColor   varchar2(1),
  primary key (f_sysid, f_tempid, F_Sequence)
);

create table t_CtlGridCol (
  f_sysid         varchar2(20) not null,
  f_tempid        numeric      not null,
  F_Sequence      numeric      not null,  -- the grid's F_Sequence
  F_ColID         numeric      not null,  -- position in the grid from 0
  F_ColCaption    varchar2(200),          -- header levels separated by '|'
  F_ColField      varchar2(200),
  F_ColAlign      numeric,
  F_ColWidth      numeric,
  F_ColPageType   numeric,                -- 0 page footer, 1 total footer, 2 both
  F_ColDataType   numeric,                -- 0 text or expression, 1 count, 2 sum
  F_ColDataName   varchar2(200),          -- page footer text '|' total footer text
  F_ColVisual     varchar2(1),
  F_ColPrint      varchar2(1),
  F_ColFixed      varchar2(1),
  primary key (f_sysid, f_tempid, F_Sequence, F_ColID)
);

create table t_sqlparams (
  f_sysid     varchar2(20) not null,
  f_tempid    numeric      not null,
  F_Sequence  numeric      not null,
  F_ParamID   numeric      not null,
  F_ParamName varchar2(60),
  F_EditType  numeric,                   -- input control 0 to 6
  F_ValueType numeric,                   -- 1 a number; 0 and 2 text
  F_ComboStr  varchar2(2000),
  primary key (f_sysid, f_tempid, F_Sequence, F_ParamID)
);

create table t_SQLlist (
  f_sysid    varchar2(20) not null,
  f_tempid   numeric      not null,
  F_Sequence numeric      not null,
  F_NAMECN   varchar2(100),
  F_SQL      varchar2(4000),
  primary key (f_sysid, f_tempid, F_Sequence)
);
