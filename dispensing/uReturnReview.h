#pragma once
// The steps of reviewing and cancelling an outpatient return that the return windows share, without a
// window: the check that a row is a return, the review with its one-card refund, the cancel.

#include <QString>

#include <functional>

// "此处方非冲销处方,请到退药开单处开单!" when the prescription's line quantities add up to 0 and it names
// no source prescription: true when it was refused so. inpatient: an inpatient prescription's lines.
bool RefuseNonReturnPrescription(const QString& prescriptionNo, const QString& sourceNo, bool inpatient = false);

// Reviews a waiting return through SP_YF_MZCFTYSH and gives back its one-card part, then commits. The card
// part is recorded as asked (and committed) before the review runs, so a return's card refund is paid at
// most once: a second review of a return whose refund was asked for before pays nothing and says so. A
// refusal or error is rolled back and shown ("错误:" + the message); false then. A lost connection reaches
// the caller.
bool ReviewReturnWithRefund(const QString& returnNo, int operatorNo, const QString& checkerNo);

// Who reviews a return: with "YF_MZCFSFZQR" "Y" the dispenser proves their identity first, otherwise the
// operator; the checker is the dispenser where the setting is "N", else rowChecker (the row's FHR000).
// False when the identity was not proved.
bool ReturnReviewStaff(const QString& rowChecker, int& operatorNo, QString& checker);

enum class TReturnCancel { Done, Refused, Failed };
// Takes back a completed return through SP_YF_MZCF00_FYTY (operation 2, this operator and department,
// committed here on flag "1" only). A refusal (any other flag) shows "门诊处方退药撤消操作失败！" with
// the procedure's message on the next line and its detail; an error "错误:" + the message; both are
// rolled back.
TReturnCancel CancelCompletedReturn(const QString& returnNo);

class QMenu;
class QToolButton;
class QWidget;
class Query;

// The review windows' "打印(&P)" button named TBtnPrint: a click prints in the mode "P", its menu items
// "打印处方", "预览处方", "设计处方" in the modes "P", "V" and "D" (the menu is returned through menu).
QToolButton* NewReturnPrintButton(QWidget* parent, QMenu*& menu, const std::function<void(const QString&)>& print);
// A return state's caption in the list grids ('0' to '6').
QString ReturnStateCaption(const QString& state);
