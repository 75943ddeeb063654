-- A trial write-off's packages found by its number trimmed: a second header whose number has a trailing blank
-- takes the write-off's packages out again.
-- hidden: a trial write-off's line is booked once: the stock routine refuses a second booking of it (yf_stock_move)
select fault_edit('sp_yf_yptkckqr_zf', 'where H.CFLSH0 = p_RKDH00 and H.BZ0000',
  'where trim(H.CFLSH0) = trim(p_RKDH00) and H.BZ0000');
