/*
 * Lists the pharmacy's returns that can still be changed and opens the current one in an entry
 * window already switched to editing. The inherited list form runs DocumentSql and keeps the
 * current return's lines in a second query; editing and printing do nothing while there are no
 * lines.
 */
#include "UnitYF_YPTKCKXG.h"

#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UnitYF_YPTKCK.h"
#include "UserMaskEdit.h"
#include "uFormHosting.h"
#include "uStoreDocPrint.h"

#include <QHBoxLayout>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_YPTKCKXG = RegisterForm<TfrmYF_YPTKCKXG>();

} // namespace

TfrmYF_YPTKCKXG::TfrmYF_YPTKCKXG(QWidget* parent)
    : TStoreReturnListForm(parent)
{
    setWindowTitle(u"退库单修改"_s);
    TBtnEdit = MakeToolButton(ToolBar1, u"TBtnEdit"_s, TToolButtonKind::Edit);
    tools_->insertWidget(0, TBtnEdit);

    connect(TBtnEdit, &QToolButton::clicked, this, Guarded([this] { TBtnEditClick(); }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
}

Sql TfrmYF_YPTKCKXG::DocumentSql(bool confirmByStore) const
{
    // The brackets around the OR are needed: AND binds tighter, so without them states 4 and 5
    // would escape the pharmacy or the type condition. Rows are ordered by store name, not by
    // date.
    return u"SELECT R.RKDH00,G.BMMC00,Y.ZWXM00,R.JHRQ00 FROM YK_YPRKD0 R,BM_BMBM00 G,BM_YGBM00 Y "
           u" WHERE R.GHDWNM=:YFBMBH  "_sql
        + (confirmByStore ? u" AND R.RKZT00 in ('4','5') "_sql
                          : u" AND (R.RKZT00='0' or R.RKZT00='4' or R.RKZT00='5') "_sql)
        + u" AND R.YKBMBH=G.BMBH00 AND R.RKLXBH='06' AND R.CZYBH0=Y.YGBH00 ORDER BY G.BMMC00 "_sql;
}

TfrmYF_YPTKCK* TfrmYF_YPTKCKXG::TBtnEditClick()
{
    if (!QueryYPCKD->Active() || QueryYPCKD->IsEmpty() || !QueryYPRKMX->Active() || QueryYPRKMX->IsEmpty())
        return nullptr;
    auto* entry = CreateForm<TfrmYF_YPTKCK>();
    entry->setAttribute(Qt::WA_DeleteOnClose);
    entry->show();
    entry->UMEdtRKDH->setText(CurrentNumber().trimmed());
    entry->LoadDocument();
    // Comes after LoadDocument so that editing starts on the loaded return.
    entry->TBtnEditClick();
    return entry;
}

void TfrmYF_YPTKCKXG::TBtnPrintClick()
{
    if (!QueryYPRKMX->Active() || QueryYPRKMX->IsEmpty())
        return;
    PrintReturnToStoreSlip(CurrentNumber(), true);
}
