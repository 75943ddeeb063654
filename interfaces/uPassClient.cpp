/*
 * Binds the exports of a configured outside library on first use, passes calls on to them and runs
 * a whole screening over them. The exported Pass functions, PassUnbind apart, go through Bound(),
 * which fills one static Binding, and they do nothing or answer 0 when their pointer is null.
 * ScreenLinesWithPass calls them in a fixed order and then writes the colour code of each marked
 * line in a transaction of its own. PassUnbind resets the shared state, so the next call reads the
 * setting again.
 */
#include "uPassClient.h"

#include "PassClient.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uOutsideLibrary.h"
#include "ufrmMessage.h"

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The pointers lead into the code of library, so they may be used only while it is held here.
struct Binding
{
    std::unique_ptr<TOutsideLibrary> library;
    TPassStart start = nullptr;
    TPassSetPatient setPatient = nullptr;
    TPassAddDrug addDrug = nullptr;
    TPassRunCommand runCommand = nullptr;
    TPassLineWarning lineWarning = nullptr;
    bool tried = false;
};

Binding& Client()
{
    static Binding binding;
    return binding;
}

// Bound once; a missing setting, file or export leaves every entry point unbound.
Binding& Bound()
{
    Binding& b = Client();
    if (b.tried)
        return b;
    // Set before the attempt, so a failed bind is not tried again on every call; only PassUnbind
    // clears it.
    b.tried = true;
    QString name = GetHostSettingText(u"PASS"_s, u"DLL"_s).trimmed();
    if (name.isEmpty() || name == u"0"_s)
        return b;
    auto library = std::make_unique<TOutsideLibrary>(name);
    try {
        library->Load(QString(), QString());
        b.start = library->Function<TPassStart>("PassStart");
        b.setPatient = library->Function<TPassSetPatient>("PassSetPatient");
        b.addDrug = library->Function<TPassAddDrug>("PassAddDrug");
        b.runCommand = library->Function<TPassRunCommand>("PassRunCommand");
        b.lineWarning = library->Function<TPassLineWarning>("PassLineWarning");
        b.library = std::move(library);
    } catch (const OutsideLibraryError&) {
        b.start = nullptr;
    }
    return b;
}

// The texts as zero-terminated UTF-8, padded with empty texts up to count.
std::vector<QByteArray> Texts(const QStringList& texts, int count)
{
    // The arrays own the bytes whose pointers go to the client, so the caller keeps this vector
    // alive over the call. Seven texts with a count of 10 leave entries 7 to 9 as empty texts, not
    // null pointers; texts beyond count are dropped.
    std::vector<QByteArray> bytes;
    for (int i = 0; i < count; ++i)
        bytes.push_back(i < texts.size() ? texts.at(i).toUtf8() : QByteArray());
    return bytes;
}

} // namespace

int PassStart(const QString& text)
{
    Binding& b = Bound();
    if (!b.start)
        return 0;
    // The temporary UTF-8 array lives until the end of this statement, so the pointer holds for
    // the length of the call.
    return b.start(text.toUtf8().constData());
}

void PassSetPatient(const QStringList& tenTexts)
{
    Binding& b = Bound();
    if (!b.setPatient)
        return;
    const auto t = Texts(tenTexts, 10);
    b.setPatient(t[0].constData(), t[1].constData(), t[2].constData(), t[3].constData(), t[4].constData(),
        t[5].constData(), t[6].constData(), t[7].constData(), t[8].constData(), t[9].constData());
}

void PassAddDrug(const QStringList& twelveTexts)
{
    Binding& b = Bound();
    if (!b.addDrug)
        return;
    const auto t = Texts(twelveTexts, 12);
    b.addDrug(t[0].constData(), t[1].constData(), t[2].constData(), t[3].constData(), t[4].constData(),
        t[5].constData(), t[6].constData(), t[7].constData(), t[8].constData(), t[9].constData(), t[10].constData(),
        t[11].constData());
}

void PassRunCommand(int code)
{
    Binding& b = Bound();
    if (b.runCommand)
        b.runCommand(code);
}

int PassLineWarning(const QString& lineNo)
{
    Binding& b = Bound();
    if (!b.lineWarning)
        return 0;
    return b.lineWarning(lineNo.toUtf8().constData());
}

void PassUnbind()
{
    // The fresh Binding drops the library together with its pointers and sets tried back to false.
    Client() = Binding();
}

int ScreenLinesWithPass(const QStringList& patientTexts, const QList<PassLine>& lines)
{
    // 0 stands both for an unbound client and for the client's own answer 0; either way no line is
    // touched.
    if (PassStart(u"0"_s) == 0)
        return 0;
    PassRunCommand(402);
    PassSetPatient(patientTexts);
    for (const PassLine& line : lines)
        PassAddDrug(line.Texts);
    PassRunCommand(3);
    int highest = 0;
    for (int n = 1; n <= lines.size(); ++n) {
        // Lines are asked for by ordinal from 1, while the list counts from 0. A level of 2
        // becomes code 3, which PassWarningColour shows red.
        const int code = PassLineWarning(QString::number(n)) + 1;
        if (!lines.at(n - 1).Marked)
            continue;
        // One transaction per line: when the third line fails, the first two stay stored and the
        // highest code of those two is returned.
        Transaction tx(HisDatabase());
        try {
            // The patient's lines of another pharmacy are screened with his others; their colour is not ours
            // to write (the database refuses another department's prescription).
            ExecSQLOnNewQuery(u"update YF_MZCF00 set TSYS00=:TSYS00 where CFLSH0=:CFLSH0 and YFBMBH=:YFBMBH"_sql,
                {{u"TSYS00"_s, code}, {u"CFLSH0"_s, lines.at(n - 1).PrescriptionNo}, {u"YFBMBH"_s, PharmacyDeptNo}});
            tx.Commit(u"commit"_sql);
        } catch (const std::exception&) {
            // Undone before the box shows: the prescription is not held locked behind it.
            tx.Rollback(u"rollback"_sql);
            ShowError(u"修改美康提示颜色时出错."_s);
            return highest;
        }
        highest = qMax(highest, code);
    }
    return highest;
}

QColor PassWarningColour(int code)
{
    switch (code) {
    case 1:
        return Qt::blue;
    case 2:
        return Qt::yellow;
    case 3:
        return Qt::red;
    case 4:
        return Qt::black;
    case 5:
        return QColor(243, 215, 12);
    default:
        return {};
    }
}

QString ScreeningFrequency(const QString& frequencyId)
{
    if (frequencyId.trimmed().isEmpty())
        return u"1"_s;
    auto frequency = OpenNewQuery(
        u"select ZQCS00, HSZQCD FROM BM_PC0000 WHERE PCID00=:PCID00"_sql, {{u"PCID00"_s, frequencyId.trimmed()}});
    if (frequency->IsEmpty())
        return u"1"_s;
    // Format 'g' writes no trailing zeros: ZQCS00 of 0.5 gives 0.5 × 24 = 12, and with HSZQCD 1
    // the text is "12/1".
    return QString::number(frequency->FieldByName(u"ZQCS00"_s).AsFloat() * 24, 'g', 15) + u"/"_s
        + frequency->FieldByName(u"HSZQCD"_s).AsString();
}
