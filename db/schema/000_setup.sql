-- Oracle compatibility, the pinnable clock and the database settings every copy needs.
create extension if not exists orafce;
set search_path = public, oracle, pg_catalog;

-- While a row is here, sysdate reads it instead of the real clock (tests pin time this way). Every
-- workstation's sysdate follows it, so only the owner writes it; a test role pins it through the two
-- functions below, granted to that role alone (yf_grant_roles), never to the module's role.
create table yf_clock (pinned timestamp(0) not null);

create or replace function yf_pin_clock(at timestamp) returns void
language sql security definer set search_path = public, pg_temp as $$
  delete from yf_clock;
  insert into yf_clock values (at);
$$;

create or replace function yf_unpin_clock() returns void
language sql security definer set search_path = public, pg_temp as $$
  delete from yf_clock;
$$;

revoke all on function yf_pin_clock(timestamp) from public;
revoke all on function yf_unpin_clock() from public;

-- orafce's date type, so that sysdate minus a date is a number of days as the module's statements
-- expect ("TRUNC(SYSDATE-TO_DATE(...))"), not an interval. The clock is named with its schema: a session's
-- temporary table of the same name would come first otherwise. The site's zone is fixed on the function
-- (yf_configure_database), so a session's own orafce.timezone does not move it either. PL/pgSQL: its query
-- keeps its plan for the session, where an SQL function with a setting of its own is planned again at each
-- call, and the routines read the clock in nearly every booking.
create or replace function sysdate() returns oracle.date
language plpgsql stable set search_path = public, oracle, pg_catalog, pg_temp as $$
begin
  return coalesce((select pinned from public.yf_clock limit 1), oracle.sysdate());
end
$$;

-- Settings of a database are not copied with it: every copy of the template runs this again.
create or replace function yf_configure_database(zone text) returns void
language plpgsql as $$
begin
  execute format('alter database %I set search_path = public, oracle, pg_catalog', current_database());
  execute format('alter database %I set orafce.varchar2_null_safe_concat = on', current_database());
  execute format('alter database %I set orafce.timezone = %L', current_database(), zone);
  execute format('alter database %I set timezone = %L', current_database(), zone);
  execute format('alter database %I set datestyle = %L', current_database(), 'ISO, YMD');
  execute format('alter function public.sysdate() set orafce.timezone = %L', zone);
  -- No role but the owner makes temporary tables: a session's own table or function in the temporary schema,
  -- which comes first in a path that does not place it last, would stand in for one of the schema's or the
  -- extension's. The owner's routines make the sign-in's mark with his rights.
  execute format('revoke temporary on database %I from public', current_database());
  -- orafce loaded when a session starts, not when a statement first needs it: a parallel worker loads the
  -- session's libraries while it starts, where it may still take the orafce settings above; loading orafce
  -- later, in the middle of a parallel plan, it cannot, and warns twice on the client.
  begin
    execute format('alter database %I set session_preload_libraries = %L', current_database(), 'orafce');
  exception when insufficient_privilege then
    null; -- only a superuser may name the libraries; the settings work without it
  end;
end
$$;

-- Every table of the schema stores an empty text as NULL, as Oracle does; also tables without a text
-- column yet, so a text column added to them later is covered.
create or replace function yf_attach_empty_string_triggers() returns void
language plpgsql as $$
declare t record;
begin
  for t in
    select c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace
    where n.nspname = 'public' and c.relkind in ('r', 'p') and c.relname <> 'yf_clock'
      and not exists (select 1 from pg_trigger g where g.tgrelid = c.oid and g.tgname = 'yf_empty_as_null')
  loop
    execute format('create trigger yf_empty_as_null before insert or update on %I for each row execute function oracle.replace_empty_strings()', t.relname);
  end loop;
end
$$;


-- orafce's varchar2 converts implicitly to several types, so nvl(varchar2, ...) and to_char(varchar2)
-- are ambiguous among orafce's own overloads. These exact overloads settle it. As on Oracle an empty
-- text counts as NULL: nvl('', ' ') is ' ' and nvl(NULL, '') is NULL.
create or replace function nvl(varchar2, varchar2) returns varchar2
language sql immutable parallel safe as $$ select nullif(coalesce(nullif($1, ''), $2), '') $$;

