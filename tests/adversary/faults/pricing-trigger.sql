-- The line pricing trigger undone: a line a workstation writes keeps the price, share and amounts it was written
-- with, and a return's lines may be written by hand.
select fault_drop_triggers('yf_mzcfmx', 'price');
select fault_drop_triggers('yf_zycfmx', 'price');
