/*
 * Confirms a pending inpatient return. The list is limited to pending prescriptions with a
 * negative amount; ReviewReturn refuses one that is not a return, passes the others to
 * ReviewInpatientReturn, prints the result and reloads the stay.
 */
#include "UnitYF_ZYCFTYSH.h"

#include "DataGrid.h"
#include "UserMaskEdit.h"
#include "uDLLDM.h"
#include "uFormHosting.h"
#include "uInpatientReturnOrders.h"
#include "uModuleGlobals.h"
#include "uReturnReview.h"
#include "ufrmMessage.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_ZYCFTYSH = RegisterForm<TfrmYF_ZYCFTYSH>();

} // namespace

TfrmYF_ZYCFTYSH::TfrmYF_ZYCFTYSH(QWidget* parent)
    : TInpatientReturnForm(parent, u"审核(&K)"_s)
{
    setWindowTitle(u"住院处方退药审核"_s);
}

Sql TfrmYF_ZYCFTYSH::LoadCondition(TInpatientReturnLoad) const
{
    // The same condition serves all ways of searching. A return carries a negative total, which
    // tells it from an ordinary prescription in state '0'.
    return u" AND CFZT00='0' AND CFZJE0<0"_sql;
}

QString TfrmYF_ZYCFTYSH::EmptyMessage(TInpatientReturnLoad load) const
{
    switch (load) {
    case TInpatientReturnLoad::Prescription:
        return u"该处方未发药或不存在,不能退药！"_s;
    case TInpatientReturnLoad::Card:
        return u"不存在已发药或已记账处方,不能退药！"_s;
    default:
        return u"不存在退药单"_s;
    }
}

bool TfrmYF_ZYCFTYSH::ReviewReturn()
{
    if (QueryCFMX->GetState() == Query::State::Edit || QueryCFMX->GetState() == Query::State::Insert)
        QueryCFMX->Post();
    if (!HasRows() || !HasLines())
        return false;
    // Number and class are read before the review and kept for the print that follows.
    const QString returnNo = Current(u"CFLSH0"_s);
    if (RefuseNonReturnPrescription(returnNo, Current(u"BCCFH0"_s), true))
        return false;
    const QString drugClass = Current(u"YPDLBH"_s);
    try {
        // The source's checker as the list has it; the review itself checks no person.
        ReviewInpatientReturn(returnNo, CurOperatorNo, qRound64(QueryMZCF->FieldByName(u"FHR000"_s).AsFloat()));
    } catch (const DbError& e) {
        ShowStepError(e);
        return false;
    }
    ShowMsg(u"退药开单成功!"_s);
    PrintInpatientReturn(returnNo, drugClass, true);
    // The confirmed return is no longer pending and leaves the list, while other returns of the
    // same stay remain to be worked on.
    OpenList(TInpatientReturnLoad::InpatientNo, u" AND C.ZYH000 = :ZYH000"_sql,
        {{u"ZYH000"_s, UEdtZYH->text().trimmed()}}, false);
    return true;
}
