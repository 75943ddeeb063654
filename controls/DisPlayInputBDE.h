#pragma once
// The pop-up list of a lookup edit: a borderless panel laid over the edit's own window, just under the
// edit, that re-queries the lookup table as the text grows, lets the user switch the searched field and
// the match mode, and writes the chosen row back into the edit. The focus stays in the edit the whole
// time: the keys are typed there in the order they come, and the edit hands the list its keys (Up, Down,
// Enter, Esc ...). Being part of the edit's window, the list works inside a modal dialog as anywhere.
// Closing it through accept or cancel always sends the edit an Enter, so the edit's form learns of the
// result.

#include "DataGrid.h"
#include "Database.h"

#include <QEvent>
#include <QFrame>

class QAction;
class QKeyEvent;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QToolButton;
class TInputEditBDE;
struct TLookupStatement;

class TfrmdisplayinputBDE : public QFrame
{
    Q_OBJECT
public:
    // What the edit posts to show the list (the list's Tag says show or hide).
    static const QEvent::Type ShowRequestEvent;

    explicit TfrmdisplayinputBDE(TInputEditBDE* edit);
    ~TfrmdisplayinputBDE() override;

    // Shows the text searched (the edit's); keys that reach it go to the edit.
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
    // Shown and not yet ended.
    bool IsOpen() const;
    // Ends the list without a choice and without an Enter (the edit is left, a click elsewhere): the
    // edit shows the choice it had before the list opened.
    void DismissPopup();
    // A key pressed in the edit while the list is open: true when it is the list's (it goes no further).
    bool ListKeyPress(QKeyEvent* event);
    // A key released in the edit while the list is open: true when it was one of the list's keys.
    bool HandleKeyRelease(QKeyEvent* event);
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

private:
    void SetButtonsFromEdit();
    void StepInputField();
    void StepMatchMode();
    void SetInputField(int index);
    void SetMatchMode(int mode);
    void ShowCurrentRowResult();
    void PlaceUnderEdit();
    // Hides the list and takes it out of the edit's window.
    void HideList();
    void ForwardKeysToEdit(QWidget* widget);

    TInputEditBDE* edit_;
    int popupCurrentRow_ = 0;
    bool movingRow_ = false; // a key handed to the grid to move its row
};
