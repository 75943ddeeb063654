/*
 * Lists the circulated prescriptions of one pharmacy and carries the selected one through
 * pre-check, upload of its PDF original and revocation, on the insurance platform or the general
 * gateway as a system parameter decides. Searches by button, timer, card or number run through
 * LoadPrescriptions; the last value and mode are kept so that ReopenAndLocate can repeat the query
 * after an action. The state in CFZTBZ decides which buttons are enabled and which step comes
 * next. A card read leaves a certificate that CurrentVisit passes to the insurance calls.
 * FormCreate has to run before any search, because it creates the gateway.
 */
#include "UnitYF_LZCFSH.h"

#include "DataGrid.h"
#include "Database.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "Timer.h"
#include "ToolButtons.h"
#include "UnitYF_LZCFSH_YBXZXX.h"
#include "UnitYF_Pub_Components.h"
#include "UserMaskEdit.h"
#include "WrapLayout.h"
#include "uCAManager.h"
#include "uCardPatient.h"
#include "uCardReading.h"
#include "uCirculatedPrescriptions.h"
#include "uDBNavigator.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridFilterMenu.h"
#include "uHisGateway.h"
#include "uHostParams.h"
#include "uICKManager.h"
#include "uIniFile.h"
#include "uModuleGlobals.h"
#include "uPharmacySettings.h"
#include "uPubFunction.h"
#include "uReviewFormBase.h"
#include "uXYBJKPTManager.h"
#include "uYFPubFunction.h"
#include "ufrmMessage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The constant exists for its initialiser, which registers the form class when the module is
// loaded.
const bool registeredTfrmYF_LZCFSH = RegisterForm<TfrmYF_LZCFSH>();

const QString kPreCheckCaption = u"预核验(&Y)"_s;
const QString kUploadCaption = u"原件上传(&Y)"_s;

// The pre-check's insurance step by the review state: new or revoked pre-checks, a pre-checked one is
// signed and uploaded, an uploaded one revoked.
QString InsuranceStep(const QString& state)
{
    if (state == u"1"_s)
        return u"2"_s;
    if (state == u"2"_s)
        return u"3"_s;
    // Every other state counts as new, an empty one included: "0" and "3" both give step "1".
    return u"1"_s;
}

} // namespace

// Gives the folder as a clean path without a trailing slash, so callers add their own separator
// before the file name. An absolute setting is used as it stands, a relative one is placed under
// the host program's folder.
QString CirculatedPdfFolder()
{
    QString folder = u"流转处方PDF"_s;
    const QString ini = HostFilePath(u"login.ini"_s);
    if (QFileInfo::exists(ini))
        folder = TIniFile(ini).ReadString(u"YF"_s, u"LZCFPDFML"_s, folder).trimmed();
    // A key that is present but blank reads as empty text. Without this second fallback the
    // originals would go straight into the program folder.
    if (folder.isEmpty())
        folder = u"流转处方PDF"_s;
    if (QDir::isAbsolutePath(folder))
        return QDir::cleanPath(folder);
    // The two parts are joined without a separator, so HostProgramFolder() has to end in one.
    return QDir::cleanPath(HostProgramFolder() + folder);
}

TfrmYF_LZCFSH::TfrmYF_LZCFSH(QWidget* parent)
    : TBaseDLLForm(parent)
{
    setObjectName(u"frmYF_LZCFSH"_s);
    setWindowTitle(u"流转处方审核"_s);
    QWidget* panel = pnlBaseFormContainer;
    // The toolbar comes before the grids: CreateGrids hands its query to DBNav, which
    // CreateToolbar creates.
    QWidget* toolbar = CreateToolbar(panel);
    QWidget* search = CreateSearchPanel(panel);
    QWidget* grids = CreateGrids(panel);

    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(toolbar);
    layout->addWidget(search);
    layout->addWidget(grids, 1);

    pmPrint = Named<QMenu>(u"pmPrint"_s, this);
    miPrintPrescription = pmPrint->addAction(u"打印处方"_s);
    miPrintPrescription->setObjectName(u"miPrintPrescription"_s);
    miPreviewPrescription = pmPrint->addAction(u"预览处方"_s);
    miPreviewPrescription->setObjectName(u"miPreviewPrescription"_s);
    miDesignPrescription = pmPrint->addAction(u"设计处方"_s);
    miDesignPrescription->setObjectName(u"miDesignPrescription"_s);
    AttachButtonMenu(TBtnPrint, pmPrint);
    miRestore = AddGridFilterMenu(btnFilter, u"miRestore"_s, u"pm1"_s);
    pm1 = btnFilter->menu();

    Timer1 = new TTimer(this, u"Timer1"_s);
    // Each tick is a full query, so it also clears the certificate and the identity type that a
    // card read has set.
    Timer1->OnTimer = [this] { QueryClick(); };

    // Connected last, since the handlers need the widgets, menu actions, timer and queries created
    // above.
    ConnectHandlers();
    // The edit is watched for card swipes and Enter, the two grids for the focus that decides
    // which one the filter commands work on.
    EdtGHH->installEventFilter(this);
    DBGridEh2->installEventFilter(this);
    DBGridEh1->installEventFilter(this);
}

QWidget* TfrmYF_LZCFSH::CreateToolbar(QWidget* panel)
{
    auto* toolbar = Named<QWidget>(u"pnlToolbar"_s, panel);
    btnReadCARD = MakeTextButton(toolbar, u"btnReadCARD"_s, u"读卡(F2)"_s);
    btnElectricCard = MakeTextButton(toolbar, u"btnElectricCard"_s, u"电子健康卡"_s);
    TBtnReadCard = MakeTextButton(toolbar, u"TBtnReadCard"_s, u"查询(&Q)"_s);
    // This caption lasts until the first UpdateButtons, which puts one of the two caption
    // constants in its place.
    TBtnAdd = MakeTextButton(toolbar, u"TBtnAdd"_s, u"预核验(&S)"_s);
    btnCancel = MakeTextButton(toolbar, u"btnCancel"_s, u"撤消(&C)"_s);
    btnUsedStas = MakeTextButton(toolbar, u"btnUsedStas"_s, u"使用状态查询"_s);
    btnYBQD = MakeTextButton(toolbar, u"btnYBQD"_s, u"医保签到"_s);
    btnFilter = MakeTextButton(toolbar, u"btnFilter"_s, u"过滤(&F)"_s);
    TBtnPrint = MakeTextButton(toolbar, u"TBtnPrint"_s, u"设计原件(&P)"_s);
    BtnSelect = MakeTextButton(toolbar, u"BtnSelect"_s, u"选项(&O)"_s);
    TBtnExit = MakeTextButton(toolbar, u"TBtnExit"_s, u"退出(&X)"_s);
    // The insurance's two buttons make the bar wider than a 1024 screen: it goes on in a second row.
    auto* toolLayout = new TWrapLayout(toolbar);
    toolLayout->setContentsMargins(0, 0, 0, 0);
    for (QToolButton* b : {btnReadCARD, btnElectricCard, TBtnReadCard, TBtnAdd, btnCancel, btnUsedStas, btnYBQD,
             btnFilter, TBtnPrint, BtnSelect, TBtnExit})
        toolLayout->addWidget(b);
    DBNav = new TDBNavigator(toolbar, u"DBNav"_s);
    toolLayout->addWidget(DBNav);

    return toolbar;
}

