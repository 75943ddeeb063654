// The books' rules that tie money, rests and documents to what was booked: after an honest booking they hold, and a
// breach planted on top of it (as the owner, past every guard) is named by its rule.

#include "Books.h"
#include "Database.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Stock enough at 401 for prescription 0000000001 of 刘一, his account able to pay.
const Sql kOutpatientStock
    = "update SF_BRZHXX set XJYE00 = 100000 where BRID00 = 50001;"
      " do $$ declare r record; begin for r in select distinct YPNM00 from YF_MZCFMX where CFLSH0 = '0000000001'"
      " loop call SP_YF_KCBD00(401, r.YPNM00, 100000, null, 'P', 'FIXTURE', null, 0, 'books'); end loop; end $$;"_sql;

// Prescription 0000000001 dispensed, one unit of each line to come back.
const Sql kDispensed = "call SP_YF_MZCFCL('0000000001', '2', 401, 1001, 0);"
                       " update YF_MZCFMX set BCCXSL = 1 where CFLSH0 = '0000000001';"_sql;

// The quantity returned is not an argument: the return takes it from BCCXSL, which kDispensed sets
// to 1 on each line and kDispensedAtFourDecimals sets to all that was dispensed, YPZSL0. One of
// them therefore runs first. The text has no closing semicolon, so whatever is joined behind it
// must bring its own.
const Sql kReturn = "call SP_YF_MZCFTY('0000000001', 1001, null, null, '0', 401)"_sql;

// The return's refund document.
const Sql kRefund = "(select DJH000 from YF_MZCF00 where BCCFH0 = '0000000001')"_sql;

// Stock enough at 401 for its loss 0000000001 (a box of 1001, batch A2401), and the loss confirmed.
const Sql kLossStock = "call SP_YF_KCBD00(401, 1001, 240, null, 'P', 'FIXTURE', null, 0, 'books')"_sql;
// The routine reports its outcome in f instead of raising, so the block turns it into an error
// with the routine's own text. The test is "is distinct from 1" and not "<> 1" because a null f
// would make "<> 1" null and let a refusal pass unseen. Needs the 240 units (10 boxes of 24) of
// kLossStock, and a semicolon between the two texts.
const Sql kLossConfirmed = "do $$ declare f numeric; t varchar; x varchar; begin"
                           " call SP_YF_YPCKD0_AUDIT('0000000001', null, null, 1001, 401, 'N', f, t, x);"
                           " if f is distinct from 1 then raise exception '%', t; end if; end $$"_sql;

// The loan line 8703 of 402's entered borrowing slip 0000008702 marked '-' and the slip confirmed: it lent nothing.
const Sql kUnlentLoan = "call SP_YF_KCBD00(402, 1001, 240, null, 'P', 'FIXTURE', null, 0, 'books');"
                        " update YF_YPCKMX set CXBZ00 = '-' where YPCKPC = 8703;"
                        " do $$ declare f numeric; t varchar; x varchar; begin"
                        " call SP_YF_YPCKD0_AUDIT('0000008702', null, null, 1011, 402, 'N', f, t, x);"
                        " if f is distinct from 1 then raise exception '%', t; end if; end $$"_sql;

// 刘一's TCM fee order 925201 of his registration 60001, 20.00 charged to his account; its cancel.
const Sql kFeeCharged
    = "update SF_BRZHXX set XJYE00 = 100 where BRID00 = 50001 and JFLBID = '1';"
      " insert into YJ_YW0000 (YJDJH0, BRID00, ZYGHID, MZZYBZ, FJDJBZ, ZLXMID, YJKSBH, KDKSBH, KDYS00, XMZT00, SL0000,"
      " ZXSL00, ZFJE00, SFDJH0, KDRQ00, KDSJ00) values (925201, 50001, 60001, '0', '0', 9101, 401, 101, 2001, 0, 1, 0,"
      " 20, null, '20261201', '08:00:00');"
      " insert into YJ_YWJJ00 (YJDJH0, XH0000, XMBH00, DJ0000, SL0000, JE0000, ZFJE00)"
      " values (925201, 1, '9101', 20, 1, 20, 20);"
      " select yf_charge_service_order(925201)"_sql;
// The arguments repeat what kFeeCharged wrote for the order: registration 60001, patient 50001,
// doctor 2001, departments 101 and 401, item 9101. A change to one of these ids there has to be
// made here too. After this cancel 20 of the 20 charged is given back, so kSecondReversal with its
// own -20 brings the reversals to 40.
const Sql kFeeCancelled = "call SP_YS_JCSQWH_SF(925201, 60001, null, null, null, '0', 50001, 'N', 2001, 101, 401, 1,"
                          " null, 3, 9101, 1001, null, 'N')"_sql;
// A second charged reversal of order 925201, as a cancel that read its order before the first one's reversal.
const Sql kSecondReversal
    = "insert into YJ_YW0000 (YJDJH0, BRID00, ZYGHID, MZZYBZ, FJDJBZ, ZLXMID, XMZT00, SL0000, ZXSL00, ZFJE00, CXDJH0,"
      " SFDJH0) values (925202, 50001, 60001, '0', '0', 9101, 0, -1, 0, -20, 925201, 925202);"
      " insert into YJ_YWJJ00 (YJDJH0, XH0000, XMBH00, DJ0000, SL0000, JE0000, ZFJE00)"
      " values (925202, 1, '9101', 20, -1, -20, -20)"_sql;

// Prescription 0000000001 dispensed at 401, each line's own share a fraction of a cent below what it was, and
// every unit of it to come back.
const Sql kDispensedAtFourDecimals = "call SP_YF_MZCFCL('0000000001', '2', 401, 1001, 0);"
                                     " update YF_MZCFMX set ZFJE00 = ZFJE00 - 0.0044, BCCXSL = YPZSL0"
                                     " where CFLSH0 = '0000000001';"_sql;

// 402's count sheet 99003: a box of amoxicillin (24 doses) less than the books, stock enough to lose it.
const Sql kCountSheet
    = "insert into YF_YPPD00 (YPPDPC, YFBMBH, JBRBH0, PDRQ00, PDSJ00, PDFS00, PDZT00, SFQR00, SFTZYW) values"
      " (99003, 402, 1011, '20261201', '08:00:00', '1', '2', 'N', 'N');"
      " insert into YF_YPPDMX (PDMXID, YPPDPC, YPNM00, YPMC00, PDDW00, PDDJ00, GJJ000, ZHL000, JLZHL0, SJSL00,"
      " JLSJSL, ZMJLSL, YKSL00) values (99000610, 99003, 1001, '阿莫西林胶囊', '盒', 12, 10, 24, 1, 9, 0, 240, -24);"
      " call SP_YF_KCBD00(402, 1001, 240, null, 'P', 'FIXTURE', null, 0, 'books');"
      " call SP_YF_KCBD00(401, 1001, 240, null, 'P', 'FIXTURE', null, 0, 'books')"_sql;
