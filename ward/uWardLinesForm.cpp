/*
 * Shared part of ward windows that pair a list grid with a grid of request lines whose status can
 * be edited. MakeQueries has to run first, since the other methods use its queries and grids;
 * columns are added next and LayOut follows. Edited statuses wait in the line query's cached
 * updates until the focus leaves the line grid, and SaveLineStatuses then writes them.
 */
#include "uWardLinesForm.h"

#include "DataGrid.h"
#include "HandlerGuard.h"
#include "uChangedRows.h"
#include "uDLLDM.h"
#include "uGridHelpers.h"
#include "uHostParams.h"
#include "uPubFunction.h"
#include "uWardRequestLines.h"
#include "uWardWidgets.h"
#include "ufrmMessage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;

TWardLinesForm::TWardLinesForm(QWidget* parent, const QString& caption, const QString& hint, bool lineKeys)
    : TBaseDLLForm(parent)
    , hint_(hint)
    , lineKeys_(lineKeys)
{
    setWindowTitle(caption);
}

// The pointers are passed by reference so that the caller's own members and list_ and lines_ name
// the same two queries, which this form owns.
void TWardLinesForm::MakeQueries(Query*& list, const QString& listName, Query*& lines, const QString& linesName)
{
    list = new Query({}, nullptr, this);
    list->setObjectName(listName);
    lines = new Query({}, nullptr, this);
    lines->setObjectName(linesName);
    lines->SetCachedUpdates(true);
    list_ = list;
    lines_ = lines;
    DBGridEh2 = new TDBGridEh(pnlBaseFormContainer, u"DBGridEh2"_s);
    DBGridEh2->SetDataSet(list);
    DBGridEh2->SetMultiSelect(true);
    DBGridEh1 = new TDBGridEh(pnlBaseFormContainer, u"DBGridEh1"_s);
    DBGridEh1->SetDataSet(lines);
    DBGridEh1->SetFooterVisible(true);
    DBGridEh1->SetEditable(true);
    // Statuses are saved when the focus leaves the line grid (its cell editor belongs to it).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Moving between the grid and its cell editor stays inside and saves nothing. When the
        // application loses the focus, now is null, which counts as leaving.
        const auto inLines = [this](QWidget* w) { return w && (w == DBGridEh1 || DBGridEh1->isAncestorOf(w)); };
        if (inLines(old) && !inLines(now))
            RunGuarded([this] { SaveLineStatuses(); });
    });
}

TGridColumn* TWardLinesForm::AddStatusColumn()
{
    TGridColumn* status = DBGridEh1->AddColumn(u"colTHBZ00"_s, u"THBZ00"_s, u"状态"_s, 60);
    // The two lists pair by position: a stored "2" is shown as 缺药.
    status->PickList = {u"正常"_s, u"错误"_s, u"缺药"_s, u"缺钱"_s, u"其他"_s};
    status->KeyList = {u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s};
    status->PickListOnly = true;
    return status;
}

void TWardLinesForm::LayOut(std::initializer_list<QWidget*> tools, Qt::Orientation split)
{
    // Locks only the columns that exist now, so a column added after this call is not made
    // read-only.
    for (TGridColumn* column : DBGridEh1->Columns())
        column->ReadOnly = column->FieldName() != u"THBZ00"_s;
    auto* toolbar = new QHBoxLayout;
    for (QWidget* w : tools)
        toolbar->addWidget(w);
    toolbar->addStretch();
    auto* splitter = new QSplitter(split, pnlBaseFormContainer);
    splitter->addWidget(DBGridEh2);
    splitter->addWidget(DBGridEh1);
    if (split == Qt::Horizontal)
        splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(pnlBaseFormContainer);
    layout->addLayout(toolbar);
    layout->addWidget(splitter, 1);
}

bool TWardLinesForm::SaveLineStatuses()
{
    if (!lines_->Active() || lines_->IsEmpty())
        return true;
    try {
        QList<TLineStatus> statuses;
        for (const TChangedRow& row : ModifiedRows(*lines_, u"YPQLPC"_s, {u"THBZ00"_s}))
            statuses << TLineStatus {row.Key.toLongLong(), row.Values.value(u"THBZ00"_s).toString()};
        if (statuses.isEmpty())
            return true;
        SaveRequestLineStatuses(statuses);
        // Reached only after the statuses were written. After a failure the edits stay pending,
        // and the next loss of focus tries them again.
        lines_->CommitUpdates();
        return true;
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        ShowErrorDetail(u"修改标志时出错."_s, e.Message());
        return false;
    }
}

bool TWardLinesForm::AskPrint()
{
    // The question appears only when the parameter is "Y"; with any other value the answer is true
    // without asking.
    return GetUserParam(u"YF_PrintZYCFTS"_s, u"N"_s) != u"Y"_s || ConfirmYesNo(u"是否打印处方?"_s, 3);
}

QString TWardLinesForm::PrintModeText()
{
    return GetUserParam(u"YF_BQKFZJFYDYYL"_s, u"N"_s) == u"Y"_s ? u"0"_s : u"1"_s;
}

// Call this only from within a catch block: the bare throw passes on the exception in progress and
// would end the program if there were none.
void TWardLinesForm::ShowRunError(const std::exception& e, const QString& title)
{
    const auto* db = dynamic_cast<const DbError*>(&e);
    if (db && IsConnectionLost(*db))
        throw; // the exception being handled
    ShowErrorDetail(title, db ? db->Message() : QString::fromUtf8(e.what()));
}

void TWardLinesForm::FormClose(TCloseAction& action)
{
    TBaseDLLForm::FormClose(action);
    // Taking the focus off the line grid saves its pending statuses while the query is still open.
    // Once it is closed, SaveLineStatuses returns without writing.
    DBGridEh2->setFocus();
    lines_->Close();
    list_->Close();
}

void TWardLinesForm::FormActivate()
{
    ShowModuleHint(hint_);
}

void TWardLinesForm::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    if (TakeTwoGridKeys(key, shift, DBGridEh2, DBGridEh1))
        return;
    // The focus must be on the grid itself, so Return and Space keep their usual meaning inside an
    // open cell editor.
    if (!lineKeys_ || QApplication::focusWidget() != DBGridEh1 || !lines_->Active())
        return;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        key = 0;
        // On the last row Return stays where it is.
        if (lines_->RecNo() < lines_->RecordCount())
            lines_->Next();
    } else if (key == Qt::Key_Space) {
        key = 0;
        // Space opens the status editor of the current row from whichever column the cursor is in.
        DBGridEh1->SetCol(DBGridEh1->ColumnIndexOfField(u"THBZ00"_s));
        DBGridEh1->edit(DBGridEh1->currentIndex());
    }
}
