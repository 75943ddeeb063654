// One drug (1001 at the outpatient pharmacy 401) from a requisition to the drug store 501 through the
// store's delivery, the stock-in, a stock-out, a count and a loss, driven through yf-host as the pharmacist
// and the store keeper drive it, on a fresh copy of the demo database. Each step is one or more host runs of
// scripted acts, checked from a second connection against what was read before the step; the road stops at
// the first difference and says in which step and what it saw.

#include "RoadCheck.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The drug on this road is numbered 1001 as well. In the expected texts QRR000 and SFR000 hold the
// operator, while YPNM00 holds the drug.
constexpr int kPharmacist = 1001;
constexpr int kPharmacy = 401;
constexpr int kKeeper = 1021;
constexpr int kStore = 501;

// 1001 picked as a person types its pinyin (AMXLJN) into the field: the first letter opens the lookup over
// the field, the next ones go to the lookup and its list, Enter takes the row. The demo's lookups search the
// pinyin column.
QString PickDrug(const QString& field)
{
    // The text ends with a line break, so a caller can append its next act directly.
    return u"type %1 A\ntype IEdtYPMC M\nwait 200\ntype EditInput XLJN\nwait 200\nkey EditInput Enter\nwait 200\n"_s
        .arg(field);
}

// The steps depend on each other: each one stores the number of the document it made in a member,
// and later steps look that document up by it. Stock is compared as a difference from a reading
// taken within the same step, so the road does not depend on the quantities the database starts
// with.
class Road : public RoadCheck
{
public:
    explicit Road(const TestDatabase& db)
        : RoadCheck(db, QString::number(kPharmacist), QString::number(kPharmacy))
    {
        // Needed before the first host run, because the loss step reads the printed rows from the
        // log.
        KeepPrintLog();
    }

    // What the road expects where a test may plant another value: the stock-out's amount.
    QString stockOutAmount = u"30.00"_s;

    // Every step in order; "" when all matched, else the first difference. After each step the stock still
    // adds up: every drug row equals its batches.
    QString Run()
    {
        // A failure left from an earlier Run would keep the host from starting.
        Clear();
        // Ledger rows from this id on belong to this run. With a highest id of 57 the road begins
        // at 58; with an empty ledger it begins at 1.
        firstLedgerRow_ = Read(u"select nvl(max(MXZID0), 0) + 1 from YF_YPMXZ0"_sql);
        int n = 0;
        for (const auto& step :
            {&Road::Requisition, &Road::Delivery, &Road::StockIn, &Road::StockOut, &Road::Count, &Road::Loss}) {
            (this->*step)();
            ++n;
            // Failed is asked first, so a step's own difference is reported and the stock check
            // runs only after a step that matched.
            if (Failed() || !ExpectStockAddsUp(u"after step %1"_s.arg(n)))
                return Failure();
        }
        EndState();
        return Failure();
    }

private:
    QString Read(const Sql& sql, const QVariantMap& params = {}) const { return Scalar(sql, params); }
    // toInt gives 0 for an empty text, so a missing stock row reads as a stock of 0.
    int Number(const Sql& sql, const QVariantMap& params = {}) const { return Read(sql, params).toInt(); }
    QString Today() const { return Read(u"select to_char(sysdate(), 'YYYYMMDD')"_sql); }

    // Dose units (粒) of 1001 at the pharmacy, in its batch rows of A2401, at the store.
    int PharmacyStock() const
    {
        // The format drops padding and decimals. A text such as "480.00" would not convert with
        // toInt and would read as 0.
        return Number(u"select to_char(YKKCSL, 'FM9999990') from YF_YPKCXX where YFBMBH = 401 and YPNM00 = 1001"_sql);
    }
    int BatchStock() const
    {
        // Several rows may hold the batch, hence the sum; without any row nvl makes it 0.
        return Number(u"select to_char(nvl(sum(YKKCSL), 0), 'FM9999990') from YF_PCKCMX "
                      "where YFBMBH = 401 and YPNM00 = 1001 and SCPH00 = 'A2401'"_sql);
    }
    int StoreStock() const
    {
        return Number(u"select to_char(KCSL00, 'FM9999990') from YK_YPKCXX where YKBMBH = 501 and YPNM00 = 1001"_sql);
    }
    bool ExpectStock(const QString& step, int pharmacy, int store)
    {
        // Both quantities are in 粒, as are the differences the steps pass in: a box counts 24 and
        // a blister 12.
        return Expect(step, u"401's stock of 1001"_s, QString::number(PharmacyStock()), QString::number(pharmacy))
            && Expect(step, u"501's stock of 1001"_s, QString::number(StoreStock()), QString::number(store));
    }
    // The pharmacy's ledger rows of a document booked since the road began, of one kind (the booking's
    // direction JZXZ00, or the movement RCLXBH): "rows kind quantity".
    QString Ledger(const QString& number, const QString& column, const QString& kind) const
    {
        // A column name cannot be bound as a parameter, so it is chosen from two fixed pieces of
        // SQL. Any name other than RCLXBH selects JZXZ00.
        const Sql of = column == u"RCLXBH"_s ? u"RCLXBH"_sql : u"JZXZ00"_sql;
        // The where clause already restricts the kind, so the kind in the answer is the one asked
        // for, or "-" when no row matched. One incoming row of 240 reads "1 R 240"; no row reads
        // "0 - 0".
        return Read(u"select count(*) || ' ' || nvl(min("_sql + of
                + u"), '-') || ' ' || to_char(nvl(sum(SL0000), 0), 'FM9999990') from YF_YPMXZ0 where DJH000 = :N "
                  "and "_sql
                + of + u" = :K and YFBMBH = 401 and YPNM00 = 1001 and MXZID0 >= :FIRST"_sql,
            {{u"N"_s, number}, {u"K"_s, kind}, {u"FIRST"_s, firstLedgerRow_}});
    }

