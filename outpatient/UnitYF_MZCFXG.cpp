#include "UnitYF_MZCFXG.h"

#include "DataGrid.h"
#include "Database.h"
#include "DbGridEhFilter.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UserMaskEdit.h"
#include "uCardReading.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uHisPrivate.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPrescriptionMaintenance.h"
#include "uPrescriptionTextSlips.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"
#include "uDBNavigator.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registered = RegisterForm<TfrmYF_MZCFXG>();

QDateEdit* DateEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QDateEdit(QDate::currentDate(), parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(u"yyyy-MM-dd"_s);
    edit->setCalendarPopup(true);
    return edit;
}

QToolButton* TextButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    return button;
}

} // namespace

TfrmYF_MZCFXG::TfrmYF_MZCFXG(QWidget* parent)
    : TBaseDLLForm(parent)
{
    setWindowTitle(u"门诊处方修改"_s);
    resize(1000, 600);

    ToolBar1 = new QWidget(pnlBaseFormContainer);
    ToolBar1->setObjectName(u"ToolBar1"_s);
    TBtnReadCard = TextButton(ToolBar1, u"TBtnReadCard"_s, u"读卡(F2)"_s);
    TBtnAdd = TextButton(ToolBar1, u"TBtnAdd"_s, u"发药(F3)"_s);
    TBtnAdd->hide();   // the host's control rights may show it
    TBtnEdit = MakeToolButton(ToolBar1, u"TBtnEdit"_s, TToolButtonKind::Edit);
    TBtnDelete = MakeToolButton(ToolBar1, u"TBtnDelete"_s, TToolButtonKind::Delete);
    TBtnRevoke = TextButton(ToolBar1, u"TBtnRevoke"_s, u"作废(&V)"_s);
    BtnConfirm = TextButton(ToolBar1, u"BtnConfirm"_s, u"审核(&Q)"_s);
    BtnBack = TextButton(ToolBar1, u"BtnBack"_s, u"疑退(&B)"_s);
    BtnBack->setToolTip(u"错误退回|在状态栏选择退回原因"_s);
    TBtnLocate = TextButton(ToolBar1, u"TBtnLocate"_s, u"查找(&L)"_s);
    TBtnLocate->hide();
    BtnRefresh = MakeToolButton(ToolBar1, u"BtnRefresh"_s, TToolButtonKind::Query);
    btnFilter = MakeToolButton(ToolBar1, u"btnFilter"_s, TToolButtonKind::Filter);
    auto* filterMenu = new QMenu(this);
    Z1 = filterMenu->addAction(u"还原(&Z)"_s);
    Z1->setObjectName(u"Z1"_s);
    btnFilter->setMenu(filterMenu);
    btnFilter->setPopupMode(QToolButton::MenuButtonPopup);
    TBtnPrint = MakeToolButton(ToolBar1, u"TBtnPrint"_s, TToolButtonKind::Print);
    TBtnPrint->hide();
    TBtnExit = MakeToolButton(ToolBar1, u"TBtnExit"_s, TToolButtonKind::Exit);
    auto* tools = new QHBoxLayout(ToolBar1);
    tools->setContentsMargins(0, 0, 0, 0);
    for (QToolButton* b : {TBtnReadCard, TBtnAdd, TBtnEdit, TBtnDelete, TBtnRevoke, BtnConfirm, BtnBack, TBtnLocate,
             BtnRefresh, btnFilter, TBtnPrint, TBtnExit})
        tools->addWidget(b);

    QueryCF00 = new Query({}, nullptr, this);
    QueryCF00->setObjectName(u"QueryCF00"_s);
    QueryCFMX = new Query({}, nullptr, this);
    QueryCFMX->setObjectName(u"QueryCFMX"_s);

    DBNavigator1 = new TDBNavigator(ToolBar1, u"DBNavigator1"_s, QueryCF00);
    tools->addWidget(DBNavigator1);
    tools->addStretch();

    StartDate = DateEdit(pnlBaseFormContainer, u"StartDate"_s);
    EndDate = DateEdit(pnlBaseFormContainer, u"EndDate"_s);
    UEdtGHH = new TUserMaskEdit(pnlBaseFormContainer, u"UEdtGHH"_s);
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(u"日期(&1)"_s, pnlBaseFormContainer));
    search->addWidget(StartDate);
    search->addWidget(new QLabel(u"--"_s, pnlBaseFormContainer));
    search->addWidget(EndDate);
    search->addWidget(new QLabel(u"挂号号"_s, pnlBaseFormContainer));
    search->addWidget(UEdtGHH);
    search->addStretch();

    auto* grids = new QSplitter(Qt::Vertical, pnlBaseFormContainer);
    DBGridEh2 = new TDBGridEh(grids, u"DBGridEh2"_s);
    BuildPrescriptionListColumns(DBGridEh2, QueryCF00);
    DBGridEh2->SetStripes(true);
    DBGridEh1 = new TDBGridEh(grids, u"DBGridEh1"_s);
    BuildPrescriptionLineColumns(DBGridEh1, QueryCFMX, true);
    grids->addWidget(DBGridEh2);
    grids->addWidget(DBGridEh1);

    DbGridEhFilter1 = new TDbGridEhFilter(this, u"DbGridEhFilter1"_s);
    DbGridEhFilter1->SetDbGridEh(DBGridEh2);

    auto* layout = new QVBoxLayout(pnlBaseFormContainer);
    layout->addWidget(ToolBar1);
    layout->addLayout(search);
    layout->addWidget(grids, 1);

    DBGridEh2->installEventFilter(this);
    DBGridEh1->installEventFilter(this);
    UEdtGHH->installEventFilter(this);

    connect(TBtnReadCard, &QToolButton::clicked, this, Guarded([this] { TBtnReadCardClick(); }));
    connect(TBtnAdd, &QToolButton::clicked, this, Guarded([this] { TBtnAddClick(); }));
    connect(TBtnEdit, &QToolButton::clicked, this, Guarded([this] { TBtnEditClick(); }));
    connect(TBtnDelete, &QToolButton::clicked, this, Guarded([this] { TBtnDeleteClick(); }));
    connect(TBtnRevoke, &QToolButton::clicked, this, Guarded([this] { TBtnRevokeClick(); }));
    connect(BtnConfirm, &QToolButton::clicked, this, Guarded([this] { BtnConfirmClick(); }));
    connect(BtnBack, &QToolButton::clicked, this, Guarded([this] { BtnBackClick(); }));
    connect(TBtnLocate, &QToolButton::clicked, this, Guarded([this] { DbGridEhFilter1->FilterSelectedColumn(); }));
    connect(BtnRefresh, &QToolButton::clicked, this, Guarded([this] { BtnRefreshClick(); }));
    connect(btnFilter, &QToolButton::clicked, this, Guarded([this] { FilterClick(); }));
    connect(Z1, &QAction::triggered, this, Guarded([this] { RestoreFilterClick(); }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(QueryCF00, &Query::CurrentChanged, this, Guarded([this] {
        OpenLines();
        if (!ListEmpty())
            UEdtGHH->setText(Current(u"GHH000"_s));
    }));
    connect(DBGridEh2, &TDataGrid::SortMarkingChanged, this, Guarded([this] { ApplyGridSortToQuery(DBGridEh2); }));
}

QDate TfrmYF_MZCFXG::StartDateValue() const
{
    return StartDate->date();
}

void TfrmYF_MZCFXG::SetStartDate(const QDate& date)
{
    StartDate->setDate(date);
    setProperty("StartDateGiven", true);
}

QString TfrmYF_MZCFXG::RegistrationNoText() const
{
    return UEdtGHH->text();
}

void TfrmYF_MZCFXG::SetRegistrationNo(const QString& number)
{
    UEdtGHH->setText(number);
}

void TfrmYF_MZCFXG::FormShow()
{
    // A caller that chose the period (the pricing window) keeps it.
    if (!property("StartDateGiven").toBool()) {
        StartDate->setDate(QDate::currentDate());
        EndDate->setDate(QDate::currentDate());
        PatientFilter = u"*"_s;
    }
    UEdtGHH->setFocus();
    const bool deposits = GetSysParam(u"YS_ZSDSYSFJY"_s, u"N"_s) == u"Y"_s;
    DBGridEh1->ColumnByField(u"SJSL00"_s)->SetVisible(deposits);
    DBGridEh1->ColumnByField(u"YPZSL0"_s)->SetVisible(!deposits);
    DBGridEh2->ColumnByField(u"YSXM00"_s)->SetVisible(GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) != u"3"_s);
}

