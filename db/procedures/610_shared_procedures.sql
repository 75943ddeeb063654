-- The workflow procedures of the shared components form, with their parameters in the order the
-- module binds them (PostgreSQL folds the names to lower case; the module finds them in any case).
-- None commits: the data layer sends "COMMIT" after a call whose Pcommit is "Y" and that answered no
-- failure (raised nothing, PZXCGBZ not "0"). A procedure that answers failure has written nothing: its
-- checks come before its writes, or an exception block undoes them.
-- Until the subsystem that owns a procedure gives it its body, calling it fails with a clear message
-- (the user text stands between the last colon and "!*") before anything is written; it never
-- reports success.

create or replace function yf_not_open(procedure_name text) returns void
language plpgsql as $$
begin
  raise exception '%:该功能尚未开放!*', procedure_name;
end
$$;

create or replace procedure SP_YF_ZLKCYPCKC(
  P_YFBMBH numeric)
language plpgsql as $$
begin
  perform yf_not_open('SP_YF_ZLKCYPCKC');
end
$$;

create or replace procedure SP_YF_YPKCJZ(
  P_YFBMBH numeric,
  P_CZYBH0 numeric,
  P_DQRQ00 varchar,
  P_DQSJ00 varchar)
language plpgsql as $$
begin
  perform yf_not_open('SP_YF_YPKCJZ');
end
$$;

create or replace procedure SP_YF_JPSCHZBQ(
  PTEMPID numeric,
  PYYRQ00 varchar,
  PPSPC00 varchar,
  PYFBMBH numeric,
  PZJLB00 varchar,
  PJYLX00 varchar,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PTXMHZ0 varchar,
  INOUT PZXCGBZ numeric,
  INOUT PTSXX00 varchar,
  INOUT PXXXX00 varchar)
language plpgsql as $$
begin
  perform yf_not_open('SP_YF_JPSCHZBQ');
end
$$;

create or replace procedure SP_YF_JPPSD(
  PMXBQID varchar,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PPSDH00 varchar,
  INOUT PZXCGBZ numeric,
  INOUT PTSXX00 varchar,
  INOUT PXXXX00 varchar)
language plpgsql as $$
begin
  perform yf_not_open('SP_YF_JPPSD');
end
$$;

create or replace procedure SP_YF_JCDXJY(
  PYFBMBH numeric,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PZXCGBZ numeric,
  INOUT PTSXX00 varchar,
  INOUT PXXXX00 varchar,
  PKSBMBH numeric,
  PJYJZRQ varchar)
language plpgsql as $$
begin
  perform yf_not_open('SP_YF_JCDXJY');
end
$$;

create or replace procedure SP_YF_KSJCZRKD(
  INOUT PRKDH00 varchar,
  PYFBMBH numeric,
  PRKBMBH numeric,
  PTEMPID numeric,
  PYPNMC0 varchar,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PZXCGBZ numeric,
  INOUT PTSXX00 varchar,
  INOUT PXXXX00 varchar)
language plpgsql as $$
begin
  perform yf_not_open('SP_YF_KSJCZRKD');
end
$$;

create or replace procedure SP_YF_KSJYZCKD(
  INOUT PCKDH00 varchar,
  PYFBMBH numeric,
  PCKBMBH numeric,
  PTEMPID numeric,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PZXCGBZ numeric,
  INOUT PTSXX00 varchar,
  INOUT PXXXX00 varchar)
language plpgsql as $$
begin
  perform yf_not_open('SP_YF_KSJYZCKD');
end
$$;

create or replace procedure SP_YF_MZCFZRKD(
  INOUT PRKDH00 varchar,
  PCFLSH0 varchar,
  PRKDBZ0 varchar,
  PCZY000 numeric,
  PCZYKS0 numeric,
  PCOMMIT varchar,
  INOUT PZXCGBZ numeric,
  INOUT PTSXX00 varchar,
  INOUT PXXXX00 varchar)
language plpgsql as $$
begin
  perform yf_not_open('SP_YF_MZCFZRKD');
end
$$;

create or replace procedure SP_YF_PCKCMX_DISABLE_AYPLB(
  Pyfbmbh varchar,
  Pczflmc varchar,
  Pgylx00 varchar,
  Pczy000 integer,
  Pczyks0 integer,
  Pcommit varchar,
  INOUT Pzxcgbz varchar,
  INOUT Ptsxx00 varchar,
  INOUT Pxxxx00 varchar)
language plpgsql as $$
begin
  perform yf_not_open('SP_YF_PCKCMX_DISABLE_AYPLB');
end
$$;
