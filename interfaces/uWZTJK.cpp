/*
 * Signs a doctor in at the CA service by PIN or QR code, fetches his seal picture and signs data,
 * each as numbered steps sent through HISBridge.dll. A step sends a tagged request with
 * CallDoctorCommon, gets back a record id (sid) and reads its answer from a column of JK_WZTJK0;
 * JSON answers then go through ParseDoctorCAJson for one value. The sign-in steps name the sid of
 * the step before, so their order is fixed. Token, login flag and seal path are shared state: the
 * logins set them, and signing depends on the token and the flag.
 */
#include "uWZTJK.h"

#include "HISBridge.h"
#include "HIS_CAIMG.h"
#include "UnitDLL_Action_YF_QPNV.h"
#include "uCAManager.h"
#include "uCAlogin.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uLogFile.h"
#include "uModuleGlobals.h"
#include "uOutsideLibrary.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

TDoctorCAState DoctorCAState;

namespace {

const QString kBridge = u"HISBridge.dll"_s;
const QString kImg = u"HIS_CAIMG.dll"_s;

// The first byte holds the length and the text follows without need of a terminator: a 3 followed
// by "abc" gives "abc".
QString ShortText(const YfShortText text)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text + 1), text[0]);
}

// A column of the interface record of a sid ("" when there is none).
QString RecordColumn(const QString& column, const QString& sid)
{
    // A column name cannot be a bound parameter, so it is put into the statement through
    // Sql::Identifier with this list; a further column has to be added here.
    static const QList<Sql> columns {u"CERTID"_sql, u"JASON2"_sql, u"JASON3"_sql, u"JASON6"_sql, u"QRC640"_sql,
        u"QRCID0"_sql, u"QRCEXT"_sql, u"PIC640"_sql, u"SIGN64"_sql};
    const auto query = OpenNewQuery(
        u"select "_sql + Sql::Identifier(column, columns) + u" from JK_WZTJK0 where SID000 = :SID000"_sql,
        {{u"SID000"_s, sid}});
    return query->IsEmpty() ? QString() : query->Fields(0).AsString();
}

bool PlainSid(const QString& sid)
{
    // The whole trimmed text must be a decimal number that fits 64 bits: " 123 " passes, while "",
    // "12a" and a 30-digit number do not.
    bool ok = false;
    sid.trimmed().toLongLong(&ok);
    return ok;
}

// The user code part of the seal path: no separators, no "..".
QString SealPathFor(const QString& userCode)
{
    return IsPlainFileStem(userCode) ? u"\\CA\\"_s + userCode : u"\\CA\\QRYSCAQM"_s;
}

// Token and flag go together, so no token outlives its login; the seal path stays.
void LogOff()
{
    DoctorCAToken.clear();
    DoctorCALoggedIn = u"0"_s;
}

// Steps 0001 and 0002: the certificate id, or "" after the refusal was shown; sid is the record of the last
// step, which the next step names.
QString CheckCertificate(const QString& userCode, bool qrTexts, QString& sid)
{
    QString result, message;
    CallDoctorCommon(BuildDoctorCARequest(u"YF00_DR00_0001"_s, userCode, {}), result, message, sid);
    // The call's own answer is not looked at: a failed call leaves no usable sid, which shows here
    // as an empty certificate id.
    const QString certId = PlainSid(sid) ? RecordColumn(u"CERTID"_s, sid) : QString();
    if (certId.isEmpty()) {
        if (qrTexts)
            ShowWarn(u"查询CA账户失败："_s + message);
        else
            ShowInfo(u"未收到CA服务a,请重试操作"_s);
        return {};
    }
    // The service's own refusal, told apart from a missing answer, so its message can be shown.
    if (certId == u"-1"_s) {
        ShowWarn(u"查询CA账户失败："_s + message);
        return {};
    }
    const QString sid1 = sid;
    CallDoctorCommon(
        BuildDoctorCARequest(u"YF00_DR00_0002"_s, certId, u"<SID>"_s + sid1 + u"</SID>"_s), result, message, sid);
    // The value is looked up under the user code, not under the certificate id that the request
    // named.
    const QString authorised
        = ParseDoctorCAJson(PlainSid(sid) ? RecordColumn(u"JASON2"_s, sid) : QString(), u"YF00_DR00_0002"_s, userCode);
    if (authorised.isEmpty()) {
        if (qrTexts)
            ShowInfo(u"该用户未授权CA!"_s);
        else
            ShowInfo(u"未收到CA服务b,请重试操作"_s);
        return {};
    }
    // A negative number is a refusal: "-1" stops here, "1" goes on to the login step.
    if (authorised.toDouble() < 0) {
        ShowWarn(u"CA账户未授权："_s + message);
        return {};
    }
    return certId;
}

