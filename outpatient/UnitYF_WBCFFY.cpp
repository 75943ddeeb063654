/*
 * Runs the window in which external prescriptions are listed, dispensed, printed and passed on for
 * decoction. Search fills qryWBCF00, and CurrentRowChanged then refills the decoction fields and
 * the line query from its current row. Actions copy LSH000 out of that row first, because
 * reopening the list may move it. Sending to decoction requires state '2', so it comes after
 * dispensing. While ckRefresh is ticked, a timer takes over the date and state filters and prints
 * at most one waiting prescription per tick.
 */
#include "UnitYF_WBCFFY.h"

#include "BMService.h"
#include "DataGrid.h"
#include "Database.h"
#include "ExpandComboBox.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "Timer.h"
#include "ToolButtons.h"
#include "UnitYF_Pub_Components.h"
#include "uDLLDM.h"
#include "uExternalPrescriptions.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uListWindowLayout.h"
#include "uModuleGlobals.h"
#include "uYFPubFunction.h"
#include "ufrmMessage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The constant only gives RegisterForm a place to run during static initialisation, before any
// window of this type is asked for.
const bool registeredTfrmYF_WBCFFY = RegisterForm<TfrmYF_WBCFFY>();

} // namespace

// Columns appear in the order given. Prefix colMX and field YPMC00 make a column named
// colMXYPMC00, so a list and a line grid on one window can show the same field without sharing a
// column name.
TDBGridEh* NewExternalGrid(QWidget* parent, const QString& name, Query* data, const QString& prefix,
    std::initializer_list<std::pair<QString, QString>> columns, int width)
{
    auto* grid = new TDBGridEh(parent, name);
    grid->SetDataSet(data);
    grid->SetStripes(true);
    for (const auto& [field, caption] : columns)
        grid->AddColumn(prefix + field, field, caption, width);
    return grid;
}

// The grid name and the column prefix are fixed here, so windows that use this function share the
// same column names.
TDBGridEh* NewExternalLineGrid(QWidget* parent, Query* lines)
{
    return NewExternalGrid(parent, u"dbgWBCFMX"_s, lines, u"colMX"_s,
        {{u"YPMC00"_s, u"药品名称"_s}, {u"YPGG00"_s, u"药品规格"_s}, {u"CSL000"_s, u"次剂量"_s},
            {u"JLDW00"_s, u"剂量单位"_s}, {u"YPZSL0"_s, u"数量"_s}, {u"CFDW00"_s, u"处方单位"_s},
            {u"LSDJ00"_s, u"零售价"_s}},
        90);
}

