-- What the bookings read: for each column of a table the module's role may write that a routine booking stock or
-- money reads as a quantity, a unit factor, a price, an amount, a share or the drug, who may write it and what
-- holds it. A test derives the booking routines and the columns they read from the catalogue and fails for one
-- this list does not name, or whose holder is not there.
--
--   writer  own       the department the document names, the one the booking acts for (its guard keeps others out)
--           pricing   the prescribing and pricing workstation, for the pharmacy that dispenses
--           ward      the ward, for the pharmacy that dispenses and charges its stay
--           asker     the pharmacy that asks a store, for the store that issues
--           receiver  the pharmacy that takes in what another place sent
--   holder  a trigger of the table (a guard), a routine the booking runs (which checks the row itself), or 'ledger':
--           the booking takes what the stock ledger's batch records say was moved, at the batches' prices, and reads
--           the column only to find or compare rows
create or replace function yf_booked_inputs()
returns table (tab text, cols text[], writer text, holder text, why text)
language sql immutable as $$
  values
  ('yf_mzcfmx', array['ypnm00', 'ypzsl0', 'zhl000', 'lsdj00', 'zfbl00', 'hjje00', 'zfje00', 'zcxsl0'], 'pricing',
   'yf_guard_yf_mzcfmx_price',
   'a line sells something at its drug''s register price for its unit and a share its drug has, with no amounts '
   'of its own; only a return writes a returned quantity'),
  ('yf_mzcfmx', array['ypnm00', 'ypzsl0', 'zhl000', 'lsdj00', 'zfbl00', 'hjje00', 'zfje00', 'zcxsl0', 'bccxsl',
                      'gjdj00', 'pfdj00'],
   'own', 'yf_guard_yf_mzcfmx', 'frozen once the prescription is charged or dispensed'),
  ('yf_mzcfmx', array['gjdj00', 'pfdj00'], 'pricing', 'ledger', 'what leaves is valued at its batches'' prices'),
  ('yf_zycfmx', array['ypnm00', 'ypzsl0', 'zhl000', 'lsdj00', 'zfbl00', 'hjje00', 'zfje00', 'zcxsl0'], 'ward',
   'yf_guard_yf_zycfmx_price', 'priced as an outpatient line'),
  ('yf_zycfmx', array['ypnm00', 'ypzsl0', 'zhl000', 'lsdj00', 'zfbl00', 'hjje00', 'zfje00', 'zcxsl0', 'bccxsl',
                      'gjdj00', 'pfdj00'],
   'own', 'yf_guard_yf_zycfmx', 'frozen once the prescription is charged or dispensed'),
  ('yf_zycfmx', array['gjdj00', 'pfdj00'], 'ward', 'ledger', 'what leaves is valued at its batches'' prices'),
  ('yf_yzypsq', array['ypnm00', 'ypzsl0', 'zhl000', 'lsdj00', 'hjje00', 'zfje00'], 'ward',
   'yf_guard_yf_yzypsq_request_charged',
   'a request is written open, in a unit of its drug at the register''s price for it, and a billed one keeps what '
   'it was charged for'),
  ('yf_yzypsq', array['ypnm00', 'ypzsl0', 'zhl000', 'lsdj00', 'bccxsl', 'zcxsl0'], 'ward',
   'yf_guard_yf_yzypsq_return_source',
   'a return row names the dispensed line it gives back, in its drug, unit and price, for at most what is left'),
  ('yf_yzypsq', array['zcxsl0', 'jczsl0', 'hjje00', 'zfje00'], 'own', 'yf_guard_yf_yzypsq',
   'written only by the request''s departments, frozen once dispensed'),
  ('yf_ypckmx', array['ypnm00', 'cksl00', 'zhl000', 'ckje00', 'jysysl', 'zhghsl'], 'own', 'yf_guard_yf_ypckmx',
   'until the stock-out is confirmed only its issuing pharmacy writes its lines; frozen once confirmed; a loan''s '
   'rest only falls'),
  ('yf_ypckmx', array['lsdj00', 'gjdj00', 'pfdj00'], 'own', 'ledger', 'what leaves is valued at its batches'' prices'),
  ('yf_yprkmx', array['ypnm00', 'rksl00', 'zhl000', 'lsdj00', 'gjdj00', 'pfdj00'], 'receiver', 'ledger',
   'a receipt takes in, per drug and batch in dose units exactly, what the sender''s ledger booked out, at the '
   'sending batches'' prices; a reversal takes back what the line''s own booking booked'),
  ('yf_yprkmx', array['ypnm00', 'rksl00', 'zhl000'], 'own', 'yf_guard_yf_yprkmx_giveback',
   'a give-back''s lines are kept as its routine wrote them until confirmed'),
  ('yk_ypqlmx', array['ypnm00', 'zhl000', 'qlsl00', 'jlqlsl', 'jlzhl0', 'sfsl00', 'jlsfsl', 'qldj00', 'gjdj00',
                      'pfdj00'],
   'asker', 'ledger',
   'the store issues what its keeper allocated from its batches at their prices, and the receipt takes in what the '
   'store''s ledger booked out'),
  ('yk_ypqlmx', array['ypnm00', 'zhl000', 'qlsl00', 'jlqlsl', 'jlzhl0', 'sfsl00', 'jlsfsl'], 'own',
   'yf_guard_yk_ypqlmx', 'written only by the requisition''s departments, frozen once issued'),
  ('yk_ypqlmx_temp', array['ypnm00', 'zhl000', 'pclysl', 'jlqlsl', 'jlzhl0', 'qldj00', 'gjdj00'], 'own',
   'yf_stamp_work_session', 'the keeper''s own allocation, seen and written by its session only'),
  ('yk_ypqlmx_temp', array['ypnm00', 'zhl000', 'pclysl', 'jlqlsl', 'jlzhl0', 'qldj00', 'gjdj00'], 'own',
   'yf_guard_yk_ypqlmx_temp', 'a row names the requisition''s departments'),
  ('yk_yprkmx', array['ypnm00', 'rksl00', 'zhl000', 'jlrksl', 'jlzhl0', 'lsdj00', 'gjdj00', 'pfdj00', 'fpgjdj'],
   'own', 'yf_guard_yk_yprkmx', 'written only by the return''s departments, frozen once reviewed'),
  ('yf_cfhsmx', array['hssl00', 'hssl01'], 'own', 'yf_guard_yf_cfhsmx',
   'written only by the write-off''s departments, frozen once confirmed'),
  ('yf_yppdmx', array['ypnm00', 'yksl00', 'ykkcsl', 'pddj00', 'gjj000', 'pfj000'], 'own', 'yf_guard_yf_yppdmx',
   'written only by the counting pharmacy, frozen once confirmed'),
  ('yf_pdkcmx', array['ypnm00', 'yksl00', 'lsdj00', 'gjdj00'], 'own', 'yf_guard_yf_pdkcmx',
   'written only by the counting pharmacy, frozen once confirmed'),
  ('yf_kscfly_temp', array['ypnm00'], 'own', 'yf_stamp_work_session',
   'the ticks of the collecting session, seen and written by it only')
$$;