    // 1. A new requisition of 10 boxes from the entry window the list opens, saved and sent.
    void Requisition()
    {
        const QString step = u"step 1 (requisition)"_s;
        // Read before the host runs, so that the requisition made by this step is the one key
        // missing from this list.
        const QStringList before = Keys(u"select string_agg(YPQLDH, ',') from YK_YPQLD0 where CKQXBH = 401"_sql);
        // The entry window is opened on this requisition, so its count and state are noted here to
        // show afterwards that adding a new one left it alone.
        const QString demo
            = Read(u"select count(*) || ' ' || min(QLZT00) from YK_YPQLD0 where YPQLDH = '0000000001'"_sql);
        // The list opens the entry window on its requisition; the list is closed, the entry window stays. The
        // typed quantity is taken as the cell is left.
        const QStringList shown = Host(step, kPharmacist, kPharmacy, u"ACT_YF_SLDXG"_s, u"TfrmYF_SLDXG"_s,
            u"locate DBGridEhSLDH YPQLDH 0000000001\n"
            "click TBtnEdit\nwait 300\n"
            "click TBtnAdd\nwait 200\n"_s
                + PickDrug(u"DBGridEh1"_s)
                + u"cell DBGridEh1 1 QLSL00\ntype DBGridEh1 10\ncell DBGridEh1 1 BZ0000\nwait 200\n"
                  "click TBtnSave\nwait 300\n"_s,
            u"yes,ok"_s);
        // An empty prompt list alone does not show that the run failed, so the road's state is
        // asked before the keys are compared.
        if (Failed())
            return;
        n1_ = NewKey(step, u"requisitions"_s, before,
            Keys(u"select string_agg(YPQLDH, ',') from YK_YPQLD0 where CKQXBH = 401"_sql));
        if (n1_.isEmpty())
            return;
        const QVariantMap n {{u"N"_s, n1_}};
        // The && chain stops at the first mismatch; its result is not needed because Fail has kept
        // the message. The header reads store 501, pharmacy 401, type 05, state 0. The line holds
        // 10 boxes of 24, which makes the 240 粒 the next two steps move.
        ExpectShown(step, shown, u"保存成功，生成如下审领单："_s + n1_ + u"。是否直接发送?"_s)
            && ExpectShown(step, shown, u"发送成功!"_s)
            && Expect(step, u"n1's header"_s,
                Read(u"select YKBMBH || ' ' || CKQXBH || ' ' || CKLXBH || ' ' || QLZT00 || ' ' || SFSH00 "
                     "from YK_YPQLD0 where YPQLDH = :N"_sql,
                    n),
                u"501 401 05 0 N"_s)
            && Expect(step, u"n1's lines"_s,
                Read(u"select count(*) || ' ' || min(QLDW00) || ' ' || min(ZHL000) || ' ' || min(QLSL00) || ' ' || "
                     "to_char(min(QLDJ00), 'FM990.00') || ' ' || to_char(min(GJDJ00), 'FM990.00') || ' ' || "
                     "min(CXBZ00) || ' ' || min(YPNM00) from YK_YPQLMX where YPQLDH = :N"_sql,
                    n),
                u"1 盒 24 10 12.00 10.00 Z 1001"_s)
            // The list's requisition the window was opened on stays as it was.
            && Expect(step, u"the demo requisition"_s,
                Read(u"select count(*) || ' ' || min(QLZT00) from YK_YPQLD0 where YPQLDH = '0000000001'"_sql), demo);
    }

