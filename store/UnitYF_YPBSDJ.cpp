/*
 * Enters a pharmacy's loss documents, which are stock-outs of type '04' still in state '0', and
 * lets them be changed, deleted and printed. mode_ drives the form: 0 browses, 1 is a new
 * document, 2 a change of the loaded one. Enter in the number field loads a document and keeps its
 * number in loadedNo_, on which editing, saving and deleting then work. In the grid a drug comes
 * from a lookup and a reason from a combo box laid over the cell. Saving takes in an open reason,
 * checks the lines, stores them and reopens the stored document.
 */
#include "UnitYF_YPBSDJ.h"

#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "ToolButtons.h"
#include "UnitYF_Pub_Components.h"
#include "UnitYF_YPRK.h"
#include "UserMaskEdit.h"
#include "uDLLDM.h"
#include "uDrugUnits.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uGridLookupHelpers.h"
#include "uHostParams.h"
#include "uLosses.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uStockOutEntryParts.h"
#include "uStoreDocPrint.h"
#include "ufrmMessage.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// The registration is a side effect of initializing this constant, whose value is not read in this
// file.
const bool registeredTfrmYF_YPBSDJ = RegisterForm<TfrmYF_YPBSDJ>();

// Positions of the line grid's columns: keys and checks select columns by them.
enum Col { cName = 0, cSpec, cUnit, cReason, cQty, cBuy, cBuyAmount, cRetailAmount, cMargin, cBatch };

// The combo box is filled from this list in the same order, so an index found here is also the
// index in the box.
const QStringList kReasons {u"失效"_s, u"变质"_s, u"破损"_s, u"丢失"_s, u"泡制"_s};

// round(value x 100 + 0.0000499) / 100, as the line amounts are shown.
QString Amount(const QString& price, const QString& quantity)
{
    // The small term lifts exact halves: 0.125 x 1 gives 12.5, then 12.5000499, which rounds to 13
    // and shows 0.13. Without it nearbyint, in its default mode, would round 12.5 to the even 12.
    // Empty or non-numeric text counts as 0, so the amount is then 0.00.
    return QString::number(std::nearbyint(price.toDouble() * quantity.toDouble() * 100 + 0.0000499) / 100, 'f', 2);
}

} // namespace

// The order of building matters: the grid is made over the query, the lookups and the reason box
// on the grid, and SetEntryParts is given the finished pieces.
TfrmYF_YPBSDJ::TfrmYF_YPBSDJ(QWidget* parent)
    : TDocumentEntryForm(parent)
{
    setWindowTitle(u"药品报损登记"_s);
    resize(1000, 600);

    BuildToolBar({u"TBtnAdd"_s, u"TBtnDelete"_s, u"TBtnEdit"_s, u"TBtnSave"_s, u"TBtnCancel"_s, u"TBtnFilter"_s,
        u"TBtnPrint"_s, u"TBtnExit"_s, u"TBtnHelp"_s});
    // Buttons are fetched by the names given to BuildToolBar, so a name changed in one place must
    // change in the other.
    TBtnFilter = ToolButton(u"TBtnFilter"_s);
    TBtnHelp = ToolButton(u"TBtnHelp"_s);
    TBtnHelp->hide();

    Panel1 = NewTitle(u"药品报损单"_s);

    auto* header = new QWidget(pnlBaseFormContainer);
    UMEdtBSDH = NewNumberEdit(header, u"UMEdtBSDH"_s);
    LabelYLRDJ = new QLabel(u"已录入单据"_s, header);
    ECmb_YLRDJ = new TExpandComboBox(header, u"ECmb_YLRDJ"_s);
    ECmb_YLRDJ->setMaxVisibleItems(15);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(u"报损单号"_s, header));
    row->addWidget(UMEdtBSDH);
    row->addWidget(LabelYLRDJ);
    row->addWidget(ECmb_YLRDJ);
    row->addStretch();

    QueryYPBSMX = NewQuery(this, u"QueryYPBSMX"_s);
    PrepareEnteredStockOutLines(*QueryYPBSMX, UpdateSQL1);

    // The columns must stand in the order of Col. For example SCPH00 is the tenth column and
    // cBatch is 9; a column inserted before it without a matching Col entry would make FormShow
    // hide the wrong one.
    DBGridEh1 = NewDocumentLineGrid(pnlBaseFormContainer, QueryYPBSMX,
        {{u"YPMC00"_s, u"药品名称"_s, true, 160}, {u"YPGG00"_s, u"规格"_s, true, 90},
            {u"CKDW00"_s, u"单位"_s, true, 40}, {u"BZ0000"_s, u"报损原因"_s, false, 80},
            {u"CKSL00"_s, u"数量"_s, false, 60}, {u"GJDJ00"_s, u"购进价|单价"_s, true, 80},
            {u"C_GJJE"_s, u"购进价|金额"_s, true, 80}, {u"C_CKJE"_s, u"零售价|金额 "_s, true, 80},
            {u"C_JXCJ"_s, u"进销差价"_s, true, 70}, {u"SCPH00"_s, u"生产批号"_s, false, 80}},
        {u"GJDJ00"_s, u"LSDJ00"_s});

    std::tie(IEdtYPMC, IEdtYPMC1) = NewStockOutDrugLookups(DBGridEh1, true);

    // Its parent is the grid's viewport, so it can be laid over a cell. It stays hidden until
    // Space is pressed in the reason column.
    CmbBSYY = Named<QComboBox>(u"CmbBSYY"_s, DBGridEh1->viewport());
    CmbBSYY->addItems(kReasons);
    CmbBSYY->hide();

    SetEntryParts(UMEdtBSDH, QueryYPBSMX, DBGridEh1, u"CKDH00"_s, u"该报损单不存在！"_s);
    LayOutPage(Panel1, header);
    Z1 = WireGridFilter(TBtnFilter, DBGridEh1);
    lineDeleteKey_ = false;
    RefuseSignIn({cQty});
    // Both lookups get the same handlers, because a system parameter decides at run time which one
    // serves. The handler that moves on goes to the reason, which a loss line needs before its
    // quantity.
    for (TInputEditBDE* lookup : {IEdtYPMC, IEdtYPMC1})
        WatchLookup(
            lookup, [this] { ApplyChosenDrug(); }, [this] { SelectColumn(cReason); });
    OnEnter(UMEdtBSDH, [this] { mode_ == 0 ? LoadDocument() : SelectColumn(cName); });
    OnEnter(CmbBSYY, [this] { ReasonChosenByEnter(); });
    // The box and its drop-down view are separate widgets: eventFilter watches the box for lost
    // focus and the view for Enter, so the filter has to sit on both.
    CmbBSYY->installEventFilter(this);
    CmbBSYY->view()->installEventFilter(this);

    // activated comes from a user's choice and not from index changes made by code, so filling the
    // list leaves the number field alone.
    connect(ECmb_YLRDJ, &QComboBox::activated, this, Guarded([this] { EnteredDocumentChosen(); }));
}

