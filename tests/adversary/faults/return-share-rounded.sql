-- A line returned whole giving back its own share rounded to the cent rather than what it charged.
select fault_edit('yf_outpatient_charge_back', 'when P_BACK >= P_TOTAL then coalesce(P_CHARGED, 0)',
                  'when P_BACK >= P_TOTAL then round(coalesce(P_CHARGED, 0), 2)');
