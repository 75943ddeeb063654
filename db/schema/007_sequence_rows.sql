-- What each sequence numbers, so that a database loaded with rows of its own (the demo, a site's data) draws
-- no number a row already holds. KIND 'rows': the sequence's numbers are kept in TABNAME.COLNAME (a text
-- column counts where it holds digits only); 'passes': the routine that draws it passes over numbers already
-- held; 'none': its numbers are kept in no table (a work list's or a claim's marker, the demo load's own).
-- Only the load reads the tables named here, to move the sequences (yf_sequences_past_rows).
create or replace function yf_sequence_rows()
returns table (SEQNAME text, KIND text, TABNAME text, COLNAME text)
language sql immutable as $$
  values
    ('seq_bq_yzzxmx_zxmxid', 'rows', 'public.bq_yzzxmx', 'zxmxid'),
    ('sq_bq_zbtqyz_id0000', 'rows', 'public.bq_zbtqyz', 'id0000'),
    ('sq_demo_yf_yzypsq_tqdjh0', 'none', null, null),
    ('sq_demo_yf_yzypsq_ypqlpc', 'none', null, null),
    ('sq_iron_yppdxx_mxid00', 'rows', 'public.iron_yppdxx', 'mxid00'),
    ('sq_jk_wztjk0_sid000', 'rows', 'public.jk_wztjk0', 'sid000'),
    ('sq_sf_djh000', 'rows', 'public.sf_brfy00', 'djh000'),
    ('sq_sf_djh000', 'rows', 'public.sf_brfy00', 'jzid00'),
    ('sq_sf_djh000', 'rows', 'public.sf_jzb000', 'jzid00'),
    ('sq_sf_djh000', 'rows', 'public.sf_fymx00', 'djh000'),
    ('sq_sf_djh000', 'rows', 'public.zy_fymx00', 'djh000'),
    ('sq_sf_djh000', 'rows', 'public.yf_mzcf00', 'djh000'),
    ('sq_sf_ybjsfhmst_id0000', 'rows', 'public.sf_ybjsfhmst', 'id0000'),
    ('sq_temp_shsj00', 'none', null, null),
    ('sq_tmp_ypqlpc_id0000', 'rows', 'public.tmp_ypqlpc', 'id0000'),
    ('sq_xt_bgszjy_bgszid', 'rows', 'public.xt_bgszjy', 'bgszid'),
    ('sq_xt_bgszmx_mxid00', 'rows', 'public.xt_bgszmx', 'mxid00'),
    ('sq_xt_cdjcrz_lsh000', 'rows', 'public.xt_cdjcrz', 'lsh000'),
    ('sq_xt_glmb00_mbid00', 'rows', 'public.xt_glmb00', 'mbid00'),
    ('sq_xt_glmbmx_mxid00', 'rows', 'public.xt_glmbmx', 'mxid00'),
    ('sq_xt_ybjkrz_ybjkid', 'none', null, null),
    ('sq_yf_brtdyp_tdypid', 'rows', 'public.yf_brtdyp', 'tdypid'),
    ('sq_yf_brypgl_brypid', 'rows', 'public.yf_brypgl', 'brypid'),
    ('sq_yf_bytj00_id0000', 'rows', 'public.yf_bytj00', 'id0000'),
    ('sq_yf_bytjmx_lsh000', 'rows', 'public.yf_bytjmx', 'lsh000'),
    ('sq_yf_cfhsmx_hsid00', 'rows', 'public.yf_cfhsmx', 'hsid00'),
    ('sq_yf_djpcmx_pcmxid', 'rows', 'public.yf_djpcmx', 'pcmxid'),
    ('sq_yf_jyxxb0_jydh00', 'rows', 'public.yf_jyxxb0', 'jydh00'),
    ('sq_yf_ksjy00_jydh00', 'rows', 'public.yf_ksjy00', 'jydh00'),
    ('sq_yf_ksjy00_jydh00', 'rows', 'public.yf_ksjymx', 'jylsh0'),
    ('sq_yf_mzcf00_cflsh0', 'passes', null, null),
    ('sq_yf_mzcf00_kfpc00', 'rows', 'public.yf_mzcf00', 'kfpc00'),
    ('sq_yf_pckcmx_kclsh0', 'rows', 'public.yf_pckcmx', 'kclsh0'),
    ('sq_yf_qldmbm_xh0000', 'rows', 'public.yf_qldmbm', 'xh0000'),
    ('sq_yf_wbcfb0_lsh000', 'rows', 'public.yf_wbcfb0', 'lsh000'),
    ('sq_yf_wbcfmx_cfid00', 'rows', 'public.yf_wbcfmx', 'cfid00'),
    ('sq_yf_xttsxx_lsh000', 'rows', 'public.yf_xttsxx', 'lsh000'),
    ('sq_yf_ypckd0_ckdh00', 'passes', null, null),
    ('sq_yf_ypckmx_ypckpc', 'rows', 'public.yf_ypckmx', 'ypckpc'),
    ('sq_yf_ypmxz0_mxzid0', 'rows', 'public.yf_ypmxz0', 'mxzid0'),
    ('sq_yf_yppd00_yppdpc', 'rows', 'public.yf_yppd00', 'yppdpc'),
    ('sq_yf_yppdmx_pdmxid', 'rows', 'public.yf_yppdmx', 'pdmxid'),
    ('sq_yf_yppdmx_temp_lsh000', 'rows', 'public.yf_yppdmx_temp', 'lsh000'),
    ('sq_yf_yprkd0_rkdh00', 'passes', null, null),
    ('sq_yf_yprkmx_yprkpc', 'rows', 'public.yf_yprkmx', 'yprkpc'),
    ('sq_yf_yzypsq_cxqlpc', 'passes', null, null),
    ('sq_yf_yzypsq_temp_id0000', 'rows', 'public.yf_yzypsq_temp', 'id0000'),
    ('sq_yf_zycf00_cflsh0', 'passes', null, null),
    ('sq_yf_zycf00_lydh00', 'rows', 'public.yf_zycf00', 'lydh00'),
    ('sq_yf_zycf00_lydh00', 'rows', 'public.yf_mzcf00', 'lydh00'),
    ('sq_yf_zycfmx_cfid00', 'rows', 'public.yf_zycfmx', 'cfid00'),
    ('sq_yf_zyfyjl_id0000', 'rows', 'public.yf_zyfyjl', 'id0000'),
    ('sq_yf_zysyxx_sydjid', 'rows', 'public.yf_zysyxx', 'sydjid'),
    ('sq_yj_yw0000_sfdjh0', 'rows', 'public.yj_yw0000', 'sfdjh0'),
    ('sq_yj_yw0000_yjdjh0', 'rows', 'public.yj_yw0000', 'yjdjh0'),
    ('sq_yk_pckcmx_kclsh0', 'rows', 'public.yk_pckcmx', 'kclsh0'),
    ('sq_yk_ypmxz0_mxzid0', 'rows', 'public.yk_ypmxz0', 'mxzid0'),
    ('sq_yk_ypqld0_ypqldh', 'passes', null, null),
    ('sq_yk_ypqlmx_ypqlpc', 'rows', 'public.yk_ypqlmx', 'ypqlpc'),
    ('sq_yk_yprkd0_rkdh00', 'passes', null, null),
    ('sq_yk_yprkmx_yprkpc', 'rows', 'public.yk_yprkmx', 'yprkpc'),
    ('sq_yk_yptj00_yptjpc', 'passes', null, null),
    ('sq_yk_yptjmx_tjmxpc', 'rows', 'public.yk_yptjmx', 'tjmxpc'),
    ('sq_ys_brzdxx_zdxxid', 'rows', 'public.ys_brzdxx', 'zdxxid'),
    ('sq_ys_cfmx00_cfid00', 'rows', 'public.yf_mzcfmx', 'cfid00')
$$;

-- The highest number the rows hold of what a sequence numbers (digits only in a text column); null when none.
create or replace function yf_sequence_rows_max(P_SEQNAME text)
returns numeric
language plpgsql stable as $$
declare
  v_row record;
  v_max numeric;
  v_one numeric;
begin
  for v_row in select TABNAME, COLNAME from yf_sequence_rows() where SEQNAME = lower(P_SEQNAME) and KIND = 'rows'
  loop
    execute format('select max(case when %1$I::text ~ ''^\s*[0-9]{1,18}\s*$'' then trim(%1$I::text)::numeric end) '
                   'from %2$s', v_row.COLNAME, v_row.TABNAME::regclass)
      into v_one;
    v_max := greatest(v_max, v_one);
  end loop;
  return v_max;
end
$$;

-- Moves every sequence of kind 'rows' past the highest number its rows hold; one already past stays.
create or replace procedure yf_sequences_past_rows()
language plpgsql as $$
declare
  v_seq text;
  v_max numeric;
  v_next numeric;
begin
  for v_seq in select distinct SEQNAME from yf_sequence_rows() where KIND = 'rows' order by 1 loop
    v_max := yf_sequence_rows_max(v_seq);
    execute format('select case when is_called then last_value + 1 else last_value end from %I', v_seq) into v_next;
    if v_max is not null and v_max >= v_next then
      perform setval(v_seq::regclass, v_max::bigint);
    end if;
  end loop;
end
$$;

-- A key a sequence numbers in a table the module's role writes is written there by a workstation only once the
-- sequence has handed it out (a window draws it, then inserts it): one planted ahead would make the routine that
-- draws it fail on another pharmacy's workstation with a duplicate key. A row that already holds a number keeps it
-- when written again. Made by db/finish.sql from the map above and the unique keys of the tables, a guard a table,
-- yf_guard_<table>_undrawn, which fires after the table's other guards; a number no key holds (a run's batch, a
-- work list's marker) is nobody's to take. The kinds 'passes' pass over numbers already held, so a workstation may
-- type those (a site's own document numbers). The trigger's condition calls the guard only for a number above the
-- sequence's last (any number of a sequence not drawn from yet), so the windows' own writes and the routines' (the
-- owner's) cost no call.
create or replace function yf_make_drawn_number_guards() returns void
language plpgsql set search_path = public, oracle, pg_catalog, pg_temp as $$
declare
  t record;
  c record;
  v_guard text;
  v_body text;
  v_ahead text[];
begin
  for t in
    select c0.relname::text tab, r.TABNAME,
           string_agg(quote_ident(r.COLNAME), ', ' order by r.COLNAME) cols
      from yf_sequence_rows() r
      join pg_class c0 on c0.oid = r.TABNAME::regclass
      join pg_sequence s on s.seqrelid = ('public.' || quote_ident(r.SEQNAME))::regclass
      join pg_attribute a on a.attrelid = c0.oid and a.attname = r.COLNAME
      left join yf_table_map() m on m.tab = c0.relname
     where r.KIND = 'rows' and coalesce(m.kind, 'open') not in ('kept', 'sign-in') and s.seqincrement > 0
       and exists (select 1 from pg_index i where i.indrelid = c0.oid and i.indisunique
                    and a.attnum = any (i.indkey::int2[]))
     group by c0.relname, r.TABNAME
     order by 1
  loop
    v_guard := 'yf_guard_' || t.tab || '_undrawn';
    v_body := 'declare v_drawn numeric; begin ';
    v_ahead := '{}';
    for c in
      select r.COLNAME, 'public.' || quote_ident(r.SEQNAME) seq,
             format_type(a.atttypid, null) = 'numeric' is_numeric
        from yf_sequence_rows() r
        join pg_sequence s on s.seqrelid = ('public.' || quote_ident(r.SEQNAME))::regclass
        join pg_attribute a on a.attrelid = r.TABNAME::regclass and a.attname = r.COLNAME
       where r.KIND = 'rows' and r.TABNAME = t.TABNAME and s.seqincrement > 0
         and exists (select 1 from pg_index i where i.indrelid = a.attrelid and i.indisunique
                      and a.attnum = any (i.indkey::int2[]))
       order by r.COLNAME
    loop
      -- The number as a number: a text column's only where it holds digits alone.
      v_ahead := v_ahead || format('%s > coalesce(pg_catalog.pg_sequence_last_value(%L::regclass), -1)',
        case when c.is_numeric then format('new.%I', c.COLNAME)
             else format('(case when new.%1$I::text ~ ''^[[:space:]]*[0-9]+[[:space:]]*$'' '
                         'then pg_catalog.btrim(new.%1$I::text)::numeric end)', c.COLNAME) end, c.seq);
      v_body := v_body || format(
        'if tg_op = ''INSERT'' or new.%1$I is distinct from old.%1$I then '
        '  v_drawn := pg_catalog.pg_sequence_last_value(%2$L::regclass); '
        '  if v_drawn is null then '
        '    select s.seqstart - s.seqincrement into v_drawn from pg_catalog.pg_sequence s '
        '     where s.seqrelid = %2$L::regclass; '
        '  end if; '
        '  if %3$s > v_drawn then '
        '    raise exception using message = %4$L || new.%1$I || ''尚未由系统分配,不能使用!*'', '
        '      errcode = ''YF005''; '
        '  end if; '
        'end if; ',
        c.COLNAME, c.seq,
        case when c.is_numeric then format('new.%I', c.COLNAME)
             else format('(case when new.%1$I::text ~ ''^[[:space:]]*[0-9]+[[:space:]]*$'' '
                         'then pg_catalog.btrim(new.%1$I::text)::numeric end)', c.COLNAME) end,
        v_guard || ':流水号');
    end loop;
    v_body := v_body || 'return new; end';
    execute format('create or replace function %I() returns trigger language plpgsql '
                   'set search_path = public, oracle, pg_catalog, pg_temp as %L', v_guard, v_body);
    execute format('revoke all on function %I() from public', v_guard);
    execute format('drop trigger if exists %I on %I', v_guard, t.tab);
    -- The owner's writes pass before the sequences are read.
    execute format('create trigger %I before insert or update of %s on %I for each row '
                   'when (not has_table_privilege(%L::regclass, %L) and (%s)) execute function %I()',
                   v_guard, t.cols, t.tab, 'public.' || t.tab, 'TRIGGER', array_to_string(v_ahead, ' or '), v_guard);
  end loop;
end
$$;
