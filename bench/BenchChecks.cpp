// What the database's own checks cost: the same raw statements against the routines before them and the current
// ones, two databases of one server (bench/checks/load makes them), side by side:
//   (a) the outpatient dispensing call of one prescription (SP_YF_MZCFCL, inside its transaction: the header's
//       batch update, the call, the commit, as the dispensing run sends them);
//   (b) the confirmation of a 1-line stock-out of the pharmacy to a department (the type read, the retail prices
//       set, SP_YF_YPCKD0_AUDIT, the commit, as the review window sends them: the prices by the routine
//       yf_stock_out_retail_prices where the database has it, else by an update of the lines);
//   (c) one workstation's throughput: dispensing runs of 2 prescriptions and confirmations of 5-line stock-outs,
//       in turn (the mix of yf_bench_workstations), operations a second.
// (a) and (b) are timed by the call alone and by the whole transaction.
//
// Each round copies both databases and adds the same rows to each as the administrator, then connects the
// module's role to each; commits do not wait for the disk, which a shared machine makes slow and uneven. Where
// the database has the sign-in routine (yf_sign_in), the connection signs in once as the pharmacist YF01 of
// pharmacy 401, as the windows do. Each side warms up with one of every kind; then the sides take turns call by
// call, and which goes first alternates. Prints the median of the rounds with min-max for each side and the cost
// now / before (of the medians, and paired round by round; for a throughput, before / now). Goal: each <= 1.1.
//
// --parts times the pieces of (a) and (b) apart instead, in a loop inside the server where the round trips and
// their noise stay out: the dispensing run's batch number on a charged prescription with its commit, the review's
// price update of a 5-line stock-out with its commit, and the two calls each after its window's statement in a
// transaction rolled back; µs a piece, the mean of N loops a round (--loops, default 2000).
//
// Usage: yf_bench_checks [rounds] [--before DB] [--now DB] [--count N] [--ops K] [--copies] [--parts [--loops N]]
// with PGHOST/PGPORT/PGUSER of an administrator (scripts/pg env bench); YF_MODULE_ROLE names the module's role
// (default yf_module). --copies makes the two copies of a round with their rows (DB_run) and stops, to study them.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

std::string LoadAverage()
{
    double l[3] = {};
    if (getloadavg(l, 3) != 3)
        return "?";
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %.1f %.1f", l[0], l[1], l[2]);
    return text;
}

[[noreturn]] void Fail(const std::string& what, const char* detail)
{
    std::fprintf(stderr, "%s: %s\n", what.c_str(), detail);
    std::exit(1);
}

PGconn* Connect(const std::string& conninfo)
{
    PGconn* c = PQconnectdb(conninfo.c_str());
    if (PQstatus(c) != CONNECTION_OK)
        Fail("connecting " + conninfo, PQerrorMessage(c));
    return c;
}

std::string Quoted(PGconn* c, const std::string& name)
{
    char* q = PQescapeIdentifier(c, name.c_str(), name.size());
    std::string out = q;
    PQfreemem(q);
    return out;
}

std::string Literal(PGconn* c, const std::string& text)
{
    char* q = PQescapeLiteral(c, text.c_str(), text.size());
    std::string out = q;
    PQfreemem(q);
    return out;
}

// A plain statement of the administrator or the session; its first value when it has one.
std::string Run(PGconn* c, const std::string& sql)
{
    PGresult* r = PQexec(c, sql.c_str());
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        Fail(sql.substr(0, 200), PQresultErrorMessage(r));
    std::string out = s == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return out;
}