void TfrmYF_MZCFXG::FormClose(TCloseAction& action)
{
    QueryCF00->Close();
    QueryCFMX->Close();
    TBaseDLLForm::FormClose(action);
}

bool TfrmYF_MZCFXG::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        RunGuarded([] { ShowModuleHint({}); });
    return TBaseDLLForm::event(event);
}

bool TfrmYF_MZCFXG::eventFilter(QObject* watched, QEvent* event)
{
    // Every character typed into the registration box: the swipe detector times the first one.
    if (watched == UEdtGHH && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter && !k->text().isEmpty()) {
            QChar typed = k->text().at(0);
            RunGuarded([&] { ReadSwipedCard(u"2"_s, u"2"_s, UEdtGHH, typed); });
        }
    }
    if (event->type() == QEvent::FocusIn) {
        if (watched == DBGridEh2)
            LastGrid = 1;
        else if (watched == DBGridEh1)
            LastGrid = 2;
    }
    return TBaseDLLForm::eventFilter(watched, event);
}

void TfrmYF_MZCFXG::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    if (shift & Qt::AltModifier) {
        QWidget* target = key == Qt::Key_1 ? static_cast<QWidget*>(StartDate)
            : key == Qt::Key_2             ? static_cast<QWidget*>(EndDate)
            : key == Qt::Key_3             ? static_cast<QWidget*>(DBGridEh2)
            : key == Qt::Key_4             ? static_cast<QWidget*>(DBGridEh1)
                                           : nullptr;
        if (target) {
            target->setFocus();
            key = 0;
        }
        return;
    }
    if (key == Qt::Key_F2) {
        key = 0;
        RunGuarded([this] { TBtnReadCardClick(); });
    } else if (key == Qt::Key_F3) {
        key = 0;
        // Only what the dispense button itself allows.
        if (TBtnAdd->isVisibleTo(this) && TBtnAdd->isEnabled())
            RunGuarded([this] { TBtnAddClick(); });
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && focusWidget() == UEdtGHH) {
        RunGuarded([this] { UEdtGHHKeyDown(Qt::Key_Return); });
        key = 0;
    }
}