// Books the sheet's difference at 402: 9 boxes counted against 10 in the books is -1 box, times 24
// is -24 units. kCountSheet also stocks 401, which the sheet does not name, so that the planted
// booking of -24 there has stock to take. A result other than 1, null included, is raised as an
// error.
const Sql kCountConfirmed = "do $$ declare f numeric; t varchar; x varchar; begin"
                            " call SP_YF_YPPDQR(99003, 1011, 402, 'N', f, t, x, 'N');"
                            " if f is distinct from 1 then raise exception '%', t; end if; end $$"_sql;

// A second reversal RV00000001 of line 1 of 401's loss 0000000001 (a box of 1001), booked at the pharmacy the
// setting books.pharmacy names, stock and ledger together (a reversal kind books only through its routine).
const Sql kReversalAt
    = "insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00)"
      " select 'RV00000001', current_setting('books.pharmacy')::numeric, CKBMBH, CKLXBH, CZY000, '1', SRRQ00,"
      " SRSJ00 from YF_YPCKD0 where CKDH00 = '0000000001';"
      " insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, GJDJ00, LSDJ00, CXBZ00,"
      " CXCKPC) select 99000701, 'RV00000001', YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, -CKSL00, GJDJ00, LSDJ00, '-',"
      " YPCKPC from YF_YPCKMX where CKDH00 = '0000000001' and YPCKPC = 1;"
      " call SP_YF_KCBD00(current_setting('books.pharmacy')::numeric, 1001, 24, null, 'P', 'RV00000001', 99000701,"
      " 1001, 'planted');"
      " update YF_YPMXZ0 set RCLXBH = 'CKCX' where DJH000 = 'RV00000001';"
      " update YF_DJPCMX set DJLX00 = 'CKCX' where DJH000 = 'RV00000001'"_sql;
// Goes in front of kReversalAt, which reads the setting with current_setting and fails if it was
// never set. The third argument false keeps the value for the session and not just for the
// transaction. At 401 the place is right and the quantity is the breach: an honest reversal took
// back 24, the planted one another 24, so 48 stand against 24 booked.
const Sql kAt401 = "select set_config('books.pharmacy', '401', false);"_sql;
// Here the quantity is right and the place is the breach: with no honest reversal before it, the
// 24 units taken back equal the 24 booked, but all 24 of them lie at 402 while the loss was booked
// at 401.
const Sql kAt402 = "select set_config('books.pharmacy', '402', false);"_sql;

// 401's price change PT00000001 of amoxicillin, a box from 12.00 to 13.00, entered with 20 boxes in stock.
const Sql kPriceChange
    = "insert into YK_YPTJ00 (YPTJPC, YKBMBH, CZYBH0, TJRQ00, TJSJ00, SFQR00)"
      " values ('PT00000001', 401, 1001, '20261201', '08:00:00', 'N');"
      " insert into YK_YPTJMX (TJMXPC, YPTJPC, YXBMBH, YPNM00, YPMC00, YPGG00, TJDW00, ZHL000, ZMKC00, SJKC00, KL0000,"
      " YPFDJ0, XPFDJ0, GJPJDJ, YLSDJ0, XLSDJ0) values (nextval('SQ_YK_YPTJMX_TJMXPC'), 'PT00000001', 0, 1001,"
      " '阿莫西林胶囊', '0.25g*24粒', '盒', 24, 20, 20, 1, 10, 10, 10, 12, 13)"_sql;

// The decoction fee of order 9802 of stay 70001 (6.00 for three doses) refunded by 402.
const Sql kDecoctionRefunded = "do $$ declare f varchar; t varchar; begin"
                               " call SP_YF_ZYDJSTF('2', '9802', null, 1011, 402, 'N', f, t);"
                               " if f is distinct from '1' then raise exception '%', t; end if; end $$"_sql;

// A decoction fee line of order 9802 on the stay books.stay names, of the amount books.amount names, and the
// stay's costs moved with it.
const Sql kFeeLine = "insert into ZY_FYMX00 (DJH000, DJID00, ZYID00, XMBH00, XMMC00, HJJE00, CZYXM0, CXBZ00)"
                     " values ('PLANTED', 9802, current_setting('books.stay')::numeric, '9801', 'planted',"
                     " current_setting('books.amount')::numeric, 'planted', '-');"
                     " update ZY_BRZHXX set ZFY000 = ZFY000 + current_setting('books.amount')::numeric"
                     " where ZYID00 = current_setting('books.stay')::numeric"_sql;

// Ward 301's return of a unit of request line 8802 (of stay 70003, given an account: a refund to a stay needs
// one), made and executed at 402.
const Sql kWardReturnMade
    = "insert into ZY_BRZHXX (ZYID00, BRID00) values (70003, 50005) on conflict (ZYID00) do nothing;"
      " update YF_YZYPSQ set BCCXSL = 1 where YPQLPC = 8802;"
      " call SP_YF_YZYPSQ_CXCZ(8802, null, 1011, 402, '病区退药', 'N');"
      " update YF_YZYPSQ set YPQLPC = 99000616 where CXPCID = 8802 and CXBZ00 = '-'"
      " and QLZT00 = '0'"_sql;
// Row 99000616 exists only after kWardReturnMade, which makes the return row under a number drawn
// by the database and then renumbers it. The fixed number lets this call, the planted changes and
// the expected rule texts name the row.
const Sql kWardReturned = "call SP_YF_ZYBRTY_JP('99000616', 1011, 1011, 402, 'N')"_sql;

// The give-back GB00000001 of one box of loan line 8701 (402's slip 0000008701 lent 2 boxes of 1001 to
// department 201 and has them out), its stock-in line written as a window writes it: an entry does not count the
// rest down.
const Sql kGiveBackEntered
    = "insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000, RKRQ00, RKSJ00)"
      " values ('GB00000001', 402, 201, '11', '0', 1011, '20261201', '08:00:00');"
      " insert into YF_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, YPGG00, RKSL00, RKDW00, ZHL000, GJDJ00, LSDJ00,"
      " SCPH00, YPSXRQ, KSJYDH, YKRKPC, YPCKPC, CXBZ00) values (nextval('SQ_YF_YPRKMX_YPRKPC'), 'GB00000001',"
      " 1001, '阿莫西林胶囊', '0.25g*24粒', 1, '盒', 24, 10, 12, 'A2401', '20270228', '0000008701', 1, 8701, 'Z')"_sql;

// 401's loss 0000000001 (a box of 1001) made a transfer to 402 and confirmed: its receipt at 402 waits.
const Sql kTransferSent = "update YF_YPCKD0 set CKLXBH = '11', CKBMBH = 402 where CKDH00 = '0000000001';"_sql
    + kLossStock + ";"_sql + kLossConfirmed;