// Builds widgets, queries and connections only. The plan list, the service address and the first
// search wait for FormShow.
TfrmYF_WBCFFY::TfrmYF_WBCFFY(QWidget* parent)
    : TBaseDLLForm(parent, u"外部处方发药"_s, {1000, 640})
{
    TBtRefresh = MakeToolButton(pnlBaseFormContainer, u"TBtRefresh"_s, TToolButtonKind::Query);
    btnFYSH = MakeTextButton(pnlBaseFormContainer, u"btnFYSH"_s, u"代煎完成(&S)"_s);
    TBtnAdd = MakeTextButton(pnlBaseFormContainer, u"TBtnAdd"_s, u"发药(F3)"_s);
    btnDY = MakeTextButton(pnlBaseFormContainer, u"btnDY"_s, u"打印处方"_s);
    btnPrintBQ = MakeTextButton(pnlBaseFormContainer, u"btnPrintBQ"_s, u"打印标签"_s);
    TBtnExit = MakeToolButton(pnlBaseFormContainer, u"TBtnExit"_s, TToolButtonKind::Exit);
    PNL = Named<QWidget>(u"PNL"_s, pnlBaseFormContainer);
    ckRefresh = Named<QCheckBox>(u"ckRefresh"_s, u"自刷新"_s, PNL);
    auto* pnlLayout = new QHBoxLayout(PNL);
    pnlLayout->setContentsMargins(0, 0, 0, 0);
    pnlLayout->addWidget(ckRefresh);

    QHBoxLayout* toolbar
        = ToolRow(pnlBaseFormContainer, {TBtRefresh, btnFYSH, TBtnAdd, btnDY, btnPrintBQ, TBtnExit, PNL});

    EditCFLSH0 = Named<QLineEdit>(u"EditCFLSH0"_s, pnlBaseFormContainer);
    StartDate = MakeDateEdit(pnlBaseFormContainer, u"StartDate"_s);
    EndDate = MakeDateEdit(pnlBaseFormContainer, u"EndDate"_s);
    cbb_1 = Named<QComboBox>(u"cbb_1"_s, pnlBaseFormContainer);
    // The order matters: Search switches on the index, not on the text. Index 0 means states '0',
    // '1' and '7', 1 means '2', 2 means '3', 3 means '6', and 4 sets no condition. A new entry in
    // the middle would shift the meaning of those after it.
    cbb_1->addItems({u"未发药"_s, u"已发药"_s, u"作废"_s, u"退费"_s, u"全部"_s});
    QHBoxLayout* searchLine = ToolRow(pnlBaseFormContainer,
        {u"处方号"_s, EditCFLSH0, u"录入日期"_s, StartDate, u"--"_s, EndDate, u"处方状态"_s, cbb_1});

    ExpComJYFA = new TExpandComboBox(pnlBaseFormContainer, u"ExpComJYFA"_s);
    ExpComJYBZL = new TExpandComboBox(pnlBaseFormContainer, u"ExpComJYBZL"_s);
    const QStringList sizes {u"200"_s, u"150"_s, u"100"_s, u"70"_s, u"50"_s};
    ExpComJYBZL->addItems(sizes);
    ExpComJYBZL->SetValues(sizes);
    EditJYBZ = Named<QLineEdit>(u"EditJYBZ"_s, pnlBaseFormContainer);
    EditDJS = Named<QLineEdit>(u"EditDJS"_s, pnlBaseFormContainer);
    EditDJS->setReadOnly(true);
    EditCFJE = Named<QLineEdit>(u"EditCFJE"_s, pnlBaseFormContainer);
    EditCFJE->setEnabled(false);
    ExpComMRCS = new TExpandComboBox(pnlBaseFormContainer, u"ExpComMRCS"_s);
    QStringList times;
    for (int i = 1; i <= 10; ++i)
        times << QString::number(i);
    ExpComMRCS->addItems(times);
    ExpComMRCS->SetValues(times);
    BtnSHFS = Named<QPushButton>(u"BtnSHFS"_s, u"审核发送"_s, pnlBaseFormContainer);
    // Index -1 means nothing chosen. SendToDecoction refuses to go on while one of these three
    // boxes is in that state, so no size or count is sent by default.
    for (TExpandComboBox* box : {ExpComJYFA, ExpComJYBZL, ExpComMRCS})
        box->setCurrentIndex(-1);
    auto* decoction = new QHBoxLayout;
    const std::pair<QString, QWidget*> fields[] = {{u"煎药方案"_s, ExpComJYFA}, {u"包装量"_s, ExpComJYBZL},
        {u"煎药备注"_s, EditJYBZ}, {u"煎药贴数"_s, EditDJS}, {u"金额"_s, EditCFJE}, {u"日次"_s, ExpComMRCS}};
    for (const auto& [caption, widget] : fields) {
        decoction->addWidget(new QLabel(caption, pnlBaseFormContainer));
        decoction->addWidget(widget);
    }
    decoction->addWidget(BtnSHFS);
    decoction->addStretch();

    qryWBCF00 = NewQuery(this, u"qryWBCF00"_s);
    qryWBCFMX = NewQuery(this, u"qryWBCFMX"_s);
    dbgWBCF00 = NewExternalGrid(pnlBaseFormContainer, u"dbgWBCF00"_s, qryWBCF00, u"col"_s,
        {{u"CFZTMC"_s, u"状态"_s}, {u"CFLSH0"_s, u"处方号"_s}, {u"BRXM00"_s, u"姓名"_s}, {u"BRXB00"_s, u"性别"_s},
            {u"BRNL00"_s, u"年龄"_s}, {u"WBYYMC"_s, u"医院"_s}, {u"KDKSMC"_s, u"开单科室"_s},
            {u"KDYSXM"_s, u"开单医生"_s}, {u"ZDMC00"_s, u"诊断名称"_s}, {u"ZYTS00"_s, u"中药贴数"_s},
            {u"CFZJE0"_s, u"金额"_s}, {u"JYFAMC"_s, u"煎药方案"_s}, {u"JYBZL0"_s, u"煎药包装量"_s},
            {u"CZRQ00"_s, u"操作日期"_s}, {u"CZSJ00"_s, u"操作时间"_s}, {u"FYRQ00"_s, u"发药日期"_s},
            {u"PSDZ00"_s, u"配送地址"_s}, {u"BRDH00"_s, u"联系电话"_s}},
        80);
    dbgWBCFMX = NewExternalLineGrid(pnlBaseFormContainer, qryWBCFMX);
    QSplitter* grids
        = LayOutListOverLines(pnlBaseFormContainer, {toolbar, searchLine, decoction}, dbgWBCF00, dbgWBCFMX);
    grids->setStretchFactor(0, 3);
    grids->setStretchFactor(1, 2);

    tmr1 = new TTimer(this, u"tmr1"_s);
    tmr1->SetInterval(20000);
    tmr1->OnTimer = [this] { TimerTick(); };

    // These handlers can throw, SilentAbort from PrintPrescription for one, and Qt does not
    // support exceptions leaving a slot, so they are called through RunGuarded.
    connect(TBtRefresh, &QToolButton::clicked, this, [this] { RunGuarded([this] { Search(); }); });
    connect(TBtnAdd, &QToolButton::clicked, this, [this] { RunGuarded([this] { Dispense(); }); });
    connect(btnDY, &QToolButton::clicked, this, [this] { RunGuarded([this] { PrintPrescription(); }); });
    connect(btnPrintBQ, &QToolButton::clicked, this, [this] { RunGuarded([this] { PrintLabel(); }); });
    connect(btnFYSH, &QToolButton::clicked, this, [this] { RunGuarded([this] { ConfirmDecoctionDone(); }); });
    connect(BtnSHFS, &QPushButton::clicked, this, [this] { RunGuarded([this] { SendToDecoction(); }); });
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(ckRefresh, &QCheckBox::toggled, this, [this](bool on) { tmr1->SetEnabled(on); });
    FollowListRows(this, qryWBCF00, [this] { CurrentRowChanged(); });
}

