/*
 * Enters and edits a ward's deposit slips: a header with number, department, person and remark
 * above a cached grid of drug lines. In mode 0 the number edit loads an existing slip; in the
 * other modes Enter leads from the header into the lines. A drug picked in the lookup fills its
 * line, and amounts are recalculated as the line is edited. CheckDocument tests the entry, and
 * SaveNew or SaveLoaded stores it and then loads it again through LoadSlip, so the screen shows
 * what was stored. The loaded number, ward and person are remembered as fallbacks for saving.
 */
#include "UnitYF_KSJYHS.h"

#include "DBgridEhAgentUnit.h"
#include "DataGrid.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "ToolButtons.h"
#include "UserMaskEdit.h"
#include "uDLLDM.h"
#include "uDrugUnits.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uGridLookupHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uWardDeposits.h"
#include "ufrmMessage.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Nothing reads this constant; its initialisation registers the form class.
const bool registeredTfrmYF_KSJYHS = RegisterForm<TfrmYF_KSJYHS>();

// Positions of the line grid's columns: keys and checks select columns by them.
enum Col { cName = 0, cSpec, cUnit, cQty, cRetail, cRetailAmount, cBuy, cBuyAmount, cMargin, cBatch, cExpiry, cRemark };

// Handed to the base constructor and again to SetEntryParts, so that both hold the same text.
const QString kGone = u"该入库单不存在！"_s;

// The unit F5 starts from, for the whole run of the program: 0 inpatient, 1 stock, 2 dose, 3 outpatient unit.
int& DepositUnitCounter()
{
    // A function-local static returned by reference: a change through the reference lasts after
    // the form closes and is shared by all its instances.
    static int counter = 0;
    return counter;
}

} // namespace

