-- A borrowing slip confirmed without its stock leaving: the booking on the state change passes a slip over.
select fault_edit('yf_stock_out_book', 'v_kind := ''CK'' || coalesce(new.CKLXBH, ''00'');',
                  'if new.CKLXBH = ''08'' then return null; end if; v_kind := ''CK'' || coalesce(new.CKLXBH, ''00'');');
