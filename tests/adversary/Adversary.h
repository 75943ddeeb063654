#pragma once
// A machine adversary of the booking routines: an honest fixture, then a generated list of writes as the module's
// role (from a session never signed in, one signed in for a department the documents do not name, and every
// department they name: the maker, the ward, the receiver or sender, the store) on the rows the routine reads, and
// calls of the routines with the owner's rights a workstation may make to write them, then the routine, and it may be
// again or what follows it after more writes. The property: a write is refused, or the routine refuses in its own
// words, or the books hold and what it booked is what the honest road books (a change made only by the departments the
// documents name may change it, the books holding). A failure shrinks to the fewest writes and is shown as the SQL that
// replays it. A run that too seldom had a write get through before the routine booked fails as well: it proved nothing.

#include <QString>
#include <QStringList>

#include <vector>

class TestDatabase;

namespace adversary {

// Who writes: staff 0 is a session that never signed in. Named: a department the documents name (their own
// writers); the others' writes must change nothing the routine books.
struct Session
{
    QString label;
    int staff = 0;
    int dept = 0;
    bool named = false;
};

// Rows the routine reads: a table, the condition that picks them, and the columns it reads (none: every one).
struct Target
{
    QString table;
    QString where;
    QStringList columns = {};
};

// The least share of a run's cases, in percent, in which a write to a table the routine reads got through and the
// routine then booked, for every table the map does not keep for the routines: a table a guard shuts to the
// module's role makes the run fail, however well the routine's other tables are reached.
constexpr int kTableFloor = 2;

struct Routine
{
    QString name;
    QString fixture; // run once as the owner before the cases (several statements)
    QString call; // the booking, as the module's role
    std::vector<Session> sessions; // the first is the routine's own
    std::vector<Target> targets;
    QString prelude = {}; // run by the routine's own session in each case before the writes (work rows it draws)
    QStringList after = {}; // what may follow the routine in a case, each run by its own session
    // What may follow it and must book nothing more than the routine alone, as the routine again must not.
    QStringList nothingMore = {};
    // The least share of a run's cases, in percent, in which a write got through and the routine then booked.
    int floor = 25;
    // What the routine books beyond the books' stock and money (a query answering one text), and the rules of
    // it that must hold (a query answering each broken one as a line, none when they hold).
    QString books = {};
    QString holds = {};
    // Calls of routines with the owner's rights that a workstation may make to write the rows (a line edited or
    // deleted, a document retyped, a header handed on, a receipt reversed): writes like the others, drawn with
    // their session, who answers %STAFF% and %DEPT% (its operator and department) as a workstation would.
    QStringList edits = {};
};

// Every routine the adversary books through.
const std::vector<Routine>& Routines();

// Runs the property over the routine: RapidCheck's settings (RC_PARAMS: seed, max_success) as given. The
// failures' replays, empty when it held.
QStringList Attack(const TestDatabase& db, const Routine& routine);

// scripts/adversary's settings (YF_ADVERSARY_PARAMS), over the short run's that the test command gives every shard.
void TakeLongRunSettings();

} // namespace adversary