// A database's own settings (search path, the extension's settings, time zone, preloaded libraries) are not copied
// with it: the copy takes the source's, so that its sessions run as the module's do.
void CopySettings(PGconn* admin, const std::string& source, const std::string& copy)
{
    const char* values[] = {source.c_str()};
    PGresult* r = PQexecParams(admin,
        "select unnest(s.setconfig) from pg_db_role_setting s join pg_database d on d.oid = s.setdatabase"
        " where d.datname = $1 and s.setrole = 0",
        1, nullptr, values, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        Fail("reading the settings of " + source, PQresultErrorMessage(r));
    std::vector<std::string> settings;
    for (int i = 0; i < PQntuples(r); ++i)
        settings.emplace_back(PQgetvalue(r, i, 0));
    PQclear(r);
    for (const std::string& setting : settings) {
        // name=value; a list's items stored joined by ", ", each given as a literal of its own.
        const size_t eq = setting.find('=');
        if (eq == std::string::npos)
            Fail("a setting of " + source, setting.c_str());
        const std::string value = setting.substr(eq + 1);
        std::string items;
        for (size_t from = 0;;) {
            const size_t comma = value.find(", ", from);
            items += (items.empty() ? "" : ", ") + Literal(admin, value.substr(from, comma - from));
            if (comma == std::string::npos)
                break;
            from = comma + 2;
        }
        Run(admin,
            "alter database " + Quoted(admin, copy) + " set " + Quoted(admin, setting.substr(0, eq)) + " = " + items);
    }
}

// A prepared statement run with text values (nullptr: NULL); its first value.
std::string Exec(PGconn* c, const char* name, const std::vector<const char*>& values)
{
    PGresult* r = PQexecPrepared(c, name, int(values.size()), values.data(), nullptr, nullptr, 0);
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        Fail(name, PQresultErrorMessage(r));
    std::string out = s == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0 && !PQgetisnull(r, 0, 0)
        ? PQgetvalue(r, 0, 0)
        : "";
    PQclear(r);
    return out;
}

void Prepare(PGconn* c, const char* name, const char* sql)
{
    PGresult* r = PQprepare(c, name, sql, 0, nullptr);
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        Fail(std::string("preparing ") + name, PQresultErrorMessage(r));
    PQclear(r);
}

// The rows of a round, the same on both sides: 20 drugs of 10 tablets a box stocked at 401 in a batch each, the
// demo's 1001 and 1002 topped up, and the patient 50001's waiting prescriptions (charged, one line of a box)
// BCA001.. for (a) and BCW001.. for (c) in place of the demo's; entered stock-outs of 401 to 201 by variety, of
// one line (BCS001..) for (b) and of 5 lines (BCT001..) for (c).
std::string Fixture(int singles, int runs)
{
    const std::string n = std::to_string(singles + 1), w = std::to_string(2 * (runs + 1)), k = std::to_string(runs + 1);
    return "set client_min_messages = warning;"
           "insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, LBBH00, YLBH00, KCDW00, K2J000, ZJJLDW, ZJJL2J,"
           " K2ZJJL, JLDW00, LSJ000, GJJ000, PFJ000, QYRQ00) select s, 'B' || s, '基准药' || s, '10片', '0', 'A01',"
           " '盒', 10, '板', 5, 2, '片', 12, 10, 11, '20200101' from generate_series(9570001, 9570020) s;"
           "insert into YF_YPKCXX (YFBMBH, YPNM00, YKKCSL) select 401, s, 0 from generate_series(9570001, 9570020) s;"
           "insert into YF_PCKCMX (YFBMBH, YPNM00, SCPH00, YPSXRQ, LSDJ00, GJDJ00, PFDJ00, YKRKPC, YKKCSL)"
           " select 401, s, 'PH1', '20270101', 12, 10, 11, 0, 0 from generate_series(9570001, 9570020) s;"
           "do $$ declare r record; begin"
           " for r in select KCLSH0, YPNM00 from YF_PCKCMX where YFBMBH = 401 and (YPNM00 between 9570001 and 9570020"
           "   or (YPNM00 in (1001, 1002) and KCLSH0 = (select max(b.KCLSH0) from YF_PCKCMX b where b.YFBMBH = 401"
           "   and b.YPNM00 = YF_PCKCMX.YPNM00))) order by KCLSH0 loop"
           "  call SP_YF_KCBD00(401, r.YPNM00, 1000000, r.KCLSH0, 'P', 'FIXTURE', null, 0, 'yf_bench_checks');"
           " end loop; end $$;"
           "delete from YF_MZCFMX where CFLSH0 in (select CFLSH0 from YF_MZCF00 where BRID00 = 50001);"
           "delete from YF_MZCF00 where BRID00 = 50001;"
           "delete from YF_CFDL00 where BRID00 = 50001;"
           "create temporary table bench_rx as select 'BCA' || lpad(s::text, 3, '0') CFLSH0, 1001 + (s + 1) % 2 YPNM00"
           " from generate_series(1, "
        + n
        + ") s union all select 'BCW' || lpad(s::text, 3, '0'),"
          " 1001 + (s + 1) % 2 from generate_series(1, "
        + w
        + ") s;"
          "insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSGZH0,"
          " YSXM00, SSKS00, GHKS00, YPDLBH, CFXZ00, CFSRBZ, CFZT00, SHBZ00, CFZJE0, ZYTS00, ZYDJS0, SRRQ00,"
          " SRSJ00, CZY000, DYCS00, BZ0000)"
          " select x.CFLSH0, 401, g.GHID00, g.GHH000, b.BRID00, b.XM0000, b.XB0000, '19800515', 2001, '吴医生',"
          " 101, 101, '0', '0', '2', '1', 'Y', 12, 1, 0, to_char(sysdate(), 'yyyymmdd'), '09:00:00', 2001, 0,"
          " '饭后' from bench_rx x, BM_BRXXB0 b, SF_BRXXB0 g where b.BRID00 = 50001 and g.GHID00 = 60001;"
          "insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YPZSL0, CFDW00, ZHL000,"
          " CSL000, JLDW00, PCMC00, YPYFMC, ZFBL00, ZFJE00, HJJE00, JYSL00)"
          " select nextval('SQ_YS_CFMX00_CFID00'), x.CFLSH0, d.YPNM00, d.YPMC00, d.YPGG00, 12, 1, '盒', 24, 2,"
          " d.JLDW00, 'tid', '口服', 1, 0.5, 0.5, 0 from bench_rx x, BM_YD0000 d where d.YPNM00 = x.YPNM00;"
          "create temporary table bench_out as select 'BCS' || lpad(s::text, 3, '0') CKDH00, 9570001 + s % 20 FIRST,"
          " 1 LINES from generate_series(1, "
        + n
        + ") s union all select 'BCT' || lpad(s::text, 3, '0'),"
          " 9570001 + (s * 5) % 20, 5 from generate_series(1, "
        + k
        + ") s;"
          "insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, LYR000)"
          " select CKDH00, 401, 201, '01', 1001, '0', to_char(sysdate(), 'YYYYMMDD'), '08:00:00', -1 from bench_out;"
          "insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKSL00, CKDW00, ZHL000, GJDJ00, LSDJ00,"
          " CKJE00, YKRKPC, CXBZ00) select nextval('SQ_YF_YPCKMX_YPCKPC'), o.CKDH00, d.YPNM00, d.YPMC00, d.YPGG00, 1,"
          " '盒', 10, 10, 12, 12, 0, 'Z' from bench_out o, BM_YD0000 d"
          " where d.YPNM00 between o.FIRST and o.FIRST + o.LINES - 1 order by o.CKDH00, d.YPNM00;"
          "analyze;";
}

// A side's module connection with the statements the windows send, prepared once.
struct Side
{
    const char* name;
    std::string source; // the loaded database
    std::string copy; // this round's copy
    PGconn* module = nullptr;
    bool signsIn = false;
    bool pricesByRoutine = false; // the review window sets the retail prices through yf_stock_out_retail_prices
};

// The review window's price update of a stock-out (PRICES(number) in a text) as it reaches the database.
std::string WithPrices(std::string text, bool routine, const std::string& number)
{
    const std::string mark = "PRICES(" + number + ")";
    const std::string update = routine
        ? "perform yf_stock_out_retail_prices('" + number + "');"
        : "update YF_YPCKMX X set LSDJ00 = (select round(D.LSJ000 * X.ZHL000 / D.K2J000, 4) from BM_YD0000 D"
          " where X.YPNM00 = D.YPNM00) where CKDH00 = '"
            + number + "' and exists (select 1 from YF_YPCKD0 where CKDH00 = '" + number + "' and CKZT00 = '0');";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + update.size()))
        text.replace(at, mark.size(), update);
    return text;
}

