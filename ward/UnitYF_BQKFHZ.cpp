/*
 * Sums a ward's oral or injection drugs in the upper grid and shows the patients behind the
 * current drug in the lower one. The summary is opened either by the filters or by a slip number,
 * and Chk_CKDH00 decides which controls can be used and which detail query runs. OpenSummary
 * suspends the automatic detail reload, so its callers load the detail themselves afterwards.
 * PresetSlip opens the window's data on a given slip, and a later FormShow keeps the category it
 * chose. Filter collects the inputs for the queries and the export heading.
 */
#include "UnitYF_BQKFHZ.h"

#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uWardWidgets.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Kept for the side effect of its initialiser, which registers the form; the constant is not read
// in this unit.
const bool registeredTfrmYF_BQKFHZ = RegisterForm<TfrmYF_BQKFHZ>();

constexpr quint32 kValuableDrugColour = 0xABABFE;

// Sets a combo without running its change handler, as the program's own settings never refresh.
void Quietly(TExpandComboBox* combo, int index)
{
    // The blocker puts back the earlier blocking state on return, so a call made under another
    // blocker leaves that one in force.
    const QSignalBlocker block(combo);
    combo->SetItemIndex(index);
}

} // namespace

TfrmYF_BQKFHZ::TfrmYF_BQKFHZ(QWidget* parent)
    : TBaseDLLForm(parent, u"病区口服药汇总"_s, {1100, 680})
{
    QWidget* c = pnlBaseFormContainer;
    TBtn_Refresh = MakeTextButton(c, u"TBtn_Refresh"_s, u"刷新"_s);
    TBtn_Find = MakeTextButton(c, u"TBtn_Find"_s, u"按单号查询"_s);
    TBtnPrint = MakeTextButton(c, u"TBtnPrint"_s, u"打印(&P)"_s);
    TBtn_Excel = MakeTextButton(c, u"TBtn_Excel"_s, u"Excel导出"_s);
    TBtnExit = MakeTextButton(c, u"TBtnExit"_s, u"退出(&X)"_s);

    CmbBQ = new TExpandComboBox(c, u"CmbBQ"_s);
    ECmbZT = new TExpandComboBox(c, u"ECmbZT"_s);
    // The combos are filled before their handlers are connected further down, since filling an
    // empty combo can change its index and would start a refresh on a form that is only half
    // built.
    ECmbZT->addItems({u"全部"_s, u"正常"_s, u"退药"_s});
    // Values run parallel to the items: choosing 退药, the third item, gives Filter the state '2'.
    ECmbZT->SetValues({u"0"_s, u"1"_s, u"2"_s});
    ECmb_LB = new TExpandComboBox(c, u"ECmb_LB"_s);
    // This combo has no values because it is read by position: index 1 means injections in Filter,
    // ExportTitle, PresetSlip and SetPresetFilters, so the order of the items must stay.
    ECmb_LB->addItems({u"口服类"_s, u"针剂类"_s});
    ECmbYZLX = new TExpandComboBox(c, u"ECmbYZLX"_s);
    ECmbYZLX->addItems({u"全部"_s, u"长嘱"_s, u"短嘱"_s});
    ECmbYZLX->SetValues({u"0"_s, u"1"_s, u"2"_s});
    ECmb_YPLB = new TExpandComboBox(c, u"ECmb_YPLB"_s);
    Label_YPLB = Named<QLabel>(u"Label_YPLB"_s, u"类别"_s, c);
    Dtp_StartDate = DateEdit(c, u"Dtp_StartDate"_s);
    Dtp_EndDate = DateEdit(c, u"Dtp_EndDate"_s);
    Edt_CKDH00 = NamedEdit(c, u"Edt_CKDH00"_s);
    Chk_CKDH00 = NamedCheck(c, u"Chk_CKDH00"_s, u"领药单号"_s);

    QueryYPHZXX = NamedQuery(this, u"QueryYPHZXX"_s);
    QueryZJYMX = NamedQuery(this, u"QueryZJYMX"_s);

    DBGridEh2 = new TDBGridEh(c, u"DBGridEh2"_s);
    DBGridEh2->SetDataSet(QueryYPHZXX);
    DBGridEh2->SetFooterVisible(true);
    TotalCaption(DBGridEh2->AddColumn(u"colYPMC00"_s, u"YPMC00"_s, u"药品名称"_s, 160));
    DBGridEh2->AddColumn(u"colYPGG00"_s, u"YPGG00"_s, u"规格"_s, 90)->FooterKind = TFooterKind::Count;
    DBGridEh2->AddColumn(u"colLSDJ00"_s, u"LSDJ00"_s, u"单价"_s, 70)->DisplayFormat = u"0.0000"_s;
    DBGridEh2->AddColumn(u"colYPZSL0"_s, u"YPZSL0"_s, u"数量"_s, 60);
    DBGridEh2->AddColumn(u"colQLDW00"_s, u"QLDW00"_s, u"单位"_s, 40);
    TGridColumn* sum = SumFooter(DBGridEh2->AddColumn(u"colC_YPJE"_s, u"C_YPJE"_s, u"金额"_s, 80));
    sum->DisplayFormat = u"0.00"_s;
    DBGridEh2->ColumnsChanged();
    // The test on GZDJ00 comes first, so its colour wins over the stripes; an empty value differs
    // from '0' and is coloured too. The stripes follow DXSYBZ from the query and not the row
    // number.
    DBGridEh2->AddRowColorRule([](Query& q, int record) -> std::optional<quint32> {
        if (q.AsStringAt(record, q.FieldIndex(u"GZDJ00"_s)).trimmed() != u"0"_s)
            return kValuableDrugColour;
        return q.AsStringAt(record, q.FieldIndex(u"DXSYBZ"_s)).trimmed() != u"0"_s ? StripeEvenColor : StripeOddColor;
    });

    DBGridEh1 = new TDBGridEh(c, u"DBGridEh1"_s);
    DBGridEh1->SetDataSet(QueryZJYMX);
    DBGridEh1->SetFooterVisible(true);
    DBGridEh1->SetTitleSort(TTitleSort::Markers);
    TotalCaption(DBGridEh1->AddColumn(u"colZYH000"_s, u"ZYH000"_s, u"住院号"_s, 80));
    DBGridEh1->AddColumn(u"colCH0000"_s, u"CH0000"_s, u"床号"_s, 50);
    DBGridEh1->AddColumn(u"colBRXM00"_s, u"BRXM00"_s, u"姓名"_s, 70)->FooterKind = TFooterKind::Count;
    DBGridEh1->AddColumn(u"colYPZSL0"_s, u"YPZSL0"_s, u"数量"_s, 60)->FooterKind = TFooterKind::Sum;
    DBGridEh1->AddColumn(u"colQLDW00"_s, u"QLDW00"_s, u"单位"_s, 40);
    DBGridEh1->AddColumn(u"colLSDJ00"_s, u"LSDJ00"_s, u"单价"_s, 70)->DisplayFormat = u"0.0000"_s;
    TGridColumn* amount = SumFooter(DBGridEh1->AddColumn(u"colC_YPJE"_s, u"C_YPJE"_s, u"金额"_s, 80));
    amount->DisplayFormat = u"0.00"_s;
    TGridColumn* status = DBGridEh1->AddColumn(u"colTHBZ00"_s, u"THBZ00"_s, u"状态"_s, 60);
    // The two lists are matched by position: a stored '2' is shown as 缺药.
    status->PickList = {u"正常"_s, u"错误"_s, u"缺药"_s, u"缺钱"_s, u"其他"_s};
    status->KeyList = {u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s};
    DBGridEh1->ColumnsChanged();
    StripeRows(DBGridEh1);

    auto* toolbar = new QHBoxLayout;
    for (QToolButton* b : {TBtn_Refresh, TBtn_Find, TBtnPrint, TBtn_Excel, TBtnExit})
        toolbar->addWidget(b);
    toolbar->addStretch();
    auto* filters = new QGridLayout;
    const QList<std::pair<QString, QWidget*>> first {
        {u"所属类别"_s, ECmb_LB}, {u"病区"_s, CmbBQ}, {u"领药日期"_s, Dtp_StartDate}, {u"至"_s, Dtp_EndDate}};
    const QList<std::pair<QString, QWidget*>> second {
        {u"状态"_s, ECmbZT}, {u"医嘱类型"_s, ECmbYZLX}, {QString(), Chk_CKDH00}, {QString(), Edt_CKDH00}};
    // Each pair takes two grid columns, so the first row has captions at 0, 2, 4 and 6 with their
    // fields at 1, 3, 5 and 7, and the class label and combo follow at 8 and 9.
    int column = 0;
    for (const auto& [caption, w] : first) {
        filters->addWidget(new QLabel(caption, c), 0, column++);
        filters->addWidget(w, 0, column++);
    }
    filters->addWidget(Label_YPLB, 0, column++);
    filters->addWidget(ECmb_YPLB, 0, column);
    column = 0;
    for (const auto& [caption, w] : second) {
        // An empty caption still gets a label, which keeps the fields of the second row under
        // those of the first.
        filters->addWidget(new QLabel(caption, c), 1, column++);
        filters->addWidget(w, 1, column++);
    }
    auto* split = new QSplitter(Qt::Vertical, c);
    split->addWidget(DBGridEh2);
    split->addWidget(DBGridEh1);
    auto* layout = new QVBoxLayout(c);
    layout->addLayout(toolbar);
    layout->addLayout(filters);
    layout->addWidget(split, 1);

    // Both widgets are watched for the Enter key, which eventFilter handles.
    Edt_CKDH00->installEventFilter(this);
    DBGridEh1->installEventFilter(this);

    connect(TBtn_Refresh, &QToolButton::clicked, this, Guarded([this] { TBtn_RefreshClick(); }));
    connect(TBtn_Find, &QToolButton::clicked, this, Guarded([this] { TBtn_FindClick(); }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
    connect(TBtn_Excel, &QToolButton::clicked, this, Guarded([this] { TBtn_ExcelClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(Chk_CKDH00, &QCheckBox::clicked, this, Guarded([this] { Chk_CKDH00Click(); }));
    connect(Edt_CKDH00, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            TBtnPrint->setEnabled(false);
    });
    // ECmb_YPLB and the dates are not connected, so a change to them takes effect only with the
    // next refresh.
    for (TExpandComboBox* combo : {ECmb_LB, CmbBQ, ECmbZT, ECmbYZLX})
        connect(combo, &QComboBox::currentIndexChanged, this, Guarded([this] { TBtn_RefreshClick(); }));
    // The flag is off while the summary is opened or exported; otherwise each row passed on the
    // way would run a detail query.
    connect(QueryYPHZXX, &Query::CurrentChanged, this, Guarded([this] {
        if (scrollAttached_)
            LoadDrugDetail();
    }));
    connect(DBGridEh1, &TDataGrid::SortMarkingChanged, this, Guarded([this] { ApplyGridSortToQuery(DBGridEh1); }));
}

void TfrmYF_BQKFHZ::FormCreate()
{
    TBaseDLLForm::FormCreate();
    {
        // Filling the wards can change the index, which would start a refresh before the dates are
        // set below.
        const QSignalBlocker block(CmbBQ);
        FillActiveWards(CmbBQ);
    }
    // The class filter exists only with this parameter at Y. Without it the combo stays empty and
    // hidden, which SetPresetFilters and Filter both test for.
    const bool byClass = GetSysParam(u"YF_CFDSFALBTJ"_s, u"N"_s) == u"Y"_s;
    ECmb_YPLB->setVisible(byClass);
    Label_YPLB->setVisible(byClass);
    if (byClass) {
        const QSignalBlocker block(ECmb_YPLB);
        auto classes = OpenNewQuery(u"SELECT * FROM BM_YPLB00 ORDER BY LBBH00"_sql);
        QStringList values;
        for (; !classes->Eof(); classes->Next()) {
            ECmb_YPLB->addItem(classes->FieldByName(u"LBMC00"_s).AsString().trimmed());
            values << classes->FieldByName(u"LBBH00"_s).AsString().trimmed();
        }
        // The entry for all classes has an empty value and must stay last, because
        // SetPresetFilters selects it as count - 1.
        ECmb_YPLB->addItem(u"<全部>"_s);
        values << QString();
        ECmb_YPLB->SetValues(values);
    }
    Dtp_StartDate->setDate(QDate::currentDate());
    Dtp_EndDate->setDate(QDate::currentDate());
}

void TfrmYF_BQKFHZ::FormShow()
{
    // Runs on each showing, so state, order type and class go back to all, while the dates and the
    // ward are left alone.
    SetPresetFilters();
    if (Edt_CKDH00->text().trimmed().isEmpty())
        TBtnPrint->setEnabled(false);
    if (preset_) {
        Edt_CKDH00->setFocus();
        Edt_CKDH00->selectAll();
    }
}

void TfrmYF_BQKFHZ::SetPresetFilters()
{
    Quietly(ECmbZT, 0);
    // The category the opener chose stays, so that an injection slip is summed as injections.
    Quietly(ECmb_LB, preset_ && presetInjection_ ? 1 : 0);
    Quietly(ECmbYZLX, 0);
    if (ECmb_YPLB->count() > 0)
        Quietly(ECmb_YPLB, ECmb_YPLB->count() - 1);
}

void TfrmYF_BQKFHZ::FormClose(TCloseAction& action)
{
    TBaseDLLForm::FormClose(action);
    QueryZJYMX->Close();
    QueryYPHZXX->Close();
}

// Shows one slip without going through the filters: the controls are set quietly, the summary is
// opened by the slip number alone, and the detail is loaded last. For a slip without rows the box
// stays unticked, which leaves the filter controls usable.
void TfrmYF_BQKFHZ::PresetSlip(const QString& slipNo, bool injection, int wardId)
{
    preset_ = true;
    presetInjection_ = injection;
    Quietly(ECmb_LB, injection ? 1 : 0);
    // A ward missing from the list gives -1 and leaves the combo where it was.
    if (const int ward = int(CmbBQ->Values.indexOf(QString::number(wardId))); ward >= 0)
        Quietly(CmbBQ, ward);
    // Read after the combo is set, since the printed requisition carries this name.
    PrintWardName = CmbBQ->currentText();
    {
        const QSignalBlocker block(Edt_CKDH00);
        Edt_CKDH00->setText(slipNo);
    }
    OpenSummary(TWardOralSummary::OfSlip(slipNo));
    Chk_CKDH00->setChecked(QueryYPHZXX->Active() && !QueryYPHZXX->IsEmpty());
    // setChecked does not emit clicked, so the handler that switches the controls has to be called
    // by hand.
    Chk_CKDH00Click();
    LoadDrugDetail();
}

// Not const, because a reversed range is corrected in the date edits themselves: 10 May to 3 May
// becomes 3 May to 10 May, on screen as well as in the result.
TWardSummaryFilter TfrmYF_BQKFHZ::Filter()
{
    if (Dtp_StartDate->date() > Dtp_EndDate->date()) {
        const QDate later = Dtp_StartDate->date();
        Dtp_StartDate->setDate(Dtp_EndDate->date());
        Dtp_EndDate->setDate(later);
    }
    TWardSummaryFilter f;
    f.ListNo = Edt_CKDH00->text().trimmed();
    f.PharmacyId = PharmacyDeptNo;
    f.WardId = CmbBQ->CurrentValue().toInt();
    f.From = Dtp_StartDate->date().toString(u"yyyyMMdd"_s);
    f.To = Dtp_EndDate->date().toString(u"yyyyMMdd"_s);
    f.State = ECmbZT->CurrentValue();
    f.Injection = ECmb_LB->ItemIndex() == 1;
    f.OrderType = ECmbYZLX->CurrentValue();
    // isHidden looks only at the combo's own setting, so the answer is right even before the
    // window is shown, when isVisible would be false.
    f.ClassShown = !ECmb_YPLB->isHidden();
    f.ClassCode = ECmb_YPLB->CurrentValue();
    return f;
}

void TfrmYF_BQKFHZ::OpenSummary(const TBoundSql& sql)
{
    // The detail is loaded once the summary stands, not on each row it passes while opening.
    scrollAttached_ = false;
    try {
        OpenBound(*QueryYPHZXX, sql);
    } catch (...) {
        // The flag has to be restored on this way out too, or the detail would stop following the
        // current drug after one failed query.
        scrollAttached_ = true;
        throw;
    }
    scrollAttached_ = true;
}

void TfrmYF_BQKFHZ::TBtn_RefreshClick()
{
    CmbBQ->setFocus();
    OpenSummary(TWardOralSummary::ByFilters(Filter()));
    LoadDrugDetail();
}

void TfrmYF_BQKFHZ::TBtn_FindClick()
{
    // Keeps the ward name of this search for printing, so a later change of the combo does not
    // alter it.
    PrintWardName = CmbBQ->currentText();
    OpenSummary(TWardOralSummary::ByList(Filter()));
    // Asks for the slip detail outright, to match the summary just opened, and does not look at
    // the check box.
    LoadDrugDetail(true);
}

void TfrmYF_BQKFHZ::LoadDrugDetail()
{
    LoadDrugDetail(Chk_CKDH00->isChecked());
}

void TfrmYF_BQKFHZ::LoadDrugDetail(bool byList)
{
    const QString drug = QueryYPHZXX->Active() && !QueryYPHZXX->IsEmpty()
        ? QueryYPHZXX->FieldByName(u"YPNM00"_s).AsString()
        : QString();
    // With no current drug the detail is closed, so the patients of an earlier summary do not
    // remain below an empty one.
    if (drug.isEmpty()) {
        QueryZJYMX->Close();
        return;
    }
    // A slip detail needs only the drug code beside the filter. The filter detail also gets the
    // price and unit of the summary row, which tells apart rows of one drug at, say, two prices.
    if (byList)
        OpenBound(*QueryZJYMX, TWardOralSummary::ListDetail(Filter(), drug));
    else
        OpenBound(*QueryZJYMX,
            TWardOralSummary::FilterDetail(Filter(), drug, QueryYPHZXX->FieldByName(u"LSDJ00"_s).AsString(),
                QueryYPHZXX->FieldByName(u"QLDW00"_s).AsString()));
}

// Switches between the two exclusive modes: by slip number, searching and printing are enabled and
// the filters locked; by filters, it is the other way round and only the refresh is available.
void TfrmYF_BQKFHZ::Chk_CKDH00Click()
{
    const bool byList = Chk_CKDH00->isChecked();
    for (QWidget* w : QList<QWidget*> {ECmb_LB, CmbBQ, Dtp_StartDate, Dtp_EndDate, ECmbZT, ECmbYZLX, ECmb_YPLB})
        w->setEnabled(!byList);
    TBtnPrint->setEnabled(byList);
    TBtn_Find->setEnabled(byList);
    TBtn_Refresh->setEnabled(!byList);
    // Set without a refresh, so the summary on screen stays until the next search.
    Quietly(ECmbYZLX, 0);
}

void TfrmYF_BQKFHZ::TBtnPrintClick()
{
    if (!QueryYPHZXX->Active() || QueryYPHZXX->IsEmpty())
        return;
    // The slip number is taken from the summary row and not from the edit, so typing another
    // number after the search does not change what is printed.
    Printer.SummaryRequisition({QueryYPHZXX->FieldByName(u"CKDH00"_s).AsString(), PrintWardName, QString(), QString(),
        u"3"_s, u"0"_s, u"0"_s});
}

QString TfrmYF_BQKFHZ::ExportTitle() const
{
    return CurHospitalName + CurDeptName + (ECmb_LB->ItemIndex() == 1 ? u"病区针剂药汇总"_s : u"病区口服药汇总"_s);
}

QString TfrmYF_BQKFHZ::ExportSubTitle()
{
    // Has to come before the dates are read below, because Filter may swap them; the heading then
    // shows them in order.
    const TWardSummaryFilter f = Filter();
    const auto dotted = [](const QDate& d) { return d.toString(u"yyyy.MM.dd"_s); };
    QString text = u"所属类别："_s + ECmb_LB->currentText() + u"   病区："_s + CmbBQ->currentText() + u"   领药日期:"_s
        + dotted(Dtp_StartDate->date()) + u"---"_s + dotted(Dtp_EndDate->date()) + u"   状态:"_s + ECmbZT->currentText()
        + u"  医嘱类型:"_s + ECmbYZLX->currentText();
    if (!f.ListNo.isEmpty())
        text = u"领药单号："_s + f.ListNo + u"   "_s + text;
    if (f.ClassShown)
        text += u"   类别:"_s + ECmb_YPLB->currentText();
    return text;
}

QString TfrmYF_BQKFHZ::ExportFooter() const
{
    // The run of 38 spaces only sets the print date apart from the operator's name within a single
    // footer text.
    return u"操作员:"_s + CurOperatorName + QString(38, u' ') + u"打印日期: "_s + GetServerDateDashed() + u"   "_s;
}

void TfrmYF_BQKFHZ::TBtn_ExcelClick()
{
    // The export walks the rows; the detail stays on the drug it shows.
    scrollAttached_ = false;
    try {
        PrintGridChecked(DBGridEh2, ExportTitle(), ExportSubTitle(), ExportFooter());
    } catch (...) {
        // Turned on again before the exception goes on to the click handler, so a failed export
        // does not leave the detail fixed on one drug.
        scrollAttached_ = true;
        throw;
    }
    scrollAttached_ = true;
}

bool TfrmYF_BQKFHZ::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter && watched == Edt_CKDH00) {
            // An event filter is not covered by the Guarded wrappers of the signal handlers, and
            // Qt does not support exceptions passing through its event loop, so the search gets
            // its own guard.
            RunGuarded([this] {
                if (Chk_CKDH00->isChecked())
                    TBtn_FindClick();
                else
                    TBtn_RefreshClick();
            });
            // The key counts as handled, so neither the edit nor the form acts on Enter a second
            // time.
            return true;
        }
        // Enter moves down one row in the patient grid; the key is swallowed even when there are
        // no rows.
        if (enter && watched == DBGridEh1) {
            if (QueryZJYMX->Active() && !QueryZJYMX->IsEmpty())
                QueryZJYMX->Next();
            return true;
        }
    }
    return TBaseDLLForm::eventFilter(watched, event);
}

void TfrmYF_BQKFHZ::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // The base class goes first and may change key, which is passed by reference, so the grid
    // handling sees what it left.
    TBaseDLLForm::FormKeyDown(key, shift);
    TakeTwoGridKeys(key, shift, DBGridEh2, DBGridEh1);
}
