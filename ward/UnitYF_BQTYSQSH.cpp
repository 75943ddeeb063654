/*
 * Reviews the open return requests of one ward: one query lists the patients who have requests,
 * the other the current patient's lines, and a confirmation turns them into a return with printed
 * slips. Choosing a ward or refreshing runs QueryPatients, which ends in LoadLines; a successful
 * ConfirmReturns ends in QueryPatients, so the lists are rebuilt. Both queries take their kind of
 * lines from the review object that also confirms. FormCreate must run before FormShow, because it
 * reads SiteFormat and fills the wards for the first query.
 */
#include "UnitYF_BQTYSQSH.h"

#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "uDBNavigator.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uOutpatientReturns.h"
#include "uWardWidgets.h"
#include "ufrmMessage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The initialiser runs when the module loads and registers the forms as a side effect. With &&, a
// registration that returns false stops the ones to its right.
const bool registeredBQTYSQSH
    = RegisterForm<TfrmYF_BQTYSQSH>() && RegisterForm<TfrmYF_BQZJTYSH>() && RegisterForm<TfrmYF_BQKFTYSH>();

} // namespace

TfrmYF_BQTYSQSH::TfrmYF_BQTYSQSH(QWidget* parent)
    : TfrmYF_BQTYSQSH(parent, TReturnReviewKind::All, u"病区退药申请审核"_s)
{ }

TfrmYF_BQZJTYSH::TfrmYF_BQZJTYSH(QWidget* parent)
    : TfrmYF_BQTYSQSH(parent, TReturnReviewKind::Injection, u"病区针剂退药审核"_s)
{ }

TfrmYF_BQKFTYSH::TfrmYF_BQKFTYSH(QWidget* parent)
    : TfrmYF_BQTYSQSH(parent, TReturnReviewKind::Oral, u"病区口服退药审核"_s)
{ }

// The public constructors differ only in the kind and caption they pass here. kind_ is set in the
// initialiser list, before the body tests it.
TfrmYF_BQTYSQSH::TfrmYF_BQTYSQSH(QWidget* parent, TReturnReviewKind kind, const QString& caption)
    : TWardRequestForm(parent, caption)
    , kind_(kind)
{
    QWidget* c = pnlBaseFormContainer;
    TBtnConfirm = MakeToolButton(c, u"TBtnConfirm"_s, TToolButtonKind::Confirm);
    MakeTools(TBtnConfirm);
    CmbBQ = new TExpandComboBox(c, u"CmbBQ"_s);
    LabFYR = new QLabel(u"退药人"_s, c);
    ECmbFYR = new TExpandComboBox(c, u"ECmbFYR"_s);
    MakeQueries();
    MakeGrids();

    DBGridEh1->SetTitleSort(TTitleSort::Markers);
    TGridColumn* number = DBGridEh1->AddColumn(u"colZYH000"_s, u"ZYH000"_s, u"住院号"_s, 90);
    number->FooterKind = TFooterKind::Text;
    number->FooterText = u"合计"_s;
    DBGridEh1->AddColumn(u"colCH0000"_s, u"CH0000"_s, u"床号"_s, 50)->FooterKind = TFooterKind::Count;
    DBGridEh1->AddColumn(u"colBRXM00"_s, u"BRXM00"_s, u"姓名"_s, 70);
    DBGridEh1->ColumnsChanged();

    DBGridEh2->SetMultiSelect(true);
    DBGridEh2->SetTitleSort(TTitleSort::Markers);
    DBGridEh2->AddColumn(u"colYPMC00"_s, u"YPMC00"_s, u"药品名称"_s, 160);
    DBGridEh2->AddColumn(u"colYPGG00"_s, u"YPGG00"_s, u"规格"_s, 90)->FooterKind = TFooterKind::Count;
    DBGridEh2->AddColumn(u"colQLDW00"_s, u"QLDW00"_s, u"单位"_s, 40);
    DBGridEh2->AddColumn(u"colYPZSL0"_s, u"YPZSL0"_s, u"数量"_s, 50);
    DBGridEh2->AddColumn(u"colLSDJ00"_s, u"LSDJ00"_s, u"单价"_s, 60)->DisplayFormat = u"0.0000"_s;
    SumFooter(DBGridEh2->AddColumn(u"colC_YPJE"_s, u"C_YPJE"_s, u"金额(元)"_s, 70));
    AddReviewColumns(DBGridEh2,
        {{u"BCCKDH"_s, u"被冲领药单"_s, 100}, {u"SRRQ00"_s, u"申请日期"_s, 80}, {u"SRSJ00"_s, u"申请时间"_s, 70}});
    DBGridEh2->ColumnsChanged();

    auto* criteria = new QHBoxLayout;
    criteria->addWidget(new QLabel(u"病区(&1)"_s, c));
    criteria->addWidget(CmbBQ);
    criteria->addWidget(LabFYR);
    criteria->addWidget(ECmbFYR);
    LayOut(criteria, Qt::Horizontal);

    connect(TBtnConfirm, &QToolButton::clicked, this, Guarded([this] { ConfirmReturns(); }));
    connect(BtnRefresh, &QToolButton::clicked, this, Guarded([this] { QueryPatients(); }));
    connect(CmbBQ, &QComboBox::activated, this, Guarded([this] { QueryPatients(); }));
    connect(DBGridEh1, &TDataGrid::SortMarkingChanged, this, Guarded([this] { ApplyGridSortToQuery(DBGridEh1); }));
    connect(DBGridEh2, &TDataGrid::SortMarkingChanged, this, Guarded([this] { ApplyGridSortToQuery(DBGridEh2); }));
    // The oral window does not follow which grid was entered.
    if (kind_ != TReturnReviewKind::Oral)
        FollowEnteredGrid();
}

