-- A ward's pick-up drawn from its deposit at another pharmacy: the pick-up draws on every confirmed deposit of
-- the ward, wherever it is kept.
select fault_edit('sp_yf_jsksjy', 'where J.YFBMBH = v_slip.YFBMBH and J.BQBMBH = v_slip.BQBMBH',
                  'where J.BQBMBH = v_slip.BQBMBH');
