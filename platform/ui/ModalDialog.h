#pragma once
// Base of the module's modal dialogs: keys are seen by the dialog before its controls (key preview),
// Enter moves the focus to the next control (a focused button is pressed instead), Esc cancels. The
// modal results are numbered as the workstation's: OK 1, Cancel 2, Yes 6, No 7.

#include <QDialog>

class QAbstractButton;
class QBoxLayout;
class QKeyEvent;

namespace ModalResult {
constexpr int None = 0;
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace ModalResult

// The frame of a box or dialog on the desktop: a title bar with the close button only, no minimise or maximise, as a
// workstation's dialogs have; the window kind (dialog or tool window) and staying on top are kept. Each time the
// window is shown it is named a tool bar's window to the window manager unless it asks for a minimise or maximise
// button itself: a manager that draws every button on a dialog (openbox) draws only the close button there.
// It is also owned on the desktop by the window it is opened over (ShowOverActiveWindow).
void UseDialogFrame(QWidget* window);
// Each time the window is shown, the window manager is told it stands over the window it is opened from
// (DialogOwner): the modal dialog or the module's window that is active, not the host's window behind them.
void ShowOverActiveWindow(QWidget* window);

class TModalDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TModalDialog(QWidget* parent = nullptr);

    // Centred on the host's main window; answers the modal result (Cancel when closed otherwise).
    int ShowModal();
    // Closes a shown dialog with the result; 0 does nothing.
    void SetModalResult(int result);
    int ModalResult() const { return result(); }
    // Closes the dialog; the window that had the keyboard when it was shown takes it back first.
    void done(int result) override;

protected:
    // Ok and Cancel at the end of the row after a stretch: Ok closes the dialog with ModalResult::Ok,
    // Cancel with ModalResult::Cancel.
    void AddOkCancel(QBoxLayout* row, QAbstractButton* ok, QAbstractButton* cancel);
    // Sees every key before the control with the focus; true consumes it. The default handles Enter
    // and Esc as above.
    virtual bool FormKeyDown(QKeyEvent* event);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    void childEvent(QChildEvent* event) override;

private:
    void WatchKeys(QObject* object);
};
