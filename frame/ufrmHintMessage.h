#pragma once
// A short note that closes itself after a given time (or by its OK button or Esc).

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;
class QTimer;

class TfrmHintMessage : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmHintMessage(QWidget* parent = nullptr);

    // Asks through the prompt service (a Hint request).
    static void ShowHintMessage(const QString& text, int intervalMs, bool showConfirm);
    // Shows the window itself, modally, until the first timer tick, OK or Esc.
    static void Execute(const QString& text, int intervalMs, bool showConfirm);

    QPlainTextEdit* cxmMsgContent;
    QWidget* pnlConfirm;
    QPushButton* cxbtnOK;
    QTimer* tmrAutoClose;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

void ShowAutoCloseHint(const QString& text, int intervalMs, bool showConfirm);
