/*
 * Talks to the medical insurance platform through an outside library, naming a function code and a
 * tagged request, and copies the logged answer into values the rest of the program reads.
 * CallInsurance is the gate: it refuses a closed platform and unknown codes, then routes login,
 * sign-in, sign-out and business calls to their own handling. The first answer buffer returns a
 * log key, under which the answer items are read back from the database into the shared
 * YBJKAnswers record. A sign-in number must be held before business steps, and it is remembered
 * per workstation in LocalSet.ini for the day. The free functions at the end run prescription
 * steps on the global manager, inside a transaction that is committed only on success.
 */
#include "uXYBJKPTManager.h"

#include "HisQrnNationalMedical.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uOutsideLibrary.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

#include <QFileInfo>
#include <QLocale>
#include <QSet>

using namespace Qt::StringLiterals;

// Shared by the whole program: its values belong to the last call that filled them, so read them
// before the next call that resets or overwrites them.
TYBJKAnswerRecord YBJKAnswers;

// Starts again from a default record, then sets the two items that must not read as empty. Other
// items are absent after this, and a lookup of them gives an empty text.
void TYBJKAnswerRecord::Reset()
{
    *this = TYBJKAnswerRecord();
    Values.insert(u"bke284"_s, u"04"_s);
    Values.insert(u"bkc054"_s, u"0"_s);
}

