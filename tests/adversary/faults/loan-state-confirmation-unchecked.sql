-- A borrowing slip confirmed by its state alone books whatever rest and settlement its draft was written with.
-- hidden: nothing; a case writes the draft line's rest or quantity and then the slip's state (a change that books by itself), the books judged though the confirmation then refuses
select fault_edit('yf_stock_out_book', 'raise exception ''yf_stock_out_book:借药单%的未还数量与借出数量不符,不能确认!*'', new.CKDH00',
                  'raise notice ''yf_stock_out_book:借药单%的未还数量与借出数量不符,不能确认!*'', new.CKDH00');