QWidget* TfrmYF_LZCFSH::CreateSearchPanel(QWidget* panel)
{
    auto* search = Named<QWidget>(u"pnlSearch"_s, panel);
    EdtBLH = Named<QLineEdit>(u"EdtBLH"_s, search);
    EdtGHH = Named<QLineEdit>(u"EdtGHH"_s, search);
    UEdtCFH = new TUserMaskEdit(search, u"UEdtCFH"_s);
    dtpFrom = MakeDateEdit(search, u"dtpFrom"_s);
    dtpEnd = MakeDateEdit(search, u"dtpEnd"_s);
    ck_Refresh = Named<QCheckBox>(u"ck_Refresh"_s, u"自动刷新"_s, search);
    cxSpinEdit1 = Named<QSpinBox>(u"cxSpinEdit1"_s, search);
    // One second to one day. The upper end still fits an int as milliseconds: 86400 * 1000 =
    // 86,400,000. Values set from the settings are clamped to this range as well.
    cxSpinEdit1->setRange(1, 86400);
    cxSpinEdit1->setValue(20);
    // Label and combo box share this panel so that FormCreate can hide both at once when the
    // insurance platform is not in use.
    panelSFRZLX = Named<QWidget>(u"panelSFRZLX"_s, search);
    cxcbbSFRZLX = Named<QComboBox>(u"cxcbbSFRZLX"_s, panelSFRZLX);
    auto* idLayout = new QHBoxLayout(panelSFRZLX);
    idLayout->setContentsMargins(0, 0, 0, 0);
    idLayout->addWidget(new QLabel(u"身份认证类型"_s, panelSFRZLX));
    idLayout->addWidget(cxcbbSFRZLX);
    // On the insurance platform the identity type makes the row wider than a 1024 screen: it goes on in a second
    // row, each caption with its field.
    auto* searchLayout = new TWrapLayout(search);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    // Puts the parts into one widget, so the wrapping layout can break a row only between groups
    // and never between a caption and its field.
    const auto group = [search](std::initializer_list<QWidget*> parts) {
        auto* together = new QWidget(search);
        auto* row = new QHBoxLayout(together);
        row->setContentsMargins(0, 0, 0, 0);
        for (QWidget* part : parts)
            row->addWidget(part);
        return together;
    };
    searchLayout->addWidget(group({new QLabel(u"姓 名"_s, search), EdtBLH}));
    searchLayout->addWidget(group({new QLabel(u"挂号号(&1)"_s, search), EdtGHH}));
    searchLayout->addWidget(group({new QLabel(u"处方号(&2)"_s, search), UEdtCFH}));
    searchLayout->addWidget(group({new QLabel(u"日期"_s, search), dtpFrom, new QLabel(u"--"_s, search), dtpEnd}));
    searchLayout->addWidget(group({ck_Refresh, cxSpinEdit1, new QLabel(u"秒"_s, search)}));
    searchLayout->addWidget(panelSFRZLX);

    return search;
}

QWidget* TfrmYF_LZCFSH::CreateGrids(QWidget* panel)
{
    QueryMZCF = new Query({}, nullptr, this);
    DBNav->SetDataSet(QueryMZCF);
    QueryMZCF->setObjectName(u"QueryMZCF"_s);
    QueryCFMX = NewQuery(this, u"QueryCFMX"_s);

    auto* splitter = new QSplitter(Qt::Vertical, panel);
    DBGridEh2 = new TDBGridEh(splitter, u"DBGridEh2"_s);
    DBGridEh2->SetDataSet(QueryMZCF);
    struct Col
    {
        const char16_t* field;
        const char16_t* caption;
        int width;
    };
    for (const Col& c : {Col {u"CFZT00", u"状态", 70}, Col {u"CFLSH0", u"处方号", 100}, Col {u"GHH000", u"挂号号", 110},
             Col {u"BRBLH0", u"病历号", 90}, Col {u"BRXM00", u"姓名", 70}, Col {u"XB0000", u"性别", 40},
             Col {u"NL0000", u"年龄", 50}, Col {u"GHKSMC", u"科室", 80}, Col {u"YSXM00", u"医生", 70},
             Col {u"CFZJE0", u"金额", 70}, Col {u"SRRQ00", u"开方日期", 80}, Col {u"JZRQ00", u"记账日期", 80},
             Col {u"FYRQ00", u"发药日期", 80}, Col {u"ZDXX00", u"诊断", 150}, Col {u"YHSCRQ", u"预核验日期", 80},
             Col {u"YHSCSJ", u"预核验时间", 70}, Col {u"YHSCR0", u"预核验人", 70}, Col {u"YJSCRQ", u"原件上传日期", 80},
             Col {u"YJSCSJ", u"原件上传时间", 70}, Col {u"YJSCR0", u"原件上传人", 70}, Col {u"CFCXRQ", u"撤销日期", 80},
             Col {u"CFCXSJ", u"撤销时间", 70}, Col {u"CXR000", u"撤销人", 70}, Col {u"CJRQ00", u"创建日期", 80},
             Col {u"CJSJ00", u"创建时间", 70}}) {
        const QString field = QString::fromUtf16(c.field);
        DBGridEh2->AddColumn(u"col"_s + field, field, QString::fromUtf16(c.caption), c.width);
    }
    // Dates of the prescription are shown as dates, not as their 'YYYYMMDD' text.
    DBGridEh2->OnGetContentStyle = [this](int record, int column, int role) -> QVariant {
        // For roles other than display the name stays empty, the next test returns an invalid
        // value, and this handler changes nothing.
        const QString field = role == Qt::DisplayRole ? DBGridEh2->Column(column)->FieldName() : QString();
        if (field != u"SRRQ00"_s && field != u"JZRQ00"_s && field != u"FYRQ00"_s)
            return {};
        const int index = QueryMZCF->FieldIndex(field);
        const QString text = index < 0 ? QString() : QueryMZCF->AsStringAt(record, index);
        // An empty date gives an invalid value rather than formatted text, so an unbilled or
        // undispensed prescription shows no made-up date.
        return text.isEmpty() ? QVariant() : QVariant(FormatDateText(text, u"0"_s));
    };
    DBGridEh1 = new TDBGridEh(splitter, u"DBGridEh1"_s);
    DBGridEh1->SetDataSet(QueryCFMX);
    for (const Col& c : {Col {u"YPMC00", u"药品名称", 160}, Col {u"YPGG00", u"规格", 100}, Col {u"LSDJ00", u"单价", 60},
             Col {u"YPZSL0", u"数量", 50}, Col {u"CFDW00", u"单位", 40}, Col {u"C_YPJE", u"金额", 70},
             Col {u"DJL000", u"单次剂量", 80}, Col {u"PCMC00", u"频次", 60}, Col {u"YYFF00", u"用法", 70},
             Col {u"YYTS00", u"天数", 60}, Col {u"ZB0000", u"组别", 40}}) {
        const QString field = QString::fromUtf16(c.field);
        // The prefix differs from the list's "col", so a column name tells the two grids apart:
        // CFLSH0 becomes colCFLSH0 above, YPMC00 becomes col1YPMC00 here.
        DBGridEh1->AddColumn(u"col1"_s + field, field, QString::fromUtf16(c.caption), c.width);
    }
    DBGridEh1->SetStripes(true, StripeOddColor, StripeEvenColor);

    return splitter;
}

