// Print mode "6" of the outpatient dispensing window in yf-host itself, on a copy of the demo database: 刘一's
// prescription printed (before dispensing, as the site allows) by a template with elements, by one whose own
// SQL the report role may not run, and by one without elements. The host checks after every act that no work
// is left open on the module's connection; a print that left some would end the run there.

#include "HostRun.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A template of system "2": its header, and a label per field given (none: a template without elements).
void InsertTemplate(const TestDatabase& db, int id, const QString& ownSql, const QStringList& fields)
{
    db.Exec(u"insert into t_ctltemp (f_sysid, f_tempid, F_NameCn, F_Sql, F_Width, F_Height, F_Orientation,"
            " F_DataSrc, F_Model, F_ModelColCount, F_ModelRowCount, F_MENUSHOW, F_Zoom)"
            " values ('2', :ID, '门诊处方', :SQL, 2100, 2970, 0, :SRC, 0, 0, 0, 0, 1)"_sql,
        {{u"ID"_s, id}, {u"SQL"_s, ownSql}, {u"SRC"_s, ownSql.isEmpty() ? 1 : 0}});
    for (int i = 0; i < fields.size(); ++i)
        db.Exec(u"insert into t_CtlLabel (f_sysid, f_tempid, F_Sequence, F_NameEG, F_Caption, F_Field, F_Print,"
                " F_Visual, F_FontName, F_FontSize, F_FontStyle, F_FontColor, F_HAlign, F_VAlign, F_Disperse,"
                " F_Left, F_Top, F_Height, F_Width) values ('2', :ID, :SEQ, :NAME, '', :FIELD, '1', '1', '宋体',"
                " 10, '00', 0, '0', '0', '0', 100, :TOP, 60, 1200)"_sql,
            {{u"ID"_s, id}, {u"SEQ"_s, i + 1}, {u"NAME"_s, QString(u"lbl"_s + fields[i])}, {u"FIELD"_s, fields[i]},
                {u"TOP"_s, 50 + 70 * i}});
}

TEST(DispensingTemplatePrintHost, EveryPrintLeavesTheModulesConnectionWithoutWork)
{
    TestDatabase db;
    db.Exec(u"update XT_XTCS00 set VALUE0 = '6' where NAME00 = 'YF_MZCFSFTD'"_sql);
    db.Exec(u"insert into XT_XTCS00 (NAME00, VALUE0, BZ0000) values ('YF_FYQSFNDYCF', 'Y', '发药前打印处方') "
            "on conflict (NAME00) do update set VALUE0 = excluded.VALUE0"_sql);
    InsertTemplate(db, 9901, {}, {u"TITLE"_s, u"BRXM00"_s});
    InsertTemplate(db, 9902, u"select YHKL00 from BM_YGBM00"_s, {u"TITLE"_s, u"BRXM00"_s});
    InsertTemplate(db, 9903, {}, {});
    const struct
    {
        const char* what;
        int templateId;
        const char* shown; // the start of a message the print shows, "" for none asked for
    } cases[] = {
        {"a template with elements", 9901, ""}, // printed, or "no printer" where there is none
        {"a template whose own SQL is refused", 9902, "自定义报表模板“门诊处方”（模板ID 9902）的SQL语句"},
        {"a template without elements", 9903, "没有内容可以打印！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db.Exec(u"insert into XT_XTCS00 (NAME00, VALUE0, BZ0000) values ('YF_CFZDYID', :ID, '处方打印模板') "
                "on conflict (NAME00) do update set VALUE0 = excluded.VALUE0"_sql,
            {{u"ID"_s, QString::number(c.templateId)}});
        HostRun run;
        // 刘一's card in the reader of the workstation.
        ASSERT_FALSE(
            run.Write(u"ICK_IO.json"_s,
                   uR"({"cards":[{"port":1,"kind":"SLE4442","code":0,"number":"C50001","second":"0000050001"}]})"_s)
                .isEmpty());
        ASSERT_FALSE(run.Write(u"yf-host.ini"_s, u"[ICK]\nCOM=1;\nICKJ=M1;\nBRKL=SLE4442;\n"_s).isEmpty());
        const HostResult r = run.Action(db, u"ACT_YF_MZCFFY"_s,
            u"key dbgMZCF F2\nwait 500\nclick TBtnPrint\nwait 300\nkey dbgMZCF F2\nwait 300\n"_s, u"ok,ok,ok,ok"_s);
        EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString() << "\n" << r.prompts.join(u'\n').toStdString();
        EXPECT_FALSE(r.errors.contains(u"transaction is left open"_s)) << r.errors.toStdString();
        if (*c.shown) {
            EXPECT_TRUE(r.Shown(QString::fromUtf8(c.shown))) << r.prompts.join(u'\n').toStdString();
        }
        EXPECT_EQ(db.Scalar(u"select count(*) from YF_CFLSH0_RUN"_sql), u"0"_s);
    }
}

} // namespace