void PrepareStatements(PGconn* c, bool pricesByRoutine)
{
    Prepare(c, "batch", "select nextval('SQ_YF_MZCF00_KFPC00')");
    Prepare(c, "header", "UPDATE YF_MZCF00 SET KFPC00=$1 WHERE CFLSH0=$2 ");
    Prepare(c, "dispense",
        "CALL SP_YF_MZCFCL($1::varchar, $2::varchar, $3::numeric, $4::numeric, $5::numeric, $6::varchar,"
        " $7::varchar, $8::varchar)");
    Prepare(c, "type", "select CKLXBH from YF_YPCKD0 where CKDH00 = $1");
    Prepare(c, "prices",
        pricesByRoutine ? "select yf_stock_out_retail_prices($1)"
                        : "UPDATE YF_YPCKMX X SET LSDJ00=(SELECT ROUND(D.LSJ000*X.ZHL000/D.K2J000,4) FROM BM_YD0000 D"
                          " WHERE X.YPNM00=D.YPNM00) WHERE CKDH00=$1 and exists (select 1 from YF_YPCKD0"
                          " where CKDH00=$1 and CKZT00='0')");
    Prepare(c, "day", "select to_char(sysdate(), 'YYYYMMDD')");
    Prepare(c, "time", "select to_char(sysdate(), 'HH24:MI:SS')");
    Prepare(c, "confirm",
        "CALL SP_YF_YPCKD0_AUDIT($1::varchar, $2::varchar, $3::varchar, $4::numeric, $5::numeric, $6::varchar,"
        " $7::numeric, $8::varchar, $9::varchar)");
    Prepare(c, "state", "select CFZT00 from YF_MZCF00 where CFLSH0 = $1");
    Prepare(c, "outState", "select CKZT00 from YF_YPCKD0 where CKDH00 = $1");
}

