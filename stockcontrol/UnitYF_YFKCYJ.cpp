/*
 * Finds the drugs that a stock limit or recent consumption calls attention to and turns a
 * selection of them into requisitions. AlarmClick gathers the conditions and opens qryCX on the
 * left. MoveClick and MoveBackClick carry rows between it and qryTmpCGD on the right, and
 * ConvertClick makes requisitions from the right list. The number of the last requisition is left
 * in PendingRequisitionNo before the host is asked to open the requisition window. Both lists mark
 * their rows with Y in the field XZ.
 */
#include "UnitYF_YFKCYJ.h"

#include "DataGrid.h"
#include "Database.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "uDepartmentRequisitions.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uReviewFormBase.h"
#include "uStockAlarm.h"
#include "ufrmMessage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_YPKCYJ = RegisterForm<TfrmYF_YPKCYJ>();

// Both lists show the same columns; the requisition list adds the hidden drug number and remark.
void AddListColumns(TcxGridDBTableView* view, bool requisition)
{
    view->AddColumn(u"colZTBZMC"_s, u"ZTBZMC"_s, u"暂停标志"_s, 60);
    // The mark is kept in the data but its column stays hidden; the user sees it as the row colour
    // set at the end of this function.
    view->AddColumn(u"colXZ"_s, u"XZ"_s, u"选择"_s, 40)->SetVisible(false);
    if (requisition)
        view->AddColumn(u"colYPNM00"_s, u"YPNM00"_s, u"药品内码"_s, 60)->SetVisible(false);
    TGridColumn* name = view->AddColumn(u"colYPMC00"_s, u"YPMC00"_s, u"药品名称"_s, 160);
    name->FooterKind = TFooterKind::Text;
    name->FooterText = u"合计:"_s;
    view->AddColumn(u"colYPGG00"_s, u"YPGG00"_s, u"药品规格"_s, 90)->FooterKind = TFooterKind::Count;
    // Field and caption pairs for the plain columns. The column name is built from the field, so
    // SYHL00 becomes colSYHL00.
    const std::pair<const char16_t*, const char16_t*> columns[]
        = {{u"SYHL00", u"上月耗量"}, {u"SJKCSL", u"库存数量"}, {u"KCXX00", u"低限量"}, {u"KCSX00", u"高限量"},
            {u"BZKCSL", u"标准量"}, {u"PFJ000", u"批发价"}, {u"GJJ000", u"进货价"}, {u"LSJ000", u"零售价"},
            {u"YPBM00", u"编码"}, {u"YPFLMC", u"分类"}, {u"KCSLYK", u"药库库存数量"}};
    for (const auto& [field, caption] : columns)
        view->AddColumn(
            u"col"_s + QString::fromUtf16(field), QString::fromUtf16(field), QString::fromUtf16(caption), 70);
    if (requisition)
        view->AddColumn(u"colBZ0000"_s, u"BZ0000"_s, u"备注"_s, 100)->SetVisible(false);
    else
        view->AddColumn(u"colYPSPM0"_s, u"YPSPM0"_s, u"商品名"_s, 100);
    view->SetShowRowNumbers(true);
    view->SetFooterVisible(true);
    view->SetEditable(false);
    // Marked rows: black on $83CEFB.
    view->OnGetCellColors = [view](int record, TGridColumn*, QColor& background, QColor& text) {
        // The grid may be painted before its query was ever opened, hence both tests.
        Query* q = view->DataSet();
        // Reads the record being painted, not the current one, so painting does not depend on the
        // cursor.
        if (q && q->Active() && q->AsStringAt(record, q->FieldIndex(u"XZ"_s)) == u"Y"_s) {
            // QColor takes red, green, blue, whereas the value $83CEFB is written blue, green,
            // red; that is why the bytes appear in reverse order.
            background = QColor(0xFB, 0xCE, 0x83);
            text = Qt::black;
        }
    };
}

// Gives the same form as defaultBegin_ and defaultEnd_, so 5 March 2024 becomes 20240305.
QString Ymd(const QDateEdit* edit)
{
    return edit->date().toString(u"yyyyMMdd"_s);
}

} // namespace

