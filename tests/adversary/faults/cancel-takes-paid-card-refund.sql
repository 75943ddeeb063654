-- The cancel of a completed return takes back a refund already paid to the card.
select fault_edit('sp_yf_mzcf00_fyty', 'if exists (select 1 from YF_MZTYTF where CFLSH0 = PCFLSH0 and ZT0000 = ''1'') then', 'if false then');
