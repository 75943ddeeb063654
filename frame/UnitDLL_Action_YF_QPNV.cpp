/*
 * Builds the module's action list from a static table and decides what happens when the host runs
 * an action by name. BuildActions attaches a handler to each row outside the "J_" group;
 * ExecuteActionByName later finds the action, stores the host's parameter as its hint and runs
 * that handler. A handler opens a form class as a host page, runs a short database operation and
 * closes the page, or calls an operation another unit registered. Registered operations and the
 * sign-in functions live in statics outside the form and are looked up when an action runs, so
 * they may be set after the form is built. Two modes reach their forms through module globals,
 * which must be set before the form opens.
 */
#include "UnitDLL_Action_YF_QPNV.h"

#include "Database.h"
#include "FormWidgets.h"
#include "UnitYF_Pub_Components.h"
#include "uDLLDM.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uStockPeriodOperations.h"
#include "uTextRules.h"
#include "ufrmMessage.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// One row of the action table. BuildActions compares the names exactly, case included, so renaming
// a row also means changing its branch there; otherwise the action falls into the general branch
// that just opens formClass.
struct ActionRow
{
    QString name;
    QString caption;
    QString category;
    QString formClass; // the class the action opens, empty for the other actions
    // Read only by the general branch of BuildActions. Actions with a branch of their own pass the
    // key choice themselves: ACT_YF_MZCFFY has false here, yet its handler opens TfrmYF_MZCFFY
    // under the action's name on one of its paths.
    bool keyIsAction; // the page key is the action's name, so actions sharing a class get pages of their own
};

