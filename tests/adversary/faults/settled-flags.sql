-- The settled flags undone: a workstation sets a borrowing slip's given-back flag or settling stock-in, and the
-- confirmation keeps what its draft said.
-- hidden: the slip's confirmation and give-back refuse a slip that is settled (yf_borrow_open_slip), so no stock moves
drop trigger yf_settled_yf_ypckd0 on YF_YPCKD0;
drop trigger yf_settled_yf_ypckd0_new on YF_YPCKD0;
select fault_edit('sp_yf_ypckd0_audit', 'QRSJ00 = coalesce(PQRSJ00, to_char(sysdate(), ''HH24:MI:SS'')),
           JYSFGH = case when CKLXBH = ''08'' then ''N'' else JYSFGH end,
           KSHYDH = case when CKLXBH = ''08'' then null else KSHYDH end',
                  'QRSJ00 = coalesce(PQRSJ00, to_char(sysdate(), ''HH24:MI:SS''))');
