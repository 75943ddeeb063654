/*
 * Dispenses walk-in prescriptions one at a time. A prescription number, or a receipt number
 * resolved to one, goes through LoadPrescription, which either fills both lists or refuses with a
 * message and closes them. LoadedNo records which number passed, and dispensing goes ahead only
 * while the number box still shows it. The state is read again just before the write. Success
 * closes the lists but keeps LoadedNo, so the print button can still print the prescription just
 * dispensed.
 */
#include "UnitYF_MZLSCFFY.h"

#include "DataGrid.h"
#include "Database.h"
#include "FormQueries.h"
#include "GridDisplay.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UnitYF_MZCFFH.h"
#include "UnitYF_Pub_Components.h"
#include "UserMaskEdit.h"
#include "UserMessage.h"
#include "uDBNavigator.h"
#include "uDLLDM.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uListWindowLayout.h"
#include "uModuleGlobals.h"
#include "uPrescriptionWrites.h"
#include "uPubFunction.h"
#include "uReviewFormBase.h"
#include "uYFPubFunction.h"
#include "ufrmMessage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_MZLSCFFY = RegisterForm<TfrmYF_MZLSCFFY>();

} // namespace

// Both queries stay closed here; they are opened only when Enter in one of the two number boxes
// leads to a load.
TfrmYF_MZLSCFFY::TfrmYF_MZLSCFFY(QWidget* parent)
    : TBaseDLLForm(parent, u"门诊零散处方发药"_s, {1000, 600})
{
    TBtnAdd = MakeTextButton(pnlBaseFormContainer, u"TBtnAdd"_s, u"发药(F3)"_s);
    TBtnPrint = MakeToolButton(pnlBaseFormContainer, u"TBtnPrint"_s, TToolButtonKind::Print);
    TBtnExit = MakeToolButton(pnlBaseFormContainer, u"TBtnExit"_s, TToolButtonKind::Exit);
    UEdtCFH = new TUserMaskEdit(pnlBaseFormContainer, u"UEdtCFH"_s);
    UEdtCFH->SetUserMaskType({TUserMaskValue::uvInt});
    UEdtPJH = new TUserMaskEdit(pnlBaseFormContainer, u"UEdtPJH"_s);
    UEdtPJH->SetUserMaskType({TUserMaskValue::uvInt});

    QueryMZCF = NewQuery(this, u"QueryMZCF"_s);
    QueryCFMX = NewQuery(this, u"QueryCFMX"_s);
    DBNavigator1 = new TDBNavigator(pnlBaseFormContainer, u"DBNavigator1"_s, QueryMZCF);

    DBGridEh2 = NewListGrid(pnlBaseFormContainer, u"DBGridEh2"_s, QueryMZCF,
        {{u"CFLSH0"_s, u"处方号"_s, 110}, {u"YSXM00"_s, u"医生"_s, 70}, {u"ZYTS00"_s, u"中药贴数"_s, 60},
            {u"SRRQ00"_s, u"开方日期"_s, 80}, {u"JZRQ00"_s, u"记账日期"_s, 80}, {u"CFZJE0"_s, u"处方金额"_s, 80},
            {u"BRXM00"_s, u"姓名"_s, 70}, {u"GHKSMC"_s, u"科室"_s, 90}},
        u"CFZJE0"_s);
    DBGridEh2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh2->ColumnByField(u"CFLSH0"_s)->FooterKind = TFooterKind::Text;
    DBGridEh2->ColumnByField(u"CFLSH0"_s)->FooterText = u"合  计"_s;
    DBGridEh2->ColumnByField(u"YSXM00"_s)->FooterKind = TFooterKind::Count;
    ShowAsDate(DBGridEh2, {u"SRRQ00"_s, u"JZRQ00"_s});

    DBGridEh1 = NewListGrid(pnlBaseFormContainer, u"DBGridEh1"_s, QueryCFMX,
        {{u"YPMC00"_s, u"药品名称"_s, 160}, {u"YPGG00"_s, u"规格"_s, 90}, {u"DJL000"_s, u"单剂量"_s, 70},
            {u"PCMC00"_s, u"频次"_s, 60}, {u"YYTS00"_s, u"天数"_s, 50}, {u"YYFF00"_s, u"用药方法"_s, 100},
            {u"YPZSL0"_s, u"数量"_s, 50}, {u"CFDW00"_s, u"单位"_s, 40}, {u"LSDJ00"_s, u"单价"_s, 70},
            {u"C_YPJE"_s, u"金额"_s, 70}, {u"ZB0000"_s, u"组别"_s, 40}},
        u"C_YPJE"_s);
    DBGridEh1->ColumnByField(u"YPGG00"_s)->FooterKind = TFooterKind::Count;
    DBGridEh1->ColumnByField(u"LSDJ00"_s)->DisplayFormat = u"0.0000"_s;

    LayOutListOverLines(pnlBaseFormContainer,
        {ToolRow(pnlBaseFormContainer,
            {TBtnAdd, TBtnPrint, TBtnExit, DBNavigator1, u"处方号"_s, UEdtCFH, u"票据序号"_s, UEdtPJH})},
        DBGridEh2, DBGridEh1);

    connect(TBtnAdd, &QToolButton::clicked, this, [this] { RunGuarded([this] { TBtnAddClick(); }); });
    connect(TBtnPrint, &QToolButton::clicked, this, [this] { RunGuarded([this] { TBtnPrintClick(); }); });
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    OnEnterKey(UEdtCFH, [this] { UEdtCFHEnter(); });
    OnEnterKey(UEdtPJH, [this] { UEdtPJHEnter(); });
}

