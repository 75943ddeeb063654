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