// The receipt of the source the setting books.source names (a give-back: the give-back itself) confirmed at
// books.pharmacy by its operator books.staff (each text sets them: the settings go with the connection).
const Sql kReceiptConfirmed
    = "do $$ declare n varchar; f numeric; t varchar; x varchar; begin"
      " select RKDH00 into strict n from YF_YPRKD0 where YPQLDH = current_setting('books.source')"
      " or RKLXBH = '11' and RKDH00 = current_setting('books.source');"
      " call SP_YF_YPRKD0_AUDIT(n, null, null, current_setting('books.staff')::numeric,"
      " current_setting('books.pharmacy')::numeric, 'N', f, t, x);"
      " if f is distinct from 1 then raise exception '%', t; end if; end $$"_sql;

// That receipt reversed by its receiver alone, as its reversal does once it no longer asks whether the stock-in is
// the receiving half of a pair.
const Sql kReceiptReversedAlone
    = "create or replace function yf_stock_in_of_pair(P_YPQLDH varchar, P_RKLXBH varchar) returns boolean"
      " language sql immutable as $f$ select false $f$;"
      " do $$ declare n varchar; l varchar; o varchar; begin"
      " select RKDH00 into strict n from YF_YPRKD0 where YPQLDH = current_setting('books.source')"
      " or RKLXBH = '11' and RKDH00 = current_setting('books.source');"
      " select string_agg(YPRKPC || '*', '' order by YPRKPC) into l from YF_YPRKMX where RKDH00 = n;"
      " call SP_YF_RKPCCX(n, l, 0, current_setting('books.staff')::numeric, o,"
      " current_setting('books.pharmacy')::numeric); end $$"_sql;
// Stands before both kReceiptConfirmed and kReceiptReversedAlone, which read these three settings.
// The source is the stock-out's number; the receipt's own number is looked up through YPQLDH, and
// "into strict" raises an error unless exactly one receipt matches. The receiver is 402 with its
// operator 1011, not the sending 401.
const Sql kAtTransferReceipt
    = "select set_config('books.source', '0000000001', false),"
      " set_config('books.pharmacy', '402', false), set_config('books.staff', '1011', false);"_sql;
// A give-back is its own source: it is found by the second half of the lookup, type '11' with
// RKDH00 equal to the setting, and not through YPQLDH. One box of 24 is taken in and then taken
// back by 402 alone, which gives the expected 24 for the receiver against 0 for the sender.
const Sql kAtGiveBack = "select set_config('books.source', 'GB00000001', false),"
                        " set_config('books.pharmacy', '402', false), set_config('books.staff', '1011', false);"_sql;
// The delivery goes the other way from the transfer: 401 receives, so its pharmacy and operator
// 1001 are set. The receipt must exist by then, which is why the rows that use it call
// SP_YF_YPSLRKQR for 0000006601 in their fixture, before the lookup by YPQLDH.
const Sql kAtDeliveryReceipt
    = "select set_config('books.source', '0000006601', false),"
      " set_config('books.pharmacy', '401', false), set_config('books.staff', '1001', false);"_sql;

// 黄四's line 6301 of inpatient prescription 0000006301: 3 bags at 0.335 (charged 1.01), dispensed at 402, one bag
// given back at once, and one more entered to come back.
const Sql kInpatientPart
    = "update YF_ZYCFMX set YPZSL0 = 3, LSDJ00 = 0.335 where CFID00 = 6301;"
      " call SP_YF_KCBD00(402, 1101, 100, null, 'P', 'FIXTURE', null, 0, 'books');"
      " call SP_YF_ZYCFCL('0000006301', '2', 402, 1011, 0);"
      " update YF_ZYCFMX set BCCXSL = 1 where CFID00 = 6301;"
      " do $$ declare r varchar; begin call SP_YF_ZYCFTY('0000006301', 1011, 1011, r, '0', 402); end $$;"
      " update YF_ZYCFMX set BCCXSL = 1 where CFID00 = 6301"_sql;
// Returns the second of three bags; the fixture has returned the first and set BCCXSL to 1 again.
// The line charged 1.01 for 3 bags, so two bags are due 1.01 * 2 / 3 = 0.67 together. Rounding
// each bag on its own would give 0.34 + 0.34 = 0.68, which is the cent the planted change adds.
const Sql kInpatientPartReturned
    = "do $$ declare r varchar; begin call SP_YF_ZYCFTY('0000006301', 1011, 1011, r, '0', 402); end $$"_sql;

// Ward 301's oral request line 99000618 of 杨三 at 402: line 1 written again unbilled and marked, stock for it.
const Sql kWardRequestUnbilled
    = "create temp table q as select * from YF_YZYPSQ where YPQLPC = 1;"
      " update q set YPQLPC = 99000618, QLZT00 = '0', FYBZ00 = '1', HJJE00 = null, ZFJE00 = null, DJH000 = null,"
      " CKDH00 = null, JZRQ00 = null, JZSJ00 = null;"
      " insert into YF_YZYPSQ select * from q; drop table q;"
      " call SP_YF_KCBD00(402, 1001, 1000, null, 'P', 'FIXTURE', null, 0, 'books')"_sql;
const Sql kWardRun = "do $$ declare d varchar; m varchar; begin"
                     " call SP_YF_BQYZFY('', 402, 301, 0, '', '1', 1011, -1, d, m); end $$"_sql;

// One breach as a table row, run in the order of its fields: fixture, mark, booking, planted. The
// texts are joined as plain SQL, so a semicolon has to stand between two statements:
// kOutpatientStock and kDispensed bring their own at the end, while kLossStock, kLossConfirmed and
// kReturn do not, and rows that continue after those add one.
struct RuleCase
{
    // Handed to SCOPED_TRACE, so a failure inside the loop says which row it belongs to; the rows
    // share one test and one set of source lines.
    const char* what;
    // What happens here is the starting point and not judged as a movement: stock put in under
    // 'FIXTURE', an account topped up, or a dispensing whose return is the booking under test.
    // Moving a statement from here to the booking changes what the rule compares with.
    Sql fixture; // before the mark
    // Left empty where the breach needs nothing booked first (an account raised by 10 out of
    // nowhere) or where it stands in place of the booking, such as a loss or a count set to
    // confirmed by a plain update. The two assertions on honest books are then skipped.
    Sql booking; // the honest booking: the books hold after it
    // Runs after the mark and after the booking, on the same database, and is present in every
    // row. It changes as little as the breach needs, and often moves the matching total along:
    // kFeeLine changes the stay's costs with its fee line, so that the row shows the rule on fees
    // and not merely a total out of step.
    Sql planted; // the breach on top of it
    // Compared with startsWith, so a text may stop where generated numbers begin ("slip ", "batch
    // ", "loan line"). Where the numbers follow from the fixture they are written out, which also
    // checks the rule's arithmetic and not just that it fired.
    QString rule; // the start of the line that names it
};

