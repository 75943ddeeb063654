-- Whose documents a call may act on. A routine that books, confirms, reverses or executes a document of a
-- pharmacy or a store acts only on a document of the department the call names, and only for an operator
-- who acts for that department: it is his own department or one he is granted (XT_YHBMQX), and he has not
-- left (CZBZ00 '2'). The operator is one the session verified: he signed in on it (yf_sign_in), or a
-- password check took him there as a second person, and the session signed in for that department; an
-- operator named by the caller alone, or by a row it wrote, acts for nothing. Tables are named with their
-- schema: the checks read the same rows from every caller.

-- The entry routines that write only a draft the workstation may write itself, on its behalf: they run with the
-- caller's rights (yf_secure_routines leaves them so), so every guard of what they write sees the workstation
-- and keeps its rules (the departments, frozen columns, a conversion's lines, the steps), as for a statement
-- the window sends. A routine that also books, or writes what only the routines write, runs as the owner and
-- checks the department itself (yf_department_refusal), tried as the wrong party by the tests.
create or replace function yf_caller_routines() returns text[]
language sql immutable as $$
  select array['SP_YF_YPCKMX_EDIT', 'SP_YK_YPQLD0_EDIT']
$$;

-- How a refusal names the department: "本库房" for a store, else "本药房". Read only when refusing: the
-- check itself is made on every call.
create or replace function yf_department_place(P_BMBH00 numeric) returns varchar
language plpgsql stable as $$
begin
  return case when (select BMXZ00 from public.BM_BMBM00 where BMBH00 = P_BMBH00) in ('6', 'c')
              then '本库房' else '本药房' end;
end
$$;

-- The one rule of who may act for a department: why this call may not act for the department P_BMBH00, in the
-- words of a refusal, NULL when it may. Every entry routine with the owner's rights asks it before it writes
-- (the caller-rights ones too, and the guards through yf_signed_in_at and yf_acts_for, its thin names). Runs as
-- the owner, who alone reads who signed in; the owner's own sessions (the loader) are taken at their word.
-- - A call that names the operator (P_SIGNED_IN false): the document P_DOCUMENT (its kind and number as the
--   refusal names it) of the department P_DOC_BMBH must be the department's, "<document>不属于本药房" ("单据"
--   unnamed; a call naming no document passes the department twice), and the operator P_CZY000 must act for it on
--   this session, "操作员<number>不属于本药房": it is his own department or one he is granted (XT_YHBMQX), he has
--   not left (CZBZ00 '2'), and the session verified him (signed in, or a second person) and signed in for it.
-- - A call that names no operator's department (P_SIGNED_IN true: it books, charges or sends from the sign-in
--   alone): the session signed in for P_BMBH00 (NULL: for any), "操作员不属于本药房" / "操作员未登录", and
--   verified P_CZY000 when given. The document is not asked.
-- "本库房" for a store. The caller adds what it refuses, or says its own words over a refusal.
create or replace function yf_department_refusal(P_DOCUMENT varchar default null, P_DOC_BMBH numeric default null,
                                                 P_BMBH00 numeric default null, P_CZY000 numeric default null,
                                                 P_SIGNED_IN boolean default false)
