-- The cancel of a completed return takes back a refund already paid to the card.
-- hidden: no fixture holds a card refund paid ('1'): its record is the review routines' alone (handed to the charge desk, '2', in the fixture), so no write makes one
select fault_edit('sp_yf_mzcf00_fyty', 'if exists (select 1 from YF_MZTYTF where CFLSH0 = PCFLSH0 and ZT0000 = ''1'') then', 'if false then');
