-- A borrowing slip's confirmation gives its lines a rest of one more than they lend.
select fault_edit('sp_yf_ypckd0_audit', 'set JYSYSL = CKSL00 where CKDH00 = PCKDH00', 'set JYSYSL = CKSL00 + 1 where CKDH00 = PCKDH00');
select fault_edit('yf_stock_out_book', 'set JYSYSL = CKSL00 where CKDH00 = new.CKDH00 and JYSYSL is distinct from CKSL00',
                  'set JYSYSL = CKSL00 + 1 where CKDH00 = new.CKDH00');
