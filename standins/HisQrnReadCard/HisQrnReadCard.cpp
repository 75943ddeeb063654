// Stand-in health-card library. Scenario:
//   "result": the answer (1 a card was read), "order": the platform's order number, "card": the card
//   number, "row": columns of the BM_JKFHZ0 row the platform writes (SFFS00, IDCODE, ECTOKEN, IDNO,
//   IDTYPE, USERNAME, REGION).
// The row goes in through the session handed over, inside the caller's transaction.

#include "HisQrnReadCard.h"
#include "StandinSupport.h"

#include <QList>

namespace {

// Plays a card read: it fills the answers from the scenario and, when a card counts as read,
// inserts one BM_JKFHZ0 row keyed by the order number through the caller's session. The caller
// gets the same order number in answer1 and can use it to find the row. The call is recorded last,
// together with the outcome of the insert, which does not change the returned result.
const QString kName = QStringLiteral("HisQrnReadCard");

} // namespace

YF_STANDIN_EXPORT int32_t His_ReadCard_Public(intptr_t window, YfDbSession* session, const YfShortText version,
    double amount, const YfShortText flag, const YfShortText zero, double operatorNo, const YfShortText operatorName,
    double deptNo, double reserved, const YfShortText empty1, const YfShortText empty2, const char* request,
    const YfShortText yes, YfShortText answer1, int32_t size1, YfShortText answer2, int32_t size2, YfShortText answer3,
    int32_t size3, YfShortText answer4, int32_t size4, unsigned char extra[8])
{
    const QJsonObject scenario = StandinScenario(kName);
    QJsonObject call {{QStringLiteral("function"), QStringLiteral("His_ReadCard_Public")},
        {QStringLiteral("window"), double(window)}, {QStringLiteral("session"), session != nullptr},
        {QStringLiteral("version"), ShortTextString(version)}, {QStringLiteral("amount"), amount},
        {QStringLiteral("flag"), ShortTextString(flag)}, {QStringLiteral("zero"), ShortTextString(zero)},
        {QStringLiteral("operatorNo"), operatorNo}, {QStringLiteral("operatorName"), ShortTextString(operatorName)},
        {QStringLiteral("deptNo"), deptNo}, {QStringLiteral("reserved"), reserved},
        {QStringLiteral("empty1"), ShortTextString(empty1)}, {QStringLiteral("empty2"), ShortTextString(empty2)},
        {QStringLiteral("request"), QString::fromUtf8(request ? request : "")},
        {QStringLiteral("yes"), ShortTextString(yes)},
        {QStringLiteral("sizes"), QStringLiteral("%1,%2,%3,%4").arg(size1).arg(size2).arg(size3).arg(size4)}};
    // Without a "result" the answer is 0, so a row is written only if the scenario asks for a read
    // card with 1.
    const int32_t result = scenario.value(QStringLiteral("result")).toInt(0);
    const QString order = scenario.value(QStringLiteral("order")).toString();
    // The order and card numbers are handed out whatever the result is; answer2 and answer3 are
    // set to empty texts.
    AnswerShortText(answer1, size1, order);
    AnswerShortText(answer2, size2, QString());
    AnswerShortText(answer3, size3, QString());
    AnswerShortText(answer4, size4, scenario.value(QStringLiteral("card")).toString());
    // Written without a null check, so the caller must pass at least eight bytes.
    for (int i = 0; i < 8; ++i)
        extra[i] = 0;

    if (result == 1 && !order.isEmpty() && session) {
        const QJsonObject row = scenario.value(QStringLiteral("row")).toObject();
        // The order here matters: values starts with the order number and then follows this array,
        // so values[1] is SFFS00 and values[7] is REGION, just as in names. A new column has to be
        // added here, in names and in the SQL text, and the size, loop bound and count of 8 raised
        // with it.
        static const char* columns[] = {"SFFS00", "IDCODE", "ECTOKEN", "IDNO", "IDTYPE", "USERNAME", "REGION"};
        QList<QByteArray> values {order.toUtf8()};
        // A column the scenario lacks, or gives as something other than a string, is bound as an
        // empty text.
        for (const char* column : columns)
            values << row.value(QString::fromLatin1(column)).toString().toUtf8();
        const char* names[] = {"DDLSH0", "SFFS00", "IDCODE", "ECTOKEN", "IDNO", "IDTYPE", "USERNAME", "REGION"};
        // Borrows the bytes held by values, which must not change before execute returns.
        const char* texts[8];
        for (int i = 0; i < 8; ++i)
            texts[i] = values[i].constData();
        char error[512] = {};
        // CARDLX is the literal 'A2' inside the statement, which is why nine columns go with eight
        // parameters.
        const int32_t rows = session->execute(session->context,
            "insert into BM_JKFHZ0 (DDLSH0, CARDLX, SFFS00, IDCODE, ECTOKEN, IDNO, IDTYPE, USERNAME, REGION) "
            "values (:DDLSH0, 'A2', :SFFS00, :IDCODE, :ECTOKEN, :IDNO, :IDTYPE, :USERNAME, :REGION)",
            names, texts, 8, error, int32_t(sizeof error));
        call.insert(QStringLiteral("rowWritten"), rows == 1);
        // Only a negative answer adds the error text; an answer of 0 shows as rowWritten false
        // without one.
        if (rows < 0)
            call.insert(QStringLiteral("error"), QString::fromUtf8(error));
    }
    RecordStandinCall(kName, call);
    return result;
}
