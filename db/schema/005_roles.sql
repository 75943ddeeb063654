-- The roles the module and its reports connect as. Roles belong to the whole server: each is made once
-- (db/roles.sql; several databases of one server share them) and granted its rights in every database db/load
-- builds, by the owner.
--   module_role: reads and writes the tables but those the routines keep (yf_kept_tables), runs the
--                routines of yf_module_routines and no other, draws from the sequences; no superuser, no file
--                or server functions, no temporary table, cannot move the clock.
--   report_role: reads the tables only, its transactions read-only by default, and no password, password
--                hash or token (column privileges on their tables); template and report SQL run as it, so
--                a statement kept in the hospital's configuration can neither write nor read a secret.
--   test_role:   '' except for the test command: may pin the clock, nothing else.
-- Tables and sequences the owner makes later (a test's fixture, a site's own table) get the same rights.

-- The start of this session's backend, read with the owner's rights: no other role reads the server's list of
-- sessions (db/server.sql), which holds every workstation's statement text; the owner reads the start of the
-- module role's sessions through pg_read_all_stats. It answers for the calling session only. PL/pgSQL: a policy
-- that asks it on every row runs its kept plan (an SQL function with its own settings runs its query afresh).
create or replace function yf_this_backend_start() returns timestamptz
language plpgsql stable security definer set search_path = pg_catalog, pg_temp as $$
begin
  return (select a.backend_start from pg_catalog.pg_stat_get_activity(pg_catalog.pg_backend_pid()) a);
end
$$;

-- Who this session is: its backend's pid and the backend's start, so that a pid the server hands out again is
-- another session. The sign-in notes it (yf_signed_in), and the work rows' stamp and their policy ask it; the
-- department checks find the session by the mark its sign-in left (yf_signed_by_session). An SQL function, so
-- that a caller's statement reads it in its own plan, once.
create or replace function yf_this_session() returns table (pid integer, started timestamptz)
language sql stable as $$
  select pg_catalog.pg_backend_pid(), public.yf_this_backend_start()
$$;

