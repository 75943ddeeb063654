/*
 * Signs staff in by QR code and has prescriptions signed through a certificate service, with
 * VendorCode from the dictionary choosing the flow. Service calls go through CallScene, which
 * fills the shared HisGatewayClient request and hands back the answer's data as JSON. The steps
 * pass their results on in members, so order matters: RequestLoginQrCode leaves the code that
 * PollLoginToken asks about, HashSignData leaves the HashValue that the signing data takes in, and
 * FindLoggedInUser leaves the CurrentUser that the grant and signing steps index with. Signature
 * pictures travel through JPG files in the host program's folder before they reach the database.
 */
#include "uCAManager.h"

#include "HIS_CAIMG.h"
#include "uCAloginEWM.h"
#include "uDLLDM.h"
#include "uHisGateway.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uOutsideLibrary.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

TCALoginState CALoginState;
// Owned by TgtCAManager: its constructor replaces the client and its destructor deletes it and
// sets it to nullptr. The manager's calls use it without a null test, so it must live as long as
// the manager does.
TBaseHisGatewayInteface* HisGatewayClient = nullptr;

namespace {

const QString kYYQ = u"YYQ"_s;
const QString kYWX = u"YWX"_s;
const QString kFailText = u"通用接口平台接口返回信息:"_s;

// A JSON string as it stands in a JSON text.
QString JsonString(const QString& value)
{
    // QJsonDocument writes only arrays and objects, so the value is wrapped in a one-element array
    // and the brackets are cut off again: ["a\"b"] becomes "a\"b" with its quotes and escapes.
    const QString array = QString::fromUtf8(QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact));
    return array.mid(1, array.size() - 2);
}

// A JSON object with its members in the order given (values are texts unless already JSON).
QString JsonObjectText(const QList<std::pair<QString, QString>>& members, const QStringList& rawMembers = {})
{
    // Built by hand because QJsonObject sorts its members by name. A name listed in rawMembers has
    // its value inserted unquoted, so that value must already be valid JSON.
    QStringList parts;
    for (const auto& [name, value] : members)
        parts << JsonString(name) + u':' + (rawMembers.contains(name) ? value : JsonString(value));
    return u'{' + parts.join(u',') + u'}';
}

// A member as text, numbers without a fraction.
QString Member(const QJsonObject& object, const QString& name)
{
    // A code sent as the number 0 or as the text "0" gives the same "0", so callers can compare
    // texts. Integers of up to 15 digits come out as plain digits; a missing member, a boolean or
    // an object gives an empty text.
    const QJsonValue value = object.value(name);
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

QString OperatorNo()
{
    return QString::number(CurOperatorNo);
}

} // namespace

// Tells whether a text can serve as a file name inside one folder. "1024" passes; a blank text,
// "a/b" and "..\x" fail, and so does "1..2", because two dots are refused anywhere.
bool IsPlainFileStem(const QString& stem)
{
    return !stem.trimmed().isEmpty() && !stem.contains(u'/') && !stem.contains(u'\\') && !stem.contains(u".."_s)
        && !stem.contains(QChar(0));
}

// The cast gives nullptr both when there is no manager and when the frame holds one of another
// class. Either way a new one takes its place, so pointers to the earlier object must not be kept.
TgtCAManager* TheCAManager()
{
    auto* manager = dynamic_cast<TgtCAManager*>(CAManager);
    if (!manager) {
        delete CAManager;
        manager = new TgtCAManager;
        CAManager = manager;
    }
    return manager;
}

void FreeCAManager()
{
    // The global is cleared before the delete, so code that runs during destruction finds no
    // manager instead of a half-destroyed one.
    TNeighbourService* manager = CAManager;
    CAManager = nullptr;
    delete manager;
}

TgtCAManager::TgtCAManager()
    : qry(std::make_unique<Query>(Sql(), HisDatabase()))
{
    LoadCAConfig();
    delete HisGatewayClient;
    HisGatewayClient = new TBaseHisGatewayInteface(u"1"_s, u"CA接口交互信息\\"_s);
}

TgtCAManager::~TgtCAManager()
{
    delete HisGatewayClient;
    HisGatewayClient = nullptr;
}