void TfrmYF_MZLSCFFY::FormShow()
{
    // These two site codes start in the receipt box; the others start in the prescription box.
    const QString site = OralSlipPrintStyle;
    if (site == u"2"_s || site == u"11"_s)
        UEdtPJH->setFocus();
    else
        UEdtCFH->setFocus();
}

void TfrmYF_MZLSCFFY::FormClose(TCloseAction& action)
{
    CloseLists();
    TBaseDLLForm::FormClose(action);
}

void TfrmYF_MZLSCFFY::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // The base class sees the key first and may change it, since it is passed by reference; the
    // tests below work on what is left.
    TBaseDLLForm::FormKeyDown(key, shift);
    FocusOnAltDigit(key, shift, {UEdtCFH, DBGridEh2, DBGridEh1});
    const bool alt = shift & Qt::AltModifier;
    if (key == Qt::Key_F3 && !alt) {
        // The key is consumed even when the button is disabled or hidden, so F3 does nothing else
        // in that case.
        key = 0;
        // The key follows its button.
        if (TBtnAdd->isEnabled() && TBtnAdd->isVisibleTo(this))
            TBtnAddClick();
    }
}

void TfrmYF_MZLSCFFY::CloseLists()
{
    QueryMZCF->Close();
    QueryCFMX->Close();
}

// Returns true only with both lists open on a prescription that may be dispensed. It leaves
// LoadedNo to its callers, which clear it beforehand and set it after success.
bool TfrmYF_MZLSCFFY::LoadPrescription(const QString& prescriptionNo)
{
    // Closing the lists before the message means a refused prescription is neither displayed nor
    // available to TBtnAddClick. The number is then selected so that typing replaces it.
    const auto refuse = [this](const QString& text) {
        CloseLists();
        ShowMsg(text);
        UEdtCFH->setFocus();
        UEdtCFH->selectAll();
        return false;
    };
    // A walk-in prescription: no patient, or one the registration desk does not know.
    ReopenQuery(QueryMZCF,
        u"select C.CFLSH0,C.GHH000,C.BRXM00,C.XB0000,C.CSRQ00,C.YSXM00,C.GHKS00,M.BMMC00 GHKSMC,C.ZYTS00,"
        " C.SRRQ00,C.JZRQ00,C.CFZJE0,C.CFZT00,C.YPDLBH,C.DJH000,C.BRID00,C.CFXZ00,C.YFBMBH"
        " from YF_MZCF00 C left join BM_BMBM00 M on C.GHKS00=M.BMBH00"
        " where C.YFBMBH=:YFBMBH and C.CFLSH0=:CFLSH0 and C.CFXZ00='0'"
        " and (C.BRID00 IS NULL OR NOT EXISTS(SELECT 1 FROM SF_BRXXB0 B WHERE C.BRID00=B.BRID00))"_sql,
        {{u"YFBMBH"_s, PharmacyDeptNo}, {u"CFLSH0"_s, prescriptionNo}});
    // An empty result also covers a number that exists but belongs to another pharmacy, has a
    // different CFXZ00 or has a registered patient; the user gets the same message for each.
    if (QueryMZCF->IsEmpty())
        return refuse(u"该处方不存在,不能发药！"_s);
    const QString state = QueryMZCF->FieldByName(u"CFZT00"_s).AsString();
    // Awaiting review is not charged either.
    if (state == u"0"_s || state == u"4"_s)
        return refuse(u"该处方未记账,不能发药！"_s);
    if (state == u"2"_s)
        return refuse(u"该处方已发药,不能再发药！"_s);
    // The lines are read only once the state has passed, so a refusal never opens them.
    OpenPrescriptionLines(QueryCFMX, prescriptionNo);
    return true;
}

