-- An inpatient prescription charged to the stay at half its price.
select fault_edit('yf_charge_inpatient_prescription', 'round(LSDJ00 * YPZSL0, 2), ''药房''', 'round(LSDJ00 * YPZSL0 / 2, 2), ''药房''');