void TfrmYF_LZCFSH::ConnectHandlers()
{
    connect(TBtnReadCard, &QToolButton::clicked, this, Guarded([this] { QueryClick(); }));
    connect(btnReadCARD, &QToolButton::clicked, this, Guarded([this] { ReadCardClick(); }));
    connect(btnElectricCard, &QToolButton::clicked, this, Guarded([this] { ElectricCardClick(); }));
    connect(TBtnAdd, &QToolButton::clicked, this, Guarded([this] { TBtnAddClick(); }));
    connect(btnCancel, &QToolButton::clicked, this, Guarded([this] { btnCancelClick(); }));
    connect(btnUsedStas, &QToolButton::clicked, this, Guarded([this] { btnUsedStasClick(); }));
    connect(btnYBQD, &QToolButton::clicked, this, Guarded([this] { btnYBQDClick(); }));
    connect(btnFilter, &QToolButton::clicked, this, Guarded([this] { FilterClick(); }));
    connect(miRestore, &QAction::triggered, this, Guarded([this] { RestoreFilterClick(); }));
    connect(BtnSelect, &QToolButton::clicked, this, Guarded([this] { ShowGridEhColumnChooser(DBGridEh2, this); }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { PrintOriginalClick(); }));
    connect(miPrintPrescription, &QAction::triggered, this, Guarded([this] { PrintPrescriptionMenu(1); }));
    connect(miPreviewPrescription, &QAction::triggered, this, Guarded([this] { PrintPrescriptionMenu(2); }));
    connect(miDesignPrescription, &QAction::triggered, this, Guarded([this] { PrintPrescriptionMenu(3); }));
    connect(TBtnExit, &QToolButton::clicked, this, Guarded([this] { CloseForm(); }));
    connect(EdtBLH, &QLineEdit::returnPressed, this, Guarded([this] { QueryClick(); }));
    // EdtGHH has no such connection: its Enter arrives in eventFilter, where it is tried as the
    // end of a card swipe before it counts as a typed number.
    connect(UEdtCFH, &QLineEdit::returnPressed, this, Guarded([this] { PrescriptionNoEntered(); }));
    connect(ck_Refresh, &QCheckBox::toggled, this, Guarded([this] { AutoRefreshChanged(); }));
    // Taken over when editing ends, not on each digit; otherwise typing 60 would first set the
    // timer to 6 seconds.
    connect(cxSpinEdit1, &QSpinBox::editingFinished, this,
        Guarded([this] { Timer1->SetInterval(cxSpinEdit1->value() * 1000); }));
    // Moving to another prescription changes both its lines and the allowed actions. A mere data
    // change, connected below, touches only the buttons.
    connect(QueryMZCF, &Query::CurrentChanged, this, Guarded([this] {
        ReopenLines();
        UpdateButtons();
    }));
    connect(QueryMZCF, &Query::DataChanged, this, Guarded([this] { UpdateButtons(); }));
}

// Defined here, where the gateway's type is complete, as a unique_ptr needs that to delete what it
// owns.
TfrmYF_LZCFSH::~TfrmYF_LZCFSH() = default;

void TfrmYF_LZCFSH::FormCreate()
{
    TBaseDLLForm::FormCreate();
    if (GetDictValue(u"CA认证接口配置"_s, u"CA_LZCFQY"_s, u"0"_s) == u"1"_s) {
        TgtCAManager* ca = TheCAManager();
        // The QR window appears only if nobody is signed in yet, while the signature picture is
        // fetched in either case. Failing at either step closes the page.
        const bool signedIn = (CAQrLoggedIn || ca->ShowQrLoginWindow()) && ca->GetSignPicture();
        if (!signedIn) {
            // The page is closed once the host has placed it.
            closing_ = true;
            QMetaObject::invokeMethod(
                this, [this] { CloseForm(); }, Qt::QueuedConnection);
        }
    }
    // Log and the platform calls use the gateway without a null check, so it is created even when
    // the page is about to close.
    Gateway = std::make_unique<TBaseHisGatewayInteface>(u"1"_s, u"LZCFJK\\"_s);
    panelSFRZLX->setVisible(InsuranceMode());
    FillIDTypeCombo(cxcbbSFRZLX, false, u"1"_s, QString());
    ClearCertificate();
    // No query has been opened yet; HasRows reports that as no rows, so the action buttons start
    // disabled.
    UpdateButtons();
}

