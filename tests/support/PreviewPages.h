#pragma once
// What a print preview shows, read back with a reader that is not the writer: the preview that `open` shows
// is printed to a PDF and closed (any other window it shows is closed unread), and pdftotext reads each page. One text per page, in NFKC (the text layer
// names some characters by their radical forms) and without blanks (it spaces words its own way).

#include <QApplication>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

// The text of each page of a PDF, as pdftotext reads it.
inline QStringList PdfPages(const QString& pdf)
{
    QStringList pages;
    for (int page = 1; QFile::exists(pdf); ++page) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), pdf,
                QStringLiteral("-")});
        // Past the last page pdftotext refuses the range.
        if (!text.waitForFinished(60000) || text.exitCode() != 0)
            break;
        QString content = QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
        content.remove(QRegularExpression(QStringLiteral("\\s")));
        pages << content;
    }
    return pages;
}

inline QStringList PreviewPages(const std::function<void()>& open)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    bool shown = false;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
        if (!preview) {
            // Another window instead of the preview: closed, and no pages.
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else if (modal)
                modal->close();
            return;
        }
        shown = true;
        preview->printer()->setOutputFormat(QPrinter::PdfFormat);
        preview->printer()->setOutputFileName(pdf);
        if (auto* widget = preview->findChild<QPrintPreviewWidget*>())
            widget->print();
        preview->reject();
    });
    open();
    return shown ? PdfPages(pdf) : QStringList {};
}

// A text as the pages above give it, to compare with.
inline QString PreviewText(const QString& text)
{
    QString shown = text.normalized(QString::NormalizationForm_KC);
    shown.remove(QRegularExpression(QStringLiteral("\\s")));
    return shown;
}
