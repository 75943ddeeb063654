/*
 * Gives the stock-in entry windows their common parts and actions on top of the document entry
 * base. BuildStockInToolBar, NewStockInHeader and NewStockInLines must run before LayOutStockIn,
 * which hands the button, title, number edit, query and grid they made to the base.
 * LoadEnteredStockIn remembers the number and source department that DeleteLoadedStockIn and
 * SourceOf use later. Saving and deleting go through SaveStockIn and DeleteEnteredStockIn, and the
 * screen follows the result they return.
 */
#include "uStockInEntryForm.h"

#include "DataGrid.h"
#include "FormQueries.h"
#include "InputEditBDE.h"
#include "uModuleGlobals.h"
#include "ufrmMessage.h"

#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

void TStockInEntryForm::TBtnAddClick()
{
    BeginNewDocument(IEdtGHDW);
}

void TStockInEntryForm::BuildStockInToolBar(const QString& caption, const QStringList& tools)
{
    setWindowTitle(caption);
    resize(1000, 600);
    BuildToolBar(tools);
    TBtnSelect = ToolButton(u"TBtnSelect"_s);
}

QWidget* TStockInEntryForm::NewStockInHeader(const QString& title)
{
    Panel1 = NewTitle(title);
    auto* header = new QWidget(pnlBaseFormContainer);
    UMEdtRKDH = NewNumberEdit(header, u"UMEdtRKDH"_s);
    IEdtGHDW = NewDepartmentLookup(header, u"IEdtGHDW"_s);
    return header;
}

void TStockInEntryForm::NewStockInLines(const Sql& sql, std::initializer_list<TLineColumn> columns)
{
    QueryYPRKMX = NewCachedQuery(this, u"QueryYPRKMX"_s, sql);
    DBGridEh1 = NewDocumentLineGrid(
        pnlBaseFormContainer, QueryYPRKMX, columns, {u"LSDJ00"_s, u"GJDJ00"_s, u"DWLSDJ"_s, u"DWGJDJ"_s});
}

void TStockInEntryForm::LayOutStockIn(QWidget* header, const QString& notFound)
{
    SetEntryParts(UMEdtRKDH, QueryYPRKMX, DBGridEh1, u"RKDH00"_s, notFound);
    DBgridEhAgent1 = AddColumnChooser(TBtnSelect);
    LayOutPage(Panel1, header);
}

bool TStockInEntryForm::LoadEnteredStockIn(Query& head, const QString& notFound)
{
    const QString number = TypedNumber(u"YFYPRKDH"_s);
    head.ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    head.ParamByName(u"RKDH00"_s).SetAsString(number);
    head.Open();
    if (head.IsEmpty()) {
        OpenLines({});
        ShowMsg(notFound);
        SetMode(0);
        return false;
    }
    loadedNo_ = number;
    loadedSource_ = head.FieldByName(u"RKBMBH"_s).AsString();
    OpenLines(number);
    // The department's number goes to index 4, the place SourceOf reads; the three entries before
    // it stay empty.
    IEdtGHDW->ResultValues = {head.FieldByName(u"BMMC00"_s).AsString(), {}, {}, {}, loadedSource_};
    IEdtGHDW->setText(head.FieldByName(u"BMMC00"_s).AsString());
    return true;
}

QString TStockInEntryForm::SourceOf() const
{
    // Once the lookup holds values they win over the loaded source; value() gives an empty text
    // when the list has fewer than five entries.
    return IEdtGHDW->ResultValues.isEmpty() ? loadedSource_ : IEdtGHDW->ResultValues.value(4);
}

bool TStockInEntryForm::SourceGiven()
{
    if (!IEdtGHDW->text().trimmed().isEmpty())
        return true;
    ShowWarning(u"供货部门不能为空!"_s);
    IEdtGHDW->setFocus();
    return false;
}

void TStockInEntryForm::SwitchUnitOfLine(int column, int through, int& counter, bool withPrices)
{
    if (mode_ == 0 || !HasLines())
        return;
    if (DBGridEh1->Col() == column) {
        DBGridEh1->SetCol(through);
        DBGridEh1->SetCol(column);
    }
    SwitchToNextUnit(u"RKDW00"_s, counter, withPrices);
}

void TStockInEntryForm::SaveLoadedStockIn(const TStockInSave& doc, Query& lines, const std::function<void()>& forget)
{
    // An exception from the service passes through before the cached changes are touched, so the
    // operator's edits are neither committed nor cancelled.
    const TStockInSaved saved = SaveStockIn(doc).Result;
    // Settled before any message or reload below, and cancelled for Emptied too, since its rows
    // are gone from the table.
    if (saved == TStockInSaved::Saved)
        lines.CommitUpdates();
    else
        lines.CancelUpdates();
    if (saved == TStockInSaved::NotEntered) {
        ShowWarning(u"所操作的入库单已经被确认,不能再次进行操作！"_s);
        SetMode(0);
        return;
    }
    if (saved == TStockInSaved::Emptied) {
        if (forget)
            forget();
        DropEmptiedDocument();
        return;
    }
    ShowLoadedSaved(doc.Number);
}

bool TStockInEntryForm::DeleteLoadedStockIn(QString (DbError::*detail)() const)
{
    if (!ConfirmDeleteLoaded())
        return false;
    bool deleted = false;
    // Only a DbError is turned into a message here; other exceptions go on to the caller.
    try {
        deleted = DeleteEnteredStockIn(loadedNo_, CurOperatorNo);
    } catch (const DbError& e) {
        ShowErrorDetail(u"错误"_s, (e.*detail)());
        return false;
    }
    // False without an exception means the document has left state "0" since it was loaded, or is
    // gone; the window then goes back to browsing.
    if (!deleted) {
        ShowWarning(u"所操作的入库单已经被确认,不能删除！"_s);
        SetMode(0);
    }
    return deleted;
}