TfrmYF_YPKCYJ::TfrmYF_YPKCYJ(QWidget* parent)
    : TBaseDLLForm(parent, u"药房库存预警"_s, {1100, 640})
{
    // The default consumption period is fixed when the form is made.
    defaultBegin_ = QDate::currentDate().addDays(-30).toString(u"yyyyMMdd"_s);
    defaultEnd_ = QDate::currentDate().toString(u"yyyyMMdd"_s);

    auto* conditions = Named<QGroupBox>(u"grpYJTJ"_s, u"预警条件"_s, pnlBaseFormContainer);
    RBZDXL = Named<QRadioButton>(u"RBZDXL"_s, u"最低限量"_s, conditions);
    RBZDXL->setChecked(true);
    RBZGXL = Named<QRadioButton>(u"RBZGXL"_s, u"最高限量"_s, conditions);
    RBBZKC = Named<QRadioButton>(u"RBBZKC"_s, u"标准库存"_s, conditions);
    RBSYHL = Named<QRadioButton>(u"RBSYHL"_s, conditions);
    CBoxSYHL = Named<QCheckBox>(u"CBoxSYHL"_s, u"上月耗量"_s, conditions);
    cxdtBeginDate = NewDateEdit(conditions, u"cxdtBeginDate"_s, u"yyyy-MM-dd"_s);
    cxdtEndDate = NewDateEdit(conditions, u"cxdtEndDate"_s, u"yyyy-MM-dd"_s);
    // The editors start with the same thirty days as the default period but stay disabled until
    // the consumption box is ticked.
    cxdtBeginDate->setDate(QDate::currentDate().addDays(-30));
    cxdtEndDate->setDate(QDate::currentDate());
    cxdtBeginDate->setEnabled(false);
    cxdtEndDate->setEnabled(false);
    cxCbb_YPLB = Named<QComboBox>(u"cxCbb_YPLB"_s, conditions);
    cbbSFDJ = Named<QComboBox>(u"cbbSFDJ"_s, conditions);
    // The position in this list is cast to TDecoction in AlarmClick and MoveClick, so the order of
    // the entries must match the order of that enumeration.
    cbbSFDJ->addItems({u"全部"_s, u"代煎"_s, u"自煎"_s, u"门诊代煎"_s, u"住院代煎"_s});
    cbbSFDJ->hide();
    CBoxYKKC = Named<QCheckBox>(u"CBoxYKKC"_s, u"过滤药库库存数量为0"_s, conditions);
    CBoxYKKC->hide();
    ChkB_GLZTYP = Named<QCheckBox>(u"ChkB_GLZTYP"_s, u"显示暂停药品"_s, conditions);
    auto* c = new QGridLayout(conditions);
    c->addWidget(RBZDXL, 0, 0);
    c->addWidget(RBZGXL, 0, 1);
    c->addWidget(RBBZKC, 0, 2);
    // The fourth limit has no caption: it sits against the box it ticks and takes its name.
    RBSYHL->setAccessibleName(CBoxSYHL->text());
    // Only the layout is nested. RBSYHL is still a child of the group box, so it remains mutually
    // exclusive with the other three radio buttons.
    auto* consumption = new QHBoxLayout;
    consumption->setSpacing(2);
    consumption->addWidget(RBSYHL);
    consumption->addWidget(CBoxSYHL, 1);
    c->addLayout(consumption, 0, 3, 1, 2);
    c->addWidget(cxdtBeginDate, 0, 5);
    c->addWidget(cxdtEndDate, 0, 6);
    c->addWidget(new QLabel(u"分类:"_s, conditions), 1, 0);
    c->addWidget(cxCbb_YPLB, 1, 1);
    c->addWidget(cbbSFDJ, 1, 2);
    c->addWidget(CBoxYKKC, 1, 3, 1, 2);
    c->addWidget(ChkB_GLZTYP, 1, 5);

    btnYJ = NewPushButton(pnlBaseFormContainer, u"btnYJ"_s, u"预警"_s);
    btnZCQLD = NewPushButton(pnlBaseFormContainer, u"btnZCQLD"_s, u"转成请领单"_s);
    // Stays disabled until MoveClick has put at least one row into the requisition list.
    btnZCQLD->setEnabled(false);
    btnExit = NewPushButton(pnlBaseFormContainer, u"btnExit"_s, u"退出"_s);
    btnLXZ = NewPushButton(pnlBaseFormContainer, u"btnLXZ"_s, u"列选择"_s);
    btnFilter = NewPushButton(pnlBaseFormContainer, u"btnFilter"_s, u"过滤"_s);
    btnRestore = NewPushButton(pnlBaseFormContainer, u"btnRestore"_s, u"还原"_s);
    btnFilter2 = NewPushButton(pnlBaseFormContainer, u"btnFilter2"_s, u"过滤"_s);
    btnRestore2 = NewPushButton(pnlBaseFormContainer, u"btnRestore2"_s, u"还原"_s);
    btnQX = NewPushButton(pnlBaseFormContainer, u"btnQX"_s, u"全选"_s);
    btnFX = NewPushButton(pnlBaseFormContainer, u"btnFX"_s, u"反选"_s);
    btnXR = NewPushButton(pnlBaseFormContainer, u"btnXR"_s, u">"_s);
    btnXR->setToolTip(u"Next Record"_s);
    btn2 = NewPushButton(pnlBaseFormContainer, u"btn2"_s, u">>"_s);
    btn2->setToolTip(u"Last Record"_s);
    btnXC = NewPushButton(pnlBaseFormContainer, u"btnXC"_s, u"<"_s);
    btnXC->setToolTip(u"Previous Record"_s);
    btn4 = NewPushButton(pnlBaseFormContainer, u"btn4"_s, u"<<"_s);
    btn4->setToolTip(u"First Record"_s);

    // Neither query has SQL yet: AlarmClick supplies it for qryCX, and qryTmpCGD stays closed
    // until rows are moved. The methods below therefore test Active before they touch a list.
    qryCX = NewCachedQuery(this, u"qryCX"_s);
    qryTmpCGD = NewCachedQuery(this, u"qryTmpCGD"_s);
    TvYjCx = new TcxGridDBTableView(pnlBaseFormContainer, u"TvYjCx"_s);
    TvYjCx->SetDataSet(qryCX);
    AddListColumns(TvYjCx, false);
    TvTmpCGD = new TcxGridDBTableView(pnlBaseFormContainer, u"TvTmpCGD"_s);
    TvTmpCGD->SetDataSet(qryTmpCGD);
    AddListColumns(TvTmpCGD, true);
    // Gives the column chooser a list to work on before the user has clicked in either one.
    lastFocused_ = TvYjCx;

    auto* top = new QHBoxLayout;
    top->addWidget(conditions, 1);
    for (QPushButton* b : {btnYJ, btnZCQLD, btnLXZ, btnExit})
        top->addWidget(b);
    auto* leftBar = new QHBoxLayout;
    for (QPushButton* b : {btnFilter, btnRestore, btnQX, btnFX})
        leftBar->addWidget(b);
    leftBar->addStretch();
    auto* left = new QVBoxLayout;
    left->addLayout(leftBar);
    left->addWidget(TvYjCx, 1);
    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    for (QPushButton* b : {btnXR, btn2, btnXC, btn4})
        arrows->addWidget(b);
    arrows->addStretch();
    auto* rightBar = new QHBoxLayout;
    rightBar->addWidget(btnFilter2);
    rightBar->addWidget(btnRestore2);
    rightBar->addStretch();
    auto* right = new QVBoxLayout;
    right->addLayout(rightBar);
    right->addWidget(TvTmpCGD, 1);
    auto* lists = new QHBoxLayout;
    lists->addLayout(left, 3);
    lists->addLayout(arrows);
    lists->addLayout(right, 2);
    auto* layout = new QVBoxLayout(pnlBaseFormContainer);
    layout->addLayout(top);
    layout->addLayout(lists, 1);

    connect(btnYJ, &QPushButton::clicked, this, Guarded([this] { AlarmClick(); }));
    connect(btnZCQLD, &QPushButton::clicked, this, Guarded([this] { ConvertClick(); }));
    connect(btnExit, &QPushButton::clicked, this, [this] { CloseForm(); });
    connect(btnXR, &QPushButton::clicked, this, Guarded([this] { MoveClick(false); }));
    connect(btn2, &QPushButton::clicked, this, Guarded([this] { MoveClick(true); }));
    connect(btnXC, &QPushButton::clicked, this, Guarded([this] { MoveBackClick(false); }));
    connect(btn4, &QPushButton::clicked, this, Guarded([this] { MoveBackClick(true); }));
    connect(btnQX, &QPushButton::clicked, this, Guarded([this] { MarkAll(*qryCX); }));
    connect(btnFX, &QPushButton::clicked, this, Guarded([this] { InvertMarks(*qryCX); }));
    connect(btnFilter, &QPushButton::clicked, this, Guarded([this] { ShowCxTableFilterDialog(this, TvYjCx); }));
    connect(btnRestore, &QPushButton::clicked, this, Guarded([this] { ClearCxTableFilter(TvYjCx); }));
    connect(btnFilter2, &QPushButton::clicked, this, Guarded([this] { ShowCxTableFilterDialog(this, TvTmpCGD); }));
    connect(btnRestore2, &QPushButton::clicked, this, Guarded([this] { ClearCxTableFilter(TvTmpCGD); }));
    connect(btnLXZ, &QPushButton::clicked, this, Guarded([this] { ShowCxColumnChooser(lastFocused_, this); }));
    // A click on a row marks it or takes its mark away.
    for (TcxGridDBTableView* view : {TvYjCx, TvTmpCGD}) {
        connect(view, &QAbstractItemView::clicked, this, Guarded([this, view] {
            lastFocused_ = view;
            ToggleMark(*view->DataSet());
        }));
    }
    // Connected only after the initial states are set, so building the form does not run an alarm.
    connect(RBSYHL, &QRadioButton::toggled, this, Guarded([this] { ConsumptionRadioClick(); }));
    connect(CBoxSYHL, &QCheckBox::toggled, this, Guarded([this] { ConsumptionBoxClick(); }));
    connect(cxCbb_YPLB, &QComboBox::currentIndexChanged, this, Guarded([this] { CategoryChange(); }));
    connect(ChkB_GLZTYP, &QCheckBox::toggled, this, Guarded([this] { AlarmClick(); }));
}

