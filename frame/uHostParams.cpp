/*
 * Looks up configuration values in the host record, the dictionary table and the files beside the
 * host program, replacing missing ones with the caller's default. The GetHost...Value functions
 * work on a record passed in, while the shorter readers apply them to the current HostContext and
 * so depend on it being set. Ini reads resolve their path through HostFilePath, which builds on
 * HostProgramFolder; ini writes are only sent to the host as a message.
 */
#include "uHostParams.h"

#include "Database.h"
#include "uDLLDM.h"
#include "uFormHosting.h"
#include "uIniFile.h"
#include "uModuleGlobals.h"
#include "uTextRules.h"
#include "ufrmMessage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString HostText(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

namespace {

// The first entry whose name equals the trimmed key without regard to case (entry names as given).
bool FindParam(const THostParam* list, int32_t count, const QString& trimmedKey, QString& value)
{
    // value stays as the caller left it when nothing matches, so the callers clear it before the
    // first search.
    if (!list)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        if (SameTextAscii(HostText(list[i].Name), trimmedKey)) {
            value = HostText(list[i].Value);
            return true;
        }
    }
    return false;
}

// Empty means no override. The static is built on first use, so SetHostProgramFolder may be called
// at any time.
QString& HostFolderOverride()
{
    static QString folder;
    return folder;
}

QString WithSlash(QString folder)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

} // namespace

// The fallback list is searched when the first list lacks the key and also when it holds the key
// with an empty value: "" in SysParams and "5" in the fallback gives "5". A value of blanks is not
// empty and stops the search.
void GetHostParamValue(const THostParamSet* paramSet, const QString& name, const QString& defaultValue, QString& value)
{
    value.clear();
    const QString key = TrimText(name);
    if (paramSet) {
        FindParam(paramSet->SysParams, paramSet->SysParamCount, key, value);
        if (value.isEmpty())
            FindParam(paramSet->SysParamsFallback, paramSet->SysParamFallbackCount, key, value);
    }
    if (value.isEmpty())
        value = defaultValue;
}

// The operator's parameters have one list only, so an empty or missing entry goes straight to the
// default.
void GetHostParamValue2(const THostParamSet* paramSet, const QString& name, const QString& defaultValue, QString& value)
{
    value.clear();
    if (paramSet)
        FindParam(paramSet->UserParams, paramSet->UserParamCount, TrimText(name), value);
    if (value.isEmpty())
        value = defaultValue;
}

namespace {

// A parameter of the host's set read by get; the default without a host.
QString HostParam(const QString& name, const QString& defaultValue,
    void (*get)(const THostParamSet*, const QString&, const QString&, QString&))
{
    // Preset because get is not called without a host record; get itself copes with Params being
    // null.
    QString result = defaultValue;
    if (!HostContext)
        return result;
    get(HostContext->Params, name, defaultValue, result);
    return result;
}

} // namespace

QString GetSysParam(const QString& name, const QString& defaultValue)
{
    return HostParam(name, defaultValue, &GetHostParamValue);
}

QString GetUserParam(const QString& name, const QString& defaultValue)
{
    return HostParam(name, defaultValue, &GetHostParamValue2);
}

// An aggregate without GROUP BY returns one row even when no dictionary entry matches, so an empty
// dictionary arrives as a null MC0000 and not as an empty result. The statement sets no order for
// the joined values.
QString GetDictValueList(const QString& dictName)
{
    // A database error shows the data module's query error box and ends the caller's step.
    const auto query = OpenNewQuery(
        u"select to_char(wm_concat(MC0000)) MC0000 from BM_TYZD00 where YXBZ00= '1' and ZDMC00 = :ZDMC00 "_sql,
        {{u"ZDMC00"_s, TrimText(dictName)}});
    return query->IsEmpty() ? QString() : TrimText(query->FieldByName(u"MC0000"_s).AsString());
}