TfrmYF_WBCFFY::~TfrmYF_WBCFFY()
{
    // Stopped first so that no tick can call TimerTick on a form that is being taken apart.
    tmr1->SetEnabled(false);
}

// The order counts: Search reads the two dates, and the CurrentRowChanged it calls looks up the
// plan in ExpComJYFA->Values, so both must be filled before it.
void TfrmYF_WBCFFY::FormShow()
{
    StartDate->setDate(QDate::currentDate());
    EndDate->setDate(QDate::currentDate());
    auto plans = OpenNewQuery(u"select * from BM_JYFA00 order by XH0000"_sql);
    // Items and Values are parallel lists, the name at index i belonging to the code at index i.
    // They are cleared and filled together, or a row's plan code would select the wrong name.
    ExpComJYFA->clear();
    ExpComJYFA->Values.clear();
    for (plans->First(); !plans->Eof(); plans->Next()) {
        ExpComJYFA->addItem(plans->FieldByName(u"JYFAMC"_s).AsString());
        ExpComJYFA->Values << plans->FieldByName(u"JYFABM"_s).AsString();
    }
    // A Qt combo box selects the first item added to an empty list, so the choice is taken back
    // here.
    ExpComJYFA->setCurrentIndex(-1);
    ReadServiceAddress();
    Search();
    // The control rights may hide the panel, and with it the automatic print.
    const bool automatic = !PNL->isHidden();
    ckRefresh->setChecked(automatic);
    // toggled is emitted only when the tick really changes, so setChecked alone might leave the
    // timer as it was.
    tmr1->SetEnabled(automatic);
}

// A null YXBZ00 counts as '1', so only rows with some other value are passed over. The address is
// trimmed before the test, so one made of blanks also falls back to the default. It is kept in
// serviceAddress_, and a changed dictionary entry takes effect when this method runs again.
void TfrmYF_WBCFFY::ReadServiceAddress()
{
    serviceAddress_ = QueryFirstValueBy2Params(
        u"select BZ0000 from BM_TYZD00 where ZDMC00 = :ZDMC00 and MC0000 = :MC0000 and nvl(YXBZ00, '1') = '1'"_sql,
        u"ZDMC00"_s, u"代煎接口参数"_s, u"MC0000"_s, u"WSDL地址"_s)
                          .trimmed();
    if (serviceAddress_.isEmpty())
        serviceAddress_ = BMServiceDefaultAddress();
}

