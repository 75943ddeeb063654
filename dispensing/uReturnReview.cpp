/*
 * Carries out the review and the cancel of a return in the database and supplies small parts the
 * return windows share. A review makes two separate commits: the request for the card refund is
 * recorded first, then the review procedure and the payment run in one piece of work that is kept
 * or rolled back as a whole. After a failure that work is gone before the record of an unpaid
 * refund is cleared. In both the review and the cancel a database error is shown here and turned
 * into a return value, except a lost connection, which is thrown on.
 */
#include "uReturnReview.h"

#include "Database.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UnitYF_UserCheck.h"
#include "uDLLDM.h"
#include "uGridFilterMenu.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uOutsideLibrary.h"
#include "uPrepaidRefund.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

#include <QHBoxLayout>
#include <QHash>
#include <QMenu>
#include <QToolButton>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Shows the error of a review or cancel; its work was rolled back when it left its scope.
void ShowStepError(const QString& message)
{
    ShowErrorDetail(u"错误:"_s + message, message);
}

// After a failed review (its work already rolled back): the records of card parts surely not paid go.
void ForgetUnpaidRefund(std::optional<TReturnCardRefund>& refund)
{
    // Still empty when constructing the refund threw, so there is no record to clear.
    if (!refund)
        return;
    try {
        refund->ForgetUnpaid();
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        // A record that stays asks the charge desk to look: never a second payment.
    }
}

} // namespace

bool RefuseNonReturnPrescription(const QString& prescriptionNo, const QString& sourceNo, bool inpatient)
{
    const QString sum
        = QueryFirstValue(inpatient ? u"SELECT sum(YPZSL0) BCCXSL FROM YF_ZYCFMX WHERE CFLSH0=:CFLSH0"_sql
                                    : u"SELECT sum(YPZSL0) BCCXSL FROM YF_MZCFMX WHERE CFLSH0=:CFLSH0"_sql,
            {{u"CFLSH0"_s, prescriptionNo}});
    // Both conditions must hold. Lines of 2 and -2 add up to 0 and are refused when the source is
    // empty or only blanks; the same lines with a source number pass, and so does a sum of -3
    // without one.
    if (SafeStrToFloat(sum) == 0 && sourceNo.trimmed().isEmpty()) {
        ShowMsg(u"此处方非冲销处方,请到退药开单处开单!"_s);
        return true;
    }
    return false;
}

bool ReviewReturnWithRefund(const QString& returnNo, int operatorNo, const QString& checkerNo)
{
    // Declared outside the try so that the handlers can still reach it after the work inside has
    // ended.
    std::optional<TReturnCardRefund> refund;
    try {
        refund.emplace(returnNo);
        // Committed before anything else: whatever fails from here on, the card is not paid twice.
        const bool firstAsk = refund->RecordAsked();
        bool paid = true;
        {
            // The inner block makes the work end before ForgetUnpaidRefund runs below. Leaving it
            // without Commit, through paid being false or through an exception, undoes the review.
            TRefundWork work;
            StoredProc review(u"SP_YF_MZCFTYSH"_s, HisDatabase());
            review.ClearParams();
            review.ParamByName(u"P_CFLSH0"_s).SetAsString(returnNo);
            review.ParamByName(u"P_CZYBH0"_s).SetAsString(QString::number(operatorNo));
            review.ParamByName(u"P_FHRBH0"_s).SetAsString(checkerNo);
            review.ParamByName(u"P_YFBMBH"_s).SetValue(PharmacyDeptNo);
            review.ExecProc();
            // A repeated request skips Pay and leaves paid true, so the review itself is still
            // committed and only the refund is left out.
            if (!firstAsk) {
                ShowMsg(u"退药处方"_s + returnNo + u"的一卡通退费已经办理过,本次不再退费,请到收费处核对!"_s);
            } else {
                paid = refund->Pay(work);
            }
            // Also a return without a one-card part is kept.
            if (paid)
                work.Commit(u"Commit"_sql);
        }
        if (!paid)
            ForgetUnpaidRefund(refund);
        return paid;
    } catch (const SilentAbort&) {
        ForgetUnpaidRefund(refund);
    } catch (const DbError& e) {
        // The refund's record stays as it is here, since clearing it would need the connection
        // that is gone.
        if (IsConnectionLost(e))
            throw;
        ShowStepError(e.Message());
        ForgetUnpaidRefund(refund);
    } catch (const OutsideLibraryError& e) {
        ShowStepError(e.Message());
        ForgetUnpaidRefund(refund);
    }
    return false;
}

