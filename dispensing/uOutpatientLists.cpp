/*
 * Builds the SQL fragments, widgets, grid settings, painting and key handling that prescription
 * dispensing windows use. The clause builders return text that starts with AND and names the
 * prescription by the alias C, and their placeholders travel beside them in a QVariantMap that
 * OpenListQuery binds. Settings read through GetSysParam decide which clauses, columns, buttons
 * and panels apply. The functions keep no state between calls: widget pointers, the last handled
 * row, the forwarding flag and the patient already asked about live in the caller and come in by
 * reference. A window builds its parts first, fits them to the settings, opens the list, and then
 * follows each row change to the patient and the lines.
 */
#include "uOutpatientLists.h"

#include "ALed.h"
#include "DataGrid.h"
#include "Database.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "WinColor.h"
#include "uDLLDM.h"
#include "uGridHelpers.h"
#include "uHisPrivate.h"
#include "uHostParams.h"
#include "uKVBPTJKManager.h"
#include "uModuleGlobals.h"
#include "uPassClient.h"
#include "uPubFunction.h"
#include "uReviewFormBase.h"
#include "ufrmMessage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QScreen>
#include <QToolButton>
#include <algorithm>

using namespace Qt::StringLiterals;

// Blanks around the number are ignored and a sign is kept: " 7 " gives 7 and "-3" gives -3, while
// an empty text or "2.5" gives the default.
int DayCount(const QString& text, int defaultValue)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : defaultValue;
}

// Starts with AND, so it can only follow a WHERE that already has a condition.
Sql HasSomethingToHandOut()
{
    return u" AND NOT SF_YF_MZCFQBTY(C.CFLSH0)"_sql;
}

// SYSDATE-1/3-n: eight hours before the clock, n days earlier.
Sql PendingListCondition(bool chargeWindow, const Sql& patient)
{
    // The outer bracket opened here closes after the OR branch below, so a condition appended
    // later narrows both branches and not just the second.
    Sql sql = u" AND ((C.CFZT00 = '1'"_sql;
    if (chargeWindow)
        sql += u" AND C.JZRQ00>TO_CHAR(SYSDATE - interval '8 hours' - make_interval(days => cast(:YJZBLTS as integer)),'YYYYMMDD')"_sql;
    // Dates compare as YYYYMMDD text, and the eight hours move the change of day to 08:00. With
    // BLTS 2, at 07:00 on the 10th the limit is the 7th, and from 08:00 on it is the 8th. This
    // limit day itself still counts because of >=, while the charge window above uses > and leaves
    // its limit day out.
    sql += u" AND NOT EXISTS (SELECT 1 FROM YF_MZCF00 D WHERE C.CFLSH0=D.BCCFH0 AND BRID00="_sql + patient
        + u" AND CFZT00='0'))"_sql + u" OR (C.CFZT00 in ('0','4')"_sql
        + u" AND C.SRRQ00>=TO_CHAR(SYSDATE - interval '8 hours' - make_interval(days => cast(:BLTS as integer)),'YYYYMMDD')"_sql
        + u" AND C.BCCFH0 IS NULL))"_sql;
    return sql;
}

Sql PendingCondition(bool chargeWindow, const Sql& patient)
{
    return PendingListCondition(chargeWindow, patient) + HasSomethingToHandOut();
}

// chargeWindow must be the same value the condition was built with, so that :YJZBLTS is bound
// exactly when the text contains it. The numbers 30 and 2 step in when a setting holds no whole
// number.
void AddPendingParams(QVariantMap& params, bool chargeWindow)
{
    if (chargeWindow)
        params[u"YJZBLTS"_s] = DayCount(GetSysParam(u"YF_MZCFYJZBLTS"_s, u"30"_s), 30);
    params[u"BLTS"_s] = DayCount(GetSysParam(u"YF_MZCFBLTS"_s, u"2"_s), 2);
}

// Only the exact value N switches the window on; any other text leaves charged prescriptions
// without a date limit.
bool ChargeWindowApplies()
{
    return GetSysParam(u"YF_CFFYYJZYGYSFXS"_s, u"Y"_s) == u"N"_s;
}

// Reads the same setting and the same two values as ShowReviewCommands, so a new review mode has
// to be added in both places.
bool ExcludesSentBack()
{
    const QString review = GetSysParam(u"YF_YFSFSHGNXZ"_s, u"N"_s);
    return review == u"Y"_s || review == u"M"_s;
}

// The order of the rows matters: SetUpPharmacyLamps gives the first pharmacy the first lamp, and
// so on.
QList<QPair<QString, QString>> PharmacyList()
{
    auto query = OpenNewQuery(u"SELECT B.BMBH00,B.BMMC00 FROM BM_BMBM00 B"
                              u" WHERE B.BMXZ00 IN('2') AND B.FLAG00='1' "
                              u" AND CZBZ00<>2 "
                              u" ORDER BY B.BH0000"_sql);
    QList<QPair<QString, QString>> list;
    for (query->First(); !query->Eof(); query->Next())
        list.append({query->FieldByName(u"BMBH00"_s).AsString(), query->FieldByName(u"BMMC00"_s).AsString()});
    return list;
}

// Several record rows are joined with a blank between them, and rows holding only blanks are
// skipped. Both captions appear even when nothing is recorded, so the result is never empty.
QString AllergyLineText(const QString& registrationNo)
{
    auto query = OpenNewQuery(
        u"select YWGM00,FYWGM0 from YS_MZBLWS where GHH000=:GHH000"_sql, {{u"GHH000"_s, registrationNo}});
    QStringList drug, other;
    for (query->First(); !query->Eof(); query->Next()) {
        const QString d = query->FieldByName(u"YWGM00"_s).AsString();
        const QString o = query->FieldByName(u"FYWGM0"_s).AsString();
        if (!d.trimmed().isEmpty())
            drug << d;
        if (!o.trimmed().isEmpty())
            other << o;
    }
    // The fixed gap stands in for the missing drug part, so the second caption does not run into
    // the first.
    if (drug.isEmpty())
        return u"药物过敏史：      非药物过敏史："_s + other.join(u' ');
    return u"药物过敏史："_s + drug.join(u' ') + u"非药物过敏史："_s + other.join(u' ');
}