void TfrmYF_BQTYSQSH::FormCreate()
{
    TWardRequestForm::FormCreate();
    SiteFormat = GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s);
    FillActiveWards(CmbBQ);
}

void TfrmYF_BQTYSQSH::FormShow()
{
    // Only format "9" lets the user pick the returner, so the choice is filled only when it is
    // shown; ConfirmReturns reads it under the same test.
    const bool chooseReturner = SiteFormat == u"9"_s;
    LabFYR->setVisible(chooseReturner);
    ECmbFYR->setVisible(chooseReturner);
    if (chooseReturner)
        FillReturnerChoice(ECmbFYR);
    QueryPatients();
    // The query takes the focus to the patients; the keys typed first choose the ward.
    CmbBQ->setFocus();
}

// A new review is built at each call, so it carries the ward selected at that moment; a stored one
// would keep an earlier ward.
TWardReturnReview TfrmYF_BQTYSQSH::Review() const
{
    TWardReturnReview review(kind_, CmbBQ->CurrentValue().toInt(), CmbBQ->currentText());
    review.Printer = Printer;
    return review;
}

void TfrmYF_BQTYSQSH::QueryPatients()
{
    DBGridEh1->setFocus();
    ClearGridEhFilter(DBGridEh1);
    // The patient is remembered before the query is reopened, because the old rows are gone
    // afterwards. Locate then returns to the same stay, if it still has open requests.
    const QString current
        = QueryYPXX->Active() && !QueryYPXX->IsEmpty() ? QueryYPXX->FieldByName(u"ZYID00"_s).AsString() : QString();
    Sql sql = u"SELECT DISTINCT Q.YFBMBH,Q.ZYH000,Q.CH0000,Q.BRXM00,Q.ZYID00"
              "\nFROM YF_YZYPSQ Q"_sql;
    if (SiteFormat == u"10"_s)
        sql += u", ZY_BRXXB0 B WHERE Q.ZYID00=B.ZYID00 AND"_sql;
    else
        sql += u" WHERE"_sql;
    // Open means QLZT00 '0' with CXBZ00 '-'. LoadLines repeats both tests and the same kind
    // condition, so a listed patient has lines to show.
    sql += u" Q.YFBMBH=:YFBMBH AND Q.BQBMBH=:BQBMBH AND Q.QLZT00='0' AND CXBZ00='-'"_sql + Review().KindCondition();
    // Patients already discharged wait for no review there.
    if (SiteFormat == u"10"_s)
        sql += u" AND (B.CYRQ00 IS  NULL OR BRZT00 NOT IN ('4','8'))"_sql;
    sql += u" ORDER BY CH0000"_sql;
    ReopenQuery(QueryYPXX, sql, {{u"YFBMBH"_s, PharmacyDeptNo}, {u"BQBMBH"_s, CmbBQ->CurrentValue()}});
    QueryYPXX->First();
    if (!current.isEmpty())
        QueryYPXX->Locate(u"ZYID00"_s, {current});
    LoadLines();
}

