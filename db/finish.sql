-- Runs after schema, procedures and demo data are loaded.
do $$ begin perform yf_attach_empty_string_triggers(); end $$;
do $$ begin perform yf_fix_search_paths(); end $$;
do $$ begin perform yf_secure_routines(); end $$;
