-- A trial write-off's confirmation that does not read whether it was taken out already.
select fault_edit('sp_yf_yptkckqr_zf',
                  'if exists (select 1 from YF_DJPCMX where DJLX00 = ''TKZF'' and DJH000 = p_RKDH00) then',
                  'if false then');
