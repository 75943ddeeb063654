-- A pick-up counting its deposit's rest down by twice what it took: the stock and the ledger move by what it took,
-- the rest stays above nothing, as if the pharmacy had settled part of it by hand.
select fault_edit('sp_yf_jsksjy', 'update YF_KSJYMX set SYJCSL = SYJCSL - v_take where JYLSH0 = v_line.JYLSH0;',
  'update YF_KSJYMX set SYJCSL = greatest(SYJCSL - 2 * v_take, 0) where JYLSH0 = v_line.JYLSH0;');