// A rule has to pass two checks here: it stays silent on the honest booking and speaks on the
// breach. Without the first, a rule that complains about everything would pass; without the
// second, one that never complains would. A new rule is covered by adding a row.
TEST(BooksRules, APlantedBreachIsNamedByItsRuleAndTheHonestBookingHolds)
{
    // The opening shared by the rows about money given back, to which each adds the patient, stay
    // or card refund it expects. The row on a decoction fee refunded to another stay spells the
    // same sentence out in full, so a rewording of the rule has to be made in both places.
    const QString refunds = u"an account rises only by what a return or a cancelled fee brought back, at its price: "_s;
    // How some expected numbers arise. Decoction fee: 6 charged; a refund of 6 and a planted 6
    // make 12 refunded, standing at -6, while a planted 4 alone leaves 2. Ward return: a unit
    // worth 0.5, its refund halved, gives 0.25. Service fee: 20 charged, 20 cancelled, 20 planted,
    // so 40 back; the row that also raises the account by 20 expects the refund rule instead,
    // "refunded 40, back worth 20". Transfer: one box of 24 sent, its receipt closed without
    // confirmation, so 24 sent and 0 taken in, waiting or back.
    const RuleCase cases[] = {
        {"a return refunding twice what came back", kOutpatientStock + kDispensed, kReturn,
            "update SF_BRFY00 set JE0000 = JE0000 * 2 where DJH000 = "_sql + kRefund, refunds + u"patient 50001"_s},
        {"an account raised without a return", {}, {},
            "update SF_BRZHXX set XJYE00 = XJYE00 + 10 where BRID00 = 50001"_sql, refunds + u"patient 50001"_s},
        {"a card refund above what the return's document gives back to the card", kOutpatientStock + kDispensed,
            kReturn,
            u"insert into YF_MZTYTF (CFLSH0, DJH000, BRID00, JE0000, ZT0000)"
            " select CFLSH0, DJH000, BRID00, 5, '0' from YF_MZCF00 where BCCFH0 = '0000000001'"_sql,
            refunds + u"card refund of return"_s},
        {"a card refund paid taken back",
            kOutpatientStock + kDispensed + kReturn
                + "; insert into YF_MZTYTF (CFLSH0, DJH000, BRID00, JE0000, ZT0000)"
                  " select CFLSH0, DJH000, BRID00, 0.01, '1' from YF_MZCF00 where BCCFH0 = '0000000001'"_sql,
            {}, "delete from YF_MZTYTF where BRID00 = 50001"_sql,
            refunds + u"patient 50001: card refunds already paid"_s},
        {"a stay's fee lines fallen without a return", {}, {},
            "insert into ZY_FYMX00 (DJH000, DJID00, ZYID00, XMBH00, XMMC00, HJJE00, CZYXM0)"
            " values ('PLANTED', 1, 70001, '1001', 'planted', -5, 'planted')"_sql,
            refunds + u"stay 70001"_s},
        {"a line whose share no class of its drug gives", kOutpatientStock,
            "call SP_YF_MZCFCL('0000000001', '2', 401, 1001, 0)"_sql,
            "update YF_MZCFMX set ZFBL00 = 0.5, ZFJE00 = HJJE00 * 0.5 where CFLSH0 = '0000000001'"_sql,
            u"a line's own and insurance share follow its drug's insurance class: prescription 0000000001"_s},
        {"a loan confirmed with less out than it lends",
            "do $$ declare r record; begin for r in select distinct YPNM00 from YF_YPCKMX where CKDH00 = '0000008702'"
            " loop call SP_YF_KCBD00(402, r.YPNM00, 100000, null, 'P', 'FIXTURE', null, 0, 'books'); end loop; end $$"_sql,
            "call SP_YF_YPCKD0_AUDIT('0000008702', null, null, 1011, 402, 'N', null, null, null)"_sql,
            "update YF_YPCKMX set JYSYSL = 0 where CKDH00 = '0000008702'"_sql,
            u"a loan's rest is what it lent less what was given back or converted: loan line"_s},
        {"an account fallen by more than the service fee it charged",
            "update SF_BRZHXX set XJYE00 = 100 where BRID00 = 50001 and JFLBID = '1';"
            " insert into YJ_YW0000 (YJDJH0, BRID00, ZYGHID, MZZYBZ, FJDJBZ, ZLXMID, YJKSBH, KDKSBH, KDYS00, XMZT00,"
            " SFDJH0, KDRQ00, KDSJ00) values (925101, 50001, 60001, '0', '8', 77, 401, 101, 2001, 1, null, '20261201',"
            " '08:00:00');"
            " insert into YJ_YWJJ00 (YJDJH0, XH0000, ZFJE00) values (925101, 1, 3.00)"_sql,
            "select yf_charge_service_order(925101)"_sql,
            "update SF_BRZHXX set XJYE00 = XJYE00 - 3 where BRID00 = 50001 and JFLBID = '1'"_sql,
            u"a balance moves only with its record: patient 50001"_s},
        {"a paid fee cancelled twice", kFeeCharged, kFeeCancelled, kSecondReversal,
            u"a cancelled fee gives back what it was charged, once: order 925201 of patient 50001: charged 20, its"
            " reversals give back 40"_s},
        {"a paid fee cancelled twice, its money given back twice", kFeeCharged, kFeeCancelled,
            kSecondReversal + "; update SF_BRZHXX set XJYE00 = XJYE00 + 20 where BRID00 = 50001 and JFLBID = '1'"_sql,
            refunds + u"patient 50001: refunded 40, back worth 20"_s},
        {"an unpaid fee's cancel that gives money back",
            "update YJ_YW0000 set SFDJH0 = null where YJDJH0 = 1; insert into YJ_YWJJ00 (YJDJH0, XH0000, ZFJE00)"
            " values (1, 1, 50)"_sql,
            {},
            "insert into YJ_YW0000 (YJDJH0, BRID00, XMZT00, SL0000, ZXSL00, CXDJH0, SFDJH0)"
            " values (925203, 50001, 0, -1, 0, 1, 925203);"
            " insert into YJ_YWJJ00 (YJDJH0, XH0000, ZFJE00) values (925203, 1, -50);"
            " update SF_BRZHXX set XJYE00 = XJYE00 + 50 where BRID00 = 50001 and JFLBID = '1'"_sql,
            u"a cancelled fee gives back what it was charged, once: order 1 of patient 50001: charged 0, its reversals"
            " give back 50"_s},
        {"a loss booked twice", kLossStock, kLossConfirmed,
            "select yf_stock_move_batch('YF', 401, 1001, 11, -24, null, 'CK04', 'planted', '0000000001', 1, 1001,"
            " 'planted'); update YF_YPKCXX set YKKCSL = YKKCSL - 24 where YFBMBH = 401 and YPNM00 = 1001"_sql,
            u"every confirmed stock document books its lines once: stock-out 0000000001 line 1 drug 1001 at 401"_s},
        {"a loss confirmed without its booking", kLossStock, {},
            "alter table YF_YPCKD0 disable trigger yf_stock_out_book;"
            " update YF_YPCKD0 set CKZT00 = '1', QRR000 = 1001 where CKDH00 = '0000000001';"
            " alter table YF_YPCKD0 enable trigger yf_stock_out_book"_sql,
            u"every confirmed stock document books its lines once: stock-out 0000000001 line 1 drug 1001 at 401 under"
            " CK04: booked nothing"_s},
        {"a give-back of a loan line its slip never lent", kUnlentLoan, {},
            "insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000, RKRQ00, RKSJ00)"
            " values ('GB00000002', 402, 55555, '11', '1', 1011, '20261201', '08:00:00');"
            " insert into YF_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, YPGG00, RKSL00, RKDW00, ZHL000, GJDJ00, LSDJ00,"
            " YKRKPC, YPCKPC, CXBZ00) values (99000901, 'GB00000002', 1001, '阿莫西林胶囊', '0.25g*24粒', 1, '盒', 24, "
            "10,"
            " 12, 1, 8703, 'Z');"
            " insert into YF_KCBDLX (BDLXBH, BDLXMC) values ('RK11', '借药归还') on conflict (BDLXBH) do nothing;"
            " call SP_YF_KCBD00(402, 1001, 24, null, 'RK11', 'GB00000002', 99000901, 1011, 'planted')"_sql,
            u"a give-back returns at most what its loan lent: loan line 8703: lent nothing"_s},
        {"a ward return row booked and left open", kWardReturnMade,
            "call SP_YF_ZYBRTY_JP('99000616', 1011, 1011, 402, 'N')"_sql,
            "update YF_YZYPSQ set QLZT00 = '0' where YPQLPC = 99000616"_sql,
            u"a booked return row is closed: ward return row 99000616"_s},
        {"a transfer's receipt closed without its confirmation",
            "update YF_YPCKD0 set CKLXBH = '11', CKBMBH = 402 where CKDH00 = '0000000001'"_sql,
            "call SP_YF_YPCKD0_AUDIT('0000000001', null, null, 1001, 401, 'N', null, null, null)"_sql,
            "update YF_YPRKD0 set RKZT00 = '1' where YPQLDH = '0000000001'"_sql,
            u"what was sent is taken in, waits in its receipt or went back: transfer 0000000001 drug 1001: sent 24,"
            " taken in 0, waiting 0, back 0"_s},
        {"a delivery's receipt sent back", "call SP_YF_YPSLRKQR('0000006601', 401, 1001, null)"_sql, {},
            "update YF_YPRKD0 set RKZT00 = '4' where YPQLDH = '0000006601'"_sql,
            u"what was sent is taken in, waits in its receipt or went back: delivery 0000006601 drug 1002"_s},
        {"a transfer booked by its state alone, no receipt made",
            "update YF_YPCKD0 set CKLXBH = '11', CKBMBH = 402 where CKDH00 = '0000000001'"_sql, {},
            "update YF_YPCKD0 set CKZT00 = '1', QRR000 = 1001 where CKDH00 = '0000000001'"_sql,
            u"what was sent is taken in, waits in its receipt or went back: transfer 0000000001 drug 1001"_s},
        {"a return refunding half of what came back", kOutpatientStock + kDispensed, kReturn,
            "update SF_BRFY00 set JE0000 = JE0000 / 2 where DJH000 = "_sql + kRefund, refunds + u"patient 50001"_s},
        {"a return of whole lines giving back their shares rounded to the cent",
            kOutpatientStock + kDispensedAtFourDecimals, kReturn,
            "update SF_BRFY00 set JE0000 = round(JE0000, 2) where DJH000 = "_sql + kRefund,
            refunds + u"patient 50001"_s},
        {"a count's difference booked at another pharmacy", kCountSheet, kCountConfirmed,
            "call SP_YF_KCBD00(401, 1001, -24, null, 'P', '99003', 99000610, 1011, 'planted')"_sql,
            u"every document books at the place it names: P 99003 booked -24 of drug 1001 at pharmacy 401, the"
            " document names 402"_s},
        {"a count confirmed without booking its difference", kCountSheet, {},
            "update YF_YPPD00 set PDZT00 = '3', SFQR00 = 'Y' where YPPDPC = 99003"_sql,
            u"every confirmed stock document books its lines once: count 99003 drug 1001 at 402: booked 0, its lines"
            " -24"_s},
        {"a loss reversed twice", kLossStock + ";"_sql + kLossConfirmed,
            "do $$ declare o varchar; begin call SP_YF_CKPCCX('0000000001', '1*', 0, 1001, o, 401); end $$"_sql,
            kAt401 + kReversalAt,
            u"a reversal takes back at most what its document booked, at its place: stock-out 0000000001 line 1 drug"
            " 1001 at 401: booked 24, taken back 48"_s},
        {"a loss reversed at another pharmacy", kLossStock + ";"_sql + kLossConfirmed, {}, kAt402 + kReversalAt,
            u"a reversal takes back at most what its document booked, at its place: stock-out 0000000001 line 1 drug"
            " 1001 at 401: booked 24, taken back 24, 24 of it elsewhere"_s},
        {"a decoction fee refunded twice", {}, kDecoctionRefunded,
            "select set_config('books.stay', '70001', false), set_config('books.amount', '-6', false);"_sql + kFeeLine,
            u"a fee's refund gives back what it charged: stay 70001 order 9802 代煎费: stood at 6, refunded 12, stands"
            " at -6"_s},
        {"a decoction fee refunded to another stay", {}, kDecoctionRefunded,
            "select set_config('books.stay', '70002', false), set_config('books.amount', '-6', false);"_sql + kFeeLine,
            u"an account rises only by what a return or a cancelled fee brought back, at its price: stay 70002: its fee"
            " lines fell by 6"_s},
        {"a decoction fee refunded in part", {}, {},
            "select set_config('books.stay', '70001', false), set_config('books.amount', '-4', false);"_sql + kFeeLine,
            u"a fee's refund gives back what it charged: stay 70001 order 9802 代煎费: stood at 6, refunded 4, stands"
            " at 2"_s},
        {"a return's payment rows naming another patient", kOutpatientStock + kDispensed, kReturn,
            "update SF_DJZFFS set BRID00 = 50002 where DJH000 = "_sql + kRefund,
            u"a refund's payment rows name the patient who returned: return "_s},
        {"a return's refund rows naming another patient", kOutpatientStock + kDispensed, kReturn,
            "update SF_BRFY00 set BRID00 = 50002 where JE0000 < 0 and DJH000 = "_sql + kRefund,
            u"a refund's payment rows name the patient who returned: return "_s},
        {"a loss's reversal put back into a batch its line did not leave", kLossStock + ";"_sql + kLossConfirmed,
            "do $$ declare o varchar; begin call SP_YF_CKPCCX('0000000001', '1*', 0, 1001, o, 401); end $$"_sql,
            "update YF_YPMXZ0 l set KCLSH0 = (select max(p.KCLSH0) from YF_PCKCMX p where p.KCLSH0 <> l.KCLSH0)"
            " where RCLXBH = 'CKCX'"_sql,
            u"a reversal puts back into the batch its line left: stock-out 0000000001 line 1 batch "_s},
        {"a price change valued at more than the stock it repriced", kLossStock + ";"_sql + kPriceChange,
            "call SP_YF_YPTJ('PT00000001', 401, 1001)"_sql,
            "update YF_YPMXZ0 set LSSLJE = LSSLJE + 1 where JZXZ00 = 'T' and DJH000 = 'PT00000001'"_sql,
            u"a price change's value is the stock at confirmation times the difference: price change PT00000001"
            " drug 1001 at pharmacy 401"_s},
        {"a price change valued at the stock its line was entered with", kLossStock + ";"_sql + kPriceChange,
            "call SP_YF_YPTJ('PT00000001', 401, 1001)"_sql,
            "update YF_YPMXZ0 set SL0000 = SL0000 + 24, LSSLJE = LSSLJE + 1 where JZXZ00 = 'T'"
            " and DJH000 = 'PT00000001' and YFBMBH = 401"_sql,
            u"a price change's value is the stock at confirmation times the difference: price change PT00000001"
            " drug 1001 at pharmacy 401"_s},
        {"a transfer's receipt reversed by its receiver alone", kTransferSent, kAtTransferReceipt + kReceiptConfirmed,
            kAtTransferReceipt + kReceiptReversedAlone,
            u"a receipt of a pair is reversed only with its send: transfer 0000000001 drug 1001 at 402 from 401: the"
            " receiver took back 24, the sender 0"_s},
        {"a delivery's receipt reversed by its receiver alone",
            "call SP_YF_YPSLRKQR('0000006601', 401, 1001, null)"_sql, kAtDeliveryReceipt + kReceiptConfirmed,
            kAtDeliveryReceipt + kReceiptReversedAlone,
            u"a receipt of a pair is reversed only with its send: delivery 0000006601 drug"_s},
        {"a give-back reversed by its receiver alone", kGiveBackEntered, kAtGiveBack + kReceiptConfirmed,
            kAtGiveBack + kReceiptReversedAlone,
            u"a receipt of a pair is reversed only with its send: give-back GB00000001 drug 1001 at 402 from 201: the"
            " receiver took back 24, the sender 0"_s},
        {"a stay's fee line charged to a stay without an account", {}, {},
            "insert into ZY_FYMX00 (DJH000, DJID00, ZYID00, XMBH00, XMMC00, HJJE00, CZYXM0)"
            " values ('PLANTED', 1, 70003, '1001', 'planted', 5, 'planted')"_sql,
            u"every fee line charged to a stay moves its account: stay 70003: its fee lines moved by 5"_s},
        {"a decoction fee charged to a stay its order does not name", kDecoctionRefunded,
            "do $$ declare f varchar; t varchar; begin"
            " call SP_YF_ZYDJSTF('1', '9802', null, 1011, 402, 'N', f, t);"
            " if f is distinct from '1' then raise exception '%', t; end if; end $$"_sql,
            "select set_config('books.stay', '70002', false), set_config('books.amount', '6', false);"_sql + kFeeLine,
            u"a fee line's stay is the stay of its order: stay 70002 order 9802 代煎费: the order names stay 70001"_s},
        {"a decoction fee charged for an order whose request lines name another stay", kDecoctionRefunded,
            "do $$ declare f varchar; t varchar; begin"
            " call SP_YF_ZYDJSTF('1', '9802', null, 1011, 402, 'N', f, t);"
            " if f is distinct from '1' then raise exception '%', t; end if; end $$"_sql,
            "update YF_YZYPSQ set ZYID00 = 70002 where YZID00 = 9802"_sql,
            u"a fee line's stay is the stay of its order: stay 70001 order 9802 代煎费: the order names stay 70001, its"
            " request lines 70002"_s},
        {"an inpatient return's second part given back rounded on its own", kInpatientPart, kInpatientPartReturned,
            "update ZY_FYMX00 set HJJE00 = HJJE00 - 0.01 where DJID00 = (select max(CFID00) from YF_ZYCFMX"
            " where BCCFID = 6301); update ZY_BRZHXX set ZFY000 = ZFY000 - 0.01 where ZYID00 = 70002"_sql,
            u"an inpatient return in parts gives back what its line charged for all that came back: line 6301 of"
            " prescription 0000006301: charged 1.01 for 3, 2 came back, its returns gave back 0.68, due 0.67"_s},
        {"a ward run charging and valuing what left at a price the ward typed", kWardRequestUnbilled, kWardRun,
            "update ZY_FYMX00 set HJJE00 = HJJE00 - 1 where DJID00 = 99000618;"
            " update ZY_BRZHXX set ZFY000 = ZFY000 - 1 where ZYID00 = 70001;"
            " update YF_YPMXZ0 set LSSLJE = LSSLJE + 1 where DJH000 = (select CKDH00 from YF_YZYPSQ"
            " where YPQLPC = 99000618)"_sql,
            u"a ward run charges what left at the register's price: slip "_s},
        {"a ward return refunding half of what came back", kWardReturnMade, kWardReturned,
            "update ZY_FYMX00 set HJJE00 = HJJE00 / 2 where DJID00 = 99000616 and HJJE00 < 0"_sql,
            refunds + u"stay 70003: its fee lines fell by 0.25, its refunds of drugs 0.25, back worth 0.5"_s},
    };
    // The rows do not build on one another, so their order carries no meaning and a row can be
    // added or removed alone.
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A database for each row, because the rows reuse the same fixed numbers (order 925201,
        // loss 0000000001, patient 50001) and would meet each other's leavings. Some also leave
        // the schema or session changed: kReceiptReversedAlone replaces the function
        // yf_stock_in_of_pair, and the kAt texts set session settings.
        TestDatabase db;
        // Rows that start from the test data as it stands give {} here, so there is no statement
        // to run.
        if (!c.fixture.IsEmpty())
            db.Exec(c.fixture);
        // The mark: later changes are measured from the state at this moment. Built before the
        // fixture, it would count the fixture's stock and top-ups as movements of their own; built
        // after the booking, it would leave nothing of the booking to judge.
        const Books books(db);
        // Without a booking there is nothing to hold yet, and the assertion that something was
        // booked would fail.
        if (!c.booking.IsEmpty()) {
            db.Exec(c.booking);
            // Comparing with an empty report prints the breaches themselves when it fails. It is
            // an ASSERT because a breach already present would make the later search meaningless;
            // note that it leaves the whole test, so the rows after a failing one are not run.
            ASSERT_EQ(BooksReport(books), QString());
            // Guards against an honest booking that did nothing, for which the books would hold
            // trivially. This matters most for the bookings that pass null for the routine's
            // outputs, such as the confirmation of slip 0000008702: they do not raise an error
            // when the result is a refusal.
            ASSERT_NE(books.Booked(), QString());
        }
        // Same connection object as the fixture and the booking, so the planted text can refer to
        // the documents those made, as kRefund does when it looks up the refund by the
        // prescription it came from.
        db.Exec(c.planted);
        // Read once into a list, since both the search and the failure message below use it.
        const QStringList breaches = books.Breaches();
        // One matching line is enough, because a single change can break several rules at once: a
        // second reversal with its money paid out breaks both the rule on cancelled fees and the
        // one on refunds. EXPECT lets the loop go on to the next row, and the message lists what
        // was found instead.
        EXPECT_TRUE(
            std::any_of(breaches.begin(), breaches.end(), [&](const QString& b) { return b.startsWith(c.rule); }))
            << "expected a breach starting with: " << c.rule.toStdString() << "\nfound:\n"
            << breaches.join(u'\n').toStdString();
    }
}

} // namespace