void TfrmYF_LZCFSH::FormShow()
{
    if (closing_)
        return;
    // The server's day, so a workstation with a wrong clock still starts on the right date.
    const QDate today = GetServerDateTime(this).date();
    dtpFrom->setDate(today);
    dtpEnd->setDate(today);
    // Setting the box would otherwise run AutoRefreshChanged, which could start the timer before
    // the stored interval has been read.
    ck_Refresh->blockSignals(true);
    ck_Refresh->setChecked(LzcfshAutoRefresh == u"Y"_s);
    ck_Refresh->blockSignals(false);
    bool ok = false;
    const int seconds = LzcfshRefreshInterval.trimmed().toInt(&ok);
    // Text that is no number gives 20 seconds. A number outside the spin box's range is clamped,
    // so a stored 0 becomes 1, and the timer below gets 1000 ms.
    cxSpinEdit1->setValue(ok ? seconds : 20);
    Timer1->SetInterval(cxSpinEdit1->value() * 1000);
    Timer1->SetEnabled(ck_Refresh->isChecked());
    QueryClick();
}

void TfrmYF_LZCFSH::FormClose(TCloseAction& action)
{
    // Stopped first, so that no tick reopens the queries being closed here.
    Timer1->SetEnabled(false);
    QueryMZCF->Close();
    QueryCFMX->Close();
    TBaseDLLForm::FormClose(action);
}

void TfrmYF_LZCFSH::FormDestroy()
{
    // Written as the letters Y and N, the form in which FormShow compares the setting.
    WriteLoginIniValue(QString(), u"YF"_s, u"LZCFSH_ZSXSDZ"_s, ck_Refresh->isChecked() ? u"Y"_s : u"N"_s);
    WriteLoginIniValue(QString(), u"YF"_s, u"LZCFSH_SXSJSD"_s, QString::number(cxSpinEdit1->value()));
    // The manager is the module's: it goes back through its owner, which empties the global with it.
    if (CAManager && GetDictValue(u"CA认证接口配置"_s, u"CA_QY"_s, u"0"_s) != u"1"_s)
        FreeCAManager();
    TBaseDLLForm::FormDestroy();
}

// The parameter is asked for on every call, and a missing one means the general gateway. Actions
// that use the answer more than once keep it in a local variable.
bool TfrmYF_LZCFSH::InsuranceMode() const
{
    return GetSysParam(u"YF_YBWGCFJKFS"_s, u"0"_s) == u"1"_s;
}

bool TfrmYF_LZCFSH::HasRows() const
{
    return QueryMZCF->Active() && !QueryMZCF->IsEmpty();
}

// Gives empty text when there is no row. State comparisons in the callers then simply fail, and no
// field of an unopened query is read.
QString TfrmYF_LZCFSH::Current(const QString& field) const
{
    return HasRows() ? QueryMZCF->FieldByName(field).AsString() : QString();
}

void TfrmYF_LZCFSH::ClearCertificate()
{
    CertType.clear();
    CertNo.clear();
}

void TfrmYF_LZCFSH::Log(const QString& number, const QString& text)
{
    // Number and text are joined without a separator, which is why the callers' texts begin with a
    // space.
    Gateway->WriteLog(u"处方号:"_s + number + text);
}

// The mode picks the condition: 0 by name, 1 by registration number, 2 and 3 by patient id, 4 by
// prescription number, anything else none. The date range applies in every mode, so even an exact
// prescription number finds nothing when the prescription was written outside the two dates.
void TfrmYF_LZCFSH::OpenPrescriptionList(const QString& value, int mode)
{
    // The pre-check record is joined from the left, so a prescription without one is still listed
    // and gets state '0', shown as 新开. The other left joins keep prescriptions whose patient or
    // staff data is missing.
    Sql sql = u"select C.CFLSH0, C.GHID00, C.GHH000, C.BRXM00, C.XB0000, C.BRID00, C.CFSRBZ, "
              "substrb(SF_XT_CSRQTONL(C.CSRQ00), 1, 120) NL0000, C.YSXM00, M.BMMC00 GHKSMC, C.ZYTS00, C.BCCFH0, "
              "C.FHR000, C.SRRQ00, C.JZRQ00, C.FYRQ00, C.CFZJE0, C.YPDLBH, C.CFXZ00, "
              "(select min(S.BRBLH0) from SF_BRXXB0 S where S.GHID00 = C.GHID00) BRBLH0, "
              "case nvl(A.CFZTBZ, '0') when '1' then '预核验' when '2' then '原件上传' when '3' then '处方撤销' "
              "when '4' then '已发药' else '新开' end CFZT00, "
              "nvl(A.CFZTBZ, '0') CFZTBZ, A.YHSCRQ, A.YHSCSJ, A.SFRQ00, A.SFSJ00, "
              "(select Y.ZWXM00 from BM_YGBM00 Y where Y.YGBH00 = A.YHSCRY) YHSCR0, "
              "(select Y.ZWXM00 from BM_YGBM00 Y where Y.YGBH00 = A.SFRY00) SFR000, A.YJSCRQ, A.YJSCSJ, "
              "(select Y.ZWXM00 from BM_YGBM00 Y where Y.YGBH00 = A.YJSCRY) YJSCR0, A.CFCXRQ, A.CFCXSJ, A.CJRQ00, "
              "A.CJSJ00, (select Y.ZWXM00 from BM_YGBM00 Y where Y.YGBH00 = A.CFCXRY) CXR000, "
              "substrb(SF_XT_GETMZZD(C.GHH000), 1, 120) ZDXX00, B.BRZJLX, B.ZJLXBH, D.YBYGDM, "
              "substrb(split_part(SF_YF_MZLZCFYSDZ(D.ZCMC00), ';', 1), 1, 120) pharProfttlCodg, "
              "substrb(split_part(SF_YF_MZLZCFYSDZ(D.ZCMC00), ';', 2), 1, 120) pharProfttlName "
              "from YF_MZCF00 C join BM_BMBM00 M on C.GHKS00 = M.BMBH00 "
              "left join YF_MZLZCF A on A.CFLSH0 = C.CFLSH0 "
              "left join BM_BRXXB0 B on B.BRID00 = C.BRID00 "
              "left join (select Y.YGBH00, Y.YBYGDM, T.MC0000 ZCMC00 from BM_YGBM00 Y join BM_TYZD00 T "
              "on T.ZDMC00 = '员工信息_专业技术职称' and T.NBBH00 = Y.ZYJSZC) D on D.YGBH00 = nvl(A.YHSCRY, :CZY000) "
              "where C.WGCFBZ = '2' and C.YFBMBH = :YFBMBH and C.SRRQ00 between :RQ1 and :RQ2"_sql;
    // CZY000 stands in where no pre-check operator is recorded: the staff code and title columns
    // then describe the current operator, otherwise the one who made the pre-check.
    QVariantMap params {{u"CZY000"_s, CurOperatorNo}, {u"YFBMBH"_s, PharmacyDeptNo},
        {u"RQ1"_s, dtpFrom->date().toString(u"yyyyMMdd"_s)}, {u"RQ2"_s, dtpEnd->date().toString(u"yyyyMMdd"_s)}};
    switch (mode) {
    case 0:
        // An empty name is bound as NULL: every name matches then.
        sql += u" and C.BRXM00 like '%' || nvl(:BRXM00, '') || '%'"_sql;
        params.insert(u"BRXM00"_s, EdtBLH->text().trimmed());
        break;
    case 1:
        sql += u" and C.GHH000 = :VALUE"_sql;
        params.insert(u"VALUE"_s, value.trimmed());
        break;
    // Both search by patient id alike. ReadCardClick passes 2 and PatientSwiped passes 3.
    case 2:
    case 3:
        sql += u" and C.BRID00 = :VALUE"_sql;
        params.insert(u"VALUE"_s, value.trimmed());
        break;
    case 4:
        sql += u" and C.CFLSH0 = :VALUE"_sql;
        params.insert(u"VALUE"_s, value.trimmed());
        break;
    default:
        break;
    }
    sql += u" order by C.CFLSH0 desc"_sql;
    // Kept for reopening after an action. Only these two are stored: the dates, and in mode 0 the
    // name, are read from the fields again, so a reopened list follows what the fields hold by
    // then.
    listValue_ = value;
    listMode_ = mode;
    OpenQuerySQL(QueryMZCF, sql, params);
}

