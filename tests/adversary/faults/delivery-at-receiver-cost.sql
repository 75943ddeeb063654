-- A delivery's receipt at the receiver's cost: the stock-in of a store's delivery books the store's batches at
-- the purchase price the receiving pharmacy wrote on its line.
select fault_edit('sp_yf_yprkd0_audit', 'S.SCPH00, S.YPSXRQ, S.YKRKPC, S.LSDJ00, S.GJDJ00, S.PFDJ00',
                  'S.SCPH00, S.YPSXRQ, S.YKRKPC, S.LSDJ00,
             case when v_source = ''delivery''
                  then (select round(X.GJDJ00 * D.K2J000 / X.ZHL000, 4)
                          from YF_YPRKMX X join BM_YD0000 D on D.YPNM00 = X.YPNM00 where X.YPRKPC = R.YPRKPC)
                  else S.GJDJ00 end GJDJ00, S.PFDJ00');