    // 2. The store keeper issues the 10 boxes from batch A2401.
    void Delivery()
    {
        const QString step = u"step 2 (delivery)"_s;
        // Both stocks are read before the run, as the checks below need the values from before the
        // delivery.
        const int pharmacy = PharmacyStock();
        const int store = StoreStock();
        // This run signs in as the store keeper at the store, unlike the others on this road,
        // which are the pharmacist's.
        const QStringList shown = Host(step, kKeeper, kStore, u"ACT_YF_QLDCKQR"_s, u"TfrmYK_SLDCL"_s,
            u"locate DBGridList DJH000 "_s + n1_
                + u"\nwait 300\n"
                  "cell DBGridLines 1 SFSL00\ntype DBGridLines 10\nkey DBGridLines Enter\nwait 200\n"
                  "click TBtnConfirm\nwait 500\n"_s,
            u"yes,ok,ok,no"_s);
        if (Failed() || !ExpectShown(step, shown, u"确认成功!"_s))
            return;
        const QVariantMap n {{u"N"_s, n1_}};
        // The requisition names the stock-out that the delivery made, so no comparison of keys is
        // needed here.
        const QString stockOut = Read(u"select CKDH00 from YK_YPQLD0 where YPQLDH = :N"_sql, n);
        const QVariantMap c {{u"C"_s, stockOut}};
        // The lowest and the highest batch are both read: A2401 twice means that no line came from
        // another batch. The store loses 10 × 24 = 240 粒, while the pharmacy's stock stays as it
        // was until the stock-in is confirmed in the next step.
        Expect(step, u"n1's state and date"_s,
            Read(u"select QLZT00 || ' ' || QRRQ00 from YK_YPQLD0 where YPQLDH = :N"_sql, n), u"1 "_s + Today())
            && Expect(step, u"n1's stock-out " + stockOut,
                Read(u"select h.YFBMBH || ' ' || h.CKZT00 || ' ' || count(*) || ' ' || sum(m.CKSL00)::float8 "
                     "|| ' ' || min(m.CKDW00) || ' ' || min(m.SCPH00) || ' ' || max(m.SCPH00) "
                     "from YF_YPCKD0 h join YF_YPCKMX m on m.CKDH00 = h.CKDH00 where h.CKDH00 = :C "
                     "group by h.YFBMBH, h.CKZT00"_sql,
                    c),
                u"501 1 1 10 盒 A2401 A2401"_s)
            && Expect(step, u"n1's issued quantity"_s,
                Read(u"select min(SFSL00) || min(QLDW00) from YK_YPQLMX where YPQLDH = :N"_sql, n), u"10盒"_s)
            && ExpectStock(step, pharmacy, store - 240);
    }

    // 3. The pharmacy books the delivery (a stock-in) and confirms it.
    void StockIn()
    {
        const QString step = u"step 3 (stock-in)"_s;
        const QVariantMap n {{u"N"_s, n1_}};
        // What the booking list shows of n1: asked and issued.
        if (!Expect(step, u"n1 as the list shows it"_s,
                Read(u"select QLSL00 || QLDW00 || ' ' || SFSL00 || QLDW00 from YK_YPQLMX where YPQLDH = :N"_sql, n),
                u"10盒 10盒"_s))
            return;
        // First of two runs: it books the delivery as a stock-in that is still in state 0 and
        // moves the requisition from state 1 to 2.
        QStringList shown = Host(step, kPharmacist, kPharmacy, u"ACT_YF_SLRKQR"_s, u"TfrmYF_SLRKQR"_s,
            u"locate DBGridEhSLDH YPQLDH "_s + n1_ + u"\nwait 200\nclick TBtnConfirm\nwait 500\n"_s, u"yes,ok,no"_s);
        if (Failed() || !ExpectShown(step, shown, u"确认成功!"_s))
            return;
        // The stock-in carries the number of its requisition, which leads to it directly.
        r1_ = Read(u"select RKDH00 from YF_YPRKD0 where YFBMBH = 401 and YPQLDH = :N"_sql, n);
        const QVariantMap r {{u"R"_s, r1_}};
        if (!Expect(step, u"n1's state"_s, Read(u"select QLZT00 from YK_YPQLD0 where YPQLDH = :N"_sql, n), u"2"_s)
            || !Expect(step, u"the stock-in of n1"_s,
                Read(u"select RKZT00 || ' ' || RKBMBH from YF_YPRKD0 where RKDH00 = :R"_sql, r), u"0 501"_s)
            || !Expect(step, u"its lines"_s,
                Read(u"select count(*) || ' ' || min(RKSL00)::float8 || ' ' || min(RKDW00) || ' ' || "
                     "min(ZHL000) || ' ' || to_char(min(LSDJ00), 'FM990.00') || ' ' || "
                     "to_char(min(GJDJ00), 'FM990.00') || ' ' || min(SCPH00) || ' ' || min(YKRKPC) "
                     "from YF_YPRKMX where RKDH00 = :R"_sql,
                    r),
                u"1 10 盒 24 12.00 10.00 A2401 1"_s))
            return;

        // Read between the two runs, so the 240 粒 expected below are those moved by the
        // confirmation alone.
        const int pharmacy = PharmacyStock();
        const int batch = BatchStock();
        const int store = StoreStock();
        shown = Host(step, kPharmacist, kPharmacy, u"ACT_YF_RKSH"_s, u"TfrmYF_YPRKQR"_s,
            u"locate DBGridEh2 RKDH00 "_s + r1_ + u"\nwait 200\nclick TBtnConfirm\nwait 500\n"_s, u"yes,no,ok"_s);
        if (Failed() || !ExpectShown(step, shown, u"确认成功!"_s))
            return;
        // State 1 and the confirming operator come first. Then the same 240 粒 must appear in three
        // places: the drug's stock row, its A2401 batch rows and one ledger row of direction R.
        // The store's stock must not move a second time.
        Expect(step, u"r1 "_s + r1_, Read(u"select RKZT00 || ' ' || QRR000 from YF_YPRKD0 where RKDH00 = :R"_sql, r),
            u"1 1001"_s)
            && ExpectStock(step, pharmacy + 240, store)
            && Expect(step, u"401's batch rows of A2401"_s, QString::number(BatchStock()), QString::number(batch + 240))
            && Expect(step, u"the ledger rows of r1"_s, Ledger(r1_, u"JZXZ00"_s, u"R"_s), u"1 R 240"_s);
    }

