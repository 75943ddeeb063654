-- The line pricing trigger undone: a line a workstation writes keeps the price, share and amounts it was written
-- with, and a return's lines may be written by hand.
drop trigger yf_price_draft_line on YF_MZCFMX;
drop trigger yf_price_draft_line on YF_ZYCFMX;
