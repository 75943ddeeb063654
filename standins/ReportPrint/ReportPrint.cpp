// Stand-in report-file print library. Every request is logged (library, report, the exact "|"-text and
// the mode read from the report's own field). For modes "P" and "V" it writes a PDF listing the report's
// fields and the rows its key names, read through the module's session: report 26 of the pharmacy
// library with "P" writes <originals folder>/<CFLSH0>.PDF (login.ini [YF] LZCFPDFML, default
// <host folder>/流转处方PDF), any other request
// <YF_STANDIN_DIR>/<library>_<report>_<n>.pdf. The designer (mode "D") has no counterpart here: the
// request is logged and answered true, nothing is shown.
// Scenario (<library>.json): "result": the answer (default true).

#include "ReportPrint.h"
#include "StandinSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <dlfcn.h>

namespace {

const QString kName = QStringLiteral(YF_REPORT_LIBRARY);
const bool kPharmacyLibrary = kName == QStringLiteral("DLL_YF_PRNT");

enum class Rows { None, OutpatientRx, WardSheet, StockOut, StockIn };

struct ReportShape
{
    int modeField; // index of the mode among the fields
    int keyField; // index of the key naming the rows, -1 for none
    Rows rows;
};

ReportShape Shape(int reportNo)
{
    if (!kPharmacyLibrary) {
        switch (reportNo) {
        case 1:
        case 3:
        case 4:
        case 6:
        case 8:
        case 11:
        case 14:
            return {0, 1, Rows::OutpatientRx};
        default:
            return {0, -1, Rows::None};
        }
    }
    switch (reportNo) {
    case 6:
    case 7:
        return {3, 2, Rows::WardSheet};
    case 12:
    case 14:
    case 16:
    case 17:
    case 20:
    case 27:
    case 29:
        return {1, 0, Rows::WardSheet};
    case 15:
        return {1, 0, Rows::StockOut};
    case 24:
        return {0, 1, Rows::StockIn};
    case 26:
        return {1, 0, Rows::OutpatientRx};
    case 4:
    case 8:
    case 9:
    case 18:
        return {1, -1, Rows::None};
    default:
        return {0, -1, Rows::None};
    }
}

const char* RowsSql(Rows rows)
{
    switch (rows) {
    case Rows::OutpatientRx:
        return "select YPMC00, YPGG00, YPZSL0, CFDW00 from YF_MZCFMX where CFLSH0 = :KEY order by CFID00";
    case Rows::WardSheet:
        return "select BRXM00, YPMC00, YPGG00, YPZSL0, QLDW00 from YF_YZYPSQ where CKDH00 = :KEY order by YPQLPC";
    case Rows::StockOut:
        return "select YPMC00, YPGG00, CKSL00, CKDW00 from YF_YPCKMX where CKDH00 = :KEY order by YPCKPC";
    case Rows::StockIn:
        return "select YPMC00, YPGG00, RKSL00, RKDW00 from YF_YPRKMX where RKDH00 = :KEY order by YPRKPC";
    case Rows::None:
        break;
    }
    return nullptr;
}

void CollectRow(void* sink, const char* const* columns, int32_t columnCount)
{
    QStringList line;
    for (int32_t i = 0; i < columnCount; ++i)
        line << QString::fromUtf8(columns[i]);
    static_cast<QStringList*>(sink)->append(line.join(QStringLiteral("  ")));
}

// The folder this library was loaded from: the host program's folder.
QString OwnFolder()
{
    Dl_info info {};
    if (!dladdr(reinterpret_cast<void*>(&OwnFolder), &info) || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

// A file name made from a key: no folder parts, no "..".
bool PlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QStringLiteral(".."))
        && name != QStringLiteral(".");
}

// The folder of the prescription originals, as the module takes it: login.ini [YF] LZCFPDFML beside the
// host program (a folder below it unless absolute), default 流转处方PDF.
QString OriginalsFolder()
{
    const QString folder = OwnFolder();
    QString value;
    const QStringList inis = QDir(folder).entryList({QStringLiteral("login.ini")}, QDir::Files | QDir::CaseSensitive);
    const QStringList anyCase
        = QDir(folder).entryList({QStringLiteral("[Ll][Oo][Gg][Ii][Nn].[Ii][Nn][Ii]")}, QDir::Files);
    QFile ini(QDir(folder).filePath(inis.isEmpty() ? anyCase.value(0) : inis.first()));
    if (!ini.fileName().endsWith(u'/') && ini.open(QIODevice::ReadOnly)) {
        QString section;
        for (const QString& raw : QString::fromUtf8(ini.readAll()).split(u'\n')) {
            const QString line = raw.trimmed();
            if (line.startsWith(u'[') && line.endsWith(u']'))
                section = line.mid(1, line.size() - 2).trimmed();
            else if (section.compare(QStringLiteral("YF"), Qt::CaseInsensitive) == 0 && line.contains(u'=')
                && line.section(u'=', 0, 0).trimmed().compare(QStringLiteral("LZCFPDFML"), Qt::CaseInsensitive) == 0)
                value = line.section(u'=', 1).trimmed();
        }
    }
    if (value.isEmpty())
        value = QStringLiteral("流转处方PDF");
    return QDir::cleanPath(QDir::isAbsolutePath(value) ? value : folder + u'/' + value);
}

QString PdfPath(int reportNo, const QString& mode, const QString& key, QString& refused)
{
    if (kPharmacyLibrary && reportNo == 26 && mode == QStringLiteral("P")) {
        if (!PlainFileName(key)) {
            refused = QStringLiteral("prescription number is no plain file name");
            return {};
        }
        const QString folder = OriginalsFolder();
        QDir().mkpath(folder);
        return folder + u'/' + key + QStringLiteral(".PDF");
    }
    QString dir = qEnvironmentVariable("YF_STANDIN_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("yf-reports"));
    QDir().mkpath(dir);
    for (int n = 1;; ++n) {
        const QString path = QDir(dir).filePath(QStringLiteral("%1_%2_%3.pdf").arg(kName).arg(reportNo).arg(n));
        if (!QFileInfo::exists(path))
            return path;
    }
}

bool WritePdf(const QString& path, int reportNo, const QStringList& fields, const QStringList& rows)
{
    if (!qGuiApp)
        return false;
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    writer.setTitle(QStringLiteral("%1 报表%2").arg(kName).arg(reportNo));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    // Qt's font cache keeps the family name after this library is unloaded: a heap copy, not a literal.
    QFont font(QString::fromUtf8("Noto Sans CJK SC"));
    font.setPointSize(11);
    painter.setFont(font);
    const int lineHeight = painter.fontMetrics().height() * 3 / 2;
    const int left = 150;
    int top = 200;
    auto line = [&](const QString& text) {
        if (top + lineHeight > writer.height()) {
            writer.newPage();
            top = 200;
        }
        painter.drawText(left, top, text);
        top += lineHeight;
    };
    line(QStringLiteral("%1  报表 %2").arg(kName).arg(reportNo));
    for (int i = 0; i < fields.size(); ++i)
        line(QStringLiteral("参数%1：%2").arg(i + 1).arg(fields[i]));
    if (!rows.isEmpty()) {
        line(QString());
        line(QStringLiteral("明细（%1行）").arg(rows.size()));
        for (const QString& row : rows)
            line(row);
    }
    return painter.end();
}

} // namespace

YF_STANDIN_EXPORT uint8_t ShowFR3PrintModalForm(
    intptr_t application, YfDbSession* session, intptr_t hostValue, uint8_t reportNo, const char* params)
{
    const QString text = params ? QString::fromUtf8(params) : QString();
    const QStringList fields = text.split(u'|');
    const ReportShape shape = Shape(reportNo);
    const QString mode = shape.modeField < fields.size() ? fields[shape.modeField] : QString();
    QJsonObject call {{QStringLiteral("library"), kName}, {QStringLiteral("report"), int(reportNo)},
        {QStringLiteral("params"), text}, {QStringLiteral("nullParams"), params == nullptr},
        {QStringLiteral("mode"), mode}, {QStringLiteral("application"), application != 0},
        {QStringLiteral("session"), session != nullptr}, {QStringLiteral("hostValue"), double(hostValue)}};

    if (mode == QStringLiteral("P") || mode == QStringLiteral("V")) {
        QString key = shape.keyField >= 0 && shape.keyField < fields.size() ? fields[shape.keyField] : QString();
        key.remove(u'\'');
        QStringList rows;
        if (const char* sql = RowsSql(shape.rows); sql && session && session->query && !key.isEmpty()) {
            const QByteArray keyBytes = key.toUtf8();
            const char* names[] = {"KEY"};
            const char* values[] = {keyBytes.constData()};
            char error[512] = {};
            if (session->query(session->context, sql, names, values, 1, &CollectRow, &rows, error, sizeof error) < 0)
                call.insert(QStringLiteral("error"), QString::fromUtf8(error));
        }
        QString refused;
        const QString path = PdfPath(reportNo, mode, key, refused);
        if (!refused.isEmpty())
            call.insert(QStringLiteral("refused"), refused);
        else if (WritePdf(path, reportNo, fields, rows))
            call.insert(QStringLiteral("pdf"), path);
        call.insert(QStringLiteral("rows"), rows.size());
    }
    const bool result = StandinScenario(kName).value(QStringLiteral("result")).toBool(true);
    call.insert(QStringLiteral("result"), result);
    RecordStandinCall(kName, call);
    return result ? 1 : 0;
}
