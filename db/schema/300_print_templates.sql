-- Print templates: page layouts written by the template designer, only read by the module.
-- Positions and sizes in 0.1 mm; flags are the text '1' for set.

create table t_ctltemp (
  f_sysid          varchar2(20) not null,
  f_tempid         integer      not null,
  F_NameCn         varchar2(100),
  F_Sql            varchar2(4000),
  F_Width          integer,
  F_Height         integer,
  F_Orientation    smallint,                 -- 0 portrait, 1 landscape
  F_DataSrc        smallint,                 -- 0 own parameters and SQL; other: the caller's data
  F_Model          smallint,                 -- 0 a page set per record, 1 a matrix of cells
  F_ModelColCount  integer,
  F_ModelRowCount  integer,
  F_MENUSHOW       integer,
  F_Zoom           numeric,
  F_Pack           integer,
  F_Color          integer,
  F_BorderColor    integer,
  F_ModelDirect    smallint,
  primary key (f_sysid, f_tempid)
);

create table t_CtlTemp1 (
  f_sysid    varchar2(20) not null,
  f_tempid   integer      not null,
  F_Sequence integer      not null,
  F_Value    varchar2(400),
  primary key (f_sysid, f_tempid, F_Sequence)
);

create table t_CtlLabel (
  f_sysid     varchar2(20) not null,
  f_tempid    integer      not null,
  F_Sequence  integer      not null,
  F_NameEG    varchar2(60),
  F_Caption   varchar2(400),
  F_Field     varchar2(200),
  F_Print     varchar2(1),
  F_Visual    varchar2(1),
  F_FontName  varchar2(60),
  F_FontSize  integer,
  F_FontStyle varchar2(4),                   -- first character '1' bold, second '1' italic
  F_FontColor integer,
  F_HAlign    varchar2(2),                   -- 0 left, 1 right, 2 centre
  F_VAlign    varchar2(2),                   -- 0 top, 1 bottom, 2 centre
  F_Disperse  varchar2(1),
  F_MulLine   varchar2(1),
  F_Left      integer,
  F_Top       integer,
  F_Height    integer,
  F_Width     integer,
  primary key (f_sysid, f_tempid, F_Sequence)
);

create table t_CtlEdit (
  f_sysid     varchar2(20) not null,
  f_tempid    integer      not null,
  F_Sequence  integer      not null,
  F_NameEG    varchar2(60),
  F_Field     varchar2(200),
  F_HAlign    varchar2(2),
  F_VAlign    varchar2(2),
  F_Disperse  varchar2(1),
  F_Print     varchar2(1),
  F_Visual    varchar2(1),
  F_Left      integer,
  F_Top       integer,
  F_Width     integer,
  F_Height    integer,
  F_FontName  varchar2(60),
  F_FontSize  integer,
  F_FontStyle varchar2(4),
  F_FontColor integer,
  primary key (f_sysid, f_tempid, F_Sequence)
);

create table t_CtlDate (
  f_sysid     varchar2(20) not null,
  f_tempid    integer      not null,
  F_Sequence  integer      not null,
  F_NameEG    varchar2(60),
  F_Field     varchar2(200),
  F_Print     varchar2(1),
  F_Visual    varchar2(1),
  F_Left      integer,
  F_Top       integer,
  F_Width     integer,
  F_Height    integer,
  F_FontName  varchar2(60),
  F_FontSize  integer,
  F_FontStyle varchar2(4),
  F_FontColor integer,
  primary key (f_sysid, f_tempid, F_Sequence)
);

create table t_CtlLine (
  f_sysid     varchar2(20) not null,
  f_tempid    integer      not null,
  F_Sequence  integer      not null,
  F_NameEG    varchar2(60),
  F_Color     integer,
  F_Print     varchar2(1),
  F_Visual    varchar2(1),
  F_Left      integer,
  F_Top       integer,
  F_Length    integer,
  F_Direction integer,                       -- 1 horizontal, other vertical
  F_ThickNess integer,
  primary key (f_sysid, f_tempid, F_Sequence)
);

create table t_CtlGrid (
  f_sysid        varchar2(20) not null,
  f_tempid       integer      not null,
  F_Sequence     integer      not null,
  F_NameEG       varchar2(60),
  F_Sql          varchar2(4000),
  F_MasterField  varchar2(60),
  F_Visual       varchar2(1),
  F_Left         integer,
  F_Top          integer,
  F_Width        integer,
  F_Height       integer,
  F_FixHeight    integer,
  F_DetailHeight integer,
  F_FixRows      integer,
  F_FixColor     integer,
  F_LineColor    integer,
  F_FontName1    varchar2(60),
  F_FontSize1    integer,
  F_FontColor1   integer,
  F_FontStyle1   varchar2(4),
  F_FontName2    varchar2(60),
  F_FontSize2    integer,
  F_FontColor2   integer,
  F_FontStyle2   varchar2(4),
  F_PrintHeader  varchar2(1),
  F_PrintDetail  varchar2(1),
  F_PrintVLine   varchar2(1),
  F_PrintHLine   varchar2(1),
  F_Interval     integer,
  F_BorderStyle  integer,
  F_BorderColor  integer,
  F_FillAll      varchar2(1),
  F_Pack         integer,
  F_Rows         integer,
  F_DetailColor  integer,
  F_PrintColor   varchar2(1),
  primary key (f_sysid, f_tempid, F_Sequence)
);

create table t_CtlGridCol (
  f_sysid         varchar2(20) not null,
  f_tempid        integer      not null,
  F_Sequence      integer      not null,  -- the grid's F_Sequence
  F_ColID         integer      not null,  -- position in the grid from 0
  F_ColCaption    varchar2(200),          -- header levels separated by '|'
  F_ColField      varchar2(200),
  F_ColAlign      integer,
  F_ColWidth      integer,
  F_ColPageType   integer,                -- 0 page footer, 1 total footer, 2 both
  F_ColDataType   integer,                -- 0 text or expression, 1 count, 2 sum
  F_ColDataName   varchar2(200),          -- page footer text '|' total footer text
  F_ColVisual     varchar2(1),
  F_ColPrint      varchar2(1),
  F_ColFixed      varchar2(1),
  primary key (f_sysid, f_tempid, F_Sequence, F_ColID)
);

create table t_sqlparams (
  f_sysid     varchar2(20) not null,
  f_tempid    integer      not null,
  F_Sequence  integer      not null,
  F_ParamID   integer      not null,
  F_ParamName varchar2(60),
  F_EditType  smallint,                   -- input control 0 to 6
  F_ValueType smallint,                   -- 1 a number; 0 and 2 text
  F_ComboStr  varchar2(2000),
  primary key (f_sysid, f_tempid, F_Sequence, F_ParamID)
);

create table t_SQLlist (
  f_sysid    varchar2(20) not null,
  f_tempid   integer      not null,
  F_Sequence integer      not null,
  F_NAMECN   varchar2(100),
  F_SQL      varchar2(4000),
  primary key (f_sysid, f_tempid, F_Sequence)
);
