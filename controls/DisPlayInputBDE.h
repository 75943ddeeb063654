#pragma once
// The pop-up list of a lookup edit: a borderless window under the edit with its own input box that
// re-queries the lookup table as the user types, lets the user switch the searched field and the match
// mode, and writes the chosen row back into the edit. Closing it through accept or cancel always sends
// the edit an Enter, so the edit's form learns of the result.

#include "DataGrid.h"
#include "Database.h"

#include <QEvent>
#include <QWidget>

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QToolButton;
class TInputEditBDE;
struct TLookupStatement;

class TfrmdisplayinputBDE : public QWidget
{
    Q_OBJECT
public:
    // What the edit posts to show the list (the list's Tag says show or hide).
    static const QEvent::Type ShowRequestEvent;

    explicit TfrmdisplayinputBDE(TInputEditBDE* edit);
    ~TfrmdisplayinputBDE() override;

    QLineEdit* EditInput;
    QLabel* StTxtResult;
    QToolButton* TlBtnInputField;
    QToolButton* TlBtnPPFX;
    TDBGridEh* DbGridEhInputHint;
    QPlainTextEdit* DBMemo1;
    QWidget* Panel7;
    QMenu* PopupMenu1;
    QMenu* PopupMenu2;
    QAction* menubm;
    QAction* menumc;
    QAction* menupym;
    QAction* menuwbm;
    QAction* MenuAll;
    QAction* menuxhpp;
    QAction* menuqhpp;
    QAction* MenuWqpp;
    QAction* ActionPPFX;
    QAction* ActionInputField;
    Query* Query1;

    int Tag = 0; // 1: the next request shows the list, 0: hides it
    QString OrderField;
    bool NeedOffSetShow = true;
    bool KeySpaceMakeChoice = false;
    bool IsSRMPYMContainBM = false;

    // Shows (Tag 1) or hides (Tag 0) the list; hiding sends the edit an Enter.
    void ShowPopupList();
    void RefreshPopupList();
    void AcceptPopupRow();
    void CancelPopup();
    void BuildPopupColumns();
    // Puts a text into the input box without re-querying.
    void SetInputText(const QString& text);
    // Runs a lookup statement on Query1 and shows it in the grid; throws DbError.
    void RunStatement(const TLookupStatement& statement);
    // 0-based position of the row last clicked, 0 after each refresh.
    int PopupCurrentRow() const { return popupCurrentRow_; }

    // Whether the first column is bold (XT_SRFSLXSCT), read once per process.
    static bool FirstColumnBold();
    // Forgets the once-read setting (a new database).
    static void ResetFirstColumnBold();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SetButtonsFromEdit();
    void StepInputField();
    void StepMatchMode();
    void SetInputField(int index);
    void SetMatchMode(int mode);
    // Handles a key release of the input box or the grid; true when it was one of the list's keys.
    bool HandleKeyRelease(QKeyEvent* event);
    void ShowCurrentRowResult();
    void PlaceUnderEdit();

    TInputEditBDE* edit_;
    int popupCurrentRow_ = 0;
    bool showing_ = false;
};
