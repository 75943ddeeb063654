/*
 * Dispenses a ward's injection requests from two linked lists: a summary with one row per drug and
 * price, and the patient lines of the drug under the summary cursor. Moving that cursor reloads
 * the lines, and linesKey_ remembers which drug they belong to so that repeated events do not
 * reread them. Deposit quantities are typed into the summary. Dispensing the whole ward or the
 * ticked drugs goes through the same gate (deposits, collector, line statuses) and then hands the
 * work to a run object. Afterwards the slip is printed if wanted, and the lists are reloaded or
 * the window closes.
 */
#include "UnitYF_BQZJFY.h"

#include "DataGrid.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UnitYF_BQZJMX.h"
#include "UnitYF_UserCheck.h"
#include "uDLLDM.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uWardDispensingState.h"
#include "uWardPatientLines.h"
#include "uWardWidgets.h"
#include "uYFPubFunction.h"
#include "ufrmMessage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_BQZJFY = RegisterForm<TfrmYF_BQZJFY>();

constexpr quint32 kValuableDrugColour = 0xABABFE;

} // namespace

TfrmYF_BQZJFY::TfrmYF_BQZJFY(QWidget* parent)
    : TWardRunForm(parent, u"病区针剂发药"_s, u"在\"状态\"栏可进行退回处理,Ctrl+鼠标或Shift+上下方向键多行选择"_s, true)
{
    resize(1100, 680);
    QWidget* c = pnlBaseFormContainer;
    TBtnFY = MakeTextButton(c, u"TBtnFY"_s, u"全区发药(&Q)"_s);
    TBtnMX = MakeTextButton(c, u"TBtnMX"_s, u"明细(&M)"_s);
    TBtnQQFY = MakeTextButton(c, u"TBtnQQFY"_s, u"选择发药(&Z)"_s);
    TBtnPrint = MakeTextButton(c, u"TBtnPrint"_s, u"打印(&P)"_s);
    TBtnExit = MakeTextButton(c, u"TBtnExit"_s, u"退出(&X)"_s);
    TBtnHelp = MakeTextButton(c, u"TBtnHelp"_s, u"帮助(&H)"_s);

    MakeQueries(QueryYPHZXX, u"QueryYPHZXX"_s, QueryZJYMX, u"QueryZJYMX"_s);
    // The deposit is held in the window only: the summary has no update statement.
    DBGridEh2->SetFooterVisible(true);
    DBGridEh2->SetEditable(true);
    TotalCaption(DBGridEh2->AddColumn(u"colYPMC00"_s, u"YPMC00"_s, u"药品名称"_s, 160));
    AddReviewColumns(DBGridEh2,
        {{u"YPGG00"_s, u"规格"_s, 90}, {u"LSDJ00"_s, u"单价"_s, 60}, {u"YPZSL0"_s, u"数量"_s, 50},
            {u"QLDW00"_s, u"单位"_s, 40}});
    SumFooter(DBGridEh2->AddColumn(u"colC_YPJE"_s, u"C_YPJE"_s, u"金额"_s, 70));
    TGridColumn* deposit = DBGridEh2->AddColumn(u"colJCSL00"_s, u"JCSL00"_s, u"寄存数量"_s, 60);
    DBGridEh2->ColumnsChanged();
    // The grid as a whole is editable, so each column except the deposit is locked here. A column
    // added below this loop would not be covered by it.
    for (TGridColumn* column : DBGridEh2->Columns())
        column->ReadOnly = column != deposit;
    // GZDJ00 is tested first: "1", or even empty text, gives the valuable drug colour whatever
    // DXSYBZ holds. With GZDJ00 "0", a DXSYBZ of "0" gets the odd stripe and other values the even
    // one, so the stripes mark drug groups, not alternate rows.
    DBGridEh2->AddRowColorRule([](Query& q, int record) -> std::optional<quint32> {
        if (q.AsStringAt(record, q.FieldIndex(u"GZDJ00"_s)).trimmed() != u"0"_s)
            return kValuableDrugColour;
        return q.AsStringAt(record, q.FieldIndex(u"DXSYBZ"_s)) == u"0"_s ? StripeOddColor : StripeEvenColor;
    });

    DBGridEh1->SetTitleSort(TTitleSort::Markers);
    AddPatientLineColumns(DBGridEh1);
    SumFooter(DBGridEh1->AddColumn(u"colC_YPJE"_s, u"C_YPJE"_s, u"金额"_s, 70));
    AddStatusColumn();
    DBGridEh1->ColumnsChanged();
    StripeRows(DBGridEh1);
    LayOut({TBtnFY, TBtnMX, TBtnQQFY, TBtnPrint, TBtnExit, TBtnHelp}, Qt::Vertical);

    connect(TBtnFY, &QToolButton::clicked, this, Guarded([this] { TBtnFYClick(); }));
    connect(TBtnMX, &QToolButton::clicked, this, Guarded([this] { TBtnMXClick(); }));
    connect(DBGridEh2, &QAbstractItemView::doubleClicked, this, Guarded([this] { TBtnMXClick(); }));
    connect(TBtnQQFY, &QToolButton::clicked, this, Guarded([this] { TBtnQQFYClick(); }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    // This also fires when the cursor lands on a row of the same drug; LoadLines then finds its
    // key unchanged and leaves the lines alone.
    connect(QueryYPHZXX, &Query::CurrentChanged, this, Guarded([this] { LoadLines(); }));
    connect(DBGridEh1, &TDataGrid::SortMarkingChanged, this, Guarded([this] { ApplyGridSortToQuery(DBGridEh1); }));
}

void TfrmYF_BQZJFY::FormCreate()
{
    TWardRunForm::FormCreate();
    frmYF_BQZJFY = this;
}

void TfrmYF_BQZJFY::FormShow()
{
    // Only the exact value "N" hides the deposit column. The field stays in the query when hidden
    // and is still read by DepositRows.
    DBGridEh2->ColumnByField(u"JCSL00"_s)->SetVisible(GetSysParam(u"YF_SFZJKSJYGN"_s, u"Y"_s) != u"N"_s);
    DBGridEh2->setFocus();
}

// A detail window destroyed earlier leaves a null QPointer, hence the test in the loop. The ward's
// dispensing state is updated last, once the base class has handled the close.
void TfrmYF_BQZJFY::FormClose(TCloseAction& action)
{
    // The detail windows read this window: they go first.
    for (const QPointer<TfrmYF_BQZJMX>& detail : std::as_const(details_))
        if (detail) {
            detail->ForgetSummary();
            detail->CloseForm();
        }
    details_.clear();
    TWardRunForm::FormClose(action);
    UpdateWardDispensingState(WardId);
}

// details_ keeps its entries until FormClose, including those of destroyed or hidden windows, so
// callers must take the list from here and not from the field.
QList<TfrmYF_BQZJMX*> TfrmYF_BQZJFY::DetailWindows() const
{
    QList<TfrmYF_BQZJMX*> open;
    for (const QPointer<TfrmYF_BQZJMX>& detail : details_)
        if (detail && detail->isVisible())
            open << detail.data();
    return open;
}

// Builds a new run from the window's present ward, order kind and injection flag at each call, so
// no state carries over from one dispensing to the next.
TWardInjectionDispensing TfrmYF_BQZJFY::Run() const
{
    TWardInjectionDispensing run(WardId, WardName, OrderKind, InjectionFlag);
    run.Printer = Printer;
    return run;
}

// Looks at the lines of the current drug, not at the summary. Both dispensing buttons do nothing
// when this is false.
bool TfrmYF_BQZJFY::HasLines() const
{
    return QueryZJYMX->Active() && !QueryZJYMX->IsEmpty();
}

// Price and conversion factor are part of the grouping, so a drug requested at two prices gives
// two rows. JCSL00 starts at 0 on each reload, which discards deposits typed before.
void TfrmYF_BQZJFY::RefreshDrugSummary()
{
    QueryYPHZXX->DisableControls();
    try {
        // The patient's own drugs are never dispensed, so they are not summed.
        ReopenQuery(QueryYPHZXX,
            u"SELECT Y.YPNM00,Y.YPMC00,Y.YPGG00,Y.LSDJ00,SUM(Y.YPZSL0) AS YPZSL0,"
            "Y.QLDW00,Y.BQBMBH,Y.YFBMBH,D.DXSYBZ,X.GZDJ00,cast(0 as numeric) JCSL00,Y.ZHL000,"
            "Y.HZBZ00,SF_YF_EXROUND(Y.LSDJ00*SUM(Y.YPZSL0), :CZFS, :SRWS) C_YPJE "
            "FROM YF_YZYPSQ Y,BM_YD0000 D,YF_YPKCXX X "
            "WHERE Y.BQBMBH=:BQBMBH"
            "  AND Y.YFBMBH=:YFBMBH"
            "  AND Y.CLBZ00 LIKE :CLBZ00"
            "  AND Y.QLZT00 IN ('0','1')"
            "  AND Y.HZBZ00=:HZBZ00"
            "  AND Y.FYBZ00='1'"
            "  AND Y.YPNM00=D.YPNM00"
            "  AND Y.YPNM00=X.YPNM00"
            "  AND Y.YFBMBH=X.YFBMBH"
            "  AND CXBZ00='Z'"
            "  AND nvl(Y.ZBYBZ0,'0')='0' "
            "GROUP BY D.DXSYBZ,X.GZDJ00,D.JXBH00,D.YLBH00,"
            "         Y.YPNM00,Y.YPMC00,Y.YPGG00,"
            "         Y.LSDJ00,Y.QLDW00,Y.BQBMBH,"
            "         Y.YFBMBH,Y.ZHL000,Y.HZBZ00 "
            "order by D.DXSYBZ desc,Y.YPNM00"_sql,
            {{u"BQBMBH"_s, WardId}, {u"YFBMBH"_s, PharmacyDeptNo}, {u"CLBZ00"_s, QString(OrderKind + u"%"_s)},
                {u"HZBZ00"_s, Run().Route().toInt()}, {u"CZFS"_s, int(OrderLineRoundMode)},
                {u"SRWS"_s, int(OrderLineAmountDigits)}});
        // Large infusions go to the ward deposit whole at sites of format "11".
        if (QueryYPHZXX->Active() && GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) == u"11"_s
            && GetSysParam(u"YF_SFZJKSJYGN"_s, u"Y"_s) == u"Y"_s) {
            // Rows with DXSYBZ "1" get their full quantity as deposit, for example YPZSL0 12 gives
            // JCSL00 12; the others keep 0. The values can still be changed in the grid.
            for (QueryYPHZXX->First(); !QueryYPHZXX->Eof(); QueryYPHZXX->Next()) {
                if (QueryYPHZXX->FieldByName(u"DXSYBZ"_s).AsString().trimmed() != u"1"_s)
                    continue;
                QueryYPHZXX->Edit();
                QueryYPHZXX->FieldByName(u"JCSL00"_s).SetAsFloat(QueryYPHZXX->FieldByName(u"YPZSL0"_s).AsFloat());
                QueryYPHZXX->Post();
            }
            QueryYPHZXX->First();
        }
    } catch (...) {
        // Each DisableControls needs its EnableControls, so the failure path restores the grid
        // before passing the exception on.
        QueryYPHZXX->EnableControls();
        throw;
    }
    QueryYPHZXX->EnableControls();
    // The same drug may be current after the reload. Without clearing the key, LoadLines would
    // take the old lines for valid ones.
    linesKey_.clear();
    LoadLines();
}

// Shows the patient lines of the current summary row. An empty or closed summary closes the line
// list too, so no lines of a former drug remain; an unchanged key returns early and keeps statuses
// not yet saved.
void TfrmYF_BQZJFY::LoadLines()
{
    if (!QueryYPHZXX->Active() || QueryYPHZXX->IsEmpty()) {
        QueryZJYMX->Close();
        linesKey_.clear();
        return;
    }
    auto field = [this](const QString& name) { return QueryYPHZXX->FieldByName(name).AsString(); };
    // Drug 1024 with HZBZ00 0 gives "1024|0". The price is left out because the query below
    // selects by drug alone: two price rows of one drug share the same lines.
    const QString key = field(u"YPNM00"_s) + u'|' + field(u"HZBZ00"_s);
    if (key == linesKey_ && QueryZJYMX->Active())
        return;
    // The key is stored before the query opens. If Open fails, the query stays closed and the
    // Active test above lets the next call try again.
    linesKey_ = key;
    QueryZJYMX->Close();
    // Amounts are rounded per line here but per drug in the summary, so the totals can differ.
    // Rounded to the nearest cent, three lines of 1 at 0.333 give 0.99 here and 1.00 there.
    QueryZJYMX->SetSQL(u"SELECT ZYH000,BRXM00,YPQLPC,YPMC00,YPGG00,LSDJ00,YPZSL0,QLDW00,"
                       "cast(CSL000 as varchar2(20))||JLDW00 AS DJL000,PCMC00,"
                       " YFSMMC||YPYFMC||ZJYFMC||XMYFMC as YYFF00,THBZ00,CH0000,"
                       " SF_YF_EXROUND(LSDJ00*YPZSL0, :CZFS, :SRWS) C_YPJE"
                       " FROM YF_YZYPSQ"
                       " WHERE YPNM00=:YPNM00"
                       "  AND BQBMBH=:BQBMBH"
                       "  AND YFBMBH=:YFBMBH"
                       "  AND QLZT00 IN ('0','1') "
                       "  AND HZBZ00=:HZBZ00"
                       "  AND FYBZ00='1'"
                       "  AND CXBZ00='Z'"
                       "  AND nvl(ZBYBZ0,'0')='0'"_sql);
    QueryZJYMX->AddSQL(u"ORDER BY CH0000"_sql);
    QueryZJYMX->ParamByName(u"YPNM00"_s).SetAsString(field(u"YPNM00"_s));
    // Ward and pharmacy come from the summary row, so the lines match what is displayed there.
    QueryZJYMX->ParamByName(u"BQBMBH"_s).SetAsString(field(u"BQBMBH"_s));
    QueryZJYMX->ParamByName(u"YFBMBH"_s).SetAsString(field(u"YFBMBH"_s));
    QueryZJYMX->ParamByName(u"HZBZ00"_s).SetAsString(field(u"HZBZ00"_s));
    QueryZJYMX->ParamByName(u"CZFS"_s).SetValue(int(OrderLineRoundMode));
    QueryZJYMX->ParamByName(u"SRWS"_s).SetValue(int(OrderLineAmountDigits));
    QueryZJYMX->Open();
}

// Forces a new read for the current drug; statuses changed but not yet saved are replaced by those
// in the database.
void TfrmYF_BQZJFY::RereadLines()
{
    linesKey_.clear();
    LoadLines();
}

// Copies the summary rows into plain records that no longer depend on the cursor. Without
// selectedOnly they come in record order, which CheckDepositQuantities needs to turn an index back
// into a record; a closed query gives an empty list.
QList<TDepositRow> TfrmYF_BQZJFY::DepositRows(bool selectedOnly) const
{
    QList<TDepositRow> rows;
    Query* q = QueryYPHZXX;
    if (!q->Active())
        return rows;
    auto row = [q] {
        TDepositRow r;
        r.DrugNo = q->FieldByName(u"YPNM00"_s).AsString();
        r.Name = q->FieldByName(u"YPMC00"_s).AsString();
        r.Size = q->FieldByName(u"YPGG00"_s).AsString();
        r.Unit = q->FieldByName(u"QLDW00"_s).AsString();
        // A missing conversion factor counts as 1, so the quantity is taken as it stands.
        r.Factor = q->FieldByName(u"ZHL000"_s).IsNull() ? 1 : q->FieldByName(u"ZHL000"_s).AsFloat();
        r.Price = q->FieldByName(u"LSDJ00"_s).AsFloat();
        r.Quantity = q->FieldByName(u"YPZSL0"_s).AsFloat();
        r.Deposit = q->FieldByName(u"JCSL00"_s).AsFloat();
        return r;
    };
    // The walk leaves the cursor where it was, so the line list keeps its unsaved statuses.
    const Query::Bookmark here = q->GetBookmark();
    q->DisableControls();
    if (selectedOnly) {
        // Bookmarks that no longer point to a record are passed over.
        for (const Query::Bookmark b : q->SelectedRows())
            if (q->BookmarkValid(b)) {
                q->GotoBookmark(b);
                rows << row();
            }
    } else {
        for (q->First(); !q->Eof(); q->Next())
            rows << row();
    }
    if (q->BookmarkValid(here))
        q->GotoBookmark(here);
    q->EnableControls();
    return rows;
}

// Checks the whole summary, even when only ticked drugs are to be dispensed. TotalDepositQuantity
// stays 0 unless the check passes.
bool TfrmYF_BQZJFY::CheckDepositQuantities()
{
    TotalDepositQuantity = 0;
    if (!QueryYPHZXX->Active())
        return true;
    // A quantity still being edited is posted first, so that the check and the later dispensing
    // see the same value.
    if (QueryYPHZXX->GetState() == Query::State::Edit)
        QueryYPHZXX->Post();
    const TDepositCheck check = TWardInjectionDispensing::CheckDeposits(DepositRows(false));
    if (check.Row >= 0) {
        ShowWarning(check.Message);
        // Row counts from 0 and record numbers from 1: a fault in Row 2 puts the cursor on record
        // 3. A negative Row means no fault was found.
        QueryYPHZXX->SetRecNo(check.Row + 1);
        DBGridEh2->SetCol(DBGridEh2->ColumnIndexOfField(u"JCSL00"_s));
        return false;
    }
    TotalDepositQuantity = check.Total;
    return true;
}

// Unless the site parameter is "Y", this succeeds without asking and leaves -1 and an empty name,
// which are passed on as they are.
bool TfrmYF_BQZJFY::IdentifyCollector(int& collectorNo, QString& collectorName) const
{
    collectorNo = -1;
    collectorName.clear();
    if (GetSysParam(u"YF_BQLYYZ"_s, u"N"_s) != u"Y"_s)
        return true;
    return VerifyStaffIdentity(u"身份验证"_s, u"领药人"_s, QString::number(WardId), collectorNo, collectorName);
}

// Returns the slip number, or empty text when the deposits could not be written, a deposit exceeds
// the dispensed quantity, or no slip was made. A slip can come with a message too, so callers must
// look at both. Exceptions other than TDepositWriteError go to the caller.
QString TfrmYF_BQZJFY::DispenseDrugs(const QString& drugList, bool selectedOnly, int collectorNo, QString& message)
{
    TSummaryDispensing done;
    try {
        done = Run().Dispense(drugList, 0, DepositRows(selectedOnly), collectorNo);
    } catch (const TDepositWriteError& e) {
        ShowErrorDetail(u"插入寄存表时出错."_s, QString::fromStdString(e.what()));
        return {};
    }
    if (!done.DepositAboveDispensed.isEmpty()) {
        ShowWarning(u"寄存数量大于发药数量,请重新输入!"_s);
        if (QueryYPHZXX->Locate(u"YPNM00"_s, {done.DepositAboveDispensed}))
            DBGridEh2->SetCol(DBGridEh2->ColumnIndexOfField(u"JCSL00"_s));
        return {};
    }
    message = done.Message;
    if (!message.isEmpty())
        ShowWarning(message);
    if (done.SlipNo.isEmpty())
        return {};
    ShowInfo(u"发药成功!"_s);
    return done.SlipNo;
}

// The order matters because each step runs only if the one before succeeded: a wrong deposit asks
// for no identity, and a refused identity leaves the line statuses unsaved.
bool TfrmYF_BQZJFY::ReadyToDispense(int& collectorNo, QString& collectorName)
{
    return CheckDepositQuantities() && IdentifyCollector(collectorNo, collectorName) && SaveLineStatuses();
}

void TfrmYF_BQZJFY::TBtnFYClick()
{
    if (!HasLines())
        return;
    DBGridEh2->SetCol(DBGridEh2->ColumnIndexOfField(u"YPZSL0"_s));
    int collectorNo = -1;
    QString collectorName;
    if (!ReadyToDispense(collectorNo, collectorName))
        return;
    // The window is closed only after the try block, when neither the slip nor the error handling
    // needs it any more.
    bool closeNow = false;
    try {
        QString message;
        const QString slip = DispenseDrugs({}, false, collectorNo, message);
        if (slip.isEmpty())
            return;
        // The injection flag "Y" gives kind "0" here and in the selected run, but otherwise this
        // run passes "1" where the selected run passes "3".
        const QString kind = InjectionFlag == u"Y"_s ? u"0"_s : u"1"_s;
        const QString mode = PrintModeText();
        const bool printed = AskPrint();
        if (printed) {
            if (GetSysParam(u"YF_BQZJFYDRZXQQXZDY"_s, u"N"_s) == u"Y"_s)
                Printer.RequisitionSlip(
                    {slip, WardName, collectorName, u"0"_s, QString(), OrderKind, mode, u"0"_s, u"1"_s});
            Printer.SummaryRequisition({slip, WardName, OrderKind, collectorName, kind, mode, u"0"_s});
        }
        // No message means nothing was reported back, so the lists are closed and the window goes.
        // With a message the window stays and reloads to show what is still open.
        if (message.isEmpty()) {
            QueryZJYMX->Close();
            QueryYPHZXX->Close();
            closeNow = true;
        } else {
            if (printed)
                Printer.UndispensedText(message, WardName);
            RefreshDrugSummary();
        }
    } catch (const std::exception& e) {
        ShowRunError(e);
    }
    if (closeNow)
        CloseForm();
}

void TfrmYF_BQZJFY::TBtnQQFYClick()
{
    if (!HasLines())
        return;
    QString drugs;
    JoinSelectedRowValues(DBGridEh2, u"YPNM00"_s, u"*"_s, drugs);
    // This test must stay: an empty list is what TBtnFYClick passes to dispense the whole ward.
    if (drugs.isEmpty()) {
        ShowInfo(u"请先选择需要发药的药品,再做选择发药操作."_s);
        return;
    }
    int collectorNo = -1;
    QString collectorName;
    if (!ReadyToDispense(collectorNo, collectorName))
        return;
    try {
        QString message;
        // Passing true limits the deposit rows to the same ticked rows the drug list was built
        // from.
        const QString slip = DispenseDrugs(drugs, true, collectorNo, message);
        if (slip.isEmpty())
            return;
        if (AskPrint())
            Printer.SummaryRequisition({slip, WardName, OrderKind, collectorName,
                InjectionFlag == u"Y"_s ? u"0"_s : u"3"_s, PrintModeText(), u"0"_s});
        // The window stays open after a selected run, even if nothing is left. The reload also
        // resets the deposits typed for drugs that were not ticked.
        RefreshDrugSummary();
    } catch (const std::exception& e) {
        ShowRunError(e);
    }
}

void TfrmYF_BQZJFY::TBtnPrintClick()
{
    if (!AskPrint())
        return;
    // Prints without dispensing, so there is no slip yet: the ward number takes the slip's place,
    // and kind "2" replaces "0" for the injection flag "Y".
    Printer.SummaryRequisition({QString::number(WardId), WardName, OrderKind, QString(),
        InjectionFlag == u"Y"_s ? u"2"_s : u"3"_s, PrintModeText(), u"0"_s});
}

void TfrmYF_BQZJFY::TBtnMXClick()
{
    auto* detail = CreateForm<TfrmYF_BQZJMX>();
    // Listed before it is opened, so FormClose can reach it whatever happens next. If opening
    // fails, the entry stays but DetailWindows passes over it once the window is hidden or gone.
    details_ << detail;
    try {
        detail->Printer = Printer;
        detail->Open(this);
        detail->show();
    } catch (const DbError& e) {
        // Not told, as before; the half-made window goes.
        detail->CloseForm();
        // A lost connection is passed on to the guard around the click handler; other database
        // errors end here.
        if (IsConnectionLost(e))
            throw;
    }
}