    // 4. A stock-out of 2 boxes and 1 blister to 内科, confirmed and reviewed.
    void StockOut()
    {
        const QString step = u"step 4 (stock-out)"_s;
        // Kept as one query because the list before and the list after must select alike; a
        // difference in the condition would show up as new documents.
        const Sql documents = u"select string_agg(CKDH00, ',') from YF_YPCKD0 where YFBMBH = 401"_sql;
        const QStringList before = Keys(documents);
        // The new document is the entry list's last row: the documents of 401 still entered, of the types
        // entered here, and the new one. The type is picked in its cell, which Enter then takes. Tab goes from
        // the whole boxes to the rest (Enter there would open the next line).
        const QString row = Read(u"select count(*) + 1 from YF_YPCKD0 r join BM_YFCKLX l on l.CKLXBH = r.CKLXBH "
                                 "where r.CKZT00 = '0' and r.YFBMBH = 401 and l.CKDLX0 = 'Y'"_sql);
        // The row number computed above is put into the script, since the cell act addresses a row
        // by its position. The quantity is typed in two fields: 2 whole boxes, then 1 blister.
        QStringList shown = Host(step, kPharmacist, kPharmacy, u"ACT_YF_CKDSR"_s, u"TfrmYF_YPCKD"_s,
            u"click TBtnAdd\nwait 200\n"
            "key CxGrid_YPCKD F2\nchoose colCKLXMCEditor 科室领药\nkey colCKLXMCEditor Tab\n"
            "cell CxGrid_YPCKD "_s
                + row
                + u" CKLXMC\nkey CxGrid_YPCKD Enter\nwait 200\n"
                  "type CxGrid_YPCKD N\nwait 200\ntype IEdtLYBM K\nwait 200\nkey EditInput Down\nkey EditInput Enter\n"
                  "wait 200\n"_s
                + PickDrug(u"edtYPMC00"_s)
                + u"type edtJJCKSL 2\nkey edtJJCKSL Tab\ntype edtJLCKSL 1\nkey edtJLCKSL Enter\nwait 200\n"
                  "click TBtnSave\nwait 300\n"_s,
            u"ok"_s);
        if (Failed() || !ExpectShown(step, shown, u"保存成功!"_s))
            return;
        o1_ = NewKey(step, u"stock-outs"_s, before, Keys(documents));
        if (o1_.isEmpty())
            return;
        const QVariantMap o {{u"O"_s, o1_}};
        // Used before and after the confirmation, to show that the price refresh leaves the line's
        // unit, quantity and amount as they were.
        const Sql lines
            = u"select count(*) || ' ' || min(CKDW00) || ' ' || min(ZHL000) || ' ' || min(CKSL00)::float8 || ' ' "
              "|| to_char(min(LSDJ00), 'FM990.00') || ' ' || to_char(min(CKJE00), 'FM990.00') "
              "from YF_YPCKMX where CKDH00 = :O"_sql;
        // The line is kept in blisters: 2 boxes and 1 blister are 2 × 24 + 12 = 60 粒, which is 5 板
        // of 12. At 6.00 each this comes to 30.00, the default of stockOutAmount.
        if (!Expect(step, u"o1 "_s + o1_,
                Read(u"select CKZT00 || ' ' || CKLXBH || ' ' || CKBMBH from YF_YPCKD0 where CKDH00 = :O"_sql, o),
                u"0 01 201"_s)
            || !Expect(step, u"its lines"_s, Read(lines, o), u"1 板 12 5 6.00 "_s + stockOutAmount))
            return;

        const int pharmacy = PharmacyStock();
        const int store = StoreStock();
        shown = Host(step, kPharmacist, kPharmacy, u"ACT_YF_CKDSH"_s, u"TfrmYF_YPCKQR"_s,
            u"locate DBGridEh1 CKDH00 "_s + o1_ + u"\nwait 200\nclick TBtnConfirm\nwait 500\n"_s, u"ok,no"_s);
        if (Failed() || !ExpectShown(step, shown, u"确认成功!"_s))
            return;
        // Confirming takes the 60 粒 out of the pharmacy. Outgoing ledger rows carry a negative
        // quantity, hence -60 with direction C.
        if (!Expect(step, u"o1's state"_s, Read(u"select CKZT00 from YF_YPCKD0 where CKDH00 = :O"_sql, o), u"1"_s)
            || !Expect(step, u"its lines after the review's price refresh"_s, Read(lines, o),
                u"1 板 12 5 6.00 "_s + stockOutAmount)
            || !ExpectStock(step, pharmacy - 60, store)
            || !Expect(step, u"the ledger rows of o1"_s, Ledger(o1_, u"JZXZ00"_s, u"C"_s), u"1 C -60"_s))
            return;

        // The review opens the same form through another action. It must not move stock again, so
        // the check after it still expects the 60 粒 taken once.
        shown = Host(step, kPharmacist, kPharmacy, u"ACT_YF_SLDCKSH"_s, u"TfrmYF_YPCKQR"_s,
            u"locate DBGridEh1 CKDH00 "_s + o1_ + u"\nwait 200\nclick TBtnConfirm\nwait 500\n"_s, u"yes,ok"_s);
        if (Failed() || !ExpectShown(step, shown, u"确认成功!"_s))
            return;
        // The review's date is compared with the one on the document's own ledger rows instead of
        // a fixed text, so the two records have to agree.
        Expect(step, u"o1's review"_s, Read(u"select SFR000 || ' ' || SHRQ00 from YF_YPCKD0 where CKDH00 = :O"_sql, o),
            u"1001 "_s
                + Read(u"select min(SHRQ00) from YF_YPMXZ0 where DJH000 = :O and JZXZ00 = 'C' and YFBMBH = 401"_sql, o))
            && ExpectStock(step, pharmacy - 60, store);
    }