const QList<ActionRow>& ActionTable()
{
    // Built once, at the first call, and handed out by reference. The rows' order is the order in
    // which the actions are added to the list. A row with an empty class needs its own branch in
    // BuildActions or a name starting with "J_", as there is no form to open for it.
    static const QList<ActionRow> rows {
        {u"ACT_YF_BQKFFY"_s, u"病区口服发药"_s, u"处方管理"_s, u""_s, false},
        {u"ACT_YF_BQZJFY"_s, u"病区针剂发药"_s, u"处方管理"_s, u""_s, false},
        {u"ACT_YF_RKSH"_s, u"入库单审核"_s, u"入库管理"_s, u"TfrmYF_YPRKQR"_s, false},
        {u"ACT_YF_MZCFGJ"_s, u"门诊处方划价"_s, u"处方管理"_s, u"TfrmYF_MZCFGJ"_s, false},
        {u"ACT_YF_MZCFFY"_s, u"门诊处方发药"_s, u"处方管理"_s, u"TfrmYF_MZCFFY"_s, false},
        {u"ACT_YF_YPZLPD"_s, u"药品盘点"_s, u"库存管理"_s, u"TfrmYK_YPPDGL"_s, false},
        {u"ACT_YF_ZYBRMZCFHJ"_s, u"住院毒麻处方划价"_s, u"特殊药品管理"_s, u"TfrmYF_ZYDMCFGJ"_s, false},
        {u"ACT_YF_RKDSR"_s, u"入库单输入"_s, u"入库管理"_s, u"TfrmYF_YPRK"_s, false},
        {u"ACT_YF_YPSL"_s, u"申领单输入"_s, u"入库管理"_s, u"TfrmYF_KSQLGL"_s, false},
        {u"ACT_YF_TYRK"_s, u"退药单输入"_s, u"入库管理"_s, u"TfrmYF_YPTYRK"_s, false},
        {u"ACT_YF_RKCWGZ"_s, u"入库错误更正"_s, u"入库管理"_s, u"TfrmYF_RKCX"_s, false},
        {u"ACT_YF_CKDSR"_s, u"出库单输入"_s, u"出库管理"_s, u"TfrmYF_YPCKD"_s, false},
        {u"ACT_YF_THDSR"_s, u"退库单输入"_s, u"出库管理"_s, u"TfrmYF_YPTKCK"_s, false},
        {u"ACT_YF_CKDSH"_s, u"出库单审核"_s, u"出库管理"_s, u"TfrmYF_YPCKQR"_s, true},
        {u"ACT_YF_CKCWGZ"_s, u"出库错误更正"_s, u"出库管理"_s, u"TfrmYF_CKCX"_s, false},
        {u"ACT_YF_BSDJ"_s, u"报损登记"_s, u"库存管理"_s, u"TfrmYF_YPBSDJ"_s, false},
        {u"ACT_YF_BSSH"_s, u"报损审核"_s, u"库存管理"_s, u"TfrmYF_YPBSQR"_s, false},
        {u"ACT_YF_KSJYSH"_s, u"科室借药审核"_s, u"库存管理"_s, u"TfrmYF_KSJYQR"_s, true},
        {u"ACT_YF_KSJYQR"_s, u"科室借药确认"_s, u"库存管理"_s, u"TfrmYF_KSJYQR"_s, true},
        {u"ACT_YF_QXPDZT"_s, u"取消盘点状态"_s, u"库存管理"_s, u""_s, false},
        {u"ACT_YF_KSJY"_s, u"科室借药登记"_s, u"库存管理"_s, u"TfrmYF_KSJY"_s, false},
        {u"ACT_YF_JYGH"_s, u"科室借药归还"_s, u"库存管理"_s, u"TfrmYF_KSJYGH"_s, false},
        {u"ACT_YF_SLDXG"_s, u"申领单修改"_s, u"入库管理"_s, u"TfrmYF_SLDXG"_s, false},
        {u"ACT_YF_SLRKQR"_s, u"申领入库确认"_s, u"入库管理"_s, u"TfrmYF_SLRKQR"_s, false},
        {u"ACT_YF_THDSH"_s, u"退库单审核"_s, u"出库管理"_s, u"TfrmYF_YPTKCKQR"_s, false},
        {u"ACT_YF_TYDSH"_s, u"退药单审核"_s, u"入库管理"_s, u"TfrmYF_YPTYRKQR"_s, false},
        {u"ACT_YF_ZYCFFY"_s, u"住院处方发药"_s, u"处方管理"_s, u"TfrmYF_ZYCFFY"_s, false},
        {u"ACT_YF_ZYCFGJ"_s, u"住院处方划价"_s, u"处方管理"_s, u"TfrmYF_ZYCFGJ"_s, false},
        {u"ACT_YF_MZDMCFGJ"_s, u"门诊毒麻处方划价"_s, u"特殊药品管理"_s, u"TfrmYF_MZDMCFGJ"_s, false},
        {u"ACT_YF_MZDMCFFY"_s, u"门诊毒麻处方发药"_s, u"特殊药品管理"_s, u"TfrmYF_MZDMCFFY"_s, false},
        {u"ACT_YF_ZYDMCFFY"_s, u"住院毒麻处方发药"_s, u"特殊药品管理"_s, u"TfrmYF_ZYDMCFFY"_s, false},
        {u"ACT_YF_LSCFGJ"_s, u"门诊零散处方划价"_s, u"处方管理"_s, u"TfrmYF_MZLSCFGJ"_s, false},
        {u"ACT_YF_MZLSCFFY"_s, u"门诊零散处方发药"_s, u"处方管理"_s, u"TfrmYF_MZLSCFFY"_s, false},
        {u"ACT_YF_BQFYZTFW"_s, u"病区发药状态复位"_s, u"系统"_s, u""_s, false},
        {u"ACT_YF_ZYBRTY"_s, u"住院病人退药开单"_s, u"处方管理"_s, u"TfrmYF_ZYBRTY"_s, false},
        {u"ACT_YF_MZCFTYKD"_s, u"门诊处方退药"_s, u"处方管理"_s, u"TfrmYF_MZCFTYKD"_s, false},
        {u"ACT_YF_ZYCFTYKD"_s, u"住院处方退药"_s, u"处方管理"_s, u"TfrmYF_ZYCFTYKD"_s, false},
        {u"J_YPSRTJ"_s, u"病区药品收入统计"_s, u"稽核管理"_s, u""_s, false},
        {u"J_MZKSSRTJ"_s, u"门诊科室药品收入统计"_s, u"稽核管理"_s, u""_s, false},
        {u"ACT_YF_YPTJQR"_s, u"药品调价确认"_s, u"库存管理"_s, u"TfrmYF_YPTJQR"_s, false},
        {u"ACT_YF_MZCFXG"_s, u"门诊处方修改"_s, u"处方管理"_s, u"TfrmYF_MZCFXG"_s, false},
        {u"ACT_YF_ZYCFXG"_s, u"住院处方修改"_s, u"处方管理"_s, u"TfrmYF_ZYCFXG"_s, false},
        {u"ACT_YF_MZDMCFXG"_s, u"门诊毒麻处方修改"_s, u"特殊药品管理"_s, u"TfrmYF_MZDMCFXG"_s, false},
        {u"ACT_YF_ZYDMCFXG"_s, u"住院毒麻处方修改"_s, u"特殊药品管理"_s, u"TfrmYF_ZYDMCFXG"_s, false},
        {u"ACT_YF_KSCFLY"_s, u"科室处方领药"_s, u"出库管理"_s, u"TfrmYF_KSCFLY"_s, false},
        {u"ACT_YF_BQLYQR"_s, u"病区领药确认"_s, u"处方管理"_s, u"TfrmYF_BQLY"_s, false},
        {u"ACT_YF_THDXG"_s, u"退库单修改"_s, u"出库管理"_s, u"TfrmYF_YPTKCKXG"_s, false},
        {u"ACT_YF_BQTYSQSH"_s, u"住院病人退药审核"_s, u"处方管理"_s, u"TfrmYF_BQTYSQSH"_s, false},
        {u"ACT_YF_SRSYPPD"_s, u"输入式药品盘点"_s, u"库存管理"_s, u""_s, false},
        {u"ACT_YF_KCJZ"_s, u"药品库存结转"_s, u"库存管理"_s, u""_s, false},
        {u"ACT_YF_MZSXCFQL"_s, u"门诊失效处方清理"_s, u"处方管理"_s, u"TfrmYF_MZSXCFCL"_s, false},
        {u"ACT_YF_YPQYCK"_s, u"取药单输入"_s, u"库存管理"_s, u"TfrmYF_YPQYCK"_s, false},
        {u"ACT_YF_QYDQR"_s, u"取药单确认"_s, u"库存管理"_s, u"TfrmYF_QYDQR"_s, false},
        {u"ACT_YF_KSJYHS"_s, u"科室寄药回收"_s, u"库存管理"_s, u"TfrmYF_KSJYHS"_s, false},
        {u"ACT_YF_MZCFDY"_s, u"门诊处方打印"_s, u"查询统计"_s, u"TfrmYF_MZCFDY"_s, false},
        {u"ACT_YF_MZCFFH"_s, u"门诊处方复核"_s, u"处方管理"_s, u"TfrmYF_FYFHQR"_s, false},
        {u"ACT_YF_KSJYDQR"_s, u"科室寄药单确认"_s, u"库存管理"_s, u"TfrmYF_KSJYDQR"_s, true},
        {u"ACT_YF_MZCFDTTY"_s, u"门诊处方当天退药"_s, u"处方管理"_s, u"TfrmYF_MZCFDTTY"_s, false},
        {u"ACT_YF_MZCFTYSH"_s, u"门诊处方退药审核"_s, u"处方管理"_s, u"TfrmYF_MZCFTYSH"_s, false},
        {u"ACT_YF_ZYCFTYSH"_s, u"住院处方退药审核"_s, u"处方管理"_s, u"TfrmYF_ZYCFTYSH"_s, false},
        {u"ACT_YF_TJLR"_s, u"调价录入"_s, u"调价管理"_s, u"TfrmYF_YPTJ"_s, false},
        {u"ACT_YF_TJSH"_s, u"调价审核"_s, u"调价管理"_s, u"TfrmYF_YPTJSH"_s, false},
        {u"ACT_YF_BRPDJH"_s, u"病人排队叫号"_s, u"处方管理"_s, u"TfrmYF_BRPDJH"_s, false},
        {u"ACT_YF_DJZYCFDY"_s, u"代煎中药处方打印"_s, u"处方管理"_s, u"TfrmPY_DJZYCFDY"_s, false},
        {u"ACT_YF_TKDZF"_s, u"药品作废输入"_s, u"出库管理"_s, u"TfrmYF_YPTKCK_ZF"_s, false},
        {u"ACT_YF_TKDZFQR"_s, u"药品作废确认"_s, u"出库管理"_s, u"TfrmYF_YPTKCKQR_ZF"_s, false},
        {u"ACT_YF_YZSH"_s, u"医嘱审核"_s, u"处方管理"_s, u"TfrmYF_YZSH"_s, false},
        {u"ACT_YF_ZYJYCFPFQR"_s, u"中药煎药处方配方确认"_s, u"处方管理"_s, u"TfrmYF_ZYPFQR"_s, false},
        {u"ACT_YF_BQZJTYSH"_s, u"病区针剂退药审核"_s, u"处方管理"_s, u"TfrmYF_BQZJTYSH"_s, false},
        {u"ACT_YF_BQKFTYSH"_s, u"病区口服退药审核"_s, u"处方管理"_s, u"TfrmYF_BQKFTYSH"_s, false},
        {u"ACT_YF_KCYJ"_s, u"库存预警"_s, u"库存管理"_s, u"TfrmYF_YPKCYJ"_s, false},
        {u"ACT_YF_MZYPGL"_s, u"麻醉药品管理"_s, u"特殊药品管理"_s, u"TFrmYF_BRYPGL"_s, false},
        {u"ACT_YF_YPRKDXG"_s, u"入库单修改"_s, u"入库管理"_s, u"TfrmYF_YPRKQR_XG"_s, false},
        {u"ACT_YF_QLDCKQR"_s, u"申领单出库确认"_s, u"出库管理"_s, u"TfrmYK_SLDCL"_s, false},
        {u"ACT_YF_ZYBYTJWH"_s, u"住院摆药条件维护"_s, u"系统"_s, u"TfrmYF_ZYBYTJWH"_s, false},
        {u"ACT_YF_BQZYBY"_s, u"住院摆药"_s, u"处方管理"_s, u"TfrmYF_BQZYBY"_s, false},
        {u"ACT_YF_BQTYKD"_s, u"病区退药开单"_s, u"处方管理"_s, u"TfrmYF_BQTYKD"_s, true},
        {u"ACT_YF_BQTYZX"_s, u"病区退药执行"_s, u"处方管理"_s, u"TfrmYF_BQTYZX"_s, false},
        {u"ACT_YF_BYDCZ"_s, u"摆药单重制"_s, u"处方管理"_s, u"TfrmYF_BYDCZ"_s, false},
        {u"ACT_YF_BYDXZ"_s, u"摆药单选择"_s, u"处方管理"_s, u"TfrmYF_BYDXZ"_s, false},
        {u"ACT_YF_DPTYKD"_s, u"代配退药开单"_s, u"处方管理"_s, u"TfrmYF_DPTYKD"_s, false},
        {u"ACT_YF_ZYDJDJ"_s, u"中药代煎登记"_s, u"处方管理"_s, u"TfrmYF_ZYDJDJ"_s, false},
        {u"ACT_YF_BYDPY"_s, u"摆药单配药"_s, u"处方管理"_s, u"TfrmYF_BYDPY"_s, false},
        {u"ACT_YF_BQTYCX"_s, u"病区退药查询"_s, u"处方管理"_s, u"TfrmYF_BQTYKD"_s, true},
        {u"ACT_YF_KSJYDCX"_s, u"科室寄药查询"_s, u"入库管理"_s, u"TfrmYF_KSJYDQR"_s, true},
        {u"ACT_YF_MZKSLYFY"_s, u"门诊科室领药发药"_s, u"处方管理"_s, u"TfrmYF_MZKSLYFY"_s, true},
        {u"ACT_YF_BSCKDSH"_s, u"ACT_YF_BSCKDSH"_s, u"出库管理"_s, u"TfrmYF_YPCKQR"_s, true},
        {u"ACT_YF_KSCFSHTY"_s, u"科室处方审核退药"_s, u"出库管理"_s, u"TfrmYF_KSCFSHTY"_s, false},
        {u"ACT_YF_WBCFFY"_s, u"外部处方发药"_s, u"处方管理"_s, u"TfrmYF_WBCFFY"_s, false},
        {u"ACT_YF_WBCFCX"_s, u"外部处方冲销"_s, u"处方管理"_s, u"TfrmYF_WBCFCX"_s, false},
        {u"ACT_YF_MZKSLY"_s, u"门诊科室领药"_s, u"出库管理"_s, u"TFrmYF_MZKSLY"_s, false},
        {u"ACT_YF_KSJYGH_HZ"_s, u"科室借药归还(汇总)"_s, u"库存管理"_s, u"TfrmYF_KSJYGH_HZ"_s, false},
        {u"ACT_YF_MZCFTYCX"_s, u"门诊处方退药撤消"_s, u"处方管理"_s, u"TfrmYF_MZCFTYCX"_s, false},
        {u"ACT_YF_LZCFSH"_s, u"流传处方审核"_s, u"出库管理"_s, u"TfrmYF_LZCFSH"_s, false},
        {u"ACT_YF_SLDCKSH"_s, u"申领单出库审核"_s, u"出库管理"_s, u"TfrmYF_YPCKQR"_s, true},
    };
    return rows;
}

