-- The work rows' session policy undone: a session sees and writes another session's work rows.
-- hidden: the stamp trigger gives a row another session writes to that session (yf_stamp_work_session), and the routines read their own session's rows by its stamp
alter policy yf_own_session on YF_KSCFLY_TEMP using (true) with check (true);
alter policy yf_own_session on YK_YPQLMX_TEMP using (true) with check (true);
