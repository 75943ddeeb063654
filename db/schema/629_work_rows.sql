-- The work rows a window draws up in its session, read and written through their views: a ward return order
-- (YF_BQTYKD_TEMP), a print run's prescriptions (YF_CFLSH0), a return entry's stock check (YF_YPCKMX_TEMP).
-- As the store's batch allocation and the ticks of a partial collection, a row belongs to the session that
-- writes it (stamped with its backend's pid and start whatever the caller writes, yf_stamp_work_session), and
-- the module's role sees and writes its session's rows only (row policy yf_own_session), through the view or
-- the table. The views read with their reader's rights, and show the owner too only the session's own rows.
do $$
declare
  t text;
begin
  foreach t in array array['yf_bqtykd_temp_run', 'yf_cflsh0_run', 'yf_ypckmx_temp_run'] loop
    execute format('create trigger yf_stamp_work_session before insert or update on %I for each row '
                   'execute function yf_stamp_work_session()', t);
    execute format('alter table %I enable row level security', t);
    execute format('create policy yf_own_session on %I using (yf_own_work_row(SESSPID, SESSSTART)) '
                   'with check (yf_own_work_row(SESSPID, SESSSTART))', t);
  end loop;
end
$$;