// ---- List ----

bool TfrmYF_MZCFXG::ListEmpty() const
{
    return !QueryCF00->Active() || QueryCF00->IsEmpty();
}

QString TfrmYF_MZCFXG::Current(const QString& field) const
{
    return ListEmpty() ? QString() : QueryCF00->FieldByName(field).AsString();
}

void TfrmYF_MZCFXG::PeriodTexts(QString& start, QString& end) const
{
    start = StartDate->date().toString(u"yyyyMMdd"_s);
    end = EndDate->date().toString(u"yyyyMMdd"_s);
    if (end < start)
        std::swap(start, end);
}

void TfrmYF_MZCFXG::BtnRefreshClick()
{
    UEdtGHH->setFocus();
    QString start, end;
    PeriodTexts(start, end);
    const bool wasEmpty = ListEmpty();
    ClearGridEhFilter(DBGridEh2);
    const QString keep = Current(u"CFLSH0"_s);

    QueryCF00->Close();
    // Return prescriptions (negative totals) are left out: they are neither voided nor dispensed here.
    QueryCF00->SetSQL(
        u"select C.CFLSH0, C.GHH000, C.BRXM00, C.XB0000, C.CSRQ00,"
        u" case when C.CSRQ00 is null then null else SF_BQ_CSRQTONL(C.CSRQ00) end NL0000,"
        u" C.YSXM00, C.GHKS00, M.BMMC00 GHKSMC, C.ZYTS00, C.ZYDJS0, C.SRRQ00, C.JZRQ00, C.CFZJE0, C.CFZT00,"
        u" C.YPDLBH, C.DJH000, C.CFXZ00, C.CZY000, G.ZWXM00 LRY000, C.BCCFH0, C.CFSRBZ, C.BRID00, C.YFBMBH,"
        u" C.GHID00, B.FBBH00"
        u" from YF_MZCF00 C left join BM_BMBM00 M on C.GHKS00 = M.BMBH00"
        u" left join BM_YGBM00 G on C.CZY000 = G.YGBH00 left join SF_BRXXB0 B on C.GHID00 = B.GHID00"
        u" where C.YFBMBH = :YFBMBH and C.SRRQ00 between :KSRQ00 and :JSRQ00 and C.CFZT00 in ('5','0','4')"
        u" and C.CFXZ00 = '0' and coalesce(C.CFZJE0, 0) >= 0"_sql);
    const bool byPatient = PatientFilter != u"*"_s;
    QueryCF00->AddSQL(byPatient ? u" and C.BRID00 = :BRID00"_sql : u" and C.GHH000 = :GHH000"_sql);
    QueryCF00->AddSQL(u" order by C.CFLSH0"_sql);
    QueryCF00->ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    QueryCF00->ParamByName(u"KSRQ00"_s).SetAsString(start);
    QueryCF00->ParamByName(u"JSRQ00"_s).SetAsString(end);
    if (byPatient)
        QueryCF00->ParamByName(u"BRID00"_s).SetAsString(PatientFilter);
    else
        QueryCF00->ParamByName(u"GHH000"_s).SetAsString(UEdtGHH->text().trimmed());
    QueryCF00->Open();

    // A card holder's prescriptions are found by the card, unless the number typed is a registration.
    if (wasEmpty && !byPatient && !QueryCF00->IsEmpty()) {
        const QString patient = QueryCF00->FieldByName(u"BRID00"_s).AsString();
        const QString feeClass = QueryCF00->FieldByName(u"FBBH00"_s).AsString();
        if (HasActiveCardAccount(patient) && feeClass != GetSysParam(u"XT_BRBYKFB"_s, u"1"_s)
            && !ExistsRegistration(UEdtGHH->text().trimmed()) && ReadMode != 3) {
            QueryCF00->Close();
            QueryCFMX->Close();
            ShowWarning(u"该病人是持卡病人,只能读卡操作!"_s);
            return;
        }
    }

    OpenLines();
    ClearGridEhFilter(DBGridEh1);
    DbGridEhFilter1->ClearFilter();
    if (!keep.isEmpty()) {
        for (QueryCF00->First(); !QueryCF00->Eof(); QueryCF00->Next())
            if (QueryCF00->FieldByName(u"CFLSH0"_s).AsString() == keep)
                break;
        if (QueryCF00->Eof())
            QueryCF00->First();
    }
    PatientFilter = u"*"_s;
}

