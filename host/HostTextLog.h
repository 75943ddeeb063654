#pragma once
// For a run without a person that looks for raw texts (--text-log): every text the windows show a person (a
// window's title, labels, buttons, a box's message, group and tab titles, column titles), a line the first time
// it shows in a window: the window's class TAB the text, line breaks written as \n. Each line is written at
// once, so the file holds what was shown up to a crash.

#include <QFile>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

class QWidget;

class HostTextLog : public QObject
{
public:
    explicit HostTextLog(const QString& path);
    ~HostTextLog() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ScanShown();
    void Scan(QWidget* top);
    void Write(const QWidget* top, const QString& text);

    QFile file_;
    QSet<QString> written_;
    QTimer timer_;
};
