// The narcotic pricing action in the host program itself, on a copy of the demo database: a pharmacist
// reads 刘一's card, picks 吴医生 and 盐酸吗啡注射液 from the lookup lists, types the quantities and saves: two
// 支 of 2.50.
#include "TestDatabase.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QStringList Lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

TEST(NarcoticPricingHost, APrescriptionTypedInTheHostIsSavedAsANarcoticOne)
{
    TestDatabase db;
    QTemporaryDir dir;
    const QString script = dir.filePath(u"narcotic.script"_s);
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(u"key UEdtGHH F2\nwait 200\n"
                   "type IEdtYS W\nwait 200\ntype EditInput YS\nwait 200\nkey EditInput Enter\nwait 200\n"
                   "type DBGridEh1 Y\ntype IEdtYPMC S\nwait 200\ntype EditInput MF\nwait 200\nkey EditInput Enter\n"
                   "wait 200\n"
                   "cell DBGridEh1 1 CSL000\ntype DBGridEh1 1\nwait 100\n"
                   "cell DBGridEh1 1 YPZSL0\ntype DBGridEh1 2\nwait 100\ncell DBGridEh1 1 YPSCPH\nwait 100\n"
                   "click TBtnSave\nwait 300\n"_s.toUtf8());
    }
    // 刘一's card in the reader, and the reader's settings of the workstation.
    {
        QFile card(dir.filePath(u"ICK_IO.json"_s));
        ASSERT_TRUE(card.open(QIODevice::WriteOnly));
        card.write(R"({"cards":[{"port":1,"kind":"SLE4442","code":0,"number":"C50001","second":"0000050001"}]})");
        QFile settings(dir.filePath(u"yf-host.ini"_s));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[ICK]\nCOM=1;\nICKJ=M1;\nBRKL=SLE4442;\n");
    }
    const QString prompts = dir.filePath(u"prompts.log"_s);
    const QString commands = dir.filePath(u"commands.log"_s);
    const QString before = db.Scalar(u"select count(*) from YF_MZCF00 where BRID00 = 50001"_sql);
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"YF_HOST_SETTINGS"_s, dir.filePath(u"yf-host.ini"_s));
    env.insert(u"YF_LOG_DIR"_s, dir.filePath(u"Log"_s));
    env.insert(u"YF_STANDIN_DIR"_s, dir.path());
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(YF_HOST_PROGRAM),
        {u"--offscreen"_s, u"--db"_s, db.ConnInfo(), u"--operator"_s, u"1001"_s, u"--dept"_s, u"401"_s,
            u"--action"_s, u"ACT_YF_MZDMCFGJ"_s, u"--script"_s, script, u"--answers"_s, u"ok"_s,
            u"--prompt-log"_s, prompts, u"--commands-log"_s, commands, u"--quit"_s});
    ASSERT_TRUE(host.waitForFinished(120000));
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    EXPECT_FALSE(Lines(commands).filter(u",TfrmYF_MZDMCFGJ,"_s).isEmpty()) << Lines(commands).join(u'\n').toStdString();
    EXPECT_TRUE(Lines(prompts).join(u'\n').contains(u"保存成功!"_s)) << Lines(prompts).join(u'\n').toStdString();

    const QString number = db.Scalar(u"select max(CFLSH0) from YF_MZCF00 where BRID00 = 50001 and CFXZ00 = '1' "
                                     "and CFZT00 = '0' and SRRQ00 = to_char(sysdate(), 'YYYYMMDD')"_sql);
    ASSERT_FALSE(number.isEmpty());
    EXPECT_EQ(db.Scalar(u"select count(*) from YF_MZCF00 where BRID00 = 50001"_sql).toInt(), before.toInt() + 1);
    EXPECT_EQ(db.Scalar(u"select CFSRBZ || '/' || YSGZH0 || '/' || YSXM00 || '/' || to_char(CFZJE0, 'FM990.00') "
                        "from YF_MZCF00 where CFLSH0 = :N"_sql,
                  {{u"N"_s, number}}),
        u"1/2001/吴医生/5.00"_s);
    EXPECT_EQ(db.Scalar(u"select count(*) || ' ' || min(YPNM00) || ' ' || min(CSL000) || ' ' || min(YPZSL0) "
                        "from YF_MZCFMX where CFLSH0 = :N"_sql,
                  {{u"N"_s, number}}),
        u"1 1003 1 2"_s);
}

} // namespace