struct Timed
{
    double call = 0, whole = 0;
};

// One prescription dispensed as the run sends it: its batch on the header, the call, the commit.
Timed Dispense(PGconn* c, const std::string& no, const std::string& batch)
{
    const auto from = Clock::now();
    Run(c, "BEGIN");
    Exec(c, "header", {batch.c_str(), no.c_str()});
    const auto call = Clock::now();
    Exec(c, "dispense", {no.c_str(), "2", "401", "1001", "0", nullptr, "1002", nullptr});
    const double callMs = Ms(call);
    Run(c, "COMMIT");
    const double wholeMs = Ms(from);
    const std::string state = Exec(c, "state", {no.c_str()});
    if (state != "2")
        Fail("dispensing " + no, ("the prescription's state is '" + state + "'").c_str());
    return {callMs, wholeMs};
}

// One stock-out confirmed as the review window sends it.
Timed Confirm(PGconn* c, const std::string& no)
{
    const auto from = Clock::now();
    Run(c, "BEGIN");
    Exec(c, "type", {no.c_str()});
    Exec(c, "prices", {no.c_str()});
    const std::string day = Exec(c, "day", {});
    const std::string time = Exec(c, "time", {});
    const auto call = Clock::now();
    Exec(c, "confirm", {no.c_str(), day.c_str(), time.c_str(), "1001", "401", "N", nullptr, nullptr, nullptr});
    const double callMs = Ms(call);
    Run(c, "COMMIT");
    const double wholeMs = Ms(from);
    const std::string state = Exec(c, "outState", {no.c_str()});
    if (state != "1")
        Fail("confirming " + no, ("the stock-out's state is '" + state + "'").c_str());
    return {callMs, wholeMs};
}

std::string Numbered(const char* prefix, int k)
{
    char text[16];
    std::snprintf(text, sizeof text, "%s%03d", prefix, k);
    return text;
}

void DispenseRun(PGconn* c, int run)
{
    const std::string batch = Exec(c, "batch", {});
    for (int i = 1; i <= 2; ++i)
        Dispense(c, Numbered("BCW", 2 * run + i), batch);
}

// The pieces --parts times, in the order the procedure below writes them.
const char* const kPartNames[] = {
    "the run's batch number on a charged prescription, with its commit",
    "the review's price update of a 5-line stock-out, with its commit",
    "(a) the dispensing call after the batch number",
    "(b) the confirmation call after the price update of its line",
};
constexpr int Parts = 4;

// A procedure of the session's own that runs the pieces n times and leaves each one's mean in µs in a table of
// the session's own. A call that does not go through stops it: a refusal would be timed as work. PRICES(number)
// stands for the review window's price update (WithPrices).
const char* const kPartsProcedure = R"sql(
create temporary table if not exists bench_part_times (part int, us float8);
create or replace procedure pg_temp.bench_parts(n int) language plpgsql as $$
declare
  t0 timestamptz;
  spent float8[] := array[0, 0, 0, 0];
  done numeric;
  none1 varchar;
  none2 varchar;
  answer varchar;
  detail varchar;