TReturnCancel CancelCompletedReturn(const QString& returnNo)
{
    try {
        Transaction tx;
        StoredProc cancel(u"SP_YF_MZCF00_FYTY"_s, HisDatabase());
        cancel.ClearParams();
        const QString operatorNo = QString::number(CurOperatorNo);
        cancel.ParamByName(u"POPFLAG"_s).SetAsString(u"2"_s);
        cancel.ParamByName(u"PCFLSH0"_s).SetAsString(returnNo);
        cancel.ParamByName(u"PFYR000"_s).SetAsString(operatorNo);
        cancel.ParamByName(u"PFHR000"_s).SetAsString(operatorNo);
        cancel.ParamByName(u"PFLAG00"_s).SetAsString(u"0"_s);
        // Date and time are read from the database server, not from the workstation's clock: the
        // date as eight digits, the time in 24-hour form with colons.
        cancel.ParamByName(u"PFYRQ00"_s)
            .SetAsString(QueryFirstValue(u" SELECT to_char(sysdate,'YYYYMMDD') FROM DUAL "_sql));
        cancel.ParamByName(u"PFYSJ00"_s)
            .SetAsString(QueryFirstValue(u" SELECT to_char(sysdate,'HH24:MI:SS') FROM DUAL "_sql));
        cancel.ParamByName(u"PCZY000"_s).SetAsString(operatorNo);
        cancel.ParamByName(u"PCZYKS0"_s).SetAsString(QString::number(CurDeptNo));
        // This function ends the transaction itself, with Commit or RollBack depending on PZXCGBZ,
        // so the procedure is called with "N".
        cancel.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
        cancel.ExecProc();
        // Only "0" is a refusal; any other answer is committed.
        const QString flag = cancel.ParamByName(u"PZXCGBZ"_s).AsString().trimmed();
        if (flag == u"0"_s) {
            // Rolled back before the message, so that the transaction isn't held open while the
            // operator reads it.
            tx.Rollback(u"RollBack"_sql);
            ShowErrorDetail(u"门诊处方退药撤消操作失败！\r\n"_s + cancel.ParamByName(u"PTSXX00"_s).AsString(),
                cancel.ParamByName(u"PXXXX00"_s).AsString());
            return TReturnCancel::Refused;
        }
        tx.Commit(u"Commit"_sql);
        return TReturnCancel::Done;
    } catch (const SilentAbort&) {
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        ShowStepError(e.Message());
    }
    return TReturnCancel::Failed;
}

bool ReturnReviewStaff(const QString& rowChecker, int& operatorNo, QString& checker)
{
    operatorNo = int(CurOperatorNo);
    const QString confirmIdentity = GetSysParam(u"YF_MZCFSFZQR"_s, u"N"_s);
    if (confirmIdentity == u"Y"_s) {
        QString name;
        if (!VerifyStaffIdentity(u"身份验证"_s, u"发药人"_s, QString::number(PharmacyDeptNo), operatorNo, name))
            return false;
    }
    // With "N" the current operator is both reviewer and checker. With "Y" the operator is the one
    // the identity check left in operatorNo, and the checker comes from the row. Any other value
    // keeps the current operator and also takes the row's checker.
    checker = confirmIdentity == u"N"_s ? QString::number(operatorNo) : rowChecker;
    return true;
}

QToolButton* NewReturnPrintButton(QWidget* parent, QMenu*& menu, const std::function<void(const QString&)>& print)
{
    QToolButton* button = MakeToolButton(parent, u"TBtnPrint"_s, TToolButtonKind::Print);
    menu = Named<QMenu>(u"pmPrint"_s, button);
    const std::tuple<QString, QString, QString> items[] = {{u"miPrint"_s, u"打印处方"_s, u"P"_s},
        {u"miPreview"_s, u"预览处方"_s, u"V"_s}, {u"miDesign"_s, u"设计处方"_s, u"D"_s}};
    for (const auto& [name, caption, mode] : items) {
        QAction* item = menu->addAction(caption);
        item->setObjectName(name);
        // print and mode are captured by value because the items array and the parameter are gone
        // when the click arrives. The button is the connection's context, so the handler ends with
        // it.
        QObject::connect(item, &QAction::triggered, button, [print, mode] { RunGuarded([&] { print(mode); }); });
    }
    QObject::connect(button, &QToolButton::clicked, button, [print] { RunGuarded([&] { print(u"P"_s); }); });
    AttachButtonMenu(button, menu);
    return button;
}

QString ReturnStateCaption(const QString& state)
{
    static const QHash<QString, QString> captions {{u"0"_s, u"未记账"_s}, {u"1"_s, u"已记账"_s}, {u"2"_s, u"已发药"_s},
        {u"3"_s, u"作废"_s}, {u"4"_s, u"未审核"_s}, {u"5"_s, u"退药(负方)"_s}, {u"6"_s, u"退费(负方) "_s}};
    // A state outside the table comes back unchanged, so "7" is shown as "7" instead of as an
    // empty caption.
    return captions.value(state, state);
}
