-- Staff sign-in. The password forms (the current encoding kept in BM_YGBM00.YHKL00, the older stored form in
-- DLMM00 and the card password IC_YHXX00.ICKMM0) and the keys that make them (XT_XTCS00 rows OperatorHashKey,
-- StoredTextKey, EmptyPasswordMarker, NoPasswordValue) are read and written here only: the module's role and
-- the report role see neither (yf_grant_roles, row-level security below). The module calls the three checks at
-- the end, which run with the owner's rights and answer a staff number or a result code, never a password form.

-- Staff members who have held a password in the current form. A YHKL00 blanked later (by whatever means) does not
-- make them new staff again: an empty old password then signs nobody in and sets nothing.
create table if not exists yf_password_held (
  YGBH00 numeric not null primary key
);

create or replace function yf_note_password_held() returns trigger
language plpgsql security definer set search_path = public, oracle, pg_catalog, pg_temp as $$
begin
  if nullif(trim(new.YHKL00), '') is not null then
    insert into yf_password_held (YGBH00) values (new.YGBH00) on conflict (YGBH00) do nothing;
  end if;
  return null;
end
$$;

drop trigger if exists yf_note_password_held on BM_YGBM00;
create trigger yf_note_password_held after insert or update of YHKL00, YGBH00 on BM_YGBM00
  for each row execute function yf_note_password_held();

insert into yf_password_held (YGBH00)
  select distinct YGBH00 from BM_YGBM00 where nullif(trim(YHKL00), '') is not null
  on conflict (YGBH00) do nothing;

-- Who signed in on which session of the server: a session is its backend's pid with the backend's start
-- (yf_this_session), so a pid the server hands out again inherits nothing, and the mark the sign-in left on the
-- session (note, yf_session_note), by which the checks find it. BMBH00 is the department the person signed in
-- for; NULL for a second person whose password a check took during the session. Only the sign-in routines write
-- it and only the department rule (yf_department_refusal, with yf_session_departments) reads it: the module's role neither.
create table if not exists yf_signed_in (
  pid integer not null,
  backend_start timestamptz not null,
  YGBH00 numeric not null,
  BMBH00 numeric,
  signed_at timestamptz not null default clock_timestamp(),
  note oid  -- the session's mark (yf_session_note); NULL in a row the owner wrote by hand
);
create unique index if not exists yf_signed_in_once on yf_signed_in (pid, backend_start, YGBH00, coalesce(BMBH00, -1));

-- The tables that say who acts for which department and how one signs in (kind 'sign-in' in the map): the
-- module's role reads them, and only the sign-in routines write them (yf_grant_roles).
create or replace function yf_sign_in_tables() returns text[]
language sql immutable as $$
  select yf_mapped_tables('sign-in')
$$;

-- The keys of the password forms are the owner's: every other role reads and writes the other parameters only.
alter table XT_XTCS00 enable row level security;
drop policy if exists yf_no_password_keys on XT_XTCS00;
create policy yf_no_password_keys on XT_XTCS00
  using (NAME00 not in ('OperatorHashKey', 'StoredTextKey', 'EmptyPasswordMarker', 'NoPasswordValue'))
  with check (NAME00 not in ('OperatorHashKey', 'StoredTextKey', 'EmptyPasswordMarker', 'NoPasswordValue'));


-- Blanks at both ends removed as the module trims a typed text (tab to carriage return, the space, and the
-- Unicode space, line and paragraph separators).
create or replace function yf_trim_blanks(p_text text) returns text
language sql immutable strict parallel safe as $$
  select regexp_replace(p_text,
    '^[\u0009-\u000d\u0020\u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+|'
    '[\u0009-\u000d\u0020\u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+$', '', 'g')
$$;