void TfrmYF_LZCFSH::LoadPrescriptions(const QString& value, int mode)
{
    if (EdtBLH->isVisible())
        EdtBLH->setFocus();
    // A filter left from the previous list could hide the rows just searched for.
    ClearGridEhFilter(DBGridEh2);
    OpenPrescriptionList(value, mode);
    // The question is skipped for an empty list, and at sites where this parameter is "1".
    if (HasRows() && GetSysParam(u"YF_YHYTCYBXZXX"_s, u"0"_s) != u"1"_s)
        AskPlatformStates();
    UpdateButtons();
}

// Sends at most one question per load: the loop returns after the first record in state "2". On
// success the list is reopened, so the old record positions could not be walked any further.
void TfrmYF_LZCFSH::AskPlatformStates()
{
    const int field = QueryMZCF->FieldIndex(u"CFZTBZ"_s);
    for (int record = 0; record < QueryMZCF->RecordCount(); ++record) {
        if (QueryMZCF->AsStringAt(record, field) != u"2"_s)
            continue;
        const QString number = QueryMZCF->AsStringAt(record, QueryMZCF->FieldIndex(u"CFLSH0"_s));
        Gateway->SetLogEnabled(true);
        Gateway->SetSceneCode(u"YF_RX_QUERY"_s);
        // The request buffer is shared by all platform calls and has to be emptied before new tags
        // are appended.
        Gateway->Request.clear();
        AppendTag(Gateway->Request, u"cflsh0"_s, number);
        // The platform writes the states it knows; a failed question leaves the list as it is.
        if (Gateway->CallService(Gateway->Request, false)) {
            // Calls OpenPrescriptionList directly. Going through LoadPrescriptions would ask the
            // platform again and could repeat without end.
            OpenPrescriptionList(listValue_, listMode_);
            QueryMZCF->First();
        }
        return;
    }
}

void TfrmYF_LZCFSH::ReopenLines()
{
    ClearDataSetFilter(QueryCFMX);
    // Runs even without a current prescription, so the lines of the previous one do not stay on
    // screen. The dose is formatted without trailing zeros: 5 becomes '5.', the trim makes it '5',
    // and the unit follows. The amount is price times quantity times ZFBL00, so 2.50 * 3 * 0.5
    // gives 3.75 before rounding by the module's mode and digits.
    OpenQuerySQL(QueryCFMX,
        u"select CFLSH0, YPMC00, YPGG00, LSDJ00, YPZSL0, CFDW00, "
        "rtrim(to_char(CSL000, 'fm999999990.9999'), '.')::varchar2 || JLDW00 DJL000, PCMC00, YPYFMC YYFF00, "
        "YYSJ00 || YYSJDW YYTS00, "
        "ZB0000, CFID00, ZFBL00, SF_YF_EXROUND(LSDJ00 * YPZSL0 * ZFBL00, :CZFS, :SRWS) C_YPJE "
        "from YF_MZCFMX where CFLSH0 = :CFLSH0 order by ZB0000, CFID00"_sql,
        {{u"CFLSH0"_s, Current(u"CFLSH0"_s)}, {u"CZFS"_s, int(RxLineRoundMode)}, {u"SRWS"_s, int(RxLineAmountDigits)}});
}

// Repeats the last query and returns to the given prescription. It does not question the platform,
// unlike a new search.
void TfrmYF_LZCFSH::ReopenAndLocate(const QString& number)
{
    OpenPrescriptionList(listValue_, listMode_);
    if (!number.isEmpty())
        QueryMZCF->Locate(u"CFLSH0"_s, {number});
    UpdateButtons();
}

void TfrmYF_LZCFSH::UpdateButtons()
{
    const QString state = HasRows() ? Current(u"CFZTBZ"_s) : QString();
    const bool insurance = InsuranceMode();
    // Without rows the state is empty, no comparison matches, and all three state-dependent
    // buttons are disabled. State "2" allows only revoking and the usage query; "3" can be
    // pre-checked afresh but not revoked.
    TBtnAdd->setEnabled(state == u"0"_s || state == u"1"_s || state == u"3"_s);
    TBtnAdd->setText(state == u"1"_s ? kUploadCaption : kPreCheckCaption);
    btnCancel->setEnabled(state == u"1"_s || state == u"2"_s);
    btnUsedStas->setVisible(insurance);
    btnUsedStas->setEnabled(state == u"2"_s);
    btnYBQD->setVisible(insurance);
}

