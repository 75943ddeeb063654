-- yf_request_steps undone: a ward request's state moves by a plain statement (to dispensed, with nothing handed out).
drop trigger yf_request_steps on YF_YZYPSQ;
