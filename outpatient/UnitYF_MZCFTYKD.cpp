/*
 * Orders returns against outpatient prescriptions and withdraws returns still waiting. One list
 * holds both kinds, and ListRowChanged tells them apart by the sign of CFZJE0 to decide which
 * buttons work. OrderReturn and ReturnAll both end in PlaceOrder, which checks the quantities in
 * BCCXSL, the dates, the reason and the signers before SubmitReturnOrder gets the order. The
 * reason in edtTHYY is typed or chosen in a lookup laid over that field. After a placed order or
 * an answered withdrawal the list is reloaded, so that lines and buttons follow the stored state.
 */
#include "UnitYF_MZCFTYKD.h"

#include "DataGrid.h"
#include "Database.h"
#include "ExpandComboBox.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "Timer.h"
#include "UnitYF_UserCheck.h"
#include "uDLLDM.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uICKManager.h"
#include "uModuleGlobals.h"
#include "uPricingShared.h"
#include "uPubFunction.h"
#include "uYFPubFunction.h"
#include "ufrmMessage.h"

#include <QDate>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The constant exists for its initialiser: RegisterForm runs during static initialisation, without
// a call from elsewhere in this unit.
const bool registeredTfrmYF_MZCFTYKD = RegisterForm<TfrmYF_MZCFTYKD>();

// Text in the same yyyyMMdd form as FYRQ00, so comparing the strings compares the dates:
// "20240531" sorts before "20240601".
QString Today()
{
    return QDate::currentDate().toString(u"yyyyMMdd"_s);
}

} // namespace

TfrmYF_MZCFTYKD::TfrmYF_MZCFTYKD(QWidget* parent)
    : TfrmYF_MZCFTYBase(parent)
{
    setWindowTitle(u"门诊处方退药"_s);
    TBtnAdd = NewToolButton(pnlToolbar, u"TBtnAdd"_s, u"退药(&K)"_s);
    TbtnBackAll = NewToolButton(pnlToolbar, u"TbtnBackAll"_s, u"全部退药(&A)"_s);
    TbtnRollBack = NewToolButton(pnlToolbar, u"TbtnRollBack"_s, u"撤销(&R)"_s);
    AddToolButton(TBtnAdd);
    AddToolButton(TbtnBackAll);
    AddToolButton(TbtnRollBack);

    ECmbFYR = new TExpandComboBox(pnlLookup, u"ECmbFYR"_s);
    edtTHYY = Named<QLineEdit>(u"edtTHYY"_s, pnlLookup);
    edtTHYY->setMinimumWidth(160);
    IEdt_THYY = new TInputEditBDE(pnlLookup, u"IEdt_THYY"_s);
    IEdt_THYY->QueryOption.TableName = u"BM_TYZD00"_s;
    IEdt_THYY->QueryOption.FieldList = {u"MC0000"_s, u"名称"_s, u"160"_s, u"是"_s, u"WBSM00"_s, u"五笔首码"_s, u"70"_s,
        u"是"_s, u"PYSM00"_s, u"拼音首码"_s, u"70"_s, u"是"_s};
    // Matches FieldList, whose twelve entries are three groups of four: field, caption, width and
    // a flag. A column added there needs this number raised too.
    IEdt_THYY->QueryOption.FieldNumber = 3;
    IEdt_THYY->QueryOption.RecordNumber = 30;
    IEdt_THYY->QueryOption.FilterStr = u"ZDMC00 = '退回原因'"_sql;
    IEdt_THYY->QueryOption.InputFieldBM = u"NBBH00"_s;
    IEdt_THYY->QueryOption.InputFieldMC = u"MC0000"_s;
    IEdt_THYY->QueryOption.InputFieldPYM = u"PYSM00"_s;
    IEdt_THYY->QueryOption.InputFieldWBM = u"WBSM00"_s;
    IEdt_THYY->SetInputFieldIndex(TInputEditBDE::svPYM);
    // Stays hidden and out of AddLookupWidget's layout; eventFilter places it over edtTHYY when
    // Space is pressed there.
    IEdt_THYY->setVisible(false);
    StartDate = MakeDateEdit(pnlLookup, u"StartDate"_s);
    EndDate = MakeDateEdit(pnlLookup, u"EndDate"_s);
    AddLookupWidget(ECmbFYR, u"退药人"_s);
    AddLookupWidget(edtTHYY, u"退回原因"_s);
    AddLookupWidget(StartDate, u"日期："_s);
    AddLookupWidget(EndDate, u"--"_s);

    colBCCXSL->SetCaption(u"退药数量"_s);
    // The stored line amount is shown here; the calculated one stays out of sight.
    colAmount->SetFieldName(u"HJJE00"_s);
    TGridColumn* actual = DBGridEh1->AddColumn(u"col1SJSL00"_s, u"SJSL00"_s, u"实际数量"_s, 60);
    actual->ReadOnly = true;
    // Placed directly after YPZSL0 because FormShow shows just one of the two columns, so either
    // appears in the same spot.
    actual->SetIndex(DBGridEh1->ColumnByField(u"YPZSL0"_s)->Index() + 1);
    actual->SetVisible(false);
    // Charged prescriptions not yet dispensed stand out in yellow.
    DBGridEh2->AddRowColorRule([](Query& q, int record) -> std::optional<quint32> {
        const int field = q.FieldIndex(u"CFZT00"_s);
        if (field >= 0 && q.AsStringAt(record, field) == u"1"_s)
            return 0x00FFFF;
        return std::nullopt;
    });

    HandTypedTextToForm(DBGridEh1, u"BCCXSL"_s, [this](const QString& t) { QueryCFMXBCCXSLSetText(t); });
    Timer1 = new TTimer(this, u"Timer1"_s);
    Timer1->OnTimer = [this] { RunGuarded([this] { TimerTick(); }); };

    connect(TBtnAdd, &QToolButton::clicked, this, Guarded([this] { OrderReturn(); }));
    connect(TbtnBackAll, &QToolButton::clicked, this, Guarded([this] { ReturnAll(); }));
    connect(TbtnRollBack, &QToolButton::clicked, this, Guarded([this] { WithdrawReturn(); }));
    edtTHYY->installEventFilter(this);
    IEdt_THYY->installEventFilter(this);
}