TfrmYF_KSJYHS::TfrmYF_KSJYHS(QWidget* parent)
    : TWardSlipEntryForm(parent, kDepositKind, kGone)
{
    setWindowTitle(u"科室寄存输入"_s);
    resize(1000, 600);

    BuildToolBar({u"TBtnAdd"_s, u"TBtnDelete"_s, u"TBtnEdit"_s, u"TBtnSelect"_s, u"TBtnPrint"_s, u"TBtnSave"_s,
        u"TBtnCancel"_s, u"TBtnExit"_s});
    TBtnSelect = ToolButton(u"TBtnSelect"_s);
    // The print button is built and hidden, not left out, since SetModeParts below still names it.
    TBtnPrint->hide();

    auto* header = new QWidget(pnlBaseFormContainer);
    UMEdtRKDH = NewNumberEdit(header, u"UMEdtRKDH"_s, 8);
    IEdtGHDW = NewDepartmentLookup(header, u"IEdtGHDW"_s);
    edt_LRRY = NewStaffLookup(header, u"edt_LRRY"_s);
    E_BZ0000 = Named<QLineEdit>(u"E_BZ0000"_s, header);
    AddHeaderRow(NewHeaderGrid(header), 0,
        {{u"寄存单号"_s, UMEdtRKDH}, {u"寄存部门"_s, IEdtGHDW}, {u"寄存人员"_s, edt_LRRY}, {u"备注"_s, E_BZ0000}});

    // Prices are per stock unit; a line's amount follows its unit through ZHL000/K2J000.
    QueryKSJYMX = NewCachedQuery(this, u"QueryKSJYMX"_s,
        u"SELECT A.*,B.YPMLBZ,B.K2J000,"
        u" round(A.LSDJ00*A.JCSL00*A.ZHL000/nullif(B.K2J000,0)*100+0.0000499)/100 C_RKJE,"
        u" round(A.GJDJ00*A.JCSL00*A.ZHL000/nullif(B.K2J000,0)*100+0.0000499)/100 C_GJJE,"
        u" round(A.LSDJ00*A.JCSL00*A.ZHL000/nullif(B.K2J000,0)*100+0.0000499)/100"
        u"-round(A.GJDJ00*A.JCSL00*A.ZHL000/nullif(B.K2J000,0)*100+0.0000499)/100 C_JXCJ"
        u" FROM YF_KSJYMX A JOIN BM_YD0000 B ON A.YPNM00=B.YPNM00 WHERE A.JYDH00=:JYDH00 ORDER BY A.JYLSH0"_sql);

    // The columns must stand in the order of enum Col, from cName at 0 to cRemark at 11. A column
    // inserted here without its enumerator would shift the targets of the Enter key, the hidden
    // purchase columns and the cells CheckDocument points to.
    DBGridEh1 = NewDocumentLineGrid(pnlBaseFormContainer, QueryKSJYMX,
        {{u"YPMC00"_s, u"药品名称"_s, false, 140}, {u"YPGG00"_s, u"规格"_s, true, 90},
            {u"DW0000"_s, u"单位"_s, true, 40}, {u"JCSL00"_s, u"数量"_s, false, 60},
            {u"LSDJ00"_s, u"零售价|库存单价"_s, true, 70}, {u"C_RKJE"_s, u"零售价|金额 "_s, true, 70},
            {u"GJDJ00"_s, u"购进价|库存单价"_s, true, 70}, {u"C_GJJE"_s, u"购进价|金额"_s, true, 70},
            {u"C_JXCJ"_s, u"进销差价"_s, true, 70}, {u"SCPH00"_s, u"批号"_s, false, 80},
            {u"YPSXRQ"_s, u"有效期"_s, false, 80}, {u"YPMLBZ"_s, u"药品目录备注"_s, false, 100}},
        {u"LSDJ00"_s, u"GJDJ00"_s});

    // Four strings describe each lookup field: name, title, width and whether it is shown. The 17
    // fields count from 0, and ApplyChosenDrug takes values by that position, so hidden fields
    // such as YPNM00 at 8 must keep their place too.
    IEdtYPMC = NewGridLookup(DBGridEh1, u"IEdtYPMC"_s, 560, u"VW_YF_YPPCKCTS"_s,
        {u"CZFLMC"_s, u"类别"_s, u"50"_s, u"是"_s, u"YPMC00"_s, u"药品名称"_s, u"140"_s, u"是"_s, u"YPGG00"_s,
            u"规格"_s, u"80"_s, u"是"_s, u"YPBM00"_s, u"编码"_s, u"60"_s, u"是"_s, u"PYSM00"_s, u"拼音"_s, u"60"_s,
            u"是"_s, u"LSJ000"_s, u"零售价"_s, u"60"_s, u"是"_s, u"sjkcsl"_s, u"库存"_s, u"60"_s, u"是"_s, u"SCPH00"_s,
            u"批号"_s, u"70"_s, u"是"_s, u"YPNM00"_s, u"YPNM00"_s, u"0"_s, u"否"_s, u"KCDW00"_s, u"KCDW00"_s, u"0"_s,
            u"否"_s, u"K2J000"_s, u"K2J000"_s, u"0"_s, u"否"_s, u"ZYFYDW"_s, u"ZYFYDW"_s, u"0"_s, u"否"_s, u"Z2J000"_s,
            u"Z2J000"_s, u"0"_s, u"否"_s, u"GJJ000"_s, u"GJJ000"_s, u"0"_s, u"否"_s, u"SPM000"_s, u"商品名"_s, u"0"_s,
            u"否"_s, u"YPMLBZ"_s, u"药品目录备注"_s, u"0"_s, u"否"_s, u"YPSXRQ"_s, u"YPSXRQ"_s, u"0"_s, u"否"_s},
        u"YPBM00"_s, u"YPMC00"_s);
    // Among rows with the same YPBM00, the one with the highest KCLSH0 comes first.
    IEdtYPMC->SetOrderField(u"YPBM00,KCLSH0 desc"_s);

    SetEntryParts(UMEdtRKDH, QueryKSJYMX, DBGridEh1, u"JYDH00"_s, kGone);
    DBgridEhAgent1 = AddColumnChooser(TBtnSelect);
    LayOutPage(nullptr, header);
    SetModeParts({TBtnSelect, TBtnPrint}, {}, {IEdtGHDW, E_BZ0000, edt_LRRY});
    // The first callback copies the chosen drug into the line, the second moves on to the
    // quantity.
    WatchLookup(
        IEdtYPMC, [this] { ApplyChosenDrug(); }, [this] { SelectColumn(cQty); });
    // Enter loads the typed number in mode 0; in the other modes it goes on to the department,
    // then the person, then the first grid column. The remark is not on this path, but Enter there
    // also leads to the grid.
    OnEnter(UMEdtRKDH, [this] { mode_ == 0 ? LoadSlip() : IEdtGHDW->setFocus(); });
    OnEnter(IEdtGHDW, [this] { edt_LRRY->setFocus(); });
    OnEnter(edt_LRRY, [this] {
        ShowChosenName(edt_LRRY);
        SelectColumn(cName);
    });
    OnEnter(E_BZ0000, [this] { SelectColumn(cName); });
    // Needed for eventFilter below to see the department edit gaining focus.
    IEdtGHDW->installEventFilter(this);
    KeepChosenName(edt_LRRY);
}

