#pragma once
// For checks without a person (--window-log): every window the module shows and the page of each action,
// measured against the screen they are on and the room their controls need, one line each in a file. A
// modal window nobody will answer (a run without a script) is measured and then closed, so the run goes on.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

class QWidget;

// What is wrong with how a window or page shows its controls, a text a fault: the window outside the area,
// smaller than its layout needs, a form that scrolls, a control cut by what holds it, a caption cut short.
// area: where the top may lie (the screen's free area), in global coordinates; empty for a page, which lies
// where its host put it.
QStringList LayoutFaults(QWidget* top, const QRect& area);

class HostWindowLog : public QObject
{
public:
    // mainWindow: the host's own window, not logged among the module's; closeModals: a modal window is closed
    // once measured.
    HostWindowLog(const QString& path, QWidget* mainWindow, bool closeModals);
    ~HostWindowLog() override;

    // The action whose windows follow.
    void Step(const QString& action);
    // Measures the page given and every window of the module shown now that was not measured yet.
    void Checkpoint(QWidget* page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Measure(QWidget* widget, const QString& kind);
    void Write(const QString& line);

    QString path_;
    QPointer<QWidget> main_;
    bool closeModals_ = false;
    QString action_;
    QSet<QWidget*> measured_;
};