create or replace function to_char(varchar2) returns varchar2
language sql immutable parallel safe as $$ select $1 $$;


-- A function reads the tables of this schema, never a session's temporary table of the same name (a temporary
-- schema is searched first unless the path places it last): every PL/pgSQL function and procedure of the
-- schema, and every SQL function that names a table without its schema, gets a search path of its own with
-- the temporary schema last. SQL functions that name no table, or name each with its schema, keep none, so
-- the planner may still inline them. Runs once the schema and procedures are loaded (finish.sql).
create or replace function yf_fix_search_paths() returns void
language plpgsql set search_path = public, oracle, pg_catalog, pg_temp as $$
declare f record;
begin
  for f in
    with rels as (
      select distinct lower(c.relname) r from pg_class c join pg_namespace n on n.oid = c.relnamespace
      where n.nspname in ('public', 'pg_catalog') and c.relkind in ('r', 'v', 'm', 'S', 'p', 'f'))
    select p.oid::regprocedure sig, p.prokind from pg_proc p
    join pg_namespace n on n.oid = p.pronamespace join pg_language l on l.oid = p.prolang
    where n.nspname = 'public' and l.lanname in ('sql', 'plpgsql')
      and not exists (select 1 from pg_depend d
                      where d.classid = 'pg_proc'::regclass and d.objid = p.oid and d.deptype = 'e')
      and not exists (select 1 from unnest(p.proconfig) c where c like 'search_path=%')
      and (l.lanname = 'plpgsql'
           or exists (select 1 from rels where lower(p.prosrc) ~ ('(^|[^.[:alnum:]_])' || r || '\M')))
  loop
    execute format('alter %s %s set search_path = public, oracle, pg_catalog, pg_temp',
                   case when f.prokind = 'p' then 'procedure' else 'function' end, f.sig);
  end loop;
end
$$;

-- Every workstation holds the module role's password, so the books cannot rest on what it may write: the
-- routines that move stock, money, prices and states run with the owner's rights (the search path fixed
-- above), and the module's role writes those tables only through them (yf_grant_roles). Left as they are:
-- the loader's own functions and the clock's, the state guards (yf_guard_*), which must see who wrote, and the
-- routines that write only what the workstation may write itself (yf_caller_routines), which every guard sees.
-- Reading functions (stable, immutable, SQL) keep the caller's rights and stay inlinable.
create or replace function yf_secure_routines() returns void
language plpgsql set search_path = public, oracle, pg_catalog, pg_temp as $$
declare f record;
begin
  for f in
    select p.oid::regprocedure sig, p.prokind, p.prosecdef, p.proname from pg_proc p
    join pg_namespace n on n.oid = p.pronamespace join pg_language l on l.oid = p.prolang
    where n.nspname = 'public' and l.lanname = 'plpgsql' and p.provolatile = 'v'
      and not exists (select 1 from pg_depend d
                      where d.classid = 'pg_proc'::regclass and d.objid = p.oid and d.deptype = 'e')
      and p.proname not in (select unnest(yf_owner_routines()))
      and p.proname not like 'yf\_guard\_%'
  loop
    if not f.prosecdef and f.proname <> all (select lower(unnest(yf_caller_routines()))) then
      execute format('alter %s %s security definer',
                     case when f.prokind = 'p' then 'procedure' else 'function' end, f.sig);
    end if;
    execute format('revoke all on %s %s from public',
                   case when f.prokind = 'p' then 'procedure' else 'function' end, f.sig);
  end loop;
end
$$;

-- The owner's own functions: loading, settings and rights, and the clock. No other role runs them.
create or replace function yf_owner_routines() returns text[]
language sql immutable as $$
  select array['yf_configure_database', 'yf_attach_empty_string_triggers', 'yf_fix_search_paths',
               'yf_secure_routines', 'yf_owner_routines', 'yf_grant_roles', 'yf_pin_clock', 'yf_unpin_clock']
$$;