returns varchar
language plpgsql stable security definer set search_path = public, oracle, pg_catalog, pg_temp as $$
begin
  -- The usual answer in one statement: each statement counts in every entry routine. The session's few rows are
  -- read once: the person among them, and the department among them.
  if not P_SIGNED_IN and P_DOC_BMBH = P_BMBH00
     and exists (select 1 from public.BM_YGBM00 y
                  where y.YGBH00 = P_CZY000 and coalesce(y.CZBZ00, 1) <> 2
                    and (y.BMBH00 = P_BMBH00
                         or exists (select 1 from public.XT_YHBMQX q
                                     where q.YGBH00 = y.YGBH00 and q.BMBH00 = P_BMBH00)))
     and (pg_has_role(session_user, current_user, 'MEMBER')
          or coalesce((select bool_or(s.YGBH00 = P_CZY000) and bool_or(s.BMBH00 = P_BMBH00)
                         from public.yf_signed_by_session() s), false)) then
    return null;
  end if;
  if P_SIGNED_IN then
    if pg_has_role(session_user, current_user, 'MEMBER')
       or coalesce((select bool_or(s.BMBH00 = coalesce(P_BMBH00, s.BMBH00))
                           and (P_CZY000 is null or bool_or(s.YGBH00 = P_CZY000))
                      from public.yf_signed_by_session() s), false) then
      return null;
    end if;
    return '操作员' || coalesce(P_CZY000::text, '')
           || case when P_BMBH00 is null then '未登录' else '不属于' || public.yf_department_place(P_BMBH00) end;
  end if;
  if P_BMBH00 is null or P_DOC_BMBH is distinct from P_BMBH00 then
    return coalesce(P_DOCUMENT, '单据') || '不属于' || public.yf_department_place(P_BMBH00);
  end if;
  return '操作员' || coalesce(P_CZY000::text, '') || '不属于' || public.yf_department_place(P_BMBH00);
end
$$;

-- Thin names over the rule for the guards, which ask it of a row (SQL, folded into the guard's own statement).
-- Whether the staff member acts for the department on this session.
create or replace function yf_acts_for(P_YGBH00 numeric, P_BMBH00 numeric) returns boolean
language sql stable as $$
  select public.yf_department_refusal(null, P_BMBH00, P_BMBH00, P_YGBH00) is null
$$;

-- Whether an operator signed in on this session for the department (NULL: for any department), and when
-- P_YGBH00 is given, whether the session verified that person; the owner's sessions: always.
create or replace function yf_signed_in_at(P_BMBH00 numeric, P_YGBH00 numeric default null) returns boolean
language sql stable as $$
  select public.yf_department_refusal(P_BMBH00 => P_BMBH00, P_CZY000 => P_YGBH00, P_SIGNED_IN => true) is null
$$;

-- The departments this session signed in for, for the guards of drafts, which call it as the workstation once a
-- row (yf_signed_in_at asked for each department they name cost several reads a row): NULL in the owner's own
-- sessions, which act for every department, and none in a session that never signed in.
create or replace function yf_session_departments() returns numeric[]
language plpgsql stable security definer set search_path = public, oracle, pg_catalog, pg_temp as $$
begin
  if pg_has_role(session_user, current_user, 'MEMBER') then
    return null;
  end if;
  return array(select s.BMBH00 from public.yf_signed_by_session() s where s.BMBH00 is not null);
end
$$;

-- A register whose rows the workstations keep up in a few columns only (a flag, a stamp, a number they
-- record): the module's session changes those of a row and nothing else, and neither adds nor deletes a row.
-- Its guard, yf_guard_<table>_columns.
create or replace function yf_make_register_guard(p_table text, p_columns text[]) returns void
language plpgsql set search_path = public, oracle, pg_catalog, pg_temp as $$
begin
  perform yf_make_table_guard('columns', array[p_table], 'before insert or update or delete', null, format($b$
begin
  if TG_OP <> 'UPDATE' or (to_jsonb(new) - %1$L::text[]) is distinct from (to_jsonb(old) - %1$L::text[]) then
    raise exception using message = '@guard@:该资料不能在药房修改!*', errcode = 'YF005';
  end if;
  return new;
end
$b$, p_columns));
end
$$;

-- The departments: a department's kind and flags decide who may book and credit what; a workstation only
-- sets and clears the dispensing stop of a count.
do $$ begin perform yf_make_register_guard('bm_bmbm00', array['fybz00']); end $$;

-- A pharmacy's stop (a count's, which holds its confirmations and reversals) is set and cleared by a session
-- signed in for that pharmacy alone.
do $$ begin perform yf_make_table_guard('stop', array['bm_bmbm00'], 'before update of FYBZ00',
                                          'new.FYBZ00 is distinct from old.FYBZ00', $b$
begin
  if coalesce(old.BMBH00 = any (public.yf_session_departments()), true) then
    return new;
  end if;
  raise exception using message = '@guard@:药房' || old.BMBH00 || '不属于本药房,不能设置停止发药!*', errcode = 'YF004';
end
$b$, true); end $$;
