-- A dispensing run's amount counting the patient's stay orders whose stay id equals his registration's.
select fault_edit('yf_run_amount_due', 'and a.BRID00 = P_BRID00 and a.MZZYBZ = ''0''', 'and a.BRID00 = P_BRID00');
