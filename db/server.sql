-- Who runs the server's own functions that reach past the caller's session, run by db/load as the administrator
-- in the database he made (each database keeps its own rights on them; a copy of it keeps them too). Every
-- workstation holds the password of the module's role and of the report role, and the workstations share one
-- role, whose sessions may signal and watch one another. So nobody runs these here:
--   signalling another backend: cancelling its statement or ending its session;
--   another session's activity (its statement text, its waits, its locks, the progress of its commands), and
--   every view of the catalogue made of them;
--   large objects, which are stored outside every table;
--   messages written into the write-ahead log, of any size, which fill the server's disk outside every table;
--   advisory locks, which any session could hold under a routine's key: the routines take their turns on rows
--   of the owner's table yf_routine_turn.
-- The owner reads the start of a session (yf_this_backend_start, yf_session_ended): he runs the activity function.
select set_config('yf.owner', :'owner', true);
do $$
declare
  owner text := current_setting('yf.owner');
  closed oid[];
  r record;
begin
  select array_agg(p.oid) into closed from pg_proc p
   where p.pronamespace = 'pg_catalog'::regnamespace
     and (p.proname in ('pg_cancel_backend', 'pg_terminate_backend', 'pg_stat_get_activity',
                        'pg_stat_get_progress_info', 'pg_lock_status', 'pg_blocking_pids',
                        'pg_safe_snapshot_blocking_pids', 'pg_isolation_test_session_is_blocked', 'loread',
                        'lowrite', 'pg_logical_emit_message')
          or p.proname like 'pg\_stat\_get\_backend\_%'
          or p.proname like 'lo\_%'
          or p.proname like 'pg\_%advisory\_%');
  for r in select p.oid::regprocedure sig from pg_proc p where p.oid = any (closed) loop
    execute format('revoke all on function %s from public', r.sig);
  end loop;
  -- The catalogue's views keep no dependency on the server's own functions: their text names them.
  for r in
    select v.oid::regclass rel from pg_class v
     where v.relnamespace = 'pg_catalog'::regnamespace and v.relkind = 'v'
       and exists (select 1 from pg_proc p
                    where p.oid = any (closed) and pg_get_viewdef(v.oid) ~ ('\m' || p.proname || '\('))
  loop
    execute format('revoke all on %s from public', r.rel);
  end loop;
  execute format('grant execute on function pg_catalog.pg_stat_get_activity(integer) to %I', owner);
end
$$;
