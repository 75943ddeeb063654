// One ward's unit-dose road, driven through yf-host as the ward pharmacy drives it, on a fresh copy of the
// demo database: the ward's orders extracted, reviewed, dispensed in a run onto a sheet, the sheet prepared,
// released and handed out, one capsule of it ordered back, returned, and its return sheet remade. Each step
// is one host run of scripted acts, checked from a second connection and from the report stand-in's log; the
// road stops at the first difference and says in which step and what it saw.

#include "RoadCheck.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The demo staff who confirm the steps, and their passwords (db/demo/650_demo_ward_road.sql), which the host
// reads from a file of the run.
const QString kPharmacist = u"identity:ZY01"_s;
const QString kPreparer = u"identity:ZY02"_s;
const QString kNurse = u"identity:HS01"_s;
const QString kPasswords = u"ZY01:Ward1011\nZY02:Ward1012\nHS01:Ward3001\n"_s;

// The unit-dose road of ward 301 (内科病区) at the inpatient pharmacy 402, signed in as 赵药师 (1011): 杨三 in
// bed N01 and 吴六 in bed N03 each get one line of a long-term order a day.
class Road : public RoadCheck
{
public:
    explicit Road(const TestDatabase& db)
        : RoadCheck(db, u"1011"_s, u"402"_s)
    {
        MakeWorkstation();
        host_.SetPasswords(kPasswords);
    }
    ~Road() { qunsetenv("YF_HOST_DIR"); }
    Road(const Road&) = delete;
    Road& operator=(const Road&) = delete;

    // What the road expects where a test may plant another value.
    QString handedOutState = u"3"_s;

    // Every step in order; "" when all matched, else the first difference.
    QString Run()
    {
        failure_.clear();
        Extract();
        if (!failure_.isEmpty())
            return failure_;
        const std::vector<std::pair<QString, void (Road::*)(const QString&)>> steps {
            {u"step 1 (review)"_s, &Road::Review}, {u"step 2 (run)"_s, &Road::Dispense},
            {u"step 3 (sheet workflow)"_s, &Road::SheetSteps}, {u"step 4 (return order)"_s, &Road::ReturnOrder},
            {u"step 5 (return execution)"_s, &Road::ReturnExecution},
            {u"step 6 (query and reprint)"_s, &Road::QueryAndReprint}};
        for (const auto& [step, run] : steps) {
            (this->*run)(step);
            ExpectStockAddsUp(step);
            if (!failure_.isEmpty())
                return failure_;
        }
        return {};
    }

private:
    // The workstation's folder: the host's own files beside the program, and the Login.ini of this
    // workstation, whose default dispensing condition set is "长期口服".
    void MakeWorkstation()
    {
        const QString folder = host_.File(u"workstation"_s);
        QDir().mkpath(folder);
        const QDir program = QFileInfo(yftest::HostProgram()).dir();
        for (const QFileInfo& file : program.entryInfoList(QDir::Files)) {
            if (file.fileName().compare(u"Login.ini"_s, Qt::CaseInsensitive) != 0)
                QFile::link(file.absoluteFilePath(), QDir(folder).filePath(file.fileName()));
        }
        QFile::copy(QString(yftest::SourceDir() + QStringLiteral("/tests/acceptance/workstation")) + u"/Login.ini"_s,
            QDir(folder).filePath(u"Login.ini"_s));
        qputenv("YF_HOST_DIR", QFile::encodeName(folder));
    }

