// Stand-in insurance interface library. Each successful call writes one exchange-log row through the
// session handed over (in the caller's transaction) and answers its key in buffer A. Scenario:
//   "fail": {function code: {"result": n, "message": text}} answers n with the text in buffer C and writes
//           nothing;
//   "answers": {function code: {column: value}} columns of the row beside those the stand-in fills itself:
//           sign-in sign_no "QD" + key and sign_time now, sign-out sign_time now, registration mdtrt_id
//           "MD" + key, status query rxStasCodg "1"/"有效", rxUsedStasCodg "0"/"未使用", and the certificate
//           of the request (MDTRT_CERT_TYPE, MDTRT_CERT_NO).
// Every call is recorded with callsSinceLoad, the number of calls since the library was loaded.

#include "HisQrnNationalMedical.h"
#include "StandinSupport.h"

#include <QDateTime>
#include <QMap>
#include <QRegularExpression>

namespace {

// Call_New_YBJK empties the four answers, looks for a planned failure, draws a key from a database
// sequence, gathers the columns in a map and has WriteLogRow insert them. Each way out puts the
// result into the call record and records it before returning. A missing session gives 9, a failed
// query or insert 8, success 0, and a planned failure its own number. All SQL runs through the
// caller's session, and no commit or rollback is issued here.
const QString kName = QStringLiteral(YF_STANDIN_NAME);
// Calls since the library was loaded: tells a test whether the caller kept it loaded.
int callsSinceLoad = 0;

// The first byte holds the length and the characters start at the second, so the bytes 3, 'a',
// 'b', 'c' read as "abc". The length byte alone decides where the text ends, and null reads as
// empty.
QString Short(const YfShortText text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text + 1), text[0]) : QString();
}

// The match is lazy and takes the first hit: "<A>1</A><A>2</A>" gives "1" for A. A missing tag
// gives an empty string, as does a value broken over lines, since the dot does not match a
// newline. The name goes into the pattern unescaped, so it must hold no regex characters.
QString Tag(const QString& request, const QString& name)
{
    const QRegularExpression re(QStringLiteral("<%1>(.*?)</%1>").arg(name));
    return re.match(request).captured(1);
}

// The capacity leaves out the closing zero, so the buffer must have capacity + 1 bytes: with
// capacity 4, "12345" is stored as "1234" and the zero lands at index 4. The cut counts UTF-8
// bytes, not characters. A null buffer or a negative capacity is skipped.
void Answer(char* target, int32_t capacity, const QString& text)
{
    if (!target || capacity < 0)
        return;
    const QByteArray bytes = text.toUtf8().left(capacity);
    memcpy(target, bytes.constData(), size_t(bytes.size()));
    target[bytes.size()] = 0;
}

QString Now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Inserts the row; "" with the key, or the server's message.
QString WriteLogRow(
    YfDbSession* session, const QString& table, const QMap<QString, QString>& columns, const QString& key)
{
    // Column names can come from the scenario and are pasted into the SQL text, so each must be a
    // plain identifier; one that is not ends the function before anything is executed. Values are
    // bound as parameters and need no such check.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    QByteArray sqlText = "insert into " + table.toUtf8() + " (YBJKID";
    QByteArray valuesText = ":YBJKID";
    // Both SQL texts and both lists must grow in step, because names[i] is bound to values[i].
    // With the single column JKDM00 the statement reads "insert into T (YBJKID, JKDM00) values
    // (:YBJKID, :JKDM00)" and both lists hold two entries.
    QList<QByteArray> names {"YBJKID"}, values {key.toUtf8()};
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        if (!plainName.match(it.key()).hasMatch())
            return QStringLiteral("bad column ") + it.key();
        sqlText += ", " + it.key().toUtf8();
        valuesText += ", :" + it.key().toUtf8();
        names << it.key().toUtf8();
        values << it.value().toUtf8();
    }
    sqlText += ") values (" + valuesText + ")";
    // These pointers borrow the bytes held by names and values, so both lists must stay alive and
    // unchanged until execute returns.
    QList<const char*> namePtrs, valuePtrs;
    for (int i = 0; i < names.size(); ++i) {
        namePtrs << names[i].constData();
        valuePtrs << values[i].constData();
    }
    char error[512] = {};
    if (session->execute(session->context, sqlText.constData(), namePtrs.constData(), valuePtrs.constData(),
            int32_t(names.size()), error, int32_t(sizeof error))
        != 1)
        return QString::fromUtf8(error);
    return {};
}

} // namespace

