create or replace function SF_HOSPITAL(P_DEPT numeric) returns varchar
language sql stable as $$ select 'h'::varchar $$;
create or replace function SF_KIND(P_DEPT numeric) returns varchar2
language sql stable as $$ select 'k'::varchar2 $$;