namespace {

// The give-back GB00000001 confirmed by 1011 at 402 (a refusal raised): the rest of loan line 8701 after it.
QString ConfirmedLoanRest(const TestDatabase& db)
{
    // Two statements in one call: the confirmation, then the query whose value is returned. A
    // refusal raises an error, so the rest is not read as if the give-back had gone through. The
    // cast through float8 drops the trailing zeros of the numeric, so that the caller can compare
    // with "1". Calling this changes the database, and a test calls it once.
    return db.Scalar("do $$ declare f numeric; t varchar; x varchar; begin"
                     " call SP_YF_YPRKD0_AUDIT('GB00000001', null, null, 1011, 402, 'N', f, t, x);"
                     " if f is distinct from 1 then raise exception '%', t; end if; end $$;"
                     " select JYSYSL::float8::text from YF_YPCKMX where YPCKPC = 8701"_sql);
}

// The loan has 2 boxes out and 1 comes back. The entry leaves the rest at 2, as a window's entry
// does, so the 1 expected below can only come from the confirmation.
TEST(BooksRules, AGiveBackWrittenAtTheWorkstationCountsItsLoansRestDownWhenConfirmed)
{
    TestDatabase db;
    // Before the mark, so that the entered but unconfirmed give-back is part of the starting state
    // and the confirmation is the one movement judged.
    db.Exec(kGiveBackEntered);
    const Books books(db);
    // This call also performs the confirmation, so it has to come before the report below; in the
    // other order the report would judge books in which nothing had happened.
    EXPECT_EQ(ConfirmedLoanRest(db), u"1"_s);
    // The right rest alone is not enough: the stock taken in and the loan's rest must also agree
    // with each other under the rules.
    EXPECT_EQ(BooksReport(books), QString());
}

// A give-back line the confirmation does not book (a cancel line, written at the workstation) gives nothing back.
TEST(BooksRules, AGiveBacksRestCountsOnlyTheLinesItBooks)
{
    TestDatabase db;
    db.Exec(kGiveBackEntered
        + "; insert into YF_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, YPGG00, RKSL00, RKDW00, ZHL000, GJDJ00, LSDJ00,"
          " SCPH00, YPSXRQ, KSJYDH, YKRKPC, YPCKPC, CXBZ00) values (nextval('SQ_YF_YPRKMX_YPRKPC'), 'GB00000001',"
          " null, '阿莫西林胶囊', '0.25g*24粒', -1, '盒', 24, 10, 12, 'A2401', '20270228', '0000008701', 1, 8701, '-')"_sql);
    const Books books(db);
    // The same 1 as without the cancel line: 2 boxes out less the one box booked.
    EXPECT_EQ(ConfirmedLoanRest(db), u"1"_s);
    // The rule has to leave the cancel line out just as the confirmation does, or it would report
    // a difference here although the rest is right.
    EXPECT_EQ(BooksReport(books), QString());
}

} // namespace

