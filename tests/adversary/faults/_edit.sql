-- Loaded before each fault, in the copy it breaks, so that a fault names what it breaks by what it does rather
-- than by where it stands in the files: it stops, saying it no longer applies, when what it breaks is gone.
--
-- fault_edit(routines, from, to): every routine whose name is like `routines` and whose source holds `from` is
-- made again with `to` in its place.
create or replace function fault_edit(p_routines text, p_from text, p_to text) returns void
language plpgsql as $$
declare
  v_oid oid;
  v_done int := 0;
begin
  for v_oid in
    select p.oid from pg_proc p join pg_namespace n on n.oid = p.pronamespace
     where n.nspname = 'public' and p.proname like lower(p_routines)
  loop
    if position(p_from in pg_get_functiondef(v_oid)) > 0 then
      execute replace(pg_get_functiondef(v_oid), p_from, p_to);
      v_done := v_done + 1;
    end if;
  end loop;
  if v_done = 0 then
    raise exception 'the fault no longer applies: no routine like % holds "%"', p_routines, p_from;
  end if;
end
$$;

-- fault_drop_triggers(table, word): the table's triggers whose name holds the word are dropped.
create or replace function fault_drop_triggers(p_table text, p_word text) returns void
language plpgsql as $$
declare
  v_name text;
  v_done int := 0;
begin
  for v_name in
    select tgname from pg_trigger where tgrelid = p_table::regclass and not tgisinternal and tgname like '%' || p_word || '%'
  loop
    execute format('drop trigger %I on %s', v_name, p_table);
    v_done := v_done + 1;
  end loop;
  if v_done = 0 then
    raise exception 'the fault no longer applies: no trigger of % holds "%"', p_table, p_word;
  end if;
end
$$;