// The test for empty is needed because every string contains the empty string; without it a
// department with no kind would count as materials. The kinds k and j match.
bool TfrmYF_YPKCYJ::Materials() const
{
    return !CurDeptKind.isEmpty() && u"kj"_s.contains(CurDeptKind);
}

void TfrmYF_YPKCYJ::FormCreate()
{
    TBaseDLLForm::FormCreate();
    // Adding the first entry to an empty combo box moves its index from -1 to 0. Unblocked, that
    // would call CategoryChange and run an alarm before the form is ready.
    cxCbb_YPLB->blockSignals(true);
    // The blank entry comes first and is therefore the initial choice; AlarmClick then passes an
    // empty category.
    cxCbb_YPLB->addItem(QString());
    cxCbb_YPLB->addItems(AlarmCategories(CurDeptName.contains(u"中药"_s)));
    cxCbb_YPLB->blockSignals(false);
    // Rewords the captions of both lists for a materials department, for example 药品名称 to 物资名称.
    if (Materials()) {
        for (TcxGridDBTableView* view : {TvYjCx, TvTmpCGD})
            for (TGridColumn* column : view->Columns())
                column->SetCaption(column->Caption().replace(u"药品"_s, u"物资"_s));
    }
    // Takes the part before the comma and splits it at the bar: the first letter shows the box,
    // the second ticks it. With Y|N,N|N the box is visible and unticked. With N|Y it is hidden yet
    // ticked, and AlarmClick still reads the tick.
    const QString storeFilter = GetDelimitedField(GetSysParam(u"YF_SFXSGLYKKCSLWLGXK"_s, u"N|N,N|N"_s), u',', 1);
    CBoxYKKC->setVisible(GetDelimitedField(storeFilter, u'|', 1) == u"Y"_s);
    CBoxYKKC->setChecked(GetDelimitedField(storeFilter, u'|', 2) == u"Y"_s);
}