void TfrmYF_MZCFXG::OpenLines()
{
    OpenMaintenanceLines(QueryCFMX, Current(u"CFLSH0"_s));
}

// ---- Card ----

void TfrmYF_MZCFXG::TBtnReadCardClick()
{
    QString cardNo, patientId, faceNo;
    int staffNo = 0;
    const bool read = ReadICCardInfo(u"1"_s, cardNo, staffNo, patientId, faceNo, false, {});
    PatientFilter = patientId.isEmpty() ? u"*"_s : patientId;
    if (!read)
        return;
    ReadMode = 1;
    BtnRefreshClick();
}

void TfrmYF_MZCFXG::UEdtGHHKeyDown(int key)
{
    // A magnetic card swiped into the box leaves the patient's case number there. The reader empties the
    // box before it knows, so a number typed by hand is put back.
    const QString typedText = UEdtGHH->text();
    QChar typed = key == Qt::Key_Return || key == Qt::Key_Enter ? QChar(u'\r') : QChar();
    if (ReadSwipedCard(u"2"_s, u"2"_s, UEdtGHH, typed)) {
        const QString patient = QueryFirstValueByParam(
            u"select BRID00 from BM_BRXXB0 where BRBLH0 = :BRBLH0"_sql, u"BRBLH0"_s, UEdtGHH->text().trimmed());
        PatientFilter = patient.isEmpty() ? u"*"_s : patient;
        UEdtGHH->clear();
        ReadMode = 3;
        BtnRefreshClick();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (UEdtGHH->text().isEmpty())
            UEdtGHH->setText(typedText);
        ReadMode = 0;
        BtnRefreshClick();
    }
}

bool TfrmYF_MZCFXG::CardStillRead(QString& patientId)
{
    if (ReadMode != 1)
        return true;
    QString cardNo, faceNo;
    int staffNo = 0;
    return ReadICCardInfo(u"1"_s, cardNo, staffNo, patientId, faceNo, false, {});
}

// ---- Writes ----

