/*
 * Lists prescriptions whose CFXZ00 is not '0' through the base form's queries and passes the
 * current one on. Editing opens it in the pricing window, dispensing goes to a window of its own,
 * and voiding and reprinting are left to the base form after the checks here.
 */
#include "UnitYF_MZDMCFXG.h"

#include "DataGrid.h"
#include "Database.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "ufrmMessage.h"

#include <QMetaObject>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_MZDMCFXG = RegisterForm<TfrmYF_MZDMCFXG>();

} // namespace

TfrmYF_MZDMCFXG::TfrmYF_MZDMCFXG(QWidget* parent)
    : TPrescriptionMaintenanceForm(parent, u" and C.CFXZ00 <> '0'"_sql)
{
    setWindowTitle(u"门诊毒麻处方修改"_s);

    btnSHow = MakeTextButton(ToolBar1, u"btnSHow"_s, u"选项(&O)"_s);
    PlaceToolButtons(
        {TBtnReadCard, TBtnEdit, TBtnAdd, TBtnRevoke, TBtnLocate, BtnRefresh, btnFilter, btnSHow, TBtnPrint, TBtnExit});

    BuildNarcoticListColumns(DBGridEh2, QueryCF00);
    BuildNarcoticLineColumns(DBGridEh1, QueryCFMX);
    FocusOnRefresh = DBGridEh2;

    // LastGrid is read at the click, not when connecting, so the choice follows the grid used
    // last.
    connect(btnSHow, &QToolButton::clicked, this,
        Guarded([this] { ShowGridEhColumnChooser(LastGrid == 2 ? DBGridEh1 : DBGridEh2, this); }));
}

void TfrmYF_MZDMCFXG::FormShow()
{
    TPrescriptionMaintenanceForm::FormShow();
    const QString word = GetSysParam(u"YF_DMCFQTJF"_s, u"N"_s);
    // Set after the base FormShow, so that this title is the one that stays.
    if (word != u"N"_s)
        setWindowTitle(u"门诊"_s + word + u"处方修改"_s);
}

void TfrmYF_MZDMCFXG::TBtnAddClick()
{
    if (!ChargedRowToDispense())
        return;
    // The dispensing happens there, after its own card read.
    TBaseDLLForm* dispensing = CreateFormByClassName(u"TfrmYF_MZDMCFFY"_s);
    if (!dispensing)
        return;
    dispensing->show();
    dispensing->raise();
    dispensing->activateWindow();
    // The window must be open before its card read starts; ReadCard is found by its name as text.
    QMetaObject::invokeMethod(dispensing, "ReadCard");
}

void TfrmYF_MZDMCFXG::TBtnEditClick()
{
    if (!UnchargedRowToEdit())
        return;
    // The pricing window loads it and decides itself whether the pharmacy may edit it.
    OpenCurrentInPricingWindow(u"TfrmYF_MZDMCFGJ"_s);
}

void TfrmYF_MZDMCFXG::TBtnRevokeClick()
{
    if (!CardCheckBeforeWrite() || ListEmpty())
        return;
    // The first argument tells whether the prescription is in state '1', for which the base
    // applies its rule on charged ones.
    if (!MayVoidOrDeleteCharged(Current(u"CFZT00"_s).trimmed() == u"1"_s, u"作废"_s))
        return;
    // Whatever the amount: a narcotic prescription of another source stays with the doctor.
    const QString source = Current(u"CFSRBZ"_s).trimmed();
    // Sources '1' and '2' may be voided here; an empty source counts as another one and is
    // refused.
    if (source != u"1"_s && source != u"2"_s) {
        ShowError(u"该处方应由医生处理,不能在此作废."_s);
        return;
    }
    VoidCurrent();
}

void TfrmYF_MZDMCFXG::TBtnPrintClick()
{
    ReprintCurrent(u"1"_s);
}
