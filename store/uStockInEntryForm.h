#pragma once
// What the pharmacy's stock-in entry windows (stock-ins and department returns) share beyond a document entry
// window: the number and source department over the lines, the load of an entered stock-in, the unit switch of
// a line, the save of a loaded one and the delete of an entered one, both through the stock-in service.

#include "uDocumentEntryForm.h"
#include "uFormGridHelpers.h"
#include "uStockInBooking.h"

#include <functional>
#include <initializer_list>

class QLabel;
class QToolButton;
class TDBGridEh;
class TDBgridEhAgent;
class TInputEditBDE;
class TUserMaskEdit;

class TStockInEntryForm : public TDocumentEntryForm
{
    Q_OBJECT
public:
    using TDocumentEntryForm::TDocumentEntryForm;

    QToolButton* TBtnSelect = nullptr;
    QLabel* Panel1 = nullptr; // the title
    TUserMaskEdit* UMEdtRKDH = nullptr;
    TInputEditBDE* IEdtGHDW = nullptr; // the source department
    TDBGridEh* DBGridEh1 = nullptr;
    Query* QueryYPRKMX = nullptr;
    TDBgridEhAgent* DBgridEhAgent1 = nullptr;

    void TBtnAddClick() override;

protected:
    // The window's caption and size, and its toolbar of tools with the column chooser's button TBtnSelect.
    void BuildStockInToolBar(const QString& caption, const QStringList& tools);
    // The title Panel1 and a header holding the number edit UMEdtRKDH and the source lookup IEdtGHDW, returned.
    QWidget* NewStockInHeader(const QString& title);
    // The lines QueryYPRKMX on sql, kept in memory until saved, in the grid DBGridEh1 of columns with their retail
    // and buy prices (LSDJ00, GJDJ00).
    void NewStockInLines(const Sql& sql, std::initializer_list<TLineColumn> columns);
    // The number, the lines and their grid as the entry's parts (notFound for a number that names none), the
    // column chooser on TBtnSelect, and the page: the title, header, then the lines.
    void LayOutStockIn(QWidget* header, const QString& notFound);

    // The entered stock-in of the number typed (completed from YFYPRKDH) read by head, which binds YFBMBH and RKDH00
    // and gives RKBMBH and BMMC00: loaded, its lines read, its source department into IEdtGHDW. False when there is
    // none: no lines, notFound shown, browsing.
    bool LoadEnteredStockIn(Query& head, const QString& notFound);
    // The source department's number: the one chosen in IEdtGHDW, else the one the loaded stock-in was read with.
    QString SourceOf() const;
    // The source department's check before a save: none chosen is refused with the focus on IEdtGHDW.
    bool SourceGiven();
    // F5 on a line while entering: a cell of column being typed is left through the column through first, so that
    // the switch sees what it holds; then the line's next unit (SwitchToNextUnit).
    void SwitchUnitOfLine(int column, int through, int& counter, bool withPrices);

    // The loaded stock-in doc saved from lines: the cached lines kept only when it was written. One confirmed
    // meanwhile is refused (browsing); one emptied is gone (forget clears the window's own header first);
    // otherwise the operator is told and its lines read again.
    void SaveLoadedStockIn(const TStockInSave& doc, Query& lines, const std::function<void()>& forget = {});
    // The loaded stock-in deleted once the operator confirmed it; a database failure is shown as "错误" with
    // detail (the error's ErrorText or ErrorDetail). True when it was deleted.
    bool DeleteLoadedStockIn(QString (DbError::*detail)() const);

private:
    QString loadedSource_;
};
