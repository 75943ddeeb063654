/*
 * Turns a workbook into JSON-backed data that a test can query by cell address. ReadXlsx runs an
 * embedded Python script in a child process, which prints one JSON object about the first
 * worksheet, and unpacks that object into an XlsxContent. Text, Cell and Attr then look up the
 * stored objects without going back to the workbook.
 */
#pragma once
// Reads an .xlsx back with a reader that is not the writer (python3 openpyxl): every cell's value and
// format, the merged ranges, column widths and row heights.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

struct XlsxContent
{
    // A cell with neither value nor style has no entry; a styled but empty one has an entry whose
    // v is null.
    QJsonObject cells; // "B3" -> {v, h, vt, bold, size, font, wrap, fmt, l, r, t, b}
    QStringList merges; // "A1:D1"
    QJsonObject widths; // "A" -> characters
    QJsonObject heights; // "3" -> points
    QString error;

    QString Text(const QString& cell) const
    {
        // A missing cell or a null v ends as "". Numbers take QString::number's default six
        // significant digits, so 12.50 reads "12.5" and 1234567 reads "1.23457e+06".
        const QJsonValue v = cells.value(cell).toObject().value(QStringLiteral("v"));
        return v.isDouble() ? QString::number(v.toDouble()) : v.toString();
    }
    QJsonObject Cell(const QString& cell) const { return cells.value(cell).toObject(); }
    QString Attr(const QString& cell, const char* name) const
    {
        const QJsonValue v = Cell(cell).value(QString::fromLatin1(name));
        // QJsonValue::toString gives "" for anything but a string, so flags such as bold and
        // numbers such as size need their own conversion: a size of 11.0 reads "11".
        return v.isBool()  ? (v.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
            : v.isDouble() ? QString::number(v.toDouble())
                           : v.toString();
    }
};

inline XlsxContent ReadXlsx(const QString& fileName)
{
    // The workbook is loaded without data_only, so a formula cell yields its formula text, not a
    // computed result.
    static const char* script = R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
out = {"cells": {}, "merges": [str(m) for m in ws.merged_cells.ranges], "widths": {}, "heights": {}}
for row in ws.iter_rows():
    for c in row:
        if c.value is None and not c.has_style:
            continue
        b = c.border
        out["cells"][c.coordinate] = {
            "v": c.value if isinstance(c.value, (int, float)) or c.value is None else str(c.value),
            "h": c.alignment.horizontal or "", "vt": c.alignment.vertical or "",
            "wrap": bool(c.alignment.wrap_text), "bold": bool(c.font.b), "size": float(c.font.sz or 0),
            "font": c.font.name or "", "fmt": c.number_format,
            "l": b.left.style or "", "r": b.right.style or "", "t": b.top.style or "", "b": b.bottom.style or ""}
for k, d in ws.column_dimensions.items():
    if d.width:
        out["widths"][k] = d.width
for k, d in ws.row_dimensions.items():
    if d.height is not None:
        out["heights"][str(k)] = d.height
print(json.dumps(out, ensure_ascii=False))
)PY";
    XlsxContent content;
    QProcess python;
    // Debian's interpreter: the one its python3-openpyxl package is for.
    const QString interpreter = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                  : QStringLiteral("python3");
    // With -c, sys.argv[0] is "-c" itself, so the file name arrives as sys.argv[1]; no shell is
    // involved, so blanks in it need no quoting.
    python.start(interpreter, {QStringLiteral("-c"), QString::fromUtf8(script), fileName});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        content.error = QString::fromUtf8(python.readAllStandardError());
        return content;
    }
    const QJsonObject all = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    content.cells = all.value(QStringLiteral("cells")).toObject();
    for (const QJsonValue& m : all.value(QStringLiteral("merges")).toArray()) {
        content.merges << m.toString();
    }
    content.widths = all.value(QStringLiteral("widths")).toObject();
    content.heights = all.value(QStringLiteral("heights")).toObject();
    return content;
}