void TfrmYF_KSJYHS::FormShow()
{
    TWardSlipEntryForm::FormShow();
    Query kind(u"select BMXZ00 from BM_BMBM00 where BMBH00 = :BMBH00"_sql);
    kind.ParamByName(u"BMBH00"_s).SetAsString(QString::number(PharmacyDeptNo));
    kind.Open();
    // Stays empty when the department table has no row for this pharmacy.
    pharmacyKind_ = kind.IsEmpty() ? QString() : kind.FieldByName(u"BMXZ00"_s).AsString().trimmed();
    HideBuyPrices({cBuy, cBuyAmount, cMargin});
    // Slot 4 of ResultValues holds the staff number that saving reads, while the text is what the
    // user sees. Both are set together so that the preset operator counts like a chosen one.
    edt_LRRY->ResultValues = {CurOperatorCode, CurOperatorName, {}, {}, QString::number(CurOperatorNo)};
    edt_LRRY->setText(CurOperatorName);
    SetMode(0);
}

void TfrmYF_KSJYHS::TBtnAddClick()
{
    BeginNewDocument(IEdtGHDW);
}

// Loads the slip whose number stands in UMEdtRKDH, provided it belongs to this pharmacy and has
// JYZT00 and JYLXBH at '0'. The left join keeps a slip whose ward is absent from the view; only
// its name is then blank.
void TfrmYF_KSJYHS::LoadSlip()
{
    const QString number = UMEdtRKDH->text().trimmed();
    // A pick-up slip is not loaded here: its header is never rewritten with a depositing person.
    Query head(u"SELECT R.BQBMBH,G.BMBH00,G.BMMC00,(select ZWXM00 from BM_YGBM00 WHERE YGBH00=R.QYR000) ZWXM00,"
               u"R.BZ0000,R.QYR000 FROM YF_KSJY00 R LEFT JOIN VW_YF_YPGHDW G ON R.BQBMBH=G.BMBH00"
               u" WHERE R.JYZT00='0' AND R.JYLXBH='0' AND R.YFBMBH=:YFBMBH AND R.JYDH00=:JYDH00"_sql);
    head.ParamByName(u"YFBMBH"_s).SetAsString(QString::number(PharmacyDeptNo));
    // On failure nothing below runs, so the remembered number, ward and person stay those of the
    // slip loaded before.
    if (!OpenNumberedHeader(head, number))
        return;
    loadedNo_ = number;
    loadedWard_ = head.FieldByName(u"BQBMBH"_s).AsString();
    loadedPerson_ = head.FieldByName(u"QYR000"_s).AsString();
    OpenLines(number);
    const QString ward = head.FieldByName(u"BMMC00"_s).AsString();
    // The department name sits in slot 0 and the staff name in slot 1, but the number is in slot 4
    // for both, where SaveNew and SaveLoaded look for it.
    IEdtGHDW->ResultValues = {ward, {}, {}, {}, loadedWard_};
    IEdtGHDW->setText(ward);
    const QString person = head.FieldByName(u"ZWXM00"_s).AsString();
    edt_LRRY->ResultValues = {{}, person, {}, {}, loadedPerson_};
    edt_LRRY->setText(person);
    E_BZ0000->setText(head.FieldByName(u"BZ0000"_s).AsString());
    SetMode(0);
}