    QVariantMap Line(const QString& id) const { return {{u"ID"_s, id}}; }
    QString LineField(const QString& id, const Sql& column) const
    {
        return Scalar(u"select "_sql + column + u" from YF_YZYPSQ where YPQLPC = :ID"_sql, Line(id));
    }
    // The column of both new lines, "杨三's value 吴六's value".
    QString BothLines(const Sql& column) const { return LineField(yang_, column) + u" "_s + LineField(wu_, column); }
    QString Today() const { return Scalar(u"select to_char(sysdate(), 'YYYYMMDD')"_sql); }
    QString Stock(const QString& drug) const
    {
        return Scalar(
            u"select to_char(YKKCSL, 'FM999999990.####') from YF_YPKCXX where YFBMBH = 402 and YPNM00 = :D"_sql,
            {{u"D"_s, drug}});
    }
    // What the report library was asked for since the step began, "report|params" a call.
    QStringList ReportsSince(int before) const
    {
        QStringList reports;
        const QList<QJsonObject> calls = Calls(u"DLL_YF_PRNT"_s);
        for (int i = before; i < calls.size(); ++i)
            reports << QString::number(calls[i].value(u"report"_s).toInt()) + u"|"_s
                    + calls[i].value(u"params"_s).toString();
        return reports;
    }
    bool ExpectReport(const QString& step, const QStringList& reports, int report, const QString& key)
    {
        for (const QString& r : reports)
            if (r.startsWith(QString::number(report) + u"|"_s) && r.contains(key))
                return true;
        return Fail(
            step, u"report %1 for %2 was not printed (printed: %3)"_s.arg(report).arg(key, reports.join(u" ; "_s)));
    }

    // The ward's orders become today's request lines, as the nurses' station extracts them.
    void Extract()
    {
        const QString step = u"extraction"_s;
        const QString ids = Scalar(u"select string_agg(id::text, ',' order by id) from DEMO_YF_YZYPSQ_TQ(301) id"_sql);
        yang_ = Scalar(u"select max(YPQLPC) from YF_YZYPSQ where YPQLPC = any(string_to_array(:IDS, ',')::numeric[]) "
                       "and BRXM00 = '杨三'"_sql,
            {{u"IDS"_s, ids}});
        wu_ = Scalar(u"select max(YPQLPC) from YF_YZYPSQ where YPQLPC = any(string_to_array(:IDS, ',')::numeric[]) "
                     "and BRXM00 = '吴六'"_sql,
            {{u"IDS"_s, ids}});
        // Open, unreviewed and for today, both under one new extraction number.
        const Sql state = u"YPNM00 || ' ' || YPZSL0 || ' ' || QLZT00 || ' ' || SHRQ00 || ' ' || "
                          "(YYRQ00 = to_char(sysdate(), 'YYYYMMDD'))"_sql;
        Expect(step, u"the new lines"_s, QString::number(ids.split(u',').size()), u"2"_s)
            && Expect(step, u"杨三's line"_s, LineField(yang_, state), u"1001 6 1 20991231 true"_s)
            && Expect(step, u"吴六's line"_s, LineField(wu_, state), u"1101 3 1 20991231 true"_s)
            && Expect(step, u"their extraction numbers"_s,
                Scalar(u"select count(distinct TQDJH0) || ' ' || count(*) from YF_YZYPSQ where TQDJH0 = "
                       "(select TQDJH0 from YF_YZYPSQ where YPQLPC = :ID)"_sql,
                    Line(yang_)),
                u"1 2"_s);
    }

    void Review(const QString& step)
    {
        const QStringList shown = Host(step, u"ACT_YF_YZSH"_s, u"TfrmYF_YZSH"_s,
            u"choose EcbSHJG 合格\n"
            "locate DBGridEh2 BRXM00 杨三\nclick btnDRSH\nwait 200\n"
            "locate DBGridEh2 BRXM00 吴六\nclick btnDRSH\nwait 200\n"_s,
            {});
        if (!failure_.isEmpty() || !ExpectNoError(step, shown))
            return;
        const QString today = Today();
        const QString marker = Scalar(u"select last_value::text from SQ_TEMP_SHSJ00"_sql);
        Expect(step, u"SHRQ00"_s, BothLines(u"SHRQ00"_sql), today + u" "_s + today)
            && Expect(step, u"SHR000"_s, BothLines(u"SHR000"_sql), u"1011 1011"_s)
            && Expect(step, u"SHBZ00"_s, BothLines(u"SHBZ00"_sql), u"1 1"_s)
            && Expect(
                step, u"a review time"_s, BothLines(u"(SHSJ00 ~ '^\\d\\d:\\d\\d:\\d\\d$')::text"_sql), u"true true"_s)
            && Expect(step, u"the lines still holding the window's marker"_s,
                Scalar(u"select count(*) from YF_YZYPSQ where SHSJ00 = :M"_sql, {{u"M"_s, marker}}), u"0"_s);
    }