namespace {

const QString kDict = u"医保新接口参数设置"_s;
const QString kLogin = u"YBJK_YHDL_0000"_s;
const QString kSignIn = u"YBJK_YBQD_0001"_s;
const QString kSignOut = u"YBJK_YBQT_0001"_s;
const QString kLocalSection = u"LocalConfig"_s;

// The comma expression registers the factory while static objects are initialised; the bool exists
// only to make that happen.
const bool factoryRegistered = (SetNeighbourServiceFactory(u"TgtXYBJKPTManager"_s,
                                    [](const QString& kind) { return new TgtXYBJKPTManager(kind); }),
    true);

// Builds consecutive codes with the number zero-padded to width. Range("YBJK_YBDK_000", 1, 4, 1)
// gives YBJK_YBDK_0001 to YBJK_YBDK_0004.
QStringList Range(const QString& head, int from, int to, int width)
{
    QStringList codes;
    for (int i = from; i <= to; ++i)
        codes << head + QStringLiteral("%1").arg(i, width, 10, QLatin1Char('0'));
    return codes;
}

// The function codes the platform knows; anything else is never sent.
const QSet<QString>& KnownCodes()
{
    // Built once on the first call and shared afterwards. A new function code must be added here,
    // or CallInsurance answers -1 without sending it.
    static const QSet<QString> codes = [] {
        QStringList list {kLogin, kSignIn, kSignOut, u"YBJK_YBGX_0000"_s, u"YBJK_YBCX_0005"_s, u"YBJK_MZDJ_0006"_s,
            u"YBJK_ZYDJ_0007"_s, u"YBJK_MZDJ_0008"_s, u"YBJK_ZYDJ_0009"_s, u"YBJK_ZYDJ_0010"_s, u"YBJK_RYXXBG_0001"_s,
            u"YBJK_CYDJ_0001"_s, u"YBJK_CYDJ_0002"_s, u"YBJK_MZZD_0001"_s, u"YBJK_MXSC_0026"_s, u"YBJK_MXSC_0026_1"_s,
            u"YBJK_MXSC_0026_2"_s, u"YBJK_MXSC_0027"_s, u"YBJK_MXSC_0027_1"_s, u"YBJK_MXSC_0027_2"_s,
            u"YBJK_MXSC_0028"_s, u"YBJK_MXZF_0029"_s, u"YBJK_MXZF_0030"_s, u"YBJK_TYSF_0020"_s, u"YBJK_TYSF_0020_1"_s,
            u"YBJK_TYSF_0020_2"_s, u"YBJK_TYSF_0021"_s, u"YBJK_TYSF_0021_1"_s, u"YBJK_TYSF_0021_2"_s,
            u"YBJK_TYSF_0021_3"_s, u"YBJK_TYSF_0022"_s, u"YBJK_MZSF_YJS0"_s, u"YBJK_ZYSF_YJS0"_s, u"YBJK_TYTF_0023"_s,
            u"YBJK_TYTF_0024"_s, u"YBJK_BASY_0032"_s, u"YBJK_CDRG_0000"_s, u"YBJK_BASY_0033"_s, u"YBJK_CDRG_0001"_s,
            u"YBJK_YBCX_0010"_s, u"YBJK_YBCX_1005"_s, u"YBJK_YBCX_1006"_s, u"YBJK_JSQDXXSC_001"_s,
            u"YBJK_JSQDXXSC_002"_s, u"gjybjk_7101"_s, u"gjybjk_7102"_s, u"gjybjk_7103"_s, u"gjybjk_7104"_s,
            u"gjybjk_7107"_s};
        // Adds YBJK_YBDK_0001 to 0004 and YBJK_YBDZ_0000 to 0005.
        list << Range(u"YBJK_YBDK_000"_s, 1, 4, 1) << Range(u"YBJK_YBDZ_000"_s, 0, 5, 1);
        return QSet<QString>(list.cbegin(), list.cend());
    }();
    return codes;
}

// Codes whose answers empty the global answer record first.
bool ResetsAnswers(const QString& code)
{
    // The prefix tests take in the suffixed variants such as YBJK_TYSF_0021_3. YBJK_MZSF_YJS0 and
    // YBJK_ZYSF_YJS0 match none of these, so their answers are laid over the values already held.
    return code.startsWith(u"YBJK_YBDK_"_s) || code.startsWith(u"YBJK_TYSF_"_s) || code == u"YBJK_YBCX_0005"_s
        || code == u"YBJK_MZDJ_0006"_s || code == u"YBJK_ZYDJ_0007"_s || code == u"YBJK_ZYDJ_0010"_s
        || code == u"YBJK_RYXXBG_0001"_s || code == u"YBJK_JSQDXXSC_001"_s;
}

const QSet<QString>& WorkInjuryCodes()
{
    // The separate list for business type "7"; these codes are not in KnownCodes, so they are
    // refused under the other types.
    static const QSet<QString> codes {u"GSJK_XXCX_0003"_s, u"GSJK_ZYDJ_0001"_s, u"GSJK_ZYDJ_0004"_s,
        u"GSJK_ZYFY_0001"_s, u"GSJK_ZYFY_0002"_s, u"GSJK_ZYSF_0002"_s, u"GSJK_ZYSF_0003"_s, u"GSJK_FJGSJK_OS02010"_s,
        u"GSJK_FJGSJK_OS02011"_s, u"GSJK_FJGSJK_OS02012"_s};
    return codes;
}

void Clear(char* buffer)
{
    // Ending the text at its first byte is enough, because BufferText reads only up to the
    // terminator. A null buffer is allowed.
    if (buffer)
        buffer[0] = 0;
}

QString BufferText(const char* buffer)
{
    return buffer ? QString::fromUtf8(buffer) : QString();
}

QString Number(double value)
{
    // Uses the fewest digits that read back as the same double, so a whole id such as 12.0 is sent
    // as "12".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

void Tag(QString& request, const QString& name, const QString& value)
{
    request = MakeTag(request, name, value);
}

QString Inner(const QString& inXml, const QString& name)
{
    // Trimming makes a tag that holds only blanks count as empty, which VisitType and the
    // certificate test rely on.
    return GetTagValueAnyCase(inXml, name).trimmed();
}

// A short text argument: the caller's text, cut to 255 bytes without splitting a character.
void SetShort(YfShortText target, const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // The last character is dropped after the cut, as the cut may have gone through it. A cut that
    // falls cleanly loses one too: 100 three-byte characters (300 bytes) are cut to 85 and end as
    // 84, or 252 bytes.
    while (bytes.size() > 255)
        bytes = QString::fromUtf8(bytes.left(255)).chopped(1).toUtf8();
    YfSetShortText(target, bytes.constData());
}

// A sign-in or sign-out request: the workstation's MAC and IP, the step's own tags, then the commit flag.
QString WorkstationRequest(const QString& stepTags)
{
    QString request;
    Tag(request, u"MAC"_s, CurMACAddress);
    Tag(request, u"IP"_s, CurIPAddress);
    // These are finished tags already, so they are appended as they stand; a sign-in has none.
    request += stepTags;
    Tag(request, u"COMMIT"_s, u"Y"_s);
    return request;
}

// The platform writes its exchange-log rows in the module's session. A step keeps them as it ends when it
// succeeded, and drops them with the rest of its work when it failed, so that no step leaves a transaction
// open on the connection (a failed registration's rollback inside it is then the step's own).
bool KeptWhenDone(const std::function<bool()>& step)
{
    // Leaving without Commit drops the work, and an exception from the step leaves the same way.
    Transaction work(HisDatabase());
    if (!step())
        return false;
    work.Commit();
    return true;
}

} // namespace

TgtXYBJKPTManager::TgtXYBJKPTManager(const QString& visitKind)
    : TNeighbourService(visitKind)
    , VisitKind(visitKind)
{
    // The settings below are read once, so a change in the dictionary or in login.ini is seen only
    // by a manager created later.
    LocalSetPath = HostProgramFolder() + u"LocalSet.ini"_s;
    // Dictionary answers are upper-cased but the login.ini answers below are not: "y" opens the
    // platform from the dictionary, while login.ini must hold "Y".
    auto dict = [](const QString& code, const QString& def) { return GetDictValue(kDict, code, def).toUpper(); };
    auto ini
        = [](const QString& key, const QString& def) { return ReadExeIni(u"login.ini"_s, u"NEWYBJK"_s, key, def); };
    openZY_ = dict(u"Open_ZY"_s, u"N"_s);
    openMZ_ = dict(u"Open_MZ"_s, u"N"_s);
    iniOpenZY_ = ini(u"ZYNewYBJK_OPEN"_s, u"N"_s);
    iniOpenMZ_ = ini(u"MZNewYBJK_OPEN"_s, u"N"_s);
    // The dictionary default is "Y", so an open platform also counts as started until the
    // dictionary says otherwise.
    startZY_ = dict(u"Start_ZY"_s, u"Y"_s);
    startMZ_ = dict(u"Start_MZ"_s, u"Y"_s);
    iniStartZY_ = ini(u"Start_ZY"_s, u"N"_s);
    iniStartMZ_ = ini(u"Start_MZ"_s, u"N"_s);
    iniType_ = ini(u"YBJK_Type"_s, QString());
    dictType_ = dict(u"YBJK_Type"_s, u"1"_s);
    // Here login.ini takes precedence and the dictionary is asked only when the ini value is
    // blank, unlike the open and start switches, where either source is enough.
    defaultTypeMZ_ = ini(u"Default_YBJK_Type_MZ"_s, QString()).trimmed();
    if (defaultTypeMZ_.isEmpty())
        defaultTypeMZ_ = dict(u"Default_YBJK_Type_MZ"_s, QString()).trimmed();
    defaultTypeZY_ = ini(u"Default_YBJK_Type_ZY"_s, QString()).trimmed();
    if (defaultTypeZY_.isEmpty())
        defaultTypeZY_ = dict(u"Default_YBJK_Type_ZY"_s, QString()).trimmed();
    exeDll_ = ini(u"ExeDll"_s, u"0"_s);
    debug_ = ini(u"Debug"_s, u"0"_s);
    // Only "0" switches this off; with other values an operator who logged in today is not logged
    // in again unless forced.
    oneLogin_ = dict(u"YBOneLogin"_s, u"1"_s);
    // A comma-separated list of system codes, kept in its original case because
    // EnsureOperatorLogin compares it exactly.
    noLoginSystems_ = GetDictValue(kDict, u"BSYYBJKXT"_s, QString());
    workInjury_ = GetSysParam(u"ZY_YBSFQYGSDJJK"_s, u"0"_s);
}

TgtXYBJKPTManager::~TgtXYBJKPTManager()
{
    // A remaining number means the sign-in is still open. SignOut clears it on success, so a
    // manager that was already signed out sends nothing.
    if (!SignNo.trimmed().isEmpty()) {
        // An exception leaving a destructor would end the program, so a failure to sign out is
        // absorbed here.
        try {
            // The sign-out's log row is kept like the sign-in's, whatever the host does with its session next.
            KeptWhenDone([this] { return SignOut(false) == 0; });
        } catch (const std::exception&) {
            // Module teardown: a sign-out the platform did not take changes nothing here.
        }
    }
}

// Each visit kind has its own switches, and "Y" in either source opens it. For kind "0" a
// dictionary "N" with "Y" under MZNewYBJK_OPEN is open. A kind other than "0" or "1" is never
// open.
bool TgtXYBJKPTManager::PlatformOpen() const
{
    const bool inpatient = VisitKind == u"1"_s && (openZY_ == u"Y"_s || iniOpenZY_ == u"Y"_s);
    const bool outpatient = VisitKind == u"0"_s && (openMZ_ == u"Y"_s || iniOpenMZ_ == u"Y"_s);
    return inpatient || outpatient;
}

// Started implies open: the start switch alone has no effect. EnsureOperatorLogin uses this to
// decide whether a login that is not forced should be considered at all.
bool TgtXYBJKPTManager::PlatformStarted() const
{
    const bool inpatient = VisitKind == u"1"_s && (openZY_ == u"Y"_s || iniOpenZY_ == u"Y"_s);
    const bool outpatient = VisitKind == u"0"_s && (openMZ_ == u"Y"_s || iniOpenMZ_ == u"Y"_s);
    return (inpatient && (startZY_ == u"Y"_s || iniStartZY_ == u"Y"_s))
        || (outpatient && (startMZ_ == u"Y"_s || iniStartMZ_ == u"Y"_s));
}

bool TgtXYBJKPTManager::TypeConfigured() const
{
    // Either source may match. With no ini value and "2" in the dictionary, kind "0" is configured
    // and kind "1" is not; the dictionary default "1" suits both.
    auto any = [&](const QString& a, const QString& b) {
        return iniType_ == a || iniType_ == b || dictType_ == a || dictType_ == b;
    };
    return (VisitKind == u"0"_s && any(u"1"_s, u"2"_s)) || (VisitKind == u"1"_s && any(u"1"_s, u"3"_s));
}

QString TgtXYBJKPTManager::DefaultBusinessType() const
{
    // A configured default for the visit kind is returned as it is, even when it is neither "0"
    // nor "1"; callers that need one of those two must narrow it themselves.
    QString type;
    if (VisitKind == u"0"_s)
        type = defaultTypeMZ_;
    else if (VisitKind == u"1"_s)
        type = defaultTypeZY_;
    if (type.isEmpty())
        type = TypeConfigured() ? u"1"_s : u"0"_s;
    return type;
}

bool TgtXYBJKPTManager::WorkInjuryEnabled() const
{
    // Only inpatient managers qualify, and only the parameter value "2" enables it.
    return VisitKind == u"1"_s && workInjury_ == u"2"_s;
}

QString TgtXYBJKPTManager::ReadLocalSet(const QString& key) const
{
    // A workstation that never signed in has no LocalSet.ini yet: nothing remembered.
    if (!QFileInfo::exists(HostFilePath(u"LocalSet.ini"_s)))
        return {};
    return ReadExeIni(u"LocalSet.ini"_s, kLocalSection, key, QString());
}

void TgtXYBJKPTManager::WriteLocalSet(const QString& key, const QString& value) const
{
    WriteHostIniValue(LocalSetPath, kLocalSection, key, value, false);
}

// Returns the library's own answer, or -1 when the library file is missing. The caller owns the
// four answer buffers and passes their capacities; the library writes into them directly.
int TgtXYBJKPTManager::CallNewYBJKLibrary(const QString& libraryChoice, const QString& functionCode,
    const QString& request, const QString& title, char* answerA, int capacityA, char* answerB, int capacityB,
    char* answerC, int capacityC, char* answerD, int capacityD)
{
    // Only choice "7" selects the first library; "0" and "1" share the second and differ in the
    // work done around the call.
    const QString file = libraryChoice == u"7"_s ? u"HisQrnNewYBJK.dll"_s : u"HisQrnNationalMedical.dll"_s;
    // The reference points at the map's slot for this file, so the object created below stays
    // there for later calls.
    std::unique_ptr<TOutsideLibrary>& library = libraries_[file];
    if (!library)
        library = std::make_unique<TOutsideLibrary>(file);
    const QString missing = u"未找到"_s + file + u"请拷贝该文件到应用程序目录下！"_s;
    // Loaded once and kept; with ExeDll "1" freed after every call but the login.
    struct FreeAfter
    {
        // The destructor runs after the return value has been computed, so the library is unloaded
        // only once the call has finished and the buffers are filled.
        TOutsideLibrary* library;
        bool free;
        ~FreeAfter()
        {
            if (free)
                library->Free();
        }
    } freeAfter {library.get(), functionCode != kLogin && exeDll_ == u"1"_s};
    // A missing file is reported and answered with -1; a file that exists but cannot be loaded is
    // left to Load, which receives the texts for it.
    if (!library->Loaded()) {
        if (!library->FileExists()) {
            ShowMsg(missing);
            return -1;
        }
        library->Load(missing, TOutsideLibrary::CannotLoadText(file));
    }
    // Looked up for each call, because with ExeDll "1" the library may have been unloaded since
    // the last one and a kept pointer would then be invalid.
    auto call = library->Function<TCall_New_YBJK>("Call_New_YBJK");
    YfShortText version {}, operatorName {}, code {}, visitKind {};
    SetShort(version, InterfaceVersion);
    SetShort(operatorName, CurOperatorName);
    SetShort(code, functionCode);
    SetShort(visitKind, VisitKind);
    // The library gets bare pointers into these byte arrays, so they must outlive the call.
    const QByteArray requestBytes = request.toUtf8(), titleBytes = title.toUtf8();
    // The library works in the module's own database session, so its log rows can be read back
    // before any commit and are dropped by a rollback.
    return call(0, ModuleDbSession(), version, double(CurOperatorNo), operatorName, double(CurDeptNo), code, visitKind,
        requestBytes.constData(), titleBytes.constData(), answerA, capacityA, answerB, capacityB, answerC, capacityC,
        answerD, capacityD);
}

int TgtXYBJKPTManager::CallLogin(const QString& libraryChoice, const QString& request, const QString& title, char* a,
    int capA, char* b, int capB, char* c, int capC, char* d, int capD, bool force)
{
    // Nothing is sent when the operator already logged in today. The answer is -1 with empty
    // buffers, so -1 from here does not by itself mean that the platform refused.
    if (oneLogin_ != u"0"_s && !force && IsOperatorLoggedInToday(CurProcessId))
        return -1;
    const int result = CallNewYBJKLibrary(libraryChoice, kLogin, request, title, a, capA, b, capB, c, capC, d, capD);
    // Only a success is remembered, so a failed login is tried again at the next request.
    if (result == 0) {
        WriteLocalSet(u"YBJK_YHDL_USER"_s, CurOperatorName);
        WriteLocalSet(u"YBJK_YHDL_OPID"_s, CurProcessId);
        // Writes the numbered slot that IsOperatorLoggedInToday searches; the two entries above
        // are not consulted by that test.
        RememberOperatorLogin(CurProcessId);
    }
    return result;
}

// Unless forced, reuses the number in LocalSet.ini when it was obtained today by the server's
// date. Otherwise it asks the platform and stores the new number for later managers on this
// workstation.
int TgtXYBJKPTManager::CallSignIn(const QString& request, const QString& title, char* a, int capA, char* b, int capB,
    char* c, int capC, char* d, int capD, bool force)
{
    if (!force) {
        const QString storedNo = ReadLocalSet(u"YBJK_YHDL_SIGN_NO"_s).trimmed();
        const QString stored = ReadLocalSet(u"YBJK_YHDL_SIGN_TIME"_s);
        // The time was stored without its blank, as YYYY-MM-DDhh:mm:ss. The first ten characters
        // are the date and the next eight the clock, and the blank is put back between them.
        const QString storedTime = stored.mid(0, 10) + u' ' + stored.mid(10, 8);
        // A stored number holds for the day it was signed in on only.
        if (!storedNo.isEmpty() && storedTime.left(10) == GetServerDateText(u"YYYY-MM-DD"_s)) {
            // A number already held from the same day stays; the stored one is taken when none is
            // held or the held one is from another day.
            if (SignNo.trimmed().isEmpty() || SignTime.left(10) != storedTime.left(10)) {
                SignNo = storedNo;
                SignTime = storedTime;
            }
            // The answer buffers stay empty here, and CallInsurance recognises a reused sign-in by
            // exactly that.
            return 0;
        }
    }
    const int result = CallNewYBJKLibrary(u"1"_s, kSignIn, request, title, a, capA, b, capB, c, capC, d, capD);
    if (result == 0) {
        // The first answer buffer holds the key of the log row, not the sign-in number; number and
        // time are looked up under it.
        const QString key = BufferText(a);
        AnswerKeys.insert(kSignIn, key);
        SignTime = GetLogColumn(key, {u"sign_time"_s}, QString());
        SignOutTime.clear();
        SignNo = GetLogValueText(key, u"sign_no"_s, u"1"_s);
        WriteLocalSet(u"YBJK_YHDL_SIGN_NO"_s, SignNo);
        // The blank is removed for storage, and the fixed positions used when reading it back
        // depend on this form.
        WriteLocalSet(u"YBJK_YHDL_SIGN_TIME"_s, QString(SignTime).remove(u' '));
    }
    return result;
}

// Returns 0 only on success and -1 for a call refused here; other values come from the library. On
// success the log key is in answerA, and LastKey and Success in YBJKAnswers are set.
int TgtXYBJKPTManager::CallInsurance(const QString& functionCode, const QString& request, const QString& title,
    char* answerA, int capacityA, char* answerB, int capacityB, char* answerC, int capacityC, char* answerD,
    int capacityD, bool force, const QString& businessType)
{
    // Cleared before any check, so a refused call cannot leave the texts of an earlier one in the
    // caller's buffers.
    Clear(answerA);
    Clear(answerB);
    Clear(answerC);
    Clear(answerD);
    if (!PlatformOpen())
        return -1;
    RequestText = request;
    int result = -1;
    if (businessType == u"7"_s) {
        // Type "7" needs the inpatient switch as well as a code from its own list.
        if (!WorkInjuryEnabled() || !WorkInjuryCodes().contains(functionCode))
            return -1;
        // Only these two codes of type "7" start from an empty answer record; the others keep what
        // is there.
        if (functionCode == u"GSJK_ZYDJ_0001"_s || functionCode == u"GSJK_ZYSF_0002"_s)
            YBJKAnswers.Reset();
        result = CallNewYBJKLibrary(u"7"_s, functionCode, request, title, answerA, capacityA, answerB, capacityB,
            answerC, capacityC, answerD, capacityD);
        if (result == 0)
            AnswerKeys.insert(functionCode, BufferText(answerA));
    } else {
        if (!KnownCodes().contains(functionCode))
            return -1;
        // Type "1" has its own choice, and any remaining type is sent as "0". The special handling
        // of sign-in and sign-out applies to type "1" only, while login is special for both.
        const bool typeOne = businessType == u"1"_s;
        const QString choice = typeOne ? u"1"_s : u"0"_s;
        if (functionCode == kLogin) {
            result = CallLogin(choice, request, title, answerA, capacityA, answerB, capacityB, answerC, capacityC,
                answerD, capacityD, force);
        } else if (typeOne && functionCode == kSignIn) {
            // A return of 0 can mean a remembered sign-in. It then ends below without touching
            // LastKey, Success or the certificate.
            result = CallSignIn(
                request, title, answerA, capacityA, answerB, capacityB, answerC, capacityC, answerD, capacityD, force);
            // A remembered sign-in is not an answer of the platform.
            if (result == 0 && BufferText(answerA).isEmpty())
                return 0;
        } else if (typeOne && functionCode == kSignOut) {
            result = CallNewYBJKLibrary(choice, functionCode, request, title, answerA, capacityA, answerB, capacityB,
                answerC, capacityC, answerD, capacityD);
            // Memory and LocalSet.ini are both emptied, otherwise the next sign-in that is not
            // forced would bring back the number just signed out. On failure both stay, so the
            // sign-out can be repeated.
            if (result == 0) {
                const QString key = BufferText(answerA);
                AnswerKeys.insert(functionCode, key);
                SignNo.clear();
                SignTime.clear();
                // The sign-out has a log row of its own, so sign_time read under this key is the
                // time of the sign-out.
                SignOutTime = GetLogColumn(key, {u"sign_time"_s}, QString());
                WriteLocalSet(u"YBJK_YHDL_SIGN_NO"_s, QString());
                WriteLocalSet(u"YBJK_YHDL_SIGN_TIME"_s, QString());
            }
        } else {
            // The reset comes before the call, so a failed card reading or settlement leaves no
            // values of the previous patient behind.
            if (ResetsAnswers(functionCode))
                YBJKAnswers.Reset();
            result = CallNewYBJKLibrary(choice, functionCode, request, title, answerA, capacityA, answerB, capacityB,
                answerC, capacityC, answerD, capacityD);
            // Runs only after a success, because the key in the first buffer is needed to find the
            // logged answer.
            if (result == 0)
                TakeAnswerValues(functionCode, BufferText(answerA), typeOne);
        }
    }
    if (result != 0)
        return result;
    const QString key = BufferText(answerA);
    if (businessType == u"1"_s || businessType == u"7"_s)
        TakeCertificate(key);
    YBJKAnswers.LastKey = key;
    YBJKAnswers.Success = u"TRUE"_s;
    return 0;
}

namespace {

// The answer items read after each code: the item's name in the answer record and the log columns it may
// be under (the platform's name first, then the older code).
struct TAnswerItem
{
    QString Item;
    // The order is the precedence: the first column with a non-empty value wins.
    QStringList Columns;
};

// Example: a row with a blank mdtrt_id and "A1" in akc190 stores "A1" as akc190; if both are
// filled, mdtrt_id is taken.
const QList<TAnswerItem> kSettlementItems {{u"akc190"_s, {u"mdtrt_id"_s, u"akc190"_s}},
    {u"aae072"_s, {u"setl_id"_s, u"aae072"_s}}, {u"aaz500"_s, {u"mdtrt_cert_no"_s, u"aaz500"_s}},
    {u"aac002"_s, {u"certno"_s, u"aac002"_s}}, {u"aac003"_s, {u"psn_name"_s, u"aac003"_s}},
    {u"aac004"_s, {u"gend"_s, u"aac004"_s}}, {u"aac006"_s, {u"brdy"_s, u"aac006"_s}},
    {u"akc087"_s, {u"balc"_s, u"akc087"_s}}, {u"bke284"_s, {u"bke284"_s}}, {u"aaz149"_s, {u"aaz149"_s}}};

// Used for YBJK_YBCX_0005 under type "1"; the other types read kPatientColumns from the log view
// instead.
const QList<TAnswerItem> kInsuredItems {{u"aaz500"_s, {u"aaz500"_s}}, {u"ICZTMC"_s, {u"ICZTMC"_s}},
    {u"GZZTMC"_s, {u"GZZTMC"_s}}, {u"aac002"_s, {u"certno"_s, u"aac002"_s}},
    {u"aac058"_s, {u"psn_cert_type"_s, u"aac058"_s}}, {u"aac058_mc"_s, {u"aac058_mc"_s}},
    {u"aac999"_s, {u"psn_no"_s, u"aac999"_s}}, {u"aab034_mc"_s, {u"aab034_mc"_s}},
    {u"aab301"_s, {u"insuplc_admdvs"_s, u"aab301"_s}}, {u"aac003"_s, {u"psn_name"_s, u"aac003"_s}},
    {u"aac004"_s, {u"gend"_s, u"aac004"_s}}, {u"aac006"_s, {u"brdy"_s, u"aac006"_s}}, {u"aab004"_s, {u"aab004"_s}},
    {u"aab301_mc"_s, {u"aab301_mc"_s}}, {u"akc087"_s, {u"balc"_s, u"akc087"_s}}, {u"bka531"_s, {u"bka531"_s}},
    {u"ma_psn_flag"_s, {u"ma_psn_flag"_s}}, {u"sfjdlk"_s, {u"sfjdlk"_s}}, {u"bka162_mc"_s, {u"bka162_mc"_s}},
    {u"bke284"_s, {u"bke284"_s}}, {u"aae140"_s, {u"aae140"_s}}, {u"YBLBBS"_s, {u"YBLBBS"_s}},
    {u"aaz501"_s, {u"aaz501"_s}}};

// These columns are read from the view under their own names, with no alternative names to fall
// back on.
const QStringList kPatientColumns {u"akc190"_s, u"aae072"_s, u"aaz500"_s, u"ICZTMC"_s, u"GZZTMC"_s, u"aac002"_s,
    u"aab034_mc"_s, u"aab301"_s, u"aac003"_s, u"aac004"_s, u"aac006"_s, u"aab004"_s, u"aab301_mc"_s, u"akc087"_s,
    u"bka531"_s, u"sfjdlk"_s, u"bka162_mc"_s};

// Codes after which the numbered settlement slots are filled as well. The codes ending in SF_YJS0
// are not among them and leave the slots as they were.
const QSet<QString> kSettlementCodes {u"YBJK_TYSF_0020"_s, u"YBJK_TYSF_0020_1"_s, u"YBJK_TYSF_0020_2"_s,
    u"YBJK_TYSF_0021"_s, u"YBJK_TYSF_0021_1"_s, u"YBJK_TYSF_0021_2"_s, u"YBJK_TYSF_0021_3"_s, u"YBJK_TYSF_0022"_s};

QString SexName(const QString& code)
{
    return code == u"1"_s ? u"男"_s : code == u"2"_s ? u"女"_s : u"未知"_s;
}

QString FirstOf(const QMap<QString, QString>& row, const QStringList& columns)
{
    // LogRow stores its keys in lower case, so the names are lowered before the lookup; mixed-case
    // names such as ICZTMC would not be found otherwise.
    for (const QString& column : columns) {
        const QString value = row.value(column.toLower());
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// The sex and the birth date come with their text and the age in years.
void AddDerived(QMap<QString, QString>& values)
{
    // Must run after aac004 and aac006 have been stored, since it works from those values. An
    // empty or unknown sex code gives the text for unknown.
    values.insert(u"aac004_mc"_s, SexName(values.value(u"aac004"_s)));
    const QString birth = QString(values.value(u"aac006"_s)).remove(u'-');
    values.insert(u"aac006_age"_s, QString::number(AgeFromYYYYMMDD(birth)));
}

// The slot number of a settlement row ("YBYL07" → 7); 0 when its digits are not a number.
int SlotNumber(const QString& field)
{
    // The length test admits exactly two characters after the four-letter prefix: "YBSM12" gives
    // 12, while "YBYL7" and "YBYL0x" give 0 and are skipped by the caller.
    bool ok = false;
    const int n = field.mid(4).toInt(&ok);
    return ok && field.size() == 6 ? n : 0;
}

} // namespace

void TgtXYBJKPTManager::TakeAnswerValues(const QString& code, const QString& key, bool typeOne)
{
    // Codes whose log key is kept in AnswerKeys for later lookups. Suffixed variants such as
    // YBJK_TYSF_0020_1 are not listed, so they do not replace the key of the main code.
    static const QSet<QString> kept {u"YBJK_YBCX_0005"_s, u"YBJK_MZDJ_0006"_s, u"YBJK_ZYDJ_0007"_s, u"YBJK_MZDJ_0008"_s,
        u"YBJK_ZYDJ_0009"_s, u"YBJK_ZYDJ_0010"_s, u"YBJK_RYXXBG_0001"_s, u"YBJK_CYDJ_0001"_s, u"YBJK_CYDJ_0002"_s,
        u"YBJK_MZZD_0001"_s, u"YBJK_MXSC_0026"_s, u"YBJK_MXSC_0027"_s, u"YBJK_MXZF_0029"_s, u"YBJK_MXZF_0030"_s,
        u"YBJK_TYSF_0020"_s, u"YBJK_TYSF_0021"_s, u"YBJK_MZSF_YJS0"_s, u"YBJK_ZYSF_YJS0"_s, u"YBJK_TYTF_0023"_s,
        u"YBJK_TYTF_0024"_s, u"YBJK_YBCX_0010"_s, u"YBJK_YBCX_1005"_s, u"YBJK_YBCX_1006"_s, u"YBJK_JSQDXXSC_001"_s,
        u"YBJK_JSQDXXSC_002"_s, u"gjybjk_7101"_s, u"gjybjk_7102"_s, u"gjybjk_7103"_s, u"gjybjk_7104"_s,
        u"gjybjk_7107"_s};
    if (kept.contains(code))
        AnswerKeys.insert(code, key);
    QMap<QString, QString>& values = YBJKAnswers.Values;
    // One read of the log row serves all the items below. Without a row the map is empty and the
    // items become empty texts.
    const QMap<QString, QString> row = LogRow(key, false);
    // Each listed item is written even when no column holds a value, so an empty answer replaces
    // the earlier value.
    auto take = [&](const QList<TAnswerItem>& items) {
        for (const TAnswerItem& item : items)
            values.insert(item.Item, FirstOf(row, item.Columns));
    };
    if (code.startsWith(u"YBJK_YBDK_"_s)) {
        if (!typeOne)
            TakePatientValues(key);
    } else if (code == u"YBJK_YBCX_0005"_s) {
        // Type "1" finds the insured person in the log table under the platform's own names; other
        // types go through the view.
        if (typeOne) {
            take(kInsuredItems);
            AddDerived(values);
        } else {
            TakePatientValues(key);
        }
    } else if (code == u"YBJK_MZDJ_0006"_s || code == u"YBJK_ZYDJ_0007"_s) {
        take({{u"akc190"_s, {u"mdtrt_id"_s, u"akc190"_s}}, {u"aab301"_s, {u"insuplc_admdvs"_s, u"aab301"_s}}});
    } else if (code.startsWith(u"YBJK_MXSC_"_s)) {
        // The batch number may stand under any of three names, tried in this order.
        take({{u"bke297"_s, {u"chrg_bchno"_s, u"injury_fee_sn"_s, u"bke297"_s}}});
    } else if (code.startsWith(u"YBJK_MXZF_"_s)) {
        take({{u"bke297"_s, {u"bke297"_s}}});
    } else if (code.startsWith(u"YBJK_TYSF_"_s) || code.endsWith(u"SF_YJS0"_s)) {
        take(kSettlementItems);
        // The settlement time comes whole (date, blank, time) or as the older date and time items.
        const QString time = FirstOf(row, {u"setl_time"_s});
        // Example: a setl_time of "YYYY-MM-DD hh:mm:ss" is split at the blank; the date part
        // becomes eight digits in ake007 and the rest goes to bae029. Without setl_time the two
        // older columns are used.
        const QString date = time.isEmpty() ? row.value(u"ake007"_s) : time.section(u' ', 0, 0);
        const QString clock = time.isEmpty() ? row.value(u"bae029"_s) : time.section(u' ', 1);
        values.insert(u"ake007"_s, QString(date).remove(u'-').left(8));
        // An empty clock stays empty and is not passed to the normaliser.
        values.insert(u"bae029"_s, clock.isEmpty() ? QString() : NormalizeTimeText(clock));
        AddDerived(values);
        if (kSettlementCodes.contains(code))
            TakeSettlementSlots(key, typeOne);
    } else if (code == u"YBJK_TYTF_0023"_s || code == u"YBJK_TYTF_0024"_s) {
        // Only the settlement id is replaced; the other values remain those of the earlier answer.
        take({{u"aae072"_s, {u"setl_id"_s, u"aae072"_s}}});
    } else if (code == u"YBJK_BASY_0032"_s || code == u"YBJK_CDRG_0000"_s) {
        take({{u"bke050"_s, {u"bke050"_s}}, {u"bke299"_s, {u"bke299"_s}}, {u"bke147"_s, {u"bke147"_s}}});
    } else if (code == u"YBJK_BASY_0033"_s || code == u"YBJK_CDRG_0001"_s) {
        take({{u"bke299"_s, {u"bke299"_s}}});
    } else if (code == u"YBJK_YBCX_1006"_s) {
        if (typeOne)
            take({{u"medins_setl_id"_s, {u"medins_setl_id"_s}}, {u"setl_id"_s, {u"setl_id"_s}},
                {u"mdtrt_id"_s, {u"mdtrt_id"_s}}, {u"setl_time"_s, {u"setl_time"_s}}});
    } else if (code == u"gjybjk_7107"_s) {
        // These four go to fields of their own, not into Values; the query step reads them for its
        // message and for outXml.
        YBJKAnswers.rxStasCodg = GetLogValueText(key, u"rxStasCodg"_s, u"1"_s);
        YBJKAnswers.rxStasName = GetLogValueText(key, u"rxStasName"_s, u"1"_s);
        YBJKAnswers.rxUsedStasCodg = GetLogValueText(key, u"rxUsedStasCodg"_s, u"1"_s);
        YBJKAnswers.rxUsedStasName = GetLogValueText(key, u"rxUsedStasName"_s, u"1"_s);
    }
}

// Fills the patient's items from the log view, then asks the database functions for items the view
// row does not supply here. The order matters, because the later inserts replace or complete the
// earlier ones.
void TgtXYBJKPTManager::TakePatientValues(const QString& key)
{
    QMap<QString, QString>& values = YBJKAnswers.Values;
    const QMap<QString, QString> row = LogRow(key, true);
    for (const QString& column : kPatientColumns)
        values.insert(column, row.value(column.toLower()));
    AddDerived(values);
    // Without an answer the number is 0, so this item is "0" and never empty.
    values.insert(u"bkc054"_s, QString::number(GetLogValueNumber(key, u"bkc054"_s, u"1"_s)));
    // The visit and settlement ids get a second chance through the database function, but only
    // when the view left them empty.
    for (const QString& item : {u"akc190"_s, u"aae072"_s})
        if (values.value(item).isEmpty())
            values.insert(item, GetLogValueText(key, item, u"1"_s));
    values.insert(u"aaz149"_s, GetLogValueText(key, u"aaz149"_s, u"1"_s));
    values.insert(u"ake007"_s, GetLogValueText(key, u"ake007"_s, u"1"_s).left(8));
    const QString clock = GetLogValueText(key, u"bae029"_s, u"1"_s);
    values.insert(u"bae029"_s, clock.isEmpty() ? QString() : NormalizeTimeText(clock));
    // An answer without a certificate type keeps the one the reset gave.
    const QString certType = GetLogValueText(key, u"bke284"_s, u"0"_s);
    if (!certType.isEmpty())
        values.insert(u"bke284"_s, certType);
    values.insert(u"aac001"_s, GetLogValueText(key, u"aac001"_s, u"1"_s));
}

// The BM_YBBCLX table says which answer item belongs in which numbered slot. YBYL rows go to the
// numbers and YBSM rows to the texts, at the index given by their last two digits.
void TgtXYBJKPTManager::TakeSettlementSlots(const QString& key, bool typeOne)
{
    // The ranges limit the slots to 99 for numbers and 50 for texts. The arrays are indexed
    // directly by slot, so widening a range here needs arrays to match.
    auto rows = OpenNewQuery(u"select YBYLZD, YBZDBM, GJYBBM from BM_YBBCLX "
                             "where ((YBYLZD between 'YBYL01' and 'YBYL99') or (YBYLZD between 'YBSM01' and 'YBSM50')) "
                             "and (YBZDBM is not null or GJYBBM is not null) order by YBYLZD"_sql,
        {});
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString field = rows->FieldByName(u"YBYLZD"_s).AsString();
        const QString item = rows->FieldByName(u"YBZDBM"_s).AsString().trimmed();
        const QString national = rows->FieldByName(u"GJYBBM"_s).AsString().trimmed();
        // A row whose slot digits are no number has no slot; the general path reads only YBZDBM.
        const int slot = SlotNumber(field);
        // A skipped row leaves its slot untouched, so the slot keeps the value it had after the
        // last reset.
        if (slot == 0 || (!typeOne && item.isEmpty()))
            continue;
        const bool numeric = field.startsWith(u"YBYL"_s);
        QString text;
        if (typeOne) {
            // For type "1" the national code is asked first, and the local code only when that
            // gives nothing.
            if (!national.isEmpty())
                text = GetLogValueText(key, national, u"1"_s);
            if (text.isEmpty() && !item.isEmpty())
                text = GetLogValueText(key, item, u"1"_s);
        }
        if (numeric) {
            bool ok = true;
            // Example: row YBYL07 with the text "12.50" puts 12.5 in SettlementNumbers[7]; an
            // empty or unreadable text gives 0. The other types have the database return a number,
            // so ok stays true for them.
            YBJKAnswers.SettlementNumbers[size_t(slot)]
                = typeOne ? text.toDouble(&ok) : GetLogValueNumber(key, item, u"1"_s);
            if (!ok)
                YBJKAnswers.SettlementNumbers[size_t(slot)] = 0;
        } else {
            // Read only in this branch, since for the other types the numeric slots never need the
            // text.
            if (!typeOne)
                text = GetLogValueText(key, item, u"1"_s);
            YBJKAnswers.SettlementTexts[size_t(slot)] = text.left(50);
        }
    }
}

// Fills only what is still empty, so a certificate set by the caller wins. After a prescription
// step has set type "02" and cleared the number, the type stays and the number may come from the
// answer.
void TgtXYBJKPTManager::TakeCertificate(const QString& key)
{
    if (CertType.isEmpty())
        CertType = GetLogColumn(key, {u"mdtrt_cert_type"_s, u"bke284"_s}, QString());
    if (CertNo.isEmpty())
        CertNo = GetLogColumn(key, {u"mdtrt_cert_no"_s}, QString());
}

// Asks the database function for one item of a logged answer. The function depends on the visit
// kind, because inpatient and outpatient exchanges are logged apart. No row gives an empty text.
QString TgtXYBJKPTManager::GetLogValueText(const QString& key, const QString& itemCode, const QString& returnKind)
{
    const QVariantMap params {{u"YBJKID"_s, key}, {u"ITEM"_s, itemCode}, {u"KIND"_s, returnKind}};
    auto query
        = OpenNewQuery(VisitKind == u"1"_s ? u"select SF_ZY_GETYBJKMX(:YBJKID, :ITEM, :KIND) FHXX00 from dual"_sql
                                           : u"select SF_SF_GETYBJKMX(:YBJKID, :ITEM, :KIND) FHXX00 from dual"_sql,
            params);
    return query->IsEmpty() ? QString() : query->Fields(0).AsString().trimmed();
}

double TgtXYBJKPTManager::GetLogValueNumber(const QString& key, const QString& itemCode, const QString& returnKind)
{
    // The numeric twin of GetLogValueText, with the same parameters; no row gives 0.
    const QVariantMap params {{u"YBJKID"_s, key}, {u"ITEM"_s, itemCode}, {u"KIND"_s, returnKind}};
    auto query
        = OpenNewQuery(VisitKind == u"1"_s ? u"select SF_ZY_GETYBJKMX_NUM(:YBJKID, :ITEM, :KIND) FHXX00 from dual"_sql
                                           : u"select SF_SF_GETYBJKMX_NUM(:YBJKID, :ITEM, :KIND) FHXX00 from dual"_sql,
            params);
    return query->IsEmpty() ? 0.0 : query->Fields(0).AsFloat();
}

QMap<QString, QString> TgtXYBJKPTManager::LogRow(const QString& key, bool fromView)
{
    QMap<QString, QString> row;
    // A blank key can match no exchange, so the query is saved and the caller gets an empty map.
    if (key.trimmed().isEmpty())
        return row;
    const bool inpatient = VisitKind == u"1"_s;
    const Sql sql = fromView ? (inpatient ? u"select * from VW_ZY_YBJKRZ where YBJKID = :YBJKID"_sql
                                          : u"select * from VW_SF_YBJKRZ where YBJKID = :YBJKID"_sql)
                             : (inpatient ? u"select * from ZY_YBJKRZ where YBJKID = :YBJKID"_sql
                                          : u"select * from SF_YBJKRZ where YBJKID = :YBJKID"_sql);
    auto query = OpenNewQuery(sql, {{u"YBJKID"_s, key.trimmed()}});
    if (query->IsEmpty())
        return row;
    // Lower-case names and trimmed values are what FirstOf and the direct lookups expect. Only the
    // first row is read.
    for (int i = 0; i < query->FieldCount(); ++i)
        row.insert(query->Fields(i).FieldName().toLower(), query->Fields(i).AsString().trimmed());
    return row;
}

QString TgtXYBJKPTManager::GetLogColumn(const QString& key, const QStringList& names, const QString& defaultValue)
{
    const QMap<QString, QString> row = LogRow(key, false);
    // A missing row gives an empty text and not the default; the default is for a row whose named
    // columns are all empty.
    if (row.isEmpty())
        return {};
    // At most the first three names are tried; further ones are ignored.
    const QString value = FirstOf(row, names.mid(0, 3));
    return value.isEmpty() ? defaultValue : value;
}

bool TgtXYBJKPTManager::IsOperatorLoggedInToday(const QString& operatorId)
{
    // An entry is the operator id and the server's date, as in "id_YYYYMMDD". Yesterday's entries
    // therefore stop matching without being deleted.
    const QString expected = operatorId + u'_' + GetServerDateText(u"YYYYMMDD"_s);
    // All 30 slots are searched and empty ones skipped, because RememberOperatorLogin fills them
    // as a ring and the position says nothing about the date.
    for (int slot = 0; slot < 30; ++slot) {
        const QString value = ReadLocalSet(u"YBJK_YHDL_OPID"_s + QString::number(slot));
        if (!value.isEmpty() && value.compare(expected, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Keeps the last 30 logins of the workstation in a ring, so several operators can share it on one
// day. The number of the slot used last is stored beside them.
void TgtXYBJKPTManager::RememberOperatorLogin(const QString& operatorId)
{
    const QString stored = ReadLocalSet(u"YBJK_YHDL_OPID_SEQ"_s).trimmed();
    int slot = 0;
    if (!stored.isEmpty()) {
        bool ok = false;
        slot = stored.toInt(&ok);
        // No stored number starts at slot 0, "5" leads to 6, "29" becomes 30 and wraps to 0, and
        // an unreadable number leads to 1.
        slot = ok ? slot + 1 : 1;
        if (slot >= 30 || slot < 0)
            slot = 0;
    }
    WriteLocalSet(u"YBJK_YHDL_OPID_SEQ"_s, QString::number(slot));
    WriteLocalSet(u"YBJK_YHDL_OPID"_s + QString::number(slot), operatorId + u'_' + GetServerDateText(u"YYYYMMDD"_s));
}

// Returns the result of the login alone; a failed sign-in afterwards is only reported.
int TgtXYBJKPTManager::OperatorLogin(bool force, const QString& businessType)
{
    AnswerBuffer a {}, b {}, c {}, d {};
    const int result = CallInsurance(
        kLogin, QString(), u"用户登录"_s, a, kCapacity, b, kCapacity, c, kCapacity, d, kCapacity, force, businessType);
    // Type "1" needs a sign-in after the login. With Debug "1" it is attempted even when the login
    // did not answer 0.
    if (businessType == u"1"_s && (result == 0 || debug_ == u"1"_s)) {
        // Neither forced nor announced: today's stored number is good enough, and the message
        // below stands in for SignIn's own.
        if (SignIn(false, false) != 0)
            ShowMsg(u"医保签到失败, 如有必要, 请手动签到！"_s);
    }
    return result;
}

// True means that a login was made or that this system is exempt. False covers a closed platform,
// a failed login and also the case where no login was needed, so it must not be read as a failure
// alone.
bool TgtXYBJKPTManager::EnsureOperatorLogin(bool force, const QString& loginKey)
{
    if (!PlatformOpen())
        return false;
    // The added commas make only whole codes match: in ",A1,A12," the code "A1" is found and "A"
    // is not.
    const QString listed = u","_s + noLoginSystems_ + u","_s;
    const bool skip = listed.contains(u","_s + CurSystemCode + u","_s);
    QString type = u"0"_s;
    if (TypeConfigured()) {
        type = DefaultBusinessType();
        // Login knows only "0" and "1" here, so any other configured default, such as "2", is
        // treated as "1".
        if (type != u"0"_s && type != u"1"_s)
            type = u"1"_s;
    }
    bool needed = force;
    // The database is asked only when the login is not forced and the platform has started. Any
    // answer but "0", an empty one included, asks for a login.
    if (!needed && PlatformStarted())
        needed = QueryFirstValueByParam(u"select SF_XT_XYBJKSFXYDL(:PKEY) SFXYDL from dual"_sql, u"PKEY"_s, loginKey)
            != u"0"_s;
    if (!needed)
        return false;
    // An exempt system answers true without contacting the platform, even when the login was
    // forced.
    return skip || OperatorLogin(force, type) == 0;
}

int TgtXYBJKPTManager::SignIn(bool force, bool showMessages)
{
    // An empty failure text tells CallSignStep to stay silent.
    const int result = CallSignStep(kSignIn, WorkstationRequest({}), u"医保用户签到"_s, force,
        showMessages ? u"医保签到失败，请联系信息科或技术支持人员！"_s : QString());
    if (result == 0 && showMessages)
        ShowMsg(u"医保签到成功！\r\n签到编号: "_s + SignNo + u"\r\n"_s + u"签到时间: "_s + SignTime);
    return result;
}

int TgtXYBJKPTManager::CallSignStep(
    const QString& functionCode, const QString& request, const QString& title, bool force, const QString& failed)
{
    // Local buffers keep a sign-in or sign-out from overwriting the member buffers that hold the
    // last business answer.
    AnswerBuffer a {}, b {}, c {}, d {};
    const int result = CallInsurance(
        functionCode, request, title, a, kCapacity, b, kCapacity, c, kCapacity, d, kCapacity, force, u"1"_s);
    // The third answer buffer supplies the detail text of the failure message.
    if (result != 0 && !failed.isEmpty())
        ShowMsgDetail(failed, BufferText(c));
    return result;
}

int TgtXYBJKPTManager::SignOut(bool showMessages)
{
    // The tags are built before the call, because a success clears SignNo and SignTime.
    QString stepTags;
    Tag(stepTags, u"SIGN_NO"_s, SignNo);
    Tag(stepTags, u"SIGN_TIME"_s, SignTime);
    const int result = CallSignStep(kSignOut, WorkstationRequest(stepTags), u"医保用户签退"_s, false,
        showMessages ? u"医保签退失败，请联系信息科或技术支持人员！"_s : QString());
    if (result == 0 && showMessages)
        ShowMsg(u"医保签退成功！\r\n签退时间: "_s + SignOutTime);
    return result;
}

QString TgtXYBJKPTManager::CommonHead(const QString& certType) const
{
    QString head;
    // A blank certificate type counts as "01", and that type also sends the three identity tags,
    // left empty.
    const QString bke284 = certType.trimmed().isEmpty() ? u"01"_s : certType;
    Tag(head, u"BKE284"_s, bke284);
    if (bke284 == u"01"_s) {
        Tag(head, u"AAZ500"_s, QString());
        Tag(head, u"AAC002"_s, QString());
        Tag(head, u"AAC003"_s, QString());
    }
    // Taken from the manager at this moment, so the sign-in must come before the head is built.
    Tag(head, u"SIGN_NO"_s, SignNo);
    Tag(head, u"SIGN_TIME"_s, SignTime);
    Tag(head, u"MAC"_s, CurMACAddress);
    Tag(head, u"IP"_s, CurIPAddress);
    // The certificate tags are sent only when known; RunInsuranceEPrescriptionStep or an earlier
    // answer supplies them.
    if (!CertType.isEmpty())
        Tag(head, u"MDTRT_CERT_TYPE"_s, CertType);
    if (!CertNo.isEmpty())
        Tag(head, u"MDTRT_CERT_NO"_s, CertNo);
    return head;
}

// Runs a business call with the manager's own buffers. The log key stays in a_ until the next
// business call, and the other three answers are copied to the LastAnswer fields.
int TgtXYBJKPTManager::Business(const QString& functionCode, const QString& businessType, const QString& tags)
{
    const int result = CallInsurance(functionCode, tags, ModuleTypeName, a_, kCapacity, b_, kCapacity, c_, kCapacity,
        d_, kCapacity, false, businessType);
    LastAnswerB = BufferText(b_);
    LastAnswerC = BufferText(c_);
    LastAnswerD = BufferText(d_);
    return result;
}

namespace {

QString VisitType(const TInsuranceVisit& visit)
{
    const QString type = Inner(visit.InXml, u"YBJKTYPE"_s);
    // A visit without a YBJKTYPE tag goes the general way, type "0".
    return type.isEmpty() ? u"0"_s : type;
}

QString Settled(const TInsuranceVisit& visit)
{
    const QString value = Inner(visit.InXml, u"sfyjs0"_s);
    // Only "1" and a capital "Y" count as settled; an absent or different value is sent as "N".
    return value == u"1"_s || value == u"Y"_s ? u"Y"_s : u"N"_s;
}

// The opening of a visit's request after its head (the common head for type "1"): the commit flag, the
// patient, the registration and the module.
QString VisitRequest(const QString& head, const TInsuranceVisit& visit, const QString& module)
{
    QString r = head;
    Tag(r, u"COMMIT"_s, visit.CommitFlag);
    Tag(r, u"BRID00"_s, Number(visit.PatientId));
    Tag(r, u"GHID00"_s, Number(visit.RegId));
    Tag(r, u"GHH000"_s, visit.RegNo.trimmed());
    Tag(r, u"MKLXMC"_s, module);
    return r;
}

// The settled flag and the visit's reading tags.
void AddVisitReadings(QString& r, const TInsuranceVisit& visit)
{
    Tag(r, u"SFYJS0"_s, Settled(visit));
    for (const QString& name : {u"JZDH00"_s, u"READDDLSH"_s, u"READYBJKID"_s, u"JHGNID"_s})
        Tag(r, name, Inner(visit.InXml, name));
}

} // namespace

// Registers the visit with the platform and hands back the registration number it gave. The common
// head with sign-in and certificate is sent for type "1" only.
int TgtXYBJKPTManager::RegisterOutpatientVisit(
    const TInsuranceVisit& visit, const QString& specialDiseaseNo, QString& newRegNo)
{
    const QString type = VisitType(visit);
    QString r = VisitRequest(type == u"1"_s ? CommonHead(visit.CertType) : QString(), visit, ModuleTypeName);
    Tag(r, u"TSBZBH"_s, specialDiseaseNo);
    if (!visit.CertType.isEmpty())
        Tag(r, u"BKE284"_s, visit.CertType);
    Tag(r, u"YBJKTYPE"_s, type);
    for (const QString& name : {u"YWLSH0"_s, u"GSDJH0"_s})
        Tag(r, name, Inner(visit.InXml, name));
    AddVisitReadings(r, visit);
    Tag(r, u"CXZBZ0"_s, CorrectionFlag ? u"1"_s : u"0"_s);
    const int result = Business(u"YBJK_MZDJ_0006"_s, type, r);
    // The number is read under the key still held in a_, so this must precede another business
    // call. On failure it is "0", a value InsurancePreCheckPrescription treats as not registered.
    newRegNo = result == 0 ? GetLogColumn(BufferText(a_), {u"mdtrt_id"_s, u"akc190"_s}, QString()) : u"0"_s;
    return result;
}

// Takes back a registration by its insurance number. The other ids come from the visit's InXml.
int TgtXYBJKPTManager::CancelOutpatientRegistration(const TInsuranceVisit& visit, const QString& insuranceRegNo)
{
    const QString type = VisitType(visit);
    QString r = VisitRequest(type == u"1"_s ? CommonHead(visit.CertType) : QString(), visit, ModuleTypeName);
    Tag(r, u"YBGHH0"_s, insuranceRegNo.trimmed());
    if (!visit.CertType.isEmpty())
        Tag(r, u"BKE284"_s, visit.CertType);
    for (const QString& name : {u"YWLSH0"_s, u"PSN_NO"_s, u"MDTRT_ID"_s, u"IPT_OTP_NO"_s, u"GSDJH0"_s})
        Tag(r, name, Inner(visit.InXml, name));
    AddVisitReadings(r, visit);
    Tag(r, u"CXZBZ0"_s, CorrectionFlag ? u"1"_s : u"0"_s);
    return Business(u"YBJK_MZDJ_0008"_s, type, r);
}

int TgtXYBJKPTManager::UploadOutpatientVisit(
    const TInsuranceVisit& visit, const QString& specialDiseaseNo, const QString& insuranceRegNo)
{
    const QString type = VisitType(visit);
    QString r = VisitRequest(type == u"1"_s ? CommonHead(visit.CertType) : QString(), visit, ModuleTypeName);
    Tag(r, u"TSBZBH"_s, specialDiseaseNo);
    Tag(r, u"BKE284"_s, visit.CertType);
    // The same registration number is sent under the local and the national tag name.
    Tag(r, u"YBGHH0"_s, insuranceRegNo);
    Tag(r, u"MDTRT_ID"_s, insuranceRegNo);
    Tag(r, u"YBJKTYPE"_s, type);
    Tag(r, u"YWLSH0"_s, Inner(visit.InXml, u"YWLSH0"_s));
    AddVisitReadings(r, visit);
    return Business(u"YBJK_MZZD_0001"_s, type, r);
}

namespace {

QString PrescriptionTags(const TInsuranceVisit& visit, bool withReason)
{
    QString r;
    Tag(r, u"COMMIT"_s, visit.CommitFlag);
    Tag(r, u"BRID00"_s, Number(visit.PatientId));
    Tag(r, u"GHID00"_s, Number(visit.RegId));
    if (!visit.CertType.isEmpty())
        Tag(r, u"BKE284"_s, visit.CertType);
    // Fixed to "1", because the prescription steps below are sent under that business type.
    Tag(r, u"YBJKTYPE"_s, u"1"_s);
    Tag(r, u"CFLSH0"_s, visit.PrescNo);
    // Only a revocation carries the reason.
    if (withReason)
        Tag(r, u"UNDOREA"_s, visit.UndoReason);
    for (const QString& name : {u"READDDLSH"_s, u"READYBJKID"_s, u"JHGNID"_s})
        Tag(r, name, Inner(visit.InXml, name));
    return r;
}

} // namespace

int TgtXYBJKPTManager::EPrescriptionPreCheck(const TInsuranceVisit& visit)
{
    return Business(u"gjybjk_7101"_s, u"1"_s, CommonHead(visit.CertType) + PrescriptionTags(visit, false));
}

int TgtXYBJKPTManager::EPrescriptionSign(const TInsuranceVisit& visit)
{
    return Business(u"gjybjk_7102"_s, u"1"_s, CommonHead(visit.CertType) + PrescriptionTags(visit, false));
}

int TgtXYBJKPTManager::EPrescriptionUpload(const TInsuranceVisit& visit)
{
    return Business(u"gjybjk_7103"_s, u"1"_s, CommonHead(visit.CertType) + PrescriptionTags(visit, false));
}

int TgtXYBJKPTManager::EPrescriptionRevoke(const TInsuranceVisit& visit)
{
    return Business(u"gjybjk_7104"_s, u"1"_s, CommonHead(visit.CertType) + PrescriptionTags(visit, true));
}

int TgtXYBJKPTManager::EPrescriptionQueryStatus(const TInsuranceVisit& visit)
{
    // On success CallInsurance puts the status codes and names in YBJKAnswers, where the caller
    // finds them.
    return Business(u"gjybjk_7107"_s, u"1"_s, CommonHead(visit.CertType) + PrescriptionTags(visit, false));
}

TgtXYBJKPTManager* InsurancePlatform()
{
    // Gives nullptr when no manager exists and also when the global one is of another class, so
    // callers must test the result.
    return dynamic_cast<TgtXYBJKPTManager*>(InsurancePlatformManager);
}

namespace {

TgtXYBJKPTManager* MakeManager()
{
    // A global manager of another class is deleted and replaced, which makes pointers to it kept
    // elsewhere invalid. The new one is for outpatients, kind "0".
    if (!InsurancePlatform()) {
        delete InsurancePlatformManager;
        InsurancePlatformManager = new TgtXYBJKPTManager(u"0"_s);
    }
    return InsurancePlatform();
}

// The entry checks and the manager every step needs; nullptr when the step must answer False.
TgtXYBJKPTManager* StepManager(const TInsuranceVisit& visit, bool showMessages)
{
    // A prescription step needs a patient, a registration and a prescription number; without them
    // nothing is sent and no message is shown.
    if (visit.PatientId <= 0 || visit.RegId <= 0 || visit.PrescNo.isEmpty())
        return nullptr;
    if (TgtXYBJKPTManager* manager = InsurancePlatform()) {
        // The sign-in is forced, so a number stored in LocalSet.ini is not reused here. It is
        // skipped when the manager already holds a number.
        if (manager->SignNo.trimmed().isEmpty() && manager->SignIn(true, true) != 0) {
            if (showMessages)
                ShowMsg(u"医保签到失败，请稍候再试！"_s);
            return nullptr;
        }
        return manager;
    }
    TgtXYBJKPTManager* manager = MakeManager();
    // The result is not used: false can simply mean that no login was needed, so the manager is
    // returned and the step's own answer decides.
    manager->EnsureOperatorLogin(false, QString());
    return manager;
}

// One step of the manager on the visit after the entry checks; true when it answered 0.
bool RunStep(const TInsuranceVisit& visit, bool showMessages, int (TgtXYBJKPTManager::*step)(const TInsuranceVisit&))
{
    // The checks run again for each step, so a manager that lost its number signs in once more
    // before the step is sent.
    TgtXYBJKPTManager* manager = StepManager(visit, showMessages);
    return manager && (manager->*step)(visit) == 0;
}

// Declared ahead so that the public function below can wrap the whole step in one transaction.
bool RunInsuranceEPrescriptionStep(
    const QString& step, const TInsuranceVisit& visit, QString& outXml, bool showMessages);

} // namespace

bool SignInInsurancePlatform()
{
    return KeptWhenDone([] { return MakeManager()->SignIn(true, true) == 0; });
}

bool ProcessInsuranceEPrescription(
    const QString& step, const TInsuranceVisit& visit, QString& outXml, bool showMessages)
{
    // One transaction covers the whole step. In step "2" a failed upload therefore drops the log
    // rows of the signing before it as well.
    return KeptWhenDone([&] { return RunInsuranceEPrescriptionStep(step, visit, outXml, showMessages); });
}

namespace {

bool RunInsuranceEPrescriptionStep(
    const QString& step, const TInsuranceVisit& visit, QString& outXml, bool showMessages)
{
    TgtXYBJKPTManager* manager = StepManager(visit, showMessages);
    if (!manager)
        return false;
    const QString certType = Inner(visit.InXml, u"mdtrt_cert_type"_s);
    // The certificate is set on the manager before any request is built, because CommonHead reads
    // it from there.
    if (!certType.isEmpty()) {
        manager->CertType = certType;
        manager->CertNo = Inner(visit.InXml, u"mdtrt_cert_no"_s);
    } else {
        // Without a certificate in the visit, type "02" is used and the number is cleared, so the
        // number of the previous patient is not sent.
        manager->CertType = u"02"_s;
        manager->CertNo.clear();
    }
    TInsuranceVisit inner = visit;
    // InXml is rebuilt with the type fixed to "1" and the three reading tags; other tags of the
    // caller's text are not passed on to the inner steps.
    inner.InXml = MakeTag(QString(), u"YBJKTYPE"_s, u"1"_s);
    for (const QString& name : {u"READDDLSH"_s, u"JHGNID"_s, u"READYBJKID"_s})
        inner.InXml = MakeTag(inner.InXml, name, Inner(visit.InXml, name));

    if (step == u"1"_s) {
        // Passes true, so sign-in failures are shown even when the caller asked for no messages.
        if (!InsurancePreCheckPrescription(inner, true))
            return false;
        if (showMessages)
            ShowMsg(u"医保电子处方预核验成功，确定后将调用电子处方签名及原件上传接口！"_s);
    } else if (step == u"2"_s) {
        // The upload runs only after the signing has succeeded, since || stops at the first
        // failure.
        if (!InsuranceSignPrescription(inner, true) || !InsuranceUploadPrescription(inner, true))
            return false;
        if (showMessages)
            ShowMsg(u"医保电子处方原件上传成功！\r\n处方流水号: "_s + visit.PrescNo);
    } else if (step == u"3"_s) {
        if (!InsuranceRevokePrescription(inner, showMessages))
            return false;
        if (showMessages)
            ShowMsg(u"医保电子撤销成功！\r\n处方流水号: "_s + visit.PrescNo + u"\r\n"_s + u"撤销原因: "_s
                + visit.UndoReason);
    } else if (step == u"4"_s) {
        if (!InsuranceQueryPrescriptionStatus(inner, showMessages))
            return false;
        if (showMessages)
            ShowMsg(u"医保电子处方取药结果查询成功！\r\n医保处方状态: "_s + YBJKAnswers.rxStasName + u"\r\n"_s
                + u"处方使用状态: "_s + YBJKAnswers.rxUsedStasName);
        // The four values are added to what outXml already holds; the other steps leave outXml
        // unchanged.
        outXml = MakeTag(outXml, u"RXSTASCODG"_s, YBJKAnswers.rxStasCodg);
        outXml = MakeTag(outXml, u"RXSTASNAME"_s, YBJKAnswers.rxStasName);
        outXml = MakeTag(outXml, u"RXUSEDSTASCODG"_s, YBJKAnswers.rxUsedStasCodg);
        outXml = MakeTag(outXml, u"RXUSEDSTASNAME"_s, YBJKAnswers.rxUsedStasName);
    }
    return true;
}

// The platform wrote the registration's rows in the module's transaction, beside the work the module had
// open: a failed registration drops them all ("rollback"). Inside a caller's write block nothing is undone
// here: the caller, answered the failure, leaves its block uncommitted and that rolls it all back.
void DropRegistrationWork()
{
    Transaction tx(HisDatabase());
    tx.Rollback(u"rollback"_sql);
}

} // namespace

// Makes sure the visit is registered with the insurance before the prescription is checked. An
// existing registration number goes straight to the check; otherwise the visit is registered and
// uploaded first.
bool InsurancePreCheckPrescription(const TInsuranceVisit& visit, bool showMessages)
{
    TgtXYBJKPTManager* manager = StepManager(visit, showMessages);
    if (!manager)
        return false;
    // The id is bound as text with two decimals, so 123 is sent as "123.00".
    auto registration = OpenNewQuery(u"select YBGHH0, TSBZBH from SF_BRXXB0 where GHID00 = :GHID00"_sql,
        {{u"GHID00"_s, QString::number(visit.RegId, 'f', 2)}});
    if (registration->IsEmpty()) {
        ShowMsg(u"病人挂号信息(挂号："_s + visit.RegNo + u")不存在！"_s);
        return false;
    }
    QString insuranceRegNo = registration->FieldByName(u"YBGHH0"_s).AsString().trimmed();
    QString specialDiseaseNo = registration->FieldByName(u"TSBZBH"_s).AsString();
    // An empty number and "0" both mean that the visit has no insurance registration yet.
    if (insuranceRegNo.isEmpty() || insuranceRegNo == u"0"_s) {
        // The registration's own disease number is preferred; the prescription is asked only when
        // that is empty.
        if (specialDiseaseNo.isEmpty())
            specialDiseaseNo = QueryFirstValueByParam(
                u"select max(TSBZBH) from YF_MZCF00 where CFLSH0 = :ACFLSH0"_sql, u"ACFLSH0"_s, visit.PrescNo);
        // On success insuranceRegNo holds the new number, which the upload and a possible
        // cancellation need.
        if (manager->RegisterOutpatientVisit(visit, specialDiseaseNo, insuranceRegNo) != 0) {
            DropRegistrationWork();
            return false;
        }
        if (manager->UploadOutpatientVisit(visit, specialDiseaseNo, insuranceRegNo) != 0) {
            // The rollback comes before the message, so no transaction stays open while the box
            // waits for the user. It undoes only database work; the registration held by the
            // platform has to be cancelled by the call below.
            DropRegistrationWork();
            ShowMsg(u"就诊信息上传失败，确定后将撤销医保挂号！"_s);
            // The number still in memory is used for the cancellation, and it is shown when that
            // fails so the user can cancel by hand.
            if (manager->CancelOutpatientRegistration(visit, insuranceRegNo) != 0)
                ShowMsg(u"撤销医保挂号失败，如有必要请手动撤销医保挂号！\r\n医保挂号号："_s + insuranceRegNo);
            return false;
        }
    }
    return manager->EPrescriptionPreCheck(visit) == 0;
}

bool InsuranceSignPrescription(const TInsuranceVisit& visit, bool showMessages)
{
    return RunStep(visit, showMessages, &TgtXYBJKPTManager::EPrescriptionSign);
}

bool InsuranceUploadPrescription(const TInsuranceVisit& visit, bool showMessages)
{
    return RunStep(visit, showMessages, &TgtXYBJKPTManager::EPrescriptionUpload);
}

bool InsuranceRevokePrescription(const TInsuranceVisit& visit, bool showMessages)
{
    return RunStep(visit, showMessages, &TgtXYBJKPTManager::EPrescriptionRevoke);
}

bool InsuranceQueryPrescriptionStatus(const TInsuranceVisit& visit, bool showMessages)
{
    return RunStep(visit, showMessages, &TgtXYBJKPTManager::EPrescriptionQueryStatus);
}