// The registered operations, keyed by the action's name in upper case. A static inside the
// function exists from the first call on, so another unit may register before any form has been
// created.
QHash<QString, TActionOperation>& Operations()
{
    static QHash<QString, TActionOperation> operations;
    return operations;
}

// The sign-in functions now in force. Until SetCASignIn is called both are empty, and
// ACT_YF_MZCFFYExecute tests for that before it uses them.
TCASignIn& CASignIn()
{
    static TCASignIn signIn;
    return signIn;
}

// Runs a short operation of an action, a write block of a service: a database error (rolled back by the
// service) is shown with its message, success shows the done text; the host's page closes either way.
void RunInlineOperation(
    const TAction& action, const QString& errorCaption, const QString& doneText, const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const DbError& e) {
        // A lost connection is reported here instead of being thrown on, so that the host's page
        // is still closed afterwards. An exception other than DbError passes through and skips
        // both the message and the closing.
        if (IsConnectionLost(e))
            ShowConnectionLost(e);
        else
            ShowErrorDetail(errorCaption, e.Message());
        CloseHostPageEx(action.objectName());
        // Leaves before the done text, which must appear only when the operation ended without an
        // error.
        return;
    }
    ShowTip(doneText);
    CloseHostPageEx(action.objectName());
}

} // namespace