// The numbers are positions in the field list of IEdtYPMC, and 17 is its length. The line's name
// comes from 14, SPM000. Outside the inpatient pharmacy ZHL000 and K2J000 both come from 10, so
// the factor ZHL000/K2J000 is 1. For an inpatient line with Z2J000 1 and K2J000 10, a quantity of
// 5 counts as half a stock unit.
void TfrmYF_KSJYHS::ApplyChosenDrug()
{
    // The inpatient pharmacy deposits in the inpatient dispensing unit.
    const bool inpatient = InpatientPharmacy();
    TakeDrugChoice(IEdtYPMC, 17,
        {{u"YPMC00", 14}, {u"YPGG00", 2}, {u"YPNM00", 8}, {u"DW0000", inpatient ? 11 : 9},
            {u"ZHL000", inpatient ? 12 : 10}, {u"GJDJ00", 13}, {u"LSDJ00", 5}, {u"YPMLBZ", 15}, {u"SCPH00", 7},
            {u"YPSXRQ", 16}, {u"K2J000", 10}});
}

// The SELECT computes amounts only when lines are opened, so edited lines need this. In the
// SELECT, price 12, quantity 5, ZHL000 1 and K2J000 10 give 12*5*1/10 = 6.00.
void TfrmYF_KSJYHS::CalcLine()
{
    CalcLineAmounts(u"C_RKJE"_s, [this](const QString& price) {
        return WardLineAmount(price, LineText(u"JCSL00"_s), LineText(u"ZHL000"_s), LineText(u"K2J000"_s));
    });
}

// Does nothing in mode 0, without lines, or in the inpatient pharmacy, which keeps its dispensing
// unit.
void TfrmYF_KSJYHS::SwitchLineUnit()
{
    if (mode_ == 0 || InpatientPharmacy() || !QueryKSJYMX->Active() || QueryKSJYMX->IsEmpty())
        return;
    // Leaving the quantity column and coming back ends the cell's edit, so a quantity still being
    // typed is in the line before the unit changes.
    if (DBGridEh1->Col() == cQty) {
        DBGridEh1->SetCol(cRetail);
        DBGridEh1->SetCol(cQty);
    }
    SwitchToNextUnit(u"DW0000"_s, DepositUnitCounter(), false);
}

// Each pair reads from column, to column: name, quantity, purchase price, batch, expiry. Unit,
// retail price and the amounts are passed over.
void TfrmYF_KSJYHS::GridEnter()
{
    EnterAfterCalc({cQty}, {{cName, cQty}, {cQty, cBuy}, {cBuy, cBatch}, {cBatch, cExpiry}}, -1, cQty);
}

// Stops at the first line that fails, which stays the current record while Refuse names the
// column. With no lines the loop does not run and the check passes, as saving an emptied slip
// requires.
bool TfrmYF_KSJYHS::CheckDocument()
{
    if (IEdtGHDW->text().trimmed().isEmpty()) {
        ShowWarning(u"供货部门不能为空!"_s);
        IEdtGHDW->setFocus();
        return false;
    }
    // Posts the line being edited, so that its latest values are checked too.
    if (QueryKSJYMX->GetState() != Query::State::Browse)
        QueryKSJYMX->Post();
    // With this user parameter at Y, expiry dates may be missing or malformed; the other checks
    // still apply.
    const bool quick = GetUserParam(u"YF_SFJBSR"_s, u"N"_s) == u"Y"_s;
    for (QueryKSJYMX->First(); !QueryKSJYMX->Eof(); QueryKSJYMX->Next()) {
        const auto f = [this](const QString& name) { return LineText(name); };
        if (f(u"YPMC00"_s).trimmed().isEmpty())
            return Refuse(u"药品名称不能为空!"_s, cName);
        if (f(u"JCSL00"_s).isEmpty())
            return Refuse(u"数量不能为空!"_s, cQty);
        if (!quick && f(u"YPSXRQ"_s).trimmed().isEmpty())
            return Refuse(u"有效期不能为空!"_s, cExpiry);
        if (!quick && !IsValidYYYYMMDD(f(u"YPSXRQ"_s).trimmed()))
            return Refuse(u"有效期错误!"_s, cExpiry);
        // A negative quantity passes: a deposit line may correct an earlier one.
        if (f(u"JCSL00"_s).toDouble() > 999999999)
            return Refuse(u"数量超过有效范围[0..999999999]!"_s, cQty);
        // Text that is no number reads as 0 and is refused like a real 0; 0.01 passes.
        const double buy = f(u"GJDJ00"_s).toDouble();
        if (buy <= 0 || buy > 999999999)
            return Refuse(u"购进价|单价超过有效范围[0..999999999]!"_s, cBuy);
    }
    return true;
}

