/*
 * Lets the login pharmacy correct and confirm its lines of price changes that the entering
 * department has already confirmed. A refresh fills the batch box and takes its first number, and
 * choosing a number loads the head data and the pharmacy's open lines into QueryTJMX. Confirming,
 * printing and saving then work on that same batch_. While stocks are edited, the typed values
 * stay in the query's cached updates until a save has checked the lines and passed them on. A
 * successful save or confirmation ends with a refresh, so the box starts again at its first batch.
 */
#include "UnitYF_YPTJQR.h"

#include "DataGrid.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UnitPrintGrid.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uModuleGlobals.h"
#include "uPriceChanges.h"
#include "uPubFunction.h"
#include "uReviewFormBase.h"
#include "uStoreReviewParts.h"
#include "ufrmMessage.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The constant exists only for its initializer, which registers the form during static
// initialization.
const bool registeredTfrmYF_YPTJQR = RegisterForm<TfrmYF_YPTJQR>();

// Position of SJKC00 in the constructor's column list, counted from 0. It has to move with that
// entry, because editing and the checks before a save select the cell by it.
constexpr int kActualStockColumn = 8;

} // namespace

TfrmYF_YPTJQR::TfrmYF_YPTJQR(QWidget* parent)
    : TBaseDLLForm(parent, u"药品调价确认"_s, {1000, 600})
{
    ToolBar1 = Named<QWidget>(u"ToolBar1"_s, pnlBaseFormContainer);
    MakeToolBarButtons(ToolBar1,
        {{&TBtnEdit, u"TBtnEdit"_s, TToolButtonKind::Edit, true},
            {&TBtnSave, u"TBtnSave"_s, TToolButtonKind::Save, true},
            {&TBtnCancel, u"TBtnCancel"_s, TToolButtonKind::Cancel, true}});
    MakeToolBarButtons(ToolBar1,
        {{&TBtnConfirm, u"TBtnConfirm"_s, TToolButtonKind::Confirm},
            {&TBtnPrint, u"TBtnPrint"_s, TToolButtonKind::Print}, {&TBtnRefresh, u"TBtnRefresh"_s, u"刷新(&R)"_s},
            {&TBtnHelp, u"TBtnHelp"_s, TToolButtonKind::Help, true},
            {&TBtnExit, u"TBtnExit"_s, TToolButtonKind::Exit}});
    LayOutToolBar(ToolBar1, {TBtnEdit, TBtnSave, TBtnCancel, TBtnConfirm, TBtnPrint, TBtnRefresh, TBtnHelp, TBtnExit});

    auto* header = new QWidget(pnlBaseFormContainer);
    CmbTJPC = Named<QComboBox>(u"CmbTJPC"_s, header);
    StaticTextBM = Named<QLabel>(u"StaticTextBM"_s, header);
    StaticTextSJ = Named<QLabel>(u"StaticTextSJ"_s, header);
    Label1 = Named<QLabel>(u"Label1"_s, u"(&1)"_s, header);
    // As the box's buddy, the label passes its Alt+1 mnemonic on to the batch box.
    Label1->setBuddy(CmbTJPC);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    // The accelerator's "(1)" closes the box's caption, as "入库单号(1)" does on the stock-in correction.
    auto* caption = new QHBoxLayout;
    caption->setSpacing(0);
    caption->addWidget(new QLabel(u"调价批次"_s, header));
    caption->addWidget(Label1);
    headerLayout->addLayout(caption);
    headerLayout->addWidget(CmbTJPC);
    headerLayout->addWidget(new QLabel(u"调价部门"_s, header));
    headerLayout->addWidget(StaticTextBM);
    headerLayout->addWidget(new QLabel(u"执行时间"_s, header));
    headerLayout->addWidget(StaticTextSJ);
    headerLayout->addStretch();

    // The difference unrounded; the adjustment amount rounded to the even cent, without an addend.
    QueryTJMX = NewCachedQuery(this, u"QueryTJMX"_s,
        u"select x.*,(select ypmlbz from bm_yd0000 where ypnm00=x.ypnm00) ypmlbz,"
        u" x.XLSDJ0-x.YLSDJ0 C_LSCJ,"
        u" round((x.SJKC00*(x.XLSDJ0-x.YLSDJ0)*100)::float8)::numeric/100 C_TJSY"
        u" from YK_YPTJMX x"
        u" where x.YPTJPC=:YPTJPC AND x.YXBMBH=:YXBMBH AND x.SFQR00='N'"
        u" ORDER BY x.YPMC00"_sql);

    DBGridEh1 = NewReviewGrid(pnlBaseFormContainer, u"DBGridEh1"_s, QueryTJMX, true);
    // Enter goes down to the next line in eventFilter, so the grid must not also move to the next
    // column.
    DBGridEh1->EnterMovesToNextColumn = false;
    struct ColumnSpec
    {
        QString field, title;
        int width;
    };
    const ColumnSpec columns[] = {{u"YPMC00"_s, u"药品名称"_s, 140}, {u"YPGG00"_s, u"规格"_s, 90},
        {u"TJDW00"_s, u"单位"_s, 40}, {u"GJPJDJ"_s, u"购进单价"_s, 70}, {u"YLSDJ0"_s, u"零售价|原价"_s, 70},
        {u"XLSDJ0"_s, u"零售价|现价"_s, 70}, {u"C_LSCJ"_s, u"零售价|差价"_s, 70}, {u"ZMKC00"_s, u"账面库存"_s, 70},
        {u"SJKC00"_s, u"实际库存"_s, 70}, {u"C_TJSY"_s, u"调价损益"_s, 80}, {u"BZ0000"_s, u"备注"_s, 100},
        {u"SFQR00"_s, u"是否确认"_s, 60}, {u"YPMLBZ"_s, u"药品目录备注"_s, 100}};
    for (const ColumnSpec& s : columns) {
        TGridColumn* c = DBGridEh1->AddColumn(u"col"_s + s.field, s.field, s.title, s.width);
        // Making the grid editable in SetMode therefore opens the actual stock only; the other
        // columns stay read-only in both modes.
        c->ReadOnly = s.field != u"SJKC00"_s;
        if (s.field == u"C_LSCJ"_s || s.field == u"GJPJDJ"_s || s.field == u"YLSDJ0"_s || s.field == u"XLSDJ0"_s)
            c->DisplayFormat = u"0.0000"_s;
        if (s.field == u"C_TJSY"_s) {
            c->DisplayFormat = u"0.00"_s;
            c->FooterKind = TFooterKind::Sum;
            c->FooterFormat = u"0.00"_s;
        }
    }
    // The numbers from here on are positions in the columns list above. FormShow also counts on
    // the purchase price being column 3, so a new column in the middle shifts all of these.
    DBGridEh1->Column(0)->FooterKind = TFooterKind::Text;
    DBGridEh1->Column(0)->FooterText = u"合  计"_s;
    DBGridEh1->Column(1)->FooterKind = TFooterKind::Count;
    DBGridEh1->Column(kActualStockColumn)->SetVisible(false);
    DBGridEh1->Column(10)->SetVisible(false);
    DBGridEh1->Column(11)->SetCheckBox(u"Y"_s, u"N"_s);
    DBGridEh1->Column(11)->SetVisible(false);
    // The column argument is ignored, so the whole line turns red. With an actual stock of 10 and
    // a price going from 5.00 to 4.50, C_TJSY is 10 * -0.50 = -5.00 and the line is red; a result
    // of 0 keeps the normal colour.
    DBGridEh1->OnGetCellColors = [this](int record, TGridColumn*, QColor&, QColor& text) {
        const int at = QueryTJMX->FieldIndex(u"C_TJSY"_s);
        if (at >= 0 && QueryTJMX->AsStringAt(record, at).toDouble() < 0)
            text = Qt::red;
    };

    auto* layout = new QVBoxLayout(pnlBaseFormContainer);
    layout->addWidget(ToolBar1);
    layout->addWidget(header);
    layout->addWidget(DBGridEh1, 1);

    // The filter sees the grid's keys before the grid does, which is how eventFilter can swallow
    // them.
    DBGridEh1->installEventFilter(this);

    connect(TBtnEdit, &QToolButton::clicked, this, Guarded([this] { TBtnEditClick(); }));
    connect(TBtnSave, &QToolButton::clicked, this, Guarded([this] { TBtnSaveClick(); }));
    connect(TBtnCancel, &QToolButton::clicked, this, Guarded([this] { TBtnCancelClick(); }));
    connect(TBtnConfirm, &QToolButton::clicked, this, Guarded([this] { TBtnConfirmClick(); }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
    connect(TBtnRefresh, &QToolButton::clicked, this, Guarded([this] { TBtnRefreshClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(CmbTJPC, &QComboBox::currentIndexChanged, this, Guarded([this] { ChooseBatch(); }));
}

void TfrmYF_YPTJQR::FormShow()
{
    // Column 3 is the purchase price, which is withheld when the setting is N.
    if (Setting_YF_SFXSGJJ == u"N"_s)
        DBGridEh1->Column(3)->Withhold();
    TBtnRefreshClick();
    SetMode(0);
}

void TfrmYF_YPTJQR::FormActivate()
{
    ShowModuleHint(u"\"实际库存\"可以修改"_s);
}

void TfrmYF_YPTJQR::FormClose(TCloseAction& action)
{
    // Only unsaved editing asks. On a refusal the base class is not called, so the window and the
    // typed stocks stay as they are.
    if (mode_ == 2 && !ConfirmYesNo(u"还未保存,您真的要退出吗？"_s, 3)) {
        action = TCloseAction::caNone;
        return;
    }
    TBaseDLLForm::FormClose(action);
}

// Mode 0 is browsing and any other value counts as editing. Batch box, confirm, refresh and exit
// are locked while editing, so the lines can't be reloaded or confirmed under stocks that are not
// saved yet.
void TfrmYF_YPTJQR::SetMode(int mode)
{
    mode_ = mode;
    const bool browse = mode == 0;
    for (QWidget* w : QList<QWidget*> {CmbTJPC, TBtnConfirm, TBtnRefresh, TBtnExit})
        w->setEnabled(browse);
    TBtnSave->setEnabled(!browse);
    TBtnCancel->setEnabled(!browse);
    DBGridEh1->SetEditable(!browse);
    ShowModuleHint(browse ? u"浏览"_s : u"修改"_s);
}

// Shared precondition of confirming, printing, editing and saving. It is false when no batch is
// chosen, because ChooseBatch then closes the query.
bool TfrmYF_YPTJQR::LinesShown() const
{
    return QueryTJMX->Active() && !QueryTJMX->IsEmpty();
}

void TfrmYF_YPTJQR::TBtnRefreshClick()
{
    StaticTextBM->clear();
    StaticTextSJ->clear();
    // A batch is listed when its head is confirmed and at least one line of this pharmacy is not.
    // DISTINCT is needed because of the join: a batch with 12 open lines would otherwise appear 12
    // times.
    Query batches(u"Select DISTINCT T.YPTJPC From YK_YPTJMX X JOIN YK_YPTJ00 T ON X.YPTJPC=T.YPTJPC"
                  u" Where X.YXBMBH=:YXBMBH and X.SFQR00='N' and T.SFQR00='Y' ORDER BY T.YPTJPC"_sql);
    batches.ParamByName(u"YXBMBH"_s).SetAsInteger(PharmacyDeptNo);
    batches.Open();
    QStringList numbers;
    for (batches.First(); !batches.Eof(); batches.Next())
        numbers << batches.Fields(0).AsString();
    {
        // Clearing and refilling the box would fire currentIndexChanged and load batches halfway
        // through. With the signals blocked, the call after this block loads exactly once, also
        // when the list is empty and the lines have to be closed.
        const QSignalBlocker quiet(CmbTJPC);
        CmbTJPC->clear();
        CmbTJPC->addItems(numbers);
        CmbTJPC->setCurrentIndex(numbers.isEmpty() ? -1 : 0);
    }
    ChooseBatch();
}

void TfrmYF_YPTJQR::ChooseBatch()
{
    // The number stays text: numbers carry leading zeros.
    batch_ = CmbTJPC->currentText().trimmed();
    // Cleared before anything is read, so that a printout can't carry the effective time of the
    // batch shown before.
    effective_.clear();
    if (batch_.isEmpty()) {
        QueryTJMX->Close();
        return;
    }
    Query head(u"SELECT T.QRRQ00,T.QRSJ00,B.BMMC00 FROM YK_YPTJ00 T JOIN BM_BMBM00 B ON T.YKBMBH=B.BMBH00"
               u" WHERE T.YPTJPC=:YPTJPC"_sql);
    head.ParamByName(u"YPTJPC"_s).SetAsString(batch_);
    head.Open();
    if (!head.IsEmpty()) {
        StaticTextBM->setText(head.FieldByName(u"BMMC00"_s).AsString());
        effective_ = FormatDateText(head.FieldByName(u"QRRQ00"_s).AsString(), u"0"_s) + u" "_s
            + head.FieldByName(u"QRSJ00"_s).AsString();
        StaticTextSJ->setText(effective_);
    }
    // The query is closed and opened again because new parameter values only count for a new run.
    // It returns this pharmacy's lines with SFQR00='N' and leaves out those of other departments
    // in the same batch.
    QueryTJMX->Close();
    QueryTJMX->ParamByName(u"YPTJPC"_s).SetAsString(batch_);
    QueryTJMX->ParamByName(u"YXBMBH"_s).SetAsInteger(PharmacyDeptNo);
    QueryTJMX->Open();
}

void TfrmYF_YPTJQR::TBtnConfirmClick()
{
    if (!LinesShown())
        return;
    try {
        // The call gets the batch and the department, not the rows on screen. On an error the
        // refresh is skipped and the batch stays displayed for another try.
        ConfirmPharmacyPriceLines(batch_, PharmacyDeptNo, CurOperatorNo);
    } catch (const DbError& e) {
        ShowErrorDetail(u"确认失败."_s, e.ErrorDetail());
        return;
    }
    ShowMsg(u"确认成功!"_s);
    TBtnRefreshClick();
}

void TfrmYF_YPTJQR::TBtnPrintClick()
{
    if (!LinesShown())
        return;
    // batch_ and effective_ come from the same ChooseBatch run as the lines, so heading and
    // content belong together.
    ShowPrintGridForm(DBGridEh1, u"执行时间："_s + effective_, u"部门:"_s + CurDeptName + u"    No."_s + batch_,
        u"确认人："_s + CurOperatorName, u"打印日期："_s + GetServerDateDashed());
}

void TfrmYF_YPTJQR::TBtnEditClick()
{
    if (!LinesShown())
        return;
    SetMode(2);
    // Edit is only called from the browse state, so a line already being edited is left alone.
    if (QueryTJMX->GetState() == Query::State::Browse)
        QueryTJMX->Edit();
    DBGridEh1->setFocus();
    DBGridEh1->SetCol(kActualStockColumn);
}

void TfrmYF_YPTJQR::TBtnSaveClick()
{
    if (mode_ != 2 || !LinesShown())
        return;
    // Posts the line still being typed; otherwise its stock would not take part in the checks and
    // the save.
    if (QueryTJMX->GetState() != Query::State::Browse)
        QueryTJMX->Post();
    // A refusal returns from inside the loop, so the cursor stays on the first bad line and
    // selecting the column puts the user in the cell to correct.
    for (QueryTJMX->First(); !QueryTJMX->Eof(); QueryTJMX->Next()) {
        const QString stock = QueryTJMX->FieldByName(u"SJKC00"_s).AsString().trimmed();
        bool ok = false;
        const double value = stock.toDouble(&ok);
        QString refusal;
        // A blank stock has its own message. 0, 2.5 and 999999999 pass, while -1, 1000000000 and
        // 12a are refused as invalid.
        if (stock.isEmpty())
            refusal = u"实际库存"_s + u"不能为空!"_s;
        else if (!ok || value < 0 || value > 999999999)
            refusal = u"实际库存"_s + u"为无效数据!"_s;
        if (!refusal.isEmpty()) {
            ShowWarning(refusal);
            DBGridEh1->setFocus();
            DBGridEh1->SetCol(kActualStockColumn);
            return;
        }
    }
    try {
        // On an error the form stays in mode 2 with its cached changes, so the user can correct
        // them and save again.
        SavePharmacyPriceStocks(batch_, PharmacyDeptNo, DocumentLines(*QueryTJMX, u"YPNM00"_s));
    } catch (const DbError& e) {
        ShowErrorDetail(u"保存出错."_s, e.ErrorDetail());
        return;
    }
    // The cached changes are settled only after the save has gone through. Done earlier, a failed
    // save would have nothing left to cancel.
    QueryTJMX->CommitUpdates();
    ShowMsg(u"保存成功!"_s);
    SetMode(0);
    TBtnRefreshClick();
}

void TfrmYF_YPTJQR::TBtnCancelClick()
{
    if (QueryTJMX->Active()) {
        // The line in edit is cancelled first, then CancelUpdates drops the stocks already posted
        // to the cache.
        if (QueryTJMX->GetState() != Query::State::Browse)
            QueryTJMX->Cancel();
        QueryTJMX->CancelUpdates();
    }
    SetMode(0);
}

bool TfrmYF_YPTJQR::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Down on the last line is swallowed because the grid could otherwise append a line there.
        const bool lastLine = QueryTJMX->Active() && QueryTJMX->RecNo() == QueryTJMX->RecordCount();
        // No line is added from the keyboard.
        if (k->key() == Qt::Key_Insert || (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier))
            || (k->key() == Qt::Key_Down && lastLine))
            return true;
        if (mode_ == 2 && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            // Enter posts the typed stock and moves to the next line, so a column of stocks can be
            // typed from top to bottom.
            RunGuarded([this] {
                if (QueryTJMX->GetState() != Query::State::Browse)
                    QueryTJMX->Post();
                QueryTJMX->Next();
            });
            return true;
        }
    }
    return TBaseDLLForm::eventFilter(watched, event);
}

void TfrmYF_YPTJQR::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // The base class gets the key first and may change it, as it is passed by reference.
    TBaseDLLForm::FormKeyDown(key, shift);
    if (key == Qt::Key_Tab && DBGridEh1->hasFocus()) {
        HandleGridEhTabKey(this, DBGridEh1, key, shift);
        return;
    }
    if ((shift & Qt::AltModifier) && key == Qt::Key_1) {
        CmbTJPC->setFocus();
        // Zero marks the key as used, so it is not handled again.
        key = 0;
    }
}