void RegisterActionOperation(const QString& actionName, TActionOperation operation)
{
    // The name is put in upper case here and again at the lookup, so the caller's spelling of it
    // may differ in case. Registering a name a second time replaces the earlier operation; an
    // empty function removes the entry, after which the action answers as not implemented.
    if (operation)
        Operations().insert(UpperCaseAscii(actionName), std::move(operation));
    else
        Operations().remove(UpperCaseAscii(actionName));
}

void SetCASignIn(TCASignIn signIn)
{
    // Replaces both functions together. A caller that fills only one of them leaves the other
    // empty, and the sign-in path then reports the action as not implemented.
    CASignIn() = std::move(signIn);
}

Tfrm_Action_YF_QPNV::Tfrm_Action_YF_QPNV(QWidget* parent)
    : TBaseDLLForm(parent)
{
    // The module keeps this form for itself: pages never reuse it and closing all pages leaves it.
    RemoveModuleForm(this);
    setObjectName(u"frm_Action_YF_QPNV"_s);
    setWindowTitle(u"frm_Action_YF_QPNV"_s);
    // Must exist before BuildActions, which adds to it. ExecuteActionByName doesn't use this
    // pointer but finds the list among the form's children.
    actlstActLst = Named<TActionList>(u"actlstActLst"_s, this);
    BuildActions();
}

