-- The supplying store's confirmation of sent requisitions: the stock-out types it handles, the batch
-- allocation each workstation prepares before it confirms, and the picking list's data.

-- Store stock-out types; CKDLX0 'Y' for the types whose requisitions the store confirms here.
create table BM_YKCKLX (
  CKLXBH varchar2(4)  not null primary key,
  CKLXMC varchar2(50) not null,
  CKDLX0 varchar2(1)  default 'N'
);

-- One row per login process (SYSPID), requisition line and store batch (RKPC00 = YK_PCKCMX.KCLSH0):
-- the batch's stock (PCKCSL, stock units) and what this workstation takes from it (PCLYSL stock units
-- plus JLQLSL measure units). Each workstation works on its own rows only: a row belongs to the database
-- session that made it (its backend's pid and start, stamped by the trigger below whatever the caller
-- writes), the module's role sees and writes only its own session's rows, and the routines read only theirs.
create table YK_YPQLMX_TEMP (
  SESSPID numeric     not null,
  SESSSTART numeric   not null,                -- the backend's start, seconds since 1970
  SYSPID numeric      not null,
  YPQLDH varchar2(16) not null,
  YPQLPC numeric      not null,
  YPNM00 numeric      not null,
  CKLXBH varchar2(4),
  RKPC00 numeric      not null,
  SCPH00 varchar2(50),
  YPSXRQ varchar2(8),
  RKRQ00 varchar2(8),
  CFWZMC varchar2(100),
  PCKCSL numeric      default 0,
  PCLYSL numeric      default 0,
  JLQLSL numeric      default 0,
  QLDW00 varchar2(20),
  JLQLDW varchar2(20),
  ZHL000 numeric,
  JLZHL0 numeric,
  QLDJ00 numeric,
  GJDJ00 numeric,
  primary key (SESSPID, SESSSTART, SYSPID, YPQLPC, RKPC00)
);
create index YK_YPQLMX_TEMP_YPQLDH on YK_YPQLMX_TEMP (SESSPID, SESSSTART, SYSPID, YPQLDH);

-- Whether a work row of YK_YPQLMX_TEMP is this session's (yf_this_session; the start in seconds since 1970):
-- the workstation's process number (SYSPID) is the caller's word, the session is the server's.
create or replace function yf_own_work_row(P_SESSPID numeric, P_SESSSTART numeric) returns boolean
language sql stable as $$
  select (P_SESSPID, P_SESSSTART) = (select s.pid, extract(epoch from s.started) from yf_this_session() s)
$$;

-- The session that writes a work row owns it; a row never passes to another session.
create or replace function yf_stamp_work_session() returns trigger
language plpgsql set search_path = public, oracle, pg_catalog, pg_temp as $$
begin
  select s.pid, extract(epoch from s.started) into new.SESSPID, new.SESSSTART from yf_this_session() s;
  return new;
end
$$;

create trigger yf_stamp_work_session before insert or update on YK_YPQLMX_TEMP
  for each row execute function yf_stamp_work_session();

-- The owner's routines filter by session themselves (the owner is not bound by the policy).
alter table YK_YPQLMX_TEMP enable row level security;
create policy yf_own_session on YK_YPQLMX_TEMP
  using (yf_own_work_row(SESSPID, SESSSTART))
  with check (yf_own_work_row(SESSPID, SESSSTART));

insert into YF_KCBDLX (BDLXBH, BDLXMC) values ('YKQL', '请领出库') on conflict (BDLXBH) do nothing;

-- Picking list: a header row per requisition and its lines with the batches allocated to them.
create view VW_YK_ZDYSLD_MSQL as
  select q.YPQLDH, q.YKBMBH, k.BMMC00 YKBMMC, q.CKQXBH, r.BMMC00 CKQXMC, q.CKLXBH, t.CKLXMC, q.QLRQ00, q.QLSJ00,
         q.LYRBH0, y.ZWXM00 LYRXM0, q.BZ0000
  from YK_YPQLD0 q
  left join BM_BMBM00 k on k.BMBH00 = q.YKBMBH
  left join BM_BMBM00 r on r.BMBH00 = q.CKQXBH
  left join BM_YKCKLX t on t.CKLXBH = q.CKLXBH
  left join BM_YGBM00 y on y.YGBH00 = q.LYRBH0;

create view VW_YK_ZDYSLD_DSQL as
  select x.YPQLDH, x.YPQLPC, x.YPNM00, x.YPMC00, x.YPGG00, x.QLDW00, x.QLSL00, x.JLQLDW, x.JLQLSL, x.SFSL00,
         x.JLSFSL, d.PDXH00, d.YPBM00
  from YK_YPQLMX x
  left join BM_YD0000 d on d.YPNM00 = x.YPNM00
  where nvl(x.CXBZ00, 'Z') = 'Z';
