// Stand-in terminal printing library. Scenario: "rewrite": the result of ST_Rewrite (default 1).
// Every call is logged; a line's bytes are logged as hex, since they are GBK.

#include "TermPrint.h"
#include "StandinSupport.h"

namespace {

const QString kName = QStringLiteral("TermPrint");
int32_t lastHandle = 0;

} // namespace

YF_STANDIN_EXPORT int32_t ST_Assign(const char* port)
{
    ++lastHandle;
    RecordStandinCall(kName,
        {{QStringLiteral("function"), QStringLiteral("ST_Assign")},
            {QStringLiteral("port"), QString::fromLatin1(port ? port : "")}, {QStringLiteral("handle"), lastHandle}});
    return lastHandle;
}

YF_STANDIN_EXPORT int32_t ST_Rewrite(int32_t handle)
{
    const int32_t result = StandinScenario(kName).value(QStringLiteral("rewrite")).toInt(1);
    RecordStandinCall(kName,
        {{QStringLiteral("function"), QStringLiteral("ST_Rewrite")}, {QStringLiteral("handle"), handle},
            {QStringLiteral("result"), result}});
    return result;
}

YF_STANDIN_EXPORT int32_t ST_WriteLn(int32_t handle, const char* line)
{
    RecordStandinCall(kName,
        {{QStringLiteral("function"), QStringLiteral("ST_WriteLn")}, {QStringLiteral("handle"), handle},
            {QStringLiteral("hex"), QString::fromLatin1(QByteArray(line ? line : "").toHex())}});
    return 1;
}

YF_STANDIN_EXPORT int32_t ST_Close(int32_t handle)
{
    RecordStandinCall(
        kName, {{QStringLiteral("function"), QStringLiteral("ST_Close")}, {QStringLiteral("handle"), handle}});
    return 1;
}