void TgtCAManager::LoadCAConfig()
{
    // Signing requests are on unless a row says otherwise: a missing EventId_RequestSign row keeps
    // true, and a row with a value other than "1" turns them off. The other members keep their
    // earlier value when their row is missing.
    RequestSignEvent = true;
    OpenQuerySQL(qry.get(), u"select * from BM_TYZD00 where ZDMC00='CA认证接口配置' "_sql);
    for (qry->First(); !qry->Eof(); qry->Next()) {
        const QString code = qry->FieldByName(u"BH0000"_s).AsString().trimmed();
        const QString value = qry->FieldByName(u"MC0000"_s).AsString().trimmed();
        auto is = [&](const QString& name) { return code.compare(name, Qt::CaseInsensitive) == 0; };
        if (is(u"CA_CJBM"_s))
            VendorCode = value;
        else if (is(u"CA_clientId"_s))
            ClientId = value;
        else if (is(u"CA_clientSecret"_s))
            ClientSecret = value;
        else if (is(u"CA_SFYXDR"_s))
            CA_SFYXDR = value;
        else if (is(u"CA_SFYXFY"_s))
            CA_SFYXFY = value;
        else if (is(u"EventId_RequestSign"_s))
            RequestSignEvent = value == u"1"_s;
    }
    qry->Close();
}

// A database function turns the vendor and a two-digit scene number, such as "01" for the sign-in
// code or "05" for signing, into the address to call.
QString TgtCAManager::GetScenarioUrl(const QString& no)
{
    return QueryFirstValue(
        u"select SF_YF_CAURL0(:PCJBM00,:PJKCJBM) from dual"_sql, {{u"PCJBM00"_s, VendorCode}, {u"PJKCJBM"_s, no}});
}

// Makes one service call: it rebuilds the client's request from tags, sends it, and on success
// parses the answer into answerData. On failure answerData is left as the caller passed it and the
// reason stays in HisGatewayClient->AnswerText until the next call.
bool TgtCAManager::CallScene(const QString& scene, const QString& no, const QString& urlSuffix, const QString& data,
    bool withKeys, const QString& failText, QJsonObject* answerData)
{
    HisGatewayClient->SetSceneCode(scene);
    QString& request = HisGatewayClient->Request;
    request.clear();
    AppendTag(request, u"URL000"_s, GetScenarioUrl(no) + urlSuffix);
    // Null and empty differ here: a null data leaves the DATA00 tag out, while an empty but
    // non-null one still sends it.
    if (!data.isNull())
        AppendTag(request, u"DATA00"_s, data);
    // The credentials go along as tags only on request; RequestSign puts them in the head of its
    // JSON instead.
    if (withKeys) {
        AppendTag(request, u"SECRET"_s, ClientSecret);
        AppendTag(request, u"APPID0"_s, ClientId);
    }
    bool ok = false;
    try {
        ok = HisGatewayClient->CallService(request, false);
    } catch (const OutsideLibraryError& e) {
        // The exception's text takes the place of an answer, so the box below and callers that
        // read AnswerText report both kinds of failure alike.
        HisGatewayClient->AnswerText = e.Message();
    }
    if (!ok) {
        // An empty failText keeps the failure silent, for callers that ask repeatedly or show a
        // message of their own.
        if (!failText.isEmpty())
            ShowMsgDetail(failText, kFailText + HisGatewayClient->AnswerText);
        return false;
    }
    if (answerData)
        *answerData = PayloadData(HisGatewayClient->AnswerBufferText());
    return true;
}

