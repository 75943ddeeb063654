-- An outpatient return completed and left waiting for review: its review would bring the stock back again.
select fault_edit('sp_yf_mzcftywc', 'set CFZT00 = ''5'',', 'set CFZT00 = CFZT00,');
