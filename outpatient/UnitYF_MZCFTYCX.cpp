/*
 * Runs the window that undoes completed outpatient returns. OpenPrescriptionList narrows the
 * shared return list to rows in state '5' that name a source in BCCFH0 and have a zero or negative
 * amount. The button or F3 then takes the current row through CancelReturn, which checks it, has
 * it cancelled, offers the slip and reloads the list.
 */
#include "UnitYF_MZCFTYCX.h"

#include "DataGrid.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uModuleGlobals.h"
#include "uReturnReview.h"
#include "uYFPubFunction.h"
#include "ufrmMessage.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_MZCFTYCX = RegisterForm<TfrmYF_MZCFTYCX>();

} // namespace

TfrmYF_MZCFTYCX::TfrmYF_MZCFTYCX(QWidget* parent)
    : TfrmYF_MZCFTYBase(parent)
{
    setWindowTitle(u"门诊处方退药撤消"_s);
    DBGridEh2->ColumnByField(u"CSRQ00"_s)->SetCaption(u"出身日期"_s);
    TBtnAdd = NewToolButton(pnlToolbar, u"TBtnAdd"_s, u"撤消(&C)"_s);
    TBtnPrint = MakeToolButton(pnlToolbar, u"TBtnPrint"_s, TToolButtonKind::Print);
    TBtnHelp = MakeToolButton(pnlToolbar, u"TBtnHelp"_s, TToolButtonKind::Help);
    TBtnHelp->hide();
    for (QToolButton* b : {TBtnAdd, TBtnPrint, TBtnHelp})
        AddToolButton(b);
    colBCCXSL->SetCaption(u"冲销数量"_s);

    connect(TBtnAdd, &QToolButton::clicked, this, [this] { RunGuarded([this] { CancelReturn(); }); });
    connect(TBtnPrint, &QToolButton::clicked, this, [this] { RunGuarded([this] { PrintCancel(); }); });
    // "还原(&Z)" clears the filter of the grid's data set here.
    disconnect(miRestore, nullptr, this, nullptr);
    // The disconnect has to come first: a Qt action runs every slot connected to it, so an earlier
    // handler on this form would run as well.
    connect(miRestore, &QAction::triggered, this,
        [this] { RunGuarded([this] { ClearDataSetFilter(FilterGrid()->DataSet()); }); });
}

void TfrmYF_MZCFTYCX::FormShow()
{
    TfrmYF_MZCFTYBase::FormShow();
    pnlBLH->setVisible(true);
    EdtGHH->setFocus();
}

void TfrmYF_MZCFTYCX::OpenPrescriptionList(const QString& key, int mode)
{
    Sql sql = ReturnListSql(u",(SELECT BRBLH0 FROM SF_BRXXB0 WHERE BRID00=C.BRID00 LIMIT 1) BRBLH0 "_sql);
    sql += KeyCondition(mode);
    sql += u" AND C.CFZJE0<=0 AND CFZT00='5' and BCCFH0 is not null "
           " ORDER BY C.GHID00,C.CFLSH0 DESC"_sql;
    try {
        OpenList(sql, {{u"YFBMBH"_s, PharmacyDeptNo}, {u"LOOKUPKEY"_s, key}}, mode, false);
    } catch (const DbError& e) {
        // A lost connection goes on up to the caller. After another database error the list is
        // closed, so that no row can be picked for cancelling.
        if (IsConnectionLost(e))
            throw;
        QueryMZCF->Close();
    } catch (const SilentAbort&) {
        QueryMZCF->Close();
    }
}

void TfrmYF_MZCFTYCX::F3Pressed()
{
    if (TBtnAdd->isVisibleTo(this) && TBtnAdd->isEnabled())
        CancelReturn();
}

void TfrmYF_MZCFTYCX::CancelReturn()
{
    if (!HasRows())
        return;
    FocusReturnQuantity();
    if (LookupFlag() == 1 && !CardMatchesRow())
        return;
    // Taken before the cancel and the reload, because Current reads the list's present row and the
    // slip needs the number of the return just cancelled.
    const QString no = Current(u"CFLSH0"_s);
    if (RefuseNonReturnPrescription(no, Current(u"BCCFH0"_s)))
        return;
    // Refused leaves the list alone; Done and Failed both reload it.
    switch (CancelCompletedReturn(no)) {
    case TReturnCancel::Refused:
        return; // the row stays in view
    case TReturnCancel::Done:
        if (ConfirmYesNo(u"退药撤消成功,是否打印退药撤消明细单?"_s, 3))
            PrintReturnCancelReport(PrintMode, no);
        break;
    case TReturnCancel::Failed:
        break;
    }
    ReloadAfterOperation();
}

void TfrmYF_MZCFTYCX::PrintCancel()
{
    if (!HasRows())
        return;
    PrintReturnCancelReport(PrintMode, Current(u"CFLSH0"_s));
}