begin
  for i in 1..n loop
    t0 := clock_timestamp();
    update YF_MZCF00 set KFPC00 = nextval('SQ_YF_MZCF00_KFPC00') where CFLSH0 = 'BCA001';
    commit;
    spent[1] := spent[1] + extract(epoch from clock_timestamp() - t0);
    t0 := clock_timestamp();
    PRICES(BCT001)
    commit;
    spent[2] := spent[2] + extract(epoch from clock_timestamp() - t0);
    update YF_MZCF00 set KFPC00 = nextval('SQ_YF_MZCF00_KFPC00') where CFLSH0 = 'BCA001';
    t0 := clock_timestamp();
    done := 0;
    call SP_YF_MZCFCL('BCA001'::varchar, '2'::varchar, 401::numeric, 1001::numeric, done, none1, '1002'::varchar,
                      none2);
    spent[3] := spent[3] + extract(epoch from clock_timestamp() - t0);
    if (select CFZT00 from YF_MZCF00 where CFLSH0 = 'BCA001') is distinct from '2' then
      raise exception 'dispensing BCA001 did not go through';
    end if;
    rollback;
    PRICES(BCS001)
    t0 := clock_timestamp();
    done := null;
    call SP_YF_YPCKD0_AUDIT('BCS001'::varchar, '20261216'::varchar, '10:00:00'::varchar, 1001::numeric,
                            401::numeric, 'N'::varchar, done, answer, detail);
    spent[4] := spent[4] + extract(epoch from clock_timestamp() - t0);
    if done is distinct from 1 then
      raise exception 'confirming BCS001: %', answer;
    end if;
    rollback;
  end loop;
  delete from pg_temp.bench_part_times;
  insert into pg_temp.bench_part_times select k, spent[k] * 1e6 / n from generate_series(1, 4) k;
  commit;
end
$$)sql";

std::vector<double> TimeParts(PGconn* c, int loops)
{
    Run(c, "call pg_temp.bench_parts(" + std::to_string(loops) + ")");
    PGresult* r = PQexec(c, "select us from pg_temp.bench_part_times order by part");
    if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != Parts)
        Fail("reading the pieces' times", PQresultErrorMessage(r));
    std::vector<double> us;
    for (int i = 0; i < Parts; ++i)
        us.push_back(std::atof(PQgetvalue(r, i, 0)));
    PQclear(r);
    return us;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

enum Kind { DispenseCall, DispenseWhole, ConfirmCall, ConfirmWhole, Throughput, RunOf2, ConfirmOf5, Kinds };

struct Figures
{
    double median = 0, min = 0, max = 0;
};

// Now against before as a cost: a time's ratio, or for a throughput its inverse.
double Cost(int kind, double before, double now)
{
    return kind == Throughput ? before / now : now / before;
}