void TfrmYF_MZCFTYKD::FormCreate()
{
    TfrmYF_MZCFTYBase::FormCreate();
    // Read after the base FormCreate and before FormShow changes the button. isHidden tells an
    // explicit hide apart from a window that is merely not shown yet, which isVisible would not.
    rollBackAllowed_ = !TbtnRollBack->isHidden();
    const QString interval = GetSysParam(u"YF_JZRQGXLXSJ"_s, u"0"_s).trimmed();
    static const QRegularExpression digits(u"^[0-9]+$"_s);
    if (digits.match(interval).hasMatch() && interval.toLongLong() > 0) {
        // The parameter is in seconds and the timer in milliseconds, with one day as the upper
        // limit: "30" gives 30000, "100000" gives 86400000. Text that is not all digits, or zero,
        // leaves the timer untouched.
        Timer1->SetInterval(int(qMin<qint64>(interval.toLongLong() * 1000, 24 * 3600 * 1000)));
        Timer1->SetEnabled(true);
    }
}

void TfrmYF_MZCFTYKD::FormShow()
{
    TfrmYF_MZCFTYBase::FormShow();
    StartDate->setDate(QDate::currentDate());
    EndDate->setDate(QDate::currentDate());
    ShowOrderControls(ECmbFYR, TBtnAdd);
    // The switch only hides: a button the control rights hid stays hidden.
    TbtnRollBack->setVisible(rollBackAllowed_ && GetSysParam(u"YF_TYSFFCKDYSH"_s, u"N"_s) == u"Y"_s);
    const bool actualQuantity = GetSysParam(u"YS_ZSDSYSFJY"_s, u"N"_s) == u"Y"_s;
    DBGridEh1->ColumnByField(u"SJSL00"_s)->SetVisible(actualQuantity);
    DBGridEh1->ColumnByField(u"YPZSL0"_s)->SetVisible(!actualQuantity);
    // Run last to set the buttons for the current row, or to disable them when the list is empty.
    ListRowChanged();
}

void TfrmYF_MZCFTYKD::TimerTick()
{
    // Keeps the range open to today when the window stays up past midnight. An end date picked by
    // hand is also moved to today at the next tick; the start date is left alone.
    if (EndDate->date() != QDate::currentDate())
        EndDate->setDate(QDate::currentDate());
}