void TfrmYF_YPKCYJ::FormShow()
{
    // setChecked emits nothing when the state does not change, so a box that is already ticked
    // needs the direct call. Either way one alarm runs.
    if (ChkB_GLZTYP->isChecked())
        AlarmClick();
    else
        ChkB_GLZTYP->setChecked(true); // runs 预警
}

void TfrmYF_YPKCYJ::ConsumptionRadioClick()
{
    // While the consumption radio is chosen its box stays ticked.
    if (RBSYHL->isChecked())
        CBoxSYHL->setChecked(true);
    // Done after the tick is set. Choosing another limit enables the box again but leaves it
    // ticked, so consumption stays part of the conditions until the user unticks it.
    CBoxSYHL->setEnabled(!RBSYHL->isChecked());
}

void TfrmYF_YPKCYJ::ConsumptionBoxClick()
{
    // Restoring the tick emits toggled again. That inner call finds the box ticked and enables the
    // dates, so the outer call has nothing left to do.
    if (RBSYHL->isChecked() && !CBoxSYHL->isChecked()) {
        CBoxSYHL->setChecked(true);
        return;
    }
    cxdtBeginDate->setEnabled(CBoxSYHL->isChecked());
    cxdtEndDate->setEnabled(CBoxSYHL->isChecked());
}

// The decoction choice exists only for the category 中草药, and it goes back to the first entry each
// time that category is chosen. cbbSFDJ has no handler of its own here, so a change in it takes
// effect at the next alarm.
void TfrmYF_YPKCYJ::CategoryChange()
{
    const bool herbalPieces = cxCbb_YPLB->currentText() == u"中草药"_s;
    if (herbalPieces)
        cbbSFDJ->setCurrentIndex(0);
    cbbSFDJ->setVisible(herbalPieces);
    AlarmClick();
}

