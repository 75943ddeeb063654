/*
 * Lists the requisitions in state '0' addressed to this pharmacy with the lines of the current
 * one, and processes or deletes it. A change of the current row reopens the line query, and a
 * refresh reloads both. The form works as a hosted page or as a dialog: the buttons record their
 * outcome in result_ and modalResult_, and ShowModal hands result_ back.
 */
#include "UnitYF_QLCL.h"

#include "DataGrid.h"
#include "Database.h"
#include "DbGridEhFilter.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UserFacingError.h"
#include "uDBNavigator.h"
#include "uFormHosting.h"
#include "uLosses.h"
#include "uModalForm.h"
#include "uModuleGlobals.h"
#include "uReviewFormBase.h"
#include "uStoreReviewParts.h"
#include "ufrmMessage.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_QLCL = RegisterForm<TfrmYF_QLCL>();

// Takes the text meant for the user where the exception has one, otherwise what() read as UTF-8.
// The cast needs the real type, so callers must catch by reference; a copy as std::exception would
// lose it.
QString ErrorText(const std::exception& e)
{
    if (const auto* shown = dynamic_cast<const UserFacingError*>(&e))
        return shown->ErrorText();
    return QString::fromUtf8(e.what());
}

} // namespace

TfrmYF_QLCL::TfrmYF_QLCL(QWidget* parent)
    : TBaseDLLForm(parent, u"请领处理"_s, {800, 500})
{
    // The names come from subselects, not joins, so a requisition whose department or person code
    // has no match stays in the list with an empty name.
    QueryQLD = NewQuery(this, u"QueryQLD"_s,
        u"select q.ypqldh,q.qlrq00,q.qlsj00,q.ckqxbh,"
        u"(select m.bmmc00 from bm_bmbm00 m where m.bmbh00=q.ckqxbh) qlbm00,"
        u"(select g.zwxm00 from bm_ygbm00 g where g.ygbh00=q.lyrbh0) lyr000"
        u" from yk_ypqld0 q where qlzt00='0' and ykbmbh=:ykbmbh order by q.ypqldh"_sql);
    QueryQLMX = NewQuery(this, u"QueryQLMX"_s,
        u"select ypnm00,ypmc00,ypgg00,qldw00,qldj00,qlsl00,zhl000 "
        u"from yk_ypqlmx where ypqldh=:ypqldh order by ypqlpc"_sql);

    ToolBar1 = Named<QWidget>(u"ToolBar1"_s, pnlBaseFormContainer);
    MakeToolBarButtons(ToolBar1,
        {{&TBtnOK, u"TBtnOK"_s, u"确定(&Q)"_s}, {&TBtnDelete, u"TBtnDelete"_s, TToolButtonKind::Delete},
            {&TBtnLocate, u"TBtnLocate"_s, u"查找(&L)"_s}, {&TBtnRefresh, u"TBtnRefresh"_s, u"刷新(&R)"_s},
            {&TBtnExit, u"TBtnExit"_s, TToolButtonKind::Exit},
            {&TBtnHelp, u"TBtnHelp"_s, TToolButtonKind::Help, true}});
    DBNavigator1 = new TDBNavigator(ToolBar1, u"DBNavigator1"_s, QueryQLD);
    LayOutToolBar(ToolBar1, {TBtnOK, TBtnDelete, TBtnLocate, TBtnRefresh, TBtnExit, TBtnHelp, DBNavigator1});

    auto* grids = new QSplitter(Qt::Vertical, pnlBaseFormContainer);
    DBGridEh1 = NewReviewGrid(grids, u"DBGridEh1"_s, QueryQLD, false);
    DBGridEh1->AddColumn(u"colYPQLDH"_s, u"ypqldh"_s, u"请领单号"_s, 100);
    DBGridEh1->AddColumn(u"colQLBM00"_s, u"qlbm00"_s, u"请领部门"_s, 120);
    DBGridEh1->AddColumn(u"colLYR000"_s, u"lyr000"_s, u"请领人"_s, 80);
    DBGridEh1->AddColumn(u"colQLRQ00"_s, u"qlrq00"_s, u"请领日期"_s, 90);
    DBGridEh2 = new TDBGridEh(grids, u"DBGridEh2"_s);
    DBGridEh2->SetDataSet(QueryQLMX);
    DBGridEh2->AddColumn(u"colYPMC00"_s, u"ypmc00"_s, u"名称"_s, 160);
    DBGridEh2->AddColumn(u"colYPGG00"_s, u"ypgg00"_s, u"规格"_s, 100);
    DBGridEh2->AddColumn(u"colQLDW00"_s, u"qldw00"_s, u"单位"_s, 50);
    DBGridEh2->AddColumn(u"colQLDJ00"_s, u"qldj00"_s, u"单价"_s, 70);
    DBGridEh2->AddColumn(u"colQLSL00"_s, u"qlsl00"_s, u"请领数量"_s, 70);

    DbGridEhFilter1 = new TDbGridEhFilter(this, u"DbGridEhFilter1"_s);
    DbGridEhFilter1->SetDbGridEh(DBGridEh1);

    LayOutStorePage(pnlBaseFormContainer, {ToolBar1}, grids);

    connect(TBtnOK, &QToolButton::clicked, this, Guarded([this] { TBtnOKClick(); }));
    connect(TBtnDelete, &QToolButton::clicked, this, Guarded([this] { TBtnDeleteClick(); }));
    connect(TBtnLocate, &QToolButton::clicked, this, Guarded([this] { DbGridEhFilter1->FilterSelectedColumn(); }));
    connect(TBtnRefresh, &QToolButton::clicked, this, Guarded([this] { TBtnRefreshClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { TBtnExitClick(); });
    connect(QueryQLD, &Query::CurrentChanged, this, Guarded([this] { OpenLines(); }));
}

void TfrmYF_QLCL::FormShow()
{
    TBtnRefreshClick();
}

// Empty before the first load and when the list has no rows; the button handlers take that as
// nothing to do.
QString TfrmYF_QLCL::CurrentRequisition() const
{
    if (!QueryQLD->Active() || QueryQLD->IsEmpty())
        return {};
    return QueryQLD->FieldByName(u"ypqldh"_s).AsString();
}

// Closes first, since the query has to run again for the new number.
void TfrmYF_QLCL::OpenLines()
{
    QueryQLMX->Close();
    QueryQLMX->ParamByName(u"ypqldh"_s).SetAsString(CurrentRequisition());
    QueryQLMX->Open();
}

void TfrmYF_QLCL::TBtnRefreshClick()
{
    QueryQLD->Close();
    QueryQLD->ParamByName(u"ykbmbh"_s).SetAsInteger(PharmacyDeptNo);
    QueryQLD->Open();
    // Called outright, so the lines match the reloaded list whether or not reopening it signals a
    // new current row.
    OpenLines();
    DbGridEhFilter1->ClearFilter();
}

void TfrmYF_QLCL::TBtnOKClick()
{
    const QString requisition = CurrentRequisition();
    if (requisition.isEmpty())
        return;
    QString number;
    // A failure is shown here and returns before result_ and modalResult_ are touched, so a dialog
    // stays open for another try.
    try {
        number = ProcessRequisition(requisition, PharmacyDeptNo, CurOperatorNo);
    } catch (const std::exception& e) {
        ShowErrorDetail(u"错误"_s, ErrorText(e));
        return;
    }
    ShowMsg(u"处理成功!"_s);
    result_ = number;
    modalResult_ = 1;
    // Only a hosted page stays in use after processing and needs its list read again; a dialog is
    // about to end.
    if (!shownModal_)
        TBtnRefreshClick();
}

void TfrmYF_QLCL::TBtnDeleteClick()
{
    const QString requisition = CurrentRequisition();
    if (requisition.isEmpty())
        return;
    if (ConfirmYesNo(u"您真的要删除当前单据吗？"_s, 3)) {
        try {
            // False means the requisition was no longer deletable because it had been processed;
            // database errors arrive as exceptions instead.
            if (!DeleteSentRequisition(requisition, PharmacyDeptNo))
                ShowWarning(u"该请领单已经处理,不能删除！"_s);
        } catch (const std::exception& e) {
            ShowErrorDetail(u"错误"_s, ErrorText(e));
        }
    }
    // Runs after a refusal, an error or a "no" as well, so the list catches up with requisitions
    // handled elsewhere in the meantime.
    TBtnRefreshClick();
}

void TfrmYF_QLCL::TBtnExitClick()
{
    // Clearing the number makes ShowModal answer empty, which its caller reads as no stock-out
    // made.
    result_.clear();
    modalResult_ = 2;
}

// RunModalForm works on this form's own members: the handlers set modalResult_ to 1 or 2, and
// shownModal_ tells TBtnOKClick and closeEvent which way the form is being used.
QString TfrmYF_QLCL::ShowModal()
{
    // Shown as every form shown as a dialog: centred over the window it is opened from, owned by it.
    RunModalForm(this, modalResult_, shownModal_);
    return result_;
}

void TfrmYF_QLCL::closeEvent(QCloseEvent* event)
{
    // Closing a shown dialog is leaving it: the caller frees it.
    if (shownModal_) {
        // The same outcome as the exit button. The event is ignored so that Qt does not close the
        // form itself while the dialog is still running.
        modalResult_ = 2;
        event->ignore();
        return;
    }
    TBaseDLLForm::closeEvent(event);
}