// Picks the handler by the action's name: first the actions with a method of their own, then those
// that pass a mode to their form, and last the general case. A new row that simply opens a form
// needs no code here.
void Tfrm_Action_YF_QPNV::BuildActions()
{
    for (const ActionRow& row : ActionTable()) {
        TAction* action = actlstActLst->Add(row.name, row.caption, row.category);
        addAction(action);
        const QString name = row.name;
        // The action is in the list by now, only without OnExecute. ExecuteActionByName therefore
        // still finds its caption and can name it in the message.
        if (name.startsWith(u"J_"_s))
            continue; // no handler: the host gets the "not found" answer
        if (name == u"ACT_YF_MZCFFY"_s) {
            action->OnExecute = [this](TAction& a) { ACT_YF_MZCFFYExecute(a); };
        } else if (name == u"ACT_YF_QXPDZT"_s) {
            action->OnExecute = [this](TAction& a) { ACT_YF_QXPDZTExecute(a); };
        } else if (name == u"ACT_YF_KCJZ"_s) {
            action->OnExecute = [this](TAction& a) { ACT_YF_KCJZExecute(a); };
        } else if (name == u"ACT_YF_SRSYPPD"_s) {
            action->OnExecute = [this](TAction& a) { ACT_YF_SRSYPPDExecute(a); };
        } else if (name == u"ACT_YF_BQKFFY"_s || name == u"ACT_YF_BQZJFY"_s || name == u"ACT_YF_BQFYZTFW"_s) {
            action->OnExecute = [](TAction& a) {
                // Looked up at each run, not when the form is built, so an operation registered or
                // removed later takes effect at once.
                const auto it = Operations().constFind(UpperCaseAscii(a.objectName()));
                if (it == Operations().constEnd())
                    ReportNotImplemented(a.objectName(), a.Caption());
                else
                    (*it)(a);
            };
        } else if (name == u"ACT_YF_CKDSH"_s || name == u"ACT_YF_BSCKDSH"_s || name == u"ACT_YF_SLDCKSH"_s) {
            // Three actions share one form class and differ only in this number: ACT_YF_CKDSH
            // gives 0, ACT_YF_BSCKDSH gives 1 and ACT_YF_SLDCKSH gives 2. Each opens under its own
            // name as page key, so that the modes don't meet on one page.
            const int mode = name == u"ACT_YF_CKDSH"_s ? 0 : name == u"ACT_YF_BSCKDSH"_s ? 1 : 2;
            action->OnExecute = [this, mode](TAction& a) {
                if (TBaseDLLForm* form = OpenActionForm(a, u"TfrmYF_YPCKQR"_s, true))
                    QMetaObject::invokeMethod(form, "InitMode", Q_ARG(int, mode));
            };
        } else if (name == u"ACT_YF_KSJYSH"_s || name == u"ACT_YF_KSJYQR"_s) {
            // The same pattern as above, but this form's InitMode takes a text, so the argument
            // type has to stay QString.
            const QString mode = name == u"ACT_YF_KSJYSH"_s ? u"科室借药审核"_s : u"科室借药确认"_s;
            action->OnExecute = [this, mode](TAction& a) {
                if (TBaseDLLForm* form = OpenActionForm(a, u"TfrmYF_KSJYQR"_s, true))
                    QMetaObject::invokeMethod(form, "InitMode", Q_ARG(QString, mode));
            };
        } else if (name == u"ACT_YF_MZCFFH"_s) {
            action->OnExecute = [this](TAction& a) {
                if (TBaseDLLForm* form = OpenActionForm(a, u"TfrmYF_FYFHQR"_s, false))
                    form->setProperty("CheckMode", 1);
            };
        } else if (name == u"ACT_YF_BQTYKD"_s || name == u"ACT_YF_BQTYCX"_s) {
            const QString mode = name == u"ACT_YF_BQTYKD"_s ? u"0"_s : u"1"_s;
            action->OnExecute = [this, mode](TAction& a) {
                // Handed over through a module global, not a call on the form, so it has to be set
                // before opening: code that runs while the form is being created can then already
                // read it. ACT_YF_BQTYKD gives "0", ACT_YF_BQTYCX "1".
                ReturnOrderFormMode = mode;
                OpenActionForm(a, u"TfrmYF_BQTYKD"_s, true);
            };
        } else if (name == u"ACT_YF_KSJYDQR"_s || name == u"ACT_YF_KSJYDCX"_s) {
            const QString mode = name == u"ACT_YF_KSJYDQR"_s ? u"0"_s : u"1"_s;
            action->OnExecute = [this, mode](TAction& a) {
                // Set before opening for the same reason as ReturnOrderFormMode. ACT_YF_KSJYDQR
                // gives "0" and ACT_YF_KSJYDCX "1", and the global keeps the mode of the action
                // run last.
                DepositSlipFormMode = mode;
                OpenActionForm(a, u"TfrmYF_KSJYDQR"_s, true);
            };
        } else {
            const QString formClass = row.formClass;
            const bool keyIsAction = row.keyIsAction;
            action->OnExecute
                = [this, formClass, keyIsAction](TAction& a) { OpenActionForm(a, formClass, keyIsAction); };
        }
    }
}