void TfrmYF_LZCFSH::QueryClick()
{
    // In mode 0 the patient id does not narrow the list, since the name field decides. The id is
    // merely stored as the last value.
    LoadPrescriptions(LastPatientId, 0);
    ClearGridEhFilter(DBGridEh1);
    ReopenLines();
    cxcbbSFRZLX->setCurrentIndex(-1);
    ClearCertificate();
}

void TfrmYF_LZCFSH::PrescriptionNoEntered()
{
    LastSearchMode = 0;
    if (OperatorAutoMatch)
        UEdtCFH->setText(ExpandDocumentNo(u"MZYF_MZCFH_CX"_s, UEdtCFH->text().trimmed()));
    // Read again after the expansion, so the search uses the completed number that the field now
    // shows.
    const QString number = UEdtCFH->text().trimmed();
    // An empty field turns the search into one by name instead of looking for a prescription
    // without a number.
    LoadPrescriptions(number, number.isEmpty() ? 0 : 4);
    ClearGridEhFilter(DBGridEh1);
    ReopenLines();
    cxcbbSFRZLX->setCurrentIndex(-1);
    ClearCertificate();
}

void TfrmYF_LZCFSH::RegistrationNoEntered()
{
    LastSearchMode = 0;
    LoadPrescriptions(EdtGHH->text(), 1);
    ReopenLines();
    // Shows the number of the row that is current after the search, or clears the field if the
    // registration has no prescription in the dates.
    UEdtCFH->setText(Current(u"CFLSH0"_s));
    cxcbbSFRZLX->setCurrentIndex(-1);
    ClearCertificate();
}

void TfrmYF_LZCFSH::ElectricCardClick()
{
    // Holds for one read only: ReadCardClick uses the kind and then sets it back to "1".
    CardKind = u"2"_s;
    ReadCardClick();
}

void TfrmYF_LZCFSH::ReadCardClick()
{
    const QString extra = PatientCardParameter(CardKind);
    cxcbbSFRZLX->setCurrentIndex(IndexOfComboItemCode(cxcbbSFRZLX, CardKind == u"2"_s ? u"06"_s : u"01"_s));
    // Reset before the read, not after it, so a cancelled or failed health card read does not turn
    // the next ordinary read into one. The two lines above have already used the old value.
    CardKind = u"1"_s;
    QString cardNo, patientId;
    // On failure the list and the certificate remain, though the identity type has already been
    // switched.
    if (!ReadCardPatientId(patientId, extra, &cardNo))
        return;
    LastPatientId = patientId;
    LastSearchMode = 1;
    LoadPrescriptions(LastPatientId, 2);
    ReopenLines();
    // Another patient now: the certificate of the card read before is not this patient's.
    ClearCertificate();
    // Without a health card order the number of the card itself serves as certificate, and the
    // method is done.
    if (HealthCardOrderNo.isEmpty()) {
        CertType = u"03"_s;
        CertNo = cardNo;
        return;
    }
    // The site's regional voucher service: the health card then carries the insurance certificate.
    const QString vendor = GetSysParam(u"YF_LZCF_YBDZPZ_CJBH"_s, QString());
    // If the site names no vendor, or a different one is configured, the certificate stays cleared
    // and the insurance calls get an empty type and number.
    if (!vendor.isEmpty() && GetDictValue(u"电子虚拟健康卡"_s, u"YBDZPZ_CJBH"_s, QString()) == vendor) {
        CertType = ScanVisitTypeCode.isEmpty() ? u"01"_s : ScanVisitTypeCode;
        // The parameter object may be absent; the type is then set while the number stays empty.
        CertNo = ICKParam ? ICKParam->EcToken : QString();
    }
}

void TfrmYF_LZCFSH::AutoRefreshChanged()
{
    // The interval is set before the timer is enabled, so the first tick already follows the
    // current spin box value.
    Timer1->SetInterval(cxSpinEdit1->value() * 1000);
    Timer1->SetEnabled(ck_Refresh->isChecked());
}

void TfrmYF_LZCFSH::FilterClick()
{
    // The list is the default: the lines are filtered only if their grid was the last of the two
    // to get the focus.
    ShowGridEhFilterDialog(this, ActiveGrid == 2 ? DBGridEh1 : DBGridEh2);
}

void TfrmYF_LZCFSH::RestoreFilterClick()
{
    ClearGridEhFilter(ActiveGrid == 2 ? DBGridEh1 : DBGridEh2);
}

void TfrmYF_LZCFSH::PrintOriginalClick()
{
    if (!HasRows())
        return;
    PrintPrescriptionOriginalReport(Current(u"CFLSH0"_s), u"V"_s);
}

// Choice 1 shows the original first and then runs the detail report in the way last chosen. After
// a preview, PrintChoice is 2, so the next choice 1 gives mode "V" again instead of "P". Choices 2
// and 3 run only the detail report and are remembered.
void TfrmYF_LZCFSH::PrintPrescriptionMenu(int choice)
{
    if (!HasRows())
        return;
    if (choice == 1) {
        PrintOriginalClick();
        // Without an earlier preview or design choice the prescription is printed.
        const int effective = PrintChoice == 0 ? 1 : PrintChoice;
        PrintReturnDetailReport(effective == 2 ? u"V"_s : effective == 3 ? u"D"_s : u"P"_s, Current(u"CFLSH0"_s));
        return;
    }
    PrintChoice = choice;
    PrintReturnDetailReport(choice == 2 ? u"V"_s : u"D"_s, Current(u"CFLSH0"_s));
}

TInsuranceVisit TfrmYF_LZCFSH::CurrentVisit() const
{
    TInsuranceVisit visit;
    visit.RegNo = Current(u"GHH000"_s);
    visit.PrescNo = Current(u"CFLSH0"_s);
    // Read straight from the query, without the guard in Current, so callers have to check HasRows
    // first, as the three callers here do.
    visit.PatientId = QueryMZCF->FieldByName(u"BRID00"_s).AsFloat();
    visit.RegId = QueryMZCF->FieldByName(u"GHID00"_s).AsFloat();
    visit.CertType = CertType;
    // The tags are built by nesting: the inner call starts from empty text, the outer one adds the
    // certificate number to its result. Both are empty if no card was read.
    visit.InXml = MakeTag(MakeTag(QString(), u"MDTRT_CERT_TYPE"_s, CertType), u"MDTRT_CERT_NO"_s, CertNo);
    visit.CommitFlag = u"Y"_s;
    return visit;
}

