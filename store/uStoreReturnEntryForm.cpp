/*
 * Common behaviour of the windows that enter returns to a drug store. A typed number is expanded
 * and loaded through the derived window's LoadHeader, and deletion passes from the loaded number
 * through an optional refusal and the operator's answer to the caller's remove function. The batch
 * lookups are used in a fixed order: ServingStoreBatches picks one with its start text,
 * BeginBatchLookup opens it over the grid, and LeaveBatchLookup takes the chosen values.
 */
#include "uStoreReturnEntryForm.h"

#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "FormWidgets.h"
#include "InputEditBDE.h"
#include "UnitYF_Pub_Components.h"
#include "UserMaskEdit.h"
#include "uGridLookupHelpers.h"
#include "uHostParams.h"
#include "ufrmMessage.h"

#include <QCheckBox>

using namespace Qt::StringLiterals;

void TStoreReturnEntryForm::LoadDocument()
{
    // The expanded number is written back because ReturnStillLoaded compares the field's text with
    // loadedNo_.
    const QString number = ExpandDocumentNo(u"YKRKDH"_s, UMEdtRKDH->text().trimmed()).trimmed();
    UMEdtRKDH->setText(number);
    LoadNumber(number, [this](const QString& n) { return LoadHeader(n); });
}

bool TStoreReturnEntryForm::AppendLine()
{
    return AppendWithinLimit();
}

void TStoreReturnEntryForm::AddLine()
{
    AppendLine();
}

void TStoreReturnEntryForm::AddReturnChecks(QWidget* header)
{
    CheBSFQLTK = Named<QCheckBox>(u"CheBSFQLTK"_s, u"按请领单退库"_s, header);
    CheBSFQLTK->setChecked(true);
    CheBZDFCF = Named<QCheckBox>(u"CheBZDFCF"_s, u"自动反拆分"_s, header);
    CheBZDFCF->hide();
}

void TStoreReturnEntryForm::SumAmounts(TDBGridEh* grid, std::initializer_list<int> columns)
{
    for (int col : columns) {
        grid->Column(col)->DisplayFormat = u"0.00"_s;
        grid->Column(col)->FooterKind = TFooterKind::Sum;
        grid->Column(col)->FooterFormat = u"0.00"_s;
    }
}

void TStoreReturnEntryForm::OrderStoreBatches()
{
    const QString order = GetSysParam(u"YF_YPTKPXZD"_s, QString()).trimmed();
    if (!order.isEmpty()) {
        IEdtSCPH->SetOrderField(order);
        IEdtSCPH1->SetOrderField(order);
    }
}

TInputEditBDE* TStoreReturnEntryForm::ServingStoreBatches(QString& start) const
{
    if (GetSysParam(u"YF_TKCKSCPHSRFS"_s, u"0"_s) == u"0"_s)
        return IEdtSCPH;
    // Text already typed is discarded on this path only; the batch lookup above leaves start as
    // the caller passed it.
    start = u"0"_s;
    return IEdtSCPH1;
}

void TStoreReturnEntryForm::BeginBatchLookup(TInputEditBDE* lookup, const QString& start)
{
    BeginGridLookup(lookup, DBGridEh1, start);
    if (lookup == IEdtSCPH1)
        lookup->QueryOption.RecordNumber = 200;
}

QStringList TStoreReturnEntryForm::LeaveBatchLookup(TInputEditBDE* lookup)
{
    // Copied before the lookup's own list is emptied below.
    const QStringList values = lookup->ResultValues;
    lookup->hide();
    lookup->clear();
    lookup->ResultValues.clear();
    return values;
}

bool TStoreReturnEntryForm::ReturnStillLoaded()
{
    // The second test keeps an empty field from matching when no return is loaded.
    if (UMEdtRKDH->text().trimmed() == loadedNo_ && !loadedNo_.isEmpty())
        return true;
    QueryYPRKMX->Close();
    ShowMsg(u"该退库单不存在！"_s);
    UMEdtRKDH->setFocus();
    UMEdtRKDH->selectAll();
    return false;
}

bool TStoreReturnEntryForm::DeleteLoadedReturn(const std::function<QString(const QString&)>& refusal,
    const std::function<TStoreReturnOutcome(const QString&)>& remove)
{
    // ReturnStillLoaded comes last because it closes the lines and shows a message when it fails.
    if (mode_ != 0 || !HasLines() || !ReturnStillLoaded())
        return false;
    const QString number = loadedNo_;
    if (refusal) {
        const QString refused = refusal(number);
        if (!refused.isEmpty()) {
            ShowMsg(refused);
            return false;
        }
    }
    if (!ConfirmYesNo(u"您真的要删除当前单据吗？"_s, 3))
        return false;
    if (!DeleteDone(remove(number), TStoreReturnOutcome::Refused, ShowMsg))
        return false;
    ForgetDocument();
    return true;
}

void TStoreReturnEntryForm::FormCreate()
{
    TDocumentEntryForm::FormCreate();
    FillStores();
}

QString TStoreReturnEntryForm::Site() const
{
    return GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s);
}
