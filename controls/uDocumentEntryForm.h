#pragma once
// What the store and stock-control document entry windows share as a window: the toolbar, the number field and
// the loading of lines, the browse, add and modify modes with their button states, the line grid's keys (Enter,
// Ctrl+Del, F5, a drug typed), moving through the lines, the unit switch and the amounts, the lookups left with
// their choice, the Enter order of the header, the steps around a save and a delete, and the question before
// closing unsaved work.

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
class QGridLayout;
class QLabel;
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
    virtual void TBtnEditClick() { ModifyLoaded(); }
    virtual void TBtnDeleteClick() = 0;
    virtual void TBtnSaveClick() = 0;
    virtual void TBtnCancelClick() { CancelEntry(); }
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

    // The number edit of a header: digits only, at most maxLength of them.
    static TUserMaskEdit* NewNumberEdit(QWidget* parent, const QString& name, int maxLength = kDocumentNumberLength);
    // The window's centred title label, named name unless that is empty.
    QLabel* NewTitle(const QString& text, const QString& name = QStringLiteral("Panel1"));
    // The header lookup of the departments of view (by default those that supply or take back stock).
    static TInputEditBDE* NewDepartmentLookup(
        QWidget* parent, const QString& name, const QString& view = QStringLiteral("VW_YF_YPGHDW"));
    // The header lookup of the staff (BM_YGBM00).
    static TInputEditBDE* NewStaffLookup(QWidget* parent, const QString& name);
    // The column chooser of the line grid on chooser, ready once the form is created; SetEntryParts first.
    TDBgridEhAgent* AddColumnChooser(QToolButton* chooser);
    // The page from top to bottom: the toolbar, the title (when there is one), the header and the line grid.
    void LayOutPage(QWidget* title, QWidget* header);

    // What the modes and the line keys work on: the number edit, the lines and their grid; numberParam is the
    // lines' parameter of the document number, notFound the message for a number that names no document.
    void SetEntryParts(TUserMaskEdit* number, Query* lines, TDBGridEh* grid, const QString& numberParam = {},
        const QString& notFound = {});
    // The lines of the document number (none for an empty one), read again.
    virtual void OpenLines(const QString& number);
    // The number typed, completed from the number counter when the operator matches numbers automatically.
    QString TypedNumber(const QString& counter);
    // The document of number: its header read by loadHeader (false when there is no such document: refused),
    // then its lines, browsing.
    void LoadNumber(const QString& number, const std::function<bool(const QString&)>& loadHeader);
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
    // The line posted, then while adding a new line after the last one (AddLine), else the next line; at the
    // first column.
    void NextOrNewLine();
    // A new line at the end unless the document holds the most lines a store document may (YK_RCKTJDDYHS).
    bool AppendWithinLimit();
    // The maker (BM_YPSCCJ) and storage-place (BM_YPCFWZ) lookups over the line grid, named IEdtCJ and IEdtCFWZ, for
    // the columns of SCCJZW and CFWZMC: a choice goes into the line; Enter in the place goes on to the next line
    // while adding.
    std::pair<TInputEditBDE*, TInputEditBDE*> AddMakerAndPlaceLookups(int makerColumn, int placeColumn);
    // A letter typed in the maker or the place column opens its lookup over the cell; false in other columns.
    bool OfferMakerOrPlace(int column, const QString& text);
    // The first visible column after column that can be typed into, up to last; -1 when none.
    int NextEditableColumn(int column, int last = -1) const;
    // The current line's amounts after its quantity, unit or prices changed.
    virtual void CalcLine() { }
    // The lines are open and hold a line.
    bool HasLines() const;
    // The current line's retail amount into retailAmountField, its buy amount into C_GJJE and the difference
    // into C_JXCJ (two decimals).
    void SetLineAmounts(const QString& retailAmountField, const QString& retail, const QString& buy);
    // The current line's calculated fields set to values (field, value), the line put into edit only when one of
    // them changes: Enter over a line whose amounts stand leaves it unchanged.
    void SetCalculatedFields(const QList<std::pair<QString, QString>>& values);
    // The line's stock-unit prices (LSDJ00, GJDJ00) in the line's own unit (times ZHL000 / K2J000, 4 decimals)
    // into the fields the grid shows beside the quantity; a stock factor that is no positive number leaves them.
    void CalcLineUnitPrices(const QString& retailField, const QString& buyField);

    // A lookup's chosen row into the current line: each field from its position in values.
    using TakenFields = QList<std::pair<const char16_t*, int>>;
    void TakeIntoLine(const QStringList& values, const TakenFields& taken);
    // A drug lookup's choice into the current line (TakeIntoLine) when it holds minValues values or more, with the
    // amounts worked out; the lookup closed either way.
    void TakeDrugChoice(TInputEditBDE* lookup, int minValues, const TakenFields& taken);
    // The lookup emptied and hidden.
    static void CloseLookup(TInputEditBDE* lookup);
    // A lookup left keeps the name of the row chosen (its second value), or nothing when none was.
    void KeepChosenName(TInputEditBDE* lookup);
    // The same at once.
    static void ShowChosenName(TInputEditBDE* lookup);
    // The current line's value of field as text.
    QString LineText(const QString& field) const;
    // The current line's amounts from its retail and buy prices (LSDJ00, GJDJ00) by amount, the retail one into
    // retailAmountField; left as they were when amount gives none for either.
    void CalcLineAmounts(const QString& retailAmountField, const std::function<QString(const QString&)>& amount);
    // Enter in column of a line: on to the column jumps pairs it with (-1: the next line), else to the next
    // editable column up to last, else to the next line.
    void EnterNext(int column, std::initializer_list<std::pair<int, int>> jumps, int last = -1);
    // Enter in the line grid while entering: the line gets its amounts (CalcLine) when Enter is in one
    // of calcColumns (none: in any column), quick entry may take Enter on quickColumn, then on as EnterNext.
    void EnterAfterCalc(std::initializer_list<int> calcColumns, std::initializer_list<std::pair<int, int>> jumps,
        int last = -1, int quickColumn = -1);
    // Quick entry (YF_SFJBSR) while adding: Enter on the quantity posts the line and starts a new one. False when
    // not quick.
    bool QuickNextLine();
    // The buy-price columns hidden where the pharmacy does not show buy prices.
    void HideBuyPrices(std::initializer_list<int> columns);
    // The lines printed as a store document: headerLeft and the day on top, numberCaption with the number and
    // the page on the right; the signatures and the print day below. Nothing without lines.
    void PrintDocumentLines(const QString& headerLeft, const QString& numberCaption);
    // The lines printed as a return to the store: the hospital's title, the number and the page on top, the
    // store's signatures and the print day below. Nothing without lines.
    void PrintStoreReturnLines(const QString& title);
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
    // A line refused by a service: the message shown, the row's field selected; false.
    bool RefuseAt(const QString& message, int row, const QString& field);
    // Each line in turn passes lineOk (the current line posted first); false at the first that does not. The
    // grid is not redrawn meanwhile, but for a refusal's line.
    bool CheckEachLine(const std::function<bool()>& lineOk);

    // Add: adding, the number cleared, a new line in empty lines, the focus on first (on the lines without it).
    void BeginNewDocument(QWidget* first);
    // A number that names no document here: no lines, message shown, the number selected to be typed again.
    void RefuseNumber(const QString& message);
    // The header query of number opened, number bound to the lines' number parameter; false (no lines, the
    // not-found message shown) when the number is no whole number or names no document.
    bool OpenNumberedHeader(Query& head, const QString& number);
    // The number edit names the loaded document; else the not-found message is shown and the lines closed.
    bool StillLoaded();
    // Modify of the loaded document's lines.
    void ModifyLoaded();
    // Delete of the loaded document: true once the operator confirmed it.
    bool ConfirmDeleteLoaded();
    // The document gone from the window: the number, the loaded number and the lines.
    void ForgetDocument();
    // Save while entering: the empty last line dropped and the document checked (CheckDocument).
    bool ReadyToSave();
    // The checks before a save; the first failure is shown and selects its line and column.
    virtual bool CheckDocument() { return true; }
    // Save while entering: ReadyToSave, then SaveNew while adding or SaveLoaded while modifying; a database failure
    // of either goes to failed, which shows it or throws it on (throw;).
    void SaveEntered(const std::function<void(const DbError&)>& failed);
    // SaveNew while adding, SaveLoaded while modifying; a database failure of either goes to failed.
    void SaveByMode(const std::function<void(const DbError&)>& failed);
    virtual void SaveNew() { }
    virtual void SaveLoaded() { }
    // An added document saved without lines: nothing was written, back to browsing.
    void DropNewDocument();
    // A loaded document emptied by a save: nothing kept, back to browsing.
    void DropEmptiedDocument();
    // A save done: the cached lines marked saved, the number shown and loaded, the operator told.
    void ShowSaved(const QString& number);
    // A save done by a service that marks the lines itself: the number shown and loaded, the operator told.
    void TakeSavedNumber(const QString& number);
    // A loaded document saved: the operator told, browsing its lines read again.
    void ShowLoadedSaved(const QString& number);
    // A document a save left without lines is gone: no number, no lines, browsing.
    void ForgetEmptiedDocument();
    // A service's failure in the error box, its detail on a line of its own.
    void ShowFailure(const QString& message, const QString& detail);
    // A loaded document the save or its delete found gone: the cached lines thrown away and closed, browsing,
    // the message shown.
    void DropVanishedDocument(const QString& message);
    // A loaded document saved without lines is deleted by remove (false: it was gone, the message shown) and
    // dropped. False when it holds lines.
    bool DropEmptiedBy(const std::function<bool()>& remove, const QString& gone);
    // A database failure of a step, called while it is handled: a lost connection is thrown on to the handler
    // guard, any other shown as caption with the error's detail (its ErrorText or ErrorDetail).
    static void ShowDbFailure(const DbError& e, const QString& caption, QString (DbError::*detail)() const);
    // A delete step run; a database failure is shown as "错误" with detail (ShowDbFailure) and gives false.
    static bool RunDelete(const std::function<void()>& step, QString (DbError::*detail)() const);

    // How the window answers a service's outcome of a save or a delete.
    enum class TServiceAnswer { Done, Emptied, Refusal, Failure };
    // A save answered: an emptied document forgotten, a refusal shown by refuse, a failure in the error box with
    // its detail. True when the save was done.
    bool SaveAnswered(
        TServiceAnswer answer, const QString& message, const QString& detail, void (*refuse)(const QString&));
    // A delete answered: a refusal shown by refuse, a failure as "错误" with its message. True when done.
    static bool DeleteAnswered(TServiceAnswer answer, const QString& message, void (*refuse)(const QString&));
    // The answer to a service's outcome (Result, Message, Detail) whose kind refusal is shown by refuse.
    template <class Outcome> static TServiceAnswer AnswerOf(const Outcome& outcome, typename Outcome::Kind refusal)
    {
        if (outcome.Result == Outcome::Done)
            return TServiceAnswer::Done;
        if (outcome.Result == Outcome::Emptied)
            return TServiceAnswer::Emptied;
        return outcome.Result == refusal ? TServiceAnswer::Refusal : TServiceAnswer::Failure;
    }
    template <class Outcome>
    bool SaveDone(const Outcome& saved, typename Outcome::Kind refusal, void (*refuse)(const QString&))
    {
        return SaveAnswered(AnswerOf(saved, refusal), saved.Message, saved.Detail, refuse);
    }
    template <class Outcome>
    static bool DeleteDone(const Outcome& deleted, typename Outcome::Kind refusal, void (*refuse)(const QString&))
    {
        return DeleteAnswered(AnswerOf(deleted, refusal), deleted.Message, refuse);
    }
    // Cancel: the lines thrown away, the grid lookups hidden, browsing.
    void CancelEntry();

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

    void FormCreate() override;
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
    QString numberParam_, notFound_;
    TDBgridEhAgent* chooser_ = nullptr;
    QList<TInputEditBDE*> nameKeepers_;
    bool checkingLines_ = false;
    TInputEditBDE* maker_ = nullptr;
    TInputEditBDE* place_ = nullptr;
    int makerColumn_ = -1, placeColumn_ = -1;
    QList<QToolButton*> browseButtons_, entryButtons_;
    QList<QWidget*> entryFields_;
    QList<int> unsignedColumns_;
    QList<Lookup> lookups_;
    QList<std::pair<QWidget*, std::function<void()>>> enterOrder_;
    QList<std::pair<int, QWidget*>> altKeys_;
};