// Fetches a new sign-in code with its picture and validity. The YYQ branch remembers QrCode and
// the other branch RequestId; PollLoginToken sends that same value back, so this must run first.
bool TgtCAManager::RequestLoginQrCode()
{
    QJsonObject d;
    if (VendorCode == kYYQ) {
        if (!CallScene(
                u"CA_Authorize"_s, u"01"_s, {}, JsonObjectText({{u"sys"_s, u"his"_s}}), true, u"CA认证请求失败!"_s, &d))
            return false;
        PictureData = Member(d, u"qrCodeImg"_s);
        QrCode = Member(d, u"qrCode"_s);
        // This branch reads no validity from the answer and uses a fixed 600; the other takes the
        // answer's time member, where a missing or non-numeric value becomes 0.
        QrValidity = 600;
        HisGatewayClient->WriteLog(MaskSecretsForLog(HisGatewayClient->AnswerText));
        return true;
    }
    if (!CallScene(u"CA_Authorize"_s, u"01"_s, {}, QString(), false, u"CA认证请求失败!"_s, &d))
        return false;
    PictureData = Member(d, u"imgBase64"_s);
    RequestId = Member(d, u"requestId"_s);
    QrValidity = Member(d, u"time"_s).toInt();
    return true;
}

// Asks once whether the sign-in code has been used. The calls pass no fail text, so a code not yet
// scanned just answers false without a box.
bool TgtCAManager::PollLoginToken()
{
    QJsonObject d;
    if (VendorCode == kYYQ) {
        if (!CallScene(u"CA_tokeninfo"_s, u"02"_s, {}, JsonObjectText({{u"qrCode"_s, QrCode}}), true, {}, &d))
            return false;
        if (Member(d, u"resultCode"_s) != u"0"_s || Member(d, u"qrCodeStatus"_s) != u"LoginQrCodeBeenScan"_s)
            return false;
        CAQrUserName = Member(d, u"userName"_s);
        CAQrUserIdCardNo = Member(d, u"userIdCardNum"_s);
        const QString operatorIdNo = QueryFirstValue(
            u" select SFZBH0 from BM_YGBM00 WHERE YGBH00 = :YGBH00"_sql, {{u"YGBH00"_s, OperatorNo()}});
        // The scanned person must be the operator signed in to the application. The test for an
        // empty number is needed because two empty numbers would otherwise compare as equal.
        if (CAQrUserIdCardNo.isEmpty() || CAQrUserIdCardNo != operatorIdNo) {
            ShowMsg(u"CA获取用户身份证与登录员工身份证不符"_s);
            return false;
        }
        return true;
    }
    if (!CallScene(u"CA_tokeninfo"_s, u"02"_s, u"&requestId="_s + RequestId, QString(), false, {}, &d))
        return false;
    const QString openId = Member(d, u"uniqueid"_s);
    // Someone already in the list is made current again rather than added a second time, which
    // also keeps the GrantStep stored in that entry.
    if (FindLoggedInUser(openId))
        return true;
    CaUserInfo user;
    user.P7AuthSignData = Member(d, u"p7AuthSignData"_s);
    user.OpenId = openId;
    user.UserIdType = Member(d, u"userIdType"_s);
    user.UserIdCardNo = Member(d, u"userIdcardNum"_s);
    user.UserType = Member(d, u"userType"_s);
    user.UserName = Member(d, u"userName"_s);
    user.StaffNo
        = QueryFirstValue(u" select YGBH00 from BM_YGBM00 where ZWXM00 = :ZWXM00 "_sql, {{u"ZWXM00"_s, user.UserName}});
    user.StaffCardNo
        = QueryFirstValue(u" select XKH000 from BM_YGBM00 where ZWXM00 = :ZWXM00 "_sql, {{u"ZWXM00"_s, user.UserName}});
    CAUserList << user;
    // The new entry is the last one, so with three users in the list CurrentUser becomes 2. Code
    // that removes entries would have to adjust this index.
    CurrentUser = int(CAUserList.size()) - 1;
    return true;
}

bool TgtCAManager::RequestSign(int index)
{
    if (index < 0 || index >= CAUserList.size())
        return false;
    const QString head = JsonObjectText({{u"clientId"_s, ClientId}, {u"clientSecret"_s, ClientSecret}});
    const QString body = JsonObjectText({{u"openId"_s, CAUserList[index].OpenId}, {u"sysTag"_s, u"his"_s}});
    // Head and body are named as raw members so that they are nested as objects,
    // {"head":{...},"body":{...}}, and not quoted as texts.
    const QString data = JsonObjectText({{u"head"_s, head}, {u"body"_s, body}}, {u"head"_s, u"body"_s});
    return CallScene(u"CA_RequestSign"_s, u"03"_s, {}, data, false, {});
}

