#pragma once
// The client of the general service library (HisGateway): one call of the library, the client class
// that adds the scene and the caller's identity to a request and reads the answer's status, and the
// shared pharmacy's dispenser push. Requests and answers are tag texts (AppendTag, GetTagValue).

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class Query;

// Answer capacity of the client's buffer in bytes.
inline constexpr int kGatewayAnswerCapacity = 40960;

// One call of reqHisGateway with the library loaded for the call and freed after it. Below 0 is an
// error and errorText says which; the answer (the buffer up to its zero) is added to answers. With logOn
// "Input：" and "Output：" lines go to the topic log logFolder, secrets masked. A missing export throws
// OutsideLibraryError.
int RequestHisGateway(const QString& request, char* answerBuf, int bufSize, QString& errorText, QStringList& answers,
    const QString& logFolder, bool logOn);

// The text with the values of secret tags and members (SECRET, PINs, tokens, client secrets) replaced by
// "***": what a log line may hold of a request or an answer.
QString MaskSecretsForLog(const QString& text);

// The client of one caller: set the scene, build the request in Request, CallService, read the answer.
class TBaseHisGatewayInteface
{
public:
    TBaseHisGatewayInteface(const QString& kind, const QString& logFolder);
    virtual ~TBaseHisGatewayInteface();
    TBaseHisGatewayInteface(const TBaseHisGatewayInteface&) = delete;
    TBaseHisGatewayInteface& operator=(const TBaseHisGatewayInteface&) = delete;

    void InitBuffers();
    void ClearAnswer();
    void SetSceneCode(const QString& code) { SceneCode = code; }
    void SetLogEnabled(bool value) { LogEnabled = value; }
    // Appends eventid, UserId and DeptId to request and calls the library; true only for a delivered
    // call whose "status" is "200". No scene: "未定义场景代码" whatever showError says.
    bool CallService(const QString& request, bool showError);
    bool ParseAnswer(bool showError);
    void WriteLog(const QString& text);
    // The answer buffer's text.
    QString AnswerBufferText() const;

    bool LogEnabled = false;
    QString SceneCode;
    int AnswerCapacity = kGatewayAnswerCapacity;
    std::unique_ptr<Query> qry; // bound to DBHis, for the callers
    QStringList Answers;
    std::vector<char> AnswerBuffer; // capacity + 1 bytes
    QString ErrorText;
    int ResultCode = 0;
    QString Status, Msg;
    QString Kind;
    QString AnswerText;
    QString Request; // callers build their tags here
    QString LogFolder;
};

// Pushes the dispenser of a shared-pharmacy prescription to the shared-pharmacy service; true when the
// service's payload data answers code "1". Shows nothing.
bool PushSharedPharmacyDispenser(const QString& prescriptionNo);

// The JSON text of member "data" of the JSON text of tag "payload" of an answer: the services wrap their
// data twice. An empty object when either is no JSON object.
class QJsonObject;
QJsonObject PayloadData(const QString& answer);