    void Dispense(const QString& step)
    {
        const QString amoxicillin = Stock(u"1001"_s), granules = Stock(u"1101"_s);
        const int reports = int(Calls(u"DLL_YF_PRNT"_s).size());
        const QStringList shown = Host(step, u"ACT_YF_BQZYBY"_s, u"TfrmYF_BQZYBY"_s,
            u"node cxtwBYD 内科病区\nwait 300\nclick btnXZ\nwait 200\nclick btnBY\nwait 500\n"_s, u"yes,ok,no"_s);
        // The set prints its detail sheet without asking and asks for the summary, which the road leaves.
        if (!failure_.isEmpty() || !ExpectNoError(step, shown) || !ExpectShown(step, shown, u"确认进行摆药?"_s)
            || !ExpectShown(step, shown, u"发药全部成功!共2个病人"_s))
            return;
        sheet_ = LineField(yang_, u"CKDH00"_sql);
        const QVariantMap n {{u"N"_s, sheet_}};
        serial_ = Scalar(u"select FYDLXH from YF_YPCKD0 where CKDH00 = :N"_sql, n);
        // What the sheet's lines of a drug take from the stock, in the stock's unit.
        const auto taken = [&](const QString& drug) {
            return Scalar(u"select to_char(sum(YPZSL0 * ZHL000), 'FM999999990.####') from YF_YZYPSQ "
                          "where CKDH00 = :N and YPNM00 = :D"_sql,
                {{u"N"_s, sheet_}, {u"D"_s, drug}})
                .toDouble();
        };
        Expect(step, u"the run records of the lines"_s,
            Scalar(u"select count(distinct ID0000) || ' ' || count(*) from YF_ZYFYJL where YPQLPC in (:A, :B)"_sql,
                {{u"A"_s, yang_}, {u"B"_s, wu_}}),
            u"1 2"_s)
            && Expect(step, u"吴六's sheet"_s, LineField(wu_, u"CKDH00"_sql), sheet_)
            && Expect(step, u"the sheet"_s,
                Scalar(u"select CKLXBH || ' ' || BYTJID || ' ' || DJZT00 || ' ' || (FYDLXH is not null)::text "
                       "from YF_YPCKD0 where CKDH00 = :N"_sql,
                    n),
                u"03 "_s + Scalar(u"select ID0000 from YF_BYTJ00 where MC0000 = '长期口服'"_sql) + u" 0 true"_s)
            && Expect(step, u"the lines' state"_s, BothLines(u"QLZT00"_sql), u"2 2"_s)
            && Expect(step, u"the lines' dispenser"_s, BothLines(u"FYR000"_sql), u"1011 1011"_s)
            && Expect(step, u"阿莫西林胶囊 in stock"_s, Stock(u"1001"_s),
                QString::number(amoxicillin.toDouble() - taken(u"1001"_s)))
            && Expect(step, u"板蓝根颗粒 in stock"_s, Stock(u"1101"_s),
                QString::number(granules.toDouble() - taken(u"1101"_s)))
            && ExpectReport(step, ReportsSince(reports), 6, u"'"_s + sheet_ + u"'"_s)
            && Expect(step, u"the sheet's print count"_s,
                Scalar(u"select DYCS00 from YF_YPCKD0 where CKDH00 = :N"_sql, n), u"1"_s);
    }