// A document window's toolbar under parent: the standard buttons by name (TBtnAdd, TBtnDelete, TBtnEdit,
// TBtnConfirm, TBtnSelect, TBtnOption, TBtnPrint, TBtnSave, TBtnCancel, TBtnFilter, TBtnQuery, TBtnExit, TBtnHelp) with
// their kind's caption, any other with its caption from captions, in this order; found by name with ToolBarButton.
QWidget* NewDocumentToolBar(QWidget* parent, const QStringList& names, const QHash<QString, QString>& captions = {});
QToolButton* ToolBarButton(QWidget* toolBar, const QString& name);
// A document header's grid under header, without margins.
QGridLayout* NewHeaderGrid(QWidget* header);
// A row of the header's grid: each field after its caption, left to right; an empty caption puts the field alone,
// no field leaves the caption alone.
void AddHeaderRow(QGridLayout* grid, int row, std::initializer_list<std::pair<QString, QWidget*>> fields);
// The filter button's menu with its one item "还原(&Z)" (Z1), returned.
QAction* AddFilterRestoreItem(QToolButton* filter);

// The unit-kind counter F5 of every store document starts from, for the whole module (never reset): 0 the
// inpatient unit, 1 the stock unit, 2 the dose unit, 3 the outpatient unit.
int& StoreUnitKindCounter();