    // 5. A count of 1001 alone that finds 12 粒 missing, with business suspended while it waits.
    void Count()
    {
        const QString step = u"step 5 (count)"_s;
        // The sheet number is turned into plain digits, so that it can be joined into a list and
        // later placed in the script as text.
        const Sql sheets = u"select string_agg(to_char(YPPDPC, 'FM9999999990'), ',') from YF_YPPD00 "
                           "where YFBMBH = 401"_sql;
        const QStringList before = Keys(sheets);
        // The sheet is limited to one drug: the click on cxRB_PZ and the double click on X0001
        // come before the sheet is generated. The line check below confirms that it holds 1001
        // alone.
        QStringList shown = Host(step, kPharmacist, kPharmacy, u"ACT_YF_YPZLPD"_s, u"TfrmYK_YPPDGL"_s,
            u"node cxTVYPPDD 新开单\nwait 200\nclick TBtnNew\nwait 300\nclick cxRB_PZ\n"
            "locate TvYjCx YPBM00 X0001\ndblclick TvYjCx\nwait 200\n"
            "click cxbtnGenerate\nwait 500\n"_s,
            u"ok"_s);
        if (Failed() || !ExpectShown(step, shown, u"生成盘点单 成功!"_s))
            return;
        c1_ = NewKey(step, u"count sheets"_s, before, Keys(sheets));
        if (c1_.isEmpty())
            return;
        const QVariantMap c {{u"C"_s, c1_}};
        // Reads the database anew at each call, because the sheet goes through the states 0, 1, 2
        // and 3 during this step.
        const auto state = [&] { return Read(u"select PDZT00 from YF_YPPD00 where YPPDPC = :C"_sql, c); };
        // The sheet's node in the tree: its date, how it is counted and by how many, its number.
        const QString onSheet = u"node cxTVYPPDD "_s + Read(u"select PDRQ00 from YF_YPPD00 where YPPDPC = :C"_sql, c)
            + u" 按品种单人盘 "_s + c1_ + u"\nwait 200\n"_s;
        // The line offers two units to count in, 盒 of 24 and 板 of 12, which is why the counted
        // quantity is later split into boxes and blisters.
        if (!Expect(step, u"c1 "_s + c1_, state(), u"0"_s)
            || !Expect(step, u"its line"_s,
                Read(u"select count(*) || ' ' || min(PDDW00) || ' ' || min(ZHL000) || ' ' || min(JLPDDW) || ' ' || "
                     "min(JLZHL0) || ' ' || to_char(min(PDDJ00), 'FM990.00') || ' ' || min(PDZDH0) || ' ' || "
                     "min(YFBMBH) || ' ' || min(YPNM00) from YF_YPPDMX_TEMP where YPPDPC = :C"_sql,
                    c),
                u"1 盒 24 板 12 12.00 1 401 1001"_s))
            return;

        // TBtnSave moves the sheet on by one state each time it is clicked: here from 0 to 1,
        // later from 1 to 2 and from 2 to 3. The clicks cannot be swapped or left out.
        shown = Host(step, kPharmacist, kPharmacy, u"ACT_YF_YPZLPD"_s, u"TfrmYK_YPPDGL"_s,
            onSheet + u"click TBtnSave\nwait 500\n"_s, u"yes"_s);
        if (Failed() || !Expect(step, u"c1's state after sending"_s, state(), u"1"_s))
            return;

        // The book quantity less 12 粒, as whole boxes and blisters.
        const int book = PharmacyStock();
        // With a book quantity of 480 the count is 468: 468 / 24 gives 19 boxes, and the remaining
        // 12 give 1 blister. The split is exact only while the stock is a multiple of 12, which
        // the road's own movements keep.
        const int counted = book - 12;
        const QString boxes = QString::number(counted / 24);
        const QString blisters = QString::number(counted % 24 / 12);
        // The counted quantities are saved with TBtnNew, which leaves the sheet in its state.
        // Going to the PDDJ00 cell first leaves the cell typed last before the save.
        shown = Host(step, kPharmacist, kPharmacy, u"ACT_YF_YPZLPD"_s, u"TfrmYK_YPPDGL"_s,
            onSheet + u"cell cxGrid_PDMX 1 PDJJSL\ntype cxGrid_PDMX "_s + boxes
                + u"\ncell cxGrid_PDMX 1 PDYSSL\ntype cxGrid_PDMX "_s + blisters
                + u"\ncell cxGrid_PDMX 1 PDDJ00\nwait 200\nclick TBtnNew\nwait 500\n"_s,
            u"ok"_s);
        // The counted line is still in YF_YPPDMX_TEMP at this point; the final line is read from
        // YF_YPPDMX after the next run.
        if (Failed() || !ExpectShown(step, shown, u"保存成功!"_s)
            || !Expect(step, u"c1's counted line"_s,
                Read(u"select min(SJSL00)::float8 || ' ' || min(JLSJSL)::float8 from YF_YPPDMX_TEMP "
                     "where YPPDPC = :C"_sql,
                    c),
                boxes + u" "_s + blisters))
            return;

        // cxCB_TZYW is clicked before the save that takes the sheet to state 2, after which the
        // pharmacy's FYBZ00 has to be 3.
        shown = Host(step, kPharmacist, kPharmacy, u"ACT_YF_YPZLPD"_s, u"TfrmYK_YPPDGL"_s,
            onSheet + u"click cxCB_TZYW\nclick TBtnSave\nwait 500\n"_s, u"yes"_s);
        if (Failed())
            return;
        // The price is for a box of 24, so the dose units are multiplied before the division: 468
        // 粒 at 12 per box are 468 × 12 / 24 = 234.00. The price is a double, which keeps the
        // division from cutting off the fraction.
        const auto money = [](int dose, double box) { return QString::number(dose * box / 24, 'f', 2); };
        // The final line repeats the count in dose units: book, counted, and the difference of
        // -12. Four amounts follow, book and counted at 12 per box, then book and counted at 10.
        if (!Expect(step, u"c1's state"_s, state(), u"2"_s)
            || !Expect(
                step, u"401's business flag"_s, Read(u"select FYBZ00 from BM_BMBM00 where BMBH00 = 401"_sql), u"3"_s)
            || !Expect(step, u"c1's final line"_s,
                Read(u"select to_char(ZMJLSL, 'FM9999990') || ' ' || to_char(SJSL00 * ZHL000 + nvl(JLSJSL, 0) * "
                     "JLZHL0, 'FM9999990') || ' ' || to_char(YKSL00, 'FM9999990') || ' ' || to_char(ZMLSJE, "
                     "'FM9999990.00') || ' ' || to_char(SJLSJE, 'FM9999990.00') || ' ' || to_char(ZMGJJE, "
                     "'FM9999990.00') || ' ' || to_char(SJGJJE, 'FM9999990.00') from YF_YPPDMX where YPPDPC = :C "
                     "and YPNM00 = 1001"_sql,
                    c),
                QString::number(book) + u" "_s + QString::number(counted) + u" -12 "_s + money(book, 12) + u" "_s
                    + money(counted, 12) + u" "_s + money(book, 10) + u" "_s + money(counted, 10)))
            return;
        // While the count waits for its confirmation, the pharmacy's stock-ins are refused.
        const QString refused = Read(u"call SP_YF_YPRKD0_AUDIT('0000000001', to_char(sysdate(), 'YYYYMMDD'), "
                                     "'12:00:00', 1001, 401, 'Y', 0, '', '')"_sql);
        // The first 0 is the procedure's answer, the second the state of the stock-in afterwards,
        // which must still be unconfirmed. The call stands in its own statement so that it has run
        // before the state is read; within one expression that order would not be certain.
        if (!Expect(step, u"a stock-in confirmed during the count"_s,
                refused + u" "_s + Read(u"select RKZT00 from YF_YPRKD0 where RKDH00 = '0000000001'"_sql), u"0 0"_s))
            return;

        // Read just before the confirmation, which may change the pharmacy's stock but not the
        // store's.
        const int store = StoreStock();
        shown = Host(step, kPharmacist, kPharmacy, u"ACT_YF_YPZLPD"_s, u"TfrmYK_YPPDGL"_s,
            onSheet + u"click TBtnSave\nwait 500\n"_s, u"yes"_s);
        if (Failed())
            return;
        // The stock becomes the counted quantity itself. The business flag must be back at 0,
        // since the loss step works with the same pharmacy next. The ledger row is looked up by
        // movement P here, not by direction, and holds the missing 12 as -12.
        Expect(step, u"c1's state"_s, Read(u"select PDZT00 || ' ' || SFQR00 from YF_YPPD00 where YPPDPC = :C"_sql, c),
            u"3 Y"_s)
            && ExpectStock(step, counted, store)
            && Expect(
                step, u"401's business flag"_s, Read(u"select FYBZ00 from BM_BMBM00 where BMBH00 = 401"_sql), u"0"_s)
            && Expect(step, u"the ledger rows of c1"_s, Ledger(c1_, u"RCLXBH"_s, u"P"_s), u"1 P -12"_s);
    }

