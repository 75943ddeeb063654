/*
 * Lists the pharmacy's negative-amount prescriptions of a date range that match a patient's refund
 * order, and reviews one of them as a return with an optional printout. Every search ends in
 * LoadList; OpenPrescriptionList adds this page's conditions to the base's return query and keeps
 * the key and mode it was given. Review reads those two back to load the same list again. A card
 * read also sets the look-up state, which makes Review ask whether the card matches the row.
 */
#include "UnitYF_KSCFSHTY.h"

#include "DataGrid.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UnitYF_UserCheck.h"
#include "uCardPatient.h"
#include "uCardReading.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uICKManager.h"
#include "uModuleGlobals.h"
#include "uReturnReview.h"
#include "uYFPubFunction.h"
#include "ufrmMessage.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_KSCFSHTY = RegisterForm<TfrmYF_KSCFSHTY>();

} // namespace

TfrmYF_KSCFSHTY::TfrmYF_KSCFSHTY(QWidget* parent)
    : TfrmYF_MZCFTYBase(parent)
{
    setWindowTitle(u"科室处方审核退药"_s);
    DBGridEh2->ColumnByField(u"CSRQ00"_s)->SetCaption(u"出身日期"_s);
    // Both pointers now name one button. It is renamed before the query button below takes the
    // object name TBtnReadCard, so the two names stay apart.
    btnReadCARD = TBtnReadCard;
    btnReadCARD->setObjectName(u"btnReadCARD"_s);
    TBtnQuery = NewToolButton(pnlToolbar, u"TBtnReadCard"_s, u"查询(&Q)"_s);
    TBtnAdd = NewToolButton(pnlToolbar, u"TBtnAdd"_s, u"审核退药(&T)"_s);
    TBtnPrint = NewReturnPrintButton(pnlToolbar, pmPrint, [this](const QString& mode) { PrintDetail(mode); });
    TBtnHelp = MakeToolButton(pnlToolbar, u"TBtnHelp"_s, TToolButtonKind::Help);
    TBtnHelp->hide();
    for (QToolButton* b : {TBtnQuery, TBtnAdd, TBtnPrint, TBtnHelp})
        AddToolButton(b);
    dtpFrom = MakeDateEdit(pnlLookup, u"dtpFrom"_s);
    dtpEnd = MakeDateEdit(pnlLookup, u"dtpEnd"_s);
    AddLookupWidget(dtpFrom, u"日期"_s);
    AddLookupWidget(dtpEnd, u"--"_s);
    colBCCXSL->SetCaption(u"冲销数量"_s);

    // Both card buttons read twice here.
    disconnect(btnReadCARD, nullptr, this, nullptr);
    // A null signal drops every connection from the button to this form. Any handler the base
    // constructor connected would otherwise run beside the new one on each click.
    disconnect(btnElectricCard, nullptr, this, nullptr);
    connect(btnReadCARD, &QToolButton::clicked, this, [this] { RunGuarded([this] { ReadCardTwice(false); }); });
    connect(btnElectricCard, &QToolButton::clicked, this, [this] { RunGuarded([this] { ReadCardTwice(true); }); });
    connect(TBtnQuery, &QToolButton::clicked, this, [this] { RunGuarded([this] { QueryAll(); }); });
    connect(TBtnAdd, &QToolButton::clicked, this, [this] { RunGuarded([this] { Review(); }); });
}

void TfrmYF_KSCFSHTY::FormShow()
{
    TfrmYF_MZCFTYBase::FormShow();
    pnlBLH->setVisible(true);
    dtpFrom->setDate(QDate::currentDate());
    dtpEnd->setDate(QDate::currentDate());
}

void TfrmYF_KSCFSHTY::OpenPrescriptionList(const QString& key, int mode)
{
    lastKey_ = key;
    lastMode_ = mode;
    // Waiting returns prescribed in the dates, of patients with a department order of the dates that
    // asks for a refund and points to a prescription.
    Sql sql = ReturnListSql(u",(SELECT BRBLH0 FROM SF_BRXXB0 WHERE BRID00=C.BRID00 LIMIT 1) BRBLH0 "_sql)
        + u" AND C.CFZJE0<0 AND CFZT00='0' "
          " AND SRRQ00 >= :D1 AND SRRQ00 <= :D2"_sql;
    QVariantMap params {{u"YFBMBH"_s, PharmacyDeptNo}, {u"D1"_s, dtpFrom->date().toString(u"yyyyMMdd"_s)},
        {u"D2"_s, dtpEnd->date().toString(u"yyyyMMdd"_s)}};
    // The condition and its LOOKUPKEY value are added together or not at all. With mode -1 the
    // dates and the refund order alone decide what is listed.
    if (mode >= 0) {
        sql += KeyCondition(mode);
        params.insert(u"LOOKUPKEY"_s, key);
    }
    // The order is held to the same two dates as the return: with both pickers on today, a return
    // of today whose refund order was written yesterday is not listed.
    sql += u" and exists ( select 1 from VW_YJ_YW0000 where "
           "  KDRQ00 >= :D1 AND KDRQ00 <= :D2 and brid00 = c.brid00 "
           " and sfztmc='申请退费' and zldccf is not null  )"
           " ORDER BY C.GHID00,C.CFLSH0 DESC"_sql;
    OpenList(sql, params, mode, false);
}

void TfrmYF_KSCFSHTY::QueryAll()
{
    LoadList(QString(), -1);
}

void TfrmYF_KSCFSHTY::ReadCardTwice(bool healthCard)
{
    if (healthCard)
        ReadKind = u"2"_s;
    QString patientId;
    if (!ReadPatientCard(patientId))
        return;
    // The second read overwrites the first one's patient; if either read fails, the method ends
    // with the list untouched.
    if (!ReadCardPatientId(patientId))
        return;
    TReturnLookupState& state = LookupState();
    state.LookupFlag = 1;
    state.CardPatientId = patientId;
    LoadList(patientId, rlmPatient);
}

void TfrmYF_KSCFSHTY::F3Pressed()
{
    // The key follows the button, so a hidden or disabled review cannot be started from the
    // keyboard.
    if (TBtnAdd->isVisibleTo(this) && TBtnAdd->isEnabled())
        Review();
}

void TfrmYF_KSCFSHTY::Review()
{
    if (!HasRows())
        return;
    FocusReturnQuantity();
    const QString no = Current(u"CFLSH0"_s);
    if (RefuseNonReturnPrescription(no, Current(u"BCCFH0"_s)))
        return;
    // The same checks as the review window: the card again after a card read, the dispenser's identity.
    if (LookupFlag() == 1 && HealthCardOrderNo.isEmpty() && !CardMatchesRow())
        return;
    // Both values are filled by ReturnReviewStaff and handed on to the refund, so the staff check
    // has to come first.
    int operatorNo = 0;
    QString checker;
    if (!ReturnReviewStaff(Current(u"FHR000"_s), operatorNo, checker))
        return;
    if (!ReviewReturnWithRefund(no, operatorNo, checker))
        return;
    if (ConfirmYesNo(u"退药开单成功,是否打印退药单?"_s, 3))
        PrintReturnDetailReport(u"P"_s, no);
    // Reached only after a successful review, whether or not the slip was printed; the earlier
    // exits leave the list as it is.
    LoadList(lastKey_, lastMode_);
}

void TfrmYF_KSCFSHTY::PrintDetail(const QString& mode)
{
    if (!HasRows())
        return;
    PrintReturnDetailReport(mode, Current(u"CFLSH0"_s));
}