void TfrmYF_MZLSCFFY::UEdtCFHEnter()
{
    // With automatic matching on, the box itself receives the expanded number, so the load and the
    // later comparison both use the full form.
    if (OperatorAutoMatch && !UEdtCFH->text().trimmed().isEmpty())
        UEdtCFH->setText(ExpandDocumentNo(u"MZYF_MZCFH"_s, UEdtCFH->text().trimmed()));
    // Cleared before the load, so a refusal or an exception leaves no earlier number that could be
    // dispensed or printed.
    LoadedNo.clear();
    // The search uses the trimmed text, but LoadedNo takes the box text as it stands, because
    // TBtnAddClick compares it with the untrimmed box.
    if (LoadPrescription(UEdtCFH->text().trimmed()))
        LoadedNo = UEdtCFH->text();
}

void TfrmYF_MZLSCFFY::UEdtPJHEnter()
{
    // An empty receipt box returns early and leaves the loaded prescription as it was.
    const QString receipt = UEdtPJH->text().trimmed();
    if (receipt.isEmpty())
        return;
    // The receipt's settlement, its charge documents, their prescriptions; older charge rows without a
    // settlement go by the patient.
    const QString number
        = QueryFirstValue(u"select distinct M.CFLSH0 from SF_JZB000 J,SF_BRFY00 F,YF_MZCF00 M"
                          " where (F.JZID00=J.JZID00 or (F.JZID00 is null and J.BRID00=F.BRID00)) and F.DJH000=M.DJH000"
                          " and J.PJH000=:PJH000 order by M.CFLSH0"_sql,
            {{u"PJH000"_s, receipt}});
    // Only the first number in the query's order is used: a receipt covering 1001 and 1002 loads
    // 1001. It must still meet the pharmacy, walk-in and state conditions of LoadPrescription.
    LoadedNo.clear();
    if (LoadPrescription(number)) {
        // The number box is filled only after a successful load, which makes it equal to LoadedNo
        // as dispensing requires. After a refusal it keeps its earlier text.
        UEdtCFH->setText(number);
        LoadedNo = UEdtCFH->text();
    }
}

// Both settings must match. The offer after dispensing and the print button share this test, so
// under other settings neither prints.
bool TfrmYF_MZLSCFFY::PrintsFR3() const
{
    return OralSlipPrintStyle == u"22"_s && Setting_YF_MZCFSFTD == u"7"_s;
}

void TfrmYF_MZLSCFFY::TBtnAddClick()
{
    // Guards against dispensing something other than what the box shows: with 1001 loaded and the
    // box edited to 1002, nothing happens until Enter loads 1002. The closed query also stops a
    // second press after a success.
    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty() || LoadedNo.isEmpty() || UEdtCFH->text() != LoadedNo)
        return;
    // From here the number stored in the row is used for the state check, the write and the print.
    LoadedNo = QueryMZCF->FieldByName(u"CFLSH0"_s).AsString();
    const QString no = LoadedNo;
    // Another workstation may have moved it on since it was loaded.
    const QString state
        = QueryFirstValue(u"select CFZT00 from YF_MZCF00 where CFLSH0=:CFLSH0"_sql, {{u"CFLSH0"_s, no}});
    // Repeats the refusals of LoadPrescription on the fresh state, but leaves the lists open.
    if (state == u"0"_s || state == u"4"_s) {
        ShowMsg(u"该处方未记账,不能发药！"_s);
        return;
    }
    if (state == u"2"_s) {
        ShowMsg(u"该处方已发药,不能再发药！"_s);
        return;
    }
    // Kept at once: the page may stay open long after.
    const std::optional<QString> checker
        = GetSysParam(u"YF_CFFYSFSH"_s, u"N"_s) == u"Y"_s ? std::optional<QString>(DispensingCheckerNo) : std::nullopt;
    // The checker is nullopt unless YF_CFFYSFSH is "Y", which keeps "no checker wanted" distinct
    // from an empty checker number.
    const TDispensingOutcome outcome = DispenseSinglePrescription(no, checker, CurOperatorNo);
    // A failure leaves the lists open, with the prescription still in view.
    if (!outcome.Ok()) {
        ShowErrorDetail(outcome.Message, outcome.Detail);
        return;
    }
    ShowMsg(u"发药成功!"_s);
    CloseLists();
    // Ready for the next prescription's number.
    UEdtCFH->setFocus();
    UEdtCFH->selectAll();
    // Asked after the dispensing has succeeded, so answering no skips only the print. The local
    // copy of the number is used because the lists are already closed.
    if (PrintsFR3() && ConfirmYesNo(u"是否打印处方?"_s, 3))
        PrintPrescriptionFR3(no, u'0', u'0', u"0"_s, u"0"_s, 1);
}

void TfrmYF_MZLSCFFY::TBtnPrintClick()
{
    // Prints the last number that loaded, not the text now in the box.
    if (PrintsFR3())
        PrintPrescriptionFR3(LoadedNo, u'0', u'0', u"0"_s, u"0"_s, 1);
}
