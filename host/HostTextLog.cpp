#include "HostTextLog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>

HostTextLog::HostTextLog(const QString& path)
    : file_(path)
{
    file_.open(QIODevice::WriteOnly | QIODevice::Truncate);
    qApp->installEventFilter(this);
    // Texts a query fills in after the window showed (column titles, a status label) are read again.
    connect(&timer_, &QTimer::timeout, this, &HostTextLog::ScanShown);
    timer_.start(500);
}

HostTextLog::~HostTextLog()
{
    qApp->removeEventFilter(this);
}

bool HostTextLog::eventFilter(QObject* watched, QEvent* event)
{
    // A box may be answered within a moment: read as soon as it shows.
    if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
        QTimer::singleShot(0, this, &HostTextLog::ScanShown);
    return false;
}

void HostTextLog::ScanShown()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            Scan(top);
}

// A box's detail pane shows the server's whole text by design, for whoever supports the user: the module's error
// box's and the host's own box's.
static bool IsBoxDetail(const QWidget* top, const QWidget* w)
{
    if (w->objectName() == QLatin1String("cxmMsgDetail"))
        return true;
    const auto* box = qobject_cast<const QMessageBox*>(top);
    const auto* text = qobject_cast<const QTextEdit*>(w);
    return box && text && !box->detailedText().isEmpty() && text->toPlainText() == box->detailedText();
}

void HostTextLog::Scan(QWidget* top)
{
    Write(top, top->windowTitle());
    for (QWidget* w : top->findChildren<QWidget*>()) {
        // A dialog over the window is a window of its own, written under its own name.
        if (!w->isVisible() || w->window() != top)
            continue;
        if (IsBoxDetail(top, w))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w))
            Write(top, label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            Write(top, button->text());
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            Write(top, group->title());
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(w); memo && memo->isReadOnly())
            Write(top, memo->toPlainText());
        else if (auto* text = qobject_cast<QTextEdit*>(w); text && text->isReadOnly())
            Write(top, text->toPlainText());
        else if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                Write(top, tabs->tabText(i));
        else if (auto* header = qobject_cast<QHeaderView*>(w); header && header->model())
            for (int s = 0; s < header->count(); ++s)
                if (!header->isSectionHidden(s))
                    Write(top, header->model()->headerData(s, header->orientation()).toString());
    }
}

void HostTextLog::Write(const QWidget* top, const QString& text)
{
    const QString shown = text.trimmed();
    if (shown.isEmpty() || !file_.isOpen())
        return;
    QString line = QString::fromLatin1(top->metaObject()->className()) + QLatin1Char('\t') + shown;
    line.replace(QLatin1Char('\r'), QString()).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    if (written_.contains(line))
        return;
    written_.insert(line);
    file_.write((line + QLatin1Char('\n')).toUtf8());
    file_.flush();
}