void TfrmYF_LZCFSH::TBtnAddClick()
{
    if (!HasRows())
        return;
    // Number, state and visit are copied up front. The dialogs below leave time for an automatic
    // refresh to replace the list, and the action must stay with the prescription it began on.
    const QString number = Current(u"CFLSH0"_s);
    const QString state = Current(u"CFZTBZ"_s);
    const TInsuranceVisit visit = CurrentVisit();
    const bool insurance = InsuranceMode();
    Gateway->SetLogEnabled(true);
    // Runs on every way out, early returns and exceptions included, so the list always shows the
    // state reached. The reopening is guarded because an exception leaving a destructor would end
    // the program.
    auto finish = qScopeGuard([&] {
        RunGuarded([&] { ReopenAndLocate(number); });
        Log(number, u" 审核结束\n"_s);
    });

    Log(number, ck_Refresh->isChecked() ? u" 自动刷新打勾"_s : u" 自动刷新未打勾"_s);
    // The record is read from the table, not from the list, which may be older than a pre-check
    // made at another workstation.
    auto row = OpenNewQuery(u"select * from YF_MZLZCF where CFLSH0 = :CFLSH0"_sql, {{u"CFLSH0"_s, number}});
    if (row->IsEmpty()) {
        // Asked before anything is written, so a refusal leaves no record to take back.
        if (GetSysParam(u"YF_YHYTCYBXZXX"_s, u"0"_s) == u"1"_s
            && !ShowInsuranceRestrictions(number, visit.RegId, this, visit.RegNo))
            return;
        Log(number, u" 开始生成YF_MZLZCF数据"_s);
        RecordPreCheck(number, CurOperatorNo, true);
        Log(number, u" 生成YF_MZLZCF数据完成"_s);
    } else if (row->FieldByName(u"CFZTBZ"_s).AsString() == u"1"_s) {
        // Pre-checked before: the original is made and uploaded now.
        if (!StorePrescriptionPdf(number))
            return;
        if (insurance) {
            QString out;
            ProcessInsuranceEPrescription(u"2"_s, visit, out, true);
        } else {
            UploadPdfToGateway(number);
        }
        return;
    } else {
        // A record in any other state, such as a revoked one, is used again; the last argument
        // tells this case from the new record above.
        RecordPreCheck(number, CurOperatorNo, false);
    }

    // The pre-check is recorded before the platform has agreed to it. A refusal must take it back,
    // or the prescription would count as pre-checked.
    const auto dropRow = [&] { DropPreCheck(number); };
    if (insurance) {
        QString out;
        if (!ProcessInsuranceEPrescription(InsuranceStep(state), visit, out, true)) {
            dropRow();
            return;
        }
        // The upload follows the pre-check in the same click. If the PDF cannot be stored, the
        // pre-check is not dropped, and the upload can be done by a later click.
        if (StorePrescriptionPdf(number))
            ProcessInsuranceEPrescription(u"2"_s, visit, out, true);
        return;
    }
    if (!SendToPlatform(u"YF_RX_UPLOADCHK"_s, number, {}, u" 发送预核验信息到通用接口平台"_s, u" 预核验失败:"_s)) {
        dropRow();
        return;
    }
    ShowTip(u"预核验成功！"_s);
    if (StorePrescriptionPdf(number))
        UploadPdfToGateway(number);
    // The cast gives null when there is no manager or it is of another type, and signing is then
    // skipped. The result of the upload above does not matter here.
    if (auto* ca = dynamic_cast<TgtCAManager*>(CAManager))
        ca->SignData(number, u"0"_s);
}

bool TfrmYF_LZCFSH::StorePrescriptionPdf(const QString& number)
{
    Log(number, u" 开始生成PDFY文件"_s);
    try {
        // Checked before the path is built: a number containing a separator would make the removal
        // below act on a file elsewhere.
        if (!IsPlainFileStem(number))
            throw std::runtime_error(QString(u"处方号不能用作文件名:"_s + number).toStdString());
        const QString path = CirculatedPdfFolder() + u'/' + number + u".PDF"_s;
        // An original left from an earlier run must not pass for this one.
        QFile::remove(path);
        // The report is expected to leave its PDF at the path above. Since the old file is gone, a
        // report that wrote nothing is noticed when the file cannot be opened.
        PrintPrescriptionOriginalReport(number, u"P"_s);
        Log(number, u" PDF文件生成成功"_s);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(QString(u"无法读取文件"_s + path).toStdString());
        // Base64 turns 3 bytes into 4 characters, so a PDF of 300,000 bytes is stored as 400,000
        // characters.
        QString base64 = QString::fromLatin1(file.readAll().toBase64());
        base64.remove(u'\r');
        base64.remove(u'\n');
        Log(number, u" 成功上传PDF文件到数据库"_s);
        StoreOriginal(number, base64);
        return true;
    } catch (const std::exception& e) {
        // toStdString encoded the texts thrown above as UTF-8, so they are decoded the same way.
        // The false result keeps the callers from uploading an original that was not stored.
        const QString text = QString::fromUtf8(e.what());
        Log(number, u" 上传PDF文件到数据库错误:"_s + text);
        ShowErr(u"上传PDfY文件到数据库错误:"_s + text);
        return false;
    }
}

// Sends one request: the scene code, the prescription number, then the extra tags in the order
// given. A failure is logged and shown here, so callers only have to stop.
bool TfrmYF_LZCFSH::SendToPlatform(const QString& scene, const QString& number,
    const QList<QPair<QString, QString>>& tags, const QString& sending, const QString& failed)
{
    Gateway->SetSceneCode(scene);
    Gateway->Request.clear();
    AppendTag(Gateway->Request, u"cflsh0"_s, number);
    for (const auto& [name, value] : tags)
        AppendTag(Gateway->Request, name, value);
    Log(number, sending);
    if (Gateway->CallService(Gateway->Request, false))
        return true;
    // The platform's own message comes first; the gateway's error text is used when there is none.
    const QString message = Gateway->Msg.isEmpty() ? Gateway->ErrorText : Gateway->Msg;
    Log(number, failed + message);
    ShowErr(message);
    return false;
}

bool TfrmYF_LZCFSH::UploadPdfToGateway(const QString& number)
{
    Gateway->SetLogEnabled(true);
    if (!SendToPlatform(
            u"YF_RX_FILEUPD"_s, number, {}, u" 发送原件信息上传到通用平台"_s, u" 原件信息上传到通用平台失败："_s))
        return false;
    Log(number, u" 原件信息上传到通用平台成功"_s);
    // Recorded only after the platform has accepted the file, so a failed upload can be tried
    // again from the same state.
    RecordOriginalUploaded(number, CurOperatorNo);
    ShowTip(u"原件上传成功"_s);
    return true;
}

