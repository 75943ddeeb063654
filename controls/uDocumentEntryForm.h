#pragma once
// What the store and stock-control document entry windows share as a window: the toolbar, the browse, add and
// modify modes with their button states, the line grid's keys (Enter, Ctrl+Del, F5, a drug typed), moving
// through the lines, the unit switch, the lookups left with their choice, the Enter order of the header and the
// question before closing unsaved work.

#include "Database.h"
#include "uBaseDLLForm.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <utility>

class QAction;
class QKeyEvent;
class QToolButton;
class TDBGridEh;
class TDBgridEhAgent;
class TInputEditBDE;
class TUserMaskEdit;

// The longest document number the number edit takes: a full number has ten digits; operators who match
// automatically may type a shorter one, which is completed before the document is read.
inline constexpr int kDocumentNumberLength = 10;

class TDocumentEntryForm : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TDocumentEntryForm(QWidget* parent = nullptr);

    QWidget* ToolBar1 = nullptr;
    QToolButton* TBtnAdd = nullptr;
    QToolButton* TBtnDelete = nullptr;
    QToolButton* TBtnEdit = nullptr;
    QToolButton* TBtnPrint = nullptr;
    QToolButton* TBtnSave = nullptr;
    QToolButton* TBtnCancel = nullptr;
    QToolButton* TBtnExit = nullptr;

    // 0 browsing, 1 adding, 2 modifying.
    int Mode() const { return mode_; }
    QString LoadedNumber() const { return loadedNo_; }

    virtual void TBtnAddClick() = 0;
    virtual void TBtnEditClick() = 0;
    virtual void TBtnDeleteClick() = 0;
    virtual void TBtnSaveClick() = 0;
    virtual void TBtnCancelClick() = 0;
    virtual void TBtnPrintClick() { }
    // Enter in the line grid while a document is entered, by the selected column.
    virtual void GridEnter() = 0;

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    // The toolbar (NewDocumentToolBar) with the document buttons, print and exit wired.
    void BuildToolBar(const QStringList& names, const QHash<QString, QString>& captions = {});
    QToolButton* ToolButton(const QString& name) const;
    // A widget of the window's own after the buttons.
    void AddToToolBar(QWidget* widget);
    // The filter button opens the grid's filter dialog; its menu item "还原(&Z)" (returned) clears the filter.
    QAction* WireGridFilter(QToolButton* filter, TDBGridEh* grid);

    // What the modes and the line keys work on: the number edit, the lines and their grid.
    void SetEntryParts(TUserMaskEdit* number, Query* lines, TDBGridEh* grid);
    // Buttons enabled while browsing besides add, delete, edit and exit; while entering besides save and cancel;
    // header fields enabled while entering.
    void SetModeParts(
        const QList<QToolButton*>& browse, const QList<QToolButton*>& entry = {}, const QList<QWidget*>& fields = {});

    // The mode with its buttons, fields, grid and hint; browsing focuses the number edit.
    void SetMode(int mode);
    // The window's own controls in this mode (after the common ones).
    virtual void ShowMode(int) { }
    // The hint while entering.
    virtual QString EntryHint(int mode) const;

    void EditLine();
    void PostLine();
    void SelectColumn(int column);
    // A new line at the end of the lines.
    virtual void AddLine();
    // The line posted and the next one (a new one at the end while adding) at column.
    void NextLine(int column);
    // The first visible column after column that can be typed into, up to last; -1 when none.
    int NextEditableColumn(int column, int last = -1) const;
    // The current line's amounts after its quantity, unit or prices changed.
    virtual void CalcLine() { }
    // The lines are open and hold a line.
    bool HasLines() const;
    // The current line's retail amount into retailAmountField, its buy amount into C_GJJE and the difference
    // into C_JXCJ (two decimals).
    void SetLineAmounts(const QString& retailAmountField, const QString& retail, const QString& buy);

    // A lookup's chosen row into the current line: each field from its position in values.
    void TakeIntoLine(const QStringList& values, std::initializer_list<std::pair<const char16_t*, int>> taken);
    // The lookup emptied and hidden.
    static void CloseLookup(TInputEditBDE* lookup);
    // The lines printed as a store document: headerLeft and the day on top, numberCaption with the number and
    // the page on the right; the signatures and the print day below. Nothing without lines.
    void PrintDocumentLines(const QString& headerLeft, const QString& numberCaption);
    // A code lookup left: closed, and its choice in the current line, its text into nameField and its second
    // value into codeField; nothing taken without lines or when the choice has fewer than minValues values.
    void TakeCodeChoice(TInputEditBDE* lookup, const char16_t* nameField, const char16_t* codeField, int minValues = 0);

    // F5 on a line: the next unit of the line's drug (from counter, which goes on past what it read) into
    // unitField and ZHL000, with both prices when withPrices, then the amounts; false when there is none.
    bool SwitchToNextUnit(const QString& unitField, int& counter, bool withPrices);
    // F5 released in the grid while entering.
    virtual void SwitchLineUnit() { }

    // Before a save: the line posted and a last line without a drug (YPMC00) dropped.
    void DropEmptyLastLine();
    // The save button while the current line's drug is still being looked up: that line is being typed, not
    // empty. True (after the warning, the lookup focused) while it is; the save then does not run.
    bool LineBeingChosen();
    // Entry left: the line being edited and the cached changes thrown away.
    void DiscardLines();
    // A failed check: the message shown, the column selected; false.
    bool Refuse(const QString& message, int column);

    // A key pressed in the grid while entering, besides Enter and Ctrl+Del; true when taken.
    virtual bool GridKey(const QKeyEvent&) { return false; }
    // Letters, digits and space typed without Alt or Ctrl open a lookup.
    static bool OpensLookup(const QKeyEvent& key);
    // "e", "E" and "-" are refused in these columns.
    void RefuseSignIn(const QList<int>& columns) { unsignedColumns_ = columns; }
    // The drug lookup over the current cell with what was typed, its own filter cleared first.
    void OfferDrugLookup(TInputEditBDE* lookup, const QString& text);

    // A lookup left while shown (focus gone to neither another window nor its list) applies its choice; Enter
    // in it applies the choice, then goes on with next.
    void WatchLookup(TInputEditBDE* lookup, std::function<void()> apply, std::function<void()> next = {});
    // Enter in a header field: what follows it.
    void OnEnter(QWidget* field, std::function<void()> next);
    // Alt with this key while entering focuses the field.
    void OnAltKey(int key, QWidget* field);

    void FormClose(TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    int mode_ = 0;
    QString loadedNo_;
    // Keys the window takes while entering: Ctrl+Del deletes a line, F5 (released) switches its unit, Tab moves
    // through the grid.
    bool lineDeleteKey_ = true, unitKey_ = true, tabInGrid_ = true;

private:
    struct Lookup
    {
        TInputEditBDE* edit;
        std::function<void()> apply, next;
    };
    TUserMaskEdit* number_ = nullptr;
    Query* lines_ = nullptr;
    TDBGridEh* grid_ = nullptr;
    QList<QToolButton*> browseButtons_, entryButtons_;
    QList<QWidget*> entryFields_;
    QList<int> unsignedColumns_;
    QList<Lookup> lookups_;
    QList<std::pair<QWidget*, std::function<void()>>> enterOrder_;
    QList<std::pair<int, QWidget*>> altKeys_;
};

// A document window's toolbar under parent: the standard buttons by name (TBtnAdd, TBtnDelete, TBtnEdit,
// TBtnSelect, TBtnOption, TBtnPrint, TBtnSave, TBtnCancel, TBtnFilter, TBtnQuery, TBtnExit, TBtnHelp) with their
// kind's caption, any other with its caption from captions, in this order; found by name with ToolBarButton.
QWidget* NewDocumentToolBar(QWidget* parent, const QStringList& names, const QHash<QString, QString>& captions = {});
QToolButton* ToolBarButton(QWidget* toolBar, const QString& name);
// The filter button's menu with its one item "还原(&Z)" (Z1), returned.
QAction* AddFilterRestoreItem(QToolButton* filter);

// The unit-kind counter F5 of every store document starts from, for the whole module (never reset): 0 the
// inpatient unit, 1 the stock unit, 2 the dose unit, 3 the outpatient unit.
int& StoreUnitKindCounter();
