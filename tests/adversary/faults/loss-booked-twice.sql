-- A loss booked twice: the booking on a loss's confirmation takes each line out of its batch twice, stock and
-- ledger alike.
select fault_edit('yf_stock_out_book',
                  'perform yf_stock_move(''YF'', new.YFBMBH, v_drugs[i], -v_units[i], v_batch, v_kind,',
                  'if new.CKLXBH = ''04'' then
      perform yf_stock_move(''YF'', new.YFBMBH, v_drugs[i], -v_units[i], v_batch, v_kind, new.CKDH00, v_ids[i],
                            coalesce(new.QRR000, new.CZY000), ''SP_YF_YPCKD0_AUDIT'', null, null, true);
    end if;
    perform yf_stock_move(''YF'', new.YFBMBH, v_drugs[i], -v_units[i], v_batch, v_kind,');
