-- The charge at dispensing books its charge document at the lines' whole amount while the account pays the own share.
select fault_edit('yf_charge_prescription',
                  'insert into SF_BRFY00 (BRID00, DJH000, JE0000) values (p_rx.BRID00, v_document, v_due);',
                  'insert into SF_BRFY00 (BRID00, DJH000, JE0000) values (p_rx.BRID00, v_document,
      (select sum(HJJE00) from YF_MZCFMX where CFLSH0 = p_rx.CFLSH0 and coalesce(SFZBY0, ''N'') = ''N''));');
