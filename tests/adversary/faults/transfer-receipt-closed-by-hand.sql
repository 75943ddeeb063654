-- A transfer's or a delivery's receipt closed or sent back at a workstation: its state set by hand, nothing is taken
-- in and what was sent is lost.
select fault_drop_triggers('yf_yprkd0', 'steps');
