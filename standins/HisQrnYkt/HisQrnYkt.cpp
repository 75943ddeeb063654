// Stand-in prepaid card library. Scenario:
//   "balances": {patient id: balance} the cards at the start; the balances then live in the state file
//               HisQrnYkt.state.json beside the scenario, changed by payments and refunds;
//   "second": the second amount the balance query answers;
//   "refuse": {"code": n, "message": text, "detail": text} refuses every call with that code, or only the
//             calls of the functions listed in its "functions";
//   "serial": the payment number every payment and refund answers (by default a new one each).
// A patient without a card answers 2, a payment above the balance 4. A payment or refund made answers
// "function,amount,balance after,payment number" in its first buffer.

#include "HisQrnYkt.h"
#include "StandinSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

namespace {

// Keeps prepaid card balances in a JSON file so that they carry over from call to call and from
// one process to the next. The query and both movements take the same path: load the balances,
// start the record with Call, empty the answers, ask Refusal, then record the result. Payment and
// refund share Move and differ in the sign they pass. Only a Move that was not refused writes the
// state file.
const QString kName = QStringLiteral("HisQrnYkt");

QString StatePath()
{
    return QDir(qEnvironmentVariable("YF_STANDIN_DIR")).filePath(kName + QStringLiteral(".state.json"));
}

// Once the state file exists it replaces the scenario's balances completely, so a patient added to
// the scenario later is not seen until the file is removed. A state file that does not parse reads
// as no accounts at all.
QJsonObject Balances(const QJsonObject& scenario)
{
    QFile file(StatePath());
    if (file.open(QIODevice::ReadOnly))
        return QJsonDocument::fromJson(file.readAll()).object();
    return scenario.value(QStringLiteral("balances")).toObject();
}

// Writes the whole set, not one entry, so the object passed in must be the full one from Balances
// with the change applied. The first save thereby copies the scenario's starting balances into the
// state file.
void SaveBalances(const QJsonObject& balances)
{
    WriteFileAtomically(StatePath(), QJsonDocument(balances).toJson());
}

// JSON object keys are text, so the number is made whole first: 10023.0 becomes "10023". Reading
// and writing a balance must both use this form to meet the same entry.
QString PatientKey(double patientId)
{
    return QString::number(qint64(patientId));
}

// Builds the fields that the records of all three functions share; the caller adds the result and,
// for movements, the amount, text and sizes.
QJsonObject Call(const char* function, const char* version, const char* zero, const char* terminal, int32_t flag,
    YfDbSession* session, double operatorNo, double deptNo, const char* key, double patientId)
{
    return {{QStringLiteral("function"), QString::fromLatin1(function)},
        {QStringLiteral("version"), QString::fromUtf8(version)}, {QStringLiteral("zero"), QString::fromUtf8(zero)},
        {QStringLiteral("terminal"), QString::fromUtf8(terminal)}, {QStringLiteral("flag"), flag},
        {QStringLiteral("session"), session != nullptr}, {QStringLiteral("operatorNo"), operatorNo},
        {QStringLiteral("deptNo"), deptNo}, {QStringLiteral("key"), QString::fromUtf8(key ? key : "")},
        {QStringLiteral("patientId"), patientId}};
}

// Refusal of the scenario, or of the card's state: the code, else 0.
int32_t Refusal(const char* function, const QJsonObject& scenario, const QJsonObject& balances, double patientId,
    YfShortText answerA, int32_t sizeA, YfShortText answerB, int32_t sizeB)
{
    // The scenario's refusal is checked before the account, so it also reaches patients who have
    // none. With "functions" set to ["His_mst_pay"] payments are refused while refunds and queries
    // go on to the account check; an empty or missing list refuses every function.
    const QJsonObject refuse = scenario.value(QStringLiteral("refuse")).toObject();
    const QJsonArray only = refuse.value(QStringLiteral("functions")).toArray();
    if (!refuse.isEmpty() && (only.isEmpty() || only.contains(QString::fromLatin1(function)))) {
        // Buffer A takes the detailed text and buffer B the short message, here as in the other
        // refusals.
        AnswerShortText(answerA, sizeA, refuse.value(QStringLiteral("detail")).toString());
        AnswerShortText(answerB, sizeB, refuse.value(QStringLiteral("message")).toString());
        return refuse.value(QStringLiteral("code")).toInt(1);
    }
    if (!balances.contains(PatientKey(patientId))) {
        AnswerShortText(
            answerA, sizeA, QStringLiteral("病人") + PatientKey(patientId) + QStringLiteral("无一卡通账户"));
        AnswerShortText(answerB, sizeB, QStringLiteral("无此卡"));
        return 2;
    }
    return 0;
}

// The sign decides the direction: from a balance of 50, an amount of 20 gives 50 + (-1 * 20) = 30
// as a payment and 50 + 20 = 70 as a refund. The text argument is only recorded and has no effect
// on the balance.
int32_t Move(const char* function, double sign, const char* version, const char* zero, const char* terminal,
    int32_t flag, YfDbSession* session, double operatorNo, double deptNo, const char* key, double patientId,
    double amount, const char* text, YfShortText answerC, int32_t sizeC, YfShortText answerA, int32_t sizeA,
    YfShortText answerB, int32_t sizeB)
{
    const QJsonObject scenario = StandinScenario(kName);
    QJsonObject balances = Balances(scenario);
    QJsonObject call = Call(function, version, zero, terminal, flag, session, operatorNo, deptNo, key, patientId);
    call.insert(QStringLiteral("amount"), amount);
    call.insert(QStringLiteral("text"), QString::fromUtf8(text ? text : ""));
    call.insert(QStringLiteral("sizes"), QStringLiteral("%1,%2,%3").arg(sizeC).arg(sizeA).arg(sizeB));
    // Emptied before the checks, so a refused call leaves buffer C empty and A and B hold only
    // that refusal's texts.
    AnswerShortText(answerC, sizeC, QString());
    AnswerShortText(answerA, sizeA, QString());
    AnswerShortText(answerB, sizeB, QString());
    int32_t result = Refusal(function, scenario, balances, patientId, answerA, sizeA, answerB, sizeB);
    const double balance = balances.value(PatientKey(patientId)).toDouble();
    // The small allowance absorbs binary rounding: 0.7 less 0.4 leaves 0.29999999999999993, and
    // without it a payment of the remaining 0.3 would be refused. A payment of 30.01 from 30.00 is
    // still refused. Refunds skip the check.
    if (result == 0 && sign < 0 && amount > balance + 0.00001) {
        AnswerShortText(answerA, sizeA, QStringLiteral("余额%1,需付%2").arg(balance, 0, 'f', 2).arg(amount, 0, 'f', 2));
        AnswerShortText(answerB, sizeB, QStringLiteral("余额不足"));
        result = 4;
    }
    if (result == 0) {
        const double after = balance + sign * amount;
        balances.insert(PatientKey(patientId), after);
        // Saved within the call, so the next one starts from the new balance.
        SaveBalances(balances);
        QString serial = scenario.value(QStringLiteral("serial")).toString();
        // A fixed "serial" makes every movement answer the same number. Otherwise Id128 gives 32
        // hex digits without braces or dashes, so the number is 35 characters long with its
        // prefix.
        if (serial.isEmpty())
            serial = QStringLiteral("YKT") + QUuid::createUuid().toString(QUuid::Id128);
        // A payment of 20 from 50 with serial "S1" answers "His_mst_pay,20.00,30.00,S1". Commas
        // separate the fields, so a serial set in the scenario should hold none.
        AnswerShortText(answerC, sizeC,
            QStringLiteral("%1,%2,%3,%4").arg(function).arg(amount, 0, 'f', 2).arg(after, 0, 'f', 2).arg(serial));
        call.insert(QStringLiteral("serial"), serial);
    }
    call.insert(QStringLiteral("result"), result);
    RecordStandinCall(kName, call);
    return result;
}

} // namespace