    // 6. One box broken, registered and confirmed through the loss review, which prints the loss slip.
    void Loss()
    {
        const QString step = u"step 6 (loss)"_s;
        const Sql documents = u"select string_agg(CKDH00, ',') from YF_YPCKD0 where YFBMBH = 401"_sql;
        const QStringList before = Keys(documents);
        // The reason goes in before the quantity, and the move to SCPH00 then leaves the quantity
        // cell before the save is clicked.
        QStringList shown = Host(step, kPharmacist, kPharmacy, u"ACT_YF_BSDJ"_s, u"TfrmYF_YPBSDJ"_s,
            u"click TBtnAdd\nwait 200\n"_s + PickDrug(u"DBGridEh1"_s)
                + u"cell DBGridEh1 1 BZ0000\ntype DBGridEh1 破损\ncell DBGridEh1 1 CKSL00\ntype DBGridEh1 1\n"
                  "cell DBGridEh1 1 SCPH00\nwait 200\n"
                  "click TBtnSave\nwait 300\n"_s,
            u"ok"_s);
        if (Failed() || !ExpectShown(step, shown, u"保存成功!"_s))
            return;
        l1_ = NewKey(step, u"losses"_s, before, Keys(documents));
        if (l1_.isEmpty())
            return;
        const QVariantMap l {{u"L"_s, l1_}};
        // Header and line are read in one row, so the header columns have to be grouped while the
        // line columns are aggregated. The loss is stored among the stock-outs, with type 04 and
        // 88888 as its receiving department.
        if (!Expect(step, u"l1 "_s + l1_,
                Read(u"select h.CKLXBH || ' ' || h.CKBMBH || ' ' || h.CKZT00 || ' ' || count(*) || ' ' || "
                     "min(m.CKSL00)::float8 || ' ' || min(m.CKDW00) || ' ' || "
                     "to_char(min(m.LSDJ00), 'FM990.00') || ' ' || to_char(min(m.GJDJ00), 'FM990.00') || ' ' || "
                     "min(m.BZ0000) from YF_YPCKD0 h "
                     "join YF_YPCKMX m on m.CKDH00 = h.CKDH00 where h.CKDH00 = :L "
                     "group by h.CKLXBH, h.CKBMBH, h.CKZT00"_sql,
                    l),
                u"04 88888 0 1 1 盒 12.00 10.00 破损"_s))
            return;

        // Read after registering and before confirming, so the box expected to leave is the one
        // taken by the confirmation.
        const int pharmacy = PharmacyStock();
        const int store = StoreStock();
        shown = Host(step, kPharmacist, kPharmacy, u"ACT_YF_BSCKDSH"_s, u"TfrmYF_YPCKQR"_s,
            u"locate DBGridEh1 CKDH00 "_s + l1_ + u"\nwait 200\nclick TBtnConfirm\nwait 500\n"_s, u"ok,yes,ok"_s);
        // Yes to the print question prints the loss slip: its title is among the rows the host's printer kept.
        if (Failed() || !ExpectShown(step, shown, u"确认成功!"_s) || !ExpectShown(step, shown, u"是否打印?"_s))
            return;
        // Has to be read before any further host run, because the log holds the rows of the last
        // run.
        const QStringList printed = Printed();
        // When the title is missing, the first 300 characters of what was printed stand in for the
        // seen value, so the failure message shows what came out instead.
        if (!Expect(step, u"a printed row holding the title"_s,
                printed.filter(u"药品报损单"_s).isEmpty() ? printed.join(u" | "_s).left(300) : u"药品报损单"_s,
                u"药品报损单"_s))
            return;
        // One box is 24 粒, booked as an outgoing row of -24 like the stock-out.
        Expect(step, u"l1's state"_s, Read(u"select CKZT00 from YF_YPCKD0 where CKDH00 = :L"_sql, l), u"1"_s)
            && ExpectStock(step, pharmacy - 24, store)
            && Expect(step, u"the ledger rows of l1"_s, Ledger(l1_, u"JZXZ00"_s, u"C"_s), u"1 C -24"_s);
    }