-- A badge as typed, upper-cased in its ASCII letters only.
create or replace function yf_badge_upper(p_text text) returns text
language sql immutable strict parallel safe as $$
  select translate(p_text, 'abcdefghijklmnopqrstuvwxyz', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ')
$$;

-- The text in GBK, the code page the password forms are made of; a character GBK lacks becomes '?'.
create or replace function yf_gbk_bytes(p_text text) returns bytea
language plpgsql immutable strict parallel safe set search_path = public, oracle, pg_catalog, pg_temp as $$
declare
  result bytea := ''::bytea;
  ch text;
begin
  begin
    return convert_to(p_text, 'GBK');
  exception when untranslatable_character then
    null;
  end;
  foreach ch in array regexp_split_to_array(p_text, '') loop
    begin
      result := result || convert_to(ch, 'GBK');
    exception when untranslatable_character then
      result := result || '\x3f'::bytea;
    end;
  end loop;
  return result;
end
$$;

-- A text of '0' and '1' rearranged: position i of the result is position p_table[i] of p_bits.
create or replace function yf_des_permute(p_bits text, p_table int[]) returns text
language sql immutable strict parallel safe as $$
  select string_agg(substr(p_bits, t.pos, 1), '' order by t.i) from unnest(p_table) with ordinality t(pos, i)
$$;

-- DES in electronic-codebook mode under the key's first 8 bytes (zero-padded; parity bits ignored, weak keys
-- used as they are) of the data zero-padded to a multiple of 8 bytes, as upper-case hexadecimal.
create or replace function yf_des_ecb_hex(p_key bytea, p_data bytea) returns text
language plpgsql immutable strict parallel safe set search_path = public, oracle, pg_catalog, pg_temp as $$
declare
  ip constant int[] := '{58,50,42,34,26,18,10,2,60,52,44,36,28,20,12,4,62,54,46,38,30,22,14,6,64,56,48,40,32,24,16,8,
    57,49,41,33,25,17,9,1,59,51,43,35,27,19,11,3,61,53,45,37,29,21,13,5,63,55,47,39,31,23,15,7}';
  fp constant int[] := '{40,8,48,16,56,24,64,32,39,7,47,15,55,23,63,31,38,6,46,14,54,22,62,30,37,5,45,13,53,21,61,29,
    36,4,44,12,52,20,60,28,35,3,43,11,51,19,59,27,34,2,42,10,50,18,58,26,33,1,41,9,49,17,57,25}';
  e constant int[] := '{32,1,2,3,4,5,4,5,6,7,8,9,8,9,10,11,12,13,12,13,14,15,16,17,16,17,18,19,20,21,20,21,22,23,24,25,
    24,25,26,27,28,29,28,29,30,31,32,1}';
  p constant int[] := '{16,7,20,21,29,12,28,17,1,15,23,26,5,18,31,10,2,8,24,14,32,27,3,9,19,13,30,6,22,11,4,25}';
  pc1 constant int[] := '{57,49,41,33,25,17,9,1,58,50,42,34,26,18,10,2,59,51,43,35,27,19,11,3,60,52,44,36,
    63,55,47,39,31,23,15,7,62,54,46,38,30,22,14,6,61,53,45,37,29,21,13,5,28,20,12,4}';
  pc2 constant int[] := '{14,17,11,24,1,5,3,28,15,6,21,10,23,19,12,4,26,8,16,7,27,20,13,2,
    41,52,31,37,47,55,30,40,51,45,33,48,44,49,39,56,34,53,46,42,50,36,29,32}';
  shifts constant int[] := '{1,1,2,2,2,2,2,2,1,2,2,2,2,2,2,1}';
  s constant int[] := '{
    14,4,13,1,2,15,11,8,3,10,6,12,5,9,0,7, 0,15,7,4,14,2,13,1,10,6,12,11,9,5,3,8,
    4,1,14,8,13,6,2,11,15,12,9,7,3,10,5,0, 15,12,8,2,4,9,1,7,5,11,3,14,10,0,6,13,
    15,1,8,14,6,11,3,4,9,7,2,13,12,0,5,10, 3,13,4,7,15,2,8,14,12,0,1,10,6,9,11,5,
    0,14,7,11,10,4,13,1,5,8,12,6,9,3,2,15, 13,8,10,1,3,15,4,2,11,6,7,12,0,5,14,9,
    10,0,9,14,6,3,15,5,1,13,12,7,11,4,2,8, 13,7,0,9,3,4,6,10,2,8,5,14,12,11,15,1,
    13,6,4,9,8,15,3,0,11,1,2,12,5,10,14,7, 1,10,13,0,6,9,8,7,4,15,14,3,11,5,2,12,
    7,13,14,3,0,6,9,10,1,2,8,5,11,12,4,15, 13,8,11,5,6,15,0,3,4,7,2,12,1,10,14,9,
    10,6,9,0,12,11,7,13,15,1,3,14,5,2,8,4, 3,15,0,6,10,1,13,8,9,4,5,11,12,7,2,14,
    2,12,4,1,7,10,11,6,8,5,3,15,13,0,14,9, 14,11,2,12,4,7,13,1,5,0,15,10,3,9,8,6,
    4,2,1,11,10,13,7,8,15,9,12,5,6,3,0,14, 11,8,12,7,1,14,2,13,6,15,0,9,10,4,5,3,
    12,1,10,15,9,2,6,8,0,13,3,4,14,7,5,11, 10,15,4,2,7,12,9,5,6,1,13,14,0,11,3,8,
    9,14,15,5,2,8,12,3,7,0,4,10,1,13,11,6, 4,3,2,12,9,5,15,10,11,14,1,7,6,0,8,13,
    4,11,2,14,15,0,8,13,3,12,9,7,5,10,6,1, 13,0,11,7,4,9,1,10,14,3,5,12,2,15,8,6,
    1,4,11,13,12,3,7,14,10,15,6,8,0,5,9,2, 6,11,13,8,1,4,10,7,9,5,0,15,14,2,3,12,
    13,2,8,4,6,15,11,1,10,9,3,14,5,0,12,7, 1,15,13,8,10,3,7,4,12,5,6,11,0,14,9,2,
    7,11,4,1,9,12,14,2,0,6,10,13,15,3,5,8, 2,1,14,7,4,10,8,13,15,12,9,0,3,5,6,11}';
  k bytea := substr(p_key, 1, 8);
  data bytea := p_data;
  subkeys text[];
  c text;
  d text;
  blk text;
  l text;
  r text;
  x text;
  f text;
  next_r text;
  result text := '';
  box int;
  v int;
