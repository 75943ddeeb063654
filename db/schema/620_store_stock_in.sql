-- Stock-in entry and review of a pharmacy: its split groups and the batch stock its drug lookup offers.

-- Split groups: the component drugs that together make one split product, each with its quantity in one
-- group (SL0000 in DW0000, ZHL000 dose units a DW0000).
create table YF_YPCFZ0 (
  YFBMBH numeric      not null,
  GZBH00 numeric      not null,        -- group number
  YPNM00 numeric      not null,
  SL0000 numeric      not null,
  DW0000 varchar2(20),
  ZHL000 numeric,
  PXXH00 numeric,
  primary key (YFBMBH, GZBH00, YPNM00)
);

-- One row a component drug of a group, prices per stock unit.
create view VW_YF_YPCF00 as
  select C.YFBMBH, C.GZBH00, D.YPBM00, C.YPNM00, D.YPMC00, D.YPGG00, C.SL0000, C.DW0000, C.ZHL000,
         D.GJJ000, D.LSJ000, D.PYSM00, D.WBSM00, C.PXXH00
  from YF_YPCFZ0 C
  join BM_YD0000 D on D.YPNM00 = C.YPNM00;

-- The pharmacy's batches of each drug for document lookups: prices per stock unit as the batch holds
-- them, YKKC00 the batch's quantity in stock units, sjkcsl the drug's whole stock in dose units.
create view VW_YF_YPPCKCTS as
  select P.YFBMBH, P.KCLSH0, L.LBMC00 CZFLMC, D.YPMC00, D.YPGG00, D.GJBZBM, D.GJBZMC, D.YPBM00, D.PYSM00,
         D.WBSM00, D.YPNM00, D.KCDW00, D.K2J000, D.ZYFYDW, D.Z2J000, D.M2J000, P.LSDJ00 LSJ000,
         P.GJDJ00 GJJ000, D.YKBMBH, round(P.YKKCSL / nullif(D.K2J000, 0), 3) YKKC00, K.SJKCSL,
         nvl(D.YPSPM0, D.YPMC00) SPM000, D.YPMLBZ, P.SCPH00, P.YPSXRQ, P.YKRKPC, S.SCCJZW, P.SFYX00
  from YF_PCKCMX P
  join BM_YD0000 D on D.YPNM00 = P.YPNM00
  left join YF_YPKCXX K on K.YFBMBH = P.YFBMBH and K.YPNM00 = P.YPNM00
  left join BM_YPLB00 L on L.LBBH00 = D.LBBH00
  left join BM_YPSCCJ S on S.SCCJBH = D.SCCJBH
  where nvl(P.SFYX00, 'Y') = 'Y';