// Reads the balance without writing the state file. The leading parameters, such as session and
// version, come from the YF_YKT_PREFIX macro. Both result pointers are written without a null
// check, with 0.0 when the call is refused. The second amount comes straight from the scenario, so
// payments do not change it.
YF_STANDIN_EXPORT int32_t His_mst_querydefaultbalanc(YF_YKT_PREFIX, const char* key, double patientId, double* balance,
    double* second, YfShortText answerA, int32_t sizeA, YfShortText answerB, int32_t sizeB)
{
    (void)window;
    const QJsonObject scenario = StandinScenario(kName);
    const QJsonObject balances = Balances(scenario);
    QJsonObject call = Call(
        "His_mst_querydefaultbalanc", version, zero, terminal, flag, session, operatorNo, deptNo, key, patientId);
    AnswerShortText(answerA, sizeA, QString());
    AnswerShortText(answerB, sizeB, QString());
    const int32_t result
        = Refusal("His_mst_querydefaultbalanc", scenario, balances, patientId, answerA, sizeA, answerB, sizeB);
    *balance = result == 0 ? balances.value(PatientKey(patientId)).toDouble() : 0.0;
    *second = result == 0 ? scenario.value(QStringLiteral("second")).toDouble() : 0.0;
    call.insert(QStringLiteral("result"), result);
    RecordStandinCall(kName, call);
    return result;
}

// Passes -1, which also turns on the check against the balance in Move.
YF_STANDIN_EXPORT int32_t His_mst_pay(YF_YKT_PREFIX, const char* key, double patientId, double amount, const char* text,
    YfShortText answerC, int32_t sizeC, YfShortText answerA, int32_t sizeA, YfShortText answerB, int32_t sizeB)
{
    (void)window;
    return Move("His_mst_pay", -1, version, zero, terminal, flag, session, operatorNo, deptNo, key, patientId, amount,
        text, answerC, sizeC, answerA, sizeA, answerB, sizeB);
}

// Passes 1, so the amount is added to the balance. The account id takes the place of the payment
// text and appears in the record as "text"; it is not used to look up the account, which goes by
// patientId.
YF_STANDIN_EXPORT int32_t His_mst_payreturn(YF_YKT_PREFIX, const char* key, double patientId, double amount,
    const char* accountId, YfShortText answerC, int32_t sizeC, YfShortText answerA, int32_t sizeA, YfShortText answerB,
    int32_t sizeB)
{
    (void)window;
    return Move("His_mst_payreturn", 1, version, zero, terminal, flag, session, operatorNo, deptNo, key, patientId,
        amount, accountId, answerC, sizeC, answerA, sizeA, answerB, sizeB);
}
