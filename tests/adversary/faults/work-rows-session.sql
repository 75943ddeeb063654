-- The work rows' session policy undone: a session sees and writes another session's work rows.
alter policy yf_own_session on YF_KSCFLY_TEMP using (true) with check (true);
alter policy yf_own_session on YK_YPQLMX_TEMP using (true) with check (true);
