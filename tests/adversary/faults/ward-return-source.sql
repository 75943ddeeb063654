-- The ward return's source undone: a return row names any line, or none, of any stay, drug, unit and price.
-- hidden: the execution's own checks of the row against its source (SP_YF_ZYBRTY_JP refuses what the trigger let through)
select fault_drop_triggers('yf_yzypsq', 'return_source');
