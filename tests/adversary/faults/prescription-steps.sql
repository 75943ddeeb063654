-- The prescription steps guard undone: a prescription's state, source and charge document move by a plain statement.
select fault_drop_triggers('yf_mzcf00', 'steps');
select fault_drop_triggers('yf_zycf00', 'steps');
