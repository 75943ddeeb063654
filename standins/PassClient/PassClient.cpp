// Stand-in rational-drug-use client. Every call is logged with its texts. Scenario:
//   "ready": what PassStart answers (default 1);
//   "levels": the warning level of each line, line 1 first (a line beyond the list gets 0).

#include "PassClient.h"
#include "StandinSupport.h"

#include <QJsonArray>

namespace {

const QString kName = QStringLiteral("PassClient");

// Turns C texts into a JSON array in argument order. A null pointer is logged as an empty string,
// so there is still one entry per argument and a text's position tells which argument it was.
QJsonArray Texts(std::initializer_list<const char*> texts)
{
    QJsonArray list;
    for (const char* text : texts)
        list.append(QString::fromUtf8(text ? text : ""));
    return list;
}

} // namespace

YF_STANDIN_EXPORT int32_t PassStart(const char* text)
{
    // A missing or non-integer "ready" also yields 1, since toInt then returns its default.
    const int ready = StandinScenario(kName).value(QStringLiteral("ready")).toInt(1);
    RecordStandinCall(
        kName, {{QStringLiteral("function"), QStringLiteral("PassStart")}, {QStringLiteral("texts"), Texts({text})}});
    return ready;
}

// The ten texts go to the log alone; no patient state is held for PassAddDrug or PassLineWarning
// to use.
YF_STANDIN_EXPORT void PassSetPatient(const char* a, const char* b, const char* c, const char* d, const char* e,
    const char* f, const char* g, const char* h, const char* i, const char* j)
{
    RecordStandinCall(kName,
        {{QStringLiteral("function"), QStringLiteral("PassSetPatient")},
            {QStringLiteral("texts"), Texts({a, b, c, d, e, f, g, h, i, j})}});
}

YF_STANDIN_EXPORT void PassAddDrug(const char* a, const char* b, const char* c, const char* d, const char* e,
    const char* f, const char* g, const char* h, const char* i, const char* j, const char* k, const char* l)
{
    RecordStandinCall(kName,
        {{QStringLiteral("function"), QStringLiteral("PassAddDrug")},
            {QStringLiteral("texts"), Texts({a, b, c, d, e, f, g, h, i, j, k, l})}});
}

YF_STANDIN_EXPORT void PassRunCommand(int32_t code)
{
    RecordStandinCall(
        kName, {{QStringLiteral("function"), QStringLiteral("PassRunCommand")}, {QStringLiteral("code"), code}});
}

YF_STANDIN_EXPORT int32_t PassLineWarning(const char* lineNo)
{
    const QJsonArray levels = StandinScenario(kName).value(QStringLiteral("levels")).toArray();
    // Null or non-numeric text converts to 0, which the range check below turns into level 0.
    const int line = QString::fromUtf8(lineNo ? lineNo : "").toInt();
    // Lines count from 1 and the list from 0: with levels [0, 3], "2" reads index 1 and gives 3,
    // while "3" is past the end and gives 0.
    const int level = line >= 1 && line <= levels.size() ? levels.at(line - 1).toInt() : 0;
    RecordStandinCall(kName,
        {{QStringLiteral("function"), QStringLiteral("PassLineWarning")}, {QStringLiteral("texts"), Texts({lineNo})},
            {QStringLiteral("level"), level}});
    return level;
}