// The sign-ins the outpatient dispensing action asks for.
const bool signInRegistered = (SetCASignIn({&LoginDoctorCAByQrCode,
                                   [](const QString& operatorName, const QString& operatorCode) {
                                       Q_UNUSED(operatorName);
                                       TfrmCAlogin dialog;
                                       dialog.SetUserCode(operatorCode);
                                       // OK opens the dispensing whatever the PIN did: without a login its
                                       // signing refuses each prescription.
                                       return dialog.ShowModal() == ModalResult::Ok;
                                   }}),
    true);

} // namespace

QString HostSubPath(const QString& windowsPath)
{
    // "\CA\1024" becomes "CA/1024" below the host folder. The leading slashes go because the
    // result is appended to that folder's path.
    QString path = windowsPath;
    path.replace(u'\\', u'/');
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    return HostProgramFolder() + path;
}

// The tags common to all steps. A step differs in its scene code, its DataID and the tags of its
// own in extra, which come last.
QString BuildDoctorCARequest(const QString& sceneCode, const QString& dataId, const QString& extra)
{
    return u"<systemCode>"_s + CurSystemCode + u"</systemCode>"_s + u"<systemNameVer></systemNameVer>"_s
        + u"<DeptCode>"_s + QString::number(CurDeptNo) + u"</DeptCode>"_s + u"<MZZYBZ>0</MZZYBZ>"_s + u"<DataID>"_s
        + dataId + u"</DataID>"_s + u"<DataTable>BM_YGBH00</DataTable>"_s + u"<SceneCode>"_s + sceneCode
        + u"</SceneCode>"_s + u"<HISVer>5</HISVer>"_s + u"<Other></Other>"_s + u"<OperaterCode>"_s
        + QString::number(CurOperatorNo) + u"</OperaterCode>"_s + extra;
}

QString GetInterfaceAnswerText(const QString& sid)
{
    return QueryFirstValue(u"select SF_BM_GETTYJKFH(:SID) MSG from dual "_sql, {{u"SID"_s, sid.trimmed()}});
}

// True only when the library answers 1. result and sid are replaced once it has returned, message
// only when sid is a number other than 0. If the library or its export is missing, a box is shown
// and all three keep their former values, so a caller that reuses them across steps may still hold
// those of the step before.
bool CallDoctorCommon(const QString& request, QString& result, QString& message, QString& sid)
{
    TOutsideLibrary library(kBridge);
    try {
        library.Load(QString(), QString());
    } catch (const OutsideLibraryError&) {
        ShowErr(u"无法载入文件HISBridge.dll, 缺少文件HISBridge.dll,请与系统管理员联系."_s);
        return false;
    }
    TCallCommonF call = nullptr;
    try {
        call = library.Function<TCallCommonF>("CallCommonF");
    } catch (const std::exception&) {
        ShowErr(u"调用接口失败HISBridge!"_s);
        return false;
    }
    YfShortText resultBuf {}, sidBuf {};
    // Held in a variable so that the pointer given to the library stays valid through the call.
    const QByteArray text = request.toUtf8();
    int answer = 0;
    {
        // The library writes the service's answers in the module's session; they are kept as it comes back,
        // whatever it answered, so that no step leaves them open on the connection.
        Transaction answers(HisDatabase());
        answer = call(ModuleDbSession(), 0, text.constData(), resultBuf, 255, sidBuf, 255);
        answers.Commit();
    }
    result = ShortText(resultBuf);
    sid = ShortText(sidBuf);
    const QString trimmed = sid.trimmed();
    // "0" would pass PlainSid, so it is ruled out by itself; no answer text is fetched for it.
    if (!trimmed.isEmpty() && trimmed != u"0"_s && PlainSid(trimmed))
        message = GetInterfaceAnswerText(trimmed);
    return answer == 1;
}

// Has the library pick the value of key out of the JSON of one scene. An empty return covers a
// missing library, a missing export and a missing value alike, so callers treat it as a refusal.
// The value comes back as a short text and so has at most 255 bytes.
QString ParseDoctorCAJson(const QString& json, const QString& sceneCode, const QString& key)
{
    TOutsideLibrary library(kBridge);
    try {
        library.Load(QString(), QString());
    } catch (const OutsideLibraryError&) {
        ShowErrorWithDetail(u"错误"_s, u"无法载入文件HISBridge.dll"_s, u"缺少文件HISBridge.dll,请与系统管理员联系."_s);
        return {};
    }
    try {
        auto parse = library.Function<TWZTCAParseJson>("WZTCAParseJson");
        YfShortText out {};
        const QByteArray jsonText = json.toUtf8(), sceneText = sceneCode.toUtf8(), keyText = key.toUtf8();
        parse(out, jsonText.constData(), sceneText.constData(), keyText.constData());
        return ShortText(out);
    } catch (const std::exception&) {
        ShowTip(u"调用接口失败HISBridge!"_s);
        return {};
    }
}