// A closed or empty list gives an empty string instead of a field access. Callers rely on that: an
// empty LSH000 means there is no prescription to act on, and CurrentRowChanged can run without a
// row.
QString TfrmYF_WBCFFY::Current(const QString& field) const
{
    if (!qryWBCF00->Active() || qryWBCF00->IsEmpty())
        return {};
    return qryWBCF00->FieldByName(field).AsString();
}

// Dates are compared as yyyyMMdd text, whose alphabetical order is also date order, and both ends
// are included. A prescription number narrows the date and state filters and does not replace
// them, so a number outside the chosen dates finds nothing.
void TfrmYF_WBCFFY::Search()
{
    Sql sql = u" select '1' flag,A.* from VW_YF_WBCFB0 A  where A.CZRQ00 >= :STARTDATE and A.CZRQ00 <= :ENDDATE"_sql;
    switch (cbb_1->currentIndex()) {
    case 0:
        sql += u" and A.CFZT00 in ('0','1','7') "_sql;
        break;
    case 1:
        sql += u" and A.CFZT00 = '2' "_sql;
        break;
    case 2:
        sql += u" and A.CFZT00 = '3' "_sql;
        break;
    case 3:
        sql += u" and A.CFZT00 = '6' "_sql;
        break;
    default:
        break;
    }
    QVariantMap params {{u"STARTDATE"_s, StartDate->date().toString(u"yyyyMMdd"_s)},
        {u"ENDDATE"_s, EndDate->date().toString(u"yyyyMMdd"_s)}};
    const QString number = EditCFLSH0->text().trimmed();
    if (!number.isEmpty()) {
        sql += u" and CFLSH0 = :CFLSH0"_sql;
        params.insert(u"CFLSH0"_s, number);
    }
    // The list's order decides which prescription the automatic print takes first.
    sql += u" order by A.LSH000"_sql;
    ReopenQuery(qryWBCF00, sql, params);
    // Called directly, so that the fields and lines match the new list even when it is empty and
    // has no row to report.
    CurrentRowChanged();
}

void TfrmYF_WBCFFY::OpenLines()
{
    ReopenQueryByParam(qryWBCFMX, u" select * from yf_wbcfmx where lsh000= :lsh000 order by CFID00"_sql, u"lsh000"_s,
        Current(u"LSH000"_s));
}

// After a change of state the prescription may no longer fit the filter. Locate then fails, and
// the row that Search landed on stays current.
void TfrmYF_WBCFFY::ReopenAt(const QString& lsh)
{
    Search();
    if (!lsh.isEmpty() && qryWBCF00->Active() && qryWBCF00->Locate(u"LSH000"_s, {lsh}))
        CurrentRowChanged();
}

// Brings the button, the decoction fields and the lines in step with the current row. Dispensing
// is open to the same states that Search lists under index 0. Without a row the state is empty and
// the button is disabled, which also blocks F3.
void TfrmYF_WBCFFY::CurrentRowChanged()
{
    const QString state = Current(u"CFZT00"_s);
    TBtnAdd->setEnabled(state == u"0"_s || state == u"1"_s || state == u"7"_s);
    // indexOf gives -1 for a plan code that is not in the list, which leaves the box without a
    // choice. The pack size below behaves the same way through findText.
    ExpComJYFA->setCurrentIndex(int(ExpComJYFA->Values.indexOf(Current(u"JYFA00"_s))));
    EditJYBZ->setText(Current(u"JYFABZ"_s));
    ExpComJYBZL->setCurrentIndex(ExpComJYBZL->findText(Current(u"JYBZL0"_s)));
    EditDJS->setText(Current(u"ZYTS00"_s));
    const QString amount = Current(u"CFZJE0"_s);
    // An amount of 12.5 is shown as 12.50. Text that is not a number, an empty one included, fails
    // the conversion and is shown unchanged.
    bool number = false;
    const double value = amount.toDouble(&number);
    EditCFJE->setText(number ? QString::asprintf("%1.2f", value) : amount);
    OpenLines();
}

void TfrmYF_WBCFFY::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // F3 acts only as its button would: visible and enabled.
    if (key == Qt::Key_F3 && shift == Qt::NoModifier && TBtnAdd->isVisible() && TBtnAdd->isEnabled()) {
        // key is a reference, so the caller sees the zero, and the early return keeps the base
        // handler from acting on the same stroke.
        key = 0;
        Dispense();
        return;
    }
    TBaseDLLForm::FormKeyDown(key, shift);
}

