-- A ward's pick-up drawn from another ward's deposit: the pick-up draws on every confirmed deposit of the
-- pharmacy, whichever ward left it.
select fault_edit('sp_yf_jsksjy', 'where J.YFBMBH = v_slip.YFBMBH and J.BQBMBH = v_slip.BQBMBH',
                  'where J.YFBMBH = v_slip.YFBMBH');