void TfrmYF_YPKCYJ::AlarmClick()
{
    TAlarmConditions c;
    c.Pharmacy = PharmacyDeptNo;
    // The lower limit is the fallback, which covers RBZDXL without naming it.
    c.Limit = RBZGXL->isChecked() ? TAlarmLimit::Upper
        : RBBZKC->isChecked()     ? TAlarmLimit::Standard
        : RBSYHL->isChecked()     ? TAlarmLimit::ConsumptionOnly
                                  : TAlarmLimit::Lower;
    c.Consumption = CBoxSYHL->isChecked();
    // With the box unticked the dates in the disabled editors are ignored, even if the user had
    // changed them, and the period fixed at construction is used.
    c.Begin = c.Consumption ? Ymd(cxdtBeginDate) : defaultBegin_;
    c.End = c.Consumption ? Ymd(cxdtEndDate) : defaultEnd_;
    c.Category = cxCbb_YPLB->currentText();
    c.HerbalPharmacy = CurDeptName.contains(u"中药"_s);
    // isVisibleTo asks whether the box would show once the form does. isVisible would be false as
    // long as the form itself is hidden, and the choice would be lost.
    c.Decoction = cbbSFDJ->isVisibleTo(this) ? TDecoction(cbbSFDJ->currentIndex()) : TDecoction::None;
    c.OnlyStoreStock = CBoxYKKC->isChecked();
    c.ShowSuspended = ChkB_GLZTYP->isChecked();
    // A filter set on the previous result is removed before the new rows come in.
    ClearCxTableFilter(TvYjCx);
    const TBoundSql sql = StockAlarmSql(c);
    OpenBound(*qryCX, sql);
}

// The decoction choice at the moment of moving is handed over as a remark for the rows, so batches
// moved under different choices can carry different remarks.
void TfrmYF_YPKCYJ::MoveClick(bool all)
{
    const TDecoction decoction = cbbSFDJ->isVisibleTo(this) ? TDecoction(cbbSFDJ->currentIndex()) : TDecoction::None;
    if (qryTmpCGD->Active())
        ClearCxTableFilter(TvTmpCGD);
    // Moving nothing leaves the button as it was, so it is not switched off while earlier rows
    // still wait in the list.
    if (MoveToRequisitionList(*qryCX, *qryTmpCGD, all, DecoctionRemark(decoction)) > 0)
        btnZCQLD->setEnabled(true);
}

void TfrmYF_YPKCYJ::MoveBackClick(bool all)
{
    if (qryCX->Active())
        ClearCxTableFilter(TvYjCx);
    MoveToAlarmList(*qryTmpCGD, *qryCX, all);
    // Only moving everything back disables conversion. Moving rows back singly may also empty the
    // list with the button still enabled, and ConvertClick catches that case itself.
    if (all)
        btnZCQLD->setEnabled(false);
}

void TfrmYF_YPKCYJ::ConvertClick()
{
    if (!qryTmpCGD->Active() || qryTmpCGD->IsEmpty()) {
        ShowWarning(u"没有明细记录，不能转成请领单！"_s);
        return;
    }
    if (!ConfirmYesNo(u"是否真要生成请领单？"_s, 2))
        return;
    TAlarmConversion conversion;
    conversion.Pharmacy = PharmacyDeptNo;
    conversion.OperatorNo = CurOperatorNo;
    // Materials have no line limit of their own here; a limit of 0 means none.
    conversion.LineLimit = Materials() ? 0 : AlarmLineLimit(GetSysParam(u"YF_SLDSRSFKZHS"_s, u"N"_s));
    conversion.QuantityRule = GetSysParam(u"YF_QLSLSFGJJS"_s, u"0"_s).trimmed();
    QStringList numbers;
    // A database error is reported with its text and ends the conversion here, before any number
    // is passed on.
    try {
        numbers = ConvertToRequisitions(*qryTmpCGD, conversion);
    } catch (const DbError& e) {
        ShowErrorDetail(u"转成请领单失败！"_s, e.ErrorText());
        return;
    }
    // No number means that no requisition was made, so there is nothing to announce or open.
    if (numbers.isEmpty())
        return;
    if (ConfirmYesNo(
            u"药品申领单生产成功!(单号："_s + numbers.join(u' ') + u")"_s + u"\r"_s + u"是否要进行查看？"_s, 1)) {
        // Set before the request, so the number is already in place when the requisition window
        // opens. If 0012 and 0013 were made, the question names both and the window is given 0013.
        PendingRequisitionNo = numbers.last();
        RequestHostOpenAction(u"ACT_YF_YPSL"_s, {});
    }
}
