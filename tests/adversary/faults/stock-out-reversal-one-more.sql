-- A stock-out's reversal putting back one unit more than its line took out, stock, batch and ledger alike.
select fault_edit('sp_yf_ckpccx', 'v_line.CKSL00 * v_line.ZHL000, null, ''CKCX''',
                  'v_line.CKSL00 * v_line.ZHL000 + 1, null, ''CKCX''');
