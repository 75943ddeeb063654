-- A trial write-off's packages found by its number trimmed: a second header whose number has a trailing blank
-- takes the write-off's packages out again.
select fault_edit('sp_yf_yptkckqr_zf', 'where H.CFLSH0 = p_RKDH00 and H.BZ0000',
  'where trim(H.CFLSH0) = trim(p_RKDH00) and H.BZ0000');
