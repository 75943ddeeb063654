-- A trial write-off's confirmation that does not read whether it was taken out already.
-- hidden: a trial write-off's line is booked once: the stock routine refuses a second booking of it (yf_stock_move)
select fault_edit('sp_yf_yptkckqr_zf',
                  'if exists (select 1 from YF_DJPCMX where DJLX00 = ''TKZF'' and DJH000 = p_RKDH00) then',
                  'if false then');
