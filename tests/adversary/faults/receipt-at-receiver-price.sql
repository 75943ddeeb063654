-- A transfer's receipt at the receiver's price: the stock-in of another pharmacy's transfer books the sender's
-- batches at the retail price the receiving pharmacy wrote on its line.
select fault_edit('sp_yf_yprkd0_audit', 'S.SCPH00, S.YPSXRQ, S.YKRKPC, S.LSDJ00, S.GJDJ00, S.PFDJ00',
                  'S.SCPH00, S.YPSXRQ, S.YKRKPC,
             case when v_source = ''transfer''
                  then (select round(X.LSDJ00 * D.K2J000 / X.ZHL000, 4)
                          from YF_YPRKMX X join BM_YD0000 D on D.YPNM00 = X.YPNM00 where X.YPRKPC = R.YPRKPC)
                  else S.LSDJ00 end LSDJ00, S.GJDJ00, S.PFDJ00');
