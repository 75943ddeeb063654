/*
 * Gives reversal windows their common frame: a number is typed, Enter loads the document, rows are
 * selected in the grid and the selection is reversed. A derived window supplies the queries and
 * header through SetLines, SetHead and LayOutHeader; SetLines must come before the window is
 * shown, because showing it already opens the lines. loadedNo_ ties the steps together: reversing
 * and printing use it, not the typed text, and the reverse button is enabled only while the two
 * agree.
 */
#include "uReversalFormBase.h"

#include "DataGrid.h"
#include "Database.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "ToolButtons.h"
#include "UnitYF_Pub_Components.h"
#include "UserMaskEdit.h"
#include "uFormGridHelpers.h"
#include "uGridHelpers.h"
#include "uHostParams.h"
#include "uPubFunction.h"
#include "uStoreReviewParts.h"
#include "ufrmMessage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <vector>

using namespace Qt::StringLiterals;

// The button's state is worked out again only when the text changes. A load that sets loadedNo_
// while the text stays the same therefore has to enable reverse_ itself.
TReversalFormBase::TReversalFormBase(
    QWidget* parent, const QString& caption, const QString& reverseName, const QString& numberName)
    : TBaseDLLForm(parent, caption, {900, 560})
{
    ToolBar1 = Named<QWidget>(u"ToolBar1"_s, pnlBaseFormContainer);
    reverse_ = MakeTextButton(ToolBar1, reverseName, u"冲销(&B)"_s);
    TBtnPrint = MakeToolButton(ToolBar1, u"TBtnPrint"_s, TToolButtonKind::Print);
    TBtnHelp = MakeToolButton(ToolBar1, u"TBtnHelp"_s, TToolButtonKind::Help);
    TBtnHelp->hide();
    TBtnExit = MakeToolButton(ToolBar1, u"TBtnExit"_s, TToolButtonKind::Exit);
    LayOutToolBar(ToolBar1, {reverse_, TBtnPrint, TBtnHelp, TBtnExit});

    header_ = Named<QWidget>(u"pnlHeader"_s, pnlBaseFormContainer);
    number_ = new TUserMaskEdit(header_, numberName);
    number_->SetUserMaskType({TUserMaskValue::uvInt});
    number_->MaxLength = 20;
    headerGrid_ = new QGridLayout(header_);

    DBGridEh1 = new TDBGridEh(pnlBaseFormContainer, u"DBGridEh1"_s);
    DBGridEh1->SetMultiSelect(true);
    DBGridEh1->SetFooterVisible(true);
    DBGridEh1->SetStripes(true);

    LayOutStorePage(pnlBaseFormContainer, {ToolBar1, header_}, DBGridEh1);

    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    // A number typed over the loaded one waits for Enter before anything is reversed.
    connect(number_, &QLineEdit::textChanged, this,
        [this](const QString& text) { reverse_->setEnabled(text.trimmed() == loadedNo_ && !loadedNo_.isEmpty()); });
}

QLabel* TReversalFormBase::NewHeaderValue(const QString& name)
{
    auto* label = new QLabel(header_);
    label->setObjectName(name);
    return label;
}

// Puts the title in grid row 0 and the cells in row 1, one column each. Four cells take columns 0
// to 3, column 4 takes the stretch, and the title spans all five so that it is centred over the
// full width.
void TReversalFormBase::LayOutHeader(const QString& title, std::initializer_list<THeaderCell> row)
{
    // A caption names the field after it.
    const std::vector<THeaderCell> cells(row);
    int column = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        QWidget* widget = cells[i].Widget;
        if (!widget) {
            auto* label = new QLabel(cells[i].Caption, header_);
            // A caption followed by another caption, or standing last, gets no buddy.
            if (i + 1 < cells.size() && cells[i + 1].Widget)
                label->setBuddy(cells[i + 1].Widget);
            widget = label;
        }
        headerGrid_->addWidget(widget, 1, column++);
    }
    // The fields keep their own widths; the room left stays at the end of the row.
    headerGrid_->setColumnStretch(column, 1);
    headerGrid_->addWidget(new QLabel(title, header_), 0, 0, 1, column + 1, Qt::AlignCenter);
}

// keyField is also the name of the query parameter that OpenLines binds, so the SQL must contain a
// parameter of that name.
Query* TReversalFormBase::SetLines(
    const QString& name, const Sql& sql, const QString& keyField, std::initializer_list<TReviewColumn> columns)
{
    lines_ = NewQuery(this, name, sql);
    keyField_ = keyField;
    DBGridEh1->SetDataSet(lines_);
    AddReviewColumns(DBGridEh1, columns, true);
    return lines_;
}

// The query is closed first so that the new number takes effect on reopening. An empty number is
// passed on purpose by ShowEmpty and ShowNotFound, to replace the lines on show.
void TReversalFormBase::OpenLines(const QString& number)
{
    lines_->Close();
    lines_->ParamByName(keyField_).SetAsString(number);
    lines_->Open();
}

