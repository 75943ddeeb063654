/*
 * Vets a file name built from data, and proves that the interface folder takes files by creating
 * and deleting a small one, but only when the setting and the drug query both call for a folder.
 */
#include "uInterfaceFolder.h"

#include "uDLLDM.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "ufrmMessage.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

bool IsSafeInterfaceFileName(const QString& fileName)
{
    return !fileName.isEmpty() && !fileName.contains(u'/') && !fileName.contains(u'\\') && !fileName.contains(u".."_s)
        && !fileName.contains(QChar(0));
}

bool CheckInterfaceDirectory(const QString& folder, bool makeFolder)
{
    if (GetSysParam(u"YK_QYNBFJK"_s, u"N"_s) != u"Y"_s)
        return true;
    const QString count = QueryFirstValue(u" select COUNT(*) from dual where exists (select 1 from yf_ypkcxx X,"
                                          "bm_yd0000 D where X.ypnm00= D.ypnm00"
                                          " and jkbh00  is  not null AND YFBMBH=:YFBMBH)"_sql,
        {{u"YFBMBH"_s, PharmacyDeptNo}});
    // An empty answer converts to 0 like a true zero count, so both pass without touching the
    // disk.
    if (count.toInt() < 1)
        return true;
    if (folder.trimmed().isEmpty() || folder == u"0"_s) {
        ShowError(u"接口文件路径不存在!"_s);
        return false;
    }
    // A folder that cannot be made fails the probe below.
    if (makeFolder)
        QDir().mkpath(folder);
    // Opening for writing is the actual test; a Temp.TXT already in the folder is truncated and
    // then removed.
    QFile probe(QDir(folder).filePath(u"Temp.TXT"_s));
    if (!probe.open(QIODevice::WriteOnly)) {
        ShowError(u"无法连接服务器!"_s);
        return false;
    }
    probe.close();
    probe.remove();
    return true;
}