bool OperatorHoldsModuleRight(const QString& moduleCode)
{
    // A module marked '0' grants no right.
    const QString found
        = QueryFirstValue(u" select MKDM00,MKNBMC from XT_XTMK00 where XTDM00=:XTDM00 and MKDM00=:MKDM00 and ( "
                          u" (BZ0000<>'0' and MKDM00 in (select MKDM00 from XT_ZBQX00 "
                          u" where XTDM00=:XTDM00 and ZBDM00 in ( select ZBDM00 from "
                          u" VW_XT_YHZB00 where YGBH00=:YGBH00))))"_sql,
            {{u"XTDM00"_s, CurSystemCode}, {u"MKDM00"_s, moduleCode}, {u"YGBH00"_s, CurOperatorNo}});
    // A failed query counts as no right, so a database error cannot open a step to the operator.
    return !found.isEmpty() && !QueryFirstValueFailed();
}

// A registration counts while its day plus GHYXTS days is not yet past, a null GHYXTS counting as
// 0. Registered on the 1st with GHYXTS 3, the sum is midnight at the start of the 4th, so its
// charges count through the 3rd.
TPendingCharges PendingCharges(const QString& patientId)
{
    const QVariantMap patient {{u"BRID00"_s, patientId}};
    TPendingCharges charges;
    // What the cash account will be charged: the patient's own share, of the lines and of the orders.
    charges.prescriptions = SafeStrToFloat(QueryFirstValue(
        u"select nvl(sum(v.ZFJE00),0) from VW_SF_YFMZCF a, SF_BRXXB0 g, VW_SF_CFMX00 v"
        u" where a.BRID00=:BRID00 and a.BCCFH0 is null and a.CFZT00='0' and g.GHID00=a.GHID00"
        u" and v.CFLSH0=a.CFLSH0"
        u" and to_date(g.GHRQ00,'YYYYMMDD') + make_interval(days => cast(nvl(g.GHYXTS,0) as integer)) >= SYSDATE"_sql,
        patient));
    // A service item with a null SFDJH0 and one with 0 are treated alike, and both are included.
    charges.items = SafeStrToFloat(QueryFirstValue(
        u"select nvl(sum(b.ZFJE00),0) from VW_SF_YJYW00 a, SF_BRXXB0 g, YJ_YWJJ00 b"
        u" where a.BRID00=:BRID00 and a.CXDJH0 is null and nvl(a.SFDJH0,0)+0 = 0 and a.XMZT00='1'"
        u" and g.GHID00=a.ZYGHID and b.YJDJH0=a.YJDJH0"
        u" and to_date(g.GHRQ00,'YYYYMMDD') + make_interval(days => cast(nvl(g.GHYXTS,0) as integer)) >= SYSDATE"_sql,
        patient));
    // Kept as text so that a patient without such an account (empty) stays distinct from one whose
    // balance is zero; ShowPendingChargesIn turns it into a number.
    charges.cash = QueryFirstValue(u"select XJYE00 from SF_BRZHXX where BRID00=:BRID00 and jflbid='1'"_sql, patient);
    return charges;
}

// What the outpatient and the department collection dispensing windows build and show alike

namespace {

constexpr quint32 clSilver = 0xC0C0C0;
// Windows colour order, with red in the lowest byte: 0x00FFFF is red plus green and therefore
// yellow. Read as RGB it would be cyan, so it has to go through ColorFromWin before Qt gets it as
// a QColor.
constexpr quint32 clYellow = 0x00FFFF;

} // namespace

