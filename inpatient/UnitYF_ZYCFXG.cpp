/*
 * Lists undispensed inpatient prescriptions for changing or voiding. One site setting,
 * YF_ZYCFXGSFKYYF, both shows the dispense and print buttons and widens the list to state '1'.
 */
#include "UnitYF_ZYCFXG.h"

#include "Database.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uInpatientDispensing.h"
#include "ufrmMessage.h"

#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_ZYCFXG = RegisterForm<TfrmYF_ZYCFXG>();

} // namespace

TfrmYF_ZYCFXG::TfrmYF_ZYCFXG(QWidget* parent)
    : TInpatientPrescriptionListForm(parent, false)
{
    setObjectName(u"frmYF_ZYCFXG"_s);
    setWindowTitle(u"住院处方修改"_s);
}

void TfrmYF_ZYCFXG::FormShow()
{
    TInpatientPrescriptionListForm::FormShow();
    const bool dispenses = GetSysParam(u"YF_ZYCFXGSFKYYF"_s, u"N"_s) == u"Y"_s;
    TBtnAdd->setVisible(dispenses);
    TBtnPrint->setVisible(dispenses);
}

Sql TfrmYF_ZYCFXG::StateCondition() const
{
    if (GetSysParam(u"YF_ZYCFXGSFKYYF"_s, u"N"_s) == u"Y"_s)
        return u" AND C.CFZT00 IN ('0','1')"_sql;
    // Where this list does not dispense, a second setting decides whether state '5' is listed
    // along with '0'. Left at its default "N", it is.
    if (GetSysParam(u"YF_ZYCFXGSFBXSCXCF"_s, u"N"_s) == u"N"_s)
        return u" AND C.CFZT00 IN ('0','5')"_sql;
    return u" AND C.CFZT00 IN ('0')"_sql;
}

void TfrmYF_ZYCFXG::TBtnRevokeClick()
{
    if (!ConfirmYesNo(u"是否确定要作废？"_s, 3) || ListEmpty())
        return;
    // Charged prescriptions are listed where the site dispenses from here, and voiding has to stop
    // at them.
    if (Current(u"CFZT00"_s).trimmed() == u"1"_s) {
        ShowError(u"该处方已记账,不能作废."_s);
        return;
    }
    VoidCurrent(u"操作失败,可能该处方已被处理了."_s);
}

void TfrmYF_ZYCFXG::TBtnAddClick()
{
    if (ListEmpty())
        return;
    TInpatientRunSettings settings;
    settings.Read(TInpatientRunKind::List);
    // The run takes the selected numbers with the patient of the current row.
    TInpatientDispensingRun run(settings, SelectedNumbers(QueryZYCF), Current(u"BRID00"_s));
    run.Run();
    // The dispensed ones leave the list.
    if (!run.Dispensed().isEmpty())
        BtnRefreshClick();
}
