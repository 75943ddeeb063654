-- A booked document is frozen whole. From the state that books it (or holds it: a charged prescription)
-- a document's header moves only forward along its own steps, keeps every other column but those a
-- window still writes afterwards (yf_writable_when_held), is neither deleted nor inserted already in
-- that state; its lines are neither inserted, changed nor deleted. Only the routines pass: they run as
-- the tables' owner, who may change the triggers anyway (has_table_privilege ... 'TRIGGER'), and they
-- book and reverse the document themselves. Whoever else writes, the statement is refused in the
-- system's words and nothing of it is kept.

-- The documents and the states that hold them, with the forward steps a service still writes itself; a
-- state that holds only some of a table's rows names the column those rows have set (only_with).
create or replace function yf_held_documents()
returns table (tab text, key text, col text, held text, ways text, only_with text)
language sql immutable as $$
  values ('yf_ypckd0', 'ckdh00', 'ckzt00', '1', '', ''),        -- stock-out, unit-dose sheet, borrowing: confirmed
         ('yf_ypckd0', 'ckdh00', 'jysfgh', 'Y', '', ''),        -- a borrowing slip given back
         ('yf_yprkd0', 'rkdh00', 'rkzt00', '1', '', ''),        -- stock-in: confirmed
         ('yf_mzcf00', 'cflsh0', 'cfzt00', '1,2', '', ''),      -- outpatient prescription: charged, dispensed
         ('yf_mzcf00', 'cflsh0', 'cfzt00', '5', '', 'bccfh0'),  -- an outpatient return: completed
         ('yf_mzcf00', 'cflsh0', 'cfzt00', '0', '', 'djh000'),  -- an outpatient return awaiting review, its
                                                                -- refund drawn (a follow-up has none)
         ('yf_zycf00', 'cflsh0', 'cfzt00', '1,2', '', ''),      -- inpatient prescription: charged, dispensed
         ('yf_yzypsq', 'ypqlpc', 'qlzt00', '2,4,5', '2>4', ''), -- ward request: dispensed → collected; returned
         ('yk_ypqld0', 'ypqldh', 'qlzt00', '1,2', '', ''),      -- requisition: delivered, received (its receipt's
                                                                -- routine moves it, making the receipt)
         ('yk_yprkd0', 'rkdh00', 'rkzt00', '2,3', '3>2', ''),   -- return to the store: pharmacy → store
         ('yf_ksjy00', 'jydh00', 'jyzt00', '1,2', '1>2', ''),   -- deposit and pick-up slip: confirmed → settled
         ('yf_yppd00', 'yppdpc', 'pdzt00', '3', '', ''),        -- count: closed
         ('yk_yptj00', 'yptjpc', 'sfqr00', 'Y', '', ''),        -- price change: confirmed
         ('yk_yptjmx', 'tjmxpc', 'sfqr00', 'Y', '', '')         -- a pharmacy's own price-change line: confirmed
$$;

-- The lines of each document, held while their header is.
create or replace function yf_document_lines()
returns table (tab text, link text, header text)
language sql immutable as $$
  values ('yf_ypckmx', 'ckdh00', 'yf_ypckd0'),
         ('yf_yprkmx', 'rkdh00', 'yf_yprkd0'),
         ('yf_mzcfmx', 'cflsh0', 'yf_mzcf00'),
         ('yf_zycfmx', 'cflsh0', 'yf_zycf00'),
         ('yk_ypqlmx', 'ypqldh', 'yk_ypqld0'),
         ('yk_yprkmx', 'rkdh00', 'yk_yprkd0'),
         ('yf_cfhsmx', 'cflsh0', 'yk_yprkd0'),              -- a trial write-off's packages
         ('yf_ksjymx', 'jydh00', 'yf_ksjy00'),
         ('yf_yppdmx', 'yppdpc', 'yf_yppd00'),
         ('yf_pdkcmx', 'yppdpc', 'yf_yppd00'),              -- the batches a count's difference falls on
         ('yk_yptjmx', 'yptjpc', 'yk_yptj00')
$$;

