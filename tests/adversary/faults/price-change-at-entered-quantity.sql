-- A price change valuing the difference of each batch at the quantity its line was entered with, not at the stock
-- the batch holds when it is confirmed: the 'T' rows keep the batch's quantity, only their value is wrong.
select fault_edit('yf_stock_reprice', 'round(v_units * (P_NEW_RETAIL - v_batch.LSDJ00), 2)',
  'round(coalesce((select m.SJKC00 from YK_YPTJMX m where m.TJMXPC = P_DJMXID), v_units)'
  ' * (P_NEW_RETAIL - v_batch.LSDJ00), 2)');
