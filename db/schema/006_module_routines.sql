-- The routines the module's role may execute: the contract between the workstations and the database. Each is
-- granted to that role by name (yf_grant_roles); every other routine of the schema (the stock routine's steps and
-- their wrappers, set-up and copies, the loader's own) runs for the owner alone, and a routine added later stays
-- closed until it is named here. The entry routines run with the owner's rights and check their own arguments and
-- who calls them; the functions read through run with the caller's rights (the report role runs them too).
create or replace function yf_module_routines() returns text[]
language sql immutable as $$
  select array[
    -- document numbers
    'sf_yk_getlsh',
    -- sign in
    'yf_check_checker_password', 'yf_sign_in', 'yf_session_departments', 'yf_signed_in_at', 'yf_department_refusal',
    'yf_this_session', 'yf_this_backend_start', 'yf_verify_operator_password', 'yf_own_work_row',
    -- stock moves
    'sp_yk_pcxxxg',
    -- stock kinds
    'yf_stock_rekind',
    -- shared procedures
    'sp_yf_jcdxjy', 'sp_yf_jppsd', 'sp_yf_jpschzbq', 'sp_yf_ksjczrkd', 'sp_yf_ksjyzckd', 'sp_yf_mzcfzrkd',
    'sp_yf_pckcmx_disable_ayplb', 'sp_yf_ypkcjz', 'sp_yf_zlkcypckc',
    -- card procedures
    'sp_ic_ickrk0',
    -- service orders
    'sp_yj_ywsf00_new', 'sp_yj_ywzx00',
    -- dispensing run
    'sp_py_scphdl', 'sp_yf_mzcfcl',
    -- patient account
    'yf_credit_prepaid_payment', 'yf_lock_patient_account',
    -- diagnoses
    'sp_ys_jcsqwh_sf',
    -- pricing
    'sp_xt_tsxz00', 'sp_yf_cfgjtsxz',
    -- external prescriptions
    'sp_yf_cxwbcf_wbcfjk', 'sp_yf_wbcffy_wbcfjk',
    -- prescription maintenance
    'sp_yf_mzcffy',
    -- department batch
    'sp_yf_kscfly', 'sp_yf_kslycffy',
    -- outpatient returns
    'sp_yf_mzcfcxty', 'sp_yf_mzcfty',
    -- return review
    'sp_sf_ybjsfhmst', 'sp_yf_mzcf00_fyty', 'sp_yf_mzcftysh', 'yf_return_refund_ask', 'yf_return_refund_forget',
    'yf_return_refund_mark',
    -- unit dose
    'sp_yf_pspc00_edit', 'sp_yf_yzypsq_thcz', 'sp_yf_zyysfwf',
    -- ward oral
    'sp_yf_bqyzfy',
    -- unit dose run
    'sp_yf_bqfy00', 'sp_yf_bqfy00_ckqr', 'sp_yf_bqfyjygh_edit', 'sp_yf_yzzdby',
    -- store stock in
    'sp_yf_ypcfcl', 'sp_yf_yprkd0_audit',
    -- store requisitions
    'sp_yf_fsqld0', 'sp_yf_fyyklstb', 'sp_yf_gxsfsl', 'sp_yf_ypcfzdcl', 'sp_yf_ypsljhsc', 'sp_yf_ypslrkqr',
    -- stock out
    'sp_yf_ckpccx', 'sp_yf_ypckd0_audit', 'sp_yf_ypckmx_edit', 'yf_stock_out_retail_prices',
    -- price changes
    'sp_yf_ypdpctjsy', 'sp_yf_yptj',
    -- department returns
    'sp_yf_rkpccx',
    -- decoction
    'sp_yf_zydjbq_print', 'sp_yf_zydjdjcz',
    -- inpatient returns
    'sp_yf_zycfty', 'sp_yf_zycftysh',
    -- store returns
    'sp_yf_fstkd0', 'sp_yf_tbdytkd', 'sp_yf_yptkckqr',
    -- inpatient dispensing
    'sp_bq_ypyztq_dbrytq', 'sp_yf_zycfcl',
    -- losses
    'sp_yf_yfypdbsc', 'sp_yf_yfypqlcl',
    -- sheet steps
    'sp_yf_bydpfycz', 'sp_yf_xttsxx',
    -- ward returns
    'sp_yf_yzypsq_cxcz', 'sp_yf_zybrty_jp',
    -- store confirmation
    'sp_yf_qldtoyjckqld', 'sp_yf_ypcklssjdsc', 'sp_yf_ypcklssjsc', 'sp_yf_ypslckqr',
    -- sheets after run
    'sp_yf_zydjstf',
    -- ward deposits
    'sp_yf_jsksjy', 'sp_yf_ksjyqr',
    -- department requisitions
    'sp_yf_ykqld0_copy', 'sp_yk_ypqld0_edit',
    -- department borrowing
    'sp_yf_jydzckd', 'sp_yf_jyhzzckd', 'sp_yf_kcykmx', 'sp_yf_ksjymx', 'yf_borrow_give_back_line',
    'yf_borrow_give_back_slip', 'yf_borrow_give_back_summary', 'yf_borrow_give_back_withdraw',
    -- stock counts
    'sp_yf_bgpdzt', 'sp_yf_pdyqrxz', 'sp_yf_pdzdhb', 'sp_yf_yppdqr',
    -- ward return requests
    'sp_yf_bqtysqkd', 'sp_yf_bqtysqqr',
    -- trial write offs
    'sp_yf_yptkckqr_zf',
    -- count entry
    'sp_yf_dqalpdxx',
    -- read through, with the caller's rights
    'nvl', 'sf_bm_gettyjkfh', 'sf_bq_compare', 'sf_bq_csrqtonl', 'sf_ca_posths', 'sf_ca_postxx', 'sf_ca_zdqmsc',
    'sf_ca_zdqmsc2', 'sf_onepay_checklimit', 'sf_py_pylbmc', 'sf_py_zypylb', 'sf_sf_getkyje', 'sf_sf_getybjkmx',
    'sf_sf_getybjkmx_num', 'sf_sf_getyyts', 'sf_sqsf_hlyy_esb_content', 'sf_sqsf_hlyy_hzjy_esb_content',
    'sf_xt_brgmjl_dzbl', 'sf_xt_checksfzh', 'sf_xt_csrqtonl', 'sf_xt_getmzzd', 'sf_xt_getpysm',
    'sf_xt_getsfdjbybmbh', 'sf_xt_getwbsm', 'sf_xt_getyymc', 'sf_xt_getzyzd', 'sf_xt_xybjksfxydl', 'sf_yf_bytjmx',
    'sf_yf_cajhjk', 'sf_yf_caurl0', 'sf_yf_cfmxzfje', 'sf_yf_djjkstr_wbcfjk', 'sf_yf_dyfynmzh', 'sf_yf_exround',
    'sf_yf_fhmzcfypjcxx', 'sf_yf_getsfsdjf', 'sf_yf_getypkc', 'sf_yf_getypkczlxx', 'sf_yf_getypnm', 'sf_yf_getyzbq',
    'sf_yf_getyzks', 'sf_yf_getzybrzdxx', 'sf_yf_getzyzts', 'sf_yf_mzcfqbty', 'sf_yf_mzlzcfysdz', 'sf_yf_yppsjg',
    'sf_yf_ypslzh', 'sf_yf_ysfwts', 'sf_yf_zyczfysj', 'sf_yf_zyczlyxx', 'sf_yk_getdjh', 'sf_yk_getypkc',
    'sf_ys_lyljs0', 'sf_zy_chcek_cbjs', 'sf_zy_get_xtcs00', 'sf_zy_getybjkmx', 'sf_zy_getybjkmx_num', 'sp_sf_kyje00',
    'yf_run_amount_due',
    'sysdate', 'to_char', 'yf_document_number_kind', 'yf_text_to_number'
  ]
$$;

-- The entry routines that write the books (a ledger, an account, a fee or a refund) and that the adversary
-- (tests/adversary) does not run as a road of their own, each with the reason it needs none. A test finds the
-- routines that write the books from their text and fails for one with neither a road nor a line here.
create or replace function yf_routines_without_road()
returns table (routine text, why text)
language sql immutable as $$
  values
  ('yf_lock_patient_account', 'locks the patient''s outpatient account, making it empty when he has none; it moves '
   'no amount'),
  ('sp_yk_pcxxxg', 'corrects a store batch''s number and expiry on its rows and its ledger entries; it moves no '
   'quantity and no amount'),
  ('yf_stock_rekind', 'gives a confirmed stock-in''s ledger rows and batch records the kind of another stock-in '
   'type together; it moves no quantity and no amount'),
  -- A stock-out's header is written, never its state: the booking on the state does not fire.
  ('sp_yf_bqfy00_ckqr', 'numbers a run''s sheets and stamps their preparer and checker'),
  ('sp_yf_bydpfycz', 'steps a booked sheet (checked, handed out, collected) and its requests'' collection'),
  ('sp_yf_yfypdbsc', 'draws up an entered transfer; its confirmation (a road) books it'),
  ('sp_yf_yfypqlcl', 'draws up an entered stock-out from a department''s requisition; its confirmation (a road) '
   'books it')
$$;