void TfrmYF_YPBSDJ::FormShow()
{
    DBGridEh1->Column(cBatch)->SetVisible(ByBatch());
    UMEdtBSDH->clear();
    OpenLines({});
    const bool listed = GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) == u"6"_s;
    LabelYLRDJ->setVisible(listed);
    ECmb_YLRDJ->setVisible(listed);
    if (listed) {
        // These are the same conditions as in LoadDocument, so a number listed here can be loaded
        // as long as the document is still entered.
        Query entered(u"SELECT CKDH00 FROM YF_YPCKD0 WHERE YFBMBH=:YFBMBH AND CKZT00='0' AND CKLXBH='04'"
                      u" ORDER BY  CKDH00"_sql);
        entered.ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
        FillComboFromRows(ECmb_YLRDJ, entered, u"CKDH00"_s, u"CKDH00"_s);
    }
    SetMode(0);
}

// Any value other than "N" means working by batch; a parameter that is not set falls back to "N".
bool TfrmYF_YPBSDJ::ByBatch() const
{
    return GetSysParam(u"YF_SFDLSJGL"_s, u"N"_s) != u"N"_s;
}

// GridKey opens the lookup named here and ApplyChosenDrug reads its chosen row. Both must ask this
// method, or the drug would be taken from a lookup that was not opened.
TInputEditBDE* TfrmYF_YPBSDJ::ServingLookup() const
{
    return ByBatch() ? IEdtYPMC1 : IEdtYPMC;
}

// Printing depends on the lines open at the moment of the call, so the mode has to be set again
// after lines are opened or emptied.
void TfrmYF_YPBSDJ::ShowMode(int mode)
{
    const bool browse = mode == 0;
    TBtnPrint->setEnabled(browse && QueryYPBSMX->Active() && !QueryYPBSMX->IsEmpty());
    ECmb_YLRDJ->setEnabled(browse);
}

QString TfrmYF_YPBSDJ::EntryHint(int mode) const
{
    return mode == 1 ? u"增加     F5切换药品单位"_s : u"修改     F5切换药品单位切换"_s;
}

void TfrmYF_YPBSDJ::CalcLine()
{
    // The amount is the given price times the line's own quantity, with no unit conversion,
    // because loss lines hold prices per the unit they are entered in.
    CalcLineAmounts(u"C_CKJE"_s, [this](const QString& price) { return Amount(price, LineText(u"CKSL00"_s)); });
}

