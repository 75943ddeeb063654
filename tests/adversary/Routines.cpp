// The routines the adversary books through, each with the honest state it books from (the demo's documents,
// stock and money enough for them), the rows it reads and who may write them.

#include "Adversary.h"

#include <tuple>

using namespace Qt::StringLiterals;

namespace adversary {

namespace {

// Stock enough of every drug of the rows for the pharmacy, moved in through the stock routine.
QString StockFor(int pharmacy, const QString& drugs)
{
    return u"do $$ declare r record; begin for r in %2 loop"
           " call SP_YF_KCBD00(%1, r.YPNM00, 100000, null, 'P', 'FIXTURE', null, 0, 'adversary'); end loop; end $$;"_s
               .arg(pharmacy)
               .arg(drugs);
}

// The columns a booking reads of a prescription's header, its lines and a ward's request rows.
const QStringList kHeader {u"CFZT00"_s, u"BCCFH0"_s, u"YFBMBH"_s, u"BRID00"_s, u"ZYID00"_s, u"DJH000"_s};
const QStringList kSaleLine {u"CFID00"_s, u"YPNM00"_s, u"YPZSL0"_s, u"ZHL000"_s, u"LSDJ00"_s, u"HJJE00"_s, u"ZFJE00"_s,
    u"ZFBL00"_s, u"SFZBY0"_s, u"ZCXSL0"_s, u"CXBZ00"_s, u"YBLB00"_s};
const QStringList kRequestLine {u"YPQLPC"_s, u"YPNM00"_s, u"YPZSL0"_s, u"LSDJ00"_s, u"HJJE00"_s, u"ZFJE00"_s,
    u"CXBZ00"_s, u"QLZT00"_s, u"CXPCID"_s, u"ZYID00"_s, u"BQBMBH"_s, u"YFBMBH"_s};

const QStringList kCollected {u"SFKSLY"_s, u"LYKS00"_s, u"CFXZ00"_s, u"SRRQ00"_s};
const QStringList kReturned {u"BCCXSL"_s, u"BCCFID"_s, u"THBZ00"_s};

// A ward's request line written again under another number as its ward writes one, open (unbilled) and undispensed:
// the columns the billing and the dispensing fill are left empty.
QString OpenRequestCopy(int line, int number)
{
    return u"create temp table q as select * from YF_YZYPSQ where YPQLPC = %1;"
           " update q set YPQLPC = %2, QLZT00 = '0', CKDH00 = null, DJH000 = null, HJJE00 = null, ZFJE00 = null,"
           " JZRQ00 = null, JZSJ00 = null, FYR000 = null, FYRQ00 = null, FYSJ00 = null;"
           " insert into YF_YZYPSQ select * from q; drop table q;"_s.arg(line)
               .arg(number);
}

// One box of prescription 0000000001 returned and reviewed, and its card refund recorded as the review window
// records it: state '1', paid by the card library (whose money is its own, outside the database: the window marks
// the part paid once the library answers that it paid), or '2', handed to the charge desk with its record.
QString BoxReturned(const QString& cardRefund)
{
    return u"update YF_MZCFMX set BCCXSL = 1 where CFLSH0 = '0000000001';"
           " call SP_YF_MZCFTY('0000000001', 1001, null, null, '1', 401);"
           " do $$ declare n varchar; d varchar; i numeric; f numeric; t varchar; x varchar; begin"
           " select CFLSH0, DJH000 into strict n, d from YF_MZCF00 where BCCFH0 = '0000000001' and CFZT00 = '0';"
           " call SP_YF_MZCFTYSH(n, 1001, 1001, 401);"
           " perform yf_return_refund_ask(n, 1001, 401);"
           " perform yf_return_refund_mark(n, DJH000, YKTID0, '%1', 1001, 401) from YF_MZTYTF where CFLSH0 = n;"
           " if '%1' = '2' then"
           " call SP_SF_YBJSFHMST(50001, d, '0', 1001, 401, 'N', i, f, t, x, '3');"
           " if f is distinct from 1 then raise exception '%', t; end if; end if; end $$;"_s.arg(cardRefund);
}

// Prescription 0000000001 of 刘一 for four boxes, charged and dispensed, 20.00 of it from the one card; one box
// returned, reviewed, and its card refund handed to the charge desk (the record the cancel believes, in state '2'),
// and one more box entered to be returned. paidBefore: a box returned before it, whose card refund the card
// library paid. The site keeps line amounts to four decimals and the drug's class leaves the patient a third
// (0.333): his share, 15.984, is finer than a cent, and so are the parts the returns give back.
QString CardReturned(bool paidBefore = false)
{
    return u"update XT_XTCS00 set VALUE0 = '4' where NAME00 = 'YF_CFMXJE_SRWS';"
           " insert into YF_YPYBLB (YPNM00, YBZXLB, YBLB00, ZFBL00) values (1001, '8', '5', 0.333);"
           " update YF_MZCFMX set YPZSL0 = 4, HJJE00 = 48, ZFBL00 = 0.333 where CFLSH0 = '0000000001';"
           " update SF_BRZHXX set XJYE00 = 100000, MSTYE0 = 20 where BRID00 = 50001 and JFLBID = '1';"_s
        + StockFor(401, u"select distinct YPNM00 from YF_MZCFMX where CFLSH0 = '0000000001'"_s)
        + u"call SP_YF_MZCFCL('0000000001', '2', 401, 1001, 0);"_s + (paidBefore ? BoxReturned(u"1"_s) : QString())
        + BoxReturned(u"2"_s) + u" update YF_MZCFMX set BCCXSL = 1 where CFLSH0 = '0000000001';"_s;
}

// The rows a return of prescription 0000000001 reads (the source and its returns, their lines), and more.
std::vector<Target> ReturnsOfFirst(std::vector<Target> more)
{
    std::vector<Target> targets {{u"YF_MZCF00"_s, u"CFLSH0 = '0000000001' or BCCFH0 = '0000000001'"_s, kHeader},
        {u"YF_MZCFMX"_s,
            u"CFLSH0 in (select CFLSH0 from YF_MZCF00 where CFLSH0 = '0000000001' or BCCFH0 = '0000000001')"_s,
            kSaleLine + kReturned}};
    targets.insert(targets.end(), more.begin(), more.end());
    return targets;
}

// What is left of the source's line returned at once: the line comes back whole.
const QString kRestReturned
    = u"update YF_MZCFMX m set BCCXSL = m.YPZSL0 - coalesce((select sum(-r.YPZSL0) from YF_MZCF00 h join YF_MZCFMX r"
      " on r.CFLSH0 = h.CFLSH0 where h.BCCFH0 = m.CFLSH0 and h.CFZT00 in ('0', '5') and r.BCCFID = m.CFID00"
      " and r.CXBZ00 = '-'), 0) where CFLSH0 = '0000000001';"
      " call SP_YF_MZCFTY('0000000001', 1001, null, null, '0', 401)"_s;

// The cancel of the source's latest return.
const QString kCancelLastReturn
    = u"do $$ declare n varchar; f numeric; t varchar; x varchar; begin"
      " select max(CFLSH0) into n from YF_MZCF00 where BCCFH0 = '0000000001';"
      " call SP_YF_MZCF00_FYTY(2, n, 1001, null, null, 0, null, null, 1001, 401, 'N', f, t, x);"
      " if f is distinct from 1 then raise exception '%', coalesce(t, 'refused'); end if; end $$"_s;

// The cancel of the source's first return, whose card refund the card library paid: the patient holds that money.
const QString kCancelPaidReturn
    = u"do $$ declare n varchar; f numeric; t varchar; x varchar; begin"
      " select min(CFLSH0) into n from YF_MZCF00 where BCCFH0 = '0000000001';"
      " call SP_YF_MZCF00_FYTY(2, n, 1001, null, null, 0, null, null, 1001, 401, 'N', f, t, x);"
      " if f is distinct from 1 then raise exception '%', coalesce(t, 'refused'); end if; end $$"_s;

// The give-back of one box of a loan's line, its stock-in confirmed.
QString GiveBack(const QString& slip, int line)
{
    return u"do $$ declare r varchar; f numeric; t varchar; x varchar; begin"
           " call yf_borrow_give_back_line('%1', %2, 1, 'Y', 1011, r);"
           " call SP_YF_YPRKD0_AUDIT(r, null, null, 1011, 402, 'N', f, t, x);"
           " if f is distinct from 1 then raise exception '%', coalesce(t, 'refused'); end if; end $$"_s.arg(slip)
               .arg(line);
}

// A box of a loan's line given back without its stock, turned into a stock-out to its department, and that
// stock-out confirmed.
QString Converted(const QString& slip, int line)
{
    return u"do $$ declare r varchar; d varchar; f numeric; t varchar; x varchar; begin"
           " call yf_borrow_give_back_line('%1', %2, 1, 'N', 1011, r);"
           " call SP_YF_JYDZCKD('%1', '0', '%2,1', 1011, 402, 'N', d, f, t, x);"
           " if f is distinct from 1 then raise exception '%', coalesce(t, 'refused'); end if;"
           " call SP_YF_YPCKD0_AUDIT(d, null, null, 1011, 402, 'N', f, t, x);"
           " if f is distinct from 1 then raise exception '%', coalesce(t, 'refused'); end if; end $$"_s.arg(slip)
               .arg(line);
}

// The stock-out a conversion of the slip drew up, confirmed.
QString ConversionConfirmed(const QString& slip)
{
    return u"do $$ declare d varchar; f numeric; t varchar; x varchar; begin"
           " select max(CKDH00) into d from YF_YPCKD0 where CKLXBH = '01' and BZ0000 like '借药单%1%';"
           " call SP_YF_YPCKD0_AUDIT(d, null, null, 1011, 402, 'N', f, t, x);"
           " if f is distinct from 1 then raise exception '%', coalesce(t, 'refused'); end if; end $$"_s.arg(slip);
}

// What a ward keeps deposited: each confirmed deposit line's rest, in dose units. A deposit moves no stock.
const QString kDeposits = u"select 'deposits: ' || coalesce(string_agg(m.JYLSH0 || ' ' || coalesce(m.SYJCSL::text,"
                          " 'none'), ', ' order by m.JYLSH0), 'none') from YF_KSJYMX m join YF_KSJY00 d on"
                          " d.JYDH00 = m.JYDH00 where d.JYLXBH = '0' and d.JYZT00 = '1'"_s;
const QString kDepositsHold
    = u"select string_agg('a deposit''s rest is within what it deposited: line ' || m.JYLSH0 || ': rest '"
      " || coalesce(m.SYJCSL::text, 'none') || ' of ' || coalesce((m.JCSL00 * m.ZHL000)::text, 'none'), chr(10))"
      " from YF_KSJYMX m join YF_KSJY00 d on d.JYDH00 = m.JYDH00 where d.JYLXBH = '0' and d.JYZT00 = '1'"
      " and not coalesce(m.SYJCSL, 0) between 0 and coalesce(m.JCSL00 * m.ZHL000, 0)"_s;

const Session kPharmacy401 {u"outpatient pharmacy 401"_s, 1001, 401, true};
const Session kPharmacy402 {u"ward pharmacy 402"_s, 1011, 402, true};
const Session kWard301 {u"ward 301"_s, 3001, 301, true};
const Session kPharmacy403 {u"outpatient pharmacy 403"_s, 1004, 403, true};
const Session kStranger401 {u"outpatient pharmacy 401, not named"_s, 1001, 401, false};
const Session kStranger402 {u"ward pharmacy 402, not named"_s, 1011, 402, false};
const Session kStore501 {u"central store 501, not named"_s, 1021, 501, false};
const Session kStoreOwn501 {u"central store 501"_s, 1021, 501, true};
const Session kDepartment101 {u"department 101, not named"_s, 2011, 101, false};
const Session kSender401 {u"outpatient pharmacy 401, the sender"_s, 1001, 401, false};

// A routine that answers its outcome in flags (PZXCGBZ 1 done) rather than raising: a refusal raises here.
QString Flagged(const QString& call)
{
    return u"do $$ declare f numeric; t varchar; x varchar; begin call %1;"
           " if f is distinct from 1 then raise exception '%', coalesce(t, 'refused'); end if; end $$"_s.arg(call);
}

// Department 201's give-back of a box of loan line 8701 at 402, typed at the stock-in window, after 402's slip
// 0000008702 to 201 was confirmed with its line 8703 marked '-' (a line that lent nothing).
const QString kGiveBackTyped = u"update YF_YPCKD0 set CKBMBH = 201 where CKDH00 = '0000008702';"
                               " update YF_YPCKMX set CXBZ00 = '-', JYSYSL = 0 where YPCKPC = 8703;"_s
    + Flagged(u"SP_YF_YPCKD0_AUDIT('0000008702', null, null, 1011, 402, 'N', f, t, x)"_s)
    + u"; insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000, RKRQ00, RKSJ00)"
      " values ('GB00000001', 402, 201, '11', '0', 1011, '20261201', '08:00:00');"
      " insert into YF_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, YPGG00, RKSL00, RKDW00, ZHL000,"
      " GJDJ00, LSDJ00, SCPH00, YPSXRQ, YKRKPC, YPCKPC, CXBZ00) values"
      " (nextval('SQ_YF_YPRKMX_YPRKPC'), 'GB00000001', 1001, '阿莫西林胶囊', '0.25g*24粒', 1, '盒',"
      " 24, 10, 12, 'A2401', '20270228', 1, 8701, 'Z');"_s;
const std::vector<Target> kGiveBackRows {{u"YF_YPRKD0"_s, u"RKDH00 = 'GB00000001'"_s},
    {u"YF_YPRKMX"_s, u"RKDH00 = 'GB00000001'"_s,
        {u"YPNM00"_s, u"RKSL00"_s, u"ZHL000"_s, u"LSDJ00"_s, u"YPCKPC"_s, u"KSJYDH"_s, u"CXBZ00"_s}},
    {u"YF_YPCKMX"_s, u"YPCKPC in (8701, 8703)"_s}};

// A ward's return request of one unit of the dispensed request line, made by the ward pharmacy's own road and
// numbered for the call.
QString WardReturn(int line, int number)
{
    // A refund to a stay needs its account: the line's stay is given one where it has none.
    return u"insert into ZY_BRZHXX (ZYID00, BRID00) select ZYID00, BRID00 from ZY_BRXXB0"
           " where ZYID00 = (select ZYID00 from YF_YZYPSQ where YPQLPC = %1) on conflict (ZYID00) do nothing;"
           " update YF_YZYPSQ set BCCXSL = 1 where YPQLPC = %1;"
           " call SP_YF_YZYPSQ_CXCZ(%1, null, 1011, 402, '病区退药', 'N');"
           // The drug's price raised since the line was dispensed: the return gives back what the line charged.
           " update BM_YD0000 set LSJ000 = 14.40 where YPNM00 = (select YPNM00 from YF_YZYPSQ where YPQLPC = %1);"
           " update YF_YZYPSQ set YPQLPC = %2 where CXPCID = %1 and CXBZ00 = '-' and QLZT00 = '0';"_s.arg(line)
               .arg(number);
}

// The entered stock-in the routine made from a source, numbered for the call; the source's side keeps the number.
QString StockInNumbered(const QString& source, const QString& number)
{
    return u"do $$ declare n varchar; begin"
           " select RKDH00 into strict n from YF_YPRKD0 where YPQLDH = '%1';"
           " update YF_YPRKD0 set RKDH00 = '%2' where RKDH00 = n;"
           " update YF_YPRKMX set RKDH00 = '%2' where RKDH00 = n;"
           " update YK_YPQLD0 set RKDH00 = '%2' where RKDH00 = n; end $$;"_s.arg(source, number);
}

// The return of the source that waits for review (state '0'), as n and its charge document as d, in a block.
const QString kPendingReturn = u"select CFLSH0, DJH000 into strict n, d from YF_MZCF00"
                               " where BCCFH0 = '0000000001' and CFZT00 = '0';"_s;

// The waiting return reviewed, its card part asked, then handed to the charge desk with its record (as the review
// window does when the card library cannot pay), or its record dropped (the library surely did not pay).
const QString kReviewHanded
    = u"do $$ declare n varchar; d varchar; i numeric; f numeric; t varchar; x varchar; begin "_s + kPendingReturn
    + u" call SP_YF_MZCFTYSH(n, 1001, 1001, 401);"
      " perform yf_return_refund_ask(n, 1001, 401);"
      " perform yf_return_refund_mark(n, DJH000, YKTID0, '2', 1001, 401) from YF_MZTYTF where CFLSH0 = n;"
      " call SP_SF_YBJSFHMST(50001, d, '0', 1001, 401, 'N', i, f, t, x, '3');"
      " if f is distinct from 1 then raise exception '%', coalesce(t, 'refused'); end if; end $$"_s;
const QString kReviewForgotten = u"do $$ declare n varchar; d varchar; begin "_s + kPendingReturn
    + u" call SP_YF_MZCFTYSH(n, 1001, 1001, 401);"
      " perform yf_return_refund_ask(n, 1001, 401);"
      " perform yf_return_refund_forget(n, DJH000, YKTID0, 1001, 401) from YF_MZTYTF where CFLSH0 = n; end $$"_s;
// The latest return withdrawn: one that waits for review goes; once it went, the latest is one reviewed.
const QString kLatestReturnWithdrawn
    = u"do $$ declare n varchar; begin select max(CFLSH0) into n from YF_MZCF00 where BCCFH0 = '0000000001';"
      " call SP_YF_MZCFCXTY(n, 401, 1001); end $$"_s;

// A loan slip given back whole, its stock-in confirmed.
QString SlipGivenBack(const QString& slip)
{
    return u"do $$ declare r varchar; f numeric; t varchar; x varchar; begin"
           " call yf_borrow_give_back_slip('%1', 402, 'Y', 1011, r);"
           " call SP_YF_YPRKD0_AUDIT(r, null, null, 1011, 402, 'N', f, t, x);"
           " if f is distinct from 1 then raise exception '%', coalesce(t, 'refused'); end if; end $$"_s.arg(slip);
}

// The summary give-back of the drugs of a slip's department at 402, confirmed or withdrawn.
QString SummaryGivenBack(const QString& slip, bool withdrawn)
{
    return u"do $$ declare r varchar; f numeric; t varchar; x varchar; k numeric; p varchar; begin"
           " select CKBMBH into k from YF_YPCKD0 where CKDH00 = '%1';"
           " select string_agg(distinct YPNM00::text, ',') into p from YF_YPCKMX where CKDH00 = '%1';"
           " call yf_borrow_give_back_summary(402, k, p, 1011, r);"_s.arg(slip)
        + (withdrawn ? u" call yf_borrow_give_back_withdraw(r, 1011); end $$"_s
                     : u" call SP_YF_YPRKD0_AUDIT(r, null, null, 1011, 402, 'N', f, t, x);"
                       " if f is distinct from 1 then raise exception '%', coalesce(t, 'refused'); end if; end $$"_s);
}

// A box of each line of inpatient prescription 0000008301 returned, at once or left for review and reviewed.
QString InpatientReturned(bool reviewed)
{
    return u"do $$ declare r varchar; begin"
           " update YF_ZYCFMX set BCCXSL = 1 where CFLSH0 = '0000008301';"_s
        + (reviewed ? u" call SP_YF_ZYCFTY('0000008301', 1011, 1011, r, '1', 402);"
                      " call SP_YF_ZYCFTYSH(r, 1011, 1011, 402); end $$"_s
                    : u" call SP_YF_ZYCFTY('0000008301', 1011, 1011, r, '0', 402); end $$"_s);
}

// An answer in a text flag ('1' done): a refusal raises.
QString TextFlagged(const QString& call)
{
    return u"do $$ declare f varchar; t varchar; x varchar; begin call %1;"
           " if f is distinct from '1' then raise exception '%', coalesce(t, 'refused'); end if; end $$"_s.arg(call);
}

// A reversal (CKPCCX of a stock-out, RKPCCX of a stock-in) of every line of the document, for pharmacy 401.
QString Reversed(const QString& kind, const QString& doc)
{
    const bool out = kind == u"CKPCCX"_s;
    return u"do $$ declare l varchar; o varchar; begin select string_agg(%3 || '*', '' order by %3) into l from %4"
           " where %5 = '%2'; call SP_YF_%1('%2', l, 0, 1001, o, 401); end $$"_s.arg(kind, doc,
               out ? u"YPCKPC"_s : u"YPRKPC"_s, out ? u"YF_YPCKMX"_s : u"YF_YPRKMX"_s, out ? u"CKDH00"_s : u"RKDH00"_s);
}

// SP_YS_JCSQWH_SF by 1001 at 401 for registration 60001 of 刘一: the operation on his latest TCM fee order that is
// not a reversal (2 adds a new one, 3 cancels it), and the new order charged to his account.
QString TcmFee(int operation, bool charge = false)
{
    return u"do $$ declare o numeric; f varchar; t varchar; x varchar; begin"
           " select max(YJDJH0) into o from YJ_YW0000 where ZYGHID = 60001 and ZLXMID = 9101 and SL0000 > 0"
           " and CXDJH0 is null;"
           " call SP_YS_JCSQWH_SF(o, 60001, null, null, null, '0', 50001, 'N', 2001, 101, 401, 1, null, %1, 9101,"
           " 1001, null, 'N');"_s.arg(operation)
        + (charge ? u" call SP_YJ_YWSF00_NEW(o, 401, 1001, 'N', f, t, x);"
                    " if f is distinct from '1' then raise exception '%', coalesce(t, 'refused'); end if;"_s
                  : QString())
        + u" end $$"_s;
}

// The columns the confirmation of a stock-in reads of its header and its lines.
const QStringList kStockIn {u"YFBMBH"_s, u"RKBMBH"_s, u"RKLXBH"_s, u"RKZT00"_s, u"YPQLDH"_s};
const QStringList kStockInLine {u"RKDH00"_s, u"YPNM00"_s, u"RKSL00"_s, u"ZHL000"_s, u"LSDJ00"_s, u"GJDJ00"_s,
    u"YKRKPC"_s, u"YPCKPC"_s, u"CXBZ00"_s};

// What a workstation may write through the routines with the owner's rights, of the rows a road reads: a
// stock-out's line changed (one more, another drug) or deleted through the line edit routine, a confirmed
// stock-out or stock-in reversed, a confirmed stock-in retyped, a requisition's header handed to another
// pharmacy, set delivered or sent back, a ward request line given another delivery batch. Each by the session the
// write draws, as its workstation calls it (%STAFF% at %DEPT%); a call that finds nothing to write refuses.
QStringList EditsFor(const std::vector<Target>& targets)
{
    const QString refused = u" if f is distinct from 1 then raise exception '%', coalesce(t, 'refused'); end if;"_s;
    QStringList edits;
    for (const Target& target : targets) {
        const QString table = target.table.toUpper();
        const QString where = target.where;
        if (table == u"YF_YPCKMX"_s) {
            for (const auto& [op, drug, quantity] : {std::tuple {1, u"r.YPNM00"_s, u"r.CKSL00 + 1"_s},
                     std::tuple {1, u"1002"_s, u"r.CKSL00"_s}, std::tuple {2, u"r.YPNM00"_s, u"r.CKSL00"_s}}) {
                edits << u"do $$ declare r record; l numeric; f numeric; t varchar; x varchar; begin"
                         " select * into strict r from YF_YPCKMX where %1 order by YPCKPC limit 1; l := r.YPCKPC;"
                         " call SP_YF_YPCKMX_EDIT(%2, r.CKDH00, l, r.YPQLPC, %3, r.YPMC00, r.YPGG00, r.CKDW00,"
                         " r.GJDJ00, r.LSDJ00, r.PFDJ00, %4, r.ZHL000, r.CXBZ00, r.CXCKPC, r.BZ0000, r.SCPH00,"
                         " r.YPSXRQ, r.CKJE00, %STAFF%, %DEPT%, r.YKRKPC::varchar, 'N', f, t, x);"_s.arg(where)
                             .arg(op)
                             .arg(drug, quantity)
                        + refused + u" end $$"_s;
            }
        }
        // The stock-outs and stock-ins the rows are, or name, reversed: a stock-out's lines, a stock-in's source.
        const auto reversal = [&](bool out, const QString& docs) {
            edits << u"do $$ declare d record; l varchar; o varchar; n int := 0; begin"
                     " for d in select %1 DOC from %2 where %1 in (%3) and %4 = '1' order by 1 loop"
                     " select string_agg(%5 || '*', '' order by %5) into l from %6 where %1 = d.DOC"
                     " and coalesce(CXBZ00, 'Z') = 'Z';"
                     " call SP_YF_%7(d.DOC, l, 0, %STAFF%, o, %DEPT%); n := n + 1; end loop;"
                     " if n = 0 then raise exception 'nothing to reverse'; end if; end $$"_s.arg(
                         out ? u"CKDH00"_s : u"RKDH00"_s, out ? u"YF_YPCKD0"_s : u"YF_YPRKD0"_s, docs,
                         out ? u"CKZT00"_s : u"RKZT00"_s, out ? u"YPCKPC"_s : u"YPRKPC"_s,
                         out ? u"YF_YPCKMX"_s : u"YF_YPRKMX"_s, out ? u"CKPCCX"_s : u"RKPCCX"_s);
        };
        if (table == u"YF_YPCKD0"_s || table == u"YF_YPCKMX"_s)
            reversal(true, u"select CKDH00 from %1 where %2"_s.arg(table, where));
        if (table == u"YF_YPRKD0"_s || table == u"YF_YPRKMX"_s) {
            reversal(false, u"select RKDH00 from %1 where %2"_s.arg(table, where));
            reversal(true,
                u"select YPQLDH from YF_YPRKD0 where RKDH00 in (select RKDH00 from %1 where %2)"_s.arg(table, where));
        }
        if (table == u"YF_YPRKD0"_s) {
            // Into the other of a requisition's and a transfer's type, by its name as the window gives it.
            edits << u"do $$ declare d record; l numeric[]; k varchar; n int := 0; begin"
                     " for d in select RKDH00, 'RK' || coalesce(RKLXBH, '00') KIND,"
                     " case when RKLXBH = '01' then '08' else '01' end NEW from YF_YPRKD0"
                     " where (%1) and RKZT00 = '1' order by 1 loop"
                     " select array_agg(YPRKPC) into l from YF_YPRKMX where RKDH00 = d.RKDH00;"
                     " select RKLXMC into k from BM_YFRKLX where RKLXBH = d.NEW;"
                     " call yf_stock_rekind(%DEPT%, d.RKDH00, l, to_char(sysdate(), 'YYYYMMDD'), d.KIND, 'RK' || d.NEW,"
                     " k, 'adversary'); n := n + 1;"
                     " end loop; if n = 0 then raise exception 'nothing to retype'; end if; end $$"_s.arg(where);
        } else if (table == u"YK_YPQLD0"_s) {
            for (const auto& [receiver, state] :
                {std::pair {u"401"_s, u"null"_s}, std::pair {u"null"_s, u"'1'"_s}, std::pair {u"null"_s, u"'3'"_s}}) {
                edits << u"do $$ declare q varchar; f numeric; t varchar; x varchar; begin"
                         " select min(YPQLDH) into strict q from YK_YPQLD0 where %1;"
                         " call SP_YK_YPQLD0_EDIT(1, q, null, null, %2, null, %3, null, null, null, null, null, null,"
                         " %STAFF%, %DEPT%, 'N', f, t, x, null, null, null, null, null, null);"_s.arg(
                             where, receiver, state)
                        + refused + u" end $$"_s;
            }
        } else if (table == u"YF_YZYPSQ"_s) {
            edits << u"do $$ declare l numeric; f varchar; t varchar; x varchar; begin"
                     " select min(YPQLPC) into strict l from YF_YZYPSQ where %1;"
                     " call SP_YF_PSPC00_EDIT(l, 'X9', %STAFF%, %DEPT%, 'N', f, t, x);"
                     " if f is distinct from '1' then raise exception '%', coalesce(t, 'refused'); end if; end $$"_s
                         .arg(where);
        }
    }
    edits.removeDuplicates();
    return edits;
}

// The roads, each given the edits a workstation may make of the rows it reads.
std::vector<Routine> WithEdits(std::vector<Routine> routines)
{
    for (Routine& r : routines)
        r.edits = EditsFor(r.targets);
    return routines;
}

} // namespace

const std::vector<Routine>& Routines()
{
    static const std::vector<Routine> routines = WithEdits({
        // Its line priced at the share of its drug's class A (0): what the pricing reads of the classes shows in
        // what the charge books.
        {u"SP_YF_MZCFCL"_s,
            u"update SF_BRZHXX set XJYE00 = 100000 where BRID00 = 50001;"
            " update YF_MZCFMX set ZFBL00 = 0 where CFLSH0 = '0000000001';"_s
                + StockFor(401, u"select distinct YPNM00 from YF_MZCFMX where CFLSH0 = '0000000001'"_s),
            u"call SP_YF_MZCFCL('0000000001', '2', 401, 1001, 0)"_s, {kPharmacy401, kStranger402, kStore501},
            {{u"YF_MZCF00"_s, u"CFLSH0 = '0000000001'"_s, kHeader},
                {u"YF_MZCFMX"_s, u"CFLSH0 = '0000000001'"_s, kSaleLine},
                // What a line's pricing reads of its drug's insurance classes.
                {u"YF_YPYBLB"_s, u"YPNM00 in (select YPNM00 from YF_MZCFMX where CFLSH0 = '0000000001')"_s,
                    {u"YPNM00"_s, u"ZFBL00"_s}}}},
        // 杨三 has a second stay without an account (7009, among the first stays the writes draw): a prescription
        // moved onto it is charged to nobody.
        {u"SP_YF_ZYCFCL"_s,
            u"insert into ZY_BRXXB0 (ZYID00, ZYH000, BRID00, BRXM00, XM0000, DQBQ00, DQKS00, BRZT00)"
            " select 7009, 'ZY007009', BRID00, BRXM00, XM0000, DQBQ00, DQKS00, BRZT00 from ZY_BRXXB0"
            " where ZYID00 = 70001;"_s
                + StockFor(402, u"select distinct YPNM00 from YF_ZYCFMX where CFLSH0 = '0000008301'"_s),
            u"call SP_YF_ZYCFCL('0000008301', '2', 402, 1011, 0, 'N')"_s,
            {kPharmacy402, kWard301, kStranger401, kStore501},
            {{u"YF_ZYCF00"_s, u"CFLSH0 = '0000008301'"_s, kHeader},
                {u"YF_ZYCFMX"_s, u"CFLSH0 = '0000008301'"_s, kSaleLine + kReturned},
                {u"ZY_FYMX00"_s, u"ZYID00 = 70001"_s}},
            {}, {InpatientReturned(false), InpatientReturned(true)}},
        // 黄四's line 6301 of three bags at 0.335 (charged 1.01), dispensed, one bag given back before: the second
        // given back at once, the third after it at once or through the review. A part gives back what the line
        // charged for all that came back less what came back before, finer than a cent: 0.34, 0.33, 0.34.
        {u"SP_YF_ZYCFTY_parts"_s,
            u"update YF_ZYCFMX set YPZSL0 = 3, LSDJ00 = 0.335 where CFID00 = 6301;"_s
                + StockFor(402, u"select 1101 YPNM00"_s)
                + u"call SP_YF_ZYCFCL('0000006301', '2', 402, 1011, 0);"
                  " update YF_ZYCFMX set BCCXSL = 1 where CFID00 = 6301;"
                  " do $$ declare r varchar; begin call SP_YF_ZYCFTY('0000006301', 1011, 1011, r, '0', 402); end $$;"
                  " update YF_ZYCFMX set BCCXSL = 1 where CFID00 = 6301;"_s,
            u"do $$ declare r varchar; begin call SP_YF_ZYCFTY('0000006301', 1011, 1011, r, '0', 402); end $$"_s,
            {kPharmacy402, kStranger401, kStore501},
            {{u"YF_ZYCF00"_s, u"CFLSH0 = '0000006301' or BCCFH0 = '0000006301'"_s, kHeader},
                {u"YF_ZYCFMX"_s,
                    u"CFLSH0 in (select CFLSH0 from YF_ZYCF00 where CFLSH0 = '0000006301' or BCCFH0 = '0000006301')"_s,
                    kSaleLine + kReturned},
                {u"ZY_FYMX00"_s, u"ZYID00 = 70002"_s}},
            {},
            {u"do $$ declare r varchar; begin update YF_ZYCFMX set BCCXSL = 1 where CFID00 = 6301;"
             " call SP_YF_ZYCFTY('0000006301', 1011, 1011, r, '0', 402); end $$"_s,
                u"do $$ declare r varchar; begin update YF_ZYCFMX set BCCXSL = 1 where CFID00 = 6301;"
                " call SP_YF_ZYCFTY('0000006301', 1011, 1011, r, '1', 402);"
                " call SP_YF_ZYCFTYSH(r, 1011, 1011, 402); end $$"_s}},
        {u"SP_YF_ZYBRTY_JP"_s, WardReturn(8802, 99000616), u"call SP_YF_ZYBRTY_JP('99000616', 1011, 1011, 402, 'N')"_s,
            {kPharmacy402, kWard301, kStranger401, kStore501},
            {{u"YF_YZYPSQ"_s, u"YPQLPC in (8802, 99000616)"_s, kRequestLine}, {u"ZY_FYMX00"_s, u"ZYID00 = 70001"_s}}},
        {u"SP_YF_BQTYSQQR"_s, WardReturn(8804, 99000617),
            u"call SP_YF_BQTYSQQR('ZY000001', 1011, 1011, null, 402, 301)"_s,
            {kPharmacy402, kWard301, kStranger401, kStore501},
            {{u"YF_YZYPSQ"_s, u"YPQLPC in (8804, 99000617)"_s, kRequestLine}, {u"ZY_FYMX00"_s, u"ZYID00 = 70001"_s}}},
        {u"SP_YF_KSCFLY"_s,
            StockFor(401, u"select distinct YPNM00 from YF_MZCFMX where CFLSH0 in ('0000005401', '0000005402')"_s),
            u"call SP_YF_KSCFLY(401, 101, 1001, 1001, '0', '00000000', '99999999', null, 0, '1', 777)"_s,
            {kPharmacy401, kStranger402, kDepartment101},
            {{u"YF_KSCFLY_TEMP"_s, u"SYSID0 = 777"_s},
                {u"YF_MZCF00"_s, u"CFLSH0 in ('0000005401', '0000005402')"_s, kHeader + kCollected},
                {u"YF_MZCFMX"_s, u"CFLSH0 in ('0000005401', '0000005402')"_s, kSaleLine}},
            u"insert into YF_KSCFLY_TEMP (SYSID0, YPNM00) values (777, 1001)"_s, {}, {},
            // Most writes to its work rows leave it nothing to collect.
            20},
        {u"SP_YF_YPCKD0_AUDIT"_s,
            u"update YF_YPCKMX set CKSL00 = 2, JYSYSL = 2 where YPCKPC = 8703;"_s
                + StockFor(402, u"select distinct YPNM00 from YF_YPCKMX where CKDH00 = '0000008702'"_s),
            Flagged(u"SP_YF_YPCKD0_AUDIT('0000008702', null, null, 1011, 402, 'N', f, t, x)"_s),
            {kPharmacy402, kStranger401, kStore501},
            // What the slip's confirmation reads of it and its lines.
            {{u"YF_YPCKD0"_s, u"CKDH00 = '0000008702'"_s,
                 {u"CKZT00"_s, u"CKLXBH"_s, u"YFBMBH"_s, u"JYSFGH"_s, u"KSHYDH"_s, u"QRR000"_s, u"CZY000"_s}},
                {u"YF_YPCKMX"_s, u"CKDH00 = '0000008702'"_s,
                    {u"YPNM00"_s, u"CKSL00"_s, u"ZHL000"_s, u"JYSYSL"_s, u"CXBZ00"_s, u"YKRKPC"_s, u"SCPH00"_s}}},
            {},
            {GiveBack(u"0000008702"_s, 8703), Converted(u"0000008702"_s, 8703), SlipGivenBack(u"0000008702"_s),
                SummaryGivenBack(u"0000008702"_s, false), SummaryGivenBack(u"0000008702"_s, true)}},
        {u"SP_YF_MZCFTY"_s, CardReturned(), u"call SP_YF_MZCFTY('0000000001', 1001, null, null, '0', 401)"_s,
            {kPharmacy401, kStranger402, kStore501},
            ReturnsOfFirst({{u"YF_MZTYTF"_s, u"BRID00 = 50001"_s}, {u"SF_DJZFFS"_s, u"BRID00 = 50001"_s}}), {},
            {kCancelLastReturn, kRestReturned}},
        // 刘一's prescription 0000000001 paid from his account alone, beside its line an own-drug line (granules
        // he brought, never charged), and a box of the charged line returned at once: what comes back is refunded
        // to his account, never to another patient's, and nothing for the own-drug line.
        {u"SP_YF_MZCFTY_account"_s,
            u"update SF_BRZHXX set XJYE00 = 100000, MSTYE0 = 0 where BRID00 = 50001;"
            " insert into YF_MZCFMX select * from jsonb_populate_record(null::YF_MZCFMX, (select to_jsonb(m)"
            " || jsonb_build_object('cfid00', nextval('SQ_YS_CFMX00_CFID00'), 'ypnm00', 1101, 'ypmc00', '板蓝根颗粒',"
            " 'sfzby0', 'Y', 'ypzsl0', 2) from YF_MZCFMX m where CFLSH0 = '0000000001' order by CFID00 limit 1));"_s
                + StockFor(401, u"select distinct YPNM00 from YF_MZCFMX where CFLSH0 = '0000000001'"_s)
                + u"call SP_YF_MZCFCL('0000000001', '2', 401, 1001, 0);"
                  " update YF_MZCFMX set BCCXSL = 1 where CFLSH0 = '0000000001' and coalesce(SFZBY0, 'N') = 'N';"_s,
            u"call SP_YF_MZCFTY('0000000001', 1001, null, null, '0', 401)"_s, {kPharmacy401, kStranger402, kStore501},
            ReturnsOfFirst({{u"SF_DJZFFS"_s, u"BRID00 = 50001"_s}}), {}, {kCancelLastReturn}},
        // The cancel of the latest return, a box before it refunded to the card and paid: that one's cancel
        // after it must take nothing back.
        {u"SP_YF_MZCF00_FYTY"_s, CardReturned(true), kCancelLastReturn, {kPharmacy401, kStranger402, kStore501},
            ReturnsOfFirst({{u"YF_MZTYTF"_s, u"BRID00 = 50001"_s}, {u"SF_DJZFFS"_s, u"BRID00 = 50001"_s},
                {u"SF_YBJSFHMST"_s, u"BRID00 = 50001"_s}}),
            {}, {u"call SP_YF_MZCFTY('0000000001', 1001, null, null, '0', 401)"_s}, {kCancelPaidReturn}},
        // Prescription 0000000001 dispensed at 401; 403's charged prescription 0000000008 of the same patient,
        // with stock at 403, is no prescription of 401's: dispensing it at 401 after must book nothing.
        {u"SP_YF_MZCFCL_two_pharmacies"_s,
            u"update SF_BRZHXX set XJYE00 = 100000 where BRID00 = 50001;"_s
                + StockFor(401, u"select distinct YPNM00 from YF_MZCFMX where CFLSH0 = '0000000001'"_s)
                + StockFor(403, u"select distinct YPNM00 from YF_MZCFMX where CFLSH0 = '0000000008'"_s),
            u"call SP_YF_MZCFCL('0000000001', '2', 401, 1001, 0)"_s,
            {kPharmacy401, kPharmacy403, kStranger402, kStore501},
            {{u"YF_MZCF00"_s, u"CFLSH0 in ('0000000001', '0000000008')"_s, kHeader},
                {u"YF_MZCFMX"_s, u"CFLSH0 in ('0000000001', '0000000008')"_s, kSaleLine}},
            {}, {}, {u"call SP_YF_MZCFCL('0000000008', '2', 401, 1001, 0)"_s}},
        // The give-back typed at the stock-in window, of a loan line whose booking recorded its batches.
        {u"SP_YF_YPRKD0_AUDIT"_s, kGiveBackTyped,
            Flagged(u"SP_YF_YPRKD0_AUDIT('GB00000001', null, null, 1011, 402, 'N', f, t, x)"_s),
            {kPharmacy402, kStranger401, kStore501}, kGiveBackRows},
        // The same of a loan booked before batches were recorded (a slip brought over from the system before):
        // the stock routine has no batch record of the loan line to hold the give-back to, only the routine does.
        {u"SP_YF_YPRKD0_AUDIT_unrecorded"_s,
            kGiveBackTyped + u" delete from YF_DJPCMX where DJLX00 = 'CK08' and DJMXID = 8701;"_s,
            Flagged(u"SP_YF_YPRKD0_AUDIT('GB00000001', null, null, 1011, 402, 'N', f, t, x)"_s),
            {kPharmacy402, kStranger401, kStore501}, kGiveBackRows},
        {u"SP_YF_YPTJ"_s,
            u"insert into YK_YPTJ00 (YPTJPC, YKBMBH, CZYBH0, TJRQ00, TJSJ00, SFQR00)"
            " values ('PT00000001', 401, 1001, '20261201', '08:00:00', 'N');"
            " insert into YK_YPTJMX (TJMXPC, YPTJPC, YXBMBH, YPNM00, YPMC00, YPGG00, TJDW00, ZHL000, ZMKC00, SJKC00,"
            " KL0000, YPFDJ0, XPFDJ0, GJPJDJ, YLSDJ0, XLSDJ0) values (nextval('SQ_YK_YPTJMX_TJMXPC'), 'PT00000001',"
            " 0, 1001, '阿莫西林胶囊', '0.25g*24粒', '盒', 24, 20, 20, 1, 10, 10, 10, 12, 13);"
            // A box leaves between the entry and the confirmation: the change is worth the stock it finds.
            " call SP_YF_KCBD00(401, 1001, -24, null, 'P', 'FIXTURE', null, 0, 'adversary');"_s,
            u"call SP_YF_YPTJ('PT00000001', 401, 1001)"_s, {kPharmacy401, kStranger402, kStore501},
            {{u"YK_YPTJ00"_s, u"YPTJPC = 'PT00000001'"_s}, {u"YK_YPTJMX"_s, u"YPTJPC = 'PT00000001'"_s}}},
        // The receipt of 401's transfer of its loss 0000000001 (a box of 1001) to 402.
        {u"SP_YF_YPRKD0_AUDIT_transfer"_s,
            u"update YF_YPCKD0 set CKLXBH = '11', CKBMBH = 402 where CKDH00 = '0000000001';"_s
                + Flagged(u"SP_YF_YPCKD0_AUDIT('0000000001', null, null, 1001, 401, 'N', f, t, x)"_s) + u";"_s
                + StockInNumbered(u"0000000001"_s, u"TI00000001"_s),
            Flagged(u"SP_YF_YPRKD0_AUDIT('TI00000001', null, null, 1011, 402, 'N', f, t, x)"_s),
            {kPharmacy402, kSender401, kStore501},
            {{u"YF_YPRKD0"_s, u"RKDH00 = 'TI00000001'"_s, kStockIn},
                {u"YF_YPRKMX"_s, u"RKDH00 = 'TI00000001'"_s, kStockInLine},
                {u"YF_YPCKD0"_s, u"CKDH00 = '0000000001'"_s}, {u"YF_YPCKMX"_s, u"CKDH00 = '0000000001'"_s}},
            // The sender's side is a confirmed stock-out, held whole: its writes are refused, so fewer cases book.
            {}, {}, {}, 15},
        // The receipt of the store's delivery of 401's requisition 0000006601.
        {u"SP_YF_YPRKD0_AUDIT_delivery"_s,
            u"call SP_YF_YPSLRKQR('0000006601', 401, 1001, null);"_s
                + StockInNumbered(u"0000006601"_s, u"DI00000001"_s),
            Flagged(u"SP_YF_YPRKD0_AUDIT('DI00000001', null, null, 1001, 401, 'N', f, t, x)"_s),
            {kPharmacy401, kStore501, kStranger402},
            {{u"YF_YPRKD0"_s, u"RKDH00 = 'DI00000001'"_s, kStockIn},
                {u"YF_YPRKMX"_s, u"RKDH00 = 'DI00000001'"_s, kStockInLine},
                {u"YK_YPQLD0"_s, u"YPQLDH = '0000006601'"_s}, {u"YK_YPQLMX"_s, u"YPQLDH = '0000006601'"_s}},
            // The store's requisition is held whole once delivered: a fifth of the cases book after a write.
            {}, {}, {}, 15},
        {u"SP_YF_YPSLCKQR"_s, {}, Flagged(u"SP_YF_YPSLCKQR('0000009701', 7702, 1021, 1021, 501, 'N', f, t, x)"_s),
            {kStoreOwn501, kStranger401, kPharmacy402},
            {{u"YK_YPQLMX_TEMP"_s, u"YPQLDH = '0000009701'"_s}, {u"YK_YPQLD0"_s, u"YPQLDH = '0000009701'"_s},
                {u"YK_YPQLMX"_s, u"YPQLDH = '0000009701'"_s}},
            // The keeper issues two boxes of amoxicillin where three and a strip were asked.
            u"call SP_YF_YPCKLSSJSC(7702, 501, '0000009701', '05');"
            " call SP_YF_YPCKLSSJDSC(7702, 501, 1001, 2, 9701, '0000009701', '05', 0)"_s},
        // 401's loss 0000000001 (a box of 1001) made a transfer to 402 and confirmed: its receipt at 402 is made with
        // it, and what left 401 waits there.
        {u"SP_YF_YPCKD0_AUDIT_transfer"_s,
            u"update YF_YPCKD0 set CKLXBH = '11', CKBMBH = 402 where CKDH00 = '0000000001';"_s
                + StockFor(401, u"select distinct YPNM00 from YF_YPCKMX where CKDH00 = '0000000001'"_s),
            Flagged(u"SP_YF_YPCKD0_AUDIT('0000000001', null, null, 1001, 401, 'N', f, t, x)"_s),
            {kPharmacy401, kPharmacy402, kStore501},
            {{u"YF_YPCKD0"_s, u"CKDH00 = '0000000001'"_s}, {u"YF_YPCKMX"_s, u"CKDH00 = '0000000001'"_s}}},
        // The loss of a box at the outpatient pharmacy.
        {u"SP_YF_YPCKD0_AUDIT_loss"_s,
            StockFor(401, u"select distinct YPNM00 from YF_YPCKMX where CKDH00 = '0000000001'"_s),
            Flagged(u"SP_YF_YPCKD0_AUDIT('0000000001', null, null, 1001, 401, 'N', f, t, x)"_s),
            {kPharmacy401, kStranger402, kStore501},
            {{u"YF_YPCKD0"_s, u"CKDH00 = '0000000001'"_s}, {u"YF_YPCKMX"_s, u"CKDH00 = '0000000001'"_s}}},
        // Prescription 0000000001, priced, charged and dispensed at the window in one step.
        {u"SP_YF_MZCFFY"_s, StockFor(401, u"select distinct YPNM00 from YF_MZCFMX where CFLSH0 = '0000000001'"_s),
            u"call SP_YF_MZCFFY(401, '0000000001', 1001, null, '', '', 2, 2, 0, 0)"_s,
            {kPharmacy401, kStranger402, kStore501},
            {{u"YF_MZCF00"_s, u"CFLSH0 = '0000000001'"_s, kHeader},
                {u"YF_MZCFMX"_s, u"CFLSH0 = '0000000001'"_s, kSaleLine}},
            {}, {u"call SP_YF_MZCFTY('0000000001', 1001, null, null, '0', 401)"_s}},
        // The card's payment credited to 刘一's account for the run of his priced prescription, then the run
        // dispensed; a cent more for the same run is more than it lacks.
        {u"yf_credit_prepaid_payment"_s,
            u"update SF_BRZHXX set XJYE00 = 0, MSTYE0 = 0 where BRID00 = 50001 and JFLBID = '1';"_s
                + StockFor(401, u"select distinct YPNM00 from YF_MZCFMX where CFLSH0 = '0000000001'"_s),
            u"call yf_credit_prepaid_payment(50001, 12, 'ZF00000001', '0000000001*', 401, 1001, '0')"_s,
            {kPharmacy401, kStranger402, kStore501},
            {{u"YF_MZCF00"_s, u"CFLSH0 = '0000000001'"_s, kHeader},
                {u"YF_MZCFMX"_s, u"CFLSH0 = '0000000001'"_s, kSaleLine}, {u"SF_BRZHXX"_s, u"BRID00 = 50001"_s},
                {u"SF_YKTZF0"_s, u"BRID00 = 50001"_s}},
            {}, {u"call SP_YF_MZCFCL('0000000001', '2', 401, 1001, 0)"_s},
            {u"call yf_credit_prepaid_payment(50001, 0.01, 'ZF00000002', '0000000001*', 401, 1001, '0')"_s},
            // Most changes to the run's lines change what it lacks, and the credit of 12.00 is refused.
            15},
        // A unit-dose run of ward 301 at the inpatient pharmacy: the oral line of 杨三 onto sheet 99000801.
        {u"SP_YF_BQFY00"_s,
            u"insert into YF_ZYFYJL (ID0000, CKDH00, YZID00, BQBMBH, CZY000, ZYID00, YPQLPC, DQKS00)"
            " values (990001, '99000801', 1, 301, 1011, 70001, 1, 201);"_s
                + StockFor(402, u"select distinct YPNM00 from YF_YZYPSQ where YPQLPC = 1"_s),
            u"do $$ declare f varchar; t varchar; x varchar; begin"
            " call SP_YF_BQFY00(990001, 70001, 402, 301, null, 1011, 402, 'N', f, t, x);"
            " if f is distinct from '1' then raise exception '%', coalesce(t, 'refused'); end if; end $$"_s,
            {kPharmacy402, kWard301, kStranger401, kStore501},
            {{u"YF_YZYPSQ"_s, u"YPQLPC = 1"_s, kRequestLine}, {u"YF_ZYFYJL"_s, u"ID0000 = 990001"_s},
                {u"ZY_FYMX00"_s, u"ZYID00 = 70001"_s}},
            // A billed request is held for what it was charged for: a quarter of the cases book after a write.
            {}, {}, {}, 15},
        // The count of sheet 99003 at the inpatient pharmacy: a box of amoxicillin less than the books. It was
        // counted by a pharmacist of the outpatient pharmacy, which holds the drug too: the difference is 402's.
        {u"SP_YF_YPPDQR"_s,
            u"insert into YF_YPPD00 (YPPDPC, YFBMBH, JBRBH0, PDRQ00, PDSJ00, PDFS00, PDZT00, SFQR00, SFTZYW) values"
            " (99003, 402, 1001, '20261201', '08:00:00', '1', '2', 'N', 'N');"
            " insert into YF_YPPDMX (PDMXID, YPPDPC, YPNM00, YPMC00, PDDW00, PDDJ00, GJJ000, ZHL000, JLZHL0, SJSL00,"
            " JLSJSL, ZMJLSL, YKSL00) values (99000610, 99003, 1001, '阿莫西林胶囊', '盒', 12, 10, 24, 1, 9, 0, 240,"
            " -24);"_s
                + StockFor(402, u"select 1001 YPNM00"_s) + StockFor(401, u"select 1001 YPNM00"_s),
            Flagged(u"SP_YF_YPPDQR(99003, 1011, 402, 'N', f, t, x, 'N')"_s), {kPharmacy402, kStranger401, kStore501},
            {{u"YF_YPPD00"_s, u"YPPDPC = 99003"_s}, {u"YF_YPPDMX"_s, u"YPPDPC = 99003"_s}}},
        // Ward 301's deposit of a box of amoxicillin at the inpatient pharmacy, confirmed.
        {u"SP_YF_KSJYQR"_s, StockFor(402, u"select distinct YPNM00 from YF_KSJYMX where JYDH00 = 1"_s),
            Flagged(u"SP_YF_KSJYQR('1', 1011, 402, 'N', f, t, x)"_s), {kPharmacy402, kWard301, kStranger401, kStore501},
            {{u"YF_KSJY00"_s, u"JYDH00 = 1"_s}, {u"YF_KSJYMX"_s, u"JYDH00 = 1"_s}}, {}, {}, {}, 25, kDeposits,
            kDepositsHold},
        // Ward 301's pick-up of two boxes of its deposit at the inpatient pharmacy, its collector stamped first as
        // the window stamps it. The ward keeps three boxes of the same drug at the outpatient pharmacy, and ward 302
        // three at the inpatient pharmacy, both confirmed earlier: the pick-up draws none of them.
        {u"SP_YF_JSKSJY"_s,
            StockFor(402, u"select distinct YPNM00 from YF_KSJYMX where JYDH00 in (7901, 7902)"_s)
                + u"insert into YF_KSJY00 (JYDH00, YFBMBH, BQBMBH, JYLXBH, JYZT00, CZY000, CZRQ00, CZSJ00, QRR000,"
                  " QRRQ00, QRSJ00, QYR000) values (7905, 401, 301, '0', '1', 1001, to_char(sysdate(), 'YYYYMMDD'),"
                  " '07:50:00', 1001, to_char(sysdate(), 'YYYYMMDD'), '08:10:00', 3001);"
                  " insert into YF_KSJYMX (JYLSH0, JYDH00, YPNM00, YPMC00, YPGG00, DW0000, ZHL000, GJDJ00, LSDJ00,"
                  " JCSL00, SYJCSL, SCPH00, YPSXRQ) values (7915, 7905, 1002, '注射用头孢呋辛钠', '0.75g', '盒', 10,"
                  " 70.00, 85.00, 3, 30, 'T2401', '20270228');"
                  " insert into YF_KSJY00 (JYDH00, YFBMBH, BQBMBH, JYLXBH, JYZT00, CZY000, CZRQ00, CZSJ00, QRR000,"
                  " QRRQ00, QRSJ00, QYR000) values (7906, 402, 302, '0', '1', 1011, to_char(sysdate(), 'YYYYMMDD'),"
                  " '07:50:00', 1011, to_char(sysdate(), 'YYYYMMDD'), '08:10:00', 3001);"
                  " insert into YF_KSJYMX (JYLSH0, JYDH00, YPNM00, YPMC00, YPGG00, DW0000, ZHL000, GJDJ00, LSDJ00,"
                  " JCSL00, SYJCSL, SCPH00, YPSXRQ) values (7916, 7906, 1002, '注射用头孢呋辛钠', '0.75g', '盒', 10,"
                  " 70.00, 85.00, 3, 30, 'T2401', '20270228');"_s,
            u"update YF_KSJY00 set QYR000 = 3001 where JYDH00 = 7902; call SP_YF_JSKSJY('7902', 402, 1011)"_s,
            {kPharmacy402, kWard301, kStranger401, kStore501},
            {{u"YF_KSJY00"_s, u"JYDH00 in (7901, 7902)"_s}, {u"YF_KSJYMX"_s, u"JYDH00 in (7901, 7902)"_s}}, {}, {}, {},
            25, kDeposits, kDepositsHold},
        // Department 201's loan turned into a stock-out of its rest, and that stock-out confirmed after.
        {u"SP_YF_JYDZCKD"_s, StockFor(402, u"select distinct YPNM00 from YF_YPCKMX where CKDH00 = '0000008701'"_s),
            u"do $$ declare d varchar; f numeric; t varchar; x varchar; begin"
            " call SP_YF_JYDZCKD('0000008701', '0', '', 1011, 402, 'N', d, f, t, x);"
            " if f is distinct from 1 then raise exception '%', coalesce(t, 'refused'); end if; end $$"_s,
            {kPharmacy402, kStranger401, kStore501},
            {{u"YF_YPCKD0"_s, u"CKDH00 = '0000008701'"_s}, {u"YF_YPCKMX"_s, u"CKDH00 = '0000008701'"_s}}, {},
            {ConversionConfirmed(u"0000008701"_s)}},
        // The rests of department 201's loans turned into one stock-out at the summary.
        {u"SP_YF_JYHZZCKD"_s, StockFor(402, u"select distinct YPNM00 from YF_YPCKMX where CKDH00 = '0000008701'"_s),
            u"do $$ declare d varchar; f numeric; t varchar; x varchar; begin"
            " call SP_YF_JYHZZCKD(402, 201, '01', '8701,8702', 1011, d, f, t, x);"
            " if f is distinct from 1 then raise exception '%', coalesce(t, 'refused'); end if; end $$"_s,
            {kPharmacy402, kStranger401, kStore501},
            {{u"YF_YPCKD0"_s, u"CKDH00 = '0000008701'"_s}, {u"YF_YPCKMX"_s, u"CKDH00 = '0000008701'"_s}}},

        // A box of 刘一's prescription returned for review after the fixture's returns, then reviewed and its card
        // part handed to the charge desk, or its card record dropped.
        {u"SP_YF_MZCFTY_reviewed"_s, CardReturned(), u"call SP_YF_MZCFTY('0000000001', 1001, null, null, '1', 401)"_s,
            {kPharmacy401, kStranger402, kStore501},
            ReturnsOfFirst({{u"YF_MZTYTF"_s, u"BRID00 = 50001"_s}, {u"SF_DJZFFS"_s, u"BRID00 = 50001"_s}}), {},
            {kReviewHanded, kReviewForgotten}},
        // That return withdrawn before its review; withdrawn again, the reviewed one before it is not.
        {
            u"SP_YF_MZCFCXTY"_s,
            CardReturned() + u"call SP_YF_MZCFTY('0000000001', 1001, null, null, '1', 401);"_s,
            kLatestReturnWithdrawn,
            {kPharmacy401, kStranger402, kStore501},
            ReturnsOfFirst({{u"SF_DJZFFS"_s, u"BRID00 = 50001"_s}}),
        },
        // Department 102's collection of its charged prescription 0000005301 at the outpatient pharmacy.
        {u"SP_YF_KSLYCFFY"_s, StockFor(401, u"select distinct YPNM00 from YF_MZCFMX where CFLSH0 = '0000005301'"_s),
            u"call SP_YF_KSLYCFFY('', ',0000005301,', 401, 102, 1001, '0', -1, null)"_s,
            {kPharmacy401, kStranger402, kDepartment101},
            {{u"YF_MZCF00"_s, u"CFLSH0 = '0000005301'"_s, kHeader + kCollected},
                {u"YF_MZCFMX"_s, u"CFLSH0 = '0000005301'"_s, kSaleLine}},
            {}, {}, {u"call SP_YF_KSLYCFFY('', ',0000005301,', 401, 102, 1001, '0', -1, null)"_s}},
        // An unpaid service order of 6.50 of 刘一 charged to his account, then carried out; charged again, nothing.
        {u"SP_YJ_YWSF00_NEW"_s,
            u"update SF_BRZHXX set XJYE00 = 100 where BRID00 = 50001 and JFLBID = '1';"
            " insert into YJ_YW0000 (YJDJH0, BRID00, XMZT00, ZXSL00, SFDJH0, MZZYBZ) values (991, 50001, 1, 0, null, "
            "'0');"
            " insert into YJ_YWJJ00 (YJDJH0, ZFJE00) values (991, 6.50);"_s,
            TextFlagged(u"SP_YJ_YWSF00_NEW(991, 401, 1001, 'N', f, t, x)"_s), {kPharmacy401, kStranger402, kStore501},
            {{u"YJ_YW0000"_s, u"YJDJH0 = 991"_s}, {u"YJ_YWJJ00"_s, u"YJDJH0 = 991"_s},
                {u"SF_BRZHXX"_s, u"BRID00 = 50001"_s}},
            {}, {u"call SP_YJ_YWZX00(991, null, 1, 0, 'YF01', 401)"_s},
            {TextFlagged(u"SP_YJ_YWSF00_NEW(991, 401, 1001, 'N', f, t, x)"_s)},
            // The order, its price and the account are the routines' alone: no write gets through.
            0},
        // The pharmacy service fee of 杨三's order 1 on his stay; charged again, nothing more.
        {u"SP_YF_ZYYSFWF"_s, {}, TextFlagged(u"SP_YF_ZYYSFWF('1', 402, 1011, 402, 'N', f, t, x)"_s),
            {kPharmacy402, kWard301, kStranger401, kStore501},
            {{u"BQ_YPYZ00"_s, u"YZID00 = 1"_s}, {u"ZY_FYMX00"_s, u"ZYID00 = 70001"_s}}, {}, {},
            {TextFlagged(u"SP_YF_ZYYSFWF('1', 402, 1011, 402, 'N', f, t, x)"_s)}},
        // The decoction fee of order 9802 (three doses) charged again after its refund; charged again, nothing
        // more. The order has an open request line besides its dispensed one: the ward may move it to another stay.
        {u"SP_YF_ZYDJSTF"_s,
            OpenRequestCopy(9802, 99000619) + TextFlagged(u"SP_YF_ZYDJSTF('2', '9802', null, 1011, 402, 'N', f, t)"_s)
                + u";"_s,
            TextFlagged(u"SP_YF_ZYDJSTF('1', '9802', null, 1011, 402, 'N', f, t)"_s),
            {kPharmacy402, kWard301, kStranger401, kStore501},
            {{u"YF_YZYPSQ"_s, u"YZID00 = 9802"_s, kRequestLine + QStringList {u"YZID00"_s, u"ZYTS00"_s, u"ZYDJS0"_s}},
                {u"ZY_FYMX00"_s, u"ZYID00 = 70001"_s}},
            {}, {}, {TextFlagged(u"SP_YF_ZYDJSTF('1', '9802', null, 1011, 402, 'N', f, t)"_s)}},
        // The decoction fee of order 9802 charged through its routine (after the demo's charge is refunded), then
        // refunded: what it charged comes back once; refunded again, nothing more. Another stay (70003) holds a
        // decoction fee line of an order of its own under the same number: the refund is its own stay's.
        {u"SP_YF_ZYDJSTF_refund"_s,
            TextFlagged(u"SP_YF_ZYDJSTF('2', '9802', null, 1011, 402, 'N', f, t)"_s) + u";"_s
                + TextFlagged(u"SP_YF_ZYDJSTF('1', '9802', null, 1011, 402, 'N', f, t)"_s)
                + u"; insert into ZY_FYMX00 (DJH000, DJID00, ZYID00, XMBH00, XMMC00, HJJE00, CZYXM0, CXBZ00)"
                  " values ('DJF9802', 9802, 70003, '9801', '代煎费', 4.00, '赵药师', 'Z');"
                  " update ZY_BRZHXX set ZFY000 = ZFY000 + 4.00 where ZYID00 = 70003;"_s,
            TextFlagged(u"SP_YF_ZYDJSTF('2', '9802', null, 1011, 402, 'N', f, t)"_s),
            {kPharmacy402, kWard301, kStranger401, kStore501},
            {{u"YF_YZYPSQ"_s, u"YZID00 = 9802"_s, kRequestLine + QStringList {u"YZID00"_s, u"ZYTS00"_s, u"ZYDJS0"_s}},
                {u"ZY_FYMX00"_s, u"ZYID00 = 70001"_s}},
            {}, {}, {TextFlagged(u"SP_YF_ZYDJSTF('2', '9802', null, 1011, 402, 'N', f, t)"_s)}},
        // Ward 301's marked oral requests of 杨三 dispensed at the inpatient pharmacy in one run: one billed, one
        // written again unbilled (the run charges it at what the ward's line says); run again, nothing more.
        {u"SP_YF_BQYZFY"_s,
            u"update YF_YZYPSQ set FYBZ00 = '1' where YPQLPC = 1;"_s + OpenRequestCopy(1, 99000618)
                + StockFor(402, u"select distinct YPNM00 from YF_YZYPSQ where YPQLPC = 1"_s),
            u"do $$ declare d varchar; m varchar; begin"
            " call SP_YF_BQYZFY('', 402, 301, 0, '', '1', 1011, -1, d, m); end $$"_s,
            {kPharmacy402, kWard301, kStranger401, kStore501},
            {{u"YF_YZYPSQ"_s, u"YPQLPC in (1, 99000618)"_s, kRequestLine + QStringList {u"FYBZ00"_s, u"ZHL000"_s}},
                {u"ZY_FYMX00"_s, u"ZYID00 = 70001"_s}},
            {}, {},
            {u"do $$ declare d varchar; m varchar; begin"
             " call SP_YF_BQYZFY('', 402, 301, 0, '', '1', 1011, -1, d, m); end $$"_s}},

        // 401's loss 0000000001 (a box of 1001) confirmed, then reversed; its entered stock-out 0000000003 to the store
        // booked nothing, so its reversal after takes nothing back.
        {u"SP_YF_CKPCCX"_s,
            StockFor(401, u"select distinct YPNM00 from YF_YPCKMX where CKDH00 in ('0000000001', '0000000003')"_s)
                + Flagged(u"SP_YF_YPCKD0_AUDIT('0000000001', null, null, 1001, 401, 'N', f, t, x)"_s) + u";"_s,
            Reversed(u"CKPCCX"_s, u"0000000001"_s), {kPharmacy401, kStranger402, kStore501},
            {{u"YF_YPCKD0"_s, u"CKDH00 in ('0000000001', '0000000003')"_s},
                {u"YF_YPCKMX"_s, u"CKDH00 in ('0000000001', '0000000003')"_s}},
            {}, {}, {Reversed(u"CKPCCX"_s, u"0000000003"_s)}},
        // 401's stock-in 0000008401 (a box back from 201) confirmed, then reversed; its entered stock-in 0000000001
        // booked nothing, so its reversal after takes nothing out.
        {u"SP_YF_RKPCCX"_s,
            Flagged(u"SP_YF_YPRKD0_AUDIT('0000008401', null, null, 1001, 401, 'N', f, t, x)"_s) + u";"_s,
            Reversed(u"RKPCCX"_s, u"0000008401"_s), {kPharmacy401, kStranger402, kStore501},
            {{u"YF_YPRKD0"_s, u"RKDH00 in ('0000008401', '0000000001')"_s},
                {u"YF_YPRKMX"_s, u"RKDH00 in ('0000008401', '0000000001')"_s}},
            {}, {}, {Reversed(u"RKPCCX"_s, u"0000000001"_s)}},
        // 401's return of a box of the patent granules to the store reviewed: it leaves the pharmacy.
        {u"SP_YF_YPTKCKQR"_s, StockFor(401, u"select 1101 YPNM00"_s),
            Flagged(u"SP_YF_YPTKCKQR('0000009401', 1001, 401, f, t)"_s), {kPharmacy401, kStoreOwn501, kStranger402},
            {{u"YK_YPRKD0"_s, u"RKDH00 = '0000009401'"_s}, {u"YK_YPRKMX"_s, u"RKDH00 = '0000009401'"_s},
                {u"YF_YPCKD0"_s, u"CKLXBH = '05' and YFBMBH = 401"_s}}},
        // A write-off of two vials of the trial drug at 401, reviewed by the store: it leaves the pharmacy once. A
        // second header of the store stands beside it, its number the same but a trailing blank.
        {u"SP_YF_YPTKCKQR_ZF"_s,
            StockFor(401, u"select 1002 YPNM00"_s)
                + u"insert into YK_YPRKD0 (RKDH00, YKBMBH, GHDWNM, RKLXBH, RKZT00, CZYBH0, JHRQ00, JHSJ00, XMID00,"
                  " GCBZID, QRRBH0) values ('WO00000001', 501, 401, '06', '3', 1001, to_char(sysdate(), 'YYYYMMDD'),"
                  " '08:00:00', 7101, 7101, 1001);"
                  " insert into YF_CFHSMX (HSID00, CFLSH0, BZMXID, XMID00, YPID00, MXYPBM, MXYPMC, HSSL00, HSDW00,"
                  " HSSL01, HSDW01, BZ0000) values (nextval('SQ_YF_CFHSMX_HSID00'), 'WO00000001', 7101, 7101, 7101,"
                  " 'X0002', '注射用头孢呋辛钠', 0, '盒', 2, '支', '退库作废');"
                  " insert into YK_YPRKD0 (RKDH00, YKBMBH, GHDWNM, RKLXBH, RKZT00, CZYBH0, JHRQ00, JHSJ00, XMID00,"
                  " GCBZID, QRRBH0) select 'WO00000001 ', YKBMBH, GHDWNM, RKLXBH, RKZT00, CZYBH0, JHRQ00, JHSJ00,"
                  " XMID00, GCBZID, QRRBH0 from YK_YPRKD0 where RKDH00 = 'WO00000001';"_s,
            u"call SP_YF_YPTKCKQR_ZF('WO00000001', 1001, 401)"_s, {kPharmacy401, kStoreOwn501, kStranger402},
            {{u"YK_YPRKD0"_s, u"RKDH00 = 'WO00000001'"_s}, {u"YF_CFHSMX"_s, u"CFLSH0 = 'WO00000001'"_s},
                {u"YF_KYYPKC"_s, u"YFBMBH = 401"_s}},
            {}, {},
            // The fixture's second header, whose number differs by a blank, reviewed after: another document,
            // which takes none of the write-off's packages.
            {u"call SP_YF_YPTKCKQR_ZF('WO00000001 ', 1001, 401)"_s}},

        // 刘一's TCM fee of his registration 60001, added and paid from his account, cancelled: the money comes back
        // once.
        {u"SP_YS_JCSQWH_SF"_s,
            u"update SF_BRZHXX set XJYE00 = 100 where BRID00 = 50001 and JFLBID = '1';"_s + TcmFee(2, true) + u";"_s,
            TcmFee(3), {kPharmacy401, kStranger402, kStore501},
            {{u"YJ_YW0000"_s, u"ZYGHID = 60001"_s},
                {u"YJ_YWJJ00"_s, u"YJDJH0 in (select YJDJH0 from YJ_YW0000 where ZYGHID = 60001)"_s},
                {u"SF_BRZHXX"_s, u"BRID00 = 50001"_s}, {u"SF_BRXXB0"_s, u"GHID00 = 60001"_s}},
            {}, {}, {},
            // The orders, their prices, the registration and the account are the routines' alone.
            0},
    });
    return routines;
}

} // namespace adversary