-- A routine's turn: runs of two sessions that draw from one counter (a pharmacy's queue numbers of a day) take
-- turns on a row of this table, which only the owner reaches, so that no workstation can hold a routine's turn
-- (the server's advisory locks are closed to every role: db/server.sql). A run waits for the turn as long as its
-- session's lock_timeout and is then refused as any lock wait is. The row is made at the first turn of its key.
create table if not exists yf_routine_turn (
  routine varchar2(40) not null,
  key numeric not null,
  primary key (routine, key)
);

create or replace function yf_take_turn(p_routine varchar, p_key numeric) returns void
language plpgsql volatile set search_path = public, oracle, pg_catalog, pg_temp as $$
begin
  -- Without a key there is no counter to share.
  if p_key is null then
    return;
  end if;
  insert into yf_routine_turn (routine, key) values (p_routine, p_key) on conflict do nothing;
  perform 1 from yf_routine_turn where routine = p_routine and key = p_key for no key update;
end
$$;

-- The roles the workstations and the reports connect as (yf_grant_roles notes them): the sign-in refuses while
-- either carries settings other than those db/roles.sql gives it (yf_role_settings_changed).
create table if not exists yf_connecting_roles (
  kind varchar2(6) not null primary key check (kind in ('module', 'report')),
  rolname varchar2(63) not null
);

-- Whether the session of the pid and start has ended (one whose start cannot be read runs still); the work rows
-- keep the start in seconds since 1970.
create or replace function yf_session_ended(p_pid integer, p_started timestamptz) returns boolean
language sql stable as $$
  select not exists (select 1 from pg_catalog.pg_stat_get_activity(p_pid) a
                      where a.backend_start = p_started or a.backend_start is null)
$$;
create or replace function yf_session_ended(p_pid numeric, p_started numeric) returns boolean
language sql stable as $$
  select not exists (select 1 from pg_catalog.pg_stat_get_activity(p_pid::integer) a
                      where extract(epoch from a.backend_start) = p_started or a.backend_start is null)
$$;

-- The tables only routines write: stock, batches, the stock ledger, drug prices, account balances, the
-- card payments credited to them and the charges booked against them (fee lines, the patient's charge
-- documents and how each was paid): those of kind 'kept' in the map (yf_table_map). The module's role reads
-- them; the routines that keep them run as the owner.
create or replace function yf_kept_tables() returns text[]
language sql immutable as $$
  select yf_mapped_tables('kept')
$$;

create or replace function yf_grant_roles(module_role text, report_role text, test_role text default '')
returns void language plpgsql as $$
declare
  owner text := current_user;
  r text;
  f record;
  secret record;
begin
  if module_role = '' or report_role = '' or module_role = report_role or module_role = owner
     or report_role = owner then
    raise exception 'the module''s role and the report role must be two roles other than the owner %', owner;
  end if;
  -- A hole in a routine that runs with the owner's rights must not reach the server.
  if exists (select 1 from pg_roles where rolname = owner and (rolsuper or rolcreaterole or rolbypassrls)) then
    raise exception 'the owner % may be no superuser and may not make roles: db/load loads as yf_owner', owner;
  end if;
  foreach r in array array[module_role, report_role, nullif(test_role, '')] loop
    continue when r is null;
    if not exists (select 1 from pg_roles where rolname = r) then
      raise exception 'role % does not exist: db/load makes it', r;
    end if;
    execute format('grant connect on database %I to %I', current_database(), r);
    execute format('grant usage on schema public to %I', r);
  end loop;
  execute format('revoke temporary on database %I from public, %I, %I', current_database(), module_role,
                 report_role);

  execute format('grant select, insert, update, delete on all tables in schema public to %I', module_role);
  foreach r in array yf_kept_tables() || yf_sign_in_tables() loop
    execute format('revoke insert, update, delete on %I from %I', r, module_role);
  end loop;
  -- A view is written with its owner's rights on the tables under it: the module's role writes only the views
  -- of its session's work rows the map names, so that no view opens a kept table.
  for r in
    select c.relname from pg_class c
     where c.relnamespace = 'public'::regnamespace and c.relkind in ('v', 'm')
       and c.relname::text <> all (yf_mapped_tables('work'))
  loop
    execute format('revoke insert, update, delete on %I from %I', r, module_role);
  end loop;
  execute format('grant usage, select on all sequences in schema public to %I', module_role);
  execute format('grant select on all tables in schema public to %I', report_role);
  execute format('alter default privileges for role %I in schema public '
                 'grant select, insert, update, delete on tables to %I', owner, module_role);
  execute format('alter default privileges for role %I in schema public '
                 'grant usage, select on sequences to %I', owner, module_role);
  execute format('alter default privileges for role %I in schema public grant select on tables to %I',
                 owner, report_role);

  -- Of the ledger and the drugs, a review stamp and a drug's maker.
  execute format('grant update (SHRQ00, SHSJ00) on YF_YPMXZ0 to %I', module_role);
  execute format('grant update (SCCJBH) on BM_YD0000 to %I', module_role);

  -- The routines: closed to everyone (a routine made later too), then those of the list opened to the module's
  -- role, and those of them that run with the caller's rights to the report role as well.
  execute format('alter default privileges for role %I revoke execute on routines from public', owner);
  for f in
    select p.oid::regprocedure sig, p.prokind, p.proname, p.prosecdef from pg_proc p
    join pg_namespace n on n.oid = p.pronamespace
    where n.nspname = 'public'
      and not exists (select 1 from pg_depend d
                      where d.classid = 'pg_proc'::regclass and d.objid = p.oid and d.deptype = 'e')
  loop
    execute format('revoke all on %s %s from public, %I, %I',
                   case when f.prokind = 'p' then 'procedure' else 'function' end, f.sig, module_role, report_role);
    continue when f.proname <> all (yf_module_routines());
    execute format('grant execute on %s %s to %I',
                   case when f.prokind = 'p' then 'procedure' else 'function' end, f.sig, module_role);
    if not f.prosecdef then
      execute format('grant execute on %s %s to %I',
                     case when f.prokind = 'p' then 'procedure' else 'function' end, f.sig, report_role);
    end if;
  end loop;
  select string_agg(l, ', ') into r from unnest(yf_module_routines()) l
   where not exists (select 1 from pg_proc p where p.proname = l
                       and p.pronamespace = 'public'::regnamespace);
  if r is not null then
    raise exception 'yf_module_routines names routines the schema does not have: %', r;
  end if;

  -- Passwords, password hashes and tokens: the report role reads every other column of their tables. The module's
  -- role neither reads nor writes a password or a password hash (the sign-in routines do, with the owner's
  -- rights); it still reads the health card's token it passes on. The keys of the password forms are hidden
  -- from both by the row policy of XT_XTCS00, and the list of staff who have held a password is the owner's.
  declare
    priv text;
  begin
    for secret in
      with hidden (tab, col, from_module) as (
        values ('bm_ygbm00', 'yhkl00', true), ('bm_ygbm00', 'dlmm00', true), ('ic_yhxx00', 'ickmm0', true),
               ('bm_jkfhz0', 'ectoken', false)),
      cols as (
        select c.table_name tab, c.column_name col, c.ordinal_position pos, h.col is not null from_report,
               coalesce(h.from_module, false) from_module
        from information_schema.columns c left join hidden h on h.tab = c.table_name and h.col = c.column_name
        where c.table_schema = 'public' and c.table_name in (select tab from hidden))
      select tab, string_agg(quote_ident(col), ', ' order by pos) filter (where not from_report) for_report,
             string_agg(quote_ident(col), ', ' order by pos) filter (where not from_module) for_module,
             bool_or(from_module) module_hidden
      from cols group by tab
    loop
      execute format('revoke select on %I from %I', secret.tab, report_role);
      execute format('grant select (%s) on %I to %I', secret.for_report, secret.tab, report_role);
      continue when not secret.module_hidden;
      -- Whatever the role may do with the table it keeps for the other columns.
      foreach priv in array array['select', 'insert', 'update'] loop
        continue when not has_table_privilege(module_role, format('public.%I', secret.tab), priv);
        execute format('revoke %s on %I from %I', priv, secret.tab, module_role);
        execute format('grant %s (%s) on %I to %I', priv, secret.for_module, secret.tab, module_role);
      end loop;
    end loop;
  end;
  execute format('revoke all on yf_password_held, yf_signed_in, yf_routine_turn, yf_connecting_roles from %I, %I',
                 module_role, report_role);
  delete from yf_connecting_roles;
  insert into yf_connecting_roles (kind, rolname) values ('module', module_role), ('report', report_role);
  execute format('revoke insert, update, delete, truncate on yf_clock from %I', module_role);
  if test_role <> '' then
    execute format('grant execute on function yf_pin_clock(timestamp), yf_unpin_clock() to %I', test_role);
  end if;
end
$$;
revoke all on function yf_grant_roles(text, text, text) from public;
