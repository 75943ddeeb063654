/*
 * Lists one pharmacy's returns still in state '0', each with the state of the prescription it
 * reverses, and approves the current one together with its refund. OpenPrescriptionList assembles
 * the list query from shared pieces and the system parameters. Review, reached by the button or by
 * F3Pressed, works on the list's current row and reloads the list afterwards; PrintDetail reads
 * the same row.
 */
#include "UnitYF_MZCFTYSH.h"

#include "DataGrid.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UnitYF_UserCheck.h"
#include "uDLLDM.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uICKManager.h"
#include "uModuleGlobals.h"
#include "uReturnReview.h"
#include "uYFPubFunction.h"
#include "ufrmMessage.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The constant exists only so that the registration runs during static initialisation; its value
// is not read here.
const bool registeredTfrmYF_MZCFTYSH = RegisterForm<TfrmYF_MZCFTYSH>();

} // namespace

TfrmYF_MZCFTYSH::TfrmYF_MZCFTYSH(QWidget* parent)
    : TfrmYF_MZCFTYBase(parent)
{
    setWindowTitle(u"门诊处方退药审核"_s);
    TBtnAdd = NewToolButton(pnlToolbar, u"TBtnAdd"_s, u"审核(&K)"_s);
    TBtnPrint = NewReturnPrintButton(pnlToolbar, pmPrint, [this](const QString& mode) { PrintDetail(mode); });
    TBtnHelp = MakeToolButton(pnlToolbar, u"TBtnHelp"_s, TToolButtonKind::Help);
    TBtnHelp->hide();
    for (QToolButton* b : {TBtnAdd, TBtnPrint, TBtnHelp})
        AddToolButton(b);
    colBCCXSL->SetCaption(u"冲销数量"_s);

    // The state of the source prescription beside the return's own.
    TGridColumn* sourceState = DBGridEh2->AddColumn(u"colYDCFZT"_s, u"YDCFZT"_s, u"被冲处方状态"_s, 90);
    sourceState->ReadOnly = true;
    DBGridEh2->ColumnsChanged();
    // The handler already set is kept before it is replaced, so other columns, and other roles of
    // this column, still get the base styling. Without a previous handler they get an empty
    // QVariant.
    const auto baseStyle = DBGridEh2->OnGetContentStyle;
    DBGridEh2->OnGetContentStyle = [this, baseStyle](int record, int column, int role) -> QVariant {
        if (role == Qt::DisplayRole && DBGridEh2->Column(column)->FieldName() == u"YDCFZT"_s)
            return ReturnStateCaption(QueryMZCF->AsStringAt(record, QueryMZCF->FieldIndex(u"YDCFZT"_s)));
        return baseStyle ? baseStyle(record, column, role) : QVariant();
    };

    connect(TBtnAdd, &QToolButton::clicked, this, [this] { RunGuarded([this] { Review(); }); });
}

void TfrmYF_MZCFTYSH::FormShow()
{
    TfrmYF_MZCFTYBase::FormShow();
    pnlBLH->setVisible(true);
    EdtGHH->setFocus();
}

void TfrmYF_MZCFTYSH::OpenPrescriptionList(const QString& key, int mode)
{
    // Waiting returns of this pharmacy with the state of their source prescription.
    Sql sql = ReturnListSql(u",(SELECT BRBLH0 FROM SF_BRXXB0 WHERE BRID00=C.BRID00 LIMIT 1) BRBLH0 "
                            " , ( SELECT CFZT00 from YF_MZCF00 where CFLSH0=nvl(C.BCCFH0,'-1') )  YDCFZT "_sql);
    sql += KeyCondition(mode);
    // A return is recognised by a filled BCCFH0 together with an amount of zero or less, so one
    // worth exactly 0 is still listed.
    sql += u" AND C.CFZJE0<=0 AND CFZT00='0' and BCCFH0 is not null "_sql;
    QVariantMap params {{u"YFBMBH"_s, PharmacyDeptNo}, {u"LOOKUPKEY"_s, key}};
    // A source still priced or charged, not dispensed: its return is not reviewed here.
    if (GetSysParam(u"YF_BXSYSFWTYSQ"_s, u"1"_s) == u"0"_s)
        sql += u" and not exists ( select 1 from yf_mzcf00 k where k.cflsh0=c.BCCFH0 AND k.CFZT00 in ('0','1')) "_sql;
    // Returns a department order of the card's patient points to belong to the department review.
    if (GetSysParam(u"YJ_ZLDYPXTYZZXTFQR"_s, u"0"_s) == u"1"_s && !CardPatientId().isEmpty()) {
        // The parameter is added in the same branch as the condition that names it, so query text
        // and bound values stay in step when no card has been read.
        sql += u" and not exists ( select 1 from yj_yw0000 K where K.BRID00=:CARDBRID and nvl(K.ZLDCCF,'0') = C.CFLSH0 )"_sql;
        params.insert(u"CARDBRID"_s, CardPatientId());
    }
    sql += u" ORDER BY C.GHID00,C.CFLSH0 DESC"_sql;
    OpenList(sql, params, mode, true);
}

void TfrmYF_MZCFTYSH::F3Pressed()
{
    // The shortcut obeys the button: hidden or disabled, it blocks F3 as well. isVisibleTo asks
    // about the button relative to this form, not whether the form itself is on screen.
    if (TBtnAdd->isVisibleTo(this) && TBtnAdd->isEnabled())
        Review();
}

void TfrmYF_MZCFTYSH::Review()
{
    if (!HasRows())
        return;
    FocusReturnQuantity();
    // The card has to match the row only for look-up flag 1 without a health card order number; a
    // mismatch stops before anything is written.
    if (LookupFlag() == 1 && HealthCardOrderNo.isEmpty() && !CardMatchesRow())
        return;
    const QString no = Current(u"CFLSH0"_s);
    if (RefuseNonReturnPrescription(no, Current(u"BCCFH0"_s)))
        return;
    int operatorNo = 0;
    QString checker;
    if (!ReturnReviewStaff(Current(u"FHR000"_s), operatorNo, checker))
        return;
    // Number and patient are copied before the review, so the slip and the tip query below do not
    // depend on the list's current row.
    const QString patientId = Current(u"BRID00"_s);
    if (ReviewReturnWithRefund(no, operatorNo, checker)) {
        if (ConfirmYesNo(u"退药审核成功,是否打印退药明细单?"_s, 3))
            PrintReturnDetailReport(u"P"_s, no);
        const QString tip = QueryFirstValueBy2Params(
            u" select SF_YF_YSFWTS( :CFLSH0,:BRID00) from dual "_sql, u"CFLSH0"_s, no, u"BRID00"_s, patientId);
        if (!tip.trimmed().isEmpty())
            ShowTip(tip);
    }
    // Runs after a failed review too, so the list is read again whatever the outcome.
    ReloadAfterOperation();
}

void TfrmYF_MZCFTYSH::PrintDetail(const QString& mode)
{
    if (!HasRows())
        return;
    PrintReturnDetailReport(mode, Current(u"CFLSH0"_s));
}
