-- A store's delivery booking what the requisition asked, not what the keeper's work rows issued: the store's
-- ledger, its batches and the stock-out lines the receipt takes in all say the asked quantity, and so does the
-- line's issued quantity; only the keeper's work rows say what he issued.
select fault_edit('sp_yf_ypslckqr',
  'select t.YPQLPC, t.RKPC00, x.YPNM00, nvl(t.PCLYSL, 0) * u.P_STOCK + nvl(t.JLQLSL, 0) * u.P_MEASURE DOSE,',
  'select t.YPQLPC, t.RKPC00, x.YPNM00, nvl(x.QLSL00, 0) * u.P_STOCK + nvl(x.JLQLSL, 0) * u.P_MEASURE DOSE,');
select fault_edit('sp_yf_ypslckqr',
  'coalesce((select sum(nvl(t.PCLYSL, 0) * u.P_STOCK + nvl(t.JLQLSL, 0) * u.P_MEASURE)',
  'coalesce((select max(nvl(l.QLSL00, 0) * u.P_STOCK + nvl(l.JLQLSL, 0) * u.P_MEASURE)');
