#pragma once
// What a print preview shows, read back with a reader that is not the writer: the preview that `open` shows
// is printed to a PDF and closed (any other window it shows is closed unread), and pdftotext reads each page.
// One text per page, comparable (the text layer names some characters by their radical forms) and without
// blanks (it spaces words its own way).

#include <QApplication>
#include <QFile>
#include <QList>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <utility>

// A text without blanks, in NFKC and with the radical forms some fonts name for common characters taken
// back to the characters (NFKC leaves these radicals as they are).
inline QString ComparableText(const QString& text)
{
    static const QList<std::pair<char16_t, char16_t>> radicals {{0x2EC4, 0x897F}, {0x2EC5, 0x89C1}, {0x2EC9, 0x8D1D},
        {0x2ECB, 0x8F66}, {0x2ED3, 0x957F}, {0x2ED4, 0x95E8}, {0x2EDA, 0x9875}, {0x2EE2, 0x9A6C}, {0x2EE9, 0x9EC4},
        {0x2EEC, 0x9F50}, {0x3B35, 0x80F6}};
    QString shown = text.normalized(QString::NormalizationForm_KC);
    for (const auto& [radical, character] : radicals)
        shown.replace(QChar(radical), QChar(character));
    shown.remove(QRegularExpression(QStringLiteral("\\s")));
    return shown;
}

// The text of each page of a PDF, as pdftotext reads it line by line (a header's or footer's parts stay
// apart from the grid's cells beside them).
inline QStringList PdfPages(const QString& pdf)
{
    QStringList pages;
    for (int page = 1; QFile::exists(pdf); ++page) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                QString::number(page), pdf, QStringLiteral("-")});
        // Past the last page pdftotext refuses the range.
        if (!text.waitForFinished(60000) || text.exitCode() != 0)
            break;
        pages << ComparableText(QString::fromUtf8(text.readAllStandardOutput()));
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
    return ComparableText(text);
}
