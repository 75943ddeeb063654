/*
 * Holds the prescription list (QueryZYCF in DBGridEh2) over the lines of its current row
 * (QueryCFMX in DBGridEh1). BuildListAndLines must run first, since the other methods use the
 * queries and grids it creates. OpenLinesOf then follows the list's current row, and ListEmpty
 * guards each read of it.
 */
#include "uInpatientListForm.h"

#include "DataGrid.h"
#include "Database.h"
#include "GridDisplay.h"
#include "HandlerGuard.h"
#include "uInpatientGrids.h"
#include "uOutpatientLists.h"
#include "uPricingShared.h"

#include <QSplitter>
#include <QToolButton>

using namespace Qt::StringLiterals;

QSplitter* TInpatientListForm::BuildListAndLines(QWidget* parent)
{
    QueryZYCF = new Query({}, nullptr, this);
    QueryZYCF->setObjectName(u"QueryZYCF"_s);
    QueryCFMX = new Query({}, nullptr, this);
    QueryCFMX->setObjectName(u"QueryCFMX"_s);
    auto* grids = new QSplitter(Qt::Vertical, parent);
    DBGridEh2 = new TDBGridEh(grids, u"DBGridEh2"_s);
    DBGridEh1 = new TDBGridEh(grids, u"DBGridEh1"_s);
    grids->addWidget(DBGridEh2);
    grids->addWidget(DBGridEh1);
    return grids;
}

// The statement must contain the parameter :CFLSH0, filled from the current row. The old lines
// close before the empty check, so an empty list never keeps another prescription's lines on show.
void TInpatientListForm::OpenLinesOf(const Sql& sql)
{
    QueryCFMX->Close();
    if (ListEmpty())
        return;
    QueryCFMX->SetSQL(sql);
    QueryCFMX->ParamByName(u"CFLSH0"_s).SetAsString(Current(u"CFLSH0"_s));
    QueryCFMX->Open();
    FillLineAmounts(QueryCFMX);
}

QString TInpatientListForm::Current(const QString& field) const
{
    return ListEmpty() ? QString() : QueryZYCF->FieldByName(field).AsString();
}

void TInpatientListForm::ShowList(std::function<QVariant(const QString& field, const QString& text)> shown)
{
    DBGridEh2->SetDataSet(QueryZYCF);
    ShowAsDate(DBGridEh2, {u"SRRQ00"_s, u"JZRQ00"_s});
    ShowValueTexts(DBGridEh2, QueryZYCF, std::move(shown));
}

void TInpatientListForm::ShowLines()
{
    DBGridEh1->SetDataSet(QueryCFMX);
    MarkInsuredLines(DBGridEh1);
}

// A closed query counts as empty, so callers need not test Active themselves.
bool TInpatientListForm::ListEmpty() const
{
    return !QueryZYCF->Active() || QueryZYCF->IsEmpty();
}

void TInpatientListForm::FormClose(TCloseAction& action)
{
    TBaseDLLForm::FormClose(action);
    QueryZYCF->Close();
    QueryCFMX->Close();
}

void TInpatientListForm::ListKeys(int& key, Qt::KeyboardModifiers shift, QWidget* first, QWidget* second)
{
    // F3 only while the button may be pressed: hidden or disabled, it dispenses nothing either.
    if (shift == Qt::NoModifier && key == Qt::Key_F3) {
        // The key is used up even when the button cannot be pressed, so F3 goes no further.
        key = 0;
        if (TBtnAdd->isVisible() && TBtnAdd->isEnabled())
            RunGuarded([this] { TBtnAddClick(); });
        return;
    }
    if (shift != Qt::AltModifier)
        return;
    // Alt+1 and Alt+2 go to the caller's two fields, Alt+3 to the list and Alt+4 to the lines.
    // Other keys keep their value for later handlers.
    QWidget* target = key == Qt::Key_1 ? first
        : key == Qt::Key_2             ? second
        : key == Qt::Key_3             ? static_cast<QWidget*>(DBGridEh2)
        : key == Qt::Key_4             ? static_cast<QWidget*>(DBGridEh1)
                                       : nullptr;
    if (!target)
        return;
    target->setFocus();
    key = 0;
}
