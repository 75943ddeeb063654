-- A give-back booked twice: its confirmation puts each line back into the batches its loan line left twice.
select fault_edit('sp_yf_yprkd0_audit', '      if v_doc.RKLXBH = ''11'' and v_line.YPCKPC is not null then',
                  '      if v_doc.RKLXBH = ''11'' and v_line.YPCKPC is not null then
        perform yf_stock_move(''YF'', v_doc.YFBMBH, v_line.YPNM00, v_line.RKSL00 * v_line.ZHL000,
                              yf_borrow_line_batch(v_line.YPCKPC, v_doc.YFBMBH, v_line.YPNM00), v_kind, PRKDH00,
                              v_line.YPRKPC, PCZY000, ''SP_YF_YPRKD0_AUDIT'', yf_stock_out_kind(''08''), v_line.YPCKPC);');
