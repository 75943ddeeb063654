#include "UnitYF_ZYDMCFXG.h"

#include "UserMaskEdit.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uInpatientDispensingForm.h"
#include "ufrmMessage.h"

#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_ZYDMCFXG = RegisterForm<TfrmYF_ZYDMCFXG>();

} // namespace

TfrmYF_ZYDMCFXG::TfrmYF_ZYDMCFXG(QWidget* parent)
    : TInpatientPrescriptionListForm(parent, true)
{
    setObjectName(u"frmYF_ZYDMCFXG"_s);
    setWindowTitle(u"住院毒麻处方修改"_s);
}

void TfrmYF_ZYDMCFXG::FormShow()
{
    TInpatientPrescriptionListForm::FormShow();
    const QString kind = GetSysParam(u"YF_DMCFQTJF"_s, u"N"_s);
    if (kind != u"N"_s)
        setWindowTitle(u"住院"_s + kind + u"处方修改"_s);
}

void TfrmYF_ZYDMCFXG::TBtnRevokeClick()
{
    if (ListEmpty())
        return;
    if (Current(u"CFZT00"_s).trimmed() == u"1"_s) {
        ShowError(u"该处方已记账,不能作废."_s);
        return;
    }
    VoidCurrent(u"错误\r\n操作失败,可能该处方已被处理了."_s);
}

void TfrmYF_ZYDMCFXG::TBtnAddClick()
{
    if (ListEmpty())
        return;
    auto* dispensing = qobject_cast<TInpatientDispensingForm*>(CreateFormByClassName(u"TfrmYF_ZYDMCFFY"_s));
    if (!dispensing)
        return;
    dispensing->show();
    dispensing->raise();
    dispensing->activateWindow();
    dispensing->UEdtZYH->setText(Current(u"ZYH000"_s).trimmed());
    dispensing->UEdtZYHEnter();
}
