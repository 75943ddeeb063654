-- The pharmacy service fee written to a stay's fee lines without moving its costs.
select fault_edit('sp_yf_zyysfwf', 'update ZY_BRZHXX a set ZFY000 = a.ZFY000 + c.TOTAL',
                  'update ZY_BRZHXX a set ZFY000 = a.ZFY000 + 0 * c.TOTAL');
