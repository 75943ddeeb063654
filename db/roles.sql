-- The roles of the module, made by db/load as the administrator before the database (roles belong to the whole
-- server; several databases of one server share them, and each load makes what is missing):
--   owner:  owns the schema, its tables and routines; no superuser, cannot make roles or databases, so a fault in
--           a routine that runs with its rights reaches this database's objects only.
--   module: the workstations' role (its rights: yf_grant_roles); a time limit on a transaction left open and a cap
--           on temporary files.
--   report: template and report SQL; read-only transactions, a statement time limit and a cap on temporary files.
--   test:   the test command's role that may pin the clock ('' elsewhere).
-- Two loads at once take turns: role rows are shared, and changed at once they fail ("tuple concurrently updated").
select pg_advisory_xact_lock(hashtext('yf_roles'));
select set_config('yf.owner', :'owner', true), set_config('yf.module', :'module', true),
       set_config('yf.report', :'report', true), set_config('yf.test', :'test', true);
do $$
declare
  owner text := current_setting('yf.owner');
  module text := current_setting('yf.module');
  report text := current_setting('yf.report');
  test text := nullif(current_setting('yf.test'), '');
  r text;
begin
  if owner = '' or module = '' or report = '' or owner in (module, report) or module = report then
    raise exception 'the owner, the module''s role and the report role must be three roles';
  end if;
  if exists (select 1 from pg_roles where rolname in (owner, module, report, test) and rolsuper) then
    raise exception 'none of %, %, % may be a superuser', owner, module, report;
  end if;
  foreach r in array array[owner, module, report, test] loop
    continue when r is null;
    if not exists (select 1 from pg_roles where rolname = r) then
      execute format('create role %I login', r);
    end if;
    execute format('alter role %I nosuperuser nocreatedb nocreaterole noreplication nobypassrls', r);
  end loop;
  -- The sign-in ties an operator to the workstation's session by its backend's start, which the owner's routines
  -- read: a role sees that of another role's sessions only with this.
  execute format('grant pg_read_all_stats to %I', owner);
  -- The settings the roles carry are these and no other (yf_role_settings_changed, which the sign-in asks, knows
  -- them too): the module's role its two limits, the report role a read-only default and its two limits. A role
  -- may change its own; a load sets them again.
  execute format('alter role %I reset all', module);
  execute format('alter role %I reset all', report);
  -- One workstation's session must not stop the others: a transaction left open ends after 10 minutes, releasing
  -- its locks (a session may lift this for itself, as any user setting), and its temporary files stop at 1 GB
  -- (only the administrator lifts that).
  execute format('alter role %I set idle_in_transaction_session_timeout = %L', module, '10min');
  execute format('alter role %I set temp_file_limit = %L', module, '1GB');
  execute format('alter role %I set default_transaction_read_only = on', report);
  execute format('alter role %I set statement_timeout = %L', report, '60s');
  execute format('alter role %I set temp_file_limit = %L', report, '1GB');
  -- The temporary file limit only the administrator may lift. The time limit is the role's default: the server
  -- lets any session set its own, so the module's report connection also sets it when it connects.
end
$$;