begin
  k := k || decode(repeat('00', 8 - length(k)), 'hex');
  if length(data) % 8 <> 0 then
    data := data || decode(repeat('00', 8 - length(data) % 8), 'hex');
  end if;
  blk := yf_des_permute(('x' || encode(k, 'hex'))::bit(64)::text, pc1);
  c := substr(blk, 1, 28);
  d := substr(blk, 29, 28);
  for i in 1 .. 16 loop
    c := substr(c, shifts[i] + 1) || substr(c, 1, shifts[i]);
    d := substr(d, shifts[i] + 1) || substr(d, 1, shifts[i]);
    subkeys[i] := yf_des_permute(c || d, pc2);
  end loop;
  for n in 0 .. length(data) / 8 - 1 loop
    blk := yf_des_permute(('x' || encode(substr(data, n * 8 + 1, 8), 'hex'))::bit(64)::text, ip);
    l := substr(blk, 1, 32);
    r := substr(blk, 33, 32);
    for i in 1 .. 16 loop
      x := (yf_des_permute(r, e)::bit(48) # subkeys[i]::bit(48))::text;
      f := '';
      for box in 0 .. 7 loop
        v := s[box * 64 + (substr(x, box * 6 + 1, 1) || substr(x, box * 6 + 6, 1))::bit(2)::int * 16
               + substr(x, box * 6 + 2, 4)::bit(4)::int + 1];
        f := f || v::bit(4)::text;
      end loop;
      next_r := (l::bit(32) # yf_des_permute(f, p)::bit(32))::text;
      l := r;
      r := next_r;
    end loop;
    blk := yf_des_permute(r || l, fp);
    result := result || upper(lpad(to_hex(blk::bit(64)::bigint), 16, '0'));
  end loop;
  return result;
end
$$;

-- A key of the password forms; refused in the system's words when the site has not set it.
create or replace function yf_password_key(p_name text) returns text
language plpgsql stable set search_path = public, oracle, pg_catalog, pg_temp as $$
declare
  v text;
begin
  select VALUE0 into v from XT_XTCS00 where NAME00 = p_name;
  if coalesce(v, '') = '' then
    raise exception '未设置系统参数%，无法验证密码', p_name;
  end if;
  return v;
end
$$;

-- Head (DES of the operator text under OperatorHashKey) + "====" + the password's pieces of up to 8 characters
-- (the first 24 at most) each enciphered under the first 8 digits of the operator text's MD5 + "++++";
-- '' when the trimmed operator text is longer than 8 characters.
create or replace function yf_operator_password_encoding(p_operator text, p_password text) returns text
language plpgsql stable set search_path = public, oracle, pg_catalog, pg_temp as $$
declare
  op text := yf_trim_blanks(coalesce(p_operator, ''));
  pass text := yf_trim_blanks(coalesce(p_password, ''));
  piece_key bytea;
  result text;
  i int := 0;
begin
  if char_length(op) > 8 then
    return '';
  end if;
  result := yf_des_ecb_hex(yf_gbk_bytes(yf_password_key('OperatorHashKey')), yf_gbk_bytes(op)) || '====';
  if char_length(pass) > 24 then
    pass := yf_trim_blanks(left(pass, 24));
  end if;
  piece_key := convert_to(left(upper(md5(yf_gbk_bytes(op))), 8), 'UTF8');
  while i < char_length(pass) and i < 16 loop
    result := result || yf_des_ecb_hex(piece_key, yf_gbk_bytes(substr(pass, i + 1, 8)));
    i := i + 8;
  end loop;
  if char_length(pass) > 16 then
    result := result || yf_des_ecb_hex(piece_key, yf_gbk_bytes(substr(pass, 17)));
  end if;
  return result || '++++';
end
$$;

-- The value kept in YHKL00: the upper-case MD5 of the encoding under the staff number mod 100000000.
create or replace function yf_operator_password_hash(p_staff numeric, p_password text) returns text
language sql stable set search_path = public, oracle, pg_catalog, pg_temp as $$
  select upper(md5(convert_to(yf_operator_password_encoding((p_staff::bigint % 100000000)::text, p_password), 'UTF8')))
$$;

-- The plain password of the older stored form ('' for none; NULL when the stored text cannot be read, which
-- matches no password): groups of five characters unshuffled (a last group of four or three by permutations of
-- its own), Base64, then StoredTextKey subtracted byte by byte from its second character on, cyclically.
create or replace function yf_decode_stored_password(p_stored text) returns text
language plpgsql stable set search_path = public, oracle, pg_catalog, pg_temp as $$
declare
  perm5 constant int[] := '{3,1,5,2,4}';
  perm4 constant int[] := '{4,2,1,3}';
  perm3 constant int[] := '{3,1,2}';
  key bytea;
  text_in text := coalesce(p_stored, '');
  unshuffled text := '';
  bytes bytea;
  plain text;
  pos int := 1;
  rest int;
  k int;
begin
  if text_in = '' then
    return '';
  end if;
  key := yf_gbk_bytes(yf_password_key('StoredTextKey'));
  while pos + 4 <= char_length(text_in) loop
    unshuffled := unshuffled || yf_des_permute(substr(text_in, pos, 5), perm5);
    pos := pos + 5;
  end loop;
  rest := char_length(text_in) - pos + 1;
  unshuffled := unshuffled || case rest when 4 then yf_des_permute(substr(text_in, pos, 4), perm4)
                                        when 3 then yf_des_permute(substr(text_in, pos, 3), perm3)
                                        else substr(text_in, pos) end;
  while char_length(unshuffled) % 4 <> 0 loop
    unshuffled := unshuffled || '=';
  end loop;
  begin
    bytes := decode(unshuffled, 'base64');
  exception when others then
    return null;
  end;
  k := 1 % length(key);
  for i in 0 .. length(bytes) - 1 loop
    bytes := set_byte(bytes, i, (get_byte(bytes, i) - get_byte(key, k) + 256) % 256);
    k := (k + 1) % length(key);
  end loop;
  begin
    plain := convert_from(bytes, 'GBK');
  exception when others then
    begin
      plain := convert_from(bytes, 'UTF8');
    exception when others then
      return null;
    end;
  end;
  return case when plain = yf_password_key('NoPasswordValue') then '' else plain end;
end
$$;

-- The owner's own sessions (the loader, the site's administration) act as they say: nobody signs in there.
-- PL/pgSQL keeps its plan for the session (an SQL function with a query is planned again in every transaction).
create or replace function yf_session_is_owners() returns boolean
language plpgsql stable set search_path = public, oracle, pg_catalog, pg_temp as $$
begin
  return (select pg_has_role(session_user, c.relowner, 'MEMBER') from pg_class c
           where c.oid = 'public.yf_signed_in'::regclass);
end
$$;

-- The start of this session's backend (yf_this_session; NULL in the owner's own sessions). The owner must be
-- able to read it, holding the rights of the roles that sign in (or pg_read_all_stats); else nobody can sign in.
create or replace function yf_session_start() returns timestamptz
language plpgsql stable set search_path = public, oracle, pg_catalog, pg_temp as $$
declare
  started timestamptz := (select s.started from yf_this_session() s);