    void SheetSteps(const QString& step)
    {
        const QStringList shown = Host(step, u"ACT_YF_BYDPY"_s, u"TfrmYF_BYDPY"_s,
            u"type edtLocXHCFH "_s + serial_
                + u"\nkey edtLocXHCFH Enter\nwait 300\n"
                  "locate dbgCFDP CKDH00 "_s
                + sheet_
                + u"\nclick btnPYQR\nwait 300\n"
                  "locate dbgCFDF CKDH00 "_s
                + sheet_ + u"\nclick btnFYQR\nwait 300\n"_s,
            kPreparer + u","_s + kPharmacist + u","_s + kNurse);
        if (!failure_.isEmpty() || !ExpectNoError(step, shown))
            return;
        const QVariantMap n {{u"N"_s, sheet_}};
        Expect(step, u"the sheet's state"_s, Scalar(u"select DJZT00 from YF_YPCKD0 where CKDH00 = :N"_sql, n),
            handedOutState)
            && Expect(step, u"the sheet's preparer, checker and collector"_s,
                Scalar(u"select TJR000 || ' ' || HDR000 || ' ' || LYR000 from YF_YPCKD0 where CKDH00 = :N"_sql, n),
                u"1012 1011 3001"_s)
            && Expect(step, u"the collection time"_s,
                Scalar(u"select (LYQRRQ = to_char(sysdate(), 'YYYYMMDD') and LYQRSJ is not null)::text "
                       "from YF_YPCKD0 where CKDH00 = :N"_sql,
                    n),
                u"true"_s)
            && Expect(step, u"the lines' state"_s, BothLines(u"QLZT00"_sql), u"4 4"_s);
    }

    void ReturnOrder(const QString& step)
    {
        const QStringList shown = Host(step, u"ACT_YF_BQTYKD"_s, u"TfrmYF_BQTYKD"_s,
            u"node cxtwTYD N01 杨三\nwait 300\n"
            "locate DBGridEhKD TQDJH0 "_s
                + LineField(yang_, u"TQDJH0"_sql)
                + u"\nclick cxButton1\nwait 200\n"
                  "cell DBGridEhTYKD 1 BCCXSL\ntype DBGridEhTYKD 1\nkey DBGridEhTYKD Enter\nwait 200\n"
                  "type cxTextEditYY 患者出院\nclick cxButton4\nwait 300\n"_s,
            u"ok"_s);
        if (!failure_.isEmpty() || !ExpectNoError(step, shown) || !ExpectShown(step, shown, u"开单成功！"_s))
            return;
        return_ = Scalar(u"select max(YPQLPC) from YF_YZYPSQ where CXPCID = :ID and CXBZ00 = '-'"_sql, Line(yang_));
        Expect(step, u"the return line"_s,
            LineField(return_,
                u"CXBZ00 || ' ' || QLZT00 || ' ' || CXPCID || ' ' || CXJPID || ' ' || TYYY00 || ' ' || CZY000 || ' ' "
                "|| to_char(-YPZSL0, 'FM9990.##')"_sql),
            u"- 0 "_s + yang_ + u" 0 患者出院 1011 1"_s)
            && Expect(step, u"what is left to return of 杨三's line"_s,
                Scalar(u"select to_char(BCCXSL, 'FM9990.##') from VW_YF_BQTYKD where YPQLPC = :ID"_sql, Line(yang_)),
                u"5"_s);
    }

    void ReturnExecution(const QString& step)
    {
        const QString before = Stock(u"1001"_s);
        const int reports = int(Calls(u"DLL_YF_PRNT"_s).size());
        const QStringList shown = Host(step, u"ACT_YF_BQTYZX"_s, u"TfrmYF_BQTYZX"_s,
            u"click cxBtnSel\nwait 200\nclick cxButtonQR\nwait 500\n"_s, kPharmacist + u",no,yes,ok"_s);
        // No booking of the borrowed drug; yes to giving the ward's borrowed capsule back.
        if (!failure_.isEmpty() || !ExpectNoError(step, shown) || !ExpectShown(step, shown, u"是否进行借药记账？"_s)
            || !ExpectShown(step, shown, u"需要归还药品如下"_s) || !ExpectShown(step, shown, u"退药执行成功！"_s))
            return;
        Expect(step, u"the return line"_s,
            LineField(
                return_, u"QLZT00 || ' ' || (FYRQ00 = to_char(sysdate(), 'YYYYMMDD') and FYSJ00 is not null)"_sql),
            u"5 true"_s)
            && Expect(
                step, u"杨三's returned quantity"_s, LineField(yang_, u"to_char(ZCXSL0, 'FM9990.##')"_sql), u"1"_s)
            && Expect(step, u"阿莫西林胶囊 in stock"_s, Stock(u"1001"_s),
                QString::number(before.toDouble() + LineField(return_, u"ZHL000"_sql).toDouble()))
            && ExpectReport(step, ReportsSince(reports), 8, return_)
            && Expect(step, u"the return line waiting"_s,
                Scalar(u"select count(*) from VW_YF_BQTYZX where YPQLPC = :ID"_sql, Line(return_)), u"0"_s);
    }

