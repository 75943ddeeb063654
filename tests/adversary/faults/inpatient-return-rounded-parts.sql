-- An inpatient prescription's return giving back each part rounded to the cent on its own, not the rest of what
-- its line charged: returned in parts, a line priced finer than a cent gives back more or less than it charged.
select fault_edit('yf_inpatient_line_back',
  'return yf_outpatient_charge_back(v_charged, v_line.YPZSL0, coalesce(v_line.ZCXSL0, 0) + P_QTY)',
  'return round(v_line.LSDJ00 * P_QTY, 2); return yf_outpatient_charge_back(v_charged, v_line.YPZSL0, coalesce(v_line.ZCXSL0, 0) + P_QTY)');
