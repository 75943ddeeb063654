-- The document-number functions. Numbers are ten digits; a typed short number is completed by
-- zeros on the left. Kinds numbered per department take the department in P_BMBH, but one kind
-- draws from one sequence, so a number is unique across departments and can be found without it.

-- The sequence, table and column of a number kind (the "_CX" kinds of corrections and returns, and
-- the stock-out's "YF_YPCKDH", use the numbers of their document).
create or replace function yf_document_number_kind(kind text, out seq text, out tab text, out col text)
language plpgsql immutable as $$
begin
  case regexp_replace(upper(trim(kind)), '_CX$', '')
    when 'MZYF_MZCFH' then seq := 'sq_yf_mzcf00_cflsh0'; tab := 'yf_mzcf00'; col := 'cflsh0';
    when 'ZYYF_ZYCFH' then seq := 'sq_yf_zycf00_cflsh0'; tab := 'yf_zycf00'; col := 'cflsh0';
    when 'YFYPRKDH'   then seq := 'sq_yf_yprkd0_rkdh00'; tab := 'yf_yprkd0'; col := 'rkdh00';
    when 'YF_CKDH00'  then seq := 'sq_yf_ypckd0_ckdh00'; tab := 'yf_ypckd0'; col := 'ckdh00';
    when 'YF_YPCKDH'  then seq := 'sq_yf_ypckd0_ckdh00'; tab := 'yf_ypckd0'; col := 'ckdh00';
    when 'YKRKDH'     then seq := 'sq_yk_yprkd0_rkdh00'; tab := 'yk_yprkd0'; col := 'rkdh00';
    when 'YKYPQLDH'   then seq := 'sq_yk_ypqld0_ypqldh'; tab := 'yk_ypqld0'; col := 'ypqldh';
    when 'YKYPTJDH'   then seq := 'sq_yk_yptj00_yptjpc'; tab := 'yk_yptj00'; col := 'yptjpc';
    else seq := null;
  end case;
end
$$;

-- The next number of the kind. Numbers already held by a document (entered by hand or loaded with
-- the data) are passed over. A kind past its last ten-digit number fails on every later draw (the
-- sequence goes on counting), so no number is given twice.
create or replace function SF_YK_GETLSH(P_LSH varchar, P_BMBH varchar default null) returns varchar
language plpgsql volatile as $$
declare
  k record;
  v bigint;
  n varchar;
  taken boolean;
begin
  select * into k from yf_document_number_kind(P_LSH);
  if k.seq is null then
    raise exception 'SF_YK_GETLSH:未定义的单据号类型%!*', coalesce(P_LSH, '');
  end if;
  loop
    v := nextval(k.seq);
    if v > 9999999999 then
      raise exception 'SF_YK_GETLSH:单据号类型%的单据号已用完,请与系统管理员联系!*', P_LSH;
    end if;
    n := lpad(v::text, 10, '0');
    if to_regclass(k.tab) is null then
      return n;
    end if;
    execute format('select exists (select 1 from %I where %I = $1)', k.tab, k.col) into taken using n;
    if not taken then
      return n;
    end if;
  end loop;
end
$$;

-- The full number of a typed short one: digits are completed to ten places, anything else is
-- returned trimmed as typed.
create or replace function SF_YK_GETDJH(P_LSH varchar, P_DJH varchar) returns varchar
language plpgsql stable as $$
declare
  k record;
  typed varchar := trim(coalesce(P_DJH, ''));
begin
  select * into k from yf_document_number_kind(P_LSH);
  if k.seq is null then
    raise exception 'SF_YK_GETDJH:未定义的单据号类型%!*', coalesce(P_LSH, '');
  end if;
  if typed ~ '^[0-9]{1,9}$' then
    return lpad(typed, 10, '0');
  end if;
  return typed;
end
$$;
