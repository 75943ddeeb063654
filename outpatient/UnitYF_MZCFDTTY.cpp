/*
 * Takes back drugs from prescriptions dated today, whole or in part. OpenPrescriptionList selects
 * the prescriptions, and the return quantity of each line goes into BCCXSL, typed by hand or
 * filled in by ReturnAll. Both ways end in OrderReturn, which checks the quantities, submits the
 * order, offers the printout and reloads. The base form supplies the queries, the grids and the
 * submission itself.
 */
#include "UnitYF_MZCFDTTY.h"

#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPrescriptionTextSlips.h"
#include "uPricingShared.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Initialising this constant runs the registration when the module loads, before any code asks for
// the form.
const bool registeredTfrmYF_MZCFDTTY = RegisterForm<TfrmYF_MZCFDTTY>();

} // namespace

TfrmYF_MZCFDTTY::TfrmYF_MZCFDTTY(QWidget* parent)
    : TfrmYF_MZCFTYBase(parent)
{
    setWindowTitle(u"门诊处方当天退药"_s);
    DBGridEh2->ColumnByField(u"CSRQ00"_s)->SetCaption(u"出身日期"_s);
    btnElectricCard->setVisible(false);
    TBtnAdd = NewToolButton(pnlToolbar, u"TBtnAdd"_s, u"开单(&K)"_s);
    TbtnBackAll = NewToolButton(pnlToolbar, u"TbtnBackAll"_s, u"全部退药(&A)"_s);
    for (QToolButton* b : {TBtnAdd, TbtnBackAll})
        AddToolButton(b);

    ECmbFYR = new TExpandComboBox(pnlLookup, u"ECmbFYR"_s);
    lblStatus = Named<QLabel>(u"lblStatus"_s, pnlLookup);
    AddLookupWidget(ECmbFYR, u"退药人"_s);
    AddLookupWidget(lblStatus);

    HandTypedTextToForm(DBGridEh1, u"BCCXSL"_s, [this](const QString& t) { QueryCFMXBCCXSLSetText(t); });
    connect(TBtnAdd, &QToolButton::clicked, this, Guarded([this] { OrderReturn(); }));
    connect(TbtnBackAll, &QToolButton::clicked, this, Guarded([this] { ReturnAll(); }));
}

void TfrmYF_MZCFDTTY::FormShow()
{
    TfrmYF_MZCFTYBase::FormShow();
    ShowOrderControls(ECmbFYR, TBtnAdd);
    ListRowChanged();
}

void TfrmYF_MZCFDTTY::F3Pressed()
{
    // Only what the button offers: a hidden order button orders nothing.
    if (TBtnAdd->isVisibleTo(this) && TBtnAdd->isEnabled())
        OrderReturn();
}

void TfrmYF_MZCFDTTY::OpenPrescriptionList(const QString& key, int mode)
{
    Sql sql = ReturnListSql({}) + u" AND C.SRRQ00 = to_char(sysdate(), 'YYYYMMDD')"_sql;
    sql += KeyCondition(mode);
    // Two kinds of prescription qualify: one in state '2' with a returnable line and no negative
    // prescription in state '0' pointing to it, or one in state '0' that itself refers to a source
    // through BCCFH0. A line of 10 with 4 already returned counts, one with 10 returned does not.
    // The outer parentheses keep the OR from bypassing the date and key conditions.
    sql += u" AND ((C.CFZT00 IN ('2')"
           " AND EXISTS(SELECT 1 FROM YF_MZCFMX X "
           "     WHERE X.CFLSH0=C.CFLSH0 AND X.SFZBY0='N'"
           "       AND X.YPZSL0>X.ZCXSL0)"
           " AND NOT EXISTS (SELECT 1 FROM YF_MZCF00 D WHERE C.CFLSH0=D.BCCFH0 AND D.CFZJE0<0 AND D.CFZT00='0'))"
           " OR (C.CFZT00 IN ('0') AND C.BCCFH0 IS NOT NULL))"
           " ORDER BY C.GHID00,C.CFLSH0 DESC"_sql;
    ClearGridEhFilter(DBGridEh1);
    OpenList(sql, {{u"YFBMBH"_s, PharmacyDeptNo}, {u"LOOKUPKEY"_s, key}}, mode, true);
}

Sql TfrmYF_MZCFDTTY::LineSql() const
{
    // Fully returned lines drop out, while negative lines are let through by the second test: -10
    // with nothing returned would fail the first.
    return PrescriptionLineSql(u"AND (YPZSL0>ZCXSL0 OR YPZSL0<0) "_sql);
}