void TfrmYF_KSJYHS::TBtnSaveClick()
{
    // An emptied slip is saved too: that deletes it.
    SaveEntered([](const DbError& e) { ShowDbFailure(e, e.ErrorText(), &DbError::ErrorDetail); });
}

// A new document without lines is dropped instead of stored. NewWardSlip gets an empty number
// here, and SaveWardSlip returns the one to show.
void TfrmYF_KSJYHS::SaveNew()
{
    if (QueryKSJYMX->IsEmpty()) {
        DropNewDocument();
        return;
    }
    // The text is tested first because ResultValues may still hold the earlier choice after the
    // edit is cleared. No person is stored as "-1".
    const QString person = edt_LRRY->text().trimmed().isEmpty() ? QString() : edt_LRRY->ResultValues.value(4);
    TWardSlipSave slip = NewWardSlip({});
    slip.Ward = IEdtGHDW->ResultValues.value(4);
    slip.Remark = E_BZ0000->text().trimmed();
    slip.Person = person.isEmpty() ? u"-1"_s : person;
    ShowSaved(SaveWardSlip(slip));
    // LoadSlip reads the number from UMEdtRKDH, so the edit must hold the saved number by now.
    LoadSlip();
}

// Rewrites the loaded slip. One whose lines were all removed is dealt with by DropEmptiedSlip, and
// the rest is skipped.
void TfrmYF_KSJYHS::SaveLoaded()
{
    const QString number = loadedNo_;
    if (DropEmptiedSlip())
        return;
    // The default covers a result list without slot 4; the later isEmpty test covers a slot that
    // is there but blank. Either way the slip keeps its loaded ward.
    const QString ward = IEdtGHDW->ResultValues.value(4, loadedWard_);
    // A cleared person becomes "-1", whereas a name without slot 4 keeps the loaded person.
    const QString person
        = edt_LRRY->text().trimmed().isEmpty() ? u"-1"_s : edt_LRRY->ResultValues.value(4, loadedPerson_);
    TWardSlipSave slip = NewWardSlip(number);
    slip.Ward = ward.isEmpty() ? loadedWard_ : ward;
    slip.Remark = E_BZ0000->text().trimmed();
    slip.Person = person.isEmpty() ? u"-1"_s : person;
    // On false the entry stays on screen as typed, with no success message and no reload.
    if (!SaveLoadedSlip(slip))
        return;
    ShowSaved(number);
    LoadSlip();
}

// Set on each entry into the edit, so a changed row limit takes effect the next time.
void TfrmYF_KSJYHS::DepartmentEntered()
{
    IEdtGHDW->QueryOption.RecordNumber = LookupRowLimit;
}

// Only the name column opens the drug lookup. The typed character is passed along, and true marks
// the key as used.
bool TfrmYF_KSJYHS::GridKey(const QKeyEvent& key)
{
    if (DBGridEh1->Col() != cName || !OpensLookup(key))
        return false;
    OfferDrugLookup(IEdtYPMC, key.text());
    return true;
}

// The event is not swallowed here: the base filter receives it and decides the result.
bool TfrmYF_KSJYHS::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == IEdtGHDW && event->type() == QEvent::FocusIn)
        RunGuarded([this] { DepartmentEntered(); });
    return TWardSlipEntryForm::eventFilter(watched, event);
}