YF_STANDIN_EXPORT int32_t Call_New_YBJK(intptr_t window, YfDbSession* session, YfShortText version, double operatorNo,
    YfShortText operatorName, double deptNo, YfShortText functionCode, YfShortText visitKind, const char* request,
    const char* title, char* answerA, int32_t capacityA, char* answerB, int32_t capacityB, char* answerC,
    int32_t capacityC, char* answerD, int32_t capacityD)
{
    const QJsonObject scenario = StandinScenario(kName);
    const QString code = Short(functionCode);
    const QString requestText = QString::fromUtf8(request ? request : "");
    const QString kind = Short(visitKind);
    QJsonObject call {{QStringLiteral("function"), code}, {QStringLiteral("window"), double(window)},
        {QStringLiteral("session"), session != nullptr}, {QStringLiteral("version"), Short(version)},
        {QStringLiteral("callsSinceLoad"), ++callsSinceLoad}, {QStringLiteral("operatorNo"), operatorNo},
        {QStringLiteral("operatorName"), Short(operatorName)}, {QStringLiteral("deptNo"), deptNo},
        {QStringLiteral("visitKind"), kind}, {QStringLiteral("request"), requestText},
        {QStringLiteral("title"), QString::fromUtf8(title ? title : "")},
        {QStringLiteral("capacities"),
            QStringLiteral("%1,%2,%3,%4").arg(capacityA).arg(capacityB).arg(capacityC).arg(capacityD)}};
    // Emptied up front, so a path that fills only buffer C does not leave the caller's old bytes
    // in the others.
    Answer(answerA, capacityA, {});
    Answer(answerB, capacityB, {});
    Answer(answerC, capacityC, {});
    Answer(answerD, capacityD, {});

    // A missing entry at any level reads as an empty object, which means no planned failure. A
    // missing session takes precedence: it gives 9 even when the scenario plans a failure for this
    // code. A planned failure without a "result" answers 1.
    const QJsonObject failure = scenario.value(QStringLiteral("fail")).toObject().value(code).toObject();
    if (!failure.isEmpty() || !session) {
        const int32_t result = session ? failure.value(QStringLiteral("result")).toInt(1) : 9;
        Answer(answerC, capacityC,
            session ? failure.value(QStringLiteral("message")).toString() : QStringLiteral("无数据库连接"));
        call.insert(QStringLiteral("result"), result);
        RecordStandinCall(kName, call);
        return result;
    }

    QString key;
    // Captures nothing and reaches key through the sink pointer. It stores the first column of the
    // row, and a row without columns leaves key as it was.
    auto keepFirst = [](void* sink, const char* const* row, int32_t count) {
        if (count > 0)
            *static_cast<QString*>(sink) = QString::fromUtf8(row[0]);
    };
    char error[512] = {};
    // The key is drawn before the columns are built because sign_no and mdtrt_id contain it.
    if (session->query(session->context, "select nextval('SQ_XT_YBJKRZ_YBJKID')", nullptr, nullptr, 0, keepFirst, &key,
            error, int32_t(sizeof error))
        != 1) {
        Answer(answerC, capacityC, QString::fromUtf8(error));
        call.insert(QStringLiteral("result"), 8);
        RecordStandinCall(kName, call);
        return 8;
    }

    // A map, so that a later assignment to the same name replaces the earlier one instead of
    // naming a column twice in the insert. Names are compared with exact case.
    QMap<QString, QString> columns;
    columns[QStringLiteral("JKDM00")] = code;
    // Converted to an integer first, since QString::number on a double would turn 1234567 into
    // "1.23457e+06".
    columns[QStringLiteral("CZY000")] = QString::number(qint64(operatorNo));
    // Function codes outside this chain get no columns of their own. With key "57", sign-in stores
    // sign_no "QD57" and registration stores mdtrt_id "MD57".
    if (code == QStringLiteral("YBJK_YBQD_0001")) {
        columns[QStringLiteral("sign_no")] = QStringLiteral("QD") + key;
        columns[QStringLiteral("sign_time")] = Now();
    } else if (code == QStringLiteral("YBJK_YBQT_0001")) {
        columns[QStringLiteral("sign_time")] = Now();
    } else if (code == QStringLiteral("YBJK_MZDJ_0006")) {
        columns[QStringLiteral("mdtrt_id")] = QStringLiteral("MD") + key;
    } else if (code == QStringLiteral("gjybjk_7107")) {
        columns[QStringLiteral("rxStasCodg")] = QStringLiteral("1");
        columns[QStringLiteral("rxStasName")] = QStringLiteral("有效");
        columns[QStringLiteral("rxUsedStasCodg")] = QStringLiteral("0");
        columns[QStringLiteral("rxUsedStasName")] = QStringLiteral("未使用");
    }
    // An empty or missing tag leaves its column out of the insert altogether, rather than writing
    // an empty text.
    if (!Tag(requestText, QStringLiteral("MDTRT_CERT_TYPE")).isEmpty())
        columns[QStringLiteral("mdtrt_cert_type")] = Tag(requestText, QStringLiteral("MDTRT_CERT_TYPE"));
    if (!Tag(requestText, QStringLiteral("MDTRT_CERT_NO")).isEmpty())
        columns[QStringLiteral("mdtrt_cert_no")] = Tag(requestText, QStringLiteral("MDTRT_CERT_NO"));
    // Applied last, so the scenario can override a column set above. Only JSON strings carry over;
    // a JSON number would read as an empty text.
    const QJsonObject extra = scenario.value(QStringLiteral("answers")).toObject().value(code).toObject();
    for (auto it = extra.begin(); it != extra.end(); ++it)
        columns[it.key()] = it.value().toString();

    // Every visit kind but "1", the empty one included, goes to SF_YBJKRZ.
    const QString table = kind == QStringLiteral("1") ? QStringLiteral("ZY_YBJKRZ") : QStringLiteral("SF_YBJKRZ");
    const QString failed = WriteLogRow(session, table, columns, key);
    if (!failed.isEmpty()) {
        Answer(answerC, capacityC, failed);
        call.insert(QStringLiteral("result"), 8);
        RecordStandinCall(kName, call);
        return 8;
    }
    // Filled only after the insert has succeeded, so a key in buffer A belongs to a row that was
    // written.
    Answer(answerA, capacityA, key);
    Answer(answerB, capacityB, QStringLiteral("B:") + code);
    Answer(answerD, capacityD, QStringLiteral("D:") + code);
    call.insert(QStringLiteral("key"), key);
    call.insert(QStringLiteral("result"), 0);
    RecordStandinCall(kName, call);
    return 0;
}
