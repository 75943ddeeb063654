/*
 * Gives the sheet tests a signed-on pharmacy session and sheets moved to a chosen step. SetUp
 * builds on the ward fixture, stocks drug 1001, points the host's speech settings at a folder of
 * the test and creates two signers, whose credentials the sign helpers queue as prompter answers.
 * Sheet() seeds request lines and run rows, lets the database procedures turn them into a sheet
 * and steps it forward. The const readers then fetch what the procedures wrote, keyed by the
 * number Sheet() returned.
 */
#pragma once
// Unit-dose sheets of ward 301 in the inpatient pharmacy 402, made by the unit-dose run's procedures at
// the pinned clock and moved on by the sheet procedure; a pharmacist of 402 and a nurse of ward 301 who
// can sign in; the speech stand-in beside the host program.

#include "PasswordForms.h"
#include "StockFixture.h"
#include "TestPaths.h"
#include "WardSuite.h"

#include <QDir>

class SheetSuite : public WardSuite
{
protected:
    void SetUp() override
    {
        WardSuite::SetUp();
        CurOperatorCode = u"ZY01"_s;
        SetPharmacyStock(*testDb, 402, 1001, 1000);
        exchange = folder.filePath(u"exchange"_s);
        QDir().mkpath(exchange);
        host.SetSetting(u"OTHER"_s, u"SPEAKDIR"_s, exchange);
        host.SetSetting(u"OTHER"_s, u"SPEAKEXE"_s, QString(yftest::BinDir() + QStringLiteral("/Speak")));
        HostContext = host.Context();
        Signers();
    }
    void TearDown() override
    {
        // The kind goes back to "3" whatever the test chose through PharmacyKind(), and before the
        // base tear-down, while testDb is still in use.
        PharmacyKind(u"3"_s);
        CurOperatorCode.clear();
        WardSuite::TearDown();
    }

    // Pharmacist 8801 (badge TJ88, dept 402) and nurse 8802 (badge HS88, ward 301).
    void Signers()
    {
        HostContext = host.Context();
        CurSystemCode = u"91"_s;
        LoginType.clear();
        // Rows of the two signers and of system 91 are deleted before they are inserted, so the
        // set-up can be repeated on one database without duplicates.
        testDb->Exec(u"delete from XT_YHZB00 where YGBH00 in (8801, 8802);"
                     "delete from BM_YGBM00 where YGBH00 in (8801, 8802);"
                     "delete from XT_ZBQX00 where XTDM00 = '91'; delete from XT_YYXT00 where XTDM00 = '91';"
                     "insert into XT_YYXT00(XTDM00,DLFS00,MMXSF0) values ('91','0','1');"
                     "insert into XT_ZBQX00(XTDM00,ZBDM00,MKDM00) values ('91','YFYS','2E1');"
                     "insert into XT_YHZB00(YGBH00,ZBDM00) values (8801,'YFYS'), (8802,'YFYS')"_sql);
        // The hash helper is given the staff number along with the password, so each signer gets a
        // hash made for him.
        testDb->Exec(u"insert into BM_YGBM00(YGBH00,ZWXM00,BMBH00,XKH000,YHKL00,CZBZ00) values "
                     "(8801,'甲调剂',402,'TJ88',:H1,1), (8802,'乙护士',301,'HS88',:H2,1)"_sql,
            {{u"H1"_s, StaffPasswordHash(*testDb, 8801, u"pw88"_s)},
                {u"H2"_s, StaffPasswordHash(*testDb, 8802, u"pw89"_s)}});
    }
    // Queues the badge as the typed text and the password beside it, so this has to run before the
    // code that asks for the signature.
    void PharmacistSigns() { prompter.Push({PromptButton::Ok, u"TJ88"_s, -1, u"pw88"_s}); }
    void NurseSigns() { prompter.Push({PromptButton::Ok, u"HS88"_s, -1, u"pw89"_s}); }
    void PharmacyKind(const QString& kind)
    {
        testDb->Exec(u"update BM_BMBM00 set BMXZ00 = :K where BMBH00 = 402"_sql, {{u"K"_s, kind}});
    }

