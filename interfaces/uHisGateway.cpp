/*
 * Sends tag-text requests to the service library and judges its answers. CallService adds scene,
 * operator and department to a copy of the request, RequestHisGateway loads the library and makes
 * the call, and ParseAnswer takes status and message from the answer. PayloadData then unwraps the
 * JSON for callers. The client keeps buffer, answer texts and result between these steps, and each
 * call begins by clearing the answer of the one before.
 */
#include "uHisGateway.h"

#include "HisGateway.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uLogFile.h"
#include "uModuleGlobals.h"
#include "uOutsideLibrary.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

const QString kLibrary = u"HisGateway.dll"_s;

} // namespace

QString MaskSecretsForLog(const QString& text)
{
    // The closing tag must repeat the name of the opening one, and the shortest match is taken, so
    // two secrets in a row are masked separately. A value that runs over several lines is covered
    // too.
    static const QRegularExpression tags(u"<(SECRET|userPin|userToken|PIN|token|clientSecret)>(.*?)</\\1>"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // The value pattern steps over a backslash together with the character after it, so an escaped
    // quote inside a secret does not end the match early and leave the rest readable.
    static const QRegularExpression members(
        u"(\"(?:clientSecret|secret|userPin|userToken|token|pin)\"\\s*:\\s*\")((?:[^\"\\\\]|\\\\.)*)(\")"_s,
        QRegularExpression::CaseInsensitiveOption);
    QString masked = text;
    masked.replace(tags, u"<\\1>***</\\1>"_s);
    masked.replace(members, u"\\1***\\3"_s);
    return masked;
}

// The buffer must hold bufSize + 1 bytes, because the search for the closing zero looks that far.
// Failures to find or load the library and exceptions from the call itself become -1 with
// errorText set.
int RequestHisGateway(const QString& request, char* answerBuf, int bufSize, QString& errorText, QStringList& answers,
    const QString& logFolder, bool logOn)
{
    TOutsideLibrary library(kLibrary);
    if (!library.FileExists()) {
        errorText = u"未找到HisGateway.dll，请拷贝该文件到应用程序目录下!"_s;
        return -1;
    }
    try {
        library.Load(errorText, errorText);
    } catch (const OutsideLibraryError&) {
        errorText = u"不能加载HisGateway.dll!"_s;
        return -1;
    }
    if (logOn)
        WriteLogEx(logFolder, u"Input："_s + MaskSecretsForLog(request));
    // A missing export reaches the caller; the library is freed on the way out.
    auto call = library.Function<TreqHisGateway>("reqHisGateway");
    int result = -1;
    try {
        const QByteArray text = request.toUtf8();
        result = call(text.constData(), answerBuf, bufSize);
        const QString answer = QString::fromUtf8(answerBuf, qsizetype(strnlen(answerBuf, size_t(bufSize) + 1)));
        answers << answer;
        if (logOn)
            WriteLogEx(logFolder, u"Output："_s + MaskSecretsForLog(answer));
        // On a negative result the library has put its error message where the answer would be.
        if (result < 0)
            errorText = answer;
    } catch (const std::exception& e) {
        errorText = u"执行HisGateway.dll异常,原因:"_s + QString::fromUtf8(e.what());
        if (logOn)
            WriteLogEx(logFolder, errorText);
        result = -1;
    }
    return result;
}

TBaseHisGatewayInteface::TBaseHisGatewayInteface(const QString& kind, const QString& logFolder)
    : qry(std::make_unique<Query>(Sql(), HisDatabase()))
    , Kind(kind)
    , LogFolder(logFolder)
{
    InitBuffers();
}

TBaseHisGatewayInteface::~TBaseHisGatewayInteface() = default;

void TBaseHisGatewayInteface::InitBuffers()
{
    // A new client has no scene and does not log. Calling this again later drops both settings, so
    // they have to be set after it.
    SceneCode.clear();
    LogEnabled = false;
    AnswerCapacity = kGatewayAnswerCapacity;
    // The library is told the capacity without the extra byte, which therefore stays zero and ends
    // the text for AnswerBufferText when the library fills the buffer completely.
    AnswerBuffer.assign(size_t(AnswerCapacity) + 1, 0);
    ClearAnswer();
}

void TBaseHisGatewayInteface::ClearAnswer()
{
    Answers.clear();
    std::fill(AnswerBuffer.begin(), AnswerBuffer.end(), 0);
}

QString TBaseHisGatewayInteface::AnswerBufferText() const
{
    return QString::fromUtf8(AnswerBuffer.data());
}

bool TBaseHisGatewayInteface::CallService(const QString& request, bool showError)
{
    if (SceneCode.isEmpty()) {
        ShowMsg(u"未定义场景代码"_s);
        return false;
    }
    ClearAnswer();
    // The tags go onto a copy, so a caller can pass its own Request and use it for a second call
    // without eventid, UserId and DeptId piling up.
    QString envelope = request;
    AppendTag(envelope, u"eventid"_s, SceneCode);
    AppendTag(envelope, u"UserId"_s, QString::number(CurOperatorNo));
    AppendTag(envelope, u"DeptId"_s, QString::number(CurDeptNo));
    ResultCode
        = RequestHisGateway(envelope, AnswerBuffer.data(), AnswerCapacity, ErrorText, Answers, LogFolder, LogEnabled);
    if (ResultCode >= 0)
        return ParseAnswer(showError);
    // The library's error takes the place of the answer. Status and Msg are set by ParseAnswer
    // alone, so they say nothing about a call that ended here.
    AnswerText = ErrorText;
    if (showError)
        ShowMsg(u"通用接口返回错误，错误信息："_s + ErrorText);
    return false;
}

bool TBaseHisGatewayInteface::ParseAnswer(bool showError)
{
    AnswerText.clear();
    for (const QString& line : std::as_const(Answers))
        AnswerText += line + u"\r\n"_s;
    WriteLog(u"接口dll返回应答信息:"_s + MaskSecretsForLog(AnswerText));
    Status = GetTagValue(AnswerText, u"status"_s);
    Msg = GetTagValue(AnswerText, u"msg"_s);
    if (Status == u"200"_s)
        return true;
    WriteLog(u"接口dll返回错误，错误信息："_s + Msg);
    if (showError)
        ShowMsg(u"接口dll返回错误，错误信息："_s + Msg);
    return false;
}

void TBaseHisGatewayInteface::WriteLog(const QString& text)
{
    if (LogEnabled)
        WriteLogEx(LogFolder, text);
}

QJsonObject PayloadData(const QString& answer)
{
    const QJsonObject payload = QJsonDocument::fromJson(GetTagValue(answer, u"payload"_s).toUtf8()).object();
    const QJsonValue data = payload.value(u"data"_s);
    // Mostly a JSON text; an object in its place is taken as it is.
    if (data.isObject())
        return data.toObject();
    // A payload whose data is the text of an object with code "1" is parsed twice and gives that
    // object. Where payload or data is absent or no JSON, parsing yields an empty object and the
    // callers' lookups find no value.
    return QJsonDocument::fromJson(data.toString().toUtf8()).object();
}

bool PushSharedPharmacyDispenser(const QString& prescriptionNo)
{
    QString baseId, hospital;
    ReopenQueryByParam(DLLDM->qryGeneral,
        u" select BASEPSCRIPTID,DrHospitalCode from YF_GXMZCF where CFLSH0 = :CFLSH0 "_sql, u"CFLSH0"_s,
        prescriptionNo);
    if (DLLDM->qryGeneral->Active() && !DLLDM->qryGeneral->IsEmpty()) {
        baseId = DLLDM->qryGeneral->FieldByName(u"BASEPSCRIPTID"_s).AsString();
        hospital = DLLDM->qryGeneral->FieldByName(u"DrHospitalCode"_s).AsString();
    }
    TBaseHisGatewayInteface client(u"0"_s, u"共享药房推送日志\\"_s);
    client.SetSceneCode(u"SAVESJFYR"_s);
    client.Request.clear();
    AppendTag(client.Request, u"CFLSH0"_s, baseId);
    AppendTag(client.Request, u"YYID00"_s, hospital);
    AppendTag(client.Request, u"SJFYR"_s, CurOperatorName);
    AppendTag(client.Request, u"URL000"_s, GetDictValue(u"共享药房参数设置"_s, u"service_address"_s, u" "_s));
    try {
        if (!client.CallService(client.Request, false))
            return false;
    } catch (const OutsideLibraryError&) {
        // A missing library export is thrown by the call. It counts as a failed push here, since
        // this function reports by its answer alone.
        return false;
    }
    const QJsonValue code = PayloadData(client.AnswerBufferText()).value(u"code"_s);
    // The service may send the code as the text "1" or the number 1; both are accepted. A missing
    // code becomes 0 and so false.
    return (code.isString() ? code.toString() : QString::number(code.toInt())) == u"1"_s;
}
