-- A stock-out line chosen by batch leaves whichever batch expires first: the booking on the state change no
-- longer follows the batch the line names.
select fault_edit('yf_stock_out_book', 'if nvl(v_store_batches[i], 0) <> 0 then', 'if false then');
