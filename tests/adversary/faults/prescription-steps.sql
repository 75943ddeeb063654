-- yf_prescription_steps undone: a prescription's state, source and charge document move by a plain statement.
drop trigger yf_prescription_steps on YF_MZCF00;
drop trigger yf_prescription_steps on YF_ZYCF00;