    // A sheet of one run over `lines` lines of drug 1001 of the patient of stay 70001, under the condition
    // set, moved on to the state by the sheet procedure (preparer and checker 1012, collector 3001).
    QString Sheet(const QString& state = u"0"_s, int set = 1, int lines = 1)
    {
        const int n = ++seeded;
        const QString sheet = u"885"_s + QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
        const int run = 880000 + n;
        for (int i = 0; i < lines; ++i) {
            const int line = 8850000 + n * 10 + i;
            testDb->Exec(
                u"insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, YFBMBH, YZID00, "
                "YZMXID, TQDJH0, YYRQ00, CLBZ00, YZXZ00, YPNM00, YPMC00, YPGG00, LSDJ00, YPZSL0, QLDW00, ZHL000, "
                "CSL000, JLDW00, HZBZ00, HJJE00, ZFJE00, QLZT00, CXBZ00, THBZ00, ZBYBZ0, BYTJ00, SHR000, SHRQ00, "
                "SHSJ00, SHBZ00) values (:Q, 70001, 'ZY000001', '杨三', 'N01', 301, 201, 402, 1, 1, :Q, "
                "to_char(sysdate(), 'yyyymmdd'), '0', '0', 1001, '阿莫西林胶囊', '0.25g*24粒', 0.5, 2, '粒', 1, 2, "
                "'粒', 1, 1, 1, '1', 'Z', '0', '0', '0', 1011, to_char(sysdate(), 'yyyymmdd'), '08:00:00', '1')"_sql,
                {{u"Q"_s, line}});
            // These rows tie run, sheet and line together. The dispensing call below is given the
            // run and the stay but no sheet number.
            testDb->Exec(u"insert into YF_ZYFYJL (ID0000, CKDH00, BQBMBH, CZY000, ZYID00, YPQLPC, DQKS00) "
                         "values (:RUN, :CK, 301, 1011, 70001, :Q, 201)"_sql,
                {{u"RUN"_s, run}, {u"CK"_s, sheet}, {u"Q"_s, line}});
        }
        testDb->Exec(u"call SP_YF_BQFY00(:RUN, 70001, 402, 301, null, 1011, 402, 'N', null, null, null, :SET, '0')"_sql,
            {{u"RUN"_s, run}, {u"SET"_s, QString::number(set)}});
        // Finishes the run's sheet, so it comes after the call that dispenses the lines.
        testDb->Exec(u"call SP_YF_BQFY00_CKQR(:RUN, 402, 301, 1011, 402, 'N')"_sql, {{u"RUN"_s, run}});
        const QList<std::pair<QString, QString>> road {{u"7"_s, u"1012"_s}, {u"2"_s, u"1012"_s}, {u"4"_s, u"3001"_s}};
        // The state counts steps: "2" performs operations 7 and 2 as 1012 and stops before the
        // collector. The table holds three steps, so "3" is the highest value a caller may pass.
        for (int s = 0; s < state.toInt(); ++s)
            testDb->Exec(u"call SP_YF_BYDPFYCZ(:OP, :CK, :WHO, 1011, 402)"_sql,
                {{u"OP"_s, road[s].first}, {u"CK"_s, sheet}, {u"WHO"_s, road[s].second}});
        return sheet;
    }
    QString State(const QString& sheet) const
    {
        return Value(u"select DJZT00 from YF_YPCKD0 where CKDH00 = :CK"_sql, {{u"CK"_s, sheet}});
    }
    QString Serial(const QString& sheet) const
    {
        return Value(u"select FYDLXH from YF_YPCKD0 where CKDH00 = :CK"_sql, {{u"CK"_s, sheet}});
    }
    // Step columns of the header: state|preparer|date|checker|date|collector|date.
    QString Header(const QString& sheet) const
    {
        // Each nullable column is wrapped in coalesce because joining a null with || would make
        // the whole text null. A header with no step stamped reads as its state followed by six
        // bars.
        return Value(
            u"select DJZT00 || '|' || coalesce(TJR000::text, '') || '|' || coalesce(TJRQ00, '') || '|' "
            "|| coalesce(HDR000::text, '') || '|' || coalesce(HDRQ00, '') || '|' "
            "|| coalesce(LYR000::text, '') || '|' || coalesce(LYQRRQ, '') from YF_YPCKD0 where CKDH00 = :CK"_sql,
            {{u"CK"_s, sheet}});
    }
    // Each line's state|collector, joined by ",".
    QString Lines(const QString& sheet) const
    {
        return Value(u"select string_agg(QLZT00 || '|' || coalesce(LYR000::text, ''), ',' order by YPQLPC) "
                     "from YF_YZYPSQ where CKDH00 = :CK"_sql,
            {{u"CK"_s, sheet}});
    }
    int IdentityChecks() const
    {
        // Counts over the whole prompter log, the bool adding 0 or 1 for each entry.
        int n = 0;
        for (const auto& s : prompter.Log())
            n += s.request.kind == PromptKind::IdentityCheck;
        return n;
    }

    QString exchange;
    // One counter for all tests of the process; it is not reset between tests, so no two sheets
    // share a number.
    static inline int seeded = 0;
};
