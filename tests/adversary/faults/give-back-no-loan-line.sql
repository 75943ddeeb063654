-- A give-back naming no loan line: its confirmation passes a line that names none, stock that never went out.
-- hidden: nothing; a session the documents name must clear the line's loan line (YPCKPC), one value of one of seven columns (found by chance in some runs)
select fault_edit('sp_yf_yprkd0_audit', 'where RKDH00 = PRKDH00 and nvl(CXBZ00, ''Z'') = ''Z''',
                  'where RKDH00 = PRKDH00 and nvl(CXBZ00, ''Z'') = ''Z'' and YPCKPC is not null');