// Has the service hash the prescription's data, which the database function composes, and keeps
// the result for the signing call that follows. On failure HashValue still holds the previous
// prescription's hash, so callers must stop when this answers false.
bool TgtCAManager::HashSignData(const QString& cflsh0, const QString& flag)
{
    const QString data = QueryFirstValue(u"select SF_CA_POSTHS(:PCJBM00,:PCFLSH0,:PFLAG00) from dual"_sql,
        {{u"PCJBM00"_s, VendorCode}, {u"PCFLSH0"_s, cflsh0}, {u"PFLAG00"_s, flag}});
    QJsonObject d;
    if (!CallScene(u"CA_HASHJS"_s, u"04"_s, {}, data, false, u"CA认证请求失败!"_s, &d))
        return false;
    HashValue = Member(d, u"hashValue"_s);
    return true;
}

bool TgtCAManager::QuitAutoSign()
{
    const QString data = QueryFirstValue(u"select SF_CA_ZDQMSC(:PCJBM00,:PCZY000) from dual"_sql,
        {{u"PCJBM00"_s, VendorCode}, {u"PCZY000"_s, OperatorNo()}});
    return CallScene(u"CA_SignQuit"_s, u"06"_s, {}, data, false, u"CA退出自动签名授权请求失败!"_s);
}

bool TgtCAManager::GetGrantResult()
{
    const QString data = QueryFirstValue(u"select SF_CA_ZDQMSC(:PCJBM00,:PCZY000) from dual"_sql,
        {{u"PCJBM00"_s, VendorCode}, {u"PCZY000"_s, OperatorNo()}});
    QJsonObject d;
    if (!CallScene(u"CA_GetResult"_s, u"07"_s, {}, data, false, u"CA获取授权结果请求失败!"_s, &d))
        return false;
    CAGrantStep = Member(d, u"grantStep"_s);
    return true;
}

// Does for one entry of CAUserList what GetGrantResult does for the operator, but stores the step
// as a number in that entry. A missing or non-numeric step becomes 0, which SignForStaff answers
// with a signing request.
bool TgtCAManager::GetGrantResultByOpenId(int index)
{
    if (index < 0 || index >= CAUserList.size())
        return false;
    CaUserInfo& user = CAUserList[index];
    const QString data = QueryFirstValue(u"select SF_CA_ZDQMSC2(:PCJBM00,:PCZY000,:Popenid) from dual"_sql,
        {{u"PCJBM00"_s, VendorCode}, {u"PCZY000"_s, user.StaffNo}, {u"Popenid"_s, user.OpenId}});
    QJsonObject d;
    if (!CallScene(u"CA_GetResult"_s, u"07"_s, {}, data, false, u"CA获取授权结果请求失败!"_s, &d))
        return false;
    user.GrantStep = Member(d, u"grantStep"_s).toInt();
    return true;
}

// Fetches the signature picture for CAQrUserIdCardNo, which the YYQ branch of PollLoginToken
// fills, so a scan has to come first. The picture is written to the operator's JPG file before the
// binding, because BindCertificateUser reads it back from there.
bool TgtCAManager::GetSignPicture()
{
    QJsonObject d;
    if (!CallScene(u"CA_SignPicture"_s, u"08"_s, {}, JsonObjectText({{u"idCardNo"_s, CAQrUserIdCardNo}}), true,
            u"CA获取签名图片请求失败!"_s, &d))
        return false;
    PictureData = Member(d, u"picData"_s);
    // A picture that was not written is not bound.
    if (!SaveSignatureImage(PictureData, HostProgramFolder() + OperatorNo()))
        return false;
    BindCertificateUser(OperatorNo());
    return true;
}