void TfrmYF_MZCFTYKD::OpenPrescriptionList(const QString& key, int mode)
{
    Sql sql
        = ReturnListSql(u",c.THYY00,(SELECT BRBLH0 FROM SF_BRXXB0 WHERE BRID00=C.BRID00 LIMIT 1) BRBLH0,C.WGCFBZ "_sql);
    sql += KeyCondition(mode);
    // A row qualifies by its charge date, its dispensing date or, for a waiting return (negative
    // amount, state '0'), its entry date. The outer brackets keep the ORs from bypassing the
    // pharmacy and key conditions before them.
    sql += u" AND ((C.JZRQ00 between :D1 and :D2) "
           "  OR (C.FYRQ00 between :D1 and :D2) "
           " or (C.SRRQ00 between :D1 and :D2 and C.CFZJE0<0 and C.CFZT00='0') )  "_sql;
    // Opens two brackets that the text below closes. The inner one ties the EXISTS tests to source
    // prescriptions only; waiting returns join through the OR after it.
    sql += GetSysParam(u"YF_TYSFXSJZCF"_s, u"0"_s) == u"1"_s ? u" AND ((C.CFZT00 IN ('1','2')"_sql
                                                             : u" AND ((C.CFZT00 IN ('2')"_sql;
    // A source with a return waiting for review is not offered again, however it was looked up.
    sql += u" AND EXISTS(SELECT 1 FROM YF_MZCFMX X "
           "     WHERE X.CFLSH0=C.CFLSH0 AND X.SFZBY0='N'"
           "       AND X.YPZSL0>X.ZCXSL0)"
           " AND NOT EXISTS (SELECT 1 FROM YF_MZCF00 D WHERE C.CFLSH0=D.BCCFH0 AND D.CFZJE0<0 AND D.CFZT00='0'))"
           " OR (C.CFZT00 IN ('0') AND C.BCCFH0 IS NOT NULL))"
           " ORDER BY C.FYRQ00||C.FYSJ00 DESC"_sql;
    OpenList(sql,
        {{u"YFBMBH"_s, PharmacyDeptNo}, {u"LOOKUPKEY"_s, key}, {u"D1"_s, StartDate->date().toString(u"yyyyMMdd"_s)},
            {u"D2"_s, EndDate->date().toString(u"yyyyMMdd"_s)}},
        mode, true);
}

// SYSL00 is what can still come back: 10 dispensed, 3 returned and JYSL00 null gives 7. With the
// parameter at 'N', BCCXSL starts at that remainder unless CXBZ00 is '-'; otherwise the stored
// value is shown. PlaceOrder reads these aliases by name. Fully returned lines drop out, while
// negative ones stay so that a waiting return shows its lines.
Sql TfrmYF_MZCFTYKD::LineSql() const
{
    return u"select CFLSH0,YPMC00,YPGG00,LSDJ00,YPZSL0,CFDW00,"
           "to_char(CSL000,'fm999999990.0999')::varchar2||JLDW00 AS DJL000,PCMC00,"
           "TRIM(X.YFSMMC)::varchar2||TRIM(X.YPYFMC)::varchar2||TRIM(X.XMYFMC)::varchar2||"
           "TRIM((select '('||p.PSMC00||')' from BM_PS0000 P where p.PSID00=x.PSLBID))::varchar2 as YYFF00,"
           "YYSJ00||YYSJDW AS YYTS00,ZB0000,CFID00,ZFBL00,"
           "YPZSL0-ZCXSL0-nvl(JYSL00,0) SYSL00,"
           "decode(SF_ZY_GET_XTCS00('YF_MZTYSFXSKDAN','Y'),'N',"
           "decode(CXBZ00,'-',BCCXSL,YPZSL0-ZCXSL0-nvl(JYSL00,0)),BCCXSL) BCCXSL,"
           "YPZSL0-nvl(JYSL00,0) SJSL00,HJJE00,"
           "SF_YF_EXROUND(round(LSDJ00*YPZSL0*ZFBL00, 4), :CZFS, :SRWS) C_YPJE "
           "from YF_MZCFMX X where CFLSH0=:CFLSH0 AND SFZBY0='N' AND (YPZSL0>ZCXSL0 OR YPZSL0<0) "
           "order by ZB0000, CFID00"_sql;
}

void TfrmYF_MZCFTYKD::ListRowChanged()
{
    TfrmYF_MZCFTYBase::ListRowChanged();
    const bool rows = HasRows();
    // Zero counts as a source; only a negative amount marks a return, the one kind that can be
    // withdrawn. HasRows is tested first so that no field is read from an empty list.
    const bool source = rows && QueryMZCF->FieldByName(u"CFZJE0"_s).AsFloat() >= 0;
    TbtnRollBack->setEnabled(rows && !source);
    // A prescription shared with another pharmacy goes back there, whole or in part.
    const bool here = source && Current(u"WGCFBZ"_s) != u"3"_s;
    TbtnBackAll->setEnabled(here);
    TBtnAdd->setEnabled(here);
}

