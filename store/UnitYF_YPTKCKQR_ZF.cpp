/*
 * Confirms trial-drug write-offs one at a time and shows their package quantities in a third grid.
 * The inherited list form shows the write-offs and the current one's lines; when the list's row or
 * data changes, OpenPackage reopens the package query under the current number. Confirming takes
 * number and store from the current row, passes them to ConfirmTrialWriteOff and refreshes the
 * list only on success. Editing opens the write-off in a separate entry window.
 */
#include "UnitYF_YPTKCKQR_ZF.h"

#include "DataGrid.h"
#include "DbGridEhFilter.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UnitYF_YPTKCK_ZF.h"
#include "UserMaskEdit.h"
#include "uDBNavigator.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uModuleGlobals.h"
#include "uReviewFormBase.h"
#include "uStoreDocPrint.h"
#include "uStoreReviewParts.h"
#include "uTrialWriteOffs.h"
#include "ufrmMessage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_YPTKCKQR_ZF = RegisterForm<TfrmYF_YPTKCKQR_ZF>();

} // namespace

TfrmYF_YPTKCKQR_ZF::TfrmYF_YPTKCKQR_ZF(QWidget* parent)
    : TStoreReturnListForm(parent)
{
    setWindowTitle(u"药品作废审核"_s);
    Panel1->setText(u"药品作废单"_s);
    MakeToolBarButtons(ToolBar1,
        {{&TBtnFind, u"TBtnFind"_s, u"查找(&L)"_s, true}, {&TBtnEdit, u"TBtnEdit"_s, TToolButtonKind::Edit},
            {&TBtnConfirm, u"TBtnConfirm"_s, TToolButtonKind::Confirm},
            {&TBtnHelp, u"TBtnHelp"_s, TToolButtonKind::Help, true}});
    DBNavigator1 = new TDBNavigator(ToolBar1, u"DBNavigator1"_s, QueryYPCKD);
    // 查找, 查询, 过滤, 修改, 确认, 选项, 打印, 退出, 帮助, then the navigator.
    tools_->insertWidget(0, TBtnFind);
    // Each position counts the buttons already inserted, so the calls must run in ascending order.
    // 查找 at 0 moves the inherited 查询 and 过滤 to 1 and 2, which puts 修改 at 3 and 确认 at 4; 选项, 打印 and
    // 退出 then hold 5 to 7, leaving 8 and 9 for the last two.
    tools_->insertWidget(3, TBtnEdit);
    tools_->insertWidget(4, TBtnConfirm);
    tools_->insertWidget(8, TBtnHelp);
    tools_->insertWidget(9, DBNavigator1);

    DBGridEh2->AddColumn(u"colBMBH00"_s, u"BMBH00"_s, u"药库编号"_s, 60)->SetVisible(false);
    DBGridEh1->AddColumn(u"colBH0000"_s, u"BH0000"_s, u"用药编号"_s, 80);

    QueryHSMX = NewQuery(this, u"QueryHSMX"_s, u"select * from YF_CFHSMX where CFLSH0=:CFLSH0 order by HSID00"_sql);
    // The cast gives null when the lines grid does not sit directly in a splitter; the new grid is
    // then not added to one below.
    auto* grids = qobject_cast<QSplitter*>(DBGridEh1->parentWidget());
    DBGridEh3 = NewReviewGrid(grids, u"DBGridEh3"_s, QueryHSMX, false);
    DBGridEh3->AddColumn(u"colMXYPMC"_s, u"MXYPMC"_s, u"药品名称"_s, 160);
    DBGridEh3->AddColumn(u"colHSSL00"_s, u"HSSL00"_s, u"数量"_s, 60);
    DBGridEh3->AddColumn(u"colHSDW00"_s, u"HSDW00"_s, u"单位1"_s, 50);
    DBGridEh3->AddColumn(u"colHSSL01"_s, u"HSSL01"_s, u"数量"_s, 60);
    DBGridEh3->AddColumn(u"colHSDW01"_s, u"HSDW01"_s, u"单位2"_s, 50);
    if (grids)
        grids->addWidget(DBGridEh3);
    // The filter and "还原(&Z)" follow this grid too once it had the focus.
    WatchGrid(DBGridEh3);

    connect(TBtnEdit, &QToolButton::clicked, this, Guarded([this] { TBtnEditClick(); }));
    connect(TBtnConfirm, &QToolButton::clicked, this, Guarded([this] { TBtnConfirmClick(); }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
    connect(TBtnFind, &QToolButton::clicked, this, Guarded([this] { DbGridEhFilter1->FilterSelectedColumn(); }));
    connect(QueryYPCKD, &Query::CurrentChanged, this, Guarded([this] { OpenPackage(); }));
    connect(QueryYPCKD, &Query::DataChanged, this, Guarded([this] { OpenPackage(); }));
}

// The unnamed parameter has no effect: this list takes state 0 whichever side confirms. Numbers
// are compared trimmed, so a stock-out naming the write-off without its trailing blank still hides
// it. BMBH00 is selected as well because TBtnConfirmClick reads the store from it.
Sql TfrmYF_YPTKCKQR_ZF::DocumentSql(bool) const
{
    // Entered write-offs no confirmed stock-out of the pharmacy names.
    return u"SELECT R.RKDH00,G.BMMC00,Y.ZWXM00,R.JHRQ00,G.BMBH00 FROM YK_YPRKD0 R,BM_BMBM00 G,BM_YGBM00 Y "
           u"WHERE R.GHDWNM=:YFBMBH AND R.RKZT00='0' AND R.YKBMBH=G.BMBH00 AND R.RKLXBH='06' "
           u"AND NOT EXISTS(SELECT 1 FROM YF_YPCKD0 C WHERE C.QRRQ00>=R.JHRQ00 AND C.YFBMBH=:YFBMBH"
           u" AND Trim(C.BZ0000)=Trim(R.RKDH00)) "
           u"AND EXISTS(SELECT 1 FROM YK_YPRKMX X WHERE R.RKDH00=X.RKDH00 AND CXBZ00='Z' AND BZ0000='退库作废') "
           u"AND R.CZYBH0=Y.YGBH00 ORDER BY R.JHRQ00 DESC"_sql;
}

// The filter is cleared first, as one set for the previous write-off could hide rows of the next.
// The query is closed before its parameter changes and reopened to fetch the new rows.
void TfrmYF_YPTKCKQR_ZF::OpenPackage()
{
    ClearGridEhFilter(DBGridEh3);
    QueryHSMX->Close();
    QueryHSMX->ParamByName(u"CFLSH0"_s).SetAsString(CurrentNumber());
    QueryHSMX->Open();
}

// The window deletes itself when closed, so a caller must not use the returned pointer after that.
TfrmYF_YPTKCK_ZF* TfrmYF_YPTKCKQR_ZF::TBtnEditClick()
{
    if (!QueryYPCKD->Active() || QueryYPCKD->IsEmpty() || !QueryYPRKMX->Active() || QueryYPRKMX->IsEmpty())
        return nullptr;
    auto* entry = CreateForm<TfrmYF_YPTKCK_ZF>();
    entry->setAttribute(Qt::WA_DeleteOnClose);
    entry->show();
    // LoadDocument takes no argument, so the number has to be in the box before it is called.
    entry->UMEdtRKDH->setText(CurrentNumber().trimmed());
    entry->LoadDocument();
    return entry;
}

void TfrmYF_YPTKCKQR_ZF::TBtnConfirmClick()
{
    if (!QueryYPCKD->Active() || QueryYPCKD->IsEmpty() || !QueryYPRKMX->Active() || QueryYPRKMX->IsEmpty())
        return;
    // The write-off under its exact number: one with a blank after it is another document.
    const QString number = CurrentNumber();
    // Text that is no number gives store 0 here, without an error.
    const qint64 store = QueryYPCKD->FieldByName(u"BMBH00"_s).AsString().toLongLong();
    const TStoreReturnOutcome confirmed = ConfirmTrialWriteOff(number, store, CurOperatorNo, RemoteLink());
    if (confirmed.Result == TStoreReturnOutcome::Refused) {
        ShowMsg(confirmed.Message);
        return;
    }
    // Any result other than Done or Refused ends here as an error, before the success message, the
    // printing and the refresh.
    if (confirmed.Result != TStoreReturnOutcome::Done) {
        ShowErrorDetail(
            u"错误"_s, confirmed.Message + (confirmed.Detail.isEmpty() ? QString() : u"\n"_s + confirmed.Detail));
        return;
    }
    ShowMsg(u"确认成功!"_s);
    if (ConfirmYesNo(u"是否打印?"_s, 3))
        PrintReturnToStoreSlip(number, false);
    TBtnRefreshClick();
}

void TfrmYF_YPTKCKQR_ZF::TBtnPrintClick()
{
    if (!QueryYPRKMX->Active() || QueryYPRKMX->IsEmpty())
        return;
    PrintReturnToStoreSlip(CurrentNumber(), false);
}
