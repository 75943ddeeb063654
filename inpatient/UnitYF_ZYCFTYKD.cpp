/*
 * Orders the return of drugs from dispensed inpatient prescriptions. The base form lists
 * prescriptions under the conditions given here and holds the lines in QueryCFMX, where the
 * returned quantity BCCXSL is typed, or filled for all lines by ReturnAll. OrderReturn then posts
 * the open line, checks the quantities, collects the changed ones into one TInpatientReturnOrder
 * and hands it to OrderInpatientReturn. After success the cached edits are committed, the return
 * is printed and the list is loaded again.
 */
#include "UnitYF_ZYCFTYKD.h"

#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UserMaskEdit.h"
#include "uChangedRows.h"
#include "uDLLDM.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uInpatientReturnOrders.h"
#include "uModuleGlobals.h"
#include "uOutpatientReturns.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_ZYCFTYKD = RegisterForm<TfrmYF_ZYCFTYKD>();

// A dispensed prescription with a line not yet fully returned.
Sql Returnable()
{
    // The comparison leaves out what has already come back: a line of 10 with 4 returned still
    // qualifies, one with all 10 returned does not. A single qualifying line is enough.
    return u" AND C.CFZT00 IN ('2')"
           " AND (EXISTS (SELECT 'Y' FROM YF_ZYCFMX D WHERE C.CFLSH0=D.CFLSH0 AND D.SFZBY0='N'"
           " AND D.YPZSL0>nvl(D.ZCXSL0,0))) "_sql;
}

} // namespace

TfrmYF_ZYCFTYKD::TfrmYF_ZYCFTYKD(QWidget* parent)
    : TInpatientReturnForm(parent, u"开单(&K)"_s)
{
    setWindowTitle(u"住院处方退药"_s);
    TbtnBackAll = MakeTextButton(ToolBar1, u"TbtnBackAll"_s, u"全部退药(&A)"_s);
    auto* tools = static_cast<QBoxLayout*>(ToolBar1->layout());
    // The position is looked up from TBtnAdd, so the button stays next to it if the base form's
    // toolbar changes.
    tools->insertWidget(tools->indexOf(TBtnAdd) + 1, TbtnBackAll);
    LabFYR = new QLabel(u"退药人"_s, Panel1);
    ECmbFYR = new TExpandComboBox(Panel1, u"ECmbFYR"_s);
    auto* header = static_cast<QBoxLayout*>(Panel1->layout());
    // Inserting before the last item keeps that item at the end of the row. The second insertion
    // counts anew and so lands after the label.
    header->insertWidget(header->count() - 1, LabFYR);
    header->insertWidget(header->count() - 1, ECmbFYR);
    connect(TbtnBackAll, &QToolButton::clicked, this, Guarded([this] { ReturnAll(); }));
}

void TfrmYF_ZYCFTYKD::FormShow()
{
    ListedByInpatientNo = false;
    const bool chooseReturner = GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) == u"9"_s;
    LabFYR->setVisible(chooseReturner);
    ECmbFYR->setVisible(chooseReturner);
    if (chooseReturner)
        FillReturnerChoice(ECmbFYR);
    TInpatientReturnForm::FormShow();
}

Sql TfrmYF_ZYCFTYKD::LoadCondition(TInpatientReturnLoad load) const
{
    // A prescription asked for by number needs a returnable line. The wider lists also show
    // pending returns, and leave out a source for which one is pending, so the same prescription
    // is not offered twice.
    if (load == TInpatientReturnLoad::Prescription)
        return Returnable();
    // Returnable ones without a pending return, and the pending returns themselves.
    return u" AND ((1=1"_sql + Returnable()
        + u" AND NOT EXISTS (SELECT 1 FROM YF_ZYCF00 D WHERE C.CFLSH0=D.BCCFH0 AND D.CFZT00='0'))"
          " OR (C.CFZT00 IN ('0') AND C.BCCFH0 IS NOT NULL))"_sql;
}

QString TfrmYF_ZYCFTYKD::EmptyMessage(TInpatientReturnLoad load) const
{
    if (load == TInpatientReturnLoad::Prescription)
        return u"该处方未发药或不存在,不能退药！"_s;
    return u"不存在已发药或已记账处方,不能退药！"_s;
}

bool TfrmYF_ZYCFTYKD::eventFilter(QObject* watched, QEvent* event)
{
    // Entering the prescription number starts a look-up by number: the bed and ward conditions go.
    if (watched == UEdtCFH && event->type() == QEvent::FocusIn && ECmbFYR) {
        EDtCH->clear();
        // The flag marks the change of the ward box as the program's own while the box is put back
        // to its first entry.
        fillingWards_ = true;
        EcombBQ->SetItemIndex(0);
        fillingWards_ = false;
    }
    return TInpatientReturnForm::eventFilter(watched, event);
}