// Writes the picture to pathWithoutExt plus ".jpg" and answers true only when the file was
// written. YYQ data is decoded from Base64 here; the other vendors' data is passed to
// HIS_CAIMG.dll, which writes the file itself.
bool TgtCAManager::SaveSignatureImage(const QString& data, const QString& pathWithoutExt)
{
    const QString jpg = pathWithoutExt + u".jpg"_s;
    if (VendorCode == kYYQ) {
        const QByteArray bytes = QByteArray::fromBase64(data.toLatin1());
        QFile file(jpg);
        // Empty data is tested before the open, so it does not truncate a picture that is already
        // there. A short write counts as a failure too.
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(bytes) != bytes.size()) {
            ShowErr(u"转JPG图像出错:"_s + (bytes.isEmpty() ? u"图片数据为空"_s : file.errorString()));
            return false;
        }
        // The local QFile is closed on return, so the caller can read the complete picture back at
        // once.
        return true;
    }
    TOutsideLibrary library(u"HIS_CAIMG.dll"_s);
    if (!library.FileExists()) {
        ShowErr(u"缺少文件HIS_CAIMG.dll,请与系统管理员联系."_s);
        return false;
    }
    try {
        library.Load(QString(), QString());
    } catch (const OutsideLibraryError&) {
        ShowErr(u"无法载入文件HIS_CAIMG.dll,请与系统管理员联系."_s);
        return false;
    }
    try {
        // The old file is removed first; otherwise the exists test below could be met by a picture
        // from an earlier call.
        QFile::remove(jpg);
        auto write = library.Function<TFHIS_PNG>("FHIS_PNG");
        const QByteArray dataText = data.toUtf8(), pathText = pathWithoutExt.toUtf8();
        if (write(dataText.constData(), pathText.constData(), 0) != 1 || !QFile::exists(jpg)) {
            ShowErr(u"调用文件HIS_CAIMG.dll出错:"_s + u"未生成签名图片"_s);
            return false;
        }
    } catch (const OutsideLibraryError& e) {
        ShowErr(u"调用文件HIS_CAIMG.dll出错:"_s + e.Message());
        return false;
    }
    return true;
}

void TgtCAManager::BindCertificateUser(const QString& staffNo)
{
    QFile file(HostProgramFolder() + staffNo + u".jpg"_s);
    // An unfit staff number or an unreadable file gives an empty picture, and the statements below
    // would store that. Callers therefore make sure that the file was written first.
    const QByteArray picture
        = IsPlainFileStem(staffNo) && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const QVariantMap staff {{u"YGBH00"_s, staffNo}};
    // A failing write is undone before its box shows.
    Transaction tx(HisDatabase());
    try {
        const auto bound = OpenNewQuery(u" select B.XKH000,B.ZWXM00,B.DH0000 from BM_SZZSXX A,BM_YGBM00 B "
                                        "where A.YGBH00 = B.YGBH00 and A.YGBH00 = :YGBH00"_sql,
            staff);
        // No row means that this person has no binding yet: one is inserted with the name and
        // number from the staff record, or empty texts when that record is missing. An existing
        // binding only gets the new picture.
        if (bound->IsEmpty()) {
            const auto person = OpenNewQuery(u"select ZWXM00, DH0000 from BM_YGBM00 where YGBH00 = :YGBH00"_sql, staff);
            ExecSQLOnNewQuery(u"insert into BM_SZZSXX (YGBH00,YGXM00,SJH000,DZQM00,XLH000,HXZ000 ) "
                              "values (:YGBH00,:YGXM00,:SJH000,:DZQM00,'0','0') "_sql,
                {{u"YGBH00"_s, staffNo},
                    {u"YGXM00"_s, person->IsEmpty() ? QString() : person->FieldByName(u"ZWXM00"_s).AsString()},
                    {u"SJH000"_s, person->IsEmpty() ? QString() : person->FieldByName(u"DH0000"_s).AsString()},
                    {u"DZQM00"_s, picture}});
        } else {
            ExecSQLOnNewQuery(u" update BM_SZZSXX set DZQM00 = :DZQM00 where YGBH00 = :YGBH00 "_sql,
                {{u"DZQM00"_s, picture}, {u"YGBH00"_s, staffNo}});
        }
        tx.Commit(u"commit"_sql);
    } catch (const DbError& e) {
        tx.Rollback(u"rollback"_sql);
        ShowErrorAbort(u"执行语句错误！错误信息"_s + e.ErrorText());
    }
}