// Copies the remaining quantity SYSL00 of every line into BCCXSL, then takes the same path as
// typed quantities, so all checks of OrderReturn still apply.
void TfrmYF_MZCFDTTY::ReturnAll()
{
    if (AskYesNo(u"是否全部退药，请确认！"_s, 3) == MsgResult::No)
        return;
    if (!HasLines())
        return;
    QueryCFMX->DisableControls();
    for (QueryCFMX->First(); !QueryCFMX->Eof(); QueryCFMX->Next()) {
        QueryCFMX->Edit();
        QueryCFMX->FieldByName(u"BCCXSL"_s).SetAsFloat(QueryCFMX->FieldByName(u"SYSL00"_s).AsFloat());
        QueryCFMX->Post();
    }
    QueryCFMX->First();
    QueryCFMX->EnableControls();
    OrderReturn();
}

void TfrmYF_MZCFDTTY::OrderReturn()
{
    if (!HasRows())
        return;
    DBGridEh1->setFocus();
    FocusReturnQuantity();
    if (LookupFlag() == 1 && !CardMatchesRow())
        return;
    // The quantity checks run on the lines as entered, before anything is written.
    double total = 0;
    // Reads the lines by index, so the current row moves only when a line is refused. SetRecNo
    // counts from 1, hence record + 1.
    for (int record = 0; HasLines() && record < QueryCFMX->RecordCount(); ++record) {
        const double quantity = QueryCFMX->AsStringAt(record, QueryCFMX->FieldIndex(u"BCCXSL"_s)).toDouble();
        const double ordered = QueryCFMX->AsStringAt(record, QueryCFMX->FieldIndex(u"YPZSL0"_s)).toDouble();
        const double remaining = QueryCFMX->AsStringAt(record, QueryCFMX->FieldIndex(u"SYSL00"_s)).toDouble();
        // The tolerance absorbs floating-point noise: with 3 remaining, 3.00005 passes and 3.001
        // is refused. Lines with a negative ordered quantity skip this test.
        if (ordered > 0 && quantity > remaining + 0.0001) {
            ShowWarning(u"冲销数量大于剩余数量,请重新输入!"_s);
            QueryCFMX->SetRecNo(record + 1);
            FocusReturnQuantity();
            return;
        }
        total += quantity;
    }
    // A zero total stops only a prescription without BCCFH0; one that is already a return may go
    // on with zero.
    if (qAbs(total) < 0.0001 && Current(u"BCCFH0"_s).isEmpty()) {
        QueryCFMX->CancelUpdates();
        ShowMsg(u"请输入冲销数量!"_s);
        FocusReturnQuantity();
        return;
    }

    // Without P_CLBZ00 the return completes at once.
    TReturnOrder order;
    if (!SetOrderSigners(order, ECmbFYR))
        return;
    order.Source = Current(u"CFLSH0"_s);
    order.Lines = ChangedReturnQuantities();
    QString returnNo;
    if (!SubmitReturnOrder(order, returnNo))
        return;
    // The order has been submitted by now, so a printing error is only shown and the list is
    // reloaded either way.
    if (ConfirmYesNo(u"退药开单成功,是否打印退药单?"_s, 3)) {
        try {
            PrintReturnPrescription(returnNo);
        } catch (const DbError& e) {
            ShowErrorDetail(u"错误"_s, e.Message());
        } catch (const std::exception& e) {
            ShowErrorDetail(u"错误"_s, QString::fromUtf8(e.what()));
        }
    }
    ReloadAfterOperation();
}

void TfrmYF_MZCFDTTY::PrintReturnPrescription(const QString& number)
{
    const QString classText
        = QueryFirstValueByParam(u"SELECT YPDLBH FROM YF_MZCF00 WHERE CFLSH0 = :CFLSH0"_sql, u"CFLSH0"_s, number);
    TPrescriptionPrint job;
    job.CFLSH0 = number;
    // The class is the first character of YPDLBH, so "12" gives '1'; an empty result gives '0'.
    job.DrugClass = classText.isEmpty() ? u'0' : classText.at(0);
    // A mode that prints nothing says so rather than leave the pharmacist waiting for a slip.
    PrintOutpatientPrescriptionByMode(job);
    // The second copy: only the template mode prints one.
    if (RxSlipLayout[18] == u"Y"_s && Setting_YF_MZCFSFTD == u"6"_s) {
        // The same job is sent again, so the number and class stay the same and only CopyNo
        // differs.
        job.CopyNo = 2;
        PrintOutpatientPrescriptionByMode(job);
    }
}

// Receives text typed into BCCXSL through the hook set in the constructor; ReturnAll sets the
// field directly.
void TfrmYF_MZCFDTTY::QueryCFMXBCCXSLSetText(const QString& text)
{
    SetTypedReturnQuantity(*QueryCFMX, text, u"冲销数量"_s);
}
