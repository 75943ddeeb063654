-- The map of every table the module's role may write, and of the tables it may not because routines keep them:
-- one line a table, saying what it is and what guards it. The rights and the guards are made from it, and a
-- test fails when a table the role may write is missing here or a line names no table.
--
--   kind      what it is, and the rule it carries
--   kept      only routines write it; the module's role reads it (yf_grant_roles revokes its writes)
--   sign-in   who acts for which department and how one signs in: only the sign-in routines write it
--   document  a document's header: written only from a session signed in for a department it names
--             (yf_document_departments), frozen from the state that books it (yf_held_documents)
--   lines     a document's lines (yf_document_lines): likewise, by their header
--   work      a session's work rows: seen and written by the session that drew them up only
--   register  a register or a setting: `why` says who writes it and what reads it
--   open      written by any workstation: `why` names the routines that read it and why nothing they book
--             comes from it, or says that no routine reads it (the test compares it with the routines' text)
--
-- `guards` names the triggers on the table, but the empty-text one, in the order they fire (the test checks
-- both). A trigger and its function go by one name. A guard (a trigger that refuses a write of the module's
-- role) is named after its table: yf_guard_<table> is the one db/finish.sql makes of the document lists, which
-- decides a refusal in this order: the document's header booked (for a line), the row itself booked, then the
-- departments; yf_guard_<table>_<what> is written by hand beside its routines (yf_make_table_guard) and, named
-- so, fires after it. Each message a guard raises begins with its name, and carries the code of its kind
-- (yf_refusal_codes). Nor does `guards` name yf_guard_<table>_undrawn, made from the map of sequences
-- (yf_sequence_rows) on the tables whose keys they number.
create or replace function yf_table_map()
returns table (tab text, kind text, guards text, why text)
language sql immutable as $$
  values
  -- Kept by the routines.
  ('yf_ypkcxx', 'kept', '', 'a pharmacy''s stock of a drug'),
  ('yf_pckcmx', 'kept', '', 'a pharmacy''s batches'),
  ('yk_ypkcxx', 'kept', '', 'a store''s stock of a drug'),
  ('yk_pckcmx', 'kept', '', 'a store''s batches'),
  ('yf_kskcxx', 'kept', '', 'a department''s stock'),
  ('ks_ypkcxx', 'kept', '', 'a department''s stock of a drug'),
  ('yf_kyypkc', 'kept', '', 'the stock of trial drugs'),
  ('yf_djpcmx', 'kept', '', 'the batches each document line moved'),
  ('yf_ypmxz0', 'kept', '', 'a pharmacy''s stock ledger; the review stamp (SHRQ00, SHSJ00) is granted by column'),
  ('yk_ypmxz0', 'kept', '', 'a store''s stock ledger'),
  ('bm_yd0000', 'kept', '', 'the drugs and their prices; a drug''s maker (SCCJBH) is granted by column'),
  ('sf_brzhxx', 'kept', '', 'an outpatient''s account balance'),
  ('zy_brzhxx', 'kept', '', 'an inpatient stay''s account balance'),
  ('sf_yktzf0', 'kept', '', 'card payments credited to an account'),
  ('sf_brfy00', 'kept', '', 'the patient''s charge documents'),
  ('sf_djzffs', 'kept', '', 'how each charge document was paid'),
  ('sf_fymx00', 'kept', '', 'outpatient fee lines'),
  ('sf_ybjsfhmst', 'kept', '', 'insurance settlements'),
  ('xt_yhbmqx', 'sign-in', '', 'the departments a staff member acts for besides his own'),
  ('bm_ygbm00', 'sign-in', 'yf_note_password_held', 'the staff, their departments and password forms'),
  ('ic_yhxx00', 'sign-in', '', 'the staff cards and their passwords'),
  ('xt_yyxt00', 'sign-in', '', 'the systems and how one signs in to each'),

  -- Documents and their lines.
  ('yf_ypckd0', 'document', 'yf_guard_yf_ypckd0, yf_stock_out_book',
   'a stock-out, a unit-dose sheet, a borrowing slip; until it is confirmed only the issuing pharmacy writes it, '
   'not the department it goes to (yf_guard_yf_ypckd0, yf_issued_documents); the steps a workstation may not '
   'take (yf_guard_yf_ypckd0, yf_document_rules): one that takes a conversion''s rest out again keeps its kind, receiver and '
   'state until its confirmation; the confirmer of a window that only sets the state must act for the pharmacy, '
   'and the state change books it (yf_stock_out_book); a transfer is confirmed only by its confirmation, which '
   'makes its receipt in the same transaction; a borrowing slip''s given-back flag and settling number are set '
   'only by the give-back'),
  ('yf_ypckmx', 'lines', 'yf_guard_yf_ypckmx, yf_guard_yf_ypckmx_conversion, yf_guard_yf_ypckmx_conversion_gone, '
   'yf_guard_yf_ypckmx_conversion_new',
   'a stock-out''s lines; a line that takes a borrowing''s converted rest out again is only confirmed '
   '(yf_guard_yf_ypckmx_conversion, yf_guard_yf_ypckd0); the review sets an entered one''s retail '
   'prices through yf_stock_out_retail_prices, which refuses as yf_guard_yf_ypckmx does; until the stock-out is '
   'confirmed only its issuing pharmacy writes its lines (yf_guard_yf_ypckmx, yf_issued_documents)'),
  ('yf_yprkd0', 'document', 'yf_guard_yf_yprkd0, yf_guard_yf_yprkd0_giveback, yf_guard_yf_yprkd0_kind, '
   'yf_guard_yf_yprkd0_source, yf_guard_yf_yprkd0_steps, yf_guard_yf_yprkd0_unaudited',
   'a pharmacy''s stock-in, confirmed only by its confirmation, which books it (yf_guard_yf_yprkd0_unaudited); '
   'its link to its source (YPQLDH) is set only by the routine that makes it, and a '
   'stock-in whose source was booked is kept (yf_guard_yf_yprkd0_source); the type of one a routine made from '
   'its source, a transfer, a delivery or a loan, is kept too (yf_guard_yf_yprkd0_kind); a transfer''s or a '
   'delivery''s receipt leaves entered only through its confirmation, under its own number, never closed or sent '
   'back by hand, so what was sent is taken in (yf_guard_yf_yprkd0_steps)'),
  ('yf_yprkmx', 'lines', 'yf_guard_yf_yprkmx, yf_guard_yf_yprkmx_giveback',
   'a stock-in''s lines; the lines a give-back routine wrote, which counted their loans'' rests down, are kept as '
   'written until confirmed, and a summary''s stock-in is confirmed or goes through its withdrawal '
   '(yf_guard_yf_yprkmx_giveback, yf_guard_yf_yprkd0_giveback)'),
  ('yf_mzcf00', 'document', 'yf_guard_yf_mzcf00, yf_guard_yf_mzcf00_steps',
   'an outpatient prescription or return; its state moves by a plain statement only along the windows'' steps, '
   'and the source it follows and its charge document never change (yf_guard_yf_mzcf00_steps)'),
  ('yf_mzcfmx', 'lines', 'yf_guard_yf_mzcfmx, yf_guard_yf_mzcfmx_price',
   'an outpatient prescription''s lines; a line a workstation writes sells something at its drug''s price and '
   'share, whatever the state, and a return''s lines are the return routine''s (yf_guard_yf_mzcfmx_price)'),
  ('yf_zycf00', 'document', 'yf_guard_yf_zycf00, yf_guard_yf_zycf00_steps',
   'an inpatient prescription; its state moves as an outpatient one''s (yf_guard_yf_zycf00_steps)'),
  ('yf_zycfmx', 'lines', 'yf_guard_yf_zycfmx, yf_guard_yf_zycfmx_price',
   'an inpatient prescription''s lines, priced as an outpatient one''s (yf_guard_yf_zycfmx_price)'),
  ('yf_yzypsq', 'document',
   'yf_guard_yf_yzypsq, yf_guard_yf_yzypsq_request_charged, yf_guard_yf_yzypsq_request_steps, '
   'yf_guard_yf_yzypsq_return_source',
   'a ward''s drug requests, returns and unit-dose lines; a request''s state moves by a plain statement only '
   'from open to void and from dispensed to collected (yf_guard_yf_yzypsq_request_steps); a request is written '
   'only open, at the register''s price for a unit of its drug, and a billed one keeps its drug, quantity, unit, '
   'price and amounts (yf_guard_yf_yzypsq_request_charged); a return row names '
   'the dispensed line it gives back, of the same stay, pharmacy, drug, unit and price, for at most what that '
   'line handed out less '
   'what came back (yf_guard_yf_yzypsq_return_source)'),
  ('yk_ypqld0', 'document', 'yf_guard_yk_ypqld0, yf_guard_yk_ypqld0_source',
   'a requisition to a store; the stock-in of its delivery (RKDH00) is set only by the routine that makes it '
   '(yf_guard_yk_ypqld0_source), which alone moves a delivered one to received (yf_guard_yk_ypqld0)'),
  ('yk_ypqlmx', 'lines', 'yf_guard_yk_ypqlmx', 'a requisition''s lines'),
  ('yk_yprkd0', 'document', 'yf_guard_yk_yprkd0', 'a return to a store, a trial write-off'),
  ('yk_yprkmx', 'lines', 'yf_guard_yk_yprkmx', 'a store receipt''s lines; the department a batch went to corrects its data'),
  ('yf_cfhsmx', 'lines', 'yf_guard_yf_cfhsmx', 'a trial write-off''s packages'),
  ('yf_ksjy00', 'document', 'yf_guard_yf_ksjy00, yf_guard_yf_ksjy00_confirmed',
   'a ward''s deposit or pick-up slip, confirmed only by its confirmation (yf_guard_yf_ksjy00_confirmed)'),
  ('yf_ksjymx', 'lines', 'yf_guard_yf_ksjymx', 'a deposit or pick-up slip''s lines'),
  ('yf_yppd00', 'document', 'yf_guard_yf_yppd00, yf_guard_yf_yppd00_steps',
   'a stock count, merged and confirmed only by its routines (yf_guard_yf_yppd00_steps)'),
  ('yf_yppdmx', 'lines', 'yf_guard_yf_yppdmx', 'a count''s lines'),
  ('yf_pdkcmx', 'lines', 'yf_guard_yf_pdkcmx', 'the batches a count''s difference falls on'),
  ('yf_yppdmx_temp', 'lines', 'yf_guard_yf_yppdmx_temp', 'a count''s counters'' sheets, merged into its lines by the routine'),
  ('yk_yptj00', 'document', 'yf_guard_yk_yptj00, yf_guard_yk_yptj00_confirmed',
   'a price change, confirmed only by its confirmation (yf_guard_yk_yptj00_confirmed)'),
  ('yk_yptjmx', 'lines', 'yf_guard_yk_yptjmx', 'a price change''s lines, a pharmacy''s own confirmed after the batch'),

  -- A session's work rows.
  ('yk_ypqlmx_temp', 'work', 'yf_guard_yk_ypqlmx_temp, yf_stamp_work_session',
   'a store workstation''s batch allocation: stamped with its session, which alone sees it (row policy '
   'yf_own_session); a row also names the requisition''s departments'),
  ('yf_bqtykd_temp_run', 'work', 'yf_stamp_work_session', 'a ward return order, read and written through the '
   'view yf_bqtykd_temp: stamped with its session, which alone sees and writes it (row policy yf_own_session); '
   'no routine reads it'),
  ('yf_bqtykd_temp', 'work', '', 'the view of this session''s ward return order'),
  ('yf_cflsh0_run', 'work', 'yf_stamp_work_session', 'the prescriptions of a print run, through the view '
   'yf_cflsh0: stamped with its session, which alone sees and writes them (row policy yf_own_session); no '
   'routine reads it'),
  ('yf_cflsh0', 'work', '', 'the view of this session''s print run'),
  ('yf_ypckmx_temp_run', 'work', 'yf_stamp_work_session', 'the stock check of a return entry, through the view '
   'yf_ypckmx_temp: stamped with its session, which alone sees and writes it (row policy yf_own_session); no '
   'routine reads it'),
  ('yf_ypckmx_temp', 'work', '', 'the view of this session''s stock check'),
  ('yf_kscfly_temp', 'work', 'yf_stamp_work_session',
   'the drugs a workstation ticked for a department''s partial '
   'collection: stamped with its session, which alone sees and writes them (row policy yf_own_session; an '
   'insert also needs a signed-in session); SP_YF_KSCFLY hands out only its session''s ticks'),
  ('yf_yzypsq_temp', 'open', '', 'the rows of one operation under a number drawn from a sequence, read by the '
   'run or print that follows in the same transaction: SP_YF_YZZDBY routes the listed request lines of the '
   'pharmacy it acts for that are still open to a packing machine, SP_YF_ZYDJBQ_PRINT prints labels of the listed '
   'decoction records; nothing booked comes from it'),
  ('tmp_ypqlpc', 'open', '', 'the selection of one select-all under a number drawn from a sequence; no routine '
   'reads it'),
  ('yf_yppdmx_temp1', 'open', '', 'never holds rows: a dialog takes its columns; no routine reads it'),

  -- Registers and settings of the hospital and the pharmacies, written by their maintenance windows from any
  -- workstation.
  ('bm_bmbm00', 'register', 'yf_guard_bm_bmbm00_columns, yf_guard_bm_bmbm00_stop',
   'the departments: a workstation only sets and clears a '
   'pharmacy''s stop while it counts (FYBZ00), a session of that pharmacy alone (yf_guard_bm_bmbm00_stop); its kind decides who may credit card payments, so nothing else '
   'changes and no row comes or goes (yf_guard_bm_bmbm00_columns)'),
  ('bm_bqfyzt', 'register', '', 'each ward''s dispensing state at a pharmacy, shown by the ward lists'),
  ('bm_bqksdz', 'register', '', 'the ward and department tree'),
  ('bm_ckbm00', 'register', '', 'the dispensing windows of the outpatient pharmacies'),
  ('bm_cwk000', 'register', '', 'the beds'),
  ('bm_dmzd00', 'register', '', 'the narcotic, toxic and psychotropic prescribing grades'),
  ('bm_jyfa00', 'kept', '', 'decoction plans the routines read'),
  ('bm_pc0000', 'kept', '', 'frequencies, which the ward routines work quantities out from'),
  ('bm_ps0000', 'register', '', 'the dispensing kinds of prescription lines'),
  ('bm_sfrzlx', 'register', '', 'the identity documents each insurance interface accepts'),
  ('bm_srf000', 'register', '', 'the input methods'),
  ('bm_srfmx0', 'register', '', 'the input methods'' lines'),
  ('bm_tsbzb0', 'register', '', 'the special diseases an insurance class covers'),
  ('bm_tyzd00', 'kept', '', 'the general dictionary: settings the routines read (the TCM fee items among them)'),
  ('bm_wzqtxx', 'register', '', 'materials'' other data'),
  ('bm_ybbclx', 'register', '', 'the settlement slots of the insurance answer'),
  ('bm_ybsfdy', 'register', '', 'which charge items are insured drugs'),
  ('bm_ybsfxm', 'register', '', 'the insurance items and their restrictions'),
  ('bm_ydtssx', 'register', '', 'which drugs carry which attribute'),
  ('bm_yfcklx', 'kept', '', 'the stock-out kinds the routines book by'),
  ('bm_yfrklx', 'kept', '', 'the stock-in kinds the routines book by'),
  ('bm_ykcklx', 'register', '', 'a store''s stock-out kinds'),
  ('bm_ypbm00', 'register', '', 'drug aliases'),
  ('bm_ypcfwz', 'register', '', 'storage places of a store''s lines'),
  ('bm_ypghdw', 'register', '', 'suppliers'),
  ('bm_ypjx00', 'register', '', 'dosage forms'),
  ('bm_yplb00', 'register', '', 'drug categories and their fee items'),
  ('bm_ypsccj', 'register', '', 'drug makers'),
  ('bm_ypsx00', 'register', '', 'drug attributes'),
  ('bm_yptym0', 'register', '', 'generic names of drugs'),
  ('bm_ypyf00', 'register', '', 'routes of administration'),
  ('bm_ypyl00', 'register', '', 'pharmacology classes'),
  ('bm_zyjbzd', 'register', '', 'TCM diseases'),
  ('bm_zyzhzd', 'register', '', 'TCM syndromes'),
  ('bq_yflb00', 'register', '', 'usage classes'),
  ('ic_kldm00', 'register', '', 'card kinds'),
  ('ic_ybbrlb', 'register', '', 'insured pricing classes'),
  ('ic_yyid00', 'register', '', 'the hospital''s card issuer ids'),
  ('ky_gcbz00', 'register', '', 'observed diseases of drug trials'),
  ('ky_gcbzbm', 'register', '', 'the trial drugs of an observed disease'),
  ('ky_syyp00', 'kept', '', 'trial drugs, whose stock the routines keep'),
  ('ky_xmbm00', 'register', '', 'trial projects'),
  ('ky_ypbzmx', 'register', '', 'a trial drug''s package details'),
  ('ky_yybh00', 'register', '', 'a trial drug''s numbered units'),
  ('xt_hzwbm0', 'kept', '', 'wubi codes the routines make input codes from'),
  ('xt_icd900', 'register', '', 'the diagnosis dictionary'),
  ('xt_mkjg00', 'register', '', 'the module structure of each system'),
  ('xt_xtcs00', 'register', '', 'the system parameters; the keys of the password forms are the owner''s '
   '(row policy yf_no_password_keys); the routines read some parameters'),
  ('xt_xtmk00', 'register', '', 'the modules'),
  ('xt_yhcs00', 'register', '', 'an operator''s own settings'),
  ('xt_yhzb00', 'register', '', 'the user groups of a staff member'),
  ('xt_yyxx00', 'kept', '', 'the hospital''s data the routines read'),
  ('xt_zbqx00', 'register', '', 'the modules a user group holds'),
  ('xt_zd0000', 'register', '', 'diagnosis categories'),
  ('xt_zdlb00', 'register', '', 'diagnosis kinds'),
  ('xt_zdzddz', 'register', '', 'the lookup edits'' dictionaries'),
  ('xt_zlsfgx', 'register', '', 'which charge item a treatment item is billed as'),
  ('ys_zybzlz', 'kept', '', 'TCM syndrome records, whose fee items a run owes'),
  ('zs_zlxmsf', 'register', '', 'the fees of treatment items'),
  ('yf_kcbdlx', 'kept', '', 'the kinds of stock movement of the ledger'),
  ('yf_ksjyml', 'register', '', 'the most a ward may keep deposited of a drug'),
  ('yf_qldmb0', 'register', '', 'a department''s requisition templates'),
  ('yf_qldmbm', 'register', '', 'the lines of a requisition template'),
  ('yf_bytj00', 'register', '', 'the dispensing conditions of ward sheets'),
  ('yf_bytjmx', 'register', '', 'the filter lines of a condition set'),
  ('yf_ypcfz0', 'register', '', 'the split groups of split products'),
  ('yf_ysfwts', 'kept', '', 'the tips shown after a return review: the site''s'),
  ('yf_ypyblb', 'kept', '',
   'the drug register''s insurance classes and shares, which the pricing and the reprice '
   'believe'),
  ('yk_rkmxx0', 'register', '', 'regulatory codes of the store''s stock-in lines'),
  ('t_ctltemp', 'register', '', 'print templates, written by the template designer'),
  ('t_ctltemp1', 'register', '', 'print templates'' pages'),
  ('t_ctldate', 'register', '', 'print templates'' date fields'),
  ('t_ctledit', 'register', '', 'print templates'' edit fields'),
  ('t_ctlgrid', 'register', '', 'print templates'' grids'),
  ('t_ctlgridcol', 'register', '', 'print templates'' grid columns'),
  ('t_ctllabel', 'register', '', 'print templates'' labels'),
  ('t_ctlline', 'register', '', 'print templates'' lines'),
  ('t_sqllist', 'register', '', 'print templates'' statements, run as the report role'),
  ('t_sqlparams', 'register', '', 'print templates'' statement parameters'),
  ('xt_bgszjy', 'register', '', 'a user''s grid layouts'),
  ('xt_bgszmx', 'register', '', 'a user''s grid layouts'' columns'),
  ('xt_glmb00', 'register', '', 'a user''s grid filters'),
  ('xt_glmbmx', 'register', '', 'a user''s grid filters'' rows'),
  ('xt_xsdbsx', 'register', '', 'the grids'' columns'),

  -- Patients, their stays and what the other systems of the hospital write; the module reads them.
  ('bm_brxxb0', 'register', 'yf_guard_bm_brxxb0_columns',
   'the patients: a workstation records a patient''s ID document '
   '(BRZJLX, BRZJBH) and nothing else; the credit checks the patient exists (yf_guard_bm_brxxb0_columns)'),
  ('sf_brxxb0', 'kept', '', 'registrations, whose fees a run owes'),
  ('zy_brxxb0', 'kept', '', 'inpatient stays, which a request is charged to'),
  ('zy_fymx00', 'kept', '', 'inpatient fee lines: written only by the charging and return routines'),
  ('zy_jzb000', 'open', '', 'inpatient settlements, shown by the choosers; no routine reads it'),
  ('sf_jzb000', 'open', '', 'outpatient settlements, shown by the windows; DEMO_SF_CFJZ, the demo''s charge desk '
   '(the owner''s alone), only adds one; nothing booked comes from it'),
  ('bm_brgmjl', 'kept', '', 'a patient''s allergies, which the screening reads'),
  ('bm_brxtb0', 'open', '', 'patient conversion entries, a question of the dispensing windows; no routine reads it'),
  ('bm_jkfhz0', 'open', '', 'health-card data written by the card platform''s library; yf_grant_roles names it '
   'only to keep its token from the report role; nothing booked comes from it'),
  ('bm_kvbczrz', 'open', '', 'top-ups the prepayment platform downloaded, a log; no routine reads it'),
  ('bm_szzsxx', 'open', '', 'staff certificate bindings, written by the certificate window; no routine reads it'),
  ('bm_zj0000', 'open', '', 'a staff member''s seal picture; no routine reads it'),
  ('bq_brjzxm', 'open', '', 'a stay''s running items, charged by the ward side; no routine reads it'),
  ('bq_brzdxx', 'open', '', 'a stay''s ward diagnoses, shown and screened; no routine reads it'),
  ('bq_yjyz00', 'open', '', 'a stay''s technical orders, written by the ward side; no routine reads it'),
  ('bq_ypyz00', 'register', 'yf_guard_bq_ypyz00_columns',
   'ward drug orders: their stay and ward are what their requests '
   'are charged to; the pharmacy only stamps or clears its review (SFR000, SFRQ00, SFSJ00; '
   'yf_guard_bq_ypyz00_columns)'),
  ('bq_ypyzmx', 'kept', '', 'ward order lines the inpatient dispensing routines price requests from'),
  ('bq_yzcfmx', 'open', '', 'an order''s decoction ward splits; no routine reads it'),
  ('bq_yzfjxm', 'open', '', 'fee items attached to ward orders; no routine reads it'),
  ('bq_yzypsq', 'kept', '', 'the extraction rows of ward orders the inpatient dispensing routines make'),
  ('bq_yzzxjl', 'open', '', 'order executions; no routine reads it'),
  ('bq_yzzxmx', 'open', '',
   'execution records of the ward''s orders; the pharmacy stamps a hand-out; no routine reads it'),
  ('bq_zbtqyz', 'kept', '', 'the extraction of standing orders the inpatient dispensing routines make'),
  ('yj_yw0000', 'kept', '',
   'service orders, whose unpaid fees a run owes and the card credit allows: written by '
   'their routines'),
  ('yj_ywjj00', 'kept', '', 'the price lines of service orders: written by their routines'),
  ('zy_yjyw00', 'open', '', 'a stay''s technical business not yet charged; no routine reads it'),
  ('ys_brbqb0', 'open', '', 'a registration''s height and weight; no routine reads it'),
  ('ys_brzdxx', 'open', '', 'a registration''s diagnoses, written by the pricing window; SF_XT_GETMZZD and the '
   'list VW_YF_MZCFFY only show them; nothing booked comes from it'),
  ('ys_cfxxb0', 'open', '', 'the doctor''s side of a prescription; a review sends it back; no routine reads it'),
  ('ys_mzblws', 'open', '', 'the doctor''s outpatient record; no routine reads it'),
  ('ys_pscfdz', 'open', '', 'skin-test prescriptions; no routine reads it'),
  ('xt_ybtsbz', 'open', '', 'patients with a special disease of the insurance; no routine reads it'),
  ('sf_ybjkrz', 'open', '',
   'the outpatient insurance interface''s log, written by the insurance library through the '
   'module''s session; SF_SF_GETYBJKMX hands an item of it to the insurance window for its next exchange with the '
   'library; nothing booked comes from it'),
  ('zy_ybjkrz', 'open', '',
   'the inpatient insurance interface''s log, written by the insurance library through the '
   'module''s session; SF_ZY_GETYBJKMX hands an item of it to the insurance window for its next exchange with the '
   'library; nothing booked comes from it'),
  ('jk_wztjk0', 'open', '',
   'the exchanges with a certificate service, a log written by its library through the '
   'module''s session; SF_BM_GETTYJKFH hands its answer text to the window, which only shows it; nothing booked '
   'comes from it'),
  ('xt_cdjcrz', 'open', '', 'a form''s use, a log; no routine reads it'),
  ('sqsf_cfshjg', 'kept', '', 'the screening results the routines read'),
  ('xt_tsxzgz', 'kept', '', 'the rules of the after-pricing checks'),
  ('yf_cfgjtsxz', 'kept', '', 'answers of the prescribing-limit check: deleting one would lift a limit'),

  -- The pharmacies' own records beside their documents.
  ('yf_cfdl00', 'open', '',
   'the dispensing queue (which window a prescription waits at, print counts, states): '
   'SP_PY_SCPHDL reads it only to refuse queuing twice and to number the day''s queue; nothing booked comes from '
   'it'),
  ('yf_brtdyp', 'open', '', 'the drugs a narcotic card allows; no routine reads it'),
  ('yf_brypgl', 'open', '', 'a patient''s card for narcotic or special drugs; no routine reads it'),
  ('yf_gxmzcf', 'open', '', 'the shared pharmacy''s prescription ids; no routine reads it'),
  ('yf_jplzjl', 'open', '', 'the IV-admixture centre''s log; no routine reads it'),
  ('yf_jpmxbq', 'open', '', 'labels of admixture bags; no routine reads it'),
  ('yf_jpmxyz', 'kept', '',
   'admixture lines and their give-back flag: written by the unit-dose run and the ward '
   'returns'),
  ('yf_jyxxb0', 'open', '', 'decoction records: SP_YF_ZYDJDJCZ stamps their steps'' times and SP_YF_ZYDJBQ_PRINT '
   'prints labels of them; no stock or money'),
  ('yf_ksjyhz', 'kept', '', 'a ward''s borrowed and deposited balance: written by its routines'),
  ('yf_mzlzcf', 'open', '', 'circulated prescriptions; no routine reads it'),
  ('yf_mztytf', 'kept', '',
   'a returns card-refund record, which the return cancel believes: written only by the '
   'review''s routines (yf_return_refund_ask, yf_return_refund_mark, yf_return_refund_forget)'),
  ('yf_wbcfb0', 'register', 'yf_guard_yf_wbcfb0_columns',
   'external prescriptions: a workstation writes the decoction '
   'columns and moves the state only from 0 or 1 to 7; the dispense and write-off routines move the rest, '
   'once (yf_guard_yf_wbcfb0_columns)'),
  ('yf_wbcfmx', 'kept', '', 'external prescription lines: from the sending system and its routines only'),
  ('yf_xttsxx', 'kept', '', 'ward notices: written by SP_YF_XTTSXX'),
  ('yf_yjlsb0', 'open', '', 'never holds rows: the alarm lists take its columns; no routine reads it'),
  ('yf_ypjcxx', 'kept', '', 'return notes: written by their routine'),
  ('yf_yppd00_bak', 'open', '', 'count sheets moved aside when a count is cancelled; no routine reads it'),
  ('yf_yppdmx_bak', 'open', '', 'the lines of count sheets moved aside; no routine reads it'),
  ('yf_zydjbq', 'kept', '', 'decoction labels: written by their routine'),
  ('yf_zydjjk', 'open', '', 'what the decoction service receives: SP_YF_WBCFFY_WBCFJK adds a dispensed external '
   'prescription''s plan and SF_YF_DJJKSTR_WBCFJK puts it in the text sent to the service; no stock or money'),
  ('yf_zyfyjl', 'open', '',
   'a unit-dose run''s groups and patients, written by the run''s workstation: SF_YF_GETYZBQ and SF_YF_GETYZKS '
   'list the run''s wards or departments for the window; SP_YF_BQFY00 takes only the patient''s own stay''s open '
   'lines of the run''s pharmacy and puts them only on a 03 sheet of the run''s pharmacy and ward, and '
   'SP_YF_BQFY00_CKQR only numbers and signs the run''s sheets of the pharmacy it acts for, so nothing they book '
   'comes from here'),
  ('yf_zysyxx', 'open', '', 'decoction delivery registrations: no stock or money; no routine reads it'),
  ('iron_yppdxx', 'open', '',
   'what the cabinets counted: SP_YF_DQALPDXX adds it only to the counters'' sheets of the '
   'pharmacy''s own count in entry, which that session writes itself; the count books from the reviewed '
   'sheets, not from here')
$$;

-- The states a routine reads to book or unbook, of every document of the map: the column, its values that book,
-- close or open a booking (states, a comma list), the documents they are of (rows: a condition on the row, '' for
-- every one), and the guard that keeps a workstation from moving a document into them, so that they move only
-- through the routine; or, where none does, why a workstation's move books nothing. A test tries every guarded
-- state on a document that is not held, as a workstation of the department that made it.
create or replace function yf_booking_states()
returns table (tab text, col text, states text, rows text, guard text, why text)
language sql immutable as $$
  values
  ('yf_ypckd0', 'ckzt00', '1', 'CKLXBH = ''11''', 'yf_guard_yf_ypckd0', ''),
  ('yf_ypckd0', 'ckzt00', '1', 'CKLXBH is distinct from ''11''', '',
   'the state change books the lines itself (yf_stock_out_book), once, the confirmer acting for the pharmacy '
   '(yf_guard_yf_ypckd0)'),
  ('yf_ypckd0', 'jysfgh', 'Y', '', 'yf_guard_yf_ypckd0', ''),
  ('yf_yprkd0', 'rkzt00', '1', '', 'yf_guard_yf_yprkd0_unaudited', ''),
  ('yf_mzcf00', 'cfzt00', '1,2,5', '', 'yf_guard_yf_mzcf00_steps', ''),
  ('yf_mzcf00', 'cfzt00', '0', 'CFZT00 = ''4''', '',
   'a prescription reviewed ("4" to "0") is priced again, which books nothing; a return awaiting review, its refund '
   'drawn, is made so by the return routine, and its charge document is kept (yf_guard_yf_mzcf00_steps)'),
  ('yf_zycf00', 'cfzt00', '1,2', '', 'yf_guard_yf_zycf00_steps', ''),
  ('yf_yzypsq', 'qlzt00', '2,4,5', 'QLZT00 is distinct from ''2''', 'yf_guard_yf_yzypsq_request_steps', ''),
  ('yf_yzypsq', 'qlzt00', '4', 'QLZT00 = ''2''', '', 'a dispensed request collected by the ward books nothing'),
  ('yk_ypqld0', 'qlzt00', '1,2', '', '',
   'the store delivers only a sent requisition ("0") and books it (SP_YF_YPSLCKQR), the receipt takes in only what '
   'the store''s stock-out lines of it issued (SP_YF_YPSLRKQR), and a delivered one moves on only through its '
   'receipt (yf_guard_yk_ypqld0): one set delivered or received by hand books nothing and is delivered no more'),
  ('yk_yprkd0', 'rkzt00', '2,3', '', '',
   'a return leaves the pharmacy only through its review (SP_YF_YPTKCKQR), which books it once whatever its state, '
   'and a trial write-off''s state "3" is the window''s step before its confirmation (SP_YF_YPTKCKQR_ZF) books '
   'it; the store takes a return in outside the module'),
  ('yf_ksjy00', 'jyzt00', '1', '', 'yf_guard_yf_ksjy00_confirmed', ''),
  ('yf_ksjy00', 'jyzt00', '2', '', '',
   'a slip settled books nothing: a deposit''s rests only fall (a recovery slip settles once the window has emptied '
   'them), and no routine draws on a settled deposit or reads a pick-up slip''s state but new'),
  ('yf_yppd00', 'pdzt00', '2,3', '', 'yf_guard_yf_yppd00_steps', ''),
  ('yf_yppd00', 'sfqr00', 'M,Y', '', 'yf_guard_yf_yppd00_steps', ''),
  ('yk_yptj00', 'sfqr00', 'Y', '', 'yf_guard_yk_yptj00_confirmed', ''),
  ('yk_yptjmx', 'sfqr00', 'Y', '', '',
   'a pharmacy''s own lines confirmed after the batch: the prices took effect at the batch''s confirmation, and '
   'no routine reads a line''s state')
$$;

-- The tables of a kind, for the grants and the guards.
create or replace function yf_mapped_tables(p_kind text) returns text[]
language sql immutable as $$
  select coalesce(array_agg(m.tab order by m.tab), '{}') from yf_table_map() m where m.kind = p_kind
$$;

-- The codes (SQLSTATE) of the refusals raised on purpose, one a kind: a guard's refusal carries the code of its
-- kind (guard), and a routine may answer a kind by its code. A guard's kind is known by the words its guards
-- refuse in (words, a regular expression), or by the function that words a routine's refusal of it (worder):
-- every refusal of the schema that says them, or raises what that function worded, carries the kind's code,
-- whoever raises it, and a guard's refusal that says none of them is the routines' kind (YF005). A kind a caller
-- answers is the refusal of one routine (raiser), each of whose refusals carries it; no other routine raises it
-- but one that answers it itself.
create or replace function yf_refusal_codes() returns table (code text, guard boolean, words text, worder text,
                                                             raiser text, kind text)
language sql immutable as $$
  values
  ('YF001', false, null, null, 'yf_stock_short',
   'short stock: the stock routine has too little of a drug to move; a caller may answer it'),
  ('YF002', false, null, null, 'yf_stock_out_book',
   'a booking''s own check: a stock-out''s booking refuses a line or the pharmacy''s state, and its '
   'confirmation answers it'),
  ('YF003', true, '已经确认|已确认状态', null, null, 'booked: the document, or the header of the line, is booked'),
  ('YF004', true, '不属于(本|门诊|%)|没有登录科室|所属科室', 'yf_department_refusal', null,
   'departments: the session does not act for a department the row names'),
  ('YF005', true, null, null, null,
   'the routines'': a step, a column or a row only the routines (or the system that sends it) write'),
  ('YF006', true, '无效数据|数量无效|数量必须大于0|没有零售价', null, null,
   'no value: a quantity, unit or price that nothing can be booked from')
$$;

-- Makes the guard p_what of each table of p_tables: the trigger p_timing ('before update of CFZT00') for each
-- row, when p_when holds (NULL: always) and the writer may not make triggers on the table (its owner, whose
-- routines pass), and its function of the same name, yf_guard_<table>_<what>, from p_body, where @guard@ stands
-- for that name and @table@ for the table. p_definer runs the function with the owner's rights, for a check it
-- calls that the module's role may not.
create or replace function yf_make_table_guard(p_what text, p_tables text[], p_timing text, p_when text,
                                               p_body text, p_definer boolean default false) returns void
language plpgsql set search_path = public, oracle, pg_catalog, pg_temp as $$
declare
  t text;
  g text;
begin
  foreach t in array p_tables loop
    g := 'yf_guard_' || t || '_' || p_what;
    execute format('create or replace function %I() returns trigger language plpgsql%s '
                   'set search_path = public, oracle, pg_catalog, pg_temp as %L',
                   g, case when p_definer then ' security definer' else '' end,
                   replace(replace(p_body, '@guard@', g), '@table@', t));
    execute format('revoke all on function %I() from public', g);
    execute format('drop trigger if exists %I on %I', g, t);
    execute format('create trigger %I %s on %I for each row when (%s not has_table_privilege(%L::regclass, %L)) '
                   'execute function %I()',
                   g, p_timing, t, case when p_when is not null then '(' || p_when || ') and' else '' end,
                   'public.' || t, 'TRIGGER', g);
  end loop;
end
$$;