// Runs steps 0001 and 0002 through CheckCertificate, then 0003 with the PIN. A token leads on to
// the seal download; without one, step 0006 asks how many attempts are left for the message.
// Returns 1 for a login and 0 otherwise, with a box shown in either case.
int LoginDoctorCAWithPin(const QString& userCode, const QString& pin)
{
    // Logged in only once the token and the seal are there.
    LogOff();
    // Set before the steps because DownloadDoctorSeal takes the path from the shared state, not as
    // a parameter.
    DoctorCASealPath = SealPathFor(userCode);
    QString result, message, sid;
    const QString certId = CheckCertificate(userCode, false, sid);
    if (certId.isEmpty())
        return 0;
    // The PIN travels as Base64 of its UTF-8 bytes, "1234" as "MTIzNA==". That form is plain ASCII
    // without angle brackets, so it cannot break the tags around it.
    CallDoctorCommon(
        BuildDoctorCARequest(u"YF00_DR00_0003"_s, certId,
            u"<loginUsage>0</loginUsage><userLoginType>1</userLoginType>"_s + u"<userPin>"_s
                + QString::fromLatin1(pin.toUtf8().toBase64()) + u"</userPin>"_s + u"<SID>"_s + sid + u"</SID>"_s),
        result, message, sid);
    const QString token = ParseDoctorCAJson(
        PlainSid(sid) ? RecordColumn(u"JASON3"_s, sid) : QString(), u"YF00_DR00_0003"_s, u"userToken"_s);
    DoctorCAToken = QString::fromUtf8(token.toUtf8().left(255));
    if (!token.isEmpty()) {
        // The flag must be set before the download, which returns at once without it. The download
        // may clear it again through LogOff, so it is tested once more before success is reported.
        DoctorCALoggedIn = u"1"_s;
        DownloadDoctorSeal(DoctorCAToken, sid);
        if (DoctorCALoggedIn == u"1"_s) {
            ShowWarn(u"医师CA认证成功！"_s);
            return 1;
        }
        ShowWarn(u"医师CA认证失败，请重试！"_s);
        return 0;
    }
    // sid is by now the record of the refused step 0003, which this request names.
    CallDoctorCommon(
        BuildDoctorCARequest(u"YF00_DR00_0006"_s, certId, u"<SID>"_s + sid + u"</SID>"_s), result, message, sid);
    const QString attempts = ParseDoctorCAJson(
        PlainSid(sid) ? RecordColumn(u"JASON6"_s, sid) : QString(), u"YF00_DR00_0006"_s, u"contents"_s);
    LogOff();
    ShowWarn(u"CA认证失败，还有"_s + attempts + u"次重试机会！"_s);
    return 0;
}

// Shares steps 0001 and 0002 with the PIN login, then asks for a QR code in step 0004. The token
// here comes from the image library's own call, not from a JSON answer.
bool LoginDoctorCAByQrCode(const QString& userCode)
{
    LogOff();
    DoctorCASealPath = SealPathFor(userCode);
    QString result, message, sid;
    const QString certId = CheckCertificate(userCode, true, sid);
    if (certId.isEmpty())
        return false;
    CallDoctorCommon(BuildDoctorCARequest(u"YF00_DR00_0004"_s, certId,
                         u"<loginTypeBitValue>16</loginTypeBitValue>"_s + u"<SID>"_s + sid + u"</SID>"_s),
        result, message, sid);
    // All three texts belong to the record of step 0004, so they are read before sid is used for
    // anything else.
    const QString qrData = PlainSid(sid) ? RecordColumn(u"QRC640"_s, sid) : QString();
    const QString qrId = PlainSid(sid) ? RecordColumn(u"QRCID0"_s, sid) : QString();
    const QString qrExt = PlainSid(sid) ? RecordColumn(u"QRCEXT"_s, sid) : QString();
    TOutsideLibrary library(kImg);
    int answer = 0;
    QString token;
    const QString qrPath = HostProgramFolder() + u"QRYSCARZ"_s;
    // Only the QR data and its id are required, qrExt may be empty. If this block is skipped,
    // answer stays 0 and the login ends in the refusal at the bottom.
    if (!qrData.isEmpty() && !qrId.isEmpty() && library.FileExists()) {
        library.Load(QString(), u"不能加载HIS_CAIMG.dll，请拷贝该文件到应用程序目录下！"_s);
        auto create = library.Function<TFHIS_PNG_CREATE>("FHIS_PNG_CREATE");
        YfShortText tokenBuf {};
        const QByteArray data = qrData.toUtf8(), path = qrPath.toUtf8(), id = qrId.toUtf8(),
                         system = CurSystemCode.toUtf8(), ext = qrExt.toUtf8(), dept = QByteArray::number(CurDeptNo),
                         user = userCode.toUtf8();
        {
            // What the library writes in the module's session is kept as it comes back.
            Transaction written(HisDatabase());
            answer = create(ModuleDbSession(), data.constData(), path.constData(), id.constData(), system.constData(),
                "1.0", ext.constData(), 0, sid.toInt(), dept.constData(), user.constData(), 0, tokenBuf, 255);
            written.Commit();
        }
        token = ShortText(tokenBuf);
        // The token is already copied into a QString, so the library can go before
        // DownloadDoctorSeal loads it again through its own object.
        library.Free();
    }
    // Both are needed: an answer of 1 without a token is refused like any other answer.
    if (answer == 1 && !token.isEmpty()) {
        DoctorCALoggedIn = u"1"_s;
        DoctorCAToken = token;
        DownloadDoctorSeal(token, sid);
        const bool loggedIn = DoctorCALoggedIn == u"1"_s;
        if (loggedIn)
            ShowWarn(u"医师CA扫码认证成功！"_s);
        else
            ShowWarn(u"医师CA扫码认证失败，请重试！"_s);
        QFile::remove(qrPath + u".jpg"_s);
        return loggedIn;
    }
    LogOff();
    ShowWarn(u"CA扫码认证失败！:"_s);
    return false;
}