void TfrmYF_MZCFTYKD::ListRowShown()
{
    edtTHYY->setText(Current(u"THYY00"_s));
}

void TfrmYF_MZCFTYKD::F2Pressed()
{
    if (TBtnReadCard->isVisibleTo(this))
        ReadCardClick();
}

void TfrmYF_MZCFTYKD::F3Pressed()
{
    // Only what the button offers: a hidden or disabled order button orders nothing.
    if (TBtnAdd->isVisibleTo(this) && TBtnAdd->isEnabled())
        OrderReturn();
}

// Takes the lookup's text only when a record was really chosen (ResultValues filled); typed text
// without a choice is dropped and focus goes back to edtTHYY. The text is copied first because
// clear empties it, and ResultValues is emptied so that an old choice cannot count next time.
void TfrmYF_MZCFTYKD::ReasonLookupLeft()
{
    const QString chosen = IEdt_THYY->text().trimmed();
    if (!IEdt_THYY->ResultValues.isEmpty() && !chosen.isEmpty()) {
        edtTHYY->setText(chosen);
        IEdt_THYY->setVisible(false);
        IEdt_THYY->clear();
    } else {
        IEdt_THYY->clear();
        IEdt_THYY->setVisible(false);
        edtTHYY->setFocus();
    }
    IEdt_THYY->ResultValues.clear();
}

bool TfrmYF_MZCFTYKD::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == edtTHYY && key->key() == Qt::Key_Space) {
            IEdt_THYY->setGeometry(edtTHYY->geometry());
            IEdt_THYY->setVisible(true);
            IEdt_THYY->raise();
            IEdt_THYY->setText(u" "_s);
            IEdt_THYY->setFocus();
            return true;
        }
        // Space on a non-blank text ends the lookup: moving the focus to the grid raises the
        // FocusOut handled below, which takes over the reason. The blank set at opening does not
        // count, as it is trimmed away.
        if (watched == IEdt_THYY && key->key() == Qt::Key_Space && !IEdt_THYY->text().trimmed().isEmpty()) {
            DBGridEh1->setFocus();
            FocusReturnQuantity();
            return true;
        }
    }
    // The visibility test keeps ReasonLookupLeft from running again for a lookup it has already
    // hidden.
    if (watched == IEdt_THYY && event->type() == QEvent::FocusOut && IEdt_THYY->isVisible())
        RunGuarded([this] { ReasonLookupLeft(); });
    return TfrmYF_MZCFTYBase::eventFilter(watched, event);
}

void TfrmYF_MZCFTYKD::ReturnAll()
{
    if (AskYesNo(u"是否全部退药，请确认！"_s, 3) == MsgResult::No)
        return;
    if (!HasLines())
        return;
    // Has to precede PlaceOrder, which reads the quantities back from these lines and checks them
    // like typed ones.
    ReturnWholeRemainders(*QueryCFMX);
    // The whole prescription comes back, also a shared-pharmacy one.
    if (IEdt_THYY->hasFocus())
        ReasonLookupLeft();
    if (HasRows())
        PlaceOrder();
}

void TfrmYF_MZCFTYKD::OrderReturn()
{
    if (IEdt_THYY->hasFocus()) {
        pnlToolbar->setFocus();
        // Moving the focus normally runs ReasonLookupLeft through the event filter and hides the
        // lookup; this call covers the case where it is still showing.
        if (IEdt_THYY->isVisible())
            ReasonLookupLeft();
    }
    if (!HasRows())
        return;
    PlaceOrder();
}

// Whole days by the database's date, not the workstation's; a prescription dispensed today gives
// 0.
int TfrmYF_MZCFTYKD::DaysSinceDispensing() const
{
    return QueryFirstValueByParam(
        u"SELECT trunc(cast(sysdate() as date) - cast(TO_DATE(:FYRQ00,'YYYYMMDD') as date)) TS0000 FROM DUAL"_sql,
        u"FYRQ00"_s, Current(u"FYRQ00"_s))
        .toInt();
}