TBaseDLLForm* Tfrm_Action_YF_QPNV::OpenActionForm(TAction& action, const QString& className, bool keyIsAction)
{
    // Tested first, so that an unregistered class ends in a message and a null pointer. Callers
    // that go on to set a mode must test the result for null.
    if (!IsFormClassRegistered(className)) {
        ReportNotImplemented(action.objectName(), action.Caption());
        return nullptr;
    }
    // Without keyIsAction the key is an empty string. With it, ACT_YF_KSJYSH and ACT_YF_KSJYQR,
    // which both open TfrmYF_KSJYQR, get two different keys and so a page each.
    return ShowFormInHost(className, nullptr, keyIsAction ? action.objectName() : QString(), QString());
}

bool Tfrm_Action_YF_QPNV::ExecuteActionByName(const QString& actionName, const QString& actionParam)
{
    bool result = false;
    QString captionText;
    // Looks through the form's direct children and takes every action list among them, not only
    // actlstActLst.
    for (QObject* child : children()) {
        auto* list = qobject_cast<TActionList*>(child);
        if (!list)
            continue;
        for (TAction* action : list->Actions()) {
            if (!SameTextAscii(action->objectName(), actionName))
                continue;
            // Set before Execute, so that the handler can read the host's parameter from the
            // action.
            action->Hint = actionParam;
            captionText = u'"' + action->Caption() + u'"';
            if (action->OnExecute) {
                // Tells that a handler was found, not that its work succeeded: a handler that only
                // reports a missing form class, or whose operation fails with a message, still
                // gives true.
                result = true;
                action->Execute();
            }
            // Ends the search in this list only; the outer loop goes on to the next list, if there
            // is one.
            break;
        }
    }
    // Reached for an unknown name, where captionText is still empty, and for an action without a
    // handler, such as J_YPSRTJ, where it holds the caption in quotes.
    if (!result) {
        ShowMsg(ModuleFileName + u"找不到菜单"_s + captionText + u"对应的功能模块"_s);
        CloseHostPageEx(actionName);
    }
    return result;
}