// Returns nothing: a picture that could not be produced shows only in the login flag, which LogOff
// clears. Callers therefore read DoctorCALoggedIn again after the call.
void DownloadDoctorSeal(const QString& token, const QString& sid)
{
    QDir().mkpath(HostProgramFolder() + u"CA"_s);
    if (DoctorCALoggedIn != u"1"_s)
        return;
    // Kept without an extension: the library gets the bare path, and the picture is looked for
    // under the same name with ".jpg".
    const QString sealFile = HostSubPath(DoctorCASealPath);
    QString picture, newSid;
    try {
        // The old picture goes first, so that the check for the file after the library call can be
        // met only by a newly written one.
        QFile::remove(sealFile + u".jpg"_s);
        QString result, message;
        CallDoctorCommon(BuildDoctorCARequest(u"YF00_DR00_0007"_s, u"ABCD"_s,
                             u"<userToken>"_s + token + u"</userToken>"_s + u"<SID>"_s + sid + u"</SID>"_s),
            result, message, newSid);
        picture = PlainSid(newSid) ? RecordColumn(u"PIC640"_s, newSid) : QString();
    } catch (const std::exception& e) {
        ShowWarn(u"下载签章失败！"_s);
        WriteLogEx(u"CAlog"_s, u"下载签章失败:"_s + QString::fromUtf8(e.what()));
        return;
    }
    TOutsideLibrary library(kImg);
    if (picture.isEmpty() || !library.FileExists())
        return;
    try {
        library.Load(QString(), u"不能加载HIS_CAIMG.dll，请拷贝该文件到应用程序目录下！"_s);
        auto write = library.Function<TFHIS_PNG>("FHIS_PNG");
        const QByteArray data = picture.toUtf8(), path = sealFile.toUtf8();
        const int answer = write(data.constData(), path.constData(), 0);
        WriteLogEx(u"CAlog"_s, sealFile);
        // An answer of 1 is not enough by itself; the picture must also be on disk, or the login
        // is withdrawn.
        if (answer != 1 || !QFile::exists(sealFile + u".jpg"_s))
            LogOff();
    } catch (const OutsideLibraryError& e) {
        LogOff();
        ShowWarn(u"生成签章失败！\n错误:"_s + e.Message());
    }
}

// Does nothing without a login. The signature is not handed back, only checked to be present in
// the record. A failure logs the doctor off, so later calls sign nothing until a new login, and a
// caller can tell the outcome from DoctorCALoggedIn.
void SignWithDoctorCA(const QString& dataId, const QString& unused)
{
    Q_UNUSED(unused);
    if (DoctorCALoggedIn != u"1"_s)
        return;
    try {
        QString result, message, sid;
        CallDoctorCommon(
            BuildDoctorCARequest(u"YF00_DR00_0008"_s, dataId, u"<userToken>"_s + DoctorCAToken + u"</userToken>"_s),
            result, message, sid);
        const QString signedData = PlainSid(sid) ? RecordColumn(u"SIGN64"_s, sid) : QString();
        // The column may hold the word NULL as text; in any letter case it counts as no signature,
        // just like an empty value.
        if (signedData.isEmpty() || signedData.compare(u"NULL"_s, Qt::CaseInsensitive) == 0) {
            LogOff();
            ShowWarn(u"签名失败！"_s);
        }
    } catch (const std::exception&) {
        LogOff();
        ShowWarn(u"签名失败！"_s);
    }
}