void TfrmYF_MZCFXG::TBtnAddClick()
{
    QString patient;
    if (!CardStillRead(patient))
        return;
    if (ReadMode == 1)
        PatientFilter = patient;
    if (ListEmpty())
        return;
    const QString state = Current(u"CFZT00"_s).trimmed();
    if (state == u"0"_s || state == u"4"_s) {
        ShowWarning(u"该处方未记账,不能在此发药!"_s);
        return;
    }
    const QString drugClass = Current(u"YPDLBH"_s).trimmed();
    QString feeCode, feeName;
    if (drugClass == u"0"_s) {
        feeCode = DrugClassFeeCode0;
        feeName = DrugClassFeeName0;
    } else if (drugClass == u"1"_s) {
        feeCode = DrugClassFeeCode1;
        feeName = DrugClassFeeName1;
    } else if (drugClass == u"2"_s) {
        feeCode = DrugClassFeeCode2;
        feeName = DrugClassFeeName2;
    }
    const QString number = Current(u"CFLSH0"_s);
    try {
        StoredProc proc(u"SP_YF_MZCFFY"_s, HisDatabase());
        proc.ParamByName(u"P_YFBMBH"_s).SetValue(PharmacyDeptNo);
        proc.ParamByName(u"P_CFLSH0"_s).SetValue(number);
        proc.ParamByName(u"P_CZYBH0"_s).SetValue(CurOperatorNo);
        proc.ParamByName(u"P_FHRBH0"_s).Clear();
        proc.ParamByName(u"P_SFXMBH"_s).SetValue(feeCode);
        proc.ParamByName(u"P_SFXMMC"_s).SetValue(feeName);
        proc.ParamByName(u"P_CFMXJE_SRWS"_s).SetValue(int(RxLineAmountDigits));
        proc.ParamByName(u"P_CFZJE_SRWS"_s).SetValue(int(RxTotalAmountDigits));
        proc.ParamByName(u"P_CFMXJE_CZFS"_s).SetValue(int(RxLineRoundMode));
        proc.ParamByName(u"P_CFZJE_CZFS"_s).SetValue(GetSysParam(u"YF_CFZJE_CZFS"_s, u"0"_s).trimmed().toInt());
        proc.ExecProc();
        // Charged and dispensed: kept at once rather than by some later commit.
        ExecStatement(u"Commit"_sql);
    } catch (const DbError& e) {
        if (IsConnectionLost(e)) {
            ShowConnectionLost(e);
            return;
        }
        ExecStatement(u"Rollback"_sql);
        ShowErrorDetail(u"错误"_s, e.Message());
        return;
    }
    ShowMsg(u"发药成功!"_s);
    if (GetUserParam(u"YF_PrintMZCF"_s, u"N"_s) == u"Y"_s) {
        if (Setting_YF_MZCFSFTD == u"Y"_s)
            PrintOutpatientPrescriptionOnForm(number, u"0"_s, u"0"_s, u"1"_s);
        else
            PrintOutpatientPrescriptionText(number, u"0"_s, u"0"_s, u"1"_s);
    }
    BtnRefreshClick();
}

void TfrmYF_MZCFXG::TBtnEditClick()
{
    if (ListEmpty())
        return;
    if (Current(u"CFZT00"_s).trimmed() == u"1"_s) {
        ShowWarning(u"该处方已记账，不能再修改!"_s);
        return;
    }
    if (Current(u"CFSRBZ"_s).trimmed() != u"1"_s && GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) != u"3"_s) {
        ShowWarning(u"非药房输入的处方,药房不能修改!"_s);
        return;
    }
    const QString registration = Current(u"GHH000"_s).trimmed();
    const QString pricingClass = registration.isEmpty() || registration == u"0"_s ? u"TfrmYF_MZLSCFGJ"_s
                                                                                    : u"TfrmYF_MZCFGJ"_s;
    // A window of its own: the number typed, Enter, then its edit button.
    TBaseDLLForm* pricing = CreateFormByClassName(pricingClass);
    if (!pricing)
        return;
    pricing->show();
    pricing->raise();
    pricing->activateWindow();
    auto* number = pricing->findChild<QLineEdit*>(u"UEdtCFH"_s);
    if (!number)
        return;
    number->setText(Current(u"CFLSH0"_s).trimmed());
    number->setFocus();
    int key = Qt::Key_Return;
    pricing->FormKeyDown(key, Qt::NoModifier);
    if (auto* edit = pricing->findChild<QAbstractButton*>(u"TBtnEdit"_s))
        edit->click();
}

