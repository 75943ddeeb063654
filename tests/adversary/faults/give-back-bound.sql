-- The give-back bound undone: a give-back's confirmation takes back more than its loan line has out.
select fault_edit('sp_yf_yprkd0_audit', 'where X.YPCKPC is null or r.QTY > yf_borrow_line_open(X.YPCKPC, PRKDH00) * X.ZHL000',
                  'where X.YPCKPC is null');
