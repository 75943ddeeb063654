-- Who runs the functions of the Oracle compatibility extension, run by db/load as the administrator right after
-- he makes it: its functions are his, and some run with his rights (the alert's signal inserts into a table named
-- without its schema, so that a session's own table of that name would run the session's trigger as him).
-- Every role runs the functions the module's statements, views, routines and templates call, and those the
-- extension's types, casts, operators and aggregates are made of. The owner and the report role run every
-- function of `oracle` besides, each with the caller's rights: the owner's own statements, and the hospital's
-- print templates, which are written in Oracle's dialect and read only. Nobody but the administrator runs the
-- rest, nor uses a schema of the extension but `oracle` and the one package a statement calls by its name (alerts, pipes, files, dynamic statements, output, tests
-- and the string and date packages). A statement of the module that calls another function of the extension
-- needs its name here (tests/db/ModuleReachTest.cpp compares the list with the sources).
select set_config('yf.owner', :'owner', true), set_config('yf.report', :'report', true);
do $$
declare
  owner text := current_setting('yf.owner');
  report text := current_setting('yf.report');
  called constant text[] := array[
    'add_months', 'decode', 'greatest', 'instr', 'least', 'length', 'lpad', 'mod', 'months_between', 'nvl',
    'regexp_replace', 'replace_empty_strings', 'round', 'rtrim', 'substr', 'substrb', 'sysdate', 'to_char',
    'to_date', 'to_number', 'trunc', 'varchar2', 'wm_concat'];
  -- Called with their package's name: the package is open for them alone.
  qualified constant text[] := array['dbms_random.value'];
  ext oid := (select oid from pg_extension where extname = 'orafce');
  r record;
begin
  if ext is null then
    raise exception 'the orafce extension is not in database %', current_database();
  end if;
  for r in
    select n.nspname from pg_namespace n
      join pg_depend d on d.classid = 'pg_namespace'::regclass and d.objid = n.oid and d.deptype = 'e'
     where d.refobjid = ext and n.nspname <> 'oracle'
  loop
    execute format('revoke all on schema %I from public', r.nspname);
    if exists (select 1 from unnest(qualified) q where split_part(q, '.', 1) = r.nspname) then
      execute format('grant usage on schema %I to public', r.nspname);
    end if;
  end loop;
  for r in
    with made_of (f) as (
      select oprcode::oid from pg_operator
      union select castfunc from pg_cast
      union select unnest(array[typinput, typoutput, typreceive, typsend, typmodin, typmodout, typanalyze])::oid
              from pg_type
      union select unnest(array[aggtransfn, aggfinalfn, aggcombinefn, aggserialfn, aggdeserialfn, aggmtransfn,
                                aggminvtransfn, aggmfinalfn])::oid from pg_aggregate
      union select prosupport::oid from pg_proc)
    select p.oid::regprocedure sig, n.nspname = 'oracle' compat,
           p.oid in (select f from made_of)
           or n.nspname in ('oracle', 'pg_catalog', 'public') and p.proname = any (called)
           or n.nspname || '.' || p.proname = any (qualified) kept
      from pg_proc p join pg_namespace n on n.oid = p.pronamespace
      join pg_depend d on d.classid = 'pg_proc'::regclass and d.objid = p.oid and d.deptype = 'e'
     where d.refobjid = ext
  loop
    execute format('revoke all on routine %s from public', r.sig);
    if r.kept then
      execute format('grant execute on routine %s to public', r.sig);
    elsif r.compat then
      execute format('grant execute on routine %s to %I, %I', r.sig, owner, report);
    end if;
  end loop;
end
$$;