void TfrmYF_MZCFXG::TBtnRevokeClick()
{
    QString patient;
    if (!CardStillRead(patient))
        return;
    if (ReadMode == 1)
        PatientFilter = patient;
    if (ListEmpty())
        return;
    if (Current(u"CFZT00"_s).trimmed() == u"1"_s) {
        ShowError(u"该处方已记账,不能作废."_s);
        return;
    }
    const QString source = Current(u"CFSRBZ"_s).trimmed();
    if (QueryCF00->FieldByName(u"CFZJE0"_s).AsFloat() > 0 && source != u"1"_s && source != u"2"_s) {
        ShowError(u"该处方应由医生处理,不能在此作废."_s);
        return;
    }
    try {
        if (!VoidUnchargedPrescription(Current(u"CFLSH0"_s), true)) {
            ReportFailedWrite({});
            BtnRefreshClick();
            return;
        }
        ExecStatement(u"Commit"_sql);
    } catch (const DbError& e) {
        ReportFailedWrite(e.Message());
        return;
    }
    ShowMsg(u"处方已成功作废."_s);
    BtnRefreshClick();
}

void TfrmYF_MZCFXG::TBtnDeleteClick()
{
    QString patient;
    if (!CardStillRead(patient))
        return;
    if (ReadMode == 1)
        PatientFilter = patient;
    if (ListEmpty())
        return;
    const QString state = Current(u"CFZT00"_s).trimmed();
    if (!MayVoidOrDeleteCharged(state != u"0"_s && state != u"4"_s, u"删除"_s)
        || !MayVoidOrDeleteEntered(QueryCF00->FieldByName(u"CFZJE0"_s).AsFloat(), Current(u"CFSRBZ"_s), u"删除"_s))
        return;
    if (ShowGuardedWrite(DeleteGivingBack(Current(u"CFLSH0"_s), Current(u"BCCFH0"_s).trimmed()), u"处方已成功删除!"_s))
        BtnRefreshClick();
}

void TfrmYF_MZCFXG::BtnConfirmClick()
{
    QString start, end;
    PeriodTexts(start, end);
    QString cardPatient;
    if (!CardStillRead(cardPatient))
        return;
    if (ListEmpty())
        return;
    const QString state = Current(u"CFZT00"_s).trimmed();
    if (state == u"1"_s) {
        ShowError(u"该处方已记账,不能再审核."_s);
        return;
    }
    if (state == u"0"_s) {
        ShowError(u"该处方已审核,不能再审核."_s);
        return;
    }
    const QString patient = Current(u"BRID00"_s);
    const QString number = Current(u"CFLSH0"_s);
    QString drugClass;
    int decoctions = 0;
    const TGuardedWrite outcome = RunGuardedWrite([&] {
        if (HisDatabase()->Execute(u"UPDATE YF_MZCF00 SET CFZT00='0' WHERE CFLSH0 = :CFLSH0 AND CFZT00='4'"_sql,
                {{u"CFLSH0"_s, number}})
            == 0)
            return false;
        auto again = OpenNewQuery(
            u"select YPDLBH, ZYDJS0 from YF_MZCF00 where CFLSH0 = :CFLSH0"_sql, {{u"CFLSH0"_s, number}});
        drugClass = again->FieldByName(u"YPDLBH"_s).AsString();
        decoctions = again->FieldByName(u"ZYDJS0"_s).AsInteger();
        return true;
    });
    if (outcome == TGuardedWrite::Done) {
        ShowMsg(u"处方已成功审核."_s);
        PrintAfterReview(number, drugClass, decoctions);
        BtnRefreshClick();
    }
    ShowPendingReviewNotice(patient, start, end);
}

void TfrmYF_MZCFXG::PrintAfterReview(const QString& number, const QString& drugClass, int decoctions)
{
    if (GetSysParam(u"YF_BDYCFFB"_s, u"N"_s) == u"N"_s)
        return;
    const QString mode = Setting_YF_MZCFSFTD;
    const QChar cls = drugClass.isEmpty() ? u'0' : drugClass.at(0);
    if (mode == u"Y"_s) {
        PrintOutpatientPrescriptionOnForm(number, u"0"_s, u"0"_s, u"1"_s);
    } else if (mode == u"N"_s) {
        PrintOutpatientPrescriptionText(number, u"0"_s, u"0"_s, u"1"_s);
    } else if (mode == u"5"_s) {
        ReportPrintModeRemoved(number, u'0', u'0', u'0', cls, decoctions, 1);
    } else if (mode == u"6"_s) {
        PrintPrescriptionByTemplate(number, u'0', u'0', u'0', cls, decoctions, 1);
        if (RxSlipLayout[18] == u"Y"_s)
            PrintPrescriptionByTemplate(number, u'0', u'0', u'0', cls, decoctions, 2);
    }
}