void TfrmYF_LZCFSH::btnCancelClick()
{
    if (!HasRows())
        return;
    const QString number = Current(u"CFLSH0"_s);
    const TInsuranceVisit visit = CurrentVisit();
    Gateway->SetLogEnabled(true);
    auto finish = qScopeGuard([&] { RunGuarded([&] { ReopenAndLocate(number); }); });
    // The general gateway gets the operator, the reason and the server's time as tags and makes
    // the revocation in one call. The insurance path below has its own steps.
    if (!InsuranceMode()) {
        const QList<QPair<QString, QString>> undo {{u"CFCXRY"_s, QString::number(CurOperatorNo)},
            {u"CFCXYY"_s, u"药房审核误操作！"_s},
            {u"CFCXSJ"_s, GetServerDateTime2().toString(u"yyyy-MM-dd HH:mm:ss"_s)}};
        if (SendToPlatform(u"YF_RX_UNDO"_s, number, undo, u" 开始撤消处方信息"_s, u" 撤消处方信息失败："_s)) {
            Log(number, u" 撤消处方信息成功"_s);
            ShowTip(u"处方撤消成功!"_s);
        }
        return;
    }
    QString out;
    // Only an uploaded prescription is checked for use first; one that is merely pre-checked goes
    // straight to the revocation. A code of "2" stops it, and if the question itself fails, the
    // user decides whether to go on.
    if (Current(u"CFZTBZ"_s) == u"2"_s) {
        if (ProcessInsuranceEPrescription(u"4"_s, visit, out, false)) {
            if (YBJKAnswers.rxUsedStasCodg == u"2"_s) {
                ShowMsg(u"当前处方(处方流水号: "_s + number + u")已被病人使用, 不能撤销！"_s);
                return;
            }
        } else if (!ConfirmYesNo(u"调用“电子处方使用结果查询”接口查询当前处方(处方流水号: "_s + number
                           + u")失败，继续撤销处方吗？"_s,
                       3)) {
            return;
        }
    }
    // A copy, because the reason belongs to the revocation only and the visit used for the usage
    // query is constant.
    TInsuranceVisit revoke = visit;
    revoke.UndoReason = u"药房审核误操作"_s;
    ProcessInsuranceEPrescription(u"3"_s, revoke, out, true);
}

void TfrmYF_LZCFSH::btnUsedStasClick()
{
    // Repeats the conditions under which UpdateButtons offers the button, so a call from elsewhere
    // cannot query a prescription that was not uploaded.
    if (!HasRows() || !InsuranceMode() || Current(u"CFZTBZ"_s) != u"2"_s)
        return;
    const QString number = Current(u"CFLSH0"_s);
    QString out;
    if (ProcessInsuranceEPrescription(u"4"_s, CurrentVisit(), out, true))
        ReopenAndLocate(number);
}

void TfrmYF_LZCFSH::btnYBQDClick()
{
    SignInInsurancePlatform();
}

void TfrmYF_LZCFSH::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    if (closing_)
        return;
    // The order matches the captions: Alt+1 goes to the registration number and Alt+2 to the
    // prescription number. The lines grid, third in the list, has no caption.
    FocusOnAltDigit(key, shift, {EdtGHH, UEdtCFH, DBGridEh1});
    const bool alt = shift & Qt::AltModifier;
    if (key == Qt::Key_F2 && !alt) {
        // A zeroed key counts as handled. It is cleared before the read, so it stays handled even
        // if the read fails.
        key = 0;
        ReadCardClick();
    } else if (key == Qt::Key_F3 && !alt) {
        key = 0;
        // Only what the button offers: an uploaded prescription is revoked through "撤消(&C)" only.
        if (TBtnAdd->isEnabled() && TBtnAdd->isVisibleTo(this))
            TBtnAddClick();
    }
}

bool TfrmYF_LZCFSH::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == DBGridEh2)
            ActiveGrid = 1;
        else if (watched == DBGridEh1)
            ActiveGrid = 2;
    }
    if (watched == EdtGHH && event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const bool enter = keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter;
        bool consumed = false;
        RunGuarded([&] {
            // The reader empties the edit on Enter; a typed registration number is kept for the search.
            const QString typed = EdtGHH->text();
            // Enter is passed as a carriage return and a key without text, such as an arrow, as a
            // null character; otherwise the first character typed is used.
            QChar key = enter ? QChar(u'\r') : (keyEvent->text().isEmpty() ? QChar() : keyEvent->text().at(0));
            // Every key press goes to the reader first, since a swipe arrives as keystrokes. Only
            // an Enter that does not complete a card starts the registration search; other keys go
            // on to the edit.
            if (ReadSwipedCard(u"2"_s, u"2"_s, EdtGHH, key)) {
                consumed = true;
                PatientSwiped();
            } else if (enter) {
                // Set before the search, so the Enter is not passed on to the edit even if the
                // search fails.
                consumed = true;
                EdtGHH->setText(typed);
                RegistrationNoEntered();
            }
        });
        if (consumed)
            return true;
    }
    return TBaseDLLForm::eventFilter(watched, event);
}

void TfrmYF_LZCFSH::PatientSwiped()
{
    // After a swipe the edit holds the value looked up here as BRBLH0, so it has to be read before
    // the field is cleared below.
    const QString patientId = QueryFirstValueByParam(
        u"SELECT BRID00 FROM BM_BRXXB0 WHERE BRBLH0 = :BRBLH0"_sql, u"BRBLH0"_s, EdtGHH->text().trimmed());
    LastPatientId = patientId;
    EdtGHH->clear();
    LastSearchMode = 3;
    // A card of no known patient lists nothing rather than every prescription.
    LoadPrescriptions(patientId.isEmpty() ? u"-1"_s : patientId, 3);
    ReopenLines();
    cxcbbSFRZLX->setCurrentIndex(IndexOfComboItemCode(cxcbbSFRZLX, u"01"_s));
    // Type and number are both overwritten, so no certificate of an earlier card survives. Without
    // a parameter object the number is empty.
    CertType = u"01"_s;
    CertNo = ICKParam ? ICKParam->CardNo : QString();
}