    void EndState()
    {
        const QString step = u"at the end"_s;
        // The road as a whole adds 240 - 60 - 12 - 24 = 144 粒, six boxes, so a second run starts
        // from a higher stock than the first.
        const int pharmacy = PharmacyStock();
        // The states are read again together, to show that no later step changed an earlier
        // document. The stock is then compared as text: 624 粒 must read "26盒", and 636 must read
        // "26盒1板", since the blister part is left out when nothing remains.
        Expect(step, u"the documents' states"_s,
            Read(u"select (select QLZT00 from YK_YPQLD0 where YPQLDH = :N) || ' ' || "
                 "(select RKZT00 from YF_YPRKD0 where RKDH00 = :R) || ' ' || "
                 "(select CKZT00 || nvl2(SFR000, 'reviewed', '') from YF_YPCKD0 where CKDH00 = :O) || ' ' || "
                 "(select PDZT00 from YF_YPPD00 where YPPDPC = :C) || ' ' || "
                 "(select CKZT00 from YF_YPCKD0 where CKDH00 = :L)"_sql,
                {{u"N"_s, n1_}, {u"R"_s, r1_}, {u"O"_s, o1_}, {u"C"_s, c1_}, {u"L"_s, l1_}}),
            u"2 1 1reviewed 3 1"_s)
            && Expect(step, u"401's stock of 1001 as boxes"_s,
                Read(u"select SF_YF_GETYPKCZLXX(k.YKKCSL, 2, d.K2J000, d.ZJJL2J, d.KCDW00, d.ZJJLDW, d.JLDW00) "
                     "from YF_YPKCXX k join BM_YD0000 d on d.YPNM00 = k.YPNM00 where k.YFBMBH = 401 "
                     "and k.YPNM00 = 1001"_sql),
                // Whole boxes of 24 粒 and blisters of 12 (the road moves whole blisters only).
                QString::number(pharmacy / 24) + u"盒"_s
                    + (pharmacy % 24 != 0 ? QString::number(pharmacy % 24 / 12) + u"板"_s : QString()))
            && Expect(
                step, u"401's business flag"_s, Read(u"select FYBZ00 from BM_BMBM00 where BMBH00 = 401"_sql), u"0"_s)
            && Expect(step, u"the documents of the road's ledger rows"_s,
                Read(u"select string_agg(distinct DJH000, ',' order by DJH000) from YF_YPMXZ0 "
                     "where MXZID0 >= :FIRST and YFBMBH = 401"_sql,
                    {{u"FIRST"_s, firstLedgerRow_}}),
                Sorted({r1_, o1_, c1_, l1_}))
            && Expect(step, u"401's stock against its batch rows"_s,
                Read(
                    u"select to_char(sum(YKKCSL), 'FM9999990') from YF_PCKCMX where YFBMBH = 401 and YPNM00 = 1001"_sql),
                QString::number(pharmacy));
    }