-- What a window still writes of a held document, and why none of it changes what was booked: stamps,
-- print counts, steps after the booking and entries a routine checks before it books anything. A register
-- that falls (falls) is written by the module only downwards and never below 0, so that nothing drawn on it
-- grows; one that a window settles (empties) only to 0: a partial fall is the routine's, which books what it draws. A document's own state, a flag that settles it and its type change only through the routine
-- that does the whole step, and are not here.
create or replace function yf_writable_when_held()
returns table (tab text, col text, falls boolean, empties boolean, why text)
language sql immutable as $$
  select w.tab, unnest(w.cols), w.how is not null, w.how = 'empties', w.why from (values
    ('yf_ypckd0', array['sfr000', 'shrq00', 'shsj00'], null, 'the review stamp of a confirmed stock-out'),
    ('yf_ypckd0', array['dycs00'], null, 'a sheet''s print count'),
    ('yf_ypckd0', array['djzt00', 'tjr000', 'tjrq00', 'tjsj00', 'hdr000', 'hdrq00', 'hdsj00', 'fyr000'], null,
     'a unit-dose sheet''s handling after its stock was booked by the run: prepared, checked, handed out, collected'),
    ('yf_ypckd0', array['lyr000', 'lyqrrq', 'lyqrsj'], null,
     'the receiver of a borrowing slip or sheet, stamped; a confirmed slip''s stock was booked by its confirmation'),
    ('yf_ypckd0', array['czy000'], null, 'the operator of a borrowing slip''s last give-back, a stamp'),
    ('yf_ypckd0', array['hyr000', 'hyrq00', 'hysj00'], null, 'who gave a borrowing slip back, and when, a stamp'),
    ('yf_ypckmx', array['jysysl'], 'falls',
     'a borrowing line''s rest falls as it is given back; what a give-back or conversion takes is also capped by '
     'what the line lent less what was given back into stock or converted'),
    ('yf_ypckmx', array['zhghsl'], 'falls', 'what the summary give-back took of a borrowing line, a register it writes'),
    ('yf_mzcf00', array['kfpc00'], null, 'the dispensing run''s batch'),
    ('yf_mzcf00', array['fhr000'], null, 'the checker, the review'),
    ('yf_mzcf00', array['shbz00'], null, 'the review, a prescription sent back before it is dispensed'),
    ('yf_mzcf00', array['thbz00'], null, 'a prescription sent back before it is dispensed'),
    ('yf_mzcf00', array['thyy00'], null, 'the reason a prescription is sent back or returned'),
    ('yf_mzcf00', array['pfr000'], null, 'the preparer'),
    ('yf_mzcf00', array['dmcfbh'], null, 'a narcotic prescription''s number, typed at dispensing'),
    ('yf_mzcf00', array['tsys00'], null, 'the drug-use screening''s result'),
    ('yf_mzcf00', array['lyr000'], null, 'the collector of a department''s collection'),
    ('yf_mzcf00', array['dycs00', 'cfbdcs'], null, 'print counts'),
    ('yf_mzcfmx', array['thbz00'], null, 'a line marked doubtful for a return'),
    ('yf_mzcfmx', array['ypsccj', 'ypscph'], null, 'the maker and batch number handed out, recorded at dispensing'),
    ('yf_mzcfmx', array['cxbz00'], null,
     'a source''s lines given back when the follow-up that took them over is deleted'),
    ('yf_mzcfmx', array['bccxsl'], null,
     'the quantity a return order takes back, entered on the source''s lines; the return routine takes at most '
     'what was dispensed less what came back'),
    ('yf_zycf00', array['lyr000'], null, 'the collector'),
    ('yf_zycf00', array['fhr000'], null, 'the checker'),
    ('yf_zycf00', array['dmcfbh'], null, 'a narcotic prescription''s number, typed at dispensing'),
    ('yf_zycfmx', array['ypsccj', 'ypscph', 'kphss0', 'hskpph'], null,
     'the maker, batch number and card numbers handed out, recorded at dispensing'),
    ('yf_zycfmx', array['bccxsl'], null,
     'the quantity a return order takes back, entered on the source''s lines; the return routine takes at most '
     'what was dispensed less what came back'),
    ('yf_yzypsq', array['lyczy0', 'lyr000', 'lyrq00', 'lysj00'], null, 'the ward collects what was dispensed'),
    ('yf_yzypsq', array['tjr000', 'tjrq00', 'tjsj00', 'hdr000', 'hdrq00', 'hdsj00'], null,
     'a unit-dose sheet''s steps after the run'),
    ('yf_yzypsq', array['bytj00'], null,
     'the condition set a sheet was made under, marked and cleared around a run or a re-make'),
    ('yf_yzypsq', array['fybz00'], null,
     'the mark of lines a dispensing run takes; a dispensed line is taken by no run'),
    ('yf_yzypsq', array['dycs00', 'dyrq00', 'dysj00'], null, 'print counts'),
    ('yf_yzypsq', array['bccxsl'], null,
     'the quantity a return order takes back, entered on the source''s lines; the return routine takes at most '
     'what was dispensed less what came back'),
    ('yk_yprkmx', array['scph00', 'scrq00', 'ypsxrq', 'sccjbh', 'sccjzw'], null,
     'a delivered store batch''s data corrected by a materials department; quantities and prices stay'),
    ('yf_ksjy00', array['bz0000'], null, 'a slip''s note'),
    ('yf_ksjymx', array['syjcsl'], 'empties',
     'what is left of a ward''s deposit: the pick-ups'' routine draws on it, a window only empties it when it '
     'settles the deposits'),
    ('yk_yptjmx', array['sfqr00', 'qrrq00', 'qrrbh0', 'qrsj00'], null,
     'a pharmacy confirms its own lines after the batch, whose prices took effect at the batch''s confirmation'),
    ('yk_yptjmx', array['sjkc00', 'bz0000'], null,
     'a pharmacy corrects the actual stock its adjustment is shown on; the stock is the stock routine''s')
  ) w (tab, cols, how, why)