void TfrmYF_ZYCFTYKD::ReturnAll()
{
    if (!HasLines())
        return;
    ReturnWholeRemainders(*QueryCFMX);
    OrderReturn();
}

bool TfrmYF_ZYCFTYKD::OrderReturn()
{
    // A quantity still being typed is posted first; otherwise neither the check nor the collected
    // rows would contain it.
    if (QueryCFMX->GetState() == Query::State::Edit || QueryCFMX->GetState() == Query::State::Insert)
        QueryCFMX->Post();
    if (!HasRows() || !HasLines())
        return false;

    // Every quantity is checked as entered, before anything is written.
    int at = -1;
    const TReturnQuantityCheck check = CheckReturnQuantities(EnteredQuantities(), at);
    if (check != TReturnQuantityCheck::Ok) {
        ShowWarning(check == TReturnQuantityCheck::Negative ? u"冲销数量不能为负数,请重新输入!"_s
                                                            : u"冲销数量大于剩余数量,请重新输入!"_s);
        // The index of the faulty line counts from 0, record numbers from 1.
        QueryCFMX->SetRecNo(at + 1);
        FocusReturnQuantity();
        return false;
    }

    const QString source = Current(u"CFLSH0"_s);
    const bool siteNine = GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) == u"9"_s;
    // The returner chosen from the list is named on the return; the operator, signed in, orders it.
    const QVariant orderedBy = CurOperatorNo;
    const QVariant namedReturner = siteNine ? QVariant(ECmbFYR->CurrentValue()) : QVariant();
    // At site "9" the operator is also the checker. Elsewhere the checker is the FHR000 of the
    // listed prescription, read as a number and rounded to a whole one.
    const QVariant checker
        = siteNine ? QVariant(CurOperatorNo) : QVariant(qRound64(QueryMZCF->FieldByName(u"FHR000"_s).AsFloat()));
    const QString completes = GetSysParam(u"YF_TYSFFCKDYSH"_s, u"N"_s) == u"Y"_s ? u"1"_s : u"0"_s;
    const QString drugClass = Current(u"YPDLBH"_s);
    TInpatientReturnOrder order;
    order.Source = source;
    order.ReturnedFrom = Current(u"BCCFH0"_s);
    // Only rows whose BCCXSL was changed go into the order, each with its CFID00 and the quantity
    // entered.
    for (const TChangedRow& row : ModifiedRows(*QueryCFMX, u"CFID00"_s, {u"BCCXSL"_s}))
        order.Quantities.append({row.Key.toLongLong(), row.Values.value(u"BCCXSL"_s).toDouble()});
    order.OrderedBy = orderedBy;
    order.NamedReturner = namedReturner;
    order.Checker = checker;
    order.ReviewFlag = completes;
    TInpatientReturnOutcome outcome;
    try {
        outcome = OrderInpatientReturn(order);
    } catch (const DbError& e) {
        // On a database error the entered quantities stay in the grid, so the order can be tried
        // again.
        ShowStepError(e);
        return false;
    }
    if (outcome.NothingToReturn) {
        // Asked once the zeros written are rolled back: the source is not held while the box waits.
        QueryCFMX->CancelUpdates();
        ShowMsg(u"请输入冲销数量!"_s);
        FocusReturnQuantity();
        return false;
    }
    // The typed quantities are now part of the order. Committing clears them as pending changes
    // before the list is loaded again.
    QueryCFMX->CommitUpdates();
    const QString returnNo = outcome.ReturnNo;
    ShowMsg(u"退药开单成功!"_s);
    PrintInpatientReturn(returnNo, drugClass, false);
    ReloadAfterOrder();
    return true;
}

void TfrmYF_ZYCFTYKD::ReloadAfterOrder()
{
    // A list found by inpatient number is reloaded for the whole stay, otherwise just the current
    // prescription. Both use the Prescription condition, so fully returned ones drop out.
    if (ListedByInpatientNo) {
        OpenList(TInpatientReturnLoad::Prescription, u" AND C.ZYH000 = :ZYH000"_sql,
            {{u"ZYH000"_s, UEdtZYH->text().trimmed()}}, false);
        return;
    }
    OpenList(TInpatientReturnLoad::Prescription, u" AND C.CFLSH0 = :CFLSH0"_sql, {{u"CFLSH0"_s, CurrentNo}}, false);
}
