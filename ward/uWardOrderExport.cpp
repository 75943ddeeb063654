/*
 * Hands the orders of a dispensed slip to two devices, one through a granule export call per order
 * and one through text files in a folder. Both start from the same sorted list of order and
 * extraction pairs, but they treat failure differently. The granule export logs an exception and
 * returns normally, while the file export shows file errors and returns false, and lets a database
 * exception pass to its caller. File contents are built completely in memory before the first one
 * is written.
 */
#include "uWardOrderExport.h"

#include "Database.h"
#include "GbkText.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uInterfaceFolder.h"
#include "uLogFile.h"
#include "uModuleGlobals.h"
#include "uWardStatements.h"
#include "uYFPubFunction.h"
#include "ufrmMessage.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The slip's orders and extractions, as the granule export and the order files walk them.
std::unique_ptr<Query> SlipOrders(const QString& slipNo)
{
    // A request line exists per drug, so DISTINCT reduces an order with three drugs in one
    // extraction to a single row and a single export.
    return OpenRows(u" SELECT DISTINCT YZID00,TQDJH0 "
                    " FROM YF_YZYPSQ Q "
                    " WHERE Q.CKDH00=:CKDH00"
                    " ORDER BY YZID00,TQDJH0"_sql,
        {{u"CKDH00"_s, slipNo}});
}

QString ErrorText(const std::exception& e)
{
    // A database error carries its text as a QString of its own; other exceptions offer only
    // what(), read as UTF-8.
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return db->Message();
    return QString::fromUtf8(e.what());
}

} // namespace

bool& WardDispensingSucceeded()
{
    // A single flag shared by all callers; the returned reference lets them set it as well as read
    // it.
    static bool succeeded = false;
    return succeeded;
}

bool CheckWardOrderFolder()
{
    return CheckInterfaceDirectory(WardOrderRxDir, true);
}

void ExportSlipGranulePrescriptions(const QString& slipNo)
{
    if (!GranuleLinkOn || slipNo.isEmpty())
        return;
    // Declared outside the try so the log can name the pair being exported. It is still empty when
    // the list query itself fails. The try encloses the whole loop, so the first failure also ends
    // the export of the remaining orders.
    QString order;
    try {
        auto orders = SlipOrders(slipNo);
        for (; !orders->Eof(); orders->Next()) {
            order = orders->FieldByName(u"YZID00"_s).AsString() + u","_s + orders->FieldByName(u"TQDJH0"_s).AsString();
            ExportGranulePrescription(
                orders->FieldByName(u"YZID00"_s).AsString(), orders->FieldByName(u"TQDJH0"_s).AsString());
        }
    } catch (const std::exception& e) {
        WriteLog(u"全成分颗粒处方导出失败 领药单"_s + slipNo + u" 医嘱"_s + order + u"："_s + ErrorText(e));
    }
}

