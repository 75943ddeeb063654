-- Card kinds, the hospitals known to the card system, the health-card platform's answers and patients'
-- allergy records.

-- Card kinds: KLLB00 '0' a hospital card, '1' an insurance card; SYBZ00 the order of use, 0 not in use.
-- The pseudo-kinds 'ALL', 'YY-ALL', 'YB-ALL' and the magnetic kinds 'CK', 'JMCK' are rows as well.
create table IC_KLDM00 (
  KLDH00 varchar2(20) not null primary key,
  KLMC00 varchar2(50),
  KLLB00 varchar2(1),
  KHQZBH varchar2(20),                 -- prefix of the card numbers of the kind
  SYBZ00 numeric
);

create table IC_YYID00 (
  YYID00 varchar2(10) not null primary key,
  YYMC00 varchar2(100)
);

-- Written by the electronic health-card platform (its library), read by the module.
create table BM_JKFHZ0 (
  DDLSH0   varchar2(64) not null,      -- the platform's order number
  CARDLX   varchar2(4)  not null,      -- 'A2' an electronic health card
  SFFS00   varchar2(4),                -- visit kind
  IDCODE   varchar2(64),
  ECTOKEN  varchar2(200),
  IDNO     varchar2(40),
  IDTYPE   varchar2(10),
  USERNAME varchar2(50),
  REGION   varchar2(20),
  primary key (DDLSH0, CARDLX)
);

-- Allergy records: GMLX00 '0' drug, '1' food, '2' other.
create table BM_BRGMJL (
  BRID00 numeric      not null,
  GMLX00 varchar2(1)  not null,
  GMNR00 varchar2(200) not null,
  XH0000 numeric
);
create index BM_BRGMJL_BRID00 on BM_BRGMJL (BRID00);
