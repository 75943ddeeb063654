-- A pair's receipt retyped after its confirmation (a transfer's '08' made '01'): the books, and any sender's
-- correction that pairs the two by type, no longer find it.
select fault_edit('yf_stock_rekind',
  'if yf_stock_in_of_pair(v_doc.YPQLDH, v_doc.RKLXBH) or yf_stock_in_of_pair(null, substr(P_NEW_KIND, 3)) then',
  'if false then');