// The statement is set before the values because they are looked up by placeholder name. Each key
// in params therefore has to occur in sql as a placeholder.
void OpenListQuery(Query* query, const Sql& sql, const QVariantMap& params)
{
    query->Close();
    query->SetDatabase(HisDatabase());
    query->SetSQL(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query->ParamByName(it.key()).SetValue(it.value());
    query->Open();
}

// Both sides are wrapped in commas so that only whole items match: "12,3" holds "12" and "3" but
// not "1" or "2". Blanks are not trimmed, so "12, 3" does not hold "3".
bool CommaListHolds(const QString& list, const QString& item)
{
    return QString(u","_s + list + u","_s).contains(QString(u","_s + item + u","_s));
}

QToolButton* NewToolButtonNamed(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// addAction leaves the menu owning the item, so the action pointers handed out by the two menu
// builders below are valid only as long as their menu.
QAction* NewMenuItem(QMenu* menu, const QString& name, const QString& caption)
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    return item;
}

QMenu* NewReviewMenu(QWidget* owner, const QString& name, QAction*& screen, QAction*& review, QAction*& sendBack)
{
    auto* menu = new QMenu(owner);
    menu->setObjectName(name);
    screen = NewMenuItem(menu, u"N1"_s, u"用药审查"_s);
    review = NewMenuItem(menu, u"N2"_s, u"用药审核"_s);
    sendBack = NewMenuItem(menu, u"N3"_s, u"处方退回"_s);
    return menu;
}

QMenu* NewPrescriptionPrintMenu(
    QWidget* owner, const QString& name, QAction*& print, QAction*& preview, QAction*& design)
{
    auto* menu = new QMenu(owner);
    menu->setObjectName(name);
    print = NewMenuItem(menu, u"mniDY_MZCF_DY"_s, u"打印门诊处方"_s);
    preview = NewMenuItem(menu, u"mniDY_MZCF_YL"_s, u"预览门诊处方"_s);
    design = NewMenuItem(menu, u"N4"_s, u"设计门诊处方"_s);
    return menu;
}

void LookUpPreparers(TInputEditBDE* edit)
{
    edit->QueryOption.TableName = u"VW_YF_FHR000"_s;
    edit->QueryOption.FieldNumber = 3;
    // Each column takes four texts: field, caption, width and a yes flag. The 12 texts make the 3
    // columns that FieldNumber states, so the two have to change together.
    edit->QueryOption.FieldList = {u"ZWXM00"_s, u"姓名"_s, u"80"_s, u"是"_s, u"YGBH00"_s, u"工号"_s, u"60"_s, u"是"_s,
        u"XKH000"_s, u"卡号"_s, u"80"_s, u"是"_s};
    edit->QueryOption.InputFieldBM = u"XKH000"_s;
    edit->QueryOption.InputFieldMC = u"ZWXM00"_s;
    edit->QueryOption.InputFieldPYM = u"PYSM00"_s;
    edit->QueryOption.InputFieldWBM = u"WBSM00"_s;
}

// Starts at the workstation's own date; PrescriptionDateRange supplies the dates by the database
// clock.
QDateEdit* NewDayEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QDateEdit(QDate::currentDate(), parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(u"yyyy-MM-dd"_s);
    edit->setCalendarPopup(true);
    return edit;
}

QLineEdit* NewReadOnlyLine(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

// The returned layout has no parent yet, so the caller has to add it to a layout or set it on a
// widget. Index i of both arrays belongs to AL and LB number i + 1.
QHBoxLayout* BuildLampRow(QWidget* parent, std::array<TALed*, 18>& lamps, std::array<QLabel*, 18>& labels)
{
    auto* row = new QHBoxLayout;
    for (int i = 0; i < 18; ++i) {
        lamps[i] = new TALed(parent, u"AL"_s + QString::number(i + 1));
        lamps[i]->SetFalseColor(clSilver);
        lamps[i]->SetTrueColor(clYellow);
        lamps[i]->setFixedSize(16, 16);
        labels[i] = new QLabel(parent);
        labels[i]->setObjectName(u"LB"_s + QString::number(i + 1));
        row->addWidget(lamps[i]);
        row->addWidget(labels[i]);
    }
    row->addStretch(1);
    return row;
}

// Meant to run once per window: the two lists are appended to and not cleared, so a second run
// would enter each lamp in use twice. The unused lamps become children of the form, which keeps
// the pointers in the arrays valid.
void SetUpPharmacyLamps(QWidget* form, const std::array<TALed*, 18>& lamps, const std::array<QLabel*, 18>& labels,
    QList<TALed*>& lampsInUse, QList<QLabel*>& labelsInUse)
{
    const auto pharmacies = PharmacyList();
    for (int i = 0; i < 18; ++i) {
        lamps[i]->SetValue(false);
        // With 5 pharmacies, indexes 0 to 4 get a name and 5 to 17 are hidden. Pharmacies after
        // the 18th get no lamp.
        if (i < pharmacies.size()) {
            labels[i]->setText(pharmacies[i].second);
            // RemindOrLight reads this number back from the lamp to ask whether the patient has
            // something waiting in that pharmacy.
            lamps[i]->setProperty("Tag", pharmacies[i].first);
            lamps[i]->SetFalseColor(clSilver);
            lampsInUse << lamps[i];
            labelsInUse << labels[i];
        } else {
            // Lamps of no pharmacy leave the panel.
            lamps[i]->setParent(form);
            labels[i]->setParent(form);
            lamps[i]->hide();
            labels[i]->hide();
        }
    }
}

QFrame* BuildDaysPanel(QWidget* parent, QCheckBox*& check, QLineEdit*& days)
{
    auto* panel = Named<QFrame>(u"Panel_cfts"_s, parent);
    check = Named<QCheckBox>(u"chk_cfts"_s, u"   天内处方"_s, panel);
    days = Named<QLineEdit>(u"edt_cfts"_s, panel);
    days->setMaximumWidth(40);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // The edit comes before the tick box so that the number and the caption read as one phrase,
    // such as "3 天内处方".
    layout->addWidget(days);
    layout->addWidget(check);
    return panel;
}

// parts is const, but its members are references to pointers, so the assignments here reach the
// window's own members. They must run before ShowPendingChargesIn uses the same struct.
void BuildPendingChargesPanel(QFrame* panel, const TPendingChargesPanel& parts)
{
    parts.check = new QCheckBox(u"待记账金额"_s, panel);
    parts.check->setObjectName(u"ckWJZ"_s);
    parts.amounts = new QFrame(panel);
    parts.amounts->setObjectName(u"plWJZ"_s);
    parts.prescriptions = NewReadOnlyLine(parts.amounts, u"edCFJE00"_s);
    parts.items = NewReadOnlyLine(parts.amounts, u"edYJDJE0"_s);
    parts.difference = NewReadOnlyLine(parts.amounts, u"E_CY"_s);
    auto* amountLayout = new QHBoxLayout(parts.amounts);
    amountLayout->setContentsMargins(0, 0, 0, 0);
    amountLayout->addWidget(new QLabel(u"待记账处方"_s, parts.amounts));
    amountLayout->addWidget(parts.prescriptions);
    amountLayout->addWidget(new QLabel(u"待记帐医技"_s, parts.amounts));
    amountLayout->addWidget(parts.items);
    amountLayout->addWidget(new QLabel(u"差额:"_s, parts.amounts));
    amountLayout->addWidget(parts.difference);
    parts.amounts->hide();
    parts.cash = NewReadOnlyLine(panel, u"edXJYE00"_s);
    // Hidden, yet still needed: ShowPendingChargesIn writes the balance here and reads it back to
    // work out the difference.
    parts.cash->hide();
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->addWidget(parts.check);
    layout->addWidget(parts.amounts);
    layout->addWidget(parts.cash);
    layout->addStretch(1);
}

void ShowPendingChargesIn(const TPendingChargesPanel& panel, const QString& patientId)
{
    const TPendingCharges charges = PendingCharges(patientId);
    panel.prescriptions->setText(QString::number(charges.prescriptions, 'f', 2));
    panel.items->setText(QString::number(charges.items, 'f', 2));
    panel.cash->setText(charges.cash.isEmpty() ? u"0"_s : QString::number(SafeStrToFloat(charges.cash), 'f', 2));
    // Uses the cash as displayed, already rounded to two decimals. Prescriptions 30.50 plus items
    // 20.00 less cash 45.25 gives 5.25; with cash 60.00 the result is -9.50 and the next line
    // shows 0.00.
    const double difference = charges.prescriptions + charges.items - SafeStrToFloat(panel.cash->text());
    panel.difference->setText(difference < 0 ? u"0.00"_s : QString::number(difference, 'f', 2));
}

void ShowListDatesAsDates(TDBGridEh* grid, Query* list)
{
    // The handler already on the grid is kept and answers for other columns and roles. A handler
    // assigned to the grid after this call would replace the date display, so this has to come
    // last or be chained in the same way.
    auto previous = grid->OnGetContentStyle;
    // The lambda holds bare pointers to the grid and the query, so the query has to live as long
    // as the grid can still paint.
    grid->OnGetContentStyle = [grid, list, previous](int record, int column, int role) -> QVariant {
        if (role == Qt::DisplayRole) {
            const TGridColumn* c = grid->Column(column);
            if (c && (c->FieldName() == u"SRRQ00"_s || c->FieldName() == u"JZRQ00"_s)) {
                const int field = list->FieldIndex(c->FieldName());
                const QString text = field < 0 ? QString() : list->AsStringAt(record, field);
                // An empty date, or a field the query does not have, gives an empty cell and does
                // not fall back to the previous handler.
                return text.isEmpty() ? QString() : FormatDateText(text, u"0"_s);
            }
        }
        return previous ? previous(record, column, role) : QVariant();
    };
}

// The three columns are used without a check, so they must be in the grid before this is called.
TGridColumn* SetUpTotalFooters(
    TDBGridEh* grid, const QString& captionField, const QString& countField, const QString& sumField)
{
    grid->ColumnByField(captionField)->FooterKind = TFooterKind::Text;
    grid->ColumnByField(captionField)->FooterText = u"合  计"_s;
    grid->ColumnByField(countField)->FooterKind = TFooterKind::Count;
    TGridColumn* amount = grid->ColumnByField(sumField);
    amount->DisplayFormat = u"0.00"_s;
    amount->FooterKind = TFooterKind::Sum;
    amount->FooterFormat = u"0.00"_s;
    grid->SetFooterVisible(true);
    return amount;
}

void SetUpListFooters(TDBGridEh* list)
{
    SetUpTotalFooters(list, u"CFLSH0"_s, u"YSXM00"_s, u"CFZJE0"_s);
}

void SetUpLineFooters(TDBGridEh* lines)
{
    // The two lists pair up by position: a stored 4 shows as 甲类 and a stored 7 as 非医保.
    // LineCellColours tests for the same 7, so the codes must stay in step.
    lines->ColumnByField(u"YBLB00"_s)->PickList = {u"甲类"_s, u"乙类"_s, u"民族"_s, u"非医保"_s};
    lines->ColumnByField(u"YBLB00"_s)->KeyList = {u"4"_s, u"5"_s, u"6"_s, u"7"_s};
    SetUpTotalFooters(lines, u"YPMC00"_s, u"YPGG00"_s, u"C_YPJE"_s);
}

void SetUpLineQuantityColumns(TDBGridEh* lines)
{
    // When the setting is off, both columns keep the visibility they were built with.
    if (GetSysParam(u"YS_ZSDSYSFJY"_s, u"N"_s) == u"Y"_s) {
        lines->ColumnByField(u"SJSL00"_s)->SetVisible(true);
        lines->ColumnByField(u"YPZSL0"_s)->SetVisible(false);
    }
    lines->ColumnByField(u"CSL000"_s)
        ->SetCaption(GetSysParam(u"YF_CFCJLXSFS"_s, u"0"_s) == u"1"_s ? u"剂量"_s : u"次数量"_s);
}

// Writes through Edit and Post on each row, so the caller detaches the update object first, as
// OpenPrescriptionLinesOf does.
void FillLineAmounts(Query* lines)
{
    lines->DisableControls();
    for (lines->First(); !lines->Eof(); lines->Next()) {
        lines->Edit();
        // An exception while one amount is worked out only empties that line's amount. Post below
        // runs in both cases, so no row is left in edit state and the other lines still get their
        // amounts.
        try {
            const Currency product = Currency::FromDouble(
                lines->FieldByName(u"YPZSL0"_s).AsFloat() * lines->FieldByName(u"LSDJ00"_s).AsFloat());
            lines->FieldByName(u"C_YPJE"_s)
                .SetAsFloat(RoundAmount(RxLineRoundMode, RxLineAmountDigits, product).ToDouble());
        } catch (const std::exception&) {
            lines->FieldByName(u"C_YPJE"_s).Clear();
        }
        lines->Post();
    }
    lines->First();
    lines->EnableControls();
}

// The added day makes today count as one of the days: with a setting of 3 on the 10th the range is
// the 8th to the 10th, and with 1 it is today alone. Both ends come from the database clock.
QPair<QDate, QDate> PrescriptionDateRange()
{
    auto window = OpenNewQuery(u"SELECT SYSDATE - make_interval(days => cast(:DAYS as integer)) + interval '1 day' "
                               u"as NEXT_DAY,SYSDATE NOW_DAY FROM DUAL"_sql,
        {{u"DAYS"_s, DayCount(GetSysParam(u"YF_MZCFBLTS"_s, u"1"_s), 1)}});
    return {
        window->FieldByName(u"NEXT_DAY"_s).AsDateTime().date(), window->FieldByName(u"NOW_DAY"_s).AsDateTime().date()};
}

void ShowReviewCommands(
    QToolButton* button, TGridColumn* reviewColumn, QAction* screen, QAction* review, QAction* sendBack)
{
    const QString mode = GetSysParam(u"YF_YFSFSHGNXZ"_s, u"N"_s);
    const bool reviewOn = mode == u"Y"_s || mode == u"M"_s;
    const bool screeningOn = GetSysParam(u"YF_SFSYPASSXT"_s, u"N"_s) == u"Y"_s;
    // Review and screening are independent settings, so the button stays when either is on and the
    // menu then holds only the items of that one.
    button->setVisible(reviewOn || screeningOn);
    reviewColumn->SetVisible(reviewOn);
    review->setVisible(reviewOn);
    sendBack->setVisible(reviewOn);
    screen->setVisible(screeningOn);
}

bool SetUpDaysPanel(QFrame* panel, QCheckBox* check, QLineEdit* days)
{
    const QString setting = GetSysParam(u"YF_MZCFFYYJZCFBLTS"_s, u"0"_s);
    if (setting == u"0"_s) {
        panel->hide();
        return false;
    }
    panel->show();
    // 115 as the old screen had it, or what the days and the caption beside them need in this font.
    panel->setFixedWidth(std::max(115, panel->sizeHint().width()));
    check->setChecked(true);
    days->setText(setting);
    return true;
}

void SetDefaultPreparer(TInputEditBDE* preparer)
{
    if (GetSysParam(u"YF_YFCFFYSFMRPYR"_s, u"N"_s) != u"Y"_s)
        return;
    preparer->setText(CurOperatorName);
    // Name first, then staff number, in the order of the first two columns in LookUpPreparers, so
    // that the edit holds a result as if the operator had been picked from the lookup.
    preparer->ResultValues = {CurOperatorName, QString::number(CurOperatorNo)};
}

void OpenPatientAccount(Query* account, const QString& patientId, const QString& registrationNo)
{
    QVariantMap params {{u"BRID00"_s, patientId}};
    // The LIMIT 1 keeps the inner select to a single value when several rows share a registration
    // number; without it such a number would make the whole query fail.
    Sql sql = u"SELECT X.XM0000,X.XB0000,X.CSRQ00,X.FBMC00,X.YBLXMC,"
              u"B.BMMC00 AS GHKSMC,X.GHH000,X.GHY000,X.GHRQ00,"
              u"(SELECT BRBLH0 FROM SF_BRXXB0 WHERE GHH000=X.GHH000 "
              u" LIMIT 1) BRBLH0,X.YBSBK0 "
              u" FROM VW_YF_MZBRZH X,BM_BMBM00 B"
              u" WHERE X.BRID00=:BRID00"_sql;
    if (!registrationNo.isEmpty()) {
        sql += u" AND X.GHH000=:GHH000"_sql;
        params[u"GHH000"_s] = registrationNo;
    }
    // The department is an inner join, so a registration whose department is not in BM_BMBM00
    // drops out. The descending order matters because PatientLineText and RegistrationCountText
    // read only the current row, which after opening is the latest registration.
    sql += u" AND    X.GHKS00=B.BMBH00 ORDER BY X.GHID00 DESC"_sql;
    OpenListQuery(account, sql, params);
}

// On an early return balance keeps its old value, so the caller has to reset it when the patient
// changes.
void AskPrepaidBalanceOnce(Query& account, const QString& patientId, QString& askedPatientId, double& balance)
{
    if (patientId == askedPatientId || account.IsEmpty() || account.FieldByName(u"YBSBK0"_s).AsString() != u"1"_s
        || GetSysParam(u"SF_SFQYMST"_s, u"N"_s) != u"Y"_s)
        return;
    // Noted before the lookup, so a lookup that throws is not repeated for the same patient at
    // each refresh.
    askedPatientId = patientId;
    balance = ::PrepaidCardBalance(SafeStrToFloat(patientId));
}

// The sex code of a patient row as a word; a word the row already gives stays.
static QString SexWord(const QString& code)
{
    return code.trimmed() == u"1"_s || code.trimmed() == u"2"_s ? GetSexText(code.trimmed()) : code;
}

// The account must be open and stand on a row.
QString PatientLineText(Query& account, const QString& readCardNo, bool trimName, bool cardRead, double balance)
{
    const QString cardOrCase = GetSysParam(u"YF_MZCFFYBRXXSFXSKH"_s, u"N"_s) == u"Y"_s
        ? readCardNo
        : account.FieldByName(u"BRBLH0"_s).AsString();
    const QString name = account.FieldByName(u"XM0000"_s).AsString();
    QString line = (trimName ? name.trimmed() : name) + u" "_s + cardOrCase + u" "_s
        + SexWord(account.FieldByName(u"XB0000"_s).AsString()) + u" "_s
        + GetAgeText(account.FieldByName(u"CSRQ00"_s).AsString());
    // Without a card read the line shows a fixed 0, which is no statement about the real balance.
    if (cardRead)
        line += u" 可用余额:"_s + QString::asprintf("%1.2f", balance);
    else
        line += u" 余额:"_s + u"0"_s;
    return line + u" "_s + account.FieldByName(u"GHKSMC"_s).AsString() + u" "_s
        + account.FieldByName(u"FBMC00"_s).AsString();
}

// The text starts with a blank so that it can be put straight after the patient line.
// Registrations with THBZ00 '0' or null are not counted.
QString RegistrationCountText(const QString& patientId, Query& account)
{
    const QString count = QueryFirstValue(u"SELECT COUNT(1) GHCS00 FROM SF_BRXXB0"
                                          u"\nWHERE BRID00=:BRID00 AND GHY000=:GHY000 AND GHRQ00=:GHRQ00"
                                          u" AND THBZ00<>'0' "_sql,
        {{u"BRID00"_s, patientId}, {u"GHY000"_s, account.FieldByName(u"GHY000"_s).AsString()},
            {u"GHRQ00"_s, account.FieldByName(u"GHRQ00"_s).AsString()}});
    return u" 挂号次数:"_s + count;
}

// The list must stand on a row, as its state is read at once.
void ShowRowState(Query* list, QToolButton* dispense, QToolButton* print, QLabel* note)
{
    const bool dispensed = list->FieldByName(u"CFZT00"_s).AsString() == u"2"_s;
    dispense->setEnabled(!dispensed);
    print->setEnabled(dispensed);
    // This option allows printing before dispensing. It has to come after the general rule above,
    // which has just disabled the button for such a row.
    if (GetSysParam(u"YF_FYQSFNDYCF"_s, u"N"_s) == u"Y"_s && !dispensed) {
        print->setEnabled(true);
        print->setText(u"打印(&P)"_s);
    }
    if (OralSlipPrintStyle == u"3"_s) {
        const QString dept = list->FieldByName(u"GHKSBM"_s).AsString();
        // The emergency and paediatric departments of that site.
        if (dept == u"61"_s || dept == u"82"_s)
            note->setText(u"急诊、儿科用药，请认真审核"_s);
    }
}

void NoticeSpecialDiseasePatient(Query* list)
{
    if (OralSlipPrintStyle != u"2"_s || !list->Active() || list->IsEmpty())
        return;
    const QString patient = list->FieldByName(u"BRID00"_s).AsString();
    if (patient.isEmpty())
        return;
    // An empty answer does not equal "1", so a patient without an entry gets no message.
    if (QueryFirstValue(u"SELECT 1  EXIST0 FROM XT_YBTSBZ  WHERE BRID00=:BRID00 LIMIT 1"_sql, {{u"BRID00"_s, patient}})
        == u"1"_s)
        ShowMsg(u"特殊病种病人！"_s);
}

// Each step paints over the one before, so the order sets the priority. A dispensed row of class 0
// ends up magenta and not silver when the class colours are on.
bool ApplyRowColours(const std::function<QString(const QString&)>& field, const TGridColumn* column,
    const TListColouring& colouring, QColor& background)
{
    if (OralSlipPrintStyle == u"3"_s && field(u"SRRQ00"_s) != colouring.serverDate)
        background = ColorFromWin(StripeOddColor);
    if (field(u"CFZT00"_s) == u"2"_s)
        background = ColorFromWin(clSilver);
    // PassStart stands last in the condition, so the client is called only for cells of the case
    // number column and only while its colouring is on.
    if (column && column->FieldName() == u"BRBLH0"_s && colouring.passColours && PassStart(u"0"_s) != 0) {
        const QColor colour = PassWarningColour(field(u"TSYS00"_s).toInt());
        // A code without a colour of its own turns the cell white, which also covers the silver or
        // the stripe set above.
        background = colour.isValid() ? colour : QColor(Qt::white);
    }
    if (!colouring.narcoticColours)
        return false;
    // Class 0 is the one that PharmacyText marks with 【麻精处方】.
    const QString cls = field(u"CFDGS0"_s);
    if (cls == u"0"_s)
        background = Qt::magenta;
    else if (cls == u"2"_s || cls == u"3"_s)
        background = Qt::cyan;
    else if (cls == u"4"_s)
        background = QApplication::palette().color(QPalette::ToolTipBase);
    // True means that class colouring is on, even for a row whose class matched none of the
    // colours above.
    return true;
}

// The insurance class is read by record number because the grid paints rows other than the current
// one. The dispensed state comes from the list's current row, since all the lines belong to that
// prescription, so they turn silver together.
void LineCellColours(TDBGridEh* grid, Query* lines, Query* list, int record, QColor& background, QColor& text)
{
    quint32 color = 0xFFFFFF;
    GetGridEhStripeColor(grid, record, color);
    background = ColorFromWin(color);
    const int insured = lines->FieldIndex(u"YBLB00"_s);
    if (insured >= 0 && lines->AsStringAt(record, insured) != u"7"_s)
        text = Qt::darkGreen;
    if (list->Active() && !list->IsEmpty() && list->FieldByName(u"CFZT00"_s).AsString() == u"2"_s)
        background = ColorFromWin(clSilver);
}

// Keys that produce no text, such as the arrows, pass, so moving about in the edit still works.
// Events other than key presses are let through.
bool RejectsNonDigitKey(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    const bool allowed = (text.size() == 1 && text[0].isDigit()) || key->key() == Qt::Key_Backspace
        || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape
        || text.isEmpty();
    return !allowed;
}

bool ForwardListScroll(TDBGridEh* list, QObject* watched, QEvent* event, bool& forwarding)
{
    // Wheel events reach the grid's viewport while key presses reach the grid itself, hence the
    // two different comparisons.
    if (event->type() == QEvent::Wheel && watched == list->viewport())
        return true;
    if (event->type() != QEvent::KeyPress || watched != list)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down)
        return false;
    forwarding = true;
    const auto done = qScopeGuard([&forwarding] { forwarding = false; });
    // sendEvent returns only after the grid has handled the key, so the caller finds the list
    // already on its new row. The same event passes the filter again on the way, and
    // HandleListEvents lets it through because forwarding is set. Returning true then stops the
    // original, which would otherwise move the list a second row.
    QCoreApplication::sendEvent(list, event);
    return true;
}

namespace {
// Set on a component by the host's rights (the shown state they give it); set on a button that runs by its key.
constexpr char kRightVisible[] = "RightVisible";
constexpr char kRunsByItsKey[] = "RunsByItsKey";
} // namespace

bool RunKeyAllowedOn(QWidget* form, QWidget* button)
{
    if (!button || !button->isEnabled())
        return false;
    // isVisibleTo looks only at the button and its parents below the form, so the answer does not
    // depend on whether the form itself is on screen.
    if (button->isVisibleTo(form))
        return true;
    // A button the window's design hides has its key for a way in: only the host's rights take that away.
    const QVariant granted = button->property(kRightVisible);
    // A property that was never set is invalid, so rights that said nothing count as granted. A
    // hidden button without the run mark is refused, a marked one runs, and a marked one with
    // RightVisible false is refused.
    return button->property(kRunsByItsKey).toBool() && (!granted.isValid() || granted.toBool());
}

// BuildRunButtons hides dispenseAll, for example, so F5 does nothing until the button is shown or
// marked here.
void LetKeyRunWhileHidden(QWidget* button)
{
    button->setProperty(kRunsByItsKey, true);
}

// Watches nothing by itself: the window has to install it as event filter on each widget. What the
// handler captures must stay valid as long as those widgets send events.
TEventForwarder::TEventForwarder(QObject* parent, std::function<bool(QObject*, QEvent*)> handler)
    : QObject(parent)
    , handler_(std::move(handler))
{ }

bool TEventForwarder::eventFilter(QObject* watched, QEvent* event)
{
    // Starts as false so that an event whose handler fails before giving an answer still goes on
    // to its widget.
    bool handled = false;
    RunGuarded([&] { handled = handler_(watched, event); });
    return handled;
}

// key is set to 0 before the action starts, so it counts as used even when the button forbids the
// run or the action throws. The three callbacks must be set, because calling an empty
// std::function throws.
void HandleDispensingKeys(QWidget* form, int& key, Qt::KeyboardModifiers shift, const TDispensingKeys& keys)
{
    // Alt combinations leave here, so Alt+F3 or Alt+F5 never starts a run. The null entry keeps
    // the first place free, which puts the list on 2 and the lines on 3.
    if (shift & Qt::AltModifier) {
        FocusOnAltDigit(key, shift, {nullptr, keys.list, keys.lines});
        return;
    }
    if (key == Qt::Key_F2) {
        key = 0;
        keys.readCard();
    } else if (key == Qt::Key_F3) {
        key = 0;
        if (RunKeyAllowedOn(form, keys.dispense))
            keys.runOne();
    } else if (key == Qt::Key_F5) {
        key = 0;
        if (RunKeyAllowedOn(form, keys.dispenseAll))
            keys.runAll();
    }
}

// kind is appended to the condition, so it must start with AND and may refer to alias C. It cannot
// bring placeholders of its own, since params_ holds only the patient and the day counts.
TWaitingPrescriptions::TWaitingPrescriptions(const QString& patientId, const Sql& kind)
    : params_ {{u"BRID00"_s, patientId}}
{
    // Read once and used for both the values and the text, so the two cannot disagree.
    const bool chargeWindow = ChargeWindowApplies();
    AddPendingParams(params_, chargeWindow);
    pending_ = PendingCondition(chargeWindow, u":BRID00"_sql) + kind;
}

QString TWaitingPrescriptions::PharmacyText() const
{
    // Distinct works on the finished text, so a pharmacy holding both a class 0 and another
    // prescription yields two entries, one with the mark and one without.
    auto names
        = OpenNewQuery(u"Select distinct Trim((select B.BMMC00 FROM BM_BMBM00 B WHERE B.BMBH00=C.YFBMBH))::varchar2"
                       u"||decode(C.CFDGS0,'0','【麻精处方】','')::varchar2 WLYBM0 "
                       u" from YF_MZCF00 C Where C.BRID00=:BRID00"_sql
                + pending_ + u" order by 1"_sql,
            params_);
    // A single name is returned bare to fit into the sentence of Remind. With two or more, each is
    // put on a line of its own by a leading \r.
    if (names->RecordCount() == 1)
        return names->FieldByName(u"WLYBM0"_s).AsString();
    QString text;
    for (names->First(); !names->Eof(); names->Next())
        text += u"\r"_s + names->FieldByName(u"WLYBM0"_s).AsString() + u" "_s;
    return text;
}

bool TWaitingPrescriptions::WaitsIn(const QString& pharmacyNo) const
{
    // Works on a copy because the statement in PharmacyText has no :YFBMBH and shares params_.
    QVariantMap params = params_;
    params[u"YFBMBH"_s] = pharmacyNo;
    return QueryFirstValue(
               u"Select 1 EXIST0 from YF_MZCF00 C Where C.BRID00=:BRID00"_sql + pending_ + u" AND C.YFBMBH=:YFBMBH"_sql,
               params)
        == u"1"_s;
}

void TWaitingPrescriptions::RemindOrLight(const QList<TALed*>& lamps, bool& reminderShown) const
{
    if (GetSysParam(u"YF_WFYCFTSXS"_s, u"0"_s) != u"1"_s) {
        Remind(reminderShown);
        return;
    }
    // Runs one query per lamp, and lamps with nothing waiting are switched off, so a call for the
    // next patient clears the previous picture. The reminder flag is not touched on this path.
    for (TALed* lamp : lamps) {
        const bool waits = WaitsIn(lamp->property("Tag").toString());
        lamp->SetTrueColor(clYellow);
        lamp->SetValue(waits);
    }
}

void TWaitingPrescriptions::Remind(bool& shown) const
{
    const QString text = PharmacyText();
    if (text.trimmed().isEmpty() || shown)
        return;
    // Set before the message goes up, so a further call that arrives while it is open stays
    // silent.
    shown = true;
    ShowMsg(u"该病人在:"_s + text + u"\r"_s + u"还有处方未领，请提醒病人及时领药."_s);
}

bool FindRegistrationPatient(const QString& registrationNo, QString& patientId)
{
    auto registration = OpenNewQuery(
        u"SELECT BRID00,FBBH00 FROM SF_BRXXB0 WHERE GHH000=:GHH000"_sql, {{u"GHH000"_s, registrationNo}});
    if (registration->IsEmpty()) {
        ShowMsg(u"该挂号号不存在！"_s);
        return false;
    }
    patientId = registration->FieldByName(u"BRID00"_s).AsString();
    return true;
}

TDBGridEh* NewPrescriptionGrid(QWidget* parent, Query* list, const QString& tickCaption, const TColumnList& columns)
{
    auto* grid = new TDBGridEh(parent, u"dbgMZCF"_s);
    grid->setToolTip(u"紫色为以前处方"_s);
    grid->SetMultiSelect(true);
    grid->SetDataSet(list);
    // Added before the other columns so that the ticks stand first; a ticked row holds Y in NX and
    // an unticked one N.
    grid->AddColumn(u"dbgMZCFNX"_s, u"NX"_s, tickCaption, 30)->SetCheckBox(u"Y"_s, u"N"_s);
    AddGridColumns(grid, columns);
    return grid;
}

// In the grid dbgMZCF the field CFLSH0 gets the column name dbgMZCFCFLSH0, the same pattern the
// tick column follows.
void AddGridColumns(TDBGridEh* grid, const TColumnList& columns)
{
    for (const auto& [field, caption, width] : columns)
        grid->AddColumn(grid->objectName() + field, field, caption, width);
}

QString CurrentPrescriptionNo(Query* list)
{
    return list->Active() && !list->IsEmpty() ? list->FieldByName(u"CFLSH0"_s).AsString() : QString();
}

// The key is also noted when there is no row, so coming back to the same prescription counts as
// new. From an empty key, the sequence A, A, no row, A gives true, false, false, true.
bool TakeNewRow(Query* list, QString& handledKey)
{
    const QString key = CurrentPrescriptionNo(list);
    if (key == handledKey)
        return false;
    handledKey = key;
    return !key.isEmpty();
}

bool FitListToSmallScreen(QWidget* form, TDBGridEh* list)
{
    const QScreen* screen = form->screen();
    // Qt reports the width in device-independent points, so a 1600 pixel screen scaled to 200 %
    // counts as 800 and is treated as small.
    if (!screen || screen->geometry().width() > 800)
        return false;
    list->setMinimumHeight(120);
    return true;
}

// Text and value are added together, so a statement never gets the placeholder without its number.
// The statement must already have a WHERE and use the alias C.
void AddThisPharmacy(Sql& sql, QVariantMap& params)
{
    sql += u" AND C.YFBMBH=:YFBMBH"_sql;
    params[u"YFBMBH"_s] = PharmacyDeptNo;
}

void OpenPrescriptionLinesOf(Query* list, Query* lines, UpdateSQL& update, const Sql& sql)
{
    // The grid sees the lines once, with their amounts: each change it is told of resets it and fits its
    // columns to every line again.
    lines->DisableControls();
    // A guard and not a plain call, since opening the query can throw and the grid would then stay
    // frozen. FillLineAmounts has its own disable and enable pair inside this one.
    const auto shown = qScopeGuard([lines] { lines->EnableControls(); });
    lines->SetUpdateObject(nullptr);
    OpenListQuery(lines, sql, {{u"CFLSH0"_s, CurrentPrescriptionNo(list)}});
    FillLineAmounts(lines);
    lines->SetUpdateObject(&update);
}

// None comes without a message, while Unknown comes after FindRegistrationPatient has already told
// the user, so the caller need not report it again. patientId is written only for Found.
TRowRegistration FindRowRegistration(Query* list, QLineEdit* registrationEdit, QString& patientId)
{
    const QString number = list->FieldByName(u"GHH000"_s).AsString().trimmed();
    registrationEdit->setText(number);
    if (number.isEmpty())
        return TRowRegistration::None;
    return FindRegistrationPatient(number, patientId) ? TRowRegistration::Found : TRowRegistration::Unknown;
}

// The F3 and F5 in the captions are the keys HandleDispensingKeys acts on, so both have to change
// together. Print stays disabled until ShowRowState has seen a row that allows it.
void BuildRunButtons(
    QWidget* toolbar, QToolButton*& dispense, QToolButton*& dispenseAll, QToolButton*& back, QToolButton*& print)
{
    dispense = NewToolButtonNamed(toolbar, u"TBtnAdd"_s, u"发药(F3)"_s);
    dispenseAll = NewToolButtonNamed(toolbar, u"TbtnAllFY"_s, u"全部发药(F5)"_s);
    dispenseAll->hide();
    back = NewToolButtonNamed(toolbar, u"BtnBack"_s, u"疑退(&B)"_s);
    back->setToolTip(u"错误退回|在状态栏选择退回原因"_s);
    back->hide();
    print = NewToolButtonNamed(toolbar, u"TBtnPrint"_s, u"补打(&P)"_s);
    print->setEnabled(false);
}

// The days edit is settled first and never reaches the list logic. The wheel and the arrow keys
// are taken over only while the list has the focus, and scrolled is also true for a wheel turn
// that was merely swallowed.
bool HandleListEvents(QObject* watched, QEvent* event, const TListEvents& parts, bool& scrolled)
{
    scrolled = false;
    if (watched == parts.days)
        return RejectsNonDigitKey(event);
    // Noted ahead of the forwarding test below, and the event itself goes on, so the grid still
    // gets its focus.
    if ((watched == parts.list || watched == parts.lines) && event->type() == QEvent::FocusIn)
        parts.lastFocusedGrid = watched == parts.list ? 1 : 2;
    // While ForwardListScroll resends a key, this lets the resent event through to the grid;
    // without it the forwarding would call itself without end.
    if (parts.forwarding || !parts.list->hasFocus())
        return false;
    scrolled = ForwardListScroll(parts.list, watched, event, parts.forwarding);
    return scrolled;
}