namespace {

// Shared by the two tests below, which compare complete breach lines; what follows it names the
// ward, the pharmacy and the drug.
const QString kDepositRule
    = u"a ward's deposit falls only by its own pharmacy's pick-ups or a settlement that empties it: "_s;

// What ward 301 keeps deposited of a drug at a pharmacy, in dose units.
QString Deposited(const TestDatabase& db, int pharmacy, int drug)
{
    // Sums the rests of confirmed slips ('1' in JYZT00) of type '0' only, so lines of pick-up
    // slips, which are type '1', do not enter. The filter on the slip's pharmacy is what lets the
    // tests tell a deposit at 401 from one at 402. trim_scale removes trailing zeros, so the
    // result can be compared as plain text such as "30".
    return db.Scalar(
        "select trim_scale(sum(m.SYJCSL)) from YF_KSJYMX m join YF_KSJY00 d on d.JYDH00 = m.JYDH00"
        " where d.JYLXBH = '0' and d.JYZT00 = '1' and d.BQBMBH = 301 and d.YFBMBH = :P and m.YPNM00 = :D"_sql,
        {{u"P"_s, pharmacy}, {u"D"_s, drug}});
}

// Ward 301 keeps five boxes of 1002 at 402 and two of 1001 at 401. Its pick-up 7902 of two boxes of 1002 at 402
// draws them there; a pick-up at 402 drawn from what the ward keeps at 401 is named.
TEST(BooksRules, APickUpDrawsOnlyTheDepositsOfItsPharmacy)
{
    TestDatabase db;
    // Marked before the honest pick-up as well as before the planted one, so the rule judges both
    // against the same starting deposits.
    const Books books(db);
    // The routine is given the slip first, and the slip is then set to confirmed with the names of
    // its confirmer and its receiver. Both parts are needed for the rule to see a confirmed
    // pick-up beside the fall of the deposits.
    db.Exec("call SP_YF_JSKSJY('7902', 402, 1011);"
            " update YF_KSJY00 set JYZT00 = '1', QRR000 = 1011, QYR000 = 3001 where JYDH00 = 7902"_sql);
    // Five boxes less two leave three; at 10 units a box that is 30 of the former 50. ASSERT,
    // because the planted part below builds on this state.
    ASSERT_EQ(Deposited(db, 402, 1002), u"30"_s);
    // An honest pick-up at the ward's own pharmacy breaks nothing, so the two lines expected at
    // the end come from the planted slip 7906 alone.
    ASSERT_EQ(BooksReport(books), QString());

    // A box of 1001 picked up at 402, taken from the deposit at 401.
    db.Exec("insert into YF_KSJY00 (JYDH00, YFBMBH, BQBMBH, JYLXBH, JYZT00, CZY000, CZRQ00, CZSJ00)"
            " values (7906, 402, 301, '1', '0', 1011, '20261201', '10:00:00');"
            " insert into YF_KSJYMX (JYLSH0, JYDH00, YPNM00, YPMC00, YPGG00, DW0000, ZHL000, LSDJ00, JCSL00)"
            " values (7916, 7906, 1001, '阿莫西林胶囊', '0.25g*24粒', '盒', 24, 12, 1);"
            " update YF_KSJYMX set SYJCSL = SYJCSL - 24 where JYLSH0 = 7914;"
            " update YF_KSJY00 set JYZT00 = '1', QRR000 = 1011, QYR000 = 3001 where JYDH00 = 7906"_sql);
    // Two boxes of 24 were 48, less the planted 24. This confirms that the box really left the
    // deposit at 401 although the slip is at 402.
    EXPECT_EQ(Deposited(db, 401, 1001), u"24"_s);
    // One wrong pick-up shows from both sides: 401 lost 24 with no pick-up of its own, and 402 has
    // a pick-up of 24 with no deposit falling. The whole list is compared, so the order, 401
    // before 402, counts and no further breach may appear. The deposit still holds 24, so its fall
    // cannot pass as a settlement.
    EXPECT_EQ(books.Breaches(),
        (QStringList {kDepositRule
                + u"pick-ups of ward 301 at pharmacy 401 took 0 of drug 1001, its deposits there"
                  " fell by 24, 24 of it in deposits that still hold a rest"_s,
            kDepositRule
                + u"pick-ups of ward 301 at pharmacy 402 took 24 of drug 1001, its deposits there fell by 0"_s}));
}

// A deposit's rest settled by its pharmacy is emptied: one that falls short of empty with no pick-up is named, at
// a pharmacy where no other pharmacy picked anything up.
TEST(BooksRules, ADepositFallsOnlyByItsPickUpsOrASettlementThatEmptiesIt)
{
    TestDatabase db;
    const Books books(db);
    // A settlement in its simplest form: the rest goes from 48 to 0 with no pick-up. That is
    // allowed because nothing remains.
    db.Exec("update YF_KSJYMX set SYJCSL = 0 where JYLSH0 = 7914"_sql);
    EXPECT_EQ(BooksReport(books), QString());
    // Seen from the previous statement the rest rises from 0 to 24, but seen from the mark it fell
    // from 48 to 24. That is a fall with no pick-up that stops short of empty, hence a breach.
    db.Exec("update YF_KSJYMX set SYJCSL = 24 where JYLSH0 = 7914"_sql);
    // Exactly one line, in contrast to the test above: no pharmacy has a pick-up here, so there is
    // no second side to report. All 24 units that left lie in a deposit that still holds a rest.
    EXPECT_EQ(books.Breaches(),
        QStringList {kDepositRule
            + u"pick-ups of ward 301 at pharmacy 401 took 0 of drug 1001, its deposits there"
              " fell by 24, 24 of it in deposits that still hold a rest"_s});
}

} // namespace