    // The query lists 杨三's returned, unprinted lines of the day: the return line is among them (a line not
    // listed fails the host run); remade, it is listed again among the printed ones.
    void QueryAndReprint(const QString& step)
    {
        const int reports = int(Calls(u"DLL_YF_PRNT"_s).size());
        // As the list shows it: the day and time in the one date style.
        const QString made = LineField(return_,
            u"substr(SRRQ00, 1, 4) || '-' || substr(SRRQ00, 5, 2) || '-' || substr(SRRQ00, 7, 2) || ' ' || SRSJ00"_sql);
        const QStringList shown = Host(step, u"ACT_YF_BQTYCX"_s, u"TfrmYF_BQTYKD"_s,
            u"choose cxcbQLZT 已退药\nchoose cxcb_DYZT 未打印\nnode cxtwTYD N01 杨三\nwait 300\n"
            "locate DBGridEhTYCX KDRQSJ "_s
                + made
                + u"\nclick cxBtnSel\nclick btnCZ\nwait 300\n"
                  "choose cxcb_DYZT 已打印\nwait 200\nlocate DBGridEhTYCX KDRQSJ "_s
                + made + u"\n"_s,
            u"ok,ok"_s);
        if (!failure_.isEmpty() || !ExpectNoError(step, shown))
            return;
        Expect(step, u"the return line's print count"_s,
            LineField(
                return_, u"DYCS00 || ' ' || (DYRQ00 = to_char(sysdate(), 'YYYYMMDD') and DYSJ00 is not null)"_sql),
            u"1 true"_s)
            && ExpectReport(step, ReportsSince(reports), 8, return_);
    }

    QString yang_, wu_; // the lines extracted for 杨三 and 吴六
    QString sheet_, serial_; // the run's sheet and its serial of the day
    QString return_; // the return line of one capsule of 杨三's line
};

class WardRoad : public ::testing::Test
{
protected:
    TestDatabase db;
};

TEST_F(WardRoad, FromReviewToAReprintedReturnTwiceOnOneDatabase)
{
    Road road(db);
    EXPECT_EQ(road.Run().toStdString(), "") << "first run";
    EXPECT_EQ(road.Run().toStdString(), "") << "second run";
}

TEST_F(WardRoad, AWrongExpectationNamesItsStepAndWhatItSaw)
{
    Road road(db);
    road.handedOutState = u"2"_s;
    EXPECT_EQ(road.Run(), u"step 3 (sheet workflow): the sheet's state is \"3\", expected \"2\""_s);
}

TEST_F(WardRoad, AScriptLineNamingNoTreeNodeOrComboItemEndsTheHostNamingThatLine)
{
    struct Case
    {
        const char* action;
        const char* script;
        const char* missing;
    };
    const Case cases[] = {
        {"ACT_YF_YZSH", "choose EcbSHJG 合格\nchoose EcbSHJG 待定\n", "待定"},
        {"ACT_YF_BQZYBY", "wait 100\nnode cxtwBYD 外科急诊病区\n", "外科急诊病区"},
    };
    for (const Case& c : cases) {
        HostRun host;
        const QString script = host.Write(u"ward.txt"_s, QString::fromUtf8(c.script));
        ASSERT_FALSE(script.isEmpty());
        const HostResult run = host.Run(host.Arguments(db, false)
            << u"--operator"_s << u"1011"_s << u"--dept"_s << u"402"_s << u"--action"_s << QString::fromUtf8(c.action)
            << u"--script"_s << script);
        EXPECT_EQ(run.exitCode, 1) << c.action;
        const QString line = run.errors.mid(run.errors.indexOf(u"ward.txt:2: "_s)).section(u'\n', 0, 0);
        EXPECT_TRUE(line.startsWith(u"ward.txt:2: "_s) && line.contains(QString::fromUtf8(c.missing)))
            << c.action << ": " << run.errors.toStdString();
    }
}

} // namespace
