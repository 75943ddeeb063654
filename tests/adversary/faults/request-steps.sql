-- The request steps guard undone: a ward request's state moves by a plain statement (to dispensed, with nothing
-- handed out).
-- hidden: nothing; a case must reopen a billed request (its state), change what it hands out and bill it again before the run, which then hands out more than was charged (a state moved away and back around a change)
select fault_drop_triggers('yf_yzypsq', 'request_steps');