void TfrmYF_MZCFXG::ShowPendingReviewNotice(const QString& patientId, const QString& start, const QString& end)
{
    if (patientId.trimmed().isEmpty())
        return;
    auto pharmacies = OpenNewQuery(u"select distinct trim(M.BMMC00) BMMC00 from YF_MZCF00 C"
                                   u" join BM_BMBM00 M on M.BMBH00 = C.YFBMBH where C.BRID00 = :BRID00"
                                   u" and C.SRRQ00 between :KSRQ00 and :JSRQ00 and C.CFZT00 in ('4')"
                                   u" order by 1"_sql,
        {{u"BRID00"_s, patientId}, {u"KSRQ00"_s, start}, {u"JSRQ00"_s, end}});
    QString names;
    if (pharmacies->RecordCount() == 1) {
        names = pharmacies->FieldByName(u"BMMC00"_s).AsString();
    } else {
        for (pharmacies->First(); !pharmacies->Eof(); pharmacies->Next())
            names += pharmacies->FieldByName(u"BMMC00"_s).AsString() + u","_s;
    }
    if (!names.isEmpty())
        ShowMsg(u"该病人在:'"_s + names + u"'还有处方未审核，请提醒病人及时审核."_s);
}

void TfrmYF_MZCFXG::BtnBackClick()
{
    QString patient;
    if (!CardStillRead(patient))
        return;
    if (ReadMode == 1)
        PatientFilter = patient;
    if (ListEmpty())
        return;
    EditingFlags = !EditingFlags;
    for (QToolButton* b : ToolBar1->findChildren<QToolButton*>())
        if (b != BtnBack)
            b->setEnabled(!EditingFlags);
    DBGridEh1->SetEditable(EditingFlags);
    if (EditingFlags) {
        DBGridEh1->setFocus();
        DBGridEh1->SetCol(0);
        if (QueryCFMX->Active() && !QueryCFMX->IsEmpty())
            QueryCFMX->Edit();
        BtnBack->setText(u"确认(&B)"_s);
        return;
    }
    BtnBack->setText(u"疑退(&B)"_s);
    if (!QueryCFMX->Active() || QueryCFMX->IsEmpty())
        return;
    try {
        if (QueryCFMX->GetState() != Query::State::Browse)
            QueryCFMX->Post();
        const int thbz = QueryCFMX->FieldIndex(u"THBZ00"_s);
        const int cfid = QueryCFMX->FieldIndex(u"CFID00"_s);
        for (int record = 0; record < QueryCFMX->RecordCount(); ++record)
            HisDatabase()->Execute(u"UPDATE YF_MZCFMX SET THBZ00 = :THBZ00 WHERE CFID00 = :CFID00"_sql,
                {{u"THBZ00"_s, QueryCFMX->AsStringAt(record, thbz)}, {u"CFID00"_s, QueryCFMX->AsStringAt(record, cfid)}});
        ExecStatement(u"Commit"_sql);
    } catch (const std::exception&) {
        ExecStatement(u"Rollback"_sql);
        ShowError(u"修改标志时出错."_s);
    }
}

void TfrmYF_MZCFXG::TBtnPrintClick()
{
    if (!QueryCFMX->Active() || QueryCFMX->IsEmpty())
        return;
    const QString number = Current(u"CFLSH0"_s);
    if (Setting_YF_MZCFSFTD == u"Y"_s)
        PrintOutpatientPrescriptionOnForm(number, u"0"_s, u"1"_s, u"1"_s);
    else
        PrintOutpatientPrescriptionText(number, u"0"_s, u"1"_s, u"1"_s);
}

void TfrmYF_MZCFXG::FilterClick()
{
    ShowGridEhFilterDialog(this, LastGrid == 2 ? DBGridEh1 : DBGridEh2);
}

void TfrmYF_MZCFXG::RestoreFilterClick()
{
    ClearGridEhFilter(LastGrid == 2 ? DBGridEh1 : DBGridEh2);
}