void TgtCAManager::SaveSealToStaff(const QString& staffNo)
{
    QFile file(HostProgramFolder() + staffNo + u".jpg"_s);
    const QByteArray picture
        = IsPlainFileStem(staffNo) && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const QString count
        = QueryFirstValue(u" select count(1) from BM_ZJ0000 where YGBH00 = :YGBH00"_sql, {{u"YGBH00"_s, staffNo}});
    // A failing statement shows its own box and ends the step; the seal is undone as the block ends.
    Transaction tx(HisDatabase());
    // The count arrives as text: "0" inserts a row for the person, anything else updates the
    // existing one.
    if (count == u"0"_s)
        ExecStatement(u" insert into BM_ZJ0000 ( YGBH00,DZQM00,CJR000 ) values ( :YGBH00,:DZQM00,:YGBH00 )"_sql,
            {{u"YGBH00"_s, staffNo}, {u"DZQM00"_s, picture}});
    else
        ExecStatement(u" update BM_ZJ0000 set DZQM00 = :DZQM00 where YGBH00 = :YGBH00 "_sql,
            {{u"DZQM00"_s, picture}, {u"YGBH00"_s, staffNo}});
    tx.Commit(u"commit"_sql);
}

// Stores what was sent and what came back under the operator's number. The row's number is drawn
// from the sequence inside the insert, whereas SignForStaff draws it beforehand because it sends
// the number along.
void TgtCAManager::RecordSignature(const QString& data, const QString& answer)
{
    Transaction tx(HisDatabase());
    ExecStatement(u" insert into JK_WZTJK0(SID000,SCCJ00,PIC640,SIGN64,SCCZY0) values ( "
                  "SQ_JK_WZTJK0_SID000.NEXTVAL,'CA_DATAQM',:PIC640,:SIGN64,:SCCZY0)"_sql,
        {{u"PIC640"_s, data}, {u"SIGN64"_s, answer}, {u"SCCZY0"_s, OperatorNo()}});
    tx.Commit(u"Commit"_sql);
}

// Signs as the operator and answers 1 when the service accepted the data, otherwise 0. For YWX the
// hash is renewed first, as the data built below includes HashValue.
int TgtCAManager::SignData(const QString& cflsh0, const QString& flag)
{
    if (VendorCode == kYWX && !HashSignData(cflsh0, flag))
        return 0;
    QString data;
    if (VendorCode != kYYQ) {
        data = QueryFirstValue(u"select SF_CA_POSTXX( :P1, :P2, :P3, :P4, :P5 ) from dual "_sql,
            {{u"P1"_s, VendorCode}, {u"P2"_s, OperatorNo()}, {u"P3"_s, cflsh0}, {u"P4"_s, flag}, {u"P5"_s, HashValue}});
    } else {
        const QString extra = QueryFirstValue(u"select SF_YF_CAJHJK( :P1, :P2, '05', :P4, :P5 ) from dual "_sql,
            {{u"P1"_s, VendorCode}, {u"P2"_s, OperatorNo()}, {u"P4"_s, cflsh0}, {u"P5"_s, flag}});
        // The prescription number and the extra information are sent as Base64 of their UTF-8
        // bytes; the number "123" goes out as "MTIz".
        data = JsonObjectText(
            {{u"idCardNo"_s, CAQrUserIdCardNo}, {u"inData"_s, QString::fromLatin1(cflsh0.toUtf8().toBase64())},
                {u"extInfo"_s, QString::fromLatin1(extra.toUtf8().toBase64())}, {u"type"_s, u"1"_s}});
    }
    QJsonObject d;
    // No fail text is passed, so a refusal is shown once, at the end of this method, after it has
    // been recorded.
    if (CallScene(u"CA_DATAQM"_s, u"05"_s, {}, data, VendorCode == kYYQ, QString(), &d)) {
        if (VendorCode != kYYQ) {
            // The seal is stored only when the stamp reached the file it is read from; the answer
            // is 1 in either case, because the service has already signed.
            if (SaveSignatureImage(Member(d, u"stamp"_s), HostProgramFolder() + OperatorNo()))
                SaveSealToStaff(OperatorNo());
        } else {
            RecordSignature(data, GetTagValue(HisGatewayClient->AnswerBufferText(), u"payload"_s));
        }
        return 1;
    }
    // The refused signature is on record as well.
    if (VendorCode == kYYQ)
        RecordSignature(data, HisGatewayClient->AnswerText);
    ShowMsgDetail(u"CA签名认证请求失败!"_s, kFailText + HisGatewayClient->AnswerText);
    return 0;
}