// Chooses among three ways into outpatient dispensing: the form with a check step when YF_CFFYSFSH
// is "Y", the plain dispensing form when no certificate sign-in is asked for, or that same form
// after a sign-in. The order matters, because the first setting wins and the sign-in setting isn't
// read then.
void Tfrm_Action_YF_QPNV::ACT_YF_MZCFFYExecute(TAction& action)
{
    if (GetSysParam(u"YF_CFFYSFSH"_s, u"N"_s) == u"Y"_s) {
        if (TBaseDLLForm* form = OpenActionForm(action, u"TfrmYF_FYFHQR"_s, false))
            form->setProperty("CheckMode", 0);
        return;
    }
    // Only "Y" in the chosen item asks for a sign-in. With the default "N;N" the comparison fails
    // and the form opens directly.
    if (GetDelimitedItem(GetSysParam(u"YF_WZTCAJK"_s, u"N;N"_s), u";"_s, 2, u"0"_s) != u"Y"_s) {
        OpenActionForm(action, u"TfrmYF_MZCFFY"_s, true);
        return;
    }
    const TCASignIn& signIn = CASignIn();
    // Both functions are required before either is tried, because a failed first sign-in goes
    // straight on to the dialog.
    if (!signIn.LoginDoctorCAByQrCode || !signIn.ShowCALoginDialog) {
        ReportNotImplemented(action.objectName(), action.Caption());
        return;
    }
    // The sign-in by code comes first, and the dialog appears only when it returns false. If the
    // dialog isn't ended with OK either, no form is opened.
    if (signIn.LoginDoctorCAByQrCode(CurOperatorCode)) {
        OpenActionForm(action, u"TfrmYF_MZCFFY"_s, false);
        return;
    }
    if (signIn.ShowCALoginDialog(CurOperatorName, CurOperatorCode))
        OpenActionForm(action, u"TfrmYF_MZCFFY"_s, true);
}