// Clearing a filled number field fires textChanged, which disables the reverse button, since an
// empty text never counts as the loaded number.
void TReversalFormBase::ShowEmpty()
{
    HidePurchaseColumns(DBGridEh1);
    number_->clear();
    number_->setFocus();
    OpenLines({});
}

void TReversalFormBase::FormShow()
{
    ShowEmpty();
}

void TReversalFormBase::FormActivate()
{
    ShowModuleHint(u"Ctrl+鼠标或Shift+上下方向键---多行选择"_s);
}

// The SQL must take :YFBMBH as well as the parameter named by keyField, because OpenTypedHead
// binds both. The labels listed are the ones ShowNotFound blanks, so a value label left out would
// keep the previous document's text.
Query* TReversalFormBase::SetHead(const QString& name, const Sql& sql, const QString& keyField,
    const QString& typeField, const QString& counterKind, const QString& notFound,
    std::initializer_list<QLabel*> labels)
{
    head_ = NewQuery(this, name, sql);
    headKey_ = keyField;
    typeField_ = typeField;
    counterKind_ = counterKind;
    notFound_ = notFound;
    notFoundLabels_ = labels;
    return head_;
}

// Hands the number back even when it returns false. On success it sets loadedType_ but not
// loadedNo_, which is left to the caller along with opening the lines.
bool TReversalFormBase::OpenTypedHead(QString& number)
{
    number = TypedNumber();
    head_->Close();
    head_->ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    head_->ParamByName(headKey_).SetAsString(number);
    head_->Open();
    if (head_->IsEmpty()) {
        ShowNotFound();
        return false;
    }
    loadedType_ = head_->FieldByName(typeField_).AsString().trimmed();
    return true;
}

// Forgets the former document before the message appears, so its lines can no longer be reversed.
// Focus and selection come last, so the next number typed replaces the one that was not found.
void TReversalFormBase::ShowNotFound()
{
    loadedNo_.clear();
    loadedType_.clear();
    for (QLabel* label : notFoundLabels_)
        label->clear();
    OpenLines({});
    reverse_->setEnabled(false);
    ShowMsg(notFound_);
    number_->setFocus();
    number_->selectAll();
}

// With YF_AutoMatch set to "Y", a short number is expanded for the document kind given to SetHead.
// The result is written back to the field because the button and LoadedWithLines compare the
// field's text with loadedNo_.
QString TReversalFormBase::TypedNumber()
{
    QString number = number_->text().trimmed();
    if (GetUserParam(u"YF_AutoMatch"_s, u"N"_s) == u"Y"_s && !number.isEmpty()) {
        number = ExpandDocumentNo(counterKind_, number).trimmed();
        number_->setText(number);
    }
    return number;
}

// True only while the field still shows the loaded number and the grid has lines, so a number
// typed over it but not yet loaded counts as not loaded.
bool TReversalFormBase::LoadedWithLines() const
{
    return number_->text().trimmed() == loadedNo_ && !loadedNo_.isEmpty() && lines_->Active() && !lines_->IsEmpty();
}

// Joins the batch field of the selected rows with "*" into keys; an empty result means no usable
// selection and shows the caller's message.
bool TReversalFormBase::SelectedBatches(const QString& batchField, const QString& message, QString& keys)
{
    keys.clear();
    JoinSelectedRowValues(DBGridEh1, batchField, u"*"_s, keys);
    if (!keys.isEmpty())
        return true;
    ShowMsg(message);
    return false;
}

// The caller passes the reversing function and the DbError member that yields the detail to show,
// so each window reuses the same selection, error and success handling. The text that the function
// returns is not used. Only DbError is caught here, and the lines are not reopened, so refreshing
// after true is up to the caller.
bool TReversalFormBase::ReverseSelected(const QString& batchField, const QString& none,
    QString (*reverse)(const QString&, const QString&, int), QString (DbError::*detail)() const)
{
    QString keys;
    if (!SelectedBatches(batchField, none, keys))
        return false;
    try {
        reverse(loadedNo_, keys, CurOperatorNo);
    } catch (const DbError& e) {
        ShowErrorDetail(e.ErrorText(), (e.*detail)());
        return false;
    }
    ShowMsg(u"冲销成功."_s);
    return true;
}

// param is a copy, so the header and footer set here do not reach the caller's settings. The
// header prints loadedNo_, the document the lines belong to, even if another number has been typed
// since.
void TReversalFormBase::PreviewLines(TcxGridPrintParam param)
{
    if (!lines_->Active() || lines_->IsEmpty())
        return;
    param.HeaderRight = u"№"_s + loadedNo_ + u" 第: &[Page] 页"_s;
    param.FooterRight = u"打印日期："_s + GetServerDateDashed();
    PreviewCxGrid(DBGridEh1, param);
}

// The base class sees the key first. Setting key to 0 marks it as used; Enter loads only while the
// number field has the focus, so elsewhere it keeps its usual effect.
void TReversalFormBase::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    if ((shift & Qt::AltModifier) && key == Qt::Key_1) {
        number_->setFocus();
        key = 0;
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && focusWidget() == number_) {
        LoadDocument();
        key = 0;
    }
}