// Picks the way of signing by vendor: YWX signs for the staff named on the prescription, YYQ for
// the operator. Any other vendor gets 0 and no call is made.
int TgtCAManager::SignPrescription(const QString& cflsh0, const QString& flag)
{
    if (VendorCode == kYWX)
        return SignForDispenser(cflsh0, flag);
    if (VendorCode == kYYQ)
        return SignData(cflsh0, flag);
    return 0;
}

int TgtCAManager::SignForDispenser(const QString& cflsh0, const QString& flag)
{
    // One hash serves both signatures below, so it is made once, before either of them.
    if (!HashSignData(cflsh0, flag))
        return 0;
    const auto rx = OpenNewQuery(
        u" select A.FYR000,A.PFR000 from YF_MZCF00 A where A.CFLSH0 = :CFLSH0"_sql, {{u"CFLSH0"_s, cflsh0}});
    if (rx->IsEmpty())
        return 0;
    const QString dispenser = rx->FieldByName(u"FYR000"_s).AsString();
    const QString preparer = rx->FieldByName(u"PFR000"_s).AsString();
    int result = SignForStaff(cflsh0, flag, dispenser);
    if (GetDictValue(u"CA认证接口配置"_s, u"CA_QYPYYMS"_s, u"0"_s) == u"1"_s)
        result = SignForStaff(cflsh0, flag, preparer);
    return result;
}

// Signs a prescription in the name of one staff member, who must have a certificate binding and be
// in the list of scanned users. Each missing condition ends with 0 before any signing data is
// sent.
int TgtCAManager::SignForStaff(const QString& cflsh0, const QString& flag, const QString& staffNo)
{
    const QVariantMap staff {{u"YGBH00"_s, staffNo}};
    const auto binding = OpenNewQuery(u" select * from BM_SZZSXX where YGBH00 = :YGBH00"_sql, staff);
    if (binding->IsEmpty()) {
        const QString name = QueryFirstValue(u" select ZWXM00 from BM_YGBM00 where YGBH00 = :YGBH00"_sql, staff);
        ShowWarn(u"请配药人:"_s + name + u"\n"_s + u"先在\"数字证书绑定(软网关)\"进行账户绑定后,再进行扫码登录！"_s);
        return 0;
    }
    if (!FindLoggedInUser(binding->FieldByName(u"OPENID"_s).AsString())) {
        ShowWarn(u"请员工:"_s + binding->FieldByName(u"YGXM00"_s).AsString() + u"\n"_s
            + u"先进行【CA扫码】后,再进行CA签名数据的推送！"_s);
        return 0;
    }
    // FindLoggedInUser has just set CurrentUser to this person, so the grant step is refreshed for
    // the right entry before it is tested.
    if (!GetGrantResultByOpenId(CurrentUser))
        return 0;
    if (CAUserList[CurrentUser].GrantStep == 0)
        RequestSign(CurrentUser);
    // The row number is drawn before the data is built because it is sent with the hash and stored
    // as SID000 afterwards: number 57 and hash "ab12" go out as "57|ab12".
    const QString sid = QueryFirstValue(u" select SQ_JK_WZTJK0_SID000.NEXTVAL from dual "_sql);
    const QString data = QueryFirstValue(u"select SF_CA_POSTXX( :P1, :P2, :P3, :P4, :P5 ) from dual "_sql,
        {{u"P1"_s, VendorCode}, {u"P2"_s, staffNo}, {u"P3"_s, cflsh0}, {u"P4"_s, flag},
            {u"P5"_s, QString(sid + u'|' + HashValue)}});
    if (!CallScene(u"CA_DATAQM"_s, u"05"_s, {}, data, false, u"CA签名认证请求失败!"_s))
        return 0;
    // Opened only after the service accepted the data, so a refused signature leaves no row and
    // the transaction does not stay open during the call.
    Transaction tx(HisDatabase());
    ExecStatement(u" insert into JK_WZTJK0(SID000,SCCJ00,QRCID0,PIC640,SIGN64,SCCZY0) values "
                  "( :SID000,'CA_DATAQM',:QRCID0,:PIC640,:SIGN64,:SCCZY0)"_sql,
        {{u"SID000"_s, sid}, {u"QRCID0"_s, cflsh0}, {u"PIC640"_s, data}, {u"SIGN64"_s, HisGatewayClient->AnswerText},
            {u"SCCZY0"_s, staffNo}});
    tx.Commit(u"Commit"_sql);
    return 1;
}