void Tfrm_Action_YF_QPNV::ACT_YF_QXPDZTExecute(TAction& action)
{
    Query& cmd = *DLLDM->qryCmd;
    // qryCmd belongs to the data module and is shared, so it is closed before it gets a new
    // statement and again once the count has been read.
    cmd.Close();
    cmd.SetDatabase(HisDatabase());
    cmd.SetSQL(u"select count(*) from BM_BMBM00\n where BMBH00=:YFBMBH\n and FYBZ00='3'"_sql);
    cmd.ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    cmd.Open();
    const int inCount = cmd.Fields(0).AsInteger();
    cmd.Close();
    // No row with FYBZ00 '3' for this pharmacy means that no stock count is running. Testing this
    // first keeps the warning about deleted count data from operators who have nothing to cancel.
    if (inCount == 0) {
        ShowTip(u"现在不是盘点状态,不必进行该操作."_s);
        CloseHostPageEx(action.objectName());
        return;
    }
    if (!AskConfirm(u"您将取消本次的盘点过程,已经输入的盘点数据将会被删除.\r是否继续?"_s, u"警告"_s))
        return;
    // The department and operator are module globals, so the lambda needs no captures. Messages
    // and the closing of the page are left to RunInlineOperation.
    RunInlineOperation(
        action, u"系统出错.*"_s, u"取消盘点状态成功."_s, [] { CancelStockCount(PharmacyDeptNo, CurOperatorNo); });
}

void Tfrm_Action_YF_QPNV::ACT_YF_KCJZExecute(TAction& action)
{
    // Answering no closes the page without touching the stock; the carry-over starts only after a
    // yes.
    if (!ConfirmYesNo(u"是否现在结转本月库存?"_s, 3)) {
        CloseHostPageEx(action.objectName());
        return;
    }
    RunInlineOperation(action, u"错误"_s, u"结转成功!"_s, [] { CarryStockOver(PharmacyDeptNo, CurOperatorNo); });
}

void Tfrm_Action_YF_QPNV::ACT_YF_SRSYPPDExecute(TAction& action)
{
    ReportNotImplemented(action.objectName(), action.Caption());
}