    // The keys must come out as the query gives them: distinct, ordered and joined by commas. The
    // requisition's number is not passed in, because the pharmacy's ledger books the delivery
    // under the stock-in.
    static QString Sorted(QStringList keys)
    {
        // Stock-ins, stock-outs and count sheets lie in separate tables and could carry the same
        // number, which the query's distinct would list once.
        keys.removeDuplicates();
        keys.sort();
        return keys.join(u',');
    }

    QString firstLedgerRow_;
    // In order: the requisition, its stock-in, the stock-out, the count sheet and the loss. Each
    // is filled by its step and overwritten by the next Run.
    QString n1_, r1_, o1_, c1_, l1_;
};

class StoreRoad : public ::testing::Test
{
protected:
    // Each test gets a fixture of its own and with it a new database object. The Road in a test
    // body refers to this member and is destroyed before it.
    TestDatabase db;
};

TEST_F(StoreRoad, FromARequisitionThroughTheStoreToACountAndALossTwiceOnOneDatabase)
{
    Road road(db);
    EXPECT_EQ(road.Run().toStdString(), "") << "first run";
    // The second run starts from the documents and stock the first one left. It would fail if a
    // check relied on fixed starting quantities, or if the count had left the pharmacy suspended.
    EXPECT_EQ(road.Run().toStdString(), "") << "second run";
}

TEST_F(StoreRoad, AWrongExpectationNamesItsStepAndWhatItSaw)
{
    Road road(db);
    // The planted amount is first compared in step 4, so the three steps before it have to pass
    // and the message must name step 4 with the real 30.00.
    road.stockOutAmount = u"31.00"_s;
    EXPECT_EQ(
        road.Run(), u"step 4 (stock-out): its lines is \"1 板 12 5 6.00 30.00\", expected \"1 板 12 5 6.00 31.00\""_s);
}

TEST_F(StoreRoad, ALocateNamingAValueNoRowHoldsEndsTheHostNamingThatLine)
{
    HostRun host;
    const QString script = host.Write(u"road.txt"_s, u"wait 100\nlocate DBGridEhSLDH YPQLDH 9999999999\n"_s);
    ASSERT_FALSE(script.isEmpty());
    const HostResult run
        = host.Run(host.Arguments(db) << u"--action"_s << u"ACT_YF_SLDXG"_s << u"--script"_s << script);
    EXPECT_EQ(run.exitCode, 1);
    // The file name with the line and the value searched for are checked separately, which leaves
    // the wording between them open.
    EXPECT_TRUE(run.errors.contains(u"road.txt:2: "_s)) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(u"9999999999"_s)) << run.errors.toStdString();
}

} // namespace