// Makes the same two checks as SignForStaff without calling the service, so a caller can refuse
// early. On success it also moves CurrentUser to the person checked.
bool TgtCAManager::CheckSignerLoggedIn(const QString& staffNo)
{
    const QVariantMap staff {{u"YGBH00"_s, staffNo}};
    const auto binding = OpenNewQuery(u" select * from BM_SZZSXX where YGBH00 = :YGBH00"_sql, staff);
    if (binding->IsEmpty()) {
        const QString name = QueryFirstValue(u" select ZWXM00 from BM_YGBM00 where YGBH00 = :YGBH00"_sql, staff);
        ShowWarn(u"请配药员:"_s + name + u"\n"_s
            + u"先在\"数字证书绑定(软网关)\"菜单进行账户绑定后,再进行扫码登录,才能对发药进行签名认证！"_s);
        return false;
    }
    if (FindLoggedInUser(binding->FieldByName(u"OPENID"_s).AsString()))
        return true;
    ShowWarn(u"请配药员:"_s + binding->FieldByName(u"YGXM00"_s).AsString() + u"\n"_s
        + u"先进行扫码登录,才能对发药进行签名认证！"_s);
    return false;
}

bool TgtCAManager::FindLoggedInUser(const QString& openId)
{
    // A binding may carry no OPENID; without this test an empty one would match a list entry whose
    // OpenId is empty. When nothing matches, CurrentUser keeps its old value.
    if (openId.isEmpty())
        return false;
    for (int i = 0; i < CAUserList.size(); ++i) {
        if (CAUserList[i].OpenId == openId) {
            CurrentUser = i;
            return true;
        }
    }
    return false;
}

bool TgtCAManager::ShowQrLoginWindow()
{
    // The request comes first because it fills PictureData and QrValidity. The picture goes
    // through CAQM.jpg, which the window then loads.
    if (!RequestLoginQrCode() || !SaveSignatureImage(PictureData, HostProgramFolder() + u"CAQM"_s))
        return false;
    TfrmCAloginEWM window(this);
    window.LoadPicture(HostProgramFolder() + u"CAQM.jpg"_s);
    window.SetCountdown(QrValidity);
    if (window.exec() != QDialog::Accepted)
        return false;
    CAQrLoggedIn = true;
    return true;
}

bool TgtCAManager::LoginByQrCode(const QString& staffNo)
{
    const auto binding = OpenNewQuery(u" select * from BM_SZZSXX where YGBH00 = :YGBH00"_sql, {{u"YGBH00"_s, staffNo}});
    // YYQ may sign in without a binding: PollLoginToken checks the identity number, and
    // GetSignPicture creates the binding afterwards.
    if (binding->IsEmpty() && VendorCode != kYYQ) {
        if (VendorCode == kYWX)
            ShowWarn(u"请先在\"数字证书绑定(软网关)\"菜单进行账户绑定后,再进行扫码登录！"_s);
        return false;
    }
    if (VendorCode != kYWX)
        return ShowQrLoginWindow() && GetSignPicture();
    if (FindLoggedInUser(binding->FieldByName(u"OPENID"_s).AsString()))
        return false;
    if (!ShowQrLoginWindow())
        return false;
    // The range test precedes the access because CurrentUser may not point at an entry. Only grant
    // step 2 goes on to the signing request, whose result becomes the answer.
    return CurrentUser >= 0 && CurrentUser < CAUserList.size() && CAUserList[CurrentUser].GrantStep == 2
        && RequestSign(CurrentUser);
}