QList<TWardOrderFile> WardOrderFiles(const QString& slipNo, const QString& currentYear)
{
    QList<TWardOrderFile> files;
    auto orders = SlipOrders(slipNo);
    for (; !orders->Eof(); orders->Next()) {
        const QString order = orders->FieldByName(u"YZID00"_s).AsString();
        const QString extraction = orders->FieldByName(u"TQDJH0"_s).AsString();
        // FYRQ00 holds 'YYYYMMDD'.
        auto head = OpenRows(
            u" SELECT DISTINCT TQDJH0,YZID00,to_char(to_date(FYRQ00,'YYYYMMDD'),'YYYY-MM-DD') FYRQ00,"
            "N.BMMC00 DQKS00,A.BMMC00 BQBMMC,CH0000,Q.ZYH000,Q.BRXM00,ZWXM00,ZYTS00 TS0000,Q.BZ0000,X.XB0000,"
            "SUBSTR(TRIM(X.CSRQ00),1,4) CSRQ00,YPYFMC "
            " FROM YF_YZYPSQ Q,BM_YGBM00 M,BM_BMBM00 N,BM_BMBM00 A,BM_YD0000 D,ZY_BRXXB0 X "
            " WHERE Q.YSGZH0=M.YGBH00 "
            " AND   Q.DQKS00=N.BMBH00 "
            " AND   Q.BQBMBH=A.BMBH00 "
            " AND   Q.YPNM00=D.YPNM00 "
            " AND   Q.ZYID00=X.ZYID00 "
            " AND   Q.YZID00=:YZID00"
            " AND   Q.CKDH00=:CKDH00"
            " AND JKBH00 IS NOT NULL"
            " ORDER BY TQDJH0,YPYFMC"_sql,
            {{u"YZID00"_s, order}, {u"CKDH00"_s, slipNo}});
        if (head->Eof())
            break;
        auto field = [&head](const QString& name) { return head->FieldByName(name).AsString(); };
        bool yearOk = false, birthOk = false;
        // The age is a plain difference of years, whatever the birthday: 2020 and 1950 give 70. If
        // either year is not a number, the age line is left blank.
        const int year = currentYear.left(4).toInt(&yearOk);
        const int birthYear = field(u"CSRQ00"_s).toInt(&birthOk);
        // The reader can tell these values apart only by position, so unknown ones stay as blank
        // lines. There are fifteen header lines before the first drug.
        QStringList lines {order + field(u"TQDJH0"_s), field(u"FYRQ00"_s), field(u"DQKS00"_s), field(u"CH0000"_s),
            field(u"ZYH000"_s), field(u"BRXM00"_s), field(u"ZWXM00"_s), u"2"_s, field(u"TS0000"_s), field(u"YPYFMC"_s),
            QString(), field(u"BZ0000"_s), field(u"XB0000"_s),
            yearOk && birthOk ? QString::number(year - birthYear) : QString(), field(u"BQBMMC"_s)};
        // Every line of the order and extraction with an interface code, not only those of the slip.
        auto drugs = OpenRows(u" select D.YPMC00,JKBH00,CSL000 MRSL00"
                              " FROM YF_YZYPSQ Q,BM_YD0000 D "
                              " where Q.YZID00=:YZID00"
                              " AND   Q.TQDJH0=:TQDJH0"
                              " AND   Q.YPNM00=D.YPNM00 "
                              " AND D.JKBH00 IS NOT NULL"
                              " ORDER BY Q.YPQLPC"_sql,
            {{u"YZID00"_s, order}, {u"TQDJH0"_s, extraction}});
        // Each drug adds five lines, the last two blank, so a file with two drugs has 15 + 10 = 25
        // lines.
        for (; !drugs->Eof(); drugs->Next())
            lines << drugs->FieldByName(u"JKBH00"_s).AsString() << drugs->FieldByName(u"YPMC00"_s).AsString()
                  << drugs->FieldByName(u"MRSL00"_s).AsString() << QString() << QString();
        // The join puts CR LF between lines only; the one appended ends the last line.
        files.append({field(u"ZYH000"_s) + order + extraction + field(u"FYRQ00"_s) + u".TXT"_s,
            ToGbk(lines.join(u"\r\n"_s) + u"\r\n"_s)});
    }
    return files;
}

bool ExportSlipOrderFiles(const QString& slipNo, const QString& currentYear)
{
    if (slipNo.isEmpty())
        return true;
    const QString folder = WardOrderRxDir;
    // The list is built once, before the loop body runs, so a database error leaves no file of
    // this run behind. Files already copied stay in place when a later one fails.
    for (const TWardOrderFile& file : WardOrderFiles(slipNo, currentYear)) {
        const QString target = QDir(folder).filePath(file.Name);
        // The name is put together from stored values, so it is checked before any file is opened
        // under it.
        if (!IsSafeInterfaceFileName(file.Name)) {
            ShowError(u"接口文件名无效: "_s + file.Name);
            return false;
        }
        // Written aside first, then copied in whole: the machine never reads half a file, and a failed
        // copy leaves none.
        QTemporaryDir aside;
        QFile local(aside.filePath(file.Name));
        // The directory is declared before the file, so the file is closed before the directory is
        // removed, on the early returns too. Comparing the byte count catches a short write.
        if (!aside.isValid() || !local.open(QIODevice::WriteOnly) || local.write(file.Bytes) != file.Bytes.size()) {
            ShowError(u"无法写入接口文件"_s + local.fileName());
            return false;
        }
        // Closing flushes the buffered bytes; the file is then reopened to be read from its start.
        local.close();
        QSaveFile copy(target);
        // The order matters: the folder must exist before QSaveFile can open its temporary file
        // there. The target is replaced only by commit, so a failure before it leaves an earlier
        // file of that name as it was.
        if (!QDir().mkpath(folder) || !local.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly)
            || copy.write(local.readAll()) != file.Bytes.size() || !copy.commit()) {
            ShowError(u"无法写入接口文件"_s + target);
            return false;
        }
        local.close();
        local.remove();
    }
    return true;
}