// A refusal shows its message alone, another failure adds the detail, and success offers the
// printout. The list is reopened after failures too, since the shown state may be out of date. The
// number is read once at the start, so ReopenAt looks for the same prescription that was
// dispensed.
void TfrmYF_WBCFFY::Dispense()
{
    const QString lsh = Current(u"LSH000"_s);
    if (lsh.isEmpty())
        return;
    try {
        const TDispensingOutcome outcome = DispenseExternalPrescription(lsh, CurOperatorNo, CurDeptNo);
        if (outcome.Result == TDispensingOutcome::Refused) {
            ShowErrorDetail(u"出错!"_s, outcome.Message);
        } else if (!outcome.Ok()) {
            ShowErrorDetail(outcome.Message, outcome.Detail);
        } else {
            ShowTip(u"发药成功！"_s);
            if (ConfirmYesNo(u"是否打印发药单！"_s, 3))
                PrintPrescription();
        }
    } catch (const DbError& e) {
        // A lost connection has its own box. Other database errors show the extracted user text,
        // with the full message as detail.
        if (IsConnectionLost(e))
            ShowConnectionLost(e);
        else
            ShowErrorDetail(ExtractUserMessage(e.Message()), e.Message());
    }
    ReopenAt(lsh);
}

void TfrmYF_WBCFFY::PrintPrescription()
{
    const QString lsh = Current(u"LSH000"_s);
    if (lsh.isEmpty())
        return;
    try {
        PrintExternalPrescriptionReport(PrintMode, lsh);
    } catch (const SilentAbort&) {
        throw;
    } catch (const std::exception& e) {
        ShowErrorDetail(u"打印出错"_s, QString::fromUtf8(e.what()));
        return;
    }
    // Reached only when the report call returned normally, so a failed print leaves the
    // prescription unmarked.
    MarkExternalPrescriptionPrinted(lsh);
}

void TfrmYF_WBCFFY::PrintLabel()
{
    const QString lsh = Current(u"LSH000"_s);
    if (!lsh.isEmpty())
        PrintExternalPrescriptionLabelReport(PrintMode, lsh);
}

void TfrmYF_WBCFFY::ConfirmDecoctionDone()
{
    const QString lsh = Current(u"LSH000"_s);
    // A row with DJZT00 '1' is passed over without a message, so a second press after the reopen
    // does not confirm again.
    if (lsh.isEmpty() || Current(u"DJZT00"_s) == u"1"_s)
        return;
    ConfirmExternalDecoctionDone(lsh);
    ShowInfo(u"代煎完成确认成功！"_s);
    ReopenAt(lsh);
}

// The plan is saved first, then the message text is fetched and sent. If the service fails, the
// saved plan stays and the sent mark is not written, so the operator can press the button again.
void TfrmYF_WBCFFY::SendToDecoction()
{
    const QString lsh = Current(u"LSH000"_s);
    if (lsh.isEmpty())
        return;
    if (Current(u"CFZT00"_s) != u"2"_s) {
        ShowWarn(u"该处方还没进行发药,不能进行【审核发送】！"_s);
        return;
    }
    if (ExpComJYFA->currentIndex() < 0) {
        ShowWarn(u"请选择煎药方案!"_s);
        return;
    }
    if (ExpComJYBZL->currentIndex() < 0) {
        ShowWarn(u"请选择包装量!"_s);
        return;
    }
    if (ExpComMRCS->currentIndex() < 0) {
        ShowWarn(u"请选择日次数!"_s);
        return;
    }
    // Number and plan are copied out before ReopenAt, which may land on another row and refills
    // the fields from the list.
    const QString cflsh0 = Current(u"CFLSH0"_s);
    const TExternalDecoctionPlan plan {.Lsh = lsh,
        .PrescriptionNo = cflsh0,
        .Plan = ExpComJYFA->CurrentValue(),
        .Remark = EditJYBZ->text(),
        .PackText = ExpComJYBZL->currentText(),
        .Pack = ExpComJYBZL->CurrentValue(),
        .TimesPerDay = ExpComMRCS->CurrentValue(),
        .Doses = EditDJS->text().trimmed()};
    TDispensingOutcome saved;
    try {
        saved = SaveExternalDecoctionPlan(plan);
    } catch (const DbError& e) {
        ShowConnectionLost(e);
        return;
    }
    if (!saved.Ok()) {
        ShowErrorDetail(saved.Message, saved.Detail);
        return;
    }
    ReopenAt(lsh);

    // The database function receives only the prescription number, so the choices made in this
    // window can reach the text only through the plan saved above. Saving must therefore come
    // first.
    const QString text
        = QueryFirstValueByParam(u"select SF_YF_DJJKSTR_WBCFJK( :CFLSH0 ) MSG from dual"_sql, u"CFLSH0"_s, cflsh0);
    WriteDecoctionLog(u" 调用AddPrescriptionToHomeDataBase_RetStr:"_s + text);
    try {
        const QString answer = GetBMServiceSoap(false, serviceAddress_)->AddPrescriptionToHomeDataBase_RetStr(text);
        // The answer is the service's business: it is kept in the log, not read.
        WriteDecoctionLog(u" GetDelegateFormId收到"_s + answer);
    } catch (const ServiceError& e) {
        WriteDecoctionLog(u" "_s + e.Message());
        ShowErrorDetail(u"发送失败,请检查代煎服务!"_s, e.Message());
        return;
    }
    // Skipped when the call raised a ServiceError, so a failed attempt is not recorded as sent.
    MarkExternalDecoctionSent(cflsh0);
    ShowTip(u"发送成功!"_s);
}