// Answers true only once the order is submitted. The checks run from quantities to dates, reason
// and signers, and each refusal returns before SubmitReturnOrder, leaving the list unreloaded.
bool TfrmYF_MZCFTYKD::PlaceOrder()
{
    const QString site = GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s);
    int returner = 0;
    if (site == u"21"_s) {
        QString name;
        if (!VerifyStaffIdentity(u"身份验证"_s, u"退药人"_s, QString::number(PharmacyDeptNo), returner, name))
            return false;
    }
    DBGridEh1->setFocus();
    FocusReturnQuantity();
    if (LookupFlag() == 1 && HealthCardOrderNo.isEmpty() && !CardMatchesRow())
        return false;

    // Every quantity check runs on the lines as entered, before anything is written.
    if (!HasLines())
        return false;
    double total = 0;
    bool negative = false;
    // Stops the grid from following the cursor through the loop. Each way out of the loop has to
    // call EnableControls, the early refusal included.
    QueryCFMX->DisableControls();
    for (QueryCFMX->First(); !QueryCFMX->Eof(); QueryCFMX->Next()) {
        const double quantity = QueryCFMX->FieldByName(u"BCCXSL"_s).AsFloat();
        // Only positive lines are held to the remainder, and 0.0001 absorbs rounding: with 7 left,
        // 7.00005 passes and 7.1 is refused.
        if (QueryCFMX->FieldByName(u"YPZSL0"_s).AsFloat() > 0
            && quantity > QueryCFMX->FieldByName(u"SYSL00"_s).AsFloat() + 0.0001) {
            QueryCFMX->EnableControls();
            ShowWarning(u"冲销数量大于剩余数量,请重新输入!"_s);
            DBGridEh1->setFocus();
            FocusReturnQuantity();
            return false;
        }
        negative = negative || quantity < 0;
        total += quantity;
        // Every shown line's quantity is written, also one shown pre-filled and never touched.
        QueryCFMX->Edit();
        QueryCFMX->FieldByName(u"BCCXSL"_s).SetAsFloat(quantity);
        QueryCFMX->Post();
    }
    QueryCFMX->First();
    QueryCFMX->EnableControls();
    // Tested before the total, since lines of -2 and 2 would add up to 0 and be reported as no
    // quantity at all.
    if (negative) {
        ShowMsg(u"请输入大于0的退药数量"_s);
        DBGridEh1->setFocus();
        FocusReturnQuantity();
        return false;
    }
    const QString state = Current(u"CFZT00"_s);
    // A charged prescription not yet handed out may come back without quantities: all of it does.
    const bool undispensedRefund = state == u"1"_s && GetSysParam(u"YF_TYSFXSJZCF"_s, u"0"_s) == u"1"_s;
    if (!undispensedRefund && qAbs(total) < 0.0001 && Current(u"BCCFH0"_s).isEmpty()) {
        ShowMsg(u"请输入冲销数量!"_s);
        DBGridEh1->setFocus();
        FocusReturnQuantity();
        return false;
    }

    if (Current(u"FYRQ00"_s) < Today() && state == u"2"_s
        && !ConfirmYesNo(u"所选择的处方非当日发药处方，请问是否继续退药申请?"_s, 3))
        return false;
    if (GetSysParam(u"YF_YBBRSFYXTY"_s, u"Y"_s) == u"M"_s) {
        const QString charged = Current(u"JZRQ00"_s);
        // Charge date "20240531" gives "202405", so from June on a patient of fee category "3" is
        // refused. An empty charge date matches no month and is refused for that category as well.
        const QString month = charged.isEmpty() ? QString() : charged.mid(0, 4) + charged.mid(4, 2);
        const QString feeCategory = QueryFirstValueByParam(
            u"SELECT FBBH00 FROM SF_BRXXB0 WHERE GHH000 = :GHH000"_sql, u"GHH000"_s, Current(u"GHH000"_s));
        if (QDate::currentDate().toString(u"yyyyMM"_s) != month && feeCategory == u"3"_s) {
            ShowMsg(u"非本月记账的医保病人不允许退药！"_s);
            return false;
        }
    }
    if (GetSysParam(u"YF_TYSFXSJZCF"_s, u"0"_s) == u"1"_s && state == u"1"_s
        && !AskConfirm(u"患者"_s + Current(u"BRXM00"_s) + u",处方号"_s + Current(u"CFLSH0"_s) + u"【金额"_s
                + Current(u"CFZJE0"_s) + u"元】属于未发药处方，请问是否继续退费申请?"_s,
            u"提示"_s))
        return false;
    if (GetSysParam(u"YF_MZCFTYSFXZTS"_s, u"N"_s) == u"Y"_s) {
        const int days = DaysSinceDispensing();
        // The limit itself is still allowed: with 3, a prescription dispensed three days ago
        // passes and one of four days is refused.
        if (GetSysParam(u"YF_MZCFTYXZTS"_s, u"3"_s).trimmed().toInt() < days) {
            ShowMsg(u"发药日期距今超过"_s + QString::number(days) + u"天,无法退药!"_s);
            return false;
        }
    }
    const QString reason = edtTHYY->text().trimmed();
    if (reason.isEmpty()) {
        ShowMsg(u"请输入退药原因!按空格键可以弹出选择退药原因！"_s);
        edtTHYY->setFocus();
        return false;
    }
    QStringList notes;
    // Reads by record number, so the grid's cursor stays put. Lines without a return quantity are
    // skipped; the notes of the others are gathered into one question.
    for (int record = 0; record < QueryCFMX->RecordCount(); ++record) {
        if (QueryCFMX->AsStringAt(record, QueryCFMX->FieldIndex(u"BCCXSL"_s)).toDouble() <= 0)
            continue;
        const QString note
            = QueryFirstValueByParam(u"select substr(SF_YF_FHMZCFYPJCXX(:CFID00,'3'),1,100) from dual"_sql, u"CFID00"_s,
                QueryCFMX->AsStringAt(record, QueryCFMX->FieldIndex(u"CFID00"_s)))
                  .trimmed();
        if (!note.isEmpty())
            notes << note;
    }
    if (!notes.isEmpty() && !ConfirmYesNo(notes.join(u'\n') + u"\n"_s + u"请问是否继续退药？"_s, 3))
        return false;

    TReturnOrder order;
    // At site "21" the signer is the person who passed the identity check at the start; elsewhere
    // no staff number is passed and the combo is handed over alone.
    if (!SetOrderSigners(order, ECmbFYR, site == u"21"_s ? std::optional<int>(returner) : std::nullopt))
        return false;
    const QString review = GetSysParam(u"YF_TYSFFCKDYSH"_s, u"N"_s);
    QString completes = u"0"_s;
    // "Y" gives "1" for every order; "M" gives it only when the prescription was entered on
    // another day than the server's today. Entered and returned on 20240610 stays "0", returned on
    // the 11th becomes "1". The closing message depends on this value.
    if (review == u"Y"_s || (review == u"M"_s && GetServerDateText(u"YYYYMMDD"_s) != Current(u"SRRQ00"_s)))
        completes = u"1"_s;

    order.Source = Current(u"CFLSH0"_s);
    // Depends on the loop above having posted BCCXSL on every line, untouched pre-filled ones
    // included.
    order.Lines = ChangedReturnQuantities();
    order.Completes = completes;
    order.Reason = reason;
    QString returnNo;
    if (!SubmitReturnOrder(order, returnNo))
        return false;
    ShowMsg(completes == u"0"_s ? u"退药完成，无需审核！"_s : u"退药后还需审核！"_s);
    if (ConfirmYesNo(u"退药开单成功,是否打印退药单?"_s, 3))
        PrintOutpatientPrescriptionReport(u"P"_s, returnNo, u" "_s, u" "_s, u" "_s, u" "_s);
    ReloadAfterOperation();
    return true;
}

void TfrmYF_MZCFTYKD::WithdrawReturn()
{
    if (!HasLines())
        return;
    TReturnOutcome outcome;
    try {
        outcome = WithdrawWaitingReturn(Current(u"CFLSH0"_s));
    } catch (const DbError& e) {
        // Only a lost connection is reported here, without a reload, which would need the database
        // again. Other database errors go on to the button's guard.
        if (!IsConnectionLost(e))
            throw;
        ShowConnectionLost(e);
        return;
    }
    if (outcome.Result == TReturnOutcome::Done)
        ShowMsg(u"撤销退药成功!"_s);
    else
        ShowErrorDetail(u"错误"_s, outcome.Message);
    // Reloads after a refusal too, as the return may no longer be in the state the list shows.
    ReloadAfterOperation();
}

void TfrmYF_MZCFTYKD::QueryCFMXBCCXSLSetText(const QString& text)
{
    SetTypedReturnQuantity(*QueryCFMX, text, u"退药数量"_s);
}