Figures Summary(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

const char* const kKindNames[Kinds] = {
    "(a) dispensing call, one prescription, ms",
    "    the same, its whole transaction, ms",
    "(b) 1-line stock-out confirmation, the call, ms",
    "    the same, its whole transaction, ms",
    "(c) one workstation, operations a second",
    "    its dispensing run of 2 prescriptions, ms",
    "    its 5-line stock-out confirmation, ms",
};

// The round's connections closed and its copies dropped.
void EndRound(PGconn* admin, Side (&sides)[2])
{
    for (Side& s : sides) {
        PQfinish(s.module);
        s.module = nullptr;
        Run(admin, "drop database " + Quoted(admin, s.copy));
    }
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 5;
    int count = 20;
    int ops = 10;
    bool copiesOnly = false;
    bool parts = false;
    int loops = 2000;
    std::string before = "yf_checks_before";
    std::string now = "yf_checks_now";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--before") == 0 && i + 1 < argc)
            before = argv[++i];
        else if (std::strcmp(argv[i], "--now") == 0 && i + 1 < argc)
            now = argv[++i];
        else if (std::strcmp(argv[i], "--count") == 0 && i + 1 < argc)
            count = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--copies") == 0)
            copiesOnly = true;
        else if (std::strcmp(argv[i], "--parts") == 0)
            parts = true;
        else if (std::strcmp(argv[i], "--loops") == 0 && i + 1 < argc)
            loops = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--ops") == 0 && i + 1 < argc)
            ops = std::max(1, std::atoi(argv[++i]));
        else
            rounds = std::max(1, std::atoi(argv[i]));
    }
    const char* role = std::getenv("YF_MODULE_ROLE");
    const std::string module = role && *role ? role : "yf_module";
    std::printf("load average at the start: %s\n", LoadAverage().c_str());
    // One database on both sides (the checks against themselves: the figures' noise) gives each its own copy.
    const bool same = before == now;
    Side sides[2] = {
        {"before", before, before + (same ? "_before_run" : "_run")}, {"now", now, now + (same ? "_now_run" : "_run")}};
    std::vector<double> figures[2][Kinds];
    std::vector<double> paired[Kinds];
    std::vector<double> partTimes[2][Parts];
    std::vector<double> partPaired[Parts];
    PGconn* admin = Connect("dbname=postgres");
    Run(admin, "set client_min_messages = warning");
    const std::string fixture = Fixture(count, ops);
    for (int round = 0; round < rounds; ++round) {
        for (Side& s : sides) {
            Run(admin, "drop database if exists " + Quoted(admin, s.copy));
            Run(admin, "create database " + Quoted(admin, s.copy) + " template " + Quoted(admin, s.source));
            CopySettings(admin, s.source, s.copy);
            PGconn* owner = Connect("dbname=" + s.copy);
            Run(owner, fixture);
            PQfinish(owner);
            if (copiesOnly)
                continue;
            s.module = Connect("dbname=" + s.copy + " user=" + module);
            // A commit does not wait for the disk, on both sides alike: the figures are the routines' own work.
            Run(s.module, "set synchronous_commit = off");
            // The routines that take the operator from the session: sign in as the windows do.
            s.signsIn = Run(s.module, "select to_regproc('yf_sign_in') is not null") == "t";
            if (s.signsIn) {
                const std::string result
                    = Run(s.module, "select P_RESULT from yf_sign_in('2', 'YF01', 'YF01', null, 'N', 401)");
                if (result != "1001")
                    Fail("signing in as YF01", result.c_str());
            }
            s.pricesByRoutine = Run(s.module, "select to_regproc('yf_stock_out_retail_prices') is not null") == "t";
            PrepareStatements(s.module, s.pricesByRoutine);
            // One of each kind, unmeasured: the first of a session plans the routines' statements.
            Dispense(s.module, Numbered("BCA", count + 1), Exec(s.module, "batch", {}));
            Confirm(s.module, Numbered("BCS", count + 1));
            DispenseRun(s.module, ops);
            Confirm(s.module, Numbered("BCT", ops + 1));
        }
        if (copiesOnly) {
            std::printf("made %s and %s with their rows\n", sides[0].copy.c_str(), sides[1].copy.c_str());
            return 0;
        }
        const int first = round % 2; // which side goes first alternates, round by round and call by call
        if (parts) {
            // The loops in ten turns a side, so that a change of load falls on both alike.
            double us[2][Parts] = {};
            for (Side& s : sides)
                Run(s.module,
                    WithPrices(WithPrices(kPartsProcedure, s.pricesByRoutine, "BCT001"), s.pricesByRoutine, "BCS001"));
            const int turns = 10;
            for (int t = 0; t < turns; ++t)
                for (int j = 0; j < 2; ++j) {
                    const int side = (first + j + t) % 2;
                    const std::vector<double> one = TimeParts(sides[side].module, std::max(1, loops / turns));
                    for (int k = 0; k < Parts; ++k)
                        us[side][k] += one[k] / turns;
                }
            std::printf("round %d (%s first, load %s):", round + 1, sides[first].name, LoadAverage().c_str());
            for (int k = 0; k < Parts; ++k) {
                for (int side = 0; side < 2; ++side)
                    partTimes[side][k].push_back(us[side][k]);
                partPaired[k].push_back(us[1][k] / us[0][k]);
                std::printf(" %.1f/%.1f", us[0][k], us[1][k]);
            }
            std::printf(" (before/now, µs: the batch number, the price update, the (a) call, the (b) call)\n");
            std::fflush(stdout);
            EndRound(admin, sides);
            continue;
        }
        double measured[2][Kinds] = {};
        std::vector<double> call[2], whole[2], confirmCall[2], confirmWhole[2], run[2], confirm[2];
        double busy[2] = {};
        std::string batch[2];
        for (int side = 0; side < 2; ++side)
            batch[side] = Exec(sides[side].module, "batch", {});
        // The sides take turns call by call, so that a change of load falls on both alike.
        for (int k = 1; k <= count; ++k)
            for (int j = 0; j < 2; ++j) {
                const int side = (first + j + k) % 2;
                const Timed t = Dispense(sides[side].module, Numbered("BCA", k), batch[side]);
                call[side].push_back(t.call);
                whole[side].push_back(t.whole);
            }
        for (int k = 1; k <= count; ++k)
            for (int j = 0; j < 2; ++j) {
                const int side = (first + j + k) % 2;
                const Timed t = Confirm(sides[side].module, Numbered("BCS", k));
                confirmCall[side].push_back(t.call);
                confirmWhole[side].push_back(t.whole);
            }
        // The workstation's operations one after the other; its throughput counts the time its own operations took.
        for (int k = 0; k < ops; ++k)
            for (int j = 0; j < 2; ++j) {
                const int side = (first + j + k) % 2;
                const auto one = Clock::now();
                DispenseRun(sides[side].module, k);
                run[side].push_back(Ms(one));
                confirm[side].push_back(Confirm(sides[side].module, Numbered("BCT", k + 1)).whole);
                busy[side] += Ms(one);
            }
        for (int side = 0; side < 2; ++side) {
            measured[side][DispenseCall] = Median(call[side]);
            measured[side][DispenseWhole] = Median(whole[side]);
            measured[side][ConfirmCall] = Median(confirmCall[side]);
            measured[side][ConfirmWhole] = Median(confirmWhole[side]);
            measured[side][Throughput] = 2 * ops / (busy[side] / 1000);
            measured[side][RunOf2] = Median(run[side]);
            measured[side][ConfirmOf5] = Median(confirm[side]);
        }
        std::printf("round %d (%s first, load %s):", round + 1, sides[first].name, LoadAverage().c_str());
        for (int kind = 0; kind < Kinds; ++kind) {
            for (int side = 0; side < 2; ++side)
                figures[side][kind].push_back(measured[side][kind]);
            paired[kind].push_back(Cost(kind, measured[0][kind], measured[1][kind]));
            std::printf(" %.3f/%.3f", measured[0][kind], measured[1][kind]);
        }
        std::printf(" (before/now: a call, a whole, b call, b whole, c, its run, its confirmation)\n");
        std::fflush(stdout);
        EndRound(admin, sides);
    }
    PQfinish(admin);
    std::printf("load average at the end: %s\n", LoadAverage().c_str());
    if (parts) {
        std::printf("before %s, now %s: %d rounds of %d loops, the mean of each round\n", before.c_str(), now.c_str(),
            rounds, loops);
        for (int k = 0; k < Parts; ++k) {
            const Figures b = Summary(partTimes[0][k]), n = Summary(partTimes[1][k]), p = Summary(partPaired[k]);
            std::printf("%s, µs: before %.1f (%.1f-%.1f), now %.1f (%.1f-%.1f); paired now/before %.2fx (%.2f-%.2f)\n",
                kPartNames[k], b.median, b.min, b.max, n.median, n.min, n.max, p.median, p.min, p.max);
        }
        return 0;
    }
    std::printf("before %s, now %s: %d rounds (%d calls of (a) and (b) a round, the median of each round; (c) %d "
                "dispensing runs of 2 prescriptions and %d stock-outs of 5 lines)\n",
        before.c_str(), now.c_str(), rounds, count, ops, ops);
    for (int kind = 0; kind < Kinds; ++kind) {
        const Figures b = Summary(figures[0][kind]), n = Summary(figures[1][kind]), p = Summary(paired[kind]);
        std::printf("%s: before %.3f (%.3f-%.3f), now %.3f (%.3f-%.3f); cost now/before %.2fx, paired %.2fx "
                    "(%.2f-%.2f)\n",
            kKindNames[kind], b.median, b.min, b.max, n.median, n.min, n.max, Cost(kind, b.median, n.median), p.median,
            p.min, p.max);
    }
    std::printf("goal: each cost now/before <= 1.10x (for (c) the throughput before / now)\n");
    return 0;
}