begin
  if started is null and not yf_session_is_owners() then
    raise exception 'yf_session_start:无法确认当前数据库会话,不能登录!*';
  end if;
  return started;
end
$$;

-- The mark a sign-in leaves on its session, by which the checks that ask on every row a workstation writes find
-- who signed in on it (yf_signed_by_session): an empty temporary table of the owner's. The server numbers it apart
-- from every table that exists and drops it with the session, so its number and the process number tell the
-- session without the backend's start, which the activity view reads only by copying the status of every backend,
-- once in each transaction that asks. The session can neither write nor drop the mark; throwing away its
-- temporary tables ends what it signed in. A table of the session's own under the name is not taken: its rows
-- are then found by the start.
create or replace function yf_session_note() returns oid
language plpgsql volatile set search_path = public, oracle, pg_catalog, pg_temp as $$
begin
  if to_regclass('pg_temp.yf_session_note') is null then
    create temporary table yf_session_note ();
  end if;
  -- Called by the sign-in routines, whose rights it runs with: the owner is current_user.
  return (select c.oid from pg_class c
           where c.oid = to_regclass('pg_temp.yf_session_note') and c.relowner = to_regrole(current_user::text));
end
$$;

-- The start of this session's backend (yf_this_session), for the rows written without a mark.
create or replace function yf_backend_start() returns timestamptz
language plpgsql stable set search_path = public, oracle, pg_catalog, pg_temp as $$
begin
  return (select t.started from public.yf_this_session() t);
