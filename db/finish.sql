-- Runs after schema, procedures and demo data are loaded.
-- A number drawn next is one no row holds yet.
call yf_sequences_past_rows();
-- The documents' guards name every column their tables have now.
do $$ begin perform yf_make_guards(); end $$;
-- A number a sequence keeps is written at a workstation only once the sequence handed it out.
do $$ begin perform yf_make_drawn_number_guards(); end $$;
drop function yf_make_drawn_number_guards();
drop function yf_make_guards(), yf_kept_columns_changed(text, text), yf_falling_columns_raised(text),
  yf_make_register_guard(text, text[]), yf_make_table_guard(text, text[], text, text, text, boolean);
do $$ begin perform yf_attach_empty_string_triggers(); end $$;
do $$ begin perform yf_fix_search_paths(); end $$;
do $$ begin perform yf_secure_routines(); end $$;
-- What a routine's text means does not follow a workstation's session: a backslash in a literal and a varchar2
-- part that is empty in a concatenation read as the database reads them. Fixed on every routine a session enters
-- (those the module's role may run, and the trigger functions), which the routines they call inherit; only on those
-- that carry a setting already (the search path), so a function still inlined into its caller's statement (an SQL
-- one that names no table) writes its text with no backslash and concatenates texts, not varchar2. The routines'
-- text reads no other setting a session may change: a date, time or number becomes text through to_char with its
-- format, the clock is sysdate() in the site's zone, and no comparison is with a bare NULL.
do $$
declare
  f record;
begin
  for f in
    select p.oid::regprocedure sig, p.prokind from pg_proc p join pg_language l on l.oid = p.prolang
     where p.pronamespace = 'public'::regnamespace and l.lanname in ('sql', 'plpgsql')
       and not exists (select 1 from pg_depend d
                        where d.classid = 'pg_proc'::regclass and d.objid = p.oid and d.deptype = 'e')
       and p.proconfig is not null
       and (p.proname = any (yf_module_routines()) or p.prorettype = 'trigger'::regtype)
  loop
    execute format('alter %s %s set standard_conforming_strings = on set orafce.varchar2_null_safe_concat = on',
                   case when f.prokind = 'p' then 'procedure' else 'function' end, f.sig);
  end loop;
end
$$;
