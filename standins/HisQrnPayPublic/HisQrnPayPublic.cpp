// Stand-in unified prepayment platform. Scenario:
//   "code": the return code ("00" success, "98" and "11" quiet failures), "message": its text,
//   "order": the order number, "amount": the downloaded amount.
// On "00" the top-up row goes into BM_KVBCZRZ through the session handed over, in the caller's transaction.

#include "HisQrnPayPublic.h"
#include "StandinSupport.h"

namespace {

// Answers a prepayment call from the scenario and, for code "00", inserts the matching top-up row
// through the caller's session. The three answers are filled first, then the row is written, then
// the call is recorded, so that the record can tell how the insert went. The return value follows
// the code alone.
const QString kName = QStringLiteral("HisQrnPayPublic");

} // namespace

YF_STANDIN_EXPORT int32_t His_OnePay_Public(intptr_t window, YfDbSession* session, const YfShortText version,
    double funcCode, double operatorNo, const YfShortText operatorName, double deptNo, double patientId,
    const YfShortText text, const YfShortText kind, const YfShortText text2, const YfShortText flag, YfShortText out1,
    int32_t size1, YfShortText out2, int32_t size2, YfShortText out3, int32_t size3)
{
    const QJsonObject scenario = StandinScenario(kName);
    QJsonObject call {{QStringLiteral("function"), QStringLiteral("His_OnePay_Public")},
        {QStringLiteral("window"), double(window)}, {QStringLiteral("session"), session != nullptr},
        {QStringLiteral("version"), ShortTextString(version)}, {QStringLiteral("funcCode"), funcCode},
        {QStringLiteral("operatorNo"), operatorNo}, {QStringLiteral("operatorName"), ShortTextString(operatorName)},
        {QStringLiteral("deptNo"), deptNo}, {QStringLiteral("patientId"), patientId},
        {QStringLiteral("text"), ShortTextString(text)}, {QStringLiteral("kind"), ShortTextString(kind)},
        {QStringLiteral("text2"), ShortTextString(text2)}, {QStringLiteral("flag"), ShortTextString(flag)},
        {QStringLiteral("sizes"), QStringLiteral("%1,%2,%3").arg(size1).arg(size2).arg(size3)}};
    // A scenario without a code means success. The order number has no default, so without one the
    // answer is empty and no row is written.
    const QString code = scenario.value(QStringLiteral("code")).toString(QStringLiteral("00"));
    const QString order = scenario.value(QStringLiteral("order")).toString();
    AnswerShortText(out1, size1, order);
    AnswerShortText(out2, size2, code);
    AnswerShortText(out3, size3, scenario.value(QStringLiteral("message")).toString());
    if (code == QStringLiteral("00") && session && !order.isEmpty()) {
        const QByteArray orderText = order.toUtf8();
        // These byte arrays own the texts that values points to and must outlive the execute call.
        // Whole patient numbers avoid an exponent, and the amount gets two decimals: 12.5 becomes
        // "12.50", a missing amount "0.00".
        const QByteArray patientText = QByteArray::number(qint64(patientId));
        const QByteArray amountText = QByteArray::number(scenario.value(QStringLiteral("amount")).toDouble(), 'f', 2);
        // Names and values pair by position, and the count 3 passed to execute must follow both
        // arrays.
        const char* names[] = {"DDLSH0", "BRID00", "JFJE00"};
        const char* values[] = {orderText.constData(), patientText.constData(), amountText.constData()};
        char error[512] = {};
        const int32_t rows = session->execute(session->context,
            "insert into BM_KVBCZRZ (DDLSH0, BRID00, JFJE00) values (:DDLSH0, :BRID00, :JFJE00)", names, values, 3,
            error, int32_t(sizeof error));
        // Present only when an insert was tried; a record without it means the row was skipped.
        call.insert(QStringLiteral("rowWritten"), rows == 1);
    }
    RecordStandinCall(kName, call);
    // "98" and "11" both return 1, so a caller can tell them apart only by the code in out2.
    return code == QStringLiteral("00") ? 0 : 1;
}