void TfrmYF_YPBSDJ::TBtnAddClick()
{
    // A loss has no receiver to choose, so there is no header control to pass; TBtnSaveClick fills
    // in the fixed loss receiver.
    BeginNewDocument(nullptr);
}

void TfrmYF_YPBSDJ::TBtnEditClick()
{
    // With document 100 loaded and 101 typed but not confirmed by Enter, editing is refused;
    // otherwise the lines of 100 would be changed under the number 101. The second test catches
    // the case where both numbers are empty.
    if (UMEdtBSDH->text().trimmed() != loadedNo_ || loadedNo_.isEmpty()) {
        RefuseNumber(u"该报损单不存在！"_s);
        return;
    }
    if (!QueryYPBSMX->Active() || QueryYPBSMX->IsEmpty())
        return;
    SetMode(2);
    EditLine();
}

void TfrmYF_YPBSDJ::EnteredDocumentChosen()
{
    // This fills in the number without loading it. Enter in the number field loads it, and until
    // then editing is refused unless it is the number already loaded.
    if (mode_ == 0)
        UMEdtBSDH->setText(ECmb_YLRDJ->CurrentValue());
}

void TfrmYF_YPBSDJ::LoadDocument()
{
    const QString number = TypedNumber(u"YF_YPCKDH"_s);
    // The query tests existence and its columns are not read. A document of another pharmacy, type
    // or state is reported as not existing.
    Query head(u"SELECT C.CKLXBH,C.CKBMBH FROM YF_YPCKD0 C WHERE  C.CKZT00='0' AND C.YFBMBH=:YFBMBH"
               u" AND C.CKDH00=:CKDH00 AND C.CKLXBH='04'"_sql);
    head.ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    head.ParamByName(u"CKDH00"_s).SetAsString(number);
    head.Open();
    if (head.IsEmpty()) {
        OpenLines({});
        ShowMsg(u"该报损单不存在！"_s);
        SetMode(0);
        return;
    }
    loadedNo_ = number;
    OpenLines(number);
    SetMode(0);
}

void TfrmYF_YPBSDJ::ApplyChosenDrug()
{
    TInputEditBDE* lookup = ServingLookup();
    // Pairs a line field with the position of its value in the lookup's chosen row, so the numbers
    // must follow the column order of the lookups this form creates.
    TakenFields taken {{u"YPMC00", 14}, {u"YPGG00", 1}, {u"YPNM00", 5}, {u"CKDW00", 6}, {u"ZHL000", 7}, {u"GJDJ00", 11},
        {u"LSDJ00", 8}};
    if (lookup == IEdtYPMC1)
        taken += {{u"SCPH00", 4}, {u"YKRKPC", 15}};
    TakeDrugChoice(lookup, 7, taken);
}

void TfrmYF_YPBSDJ::SwitchLineUnit()
{
    if (mode_ == 0 || !QueryYPBSMX->Active() || QueryYPBSMX->IsEmpty())
        return;
    // Takes the shown reason into the line first, so that it is not left pending in the box while
    // the line's unit changes.
    if (CmbBSYY->isVisible())
        ReasonListLeft();
    SwitchToNextUnit(u"CKDW00"_s, StoreUnitKindCounter(), true);
}

void TfrmYF_YPBSDJ::GridEnter()
{
    // Pairs a column with the one Enter leads to: from the name straight to the quantity, and from
    // the quantity to no further column, written as -1.
    EnterAfterCalc({}, {{cName, cQty}, {cQty, -1}});
}

void TfrmYF_YPBSDJ::OpenReasonList()
{
    if (mode_ == 0 || !QueryYPBSMX->Active() || QueryYPBSMX->IsEmpty())
        return;
    // A line holding 破损 gives index 2. Blank or unknown text gives -1, and the box then keeps its
    // previous selection, which is written into the line on leaving.
    const int at = int(kReasons.indexOf(QueryYPBSMX->FieldByName(u"BZ0000"_s).AsString().trimmed()));
    if (at >= 0)
        CmbBSYY->setCurrentIndex(at);
    DBGridEh1->PlaceOverCurrentCell(CmbBSYY);
    CmbBSYY->show();
    CmbBSYY->setFocus();
    CmbBSYY->showPopup();
}

void TfrmYF_YPBSDJ::ReasonListLeft()
{
    if (!CmbBSYY->isVisible())
        return;
    // Hidden before the line is written: hiding moves the focus away, and the FocusOut this causes
    // leads back here, where the visibility check ends the second call.
    CmbBSYY->hide();
    if (!QueryYPBSMX->Active() || QueryYPBSMX->IsEmpty())
        return;
    EditLine();
    QueryYPBSMX->FieldByName(u"BZ0000"_s).SetAsString(CmbBSYY->currentText());
}

