-- Answer items of the insurance exchange logs, by the item's column name (any letter case). PKIND is the
-- return kind of the caller; both kinds answer the stored text. No row or no such item: NULL; a key that is no
-- number names no row.
create or replace function SF_SF_GETYBJKMX(PYBJKID varchar, PITEM varchar, PKIND varchar) returns varchar
language sql stable as $$
  select (to_jsonb(r) ->> lower(PITEM))::varchar2 from SF_YBJKRZ r
  where r.YBJKID = case when trim(PYBJKID) ~ '^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)$' then trim(PYBJKID)::numeric end
$$;
create or replace function SF_ZY_GETYBJKMX(PYBJKID varchar, PITEM varchar, PKIND varchar) returns varchar
language sql stable as $$
  select (to_jsonb(r) ->> lower(PITEM))::varchar2 from ZY_YBJKRZ r
  where r.YBJKID = case when trim(PYBJKID) ~ '^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)$' then trim(PYBJKID)::numeric end
$$;

-- The same as a number: 0 when the item is blank or not a number. Inlined into its caller's statement, so its text
-- holds no backslash, whose meaning the caller's session would decide.
create or replace function yf_text_to_number(PTEXT varchar) returns numeric
language sql immutable as $$
  select case when trim(PTEXT) ~ '^[+-]?([0-9]+[.]?[0-9]*|[.][0-9]+)$' then trim(PTEXT)::numeric else 0 end
$$;
create or replace function SF_SF_GETYBJKMX_NUM(PYBJKID varchar, PITEM varchar, PKIND varchar) returns numeric
language sql stable as $$ select yf_text_to_number(SF_SF_GETYBJKMX(PYBJKID, PITEM, PKIND)) $$;
create or replace function SF_ZY_GETYBJKMX_NUM(PYBJKID varchar, PITEM varchar, PKIND varchar) returns numeric
language sql stable as $$ select yf_text_to_number(SF_ZY_GETYBJKMX(PYBJKID, PITEM, PKIND)) $$;

-- Whether the workstation's operator must log in to the platform before the work named by PKEY:
-- '0' not needed. The site switches it off with code SFXYDL of dictionary "医保新接口参数设置" set to '0'.
create or replace function SF_XT_XYBJKSFXYDL(PKEY varchar) returns varchar
language sql stable as $$
  select coalesce((select case when trim(MC0000) = '0' then '0' else '1' end from BM_TYZD00
                   where ZDMC00 = '医保新接口参数设置' and BH0000 = 'SFXYDL' limit 1), '1')::varchar
$$;