$$;

-- The condition that a register of the table that only falls rose or went below 0, or one a window only
-- empties changed to anything but 0.
create or replace function yf_falling_columns_raised(tab text) returns text
language sql stable set search_path = public, oracle, pg_catalog, pg_temp as $$
  select coalesce(string_agg(format(case when w.empties
                                         then 'new.%1$I is distinct from old.%1$I and coalesce(new.%1$I, 0) <> 0'
                                         else 'coalesce(new.%1$I, 0) > coalesce(old.%1$I, 0) or new.%1$I < 0' end,
                                    w.col), ' or ' order by w.col), 'false')
    from yf_writable_when_held() w where w.tab = $1 and w.falls
$$;

-- The condition that a row of the table changed in a column other than those of the comma list `unchecked`: the
-- new row with those columns as they were, against the old row, each column by its type's equality. One record
-- compared costs a guard less than each column apart.
create or replace function yf_kept_columns_changed(tab text, unchecked text) returns text
language sql stable set search_path = public, oracle, pg_catalog, pg_temp as $$
  select format('row(%s)::public.%I is distinct from old',
                string_agg(format(case when a.attname::text = any (string_to_array(unchecked, ',')) then 'old.%I'
                                       else 'new.%I' end, a.attname), ', ' order by a.attnum), tab)
    from pg_attribute a
   where a.attrelid = ('public.' || tab)::regclass and a.attnum > 0 and not a.attisdropped
$$;

-- A draft belongs to its departments. The module's role writes a document, its lines and its work rows only
-- in a session signed in (yf_sign_in) for a department the row names: the one that made it (the first
-- column), or the one it is sent to where that side writes it too. The row as it was and the row as it
-- becomes must both name one, and the department that made it never changes: no session hands a document
-- to another department, and a connection that never signed in writes none. Reading stays open. The
-- routines pass as they pass the freeze guards: they run as the owner, who may change the triggers.