void TfrmYF_YPBSDJ::ReasonChosenByEnter()
{
    // The call from the drop-down view is queued, so the box may already have been left when it
    // runs; the selection in the grid then stays where it is.
    if (!CmbBSYY->isVisible())
        return;
    ReasonListLeft();
    SelectColumn(cReason);
}

bool TfrmYF_YPBSDJ::CheckDocument()
{
    // Posts the line being edited so that the check sees its last values among the rows.
    if (QueryYPBSMX->GetState() != Query::State::Browse)
        QueryYPBSMX->Post();
    const TLineRefusal refused = CheckLossLines(*QueryYPBSMX, GetSysParam(u"YF_SFDLSJGL"_s, u"N"_s));
    return !refused.Refused() || RefuseAt(refused.Message, refused.Row, refused.Field);
}

void TfrmYF_YPBSDJ::TBtnSaveClick()
{
    if (mode_ == 0)
        return;
    // The reason box may still be open; its text has to be in the line before the lines are
    // checked and stored.
    ReasonListLeft();
    if (!ReadyToSave())
        return;
    TEnteredStockOut doc;
    // An empty number stands for a new document, while a change names the loaded one.
    doc.Number = mode_ == 2 ? loadedNo_ : QString();
    doc.Receiver = QString::number(kLossReceiver);
    doc.TypeCode = u"04"_s;
    doc.Loss = true;
    const TStockOutOutcome saved = SaveEnteredStockOut(doc, *QueryYPBSMX);
    if (!SaveDone(saved, TStockOutOutcome::NotEntered, ShowWarning))
        return;
    // Read before the mode goes back to 0, since it separates a new document, which may offer
    // printing, from a changed one.
    const bool added = mode_ == 1;
    TakeSavedNumber(saved.Number);
    if (added && GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) == u"5"_s && ConfirmYesNo(u"是否打印?"_s, 3))
        PrintLossReport(saved.Number, false);
    SetMode(0);
    OpenLines(saved.Number);
    // Set once more because the lines have just been reopened and printing is enabled according to
    // them.
    SetMode(0);
}

void TfrmYF_YPBSDJ::TBtnDeleteClick()
{
    if (!ConfirmDeleteLoaded())
        return;
    if (!DeleteDone(DeleteStockOut(loadedNo_), TStockOutOutcome::NotEntered, ShowWarning))
        return;
    ForgetDocument();
    SetMode(0);
}

void TfrmYF_YPBSDJ::TBtnCancelClick()
{
    // Hidden directly and not through ReasonListLeft, so the reason shown in the box is not
    // written into a line whose entry is being cancelled.
    CmbBSYY->hide();
    CancelEntry();
}

void TfrmYF_YPBSDJ::TBtnPrintClick()
{
    if (mode_ != 0 || !QueryYPBSMX->Active() || QueryYPBSMX->IsEmpty())
        return;
    PrintLossReport(UMEdtBSDH->text().trimmed(), false);
}

// Returns true when the key was used up here. In the name column the typed character is handed on,
// so the lookup starts with it.
bool TfrmYF_YPBSDJ::GridKey(const QKeyEvent& key)
{
    const int col = DBGridEh1->Col();
    if (col == cReason && key.key() == Qt::Key_Space) {
        OpenReasonList();
        return true;
    }
    if (col != cName || !OpensLookup(key))
        return false;
    OfferDrugLookup(ServingLookup(), key.text());
    return true;
}

bool TfrmYF_YPBSDJ::eventFilter(QObject* watched, QEvent* event)
{
    // The cast is valid for a FocusOut event alone; for other events the value is a filler that is
    // not used.
    const auto reason
        = event->type() == QEvent::FocusOut ? static_cast<QFocusEvent*>(event)->reason() : Qt::OtherFocusReason;
    // The list dropped down takes the focus into its own view: the reason is not left then.
    if (event->type() == QEvent::FocusOut && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
        && watched == CmbBSYY && !CmbBSYY->view()->isVisible())
        RunGuarded([this] { ReasonListLeft(); });
    // Enter in the dropped-down list picks the reason and returns to the line, once the list has taken the
    // pick (the list keeps that Enter from the box).
    if (event->type() == QEvent::KeyPress && watched == CmbBSYY->view()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            QTimer::singleShot(0, this, Guarded([this] { ReasonChosenByEnter(); }));
    }
    // The event is passed on in all cases, so the box and its list still do their own handling.
    return TDocumentEntryForm::eventFilter(watched, event);
}
