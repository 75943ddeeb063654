-- The decoction fee following the stay a request line of its order names, not the order's own stay, and taking an
-- order whose lines name two stays.
select fault_edit('sp_yf_zydjstf', 'select ZYID00 into v_stay from BQ_YPYZ00 where YZID00 = v_order;',
  'select max(ZYID00) into v_stay from YF_YZYPSQ where YZID00 = v_order;');
select fault_edit('sp_yf_zydjstf',
  'if exists (select 1 from YF_YZYPSQ where YZID00 = v_order and ZYID00 is distinct from v_stay) then',
  'if false then');
