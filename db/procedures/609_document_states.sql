-- A confirmed document's state never goes back by a plain statement (yf_guard_state): only the routine
-- that reverses a document moves it out of a booked state, and books the reversal. The states held and
-- the forward steps a service still writes itself:
--   stock-out: confirmed; a borrowing slip given back          stock-in: confirmed
--   prescriptions: dispensed                                   ward requests: dispensed → collected; returned
--   requisitions: delivered → received                         returns to the store: pharmacy → store
--   deposit and pick-up slips: confirmed → settled            counts: closed
--   price changes: confirmed
create or replace function yf_guard_states(tab text, col text, held text, ways text default '') returns void
language plpgsql set search_path = public, oracle, pg_catalog, pg_temp as $$
begin
  execute format('drop trigger if exists %I on %I', tab || '_' || col || '_held', tab);
  execute format('create trigger %I before update of %I or delete on %I for each row '
                 'execute function yf_guard_state(%L, %L, %L)', tab || '_' || col || '_held', col, tab,
                 lower(col), held, ways);
end
$$;

select yf_guard_states('yf_ypckd0', 'ckzt00', '1');
select yf_guard_states('yf_ypckd0', 'jysfgh', 'Y');
select yf_guard_states('yf_yprkd0', 'rkzt00', '1');
select yf_guard_states('yf_mzcf00', 'cfzt00', '2');
select yf_guard_states('yf_zycf00', 'cfzt00', '2');
select yf_guard_states('yf_yzypsq', 'qlzt00', '2,4,5', '2>4');
select yf_guard_states('yk_ypqld0', 'qlzt00', '1,2', '1>2');
select yf_guard_states('yk_yprkd0', 'rkzt00', '2,3', '3>2');
select yf_guard_states('yf_ksjy00', 'jyzt00', '1,2', '1>2');
select yf_guard_states('yf_yppd00', 'pdzt00', '3');
select yf_guard_states('yk_yptj00', 'sfqr00', 'Y');
select yf_guard_states('yk_yptjmx', 'sfqr00', 'Y');
drop function yf_guard_states(text, text, text, text);