-- The documents and the columns that name their departments, the maker first; a line table names its
-- header's columns, read through the link (header.key = line.link), and its own columns (own) besides.
-- The columns `alone` may be changed alone by another department, when `alone_when` holds of the row.
create or replace function yf_document_departments()
returns table (tab text, cols text, header text, key text, link text, own text, alone text, alone_when text)
language sql immutable as $$
  select *, '', '' from (values
         ('yf_ypckd0', 'yfbmbh,ckbmbh', '', '', '', ''),                        -- stock-out: issuer, receiver
         ('yf_ypckmx', 'yfbmbh,ckbmbh', 'yf_ypckd0', 'ckdh00', 'ckdh00', ''),
         ('yf_yprkd0', 'yfbmbh', '', '', '', ''),                               -- stock-in: the receiving pharmacy
         ('yf_yprkmx', 'yfbmbh', 'yf_yprkd0', 'rkdh00', 'rkdh00', ''),
         ('yk_ypqld0', 'ckqxbh,ykbmbh', '', '', '', ''),                        -- requisition: requester, store
         ('yk_ypqlmx', 'ckqxbh,ykbmbh', 'yk_ypqld0', 'ypqldh', 'ypqldh', ''),
         ('yk_ypqlmx_temp', 'ckqxbh,ykbmbh', 'yk_ypqld0', 'ypqldh', 'ypqldh', ''), -- the store's work rows
         ('yk_yprkd0', 'ghdwnm,ykbmbh', '', '', '', ''),                        -- return to the store, write-off
         ('yf_cfhsmx', 'ghdwnm,ykbmbh', 'yk_yprkd0', 'rkdh00', 'cflsh0', ''),
         ('yf_ksjy00', 'yfbmbh,bqbmbh', '', '', '', ''),                        -- deposit, pick-up: pharmacy, ward
         ('yf_ksjymx', 'yfbmbh,bqbmbh', 'yf_ksjy00', 'jydh00', 'jydh00', ''),
         ('yf_yppd00', 'yfbmbh', '', '', '', ''),                               -- count
         ('yf_yppdmx', 'yfbmbh', 'yf_yppd00', 'yppdpc', 'yppdpc', ''),
         ('yf_pdkcmx', 'yfbmbh', 'yf_yppd00', 'yppdpc', 'yppdpc', ''),
         ('yf_yppdmx_temp', 'yfbmbh', 'yf_yppd00', 'yppdpc', 'yppdpc', ''),     -- a count's counters' sheets
         ('yk_yptj00', 'ykbmbh', '', '', '', ''),                               -- price change: entering department
         ('yk_yptjmx', 'ykbmbh', 'yk_yptj00', 'yptjpc', 'yptjpc', 'yxbmbh'),    -- and a pharmacy's own lines
         ('yf_mzcf00', 'yfbmbh', '', '', '', ''),                               -- outpatient prescription: pharmacy
         ('yf_mzcfmx', 'yfbmbh', 'yf_mzcf00', 'cflsh0', 'cflsh0', ''),
         ('yf_zycf00', 'yfbmbh,dqbq00', '', '', '', ''),                        -- inpatient prescription: pharmacy, ward
         ('yf_zycfmx', 'yfbmbh,dqbq00', 'yf_zycf00', 'cflsh0', 'cflsh0', ''),
         ('yf_yzypsq', 'yfbmbh,bqbmbh', '', '', '', '')                         -- ward request: pharmacy, ward
  ) d (tab, cols, header, key, link, own)
  union all
  -- A store's delivered batch: its data corrected by a department the store issued it to on a requisition.
  values ('yk_yprkmx', 'ghdwnm,ykbmbh', 'yk_yprkd0', 'rkdh00', 'rkdh00', '', 'scph00,scrq00,ypsxrq,sccjbh,sccjzw',
          'exists (select 1 from yk_ypckmx c join YK_YPQLD0 q on q.YPQLDH = (select x.YPQLDH from YK_YPQLMX x'
          ' where x.YPQLPC = c.YPQLPC) where c.YPRKPC = old.YPRKPC and yf_signed_in_at(q.CKQXBH))')
$$;

