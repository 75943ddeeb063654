-- An outpatient return taking back an own-drug line (the patient's own, never charged nor handed out): stock comes
-- back that never left, and money for it.
select fault_edit('sp_yf_mzcfty', 'where CFLSH0 = P_CFLSH0 and coalesce(BCCXSL, 0) > 0 and coalesce(SFZBY0, ''N'') <> ''N''',
  'where false');
select fault_edit('sp_yf_mzcftywc', 'where r.CFLSH0 = P_CFLSH0 and r.CXBZ00 = ''-'' and coalesce(s.SFZBY0, ''N'') <> ''N''',
  'where false');