namespace {

// The store's delivery of 402's requisition 0000009701 (3 boxes and a strip of amoxicillin, 2 boxes of granules),
// its keeper issuing 2 boxes of amoxicillin where 3 and a strip were asked: the store books out what he issued, the
// line says so, and so do the stock-out lines its receipt takes in. A delivery that books another quantity than
// the keeper's work rows issued is named, even when the line and the stock-out lines say what it booked.
TEST(BooksRules, ADeliveryBooksWhatItsKeeperIssued)
{
    // The quantities in dose units: a box is 24 and a strip 12, so the 3 boxes and a strip asked
    // are 84 and the 2 boxes issued are 48. The first row changes the line alone. The second books
    // another -36 (84 - 48) and sets the stock-out line to 3.5 boxes, also 84, so that just the
    // keeper's work rows still say 48.
    const struct
    {
        const char* what;
        Sql planted;
        QString rule;
    } cases[] = {
        {"the line saying more was issued", "update YK_YPQLMX set SFSL00 = 3, JLSFSL = 1 where YPQLPC = 9701"_sql,
            u"a delivery books what its keeper issued: requisition 0000009701 line 9701 drug 1001: the store booked out"
            " 48, the line says issued 84, its stock-out lines 48, the keeper's work rows 48"_s},
        {"the store booking what was asked, its line and stock-out lines saying so",
            "do $$ declare d varchar; b numeric; begin select CKDH00 into d from YK_YPQLD0 where YPQLDH = '0000009701';"
            " select KCLSH0 into b from YK_YPMXZ0 where DJH000 = d and DJMXID = 9701 limit 1;"
            " call SP_YK_KCBD00(501, 1001, -36, b, 'YKQL', d, 9701, 1021, 'planted');"
            " update YK_YPQLMX set SFSL00 = 3, JLSFSL = 1 where YPQLPC = 9701;"
            " update YF_YPCKMX set CKSL00 = 3.5 where CKDH00 = d and YPQLPC = 9701; end $$"_sql,
            u"a delivery books what its keeper issued: requisition 0000009701 line 9701 drug 1001: the store booked out"
            " 84, the line says issued 84, its stock-out lines 84, the keeper's work rows 48"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new database for each row, since both confirm the same requisition 0000009701 with the
        // same key 7702, and a requisition already delivered would not be the same starting point.
        TestDatabase db;
        // The keeper's work rows are his session's: one connection draws them, then confirms.
        const auto owner = db.ConnectAsOwner();
        // Draws up the work rows for the whole requisition. The key 7702 ties this call, the next
        // one and the confirmation together and has to be the same in all three.
        owner->Execute("call SP_YF_YPCKLSSJSC(7702, 501, '0000009701', '05')"_sql);
        owner->Execute("call SP_YF_YPCKLSSJDSC(7702, 501, 1001, 2, 9701, '0000009701', '05', 0)"_sql);
        // Built on the owner's connection and not on the database object, because the work rows
        // belong to that session. It is not const, as MarkWork is called on it.
        Books books(*owner);
        // Has to come after the quantity was set to 2 boxes and before the confirmation, so that
        // the rule has the keeper's 48 units to compare the delivery with.
        books.MarkWork();
        // Runs on the connection that drew the work rows; the same call from another session would
        // not find them. An outcome other than 1 is raised as an error with the routine's text.
        owner->Execute("do $$ declare f numeric; t varchar; x varchar; begin"
                       " call SP_YF_YPSLCKQR('0000009701', 7702, 1021, 1021, 501, 'N', f, t, x);"
                       " if f is distinct from 1 then raise exception '%', t; end if; end $$"_sql);
        // The honest delivery has four figures that agree at 48: the store's booking, the
        // requisition line, the stock-out lines and the work rows. The planted change then moves
        // some of them away.
        ASSERT_EQ(BooksReport(books), QString());
        // The second row's text looks up the delivery's document and the batch it was booked from,
        // so it needs the confirmation above to have run.
        owner->Execute(c.planted);
        // The whole line has to match, unlike the prefixes of the table above, because its four
        // figures show which of them was moved. Further breaches are allowed, since a planted
        // booking can upset other rules too; the full report is printed if the line is not there.
        EXPECT_TRUE(books.Breaches().contains(c.rule)) << BooksReport(books).toStdString();
    }
}

} // namespace