void TfrmYF_BQTYSQSH::LoadLines()
{
    ClearGridEhFilter(DBGridEh2);
    // Without a current patient the old lines are closed, otherwise the last patient's requests
    // would stay on screen beside an empty list.
    if (!QueryYPXX->Active() || QueryYPXX->IsEmpty()) {
        QueryPrint_KF->Close();
        return;
    }
    // Only the chosen ward's lines: those the confirmation covers.
    ReopenQuery(QueryPrint_KF,
        u"SELECT YPMC00,YPGG00,LSDJ00,YPZSL0,QLDW00,BZ0000 AS BCCKDH,"
        "   SRRQ00,SRSJ00,SF_YF_EXROUND(LSDJ00*YPZSL0, :CZFS, :SRWS) C_YPJE"
        "\nFROM YF_YZYPSQ "
        "\nWHERE  ZYID00=:ZYID00"
        "\n     AND YFBMBH=:YFBMBH"
        "\n     AND BQBMBH=:BQBMBH"
        "\n   AND QLZT00='0' "
        "\n   AND CXBZ00='-'"_sql
            + Review().KindCondition() + u"\nORDER BY YPMC00"_sql,
        {{u"ZYID00"_s, QueryYPXX->FieldByName(u"ZYID00"_s).AsString()},
            {u"YFBMBH"_s, QueryYPXX->FieldByName(u"YFBMBH"_s).AsString()}, {u"BQBMBH"_s, CmbBQ->CurrentValue()},
            {u"CZFS"_s, int(OrderLineRoundMode)}, {u"SRWS"_s, int(OrderLineAmountDigits)}});
}

void TfrmYF_BQTYSQSH::ConfirmReturns()
{
    if (!QueryYPXX->Active() || QueryYPXX->IsEmpty())
        return;
    // Stays empty unless format "9" offers the choice, so IdentifyReturnStaff can tell no choice
    // from a chosen value of 0.
    std::optional<int> chosen;
    if (SiteFormat == u"9"_s)
        chosen = ECmbFYR->CurrentValue().toInt();
    const TReturnStaff staff = IdentifyReturnStaff(
        SiteFormat, GetSysParam(u"YF_SFXYLYRQR"_s, u"Y"_s), CmbBQ->CurrentValue().toInt(), chosen);
    if (!staff.Go)
        return;
    // One review object serves confirmation and printing, and what Confirm returns is what
    // PrintSlips receives. A DbError from Confirm jumps past the success message, the printing and
    // the refresh.
    try {
        const TWardReturnReview review = Review();
        const QString output = review.Confirm(QueryYPXX->FieldByName(u"ZYH000"_s).AsString(), staff);
        ShowMsg(u"退药成功."_s);
        review.PrintSlips(output, SiteFormat);
        QueryPatients();
    } catch (const DbError& e) {
        ShowWriteError(e);
    }
}

void TfrmYF_BQTYSQSH::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TWardRequestForm::FormKeyDown(key, shift);
    if ((shift & Qt::AltModifier) && key == Qt::Key_1) {
        // The key is a reference: setting it to 0 leaves the caller with no key to handle. Alt is
        // tested as a bit, so further modifiers do not prevent the jump.
        key = 0;
        CmbBQ->setFocus();
    }
}