// Prints the first prescription in state '0', or the first in state '1' if there is none. With
// states 1, 0, 0 in list order the second row is printed. State '7' is listed but not printed
// here. The operator's dates and state choice are overwritten with today and the first entry.
void TfrmYF_WBCFFY::TimerTick()
{
    // Stopped while the tick runs: a box shown inside it cannot let another tick in.
    tmr1->SetEnabled(false);
    // The guard runs on each way out, early returns and exceptions included. It reads the box
    // again, so automatic printing switched off during the tick stays off.
    const auto resume = qScopeGuard([this] {
        if (ckRefresh->isChecked())
            tmr1->SetEnabled(true);
    });
    StartDate->setDate(QDate::currentDate());
    EndDate->setDate(QDate::currentDate());
    cbb_1->setCurrentIndex(0);
    // Today is taken from the database clock here, and the number field is ignored, so a number
    // left in it cannot hold up the automatic print.
    ReopenQuery(qryWBCF00,
        u" select '1' flag,A.* from VW_YF_WBCFB0 A  where A.CZRQ00 >= to_char(sysdate,'YYYYMMDD')"
        " and A.CZRQ00 <= to_char(sysdate,'YYYYMMDD') and A.CFZT00 in ('0','1','7') order by A.LSH000"_sql);
    CurrentRowChanged();
    if (!qryWBCF00->Active())
        return;
    // Locate moves the current row, which is how the two print methods learn what to print. The
    // second call runs only if the first finds nothing.
    if (!qryWBCF00->Locate(u"CFZT00"_s, {u"0"_s}) && !qryWBCF00->Locate(u"CFZT00"_s, {u"1"_s}))
        return;
    PrintPrescription();
    PrintLabel();
    // Shows the state after printing and applies the number field again, which the query above
    // left out.
    Search();
}

// A setting of '0' counts as not set, just as an empty one does.
QString TfrmYF_WBCFFY::DecoctionLogFolder()
{
    const QString configured = GetHostSettingText(u"OTHER"_s, u"DJJKLOGDIR"_s).trimmed();
    const QString base = configured.isEmpty() || configured == u"0"_s ? HostProgramFolder() : configured;
    return QDir(base).filePath(u"代煎LOG"_s);
}

// File name and time stamp come from the same reading of the clock, so a line written around
// midnight lands in the file of its own day. Text is appended as UTF-8.
void TfrmYF_WBCFFY::WriteDecoctionLog(const QString& text)
{
    if (text.isEmpty())
        return;
    const QString folder = DecoctionLogFolder();
    if (!QDir().mkpath(folder))
        return;
    const QDateTime now = QDateTime::currentDateTime();
    QFile file(QDir(folder).filePath(now.toString(u"yyyyMMdd"_s) + u".txt"_s));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write((now.toString(u"yyyy.MM.dd HH:mm:ss:zzz"_s) + text + u"\r\n"_s).toUtf8());
}
