-- The request steps guard undone: a ward request's state moves by a plain statement (to dispensed, with nothing
-- handed out).
select fault_drop_triggers('yf_yzypsq', 'request_steps');