-- The documents only their issuer writes until they are booked, though they name another department too: the
-- column naming the issuer, the state column and its value that books, and the refusal's words. Their lines
-- likewise, by their header. Written by the receiver, a stock-out would issue what the receiver chose (its
-- confirmation books the lines as they stand) or be closed where the sender cannot see it; the receiver takes the
-- goods in through its own documents. Once booked, the freeze rules keep it (a receiver's stamp aside).
create or replace function yf_issued_documents()
returns table (tab text, issuer text, col text, booked text, words text)
language sql immutable as $$
  values ('yf_ypckd0', 'yfbmbh', 'ckzt00', '1', '出库单不属于本药房,只有出库的药房可以修改!')
$$;

-- Makes the guard of each table of the lists above: one row trigger before insert, update and delete and its
-- function, both named yf_guard_<table> as the prefix of its messages, which decides a refusal in this order
-- (the map, yf_table_map, names it and where the hand-written guards of the table fire beside it; a booked
-- document is refused with YF003, a department's with YF004):
--   1. a line whose header is booked: it is neither added, changed nor deleted. The header's state is read
--      with a plan kept for the session, and the header held while the line is written, so that a
--      confirmation waits for it;
--   2. the row itself booked, each held state of yf_held_documents in turn: its state moves only along the
--      document's steps, no other column changes but the writable ones (a register that falls only falls),
--      and it is neither deleted nor inserted already booked;
--   3. its departments (yf_document_departments): the row as it was and as it becomes names one the session
--      signed in for, and the department that made it never changes. The session's departments are read
--      once a row (as yf_session_departments reads them), a line's header once for its state and its departments.
--   4. an issued document (yf_issued_documents) not booked, or a line of one, as it was and as it becomes: the
--      session signed in for its issuer (a line's header read in the same look);
--   5. the table's own rules (yf_document_rules), written beside its routines.
-- Rules kept here rather than by a trigger of their own: a trigger's condition is read anew in every statement that
-- may fire it, the owner's routines' too.
-- The functions compare the kept columns by name, each with its type's equality (building the rows as
-- documents cost more than the rest of a routine's checks), so they are made when every table has all its
-- columns: by finish.sql, after the other files. Whoever may make triggers on a table passes them: its owner,
-- whose routines these are (and a superuser).
create or replace function yf_make_guards() returns void
language plpgsql set search_path = public, oracle, pg_catalog, pg_temp as $$
declare
  t record;
  d record;
  l record;
  dep record;
  missing text;
  writable text;
  upd text;
  ins text;
  del text;
  read_before text;
  read_after text;
  held_row text;
  refuse text;
  alone text;
  was_ours text;
  is_ours text;
  header_held text;
  header_key text;
  only_rows text;
  named text;
  own text;
  maker text;
  is_line boolean;
  shared boolean;
  iss record;
  line_iss record;
  r record;
  -- Whether a list of departments (an expression of numeric[]) names one the session signed in for: in the
  -- owner's session (deps NULL) any department it names.
  ours constant text := 'coalesce((%1$s) && deps, cardinality(array_remove(%1$s, null)) > 0)';
  signed_in constant text := '(deps is null or cardinality(deps) > 0)';
  -- The session's departments as yf_session_departments reads them, in the guard's own statement: the guard runs
  -- with the owner's rights (current_user), who alone reads who signed in, and a call of its own would cost the
  -- guard as much again on every row. Every header a line's guard holds is one the module's role may update, so
  -- the owner's rights lock nothing the writer could not.
  session_deps constant text := 'case when pg_has_role(session_user, current_user, ''MEMBER'') then null::numeric[] '
    'else array(select s.BMBH00 from public.yf_signed_by_session() s where s.BMBH00 is not null) end';
begin
  -- Every table of the lists is in the map as a document, its lines or work rows guarded by yf_guard_<table>.
  select string_agg(x.tab, ', ' order by x.tab) into missing
    from (select tab from yf_held_documents() union select tab from yf_document_lines()
          union select tab from yf_document_departments()) x
   where not exists (select 1 from yf_table_map() m
                      where m.tab = x.tab and m.kind in ('document', 'lines', 'work')
                        and 'yf_guard_' || x.tab = any (string_to_array(replace(m.guards, ' ', ''), ',')));
  if missing is not null then
    raise exception 'the map (yf_table_map) names no document guarded by yf_guard_<table> for %', missing;
  end if;

  for t in
    select distinct x.tab from (select tab from yf_held_documents() union select tab from yf_document_lines()
                                union select tab from yf_document_departments()) x
     order by x.tab
  loop
    upd := '';
    ins := '';
    del := '';
    select * into line_iss from yf_issued_documents() x where false;
    select coalesce(string_agg(w.col, ',' order by w.col), '') into writable
      from yf_writable_when_held() w where w.tab = t.tab;
    dep := null;
    named := null;
    own := null;
    for dep in select * from yf_document_departments() x where x.tab = t.tab loop
      -- "%1$s" stands for the row (old, new or the header h) whose columns are read.
      select 'array[' || string_agg(format('%%1$s.%I', c), ', ') || ']::numeric[]' into named
        from unnest(string_to_array(dep.cols, ',')) c;
      select coalesce('array[' || string_agg(format('%%1$s.%I', c), ', ') || ']::numeric[]', '''{}''::numeric[]')
        into own from unnest(string_to_array(dep.own, ',')) c;
    end loop;
    if named is null then
      dep := null;
    end if;

    -- Each statement of a guard costs its own preparation once in every transaction, so the body is written out for
    -- each kind of statement (upd, ins, del), each holding only what that kind needs, and a line compares its kept
    -- columns only under a booked header.

    -- 1. A line of a booked header; its departments read in the same look at the header when they are its.
    select * into l from yf_document_lines() x where x.tab = t.tab;
    is_line := found;
    shared := is_line and named is not null and dep.header = l.header and dep.link = l.link;
    if is_line then
      select string_agg(format('coalesce(h.%I::text = any (%L::text[])%s, false)', s.col,
                               string_to_array(s.held, ','),
                               case when s.only_with <> '' then format(' and h.%I is not null', s.only_with) end),
                        ' or ')
        into header_held from yf_held_documents() s where s.tab = l.header;
      select min(s.key) into header_key from yf_held_documents() s where s.tab = l.header;
      if shared and dep.key is distinct from header_key then
        raise exception 'the lines % read their header % by % and by %', t.tab, l.header, header_key, dep.key;
      end if;
      -- The header as the row was and, when the row moves to another, as it becomes; held_* and named_* stay NULL
      -- when there is none.
      select * into line_iss from yf_issued_documents() x where x.tab = l.header;
      read_before := format('select %1$s%5$s%7$s into held_before%6$s%8$s from %2$I h where h.%3$I = old.%4$I for share;',
        header_held, l.header, header_key, l.link, case when shared then ', ' || format(named, 'h') else '' end,
        case when shared then ', named_before' else '' end,
        case when line_iss.tab is not null then format(', case when h.%I is distinct from %L then h.%I end',
                                                       line_iss.col, line_iss.booked, line_iss.issuer) else '' end,
        case when line_iss.tab is not null then ', issuer_before' else '' end);
      read_after := format('select %1$s%5$s%7$s into held_after%6$s%8$s from %2$I h where h.%3$I = new.%4$I for share;',
        header_held, l.header, header_key, l.link, case when shared then ', ' || format(named, 'h') else '' end,
        case when shared then ', named_after' else '' end,
        case when line_iss.tab is not null then format(', case when h.%I is distinct from %L then h.%I end',
                                                       line_iss.col, line_iss.booked, line_iss.issuer) else '' end,
        case when line_iss.tab is not null then ', issuer_after' else '' end);
      upd := upd || format($b$
          %1$s
          if new.%2$I is distinct from old.%2$I then
            %3$s
          end if;
          if coalesce(held_before or held_after, false) then
            if %4$s then
              raise exception using message = '@guard@:单据已经确认,不能修改!*', errcode = 'YF003';
            end if;
          end if;$b$,
        read_before, l.link, read_after,
        yf_kept_columns_changed(l.tab, writable) || ' or ' || yf_falling_columns_raised(l.tab));
      ins := ins || format($b$
          %1$s
          if held_after then
            raise exception using message = '@guard@:单据已经确认,不能修改!*', errcode = 'YF003';
          end if;$b$, read_after);
      del := del || format($b$
          %1$s
          if held_before then
            raise exception using message = '@guard@:单据已经确认,不能删除!*', errcode = 'YF003';
          end if;$b$, read_before);
    end if;

    -- 2. The row itself booked.
    for d in select * from yf_held_documents() x where x.tab = t.tab loop
      only_rows := case when d.only_with <> '' then format(' and %%1$s.%I is not null', d.only_with) else '' end;
      held_row := format('%%1$s.%I::text = any (%L::text[])', d.col, string_to_array(d.held, ',')) || only_rows;
      ins := ins || format($b$
          if %1$s then
            raise exception using message = '@guard@:单据不能以已确认状态新增!*', errcode = 'YF003';
          end if;$b$, format(held_row, 'new'));
      del := del || format($b$
          if %1$s then
            raise exception using message = '@guard@:单据已经确认,不能删除!*', errcode = 'YF003';
          end if;$b$, format(held_row, 'old'));
      upd := upd || format($b$
          if %1$s then
            if new.%2$I::text is distinct from old.%2$I::text
               and not ((old.%2$I::text || '>' || coalesce(new.%2$I::text, '')) = any (%3$L::text[])) then
              raise exception using message = '@guard@:单据已经确认,状态不能回退!*', errcode = 'YF003';
            end if;
            if %4$s then
              raise exception using message = '@guard@:单据已经确认,不能修改!*', errcode = 'YF003';
            end if;
          end if;$b$,
        format(held_row, 'old'), d.col, string_to_array(d.ways, ','),
        yf_kept_columns_changed(d.tab, d.col || ',' || writable) || ' or ' || yf_falling_columns_raised(d.tab));
    end loop;

    -- 3. Its departments: the row as it was (ours_before) and as it becomes (ours_after).
    if named is not null then
      refuse := format($b$
            if not %s then
              raise exception using message = '@guard@:没有登录科室,不能修改单据!*', errcode = 'YF004';
            end if;
            raise exception using message = '@guard@:单据不属于本科室,不能修改!*', errcode = 'YF004';$b$,
        signed_in);
      -- Some columns of an update may be another department's to change alone.
      alone := case when dep.alone = '' then ''
                    else format(' and not coalesce(not (%s) and %s, false)', yf_kept_columns_changed(dep.tab, dep.alone),
                                dep.alone_when) end;
      if dep.header = '' then
        maker := split_part(dep.cols, ',', 1);
        upd := upd || format($b$
          deps := @deps@;
          if not (%1$s and %2$s)%3$s then%4$s
          end if;
          if new.%5$I is distinct from old.%5$I then
            raise exception using message = '@guard@:单据的所属科室不能修改!*', errcode = 'YF004';
          end if;$b$,
          format(ours, format(named, 'old')), format(ours, format(named, 'new')), alone, refuse, maker);
        ins := ins || format($b$
          deps := @deps@;
          if not %1$s then%2$s
          end if;$b$, format(ours, format(named, 'new')), refuse);
        del := del || format($b$
          deps := @deps@;
          if not %1$s then%2$s
          end if;$b$, format(ours, format(named, 'old')), refuse);
      else
        -- A line whose header is gone (a document deleted header first: no departments read) is any signed-in
        -- session's to clear.
        was_ours := format('(case when named_before is not null then coalesce(%1$s, false) else %2$s end or %3$s)',
          format(ours, 'named_before'), signed_in,
          case when dep.own = '' then 'false' else format(ours, format(own, 'old')) end);
        is_ours := format('(coalesce(%1$s, false) or %2$s)', format(ours, 'named_after'),
          case when dep.own = '' then 'false' else format(ours, format(own, 'new')) end);
        read_before := '';
        read_after := '';
        if not shared then
          read_before := format($b$
          select %1$s into named_before from %2$I h where h.%3$I = old.%4$I;$b$,
            format(named, 'h'), dep.header, dep.key, dep.link);
          read_after := format('select %1$s into named_after from %2$I h where h.%3$I = new.%4$I;',
            format(named, 'h'), dep.header, dep.key, dep.link);
        end if;
        -- The same header: the row stays ours when it was.
        upd := upd || format($b$
          deps := @deps@;%1$s
          if new.%2$I is not distinct from old.%2$I then
            if not %3$s%6$s then%7$s
            end if;
          else
            %4$s
            if not (%3$s and %5$s)%6$s then%7$s
            end if;
          end if;$b$,
          read_before, dep.link, was_ours, read_after, is_ours, alone, refuse);
        ins := ins || format($b$
          deps := @deps@;
          %1$s
          if not %2$s then%3$s
          end if;$b$, read_after, is_ours, refuse);
        del := del || format($b$
          deps := @deps@;%1$s
          if not %2$s then%3$s
          end if;$b$, read_before, was_ours, refuse);
      end if;
    end if;

    -- 4. An issued document not booked, or its line, is its issuer's: after the departments, whose session's
    -- departments (deps) it reads. A header's issuer that is NULL leaves it to any session signed in; a line's
    -- header that is booked, NULL or gone leaves it to the rules above.
    select * into iss from yf_issued_documents() x where x.tab = t.tab;
    if iss.tab is not null or line_iss.tab is not null then
      if named is null then
        raise exception 'the issued documents % have no departments', t.tab;
      end if;
      refuse := format($b$
            raise exception using message = '@guard@:%s*', errcode = 'YF004';$b$, coalesce(iss.words, line_iss.words));
    end if;
    if iss.tab is not null then
      -- "%1$s" stands for the row whose issuer is read.
      was_ours := format('coalesce(old.%1$I = %2$L or (deps is null or coalesce(%%1$s.%3$I = any (deps), '
                         'cardinality(deps) > 0)), false)', iss.col, iss.booked, iss.issuer);
      upd := upd || format($b$
          if not (%1$s and %2$s) then%3$s
          end if;$b$, format(was_ours, 'old'), format(was_ours, 'new'), refuse);
      ins := ins || format($b$
          if not (deps is null or coalesce(new.%1$I = any (deps), cardinality(deps) > 0)) then%2$s
          end if;$b$, iss.issuer, refuse);
      del := del || format($b$
          if not %1$s then%2$s
          end if;$b$, format(was_ours, 'old'), refuse);
    elsif line_iss.tab is not null then
      -- A line that stays under its header reads the header once.
      upd := upd || format($b$
          if new.%1$I is not distinct from old.%1$I then
            issuer_after := issuer_before;
          end if;
          if not (deps is null or (issuer_before is null or issuer_before = any (deps))
                                 and (issuer_after is null or issuer_after = any (deps))) then%2$s
          end if;$b$, l.link, refuse);
      ins := ins || format($b$
          if not (deps is null or issuer_after is null or issuer_after = any (deps)) then%1$s
          end if;$b$, refuse);
      del := del || format($b$
          if not (deps is null or issuer_before is null or issuer_before = any (deps)) then%1$s
          end if;$b$, refuse);
    end if;

    -- 5. The table's own rules (yf_document_rules), last.
    for r in select * from yf_document_rules() x where x.tab = t.tab loop
      upd := upd || r.upd;
      ins := ins || r.ins;
      del := del || r.del;
    end loop;

    execute format($f$
      create or replace function %I() returns trigger
      language plpgsql security definer set search_path = public, oracle, pg_catalog, pg_temp as $body$
      declare
        held_before boolean;
        held_after boolean;
        named_before numeric[];
        named_after numeric[];
        issuer_before numeric;
        issuer_after numeric;
        deps numeric[];
      begin
        if TG_OP = 'UPDATE' then%s
          return new;
        elsif TG_OP = 'INSERT' then%s
          return new;
        end if;%s
        return old;
      end
      $body$ $f$, 'yf_guard_' || t.tab, replace(replace(upd, '@guard@', 'yf_guard_' || t.tab), '@deps@', session_deps),
      replace(replace(ins, '@guard@', 'yf_guard_' || t.tab), '@deps@', session_deps),
      replace(replace(del, '@guard@', 'yf_guard_' || t.tab), '@deps@', session_deps));
    execute format('revoke all on function %I() from public', 'yf_guard_' || t.tab);
    execute format('drop trigger if exists %I on %I', 'yf_guard_' || t.tab, t.tab);
    execute format('create trigger %I before insert or update or delete on %I for each row when (not %s) '
                   'execute function %I()',
                   'yf_guard_' || t.tab, t.tab,
                   format('has_table_privilege(%L::regclass, %L)', 'public.' || t.tab, 'TRIGGER'),
                   'yf_guard_' || t.tab);
  end loop;
end
$$;
