// The narcotic dispensing window's review menu of "审核" (screening, review, send-back), the reprint by
// the print style, the print of the ticked prescriptions and the links of the toolbar.

#include "UnitYF_MZDMCFFY.h"

#include "DataGrid.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uOutpatientDispensing.h"
#include "uPrescriptionReview.h"
#include "uPrescriptionStylePrint.h"
#include "uPrescriptionTextSlips.h"
#include "uPubFunction.h"
#include "uYFPubFunction.h"
#include "ufrmMessage.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QScopeGuard>
#include <QToolButton>

using namespace Qt::StringLiterals;

// The review actions gather the ticked rows of DBGridEh2, or the current row when none is ticked,
// into one "*"-list and hand it to shared routines; ListPatient then reads the rows again so that
// they show the stored state. The reprint works on the current row of QueryMZCF alone, while the
// print of the ticked rows moves that same query's cursor and has to put it back.
QString TfrmYF_MZDMCFFY::ReviewPrescriptionList() const
{
    return ChosenPrescriptionList(DBGridEh2, false);
}

void TfrmYF_MZDMCFFY::Button1Click()
{
    PopupMenu1->popup(QCursor::pos() - QPoint(40, 0));
}

void TfrmYF_MZDMCFFY::N1Click()
{
    const QString list = ReviewPrescriptionList();
    // An empty list skips the screening, yet the patient is still listed again below.
    if (!list.isEmpty())
        ScreenPrescriptions(
            SplitPrescriptionList(list), [this](const QString&, int) { DBGridEh2->viewport()->update(); });
    ListPatient();
}

void TfrmYF_MZDMCFFY::N2Click()
{
    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty())
        return;
    if (!ConfirmYesNo(u"是否对选中的处方进行审核？"_s, 3))
        return;
    MarkPrescriptionsReviewed(SplitPrescriptionList(ReviewPrescriptionList()), CurOperatorNo);
    ListPatient();
}

void TfrmYF_MZDMCFFY::N3Click()
{
    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty())
        return;
    // The list is read again only when the send-back reports true; otherwise the rows and their
    // ticks stay as they are.
    if (OfferSendBack(ReviewPrescriptionList(), DBGridEh2))
        ListPatient();
}

void TfrmYF_MZDMCFFY::TBtnPrintClick()
{
    if (!QueryCFMX->Active() || QueryCFMX->IsEmpty() || !QueryMZCF->Active() || QueryMZCF->IsEmpty())
        return;
    const QString no = QueryMZCF->FieldByName(u"CFLSH0"_s).AsString().trimmed();
    auto head = OpenNewQuery(u"SELECT YPDLBH,ZYDJS0 FROM YF_MZCF00 WHERE CFLSH0=:CFLSH0"_sql, {{u"CFLSH0"_s, no}});
    // The button's caption decides the mark: "补打(&P)" gives "1", and only the exact text "打印(&P)"
    // gives "0".
    const QString mark = TBtnPrint->text() != u"打印(&P)"_s ? u"1"_s : u"0"_s;
    const QChar reprint = mark.at(0);
    const QString classText = head->FieldByName(u"YPDLBH"_s).AsString();
    // at(0) needs at least one character, so an empty class falls back to '0'.
    const QChar drugClass = classText.isEmpty() ? u'0' : classText.at(0);
    const int doses = head->FieldByName(u"ZYDJS0"_s).AsString().toInt();
    // Everything listed here is a narcotic prescription: its slip carries the narcotic title.
    const TStylePrintJob job {no, u'1', reprint, drugClass, doses, 1};
    const QString style = Setting_YF_MZCFSFTD;
    const auto once = [&] { PrintOutpatientPrescriptionByStyle(style, job); };
    once();
    // A second copy needs both "Y" in the tenth field and style 4 or 6. The default text ends in
    // "N" there, so an unset parameter prints once.
    if (GetDelimitedFieldEx(GetSysParam(u"YF_CFDYGSCS2"_s, u"宋体,10,7,14,Y,10,5,Y,N,N"_s) + u","_s, u","_s, 10)
            == u"Y"_s
        && (style == u"4"_s || style == u"6"_s))
        once();
    if (GetSysParam(u"YF_CFSFDYBGJ"_s, u"N"_s) == u"Y"_s)
        PrintOutpatientPrescriptionFR3(no, u'0', drugClass);
}

void TfrmYF_MZDMCFFY::btnDYClick()
{
    PrintCheckedPrescriptions(PrintMode, true);
}

void TfrmYF_MZDMCFFY::PrintCheckedPrescriptions(const QString& mode, bool counts)
{
    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty())
        return;
    const Query::Bookmark mark = QueryMZCF->GetBookmark();
    // Moving through the rows must not reload the panel and the lines; afterwards it does again.
    printingChecked_ = true;
    QueryMZCF->DisableControls();
    // Set before the question, so that a No also restores the row and the controls. The flag falls
    // last, because going back to the bookmark is itself a row change.
    const auto restore = qScopeGuard([this, mark] {
        if (QueryMZCF->Active()) {
            QueryMZCF->GotoBookmark(mark);
            QueryMZCF->EnableControls();
        }
        printingChecked_ = false;
    });
    if (!ConfirmYesNo(u"是否打印勾选？"_s, 3))
        return;
    // Here nothing ticked means nothing printed; the current row does not step in as it does for
    // the review list.
    for (QueryMZCF->First(); !QueryMZCF->Eof(); QueryMZCF->Next()) {
        if (QueryMZCF->FieldByName(u"NX"_s).AsString() != u"Y"_s)
            continue;
        const QString no = QueryMZCF->FieldByName(u"CFLSH0"_s).AsString();
        PrintOutpatientPrescriptionReport(mode, no, u" "_s, u" "_s, u" "_s, u" "_s);
        // Only a real print is counted, not a preview or a design.
        if (counts && mode == u"P"_s)
            CountPrescriptionPrint(no);
    }
}

void TfrmYF_MZDMCFFY::btnLISClick()
{
    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty())
        return;
    ShowRegistrationLisResults(QueryMZCF->FieldByName(u"GHH000"_s).AsString());
}

void TfrmYF_MZDMCFFY::btnZLXXClick()
{
    ShowPatientRecords(QueryMZCF, YJ_Medicalinfo);
}

void TfrmYF_MZDMCFFY::btnDZSQDClick()
{
    // A setting starting with any other letter, or an empty one, leaves the button without effect.
    if (ApplicationFormMode != u"K"_s)
        return;
    ShowApplicationForm(QueryMZCF, this);
}

void TfrmYF_MZDMCFFY::btnScanClick()
{
    ScanCertificateLogin();
}