QString GetDictValue(const QString& dictName, const QString& code, const QString& defaultValue)
{
    QString result = defaultValue;
    const auto query
        = OpenNewQuery(u"select BH0000,MC0000 from BM_TYZD00 where ZDMC00 = :ZDMC00 and BH0000 = :BH0000"_sql,
            {{u"ZDMC00"_s, TrimText(dictName)}, {u"BH0000"_s, TrimText(code)}});
    if (!query->IsEmpty())
        result = TrimText(query->FieldByName(u"MC0000"_s).AsString());
    // Reached with an empty result after a blank MC0000 or an empty default. With the default " x
    // ", no row returns " x " untouched, while a row with a blank value returns "x".
    if (result.isEmpty() && !TrimText(defaultValue).isEmpty())
        result = TrimText(defaultValue);
    return result;
}

// The result points into the host's own array, so it must not be freed or kept beyond the life of
// the host record. A blank key finds nothing, but a blank section is compared like any other.
const THostSettingItem* FindHostSetting(const THostContext* context, const QString& section, const QString& key)
{
    if (!context || TrimText(key).isEmpty() || !context->Settings)
        return nullptr;
    for (int32_t i = 0; i < context->SettingCount; ++i) {
        const THostSettingItem& item = context->Settings[i];
        if (SameTextAscii(HostText(item.Key), key) && SameTextAscii(HostText(item.Section), section))
            return &item;
    }
    return nullptr;
}

void GetHostSettingValue(const THostContext* context, const QString& section, const QString& key, QVariant& value)
{
    if (const THostSettingItem* item = FindHostSetting(context, section, key))
        value = HostText(item->Value);
    else
        value = 0;
}

void GetHostSetting(const QString& section, const QString& key, QVariant& value)
{
    if (HostContext)
        GetHostSettingValue(HostContext, section, key, value);
}

QString GetHostSettingText(const QString& section, const QString& key)
{
    // This empty text survives when there is no host record. A missing setting overwrites it with
    // the integer 0, which toString turns into "0"; callers can tell the two cases apart.
    QVariant value = QString();
    GetHostSetting(section, key, value);
    return value.toString();
}

QString HostProgramFolder()
{
    // The override wins over the environment variable, which is read again on each call. The last
    // resort is the folder of the running executable, not that of this library.
    if (!HostFolderOverride().isEmpty())
        return HostFolderOverride();
    const QString fromEnvironment = qEnvironmentVariable("YF_HOST_DIR");
    if (!fromEnvironment.isEmpty())
        return WithSlash(fromEnvironment);
    return WithSlash(QCoreApplication::applicationDirPath());
}

void SetHostProgramFolder(const QString& folder)
{
    HostFolderOverride() = folder.isEmpty() ? QString() : WithSlash(folder);
}

QString HostFilePath(const QString& fileName)
{
    const QString folder = HostProgramFolder();
    const QString exact = folder + fileName;
    // An exact hit saves listing the folder. The scan below matters on file systems that
    // distinguish letter case, where "login.ini" would not open "Login.ini".
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& entry : entries) {
        if (SameTextAscii(entry, fileName))
            return folder + entry;
    }
    // Still a full path, so ReadExeIni can name the file it looked for.
    return exact;
}

QString ReadExeIni(const QString& iniFile, const QString& section, const QString& key, const QString& defaultValue)
{
    const QString path = HostFilePath(iniFile);
    if (!QFileInfo::exists(path)) {
        ShowMsg(u"找不到"_s + path + u" 文件"_s);
        return defaultValue;
    }
    return TIniFile(path).ReadString(section, key, defaultValue);
}

void WriteHostIniValue(
    const QString& iniFile, const QString& section, const QString& key, const QString& value, bool flag)
{
    if (!HostHasMainForm())
        return;
    SendCopyDataText(u"SETMYPARAMVALUE@"_s + iniFile + u',' + section + u',' + key + u',' + value + u','
        + (flag ? u"-1"_s : u"0"_s));
}