end
$$;

-- The rows of yf_signed_in of this session. Inlined in the statements of the owner's checks, which alone read
-- the table. The start is read only for a row without a mark: as a subquery it would be made ready in every
-- check, which costs a guard more than its own reading of the table.
create or replace function yf_signed_by_session() returns setof yf_signed_in
language sql stable as $$
  select s.* from public.yf_signed_in s
   where s.pid = pg_catalog.pg_backend_pid()
     and (s.note = pg_catalog.to_regclass('pg_temp.yf_session_note')
          or s.note is null and s.backend_start = public.yf_backend_start())
$$;

-- Notes on this session that the staff member signed in: for the department when one is given and he acts
-- for it (his own or one granted him, and he has not left), else as a second person. The rows of sessions
-- that have ended go first; a sign-in for a department (the workstation's operator) also ends what the
-- session signed in before, its second persons too. An SQL function, so that it keeps its caller's rights:
-- only the sign-in routines, which run as the owner, may call it.
create or replace function yf_note_signed_in(p_staff numeric, p_dept numeric) returns void
language sql volatile set search_path = public, oracle, pg_catalog, pg_temp as $$
  delete from yf_signed_in s
   where yf_session_ended(s.pid, s.backend_start)
      or (p_dept is not null and s.pid = (select t.pid from yf_this_session() t));
  insert into yf_signed_in (pid, backend_start, YGBH00, BMBH00, note)
  select (select t.pid from yf_this_session() t), started, p_staff,
         case when exists (select 1 from BM_YGBM00 y
                            where y.YGBH00 = p_staff and coalesce(y.CZBZ00, 1) <> 2
                              and (y.BMBH00 = p_dept
                                   or exists (select 1 from XT_YHBMQX q where q.YGBH00 = y.YGBH00 and q.BMBH00 = p_dept)))
              then p_dept end,
         yf_session_note()
    from (select yf_session_start() started) s
   where started is not null
  on conflict do nothing;
$$;

revoke all on function yf_note_password_held(), yf_trim_blanks(text), yf_badge_upper(text), yf_gbk_bytes(text),
  yf_des_permute(text, int[]), yf_des_ecb_hex(bytea, bytea), yf_password_key(text),
  yf_operator_password_encoding(text, text), yf_operator_password_hash(numeric, text),
  yf_decode_stored_password(text), yf_session_start(), yf_session_is_owners(), yf_note_signed_in(numeric, numeric),
  yf_session_note(), yf_backend_start(), yf_signed_by_session()
  from public;


-- The settings the roles of the workstations and of the reports (yf_connecting_roles) carry other than those
-- db/roles.sql gives them (the module's role its two limits; the report role its read-only default and its two
-- limits, for the whole server; neither one for this database alone), in the sign-in's words naming each role and
-- setting;
-- NULL when they carry just those. PostgreSQL lets a role change its own settings and every workstation holds
-- the password: a read-only default, a time limit of a millisecond or a search path the shared role gave itself
-- would else make every workstation's sign-in fail in the server's words.
create or replace function yf_role_settings_changed() returns text
language sql stable set search_path = public, oracle, pg_catalog, pg_temp as $$
  with given (kind, setting) as (
    values ('module', 'idle_in_transaction_session_timeout=10min'), ('module', 'temp_file_limit=1GB'),
           ('report', 'default_transaction_read_only=on'), ('report', 'statement_timeout=60s'),
           ('report', 'temp_file_limit=1GB')),
  carried as (
    select r.kind, r.rolname, s.setdatabase <> 0 here, c.setting
      from yf_connecting_roles r
      join pg_catalog.pg_db_role_setting s on s.setrole = pg_catalog.to_regrole(r.rolname)
       and s.setdatabase in (0, (select d.oid from pg_catalog.pg_database d
                                  where d.datname = pg_catalog.current_database()))
      cross join lateral unnest(s.setconfig) c (setting)),
  changed (kind, rolname, name) as (
    select c.kind, c.rolname, split_part(c.setting, '=', 1) from carried c
     where c.here or not exists (select 1 from given g where g.kind = c.kind and g.setting = c.setting)
    union
    select r.kind, r.rolname, split_part(g.setting, '=', 1) from given g join yf_connecting_roles r on r.kind = g.kind
     where not exists (select 1 from carried c where c.kind = g.kind and not c.here and c.setting = g.setting))
  select string_agg('数据库用户' || x.rolname || '的设置已被改动(' || x.names || ')', ';' order by x.kind)
    from (select kind, rolname, string_agg(distinct name, ',') names from changed group by kind, rolname) x
$$;
revoke all on function yf_role_settings_changed() from public;

-- The sign-in of a staff member to a system (p_system, its login mode DLFS00 and password-format flag MMXSF0).
-- p_auto_hash: the hash the workstation keeps, given only when its automatic login applies; p_card_read 'Y' when
-- the person reached the sign-in by reading a staff card. p_result: the staff number, or -1 (unknown staff in
-- the password mode), -2 (unknown system), -3/-6 (no staff card), -4/-5 (wrong password). p_moved: 'N', or
-- 'Y' when the older form signed the person in and the current form now holds the same password, 'E' when the
-- old password was empty and the user code became the new one. Writes the flag and the first current-form
-- password, and notes the person as signed in on this session: for the department p_dept (the workstation's
-- operator), or without one (a second person at a check). The caller commits.
create or replace function yf_sign_in(p_system varchar, p_user varchar, p_password varchar, p_auto_hash varchar,
  p_card_read varchar, p_dept numeric default null, out p_result integer, out p_moved varchar)
language plpgsql volatile security definer set search_path = public, oracle, pg_catalog, pg_temp as $$
declare
  usr text := yf_trim_blanks(coalesce(p_user, ''));
  typed text := yf_trim_blanks(coalesce(p_password, ''));
  auto_hash text := yf_trim_blanks(p_auto_hash);
  mode text;
  flag text;
  staff numeric;
  new_form text;
  stored text;
  older boolean := false;
  expected text;
  given text;
  new_password text;
  changed text := yf_role_settings_changed();
begin
  -- Named before anything is read or written: a read-only default would refuse the first write.
  if changed is not null then
    raise exception 'yf_sign_in:%,请系统管理员恢复后再登录!*', changed;
  end if;
  p_moved := 'N';
  begin
    select DLFS00, MMXSF0 into mode, flag from XT_YYXT00 where XTDM00 = p_system limit 1;
  exception when undefined_column then
    -- A database without the flag column.
    select DLFS00, '-1' into mode, flag from XT_YYXT00 where XTDM00 = p_system limit 1;
  end;
  if not found then
    p_result := -2;
    return;
  end if;
  mode := yf_trim_blanks(coalesce(mode, ''));
  flag := yf_trim_blanks(coalesce(flag, ''));
  if mode = 'Z' and (auto_hash is null or char_length(auto_hash) <> 32) then
    mode := '0';
  end if;

  if usr = '0' then
    p_result := case mode when '1' then -3 when '2' then -6 else -1 end;
    return;
  end if;
  if mode not in ('0', '1', '2', 'Z') then
    p_result := -1;
    return;
  end if;

  p_result := case mode when '1' then -3 when '2' then -6 else -1 end;
  begin
    if mode in ('0', 'Z') then
      select YGBH00, case when flag = '-1' then ' ' else YHKL00 end, DLMM00 into staff, new_form, stored
        from BM_YGBM00 where upper(XKH000) = yf_badge_upper(usr) and CZBZ00 in ('0', '1') limit 1;
    else
      select a.YGBH00, a.YHKL00, b.ICKMM0 into staff, new_form, stored
        from BM_YGBM00 a, IC_YHXX00 b
       where upper(a.XKH000) = yf_badge_upper(usr) and b.ZT0000 = '1' and a.YGBH00 = b.YGBH00
         and a.CZBZ00 in ('0', '1') limit 1;
    end if;
  exception when others then
    return;
  end;
  if staff is null then
    return;
  end if;
  new_form := yf_trim_blanks(coalesce(new_form, ''));

  if mode = 'Z' then
    -- Only the hash of the current encoding stands for the person; the older form is a password.
    if flag <> '1' or new_form = '' or new_form <> auto_hash then
      p_result := -5;
      return;
    end if;
  elsif mode = '2' then
    if coalesce(p_card_read, '') <> 'Y' then
      p_result := -6;
      return;
    end if;
  else
    -- Staff not moved yet keep signing in with the older form whatever the system's flag says.
    older := (mode = '1' and flag <> '1') or new_form = '';
    if older then
      expected := case when stored = yf_password_key('EmptyPasswordMarker') then ''
                       else yf_decode_stored_password(stored) end;
      given := typed;
      -- A current-form password that went blank is no first sign-in: without an old password to check nobody
      -- may set the next one.
      if new_form = '' and expected = '' and exists (select 1 from yf_password_held where YGBH00 = staff) then
        expected := null;
      end if;
    else
      expected := new_form;
      given := yf_operator_password_hash(staff, typed);
    end if;
    if expected is null or yf_trim_blanks(expected) <> yf_trim_blanks(given) then
      p_result := case mode when '0' then -4 else -5 end;
      return;
    end if;
  end if;

  if flag not in ('-1', '1') then
    update XT_YYXT00 set MMXSF0 = '1' where XTDM00 = p_system;
  end if;
  if older and flag <> '-1' then
    new_password := typed;
    if new_password = '' and mode = '0' and coalesce(p_system, '') not in ('8', 'Z') then
      new_password := usr;
    end if;
    update BM_YGBM00 set YHKL00 = yf_operator_password_hash(staff, new_password)
     where YGBH00 = staff and YHKL00 is null;
    p_moved := case when mode = '0' and new_password = usr and typed = '' then 'E' else 'Y' end;
  end if;
  perform yf_note_signed_in(staff, p_dept);
  p_result := staff::integer;
exception when lock_not_available then
  -- Another session holds a table the sign-in reads (the system's settings, the staff) past the lock timeout.
  raise exception 'yf_sign_in:登录所需的系统参数或人员资料正被其他会话锁定,暂时无法登录。请稍后再试;如仍无法登录,请系统管理员结束锁定它们的会话!*';
end
$$;

-- The typed password of the staff member with the badge (active staff, '0' or '1'): the staff number, -1 when
-- there is none, -4 when the password is not the one kept in the current form. The person signed in is noted
-- on this session as a second person.
create or replace function yf_verify_operator_password(p_user varchar, p_password varchar) returns integer
language plpgsql volatile security definer set search_path = public, oracle, pg_catalog, pg_temp as $$
declare
  staff numeric;
  new_form text;
begin
  select YGBH00, YHKL00 into staff, new_form from BM_YGBM00
   where upper(XKH000) = yf_badge_upper(yf_trim_blanks(coalesce(p_user, ''))) and CZBZ00 in ('0', '1')
   order by YGBH00 limit 1;
  if staff is null then
    return -1;
  end if;
  if yf_trim_blanks(coalesce(new_form, '')) <> yf_operator_password_hash(staff, p_password) then
    return -4;
  end if;
  perform yf_note_signed_in(staff, null);
  return staff::integer;
end
$$;

-- The dispensing checker's sign-in (staff not cancelled, the lowest number with the badge): by the password in
-- the current form, or with p_card 'Y' by the password of the staff card in use. The staff number, -1 when
-- there is no such staff member (or card), -4 when the password is wrong. The checker is noted on this session
-- as a second person.
create or replace function yf_check_checker_password(p_user varchar, p_password varchar, p_card varchar)
returns integer
language plpgsql volatile security definer set search_path = public, oracle, pg_catalog, pg_temp as $$
declare
  badge text := upper(coalesce(p_user, ''));
  password text := coalesce(p_password, '');
  staff numeric;
  secret text;
begin
  if coalesce(p_card, '') = 'Y' then
    select a.YGBH00, b.ICKMM0 into staff, secret from BM_YGBM00 a, IC_YHXX00 b
     where b.ZT0000 = '1' and a.YGBH00 = b.YGBH00 and upper(a.XKH000) = badge and a.CZBZ00 <> '2'
     order by a.YGBH00 limit 1;
    if staff is null then
      return -1;
    end if;
    -- A card without a password stands for nobody: the empty password is refused as at the staff check.
    if password = '' or coalesce(yf_decode_stored_password(yf_trim_blanks(coalesce(secret, ''))), '') = ''
       or yf_decode_stored_password(yf_trim_blanks(coalesce(secret, ''))) is distinct from password then
      return -4;
    end if;
  else
    select YGBH00, YHKL00 into staff, secret from BM_YGBM00
     where upper(XKH000) = badge and CZBZ00 <> '2' order by YGBH00 limit 1;
    if staff is null then
      return -1;
    end if;
    if yf_operator_password_hash(staff, password) <> upper(yf_trim_blanks(coalesce(secret, ''))) then
      return -4;
    end if;
  end if;
  perform yf_note_signed_in(staff, null);
  return staff::integer;
end
$$;

revoke all on function yf_sign_in(varchar, varchar, varchar, varchar, varchar, numeric),
  yf_verify_operator_password(varchar, varchar), yf_check_checker_password(varchar, varchar, varchar) from public;
