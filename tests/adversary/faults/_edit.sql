-- Loaded before each fault, in the copy it breaks: fault_edit(routine, from, to) rewrites every routine of that
-- name whose source holds `from`, with `to` in its place, and stops the fault when none does (the routine was
-- rewritten since the fault was written: the fault no longer applies and says so).
create or replace function fault_edit(p_routine text, p_from text, p_to text) returns void
language plpgsql as $$
declare
  v_oid oid;
  v_done int := 0;
begin
  for v_oid in
    select p.oid from pg_proc p join pg_namespace n on n.oid = p.pronamespace
     where n.nspname = 'public' and p.proname = lower(p_routine)
  loop
    if position(p_from in pg_get_functiondef(v_oid)) > 0 then
      execute replace(pg_get_functiondef(v_oid), p_from, p_to);
      v_done := v_done + 1;
    end if;
  end loop;
  if v_done = 0 then
    raise exception 'the fault no longer applies: % holds no "%"', p_routine, p_from;
  end if;
end
$$;
