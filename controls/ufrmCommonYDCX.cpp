/*
 * Looks up drugs or materials as the operator types and hands back the chosen row. Typing, a click
 * on a search mode and the tick box all end in RefreshDrugList, which puts the SQL together from
 * the department kind, Mode, DrugFlag and StockDeptNo. Those three fields therefore have to be set
 * before PrepareForDepartment, and that before the first search text, which is the order
 * ShowDrugLookup keeps. AcceptDrugRow, reached by double click or key, stores the answer and
 * closes the dialog.
 */
#include "ufrmCommonYDCX.h"

#include "DataGrid.h"
#include "Database.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uGridHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uModuleHooks.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmCommonYDCX::TfrmCommonYDCX(QWidget* parent)
    : TModalDialog(parent)
{
    setObjectName(u"frmCommonYDCX"_s);
    setWindowTitle(u"药品查询"_s);
    resize(900, 500);
    cxedtSRM = Named<QLineEdit>(u"cxedtSRM"_s, this);
    auto radio = [this](const QString& name, const QString& caption) {
        auto* rb = new QRadioButton(caption, this);
        rb->setObjectName(name);
        return rb;
    };
    CKBM = radio(u"CKBM"_s, u"按编码(&B)"_s);
    CKPYM = radio(u"CKPYM"_s, u"按拼音码(&P)"_s);
    CKWBM = radio(u"CKWBM"_s, u"按五笔码(&W)"_s);
    CKYPM = radio(u"CKYPM"_s, u"按药品名(&M)"_s);
    CKGJYBBM = radio(u"CKGJYBBM"_s, u"按国家医保编码(&G)"_s);
    CKPYM->setChecked(true);
    CheckBoxKCSL = Named<QCheckBox>(u"CheckBoxKCSL"_s, u"是否显示停用"_s, this);

    qryYPMX = NewQuery(this, u"qryYPMX"_s);
    cxGrid_CXYP = new TcxGridDBBandedTableView(this, u"cxGrid_CXYP"_s);
    cxGrid_CXYP->AddBand({});
    struct ColumnDef
    {
        const char16_t* field;
        const char16_t* caption;
        bool visible;
    };
    // The hidden columns are created too, because PrepareForDepartment looks some of them up by
    // field to show them, such as JLDW00, WZXH00 and KCSL00.
    const ColumnDef columns[] = {{u"CZFLMC", u"材质分类", true}, {u"YPMC00", u"药品名称", true},
        {u"YPGG00", u"药品规格", true}, {u"GJBZBM", u"国家医保编码", true}, {u"GJBZMC", u"国家医保名称", true},
        {u"WZXH00", u"物资型号", false}, {u"SCCJZW", u"生产厂家", true}, {u"GHDWMC", u"供货单位", true},
        {u"YPBM00", u"编码", true}, {u"GJJ000", u"购进价", true}, {u"LSJ000", u"零售价", true},
        {u"KCSL00", u"实存数量", false}, {u"WBSM00", u"五笔码", false}, {u"YPNM00", u"YPNM00", false},
        {u"YPTYMC", u"通用名", true}, {u"YPFLBH", u"药品分类码", false}, {u"YPFLMC", u"药品分类名称", true},
        {u"TZRQ00", u"停止日期", true}, {u"ZTBZ00", u"ZTBZ00", false}, {u"PYSM00", u"拼音码", true},
        {u"JLDW00", u"单位", false}, {u"CKBMLX", u"医护标识", false}};
    for (const ColumnDef& c : columns) {
        const QString field = QString::fromUtf16(c.field);
        cxGrid_CXYP->AddColumn(u"cxGrid_CXYP"_s + field, field, QString::fromUtf16(c.caption))->SetVisible(c.visible);
    }
    cxGrid_CXYP->SetDataSet(qryYPMX);
    // A dialog of its own: prices with their decimals, the stop date as a date and the columns fitted to their
    // texts, as a page's lists show them.
    for (const QString& price : {u"GJJ000"_s, u"LSJ000"_s})
        cxGrid_CXYP->ColumnByField(price)->DisplayFormat = u"0.0000"_s;
    DecodeGridTexts(cxGrid_CXYP);
    FitGridColumnsWhenLoaded(cxGrid_CXYP);
    // Paused in this pharmacy: fuchsia; stopped: red.
    cxGrid_CXYP->OnGetCellColors = [this](int record, TGridColumn*, QColor&, QColor& text) {
        // The paused test comes first, so a drug that is both paused and stopped shows fuchsia.
        // The index tests skip a field the query does not have, and outside a pharmacy ZTBZ00 is
        // selected as a constant '0', which leaves only the red.
        const int paused = qryYPMX->FieldIndex(u"ZTBZ00"_s);
        const int stopped = qryYPMX->FieldIndex(u"TZRQ00"_s);
        if (paused >= 0 && qryYPMX->AsStringAt(record, paused) == u"1"_s)
            text = QColor(Qt::magenta);
        else if (stopped >= 0 && !qryYPMX->IsNullAt(record, stopped))
            text = QColor(Qt::red);
    };
    StatusBar = Named<QStatusBar>(u"StatusBar"_s, this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(u"搜索"_s, this));
    top->addWidget(cxedtSRM, 1);
    for (QWidget* w : std::initializer_list<QWidget*> {CKBM, CKPYM, CKWBM, CKYPM, CKGJYBBM, CheckBoxKCSL})
        top->addWidget(w);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(cxGrid_CXYP, 1);
    layout->addWidget(StatusBar);

    connect(cxedtSRM, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { RefreshDrugList(); }); });
    for (QRadioButton* rb : {CKBM, CKPYM, CKWBM, CKYPM, CKGJYBBM})
        connect(rb, &QRadioButton::clicked, this, [this] { RunGuarded([this] { RefreshDrugList(); }); });
    // setChecked fires toggled as well; until prepared_ is set, the changes PrepareForDepartment
    // makes itself start no query.
    connect(CheckBoxKCSL, &QCheckBox::toggled, this, [this] {
        if (prepared_)
            RunGuarded([this] { RefreshDrugList(); });
    });
    connect(cxGrid_CXYP, &QAbstractItemView::doubleClicked, this, [this] { AcceptDrugRow(); });
    // Not a base form: the operator's saved grid layouts come back here.
    ApplyGridLayouts(this);
}

QString TfrmCommonYDCX::Kind() const
{
    return CurDeptKind.trimmed();
}

namespace {

// Kinds starting with 2, 3, 6 or z. Other kinds, an empty one included, get the materials wording
// unless DrugFlag is 1.
bool IsDrugKeeper(const QString& kind)
{
    return kind.startsWith(u'2') || kind.startsWith(u'3') || kind.startsWith(u'6') || kind.startsWith(u'z');
}

// The keepers without kind 6, whose stock RefreshDrugList reads from the YK_ tables instead of
// YF_YPKCXX.
bool IsPharmacy(const QString& kind)
{
    return kind.startsWith(u'2') || kind.startsWith(u'3') || kind.startsWith(u'z');
}

} // namespace

// Works in two passes: a department that keeps no drugs is first turned to the materials wording,
// then DrugFlag 1 turns it back. A kind c department with DrugFlag 1 thus ends with 药品查询 as its
// title and CKBMLX hidden.
void TfrmCommonYDCX::PrepareForDepartment()
{
    const QString kind = Kind();
    if (!IsDrugKeeper(kind)) {
        ReplaceCxGridCaptions(cxGrid_CXYP, u"药品"_s, u"物资"_s);
        cxGrid_CXYP->ColumnByField(u"CKBMLX"_s)->SetVisible(true);
        CKYPM->setText(u"按名称(&M)"_s);
        setWindowTitle(u"物资查询"_s);
    }
    if (DrugFlag == 1) {
        ReplaceCxGridCaptions(cxGrid_CXYP, u"物资"_s, u"药品"_s);
        cxGrid_CXYP->ColumnByField(u"CKBMLX"_s)->SetVisible(false);
        CKYPM->setText(u"按药品名(&M)"_s);
        setWindowTitle(u"药品查询"_s);
    }
    // Mode 1 starts unticked, Mode 2 only gives the box another meaning and text, and the
    // remaining modes start ticked.
    if (Mode == 1) {
        CheckBoxKCSL->setChecked(false);
    } else if (Mode == 2) {
        CheckBoxKCSL->setText(u"请领使用过"_s);
    } else {
        CheckBoxKCSL->setChecked(true);
        if (kind.startsWith(u'c') && Mode == 0) {
            cxGrid_CXYP->ColumnByField(u"JLDW00"_s)->SetVisible(true);
            cxGrid_CXYP->ColumnByField(u"WZXH00"_s)->SetVisible(true);
        }
    }
    cxGrid_CXYP->ColumnByField(u"KCSL00"_s)
        ->SetVisible(StockDeptNo > 0 && GetSysParam(u"YF_TYYPSSSSFXSKCSL"_s, u"0"_s) == u"1"_s);
    prepared_ = true;
}

// Joins the pieces as select list c and d, conditions w, then the one search condition l. The
// pieces of w end in 'and', so l must come last to complete the where clause; for kind 2 without a
// stock department, ticked and by code, it reads LBBH00<>'9' and upper(YPBM00) like :PATTERN.
void TfrmCommonYDCX::RefreshDrugList()
{
    // An emptied box leaves the former rows standing; no query runs.
    const QString text = cxedtSRM->text().trimmed();
    if (text.isEmpty())
        return;
    const QString kind = Kind();
    const bool checked = CheckBoxKCSL->isChecked();
    QVariantMap params;
    Sql w;
    // The first match wins, so Mode 2 overrides the department kind. LBBH00 '9' is the materials
    // side and other values the drugs side. Unticked, the branches other than Mode 2 drop stopped
    // items through TZRQ00 is null; ticked, Mode 2 and kind c ask for a stock row of the login
    // department instead.
    if (Mode == 2) {
        w = checked ? u"LBBH00='9' and exists(select 1 from KS_YPKCXX where YFBMBH = :CURDEPT and YPNM00=a.YPNM00"
                      " and SFQL00='Y' ) and"_sql
                    : u" LBBH00='9' and "_sql;
    } else if (kind.startsWith(u'c')) {
        w = checked ? u"  LBBH00='9' and exists (select 1 from yk_ypkcxx where ykbmbh = :CURDEPT and"
                      " YPNM00=a.YPNM00)  and   "_sql
                    : u"  TZRQ00 is null and LBBH00='9' and "_sql;
    } else if (kind.startsWith(u'k') || kind.contains(u"kj"_s)) {
        w = checked ? u"  LBBH00='9' and "_sql : u"  TZRQ00 is null and LBBH00='9' and "_sql;
    } else if (IsDrugKeeper(kind)) {
        w = checked ? u"  LBBH00<>'9' and "_sql
                    : u"  TZRQ00 is null and LBBH00<>'9' and not exists(select 1 from YF_YPKCXX where"
                      " YFBMBH = :CURDEPT and YPNM00 =a.YPNM00 and ZTBZ00 = '1') and "_sql;
    } else if (DrugFlag == 1) {
        w = checked ? u"  LBBH00<>'9' and "_sql
                    : u"  TZRQ00 is null and LBBH00<>'9' and not exists(select 1 from YF_KSKCXX where"
                      " KSBMBH = :CURDEPT and YPNM00 =a.YPNM00 and ZTBZ00 = '1') and "_sql;
    } else {
        w = checked ? u"  LBBH00='9' and "_sql : u"  TZRQ00 is null and LBBH00='9' and "_sql;
    }
    Sql c;
    // A stock department narrows the list to what it holds a row for: pharmacies look in
    // YF_YPKCXX, kind 6 in YK_YPKCXX, and other kinds get no such condition.
    if (StockDeptNo > 0) {
        params[u"STOCKDEPT"_s] = StockDeptNo;
        if (IsPharmacy(kind))
            w += u" exists (select 1 from YF_YPKCXX where YFBMBH = :STOCKDEPT and YPNM00 =a.YPNM00) and "_sql;
        else if (kind.startsWith(u'6'))
            w += u" exists (select 1 from YK_YPKCXX where YKBMBH = :STOCKDEPT and YPNM00 =a.YPNM00) and "_sql;
        if (GetSysParam(u"YF_TYYPSSSSFXSKCSL"_s, u"0"_s) == u"1"_s) {
            if (IsPharmacy(kind))
                c = u",(select SJKCSL from YF_YPKCXX where YFBMBH = :CURDEPT and YPNM00 =a.YPNM00 limit 1)"
                    " KCSL00  "_sql;
            else if (kind.startsWith(u'6') || kind.startsWith(u'c'))
                c = u",(select KCSL00 from VW_YK_YPKCXX where YKBMBH = :CURDEPT and YPNM00 =a.YPNM00 limit 1)"
                    " KCSL00  "_sql;
        }
    }
    const Sql d = IsPharmacy(kind)
        ? u",(select ZTBZ00 from YF_YPKCXX where YFBMBH = :CURDEPT and YPNM00 =a.YPNM00) ZTBZ00 "_sql
        : u" ,'0' ZTBZ00 "_sql;
    // Only the spell-code search of a materials department may match from the start when asked to.
    const bool prefix = CKPYM->isChecked() && GetUserParam(u"IPTDRT"_s, u"N"_s) == u"Y"_s && kind.startsWith(u'c');
    // Upper case here answers the upper() around the searched column. Typing amxl looks for
    // %AMXL%, or AMXL% when prefix holds.
    params[u"PATTERN"_s] = (prefix ? QString(text + u"%"_s) : QString(u"%"_s + text + u"%"_s)).toUpper();
    // Only the column name varies with the button; the typed text travels as the bound PATTERN.
    Sql l;
    if (CKBM->isChecked())
        l = u" upper(YPBM00) like :PATTERN "_sql;
    else if (CKWBM->isChecked())
        l = u" upper(WBSM00) like :PATTERN "_sql;
    else if (CKYPM->isChecked())
        l = u" upper(YPMC00) like :PATTERN "_sql;
    else if (CKGJYBBM->isChecked())
        l = u" upper(GJBZBM) like :PATTERN "_sql;
    else
        l = u" upper(PYSM00) like :PATTERN "_sql;
    params[u"RTNRUM"_s] = LookupRowLimit;
    const Sql sql = u" SELECT a.* "_sql + c + d + u" FROM VW_BM_YPFLTYYD a where "_sql + w + l + u" limit :RTNRUM"_sql;
    // The login department is bound only where the chosen clauses name it.
    if (sql.Text().contains(u":CURDEPT"_s))
        params[u"CURDEPT"_s] = CurDeptNo;
    OpenQuerySQL(qryYPMX, sql, params);
}

void TfrmCommonYDCX::AcceptDrugRow()
{
    // An empty list answers nothing: the caller would otherwise select a drug that was never shown.
    if (!qryYPMX->Active() || qryYPMX->IsEmpty())
        return;
    CategoryCode = qryYPMX->FieldByName(u"YPFLBH"_s).AsString();
    Field& no = qryYPMX->FieldByName(u"YPNM00"_s);
    // A row without a drug number answers -1, not an empty text.
    DrugNo = no.IsNull() ? u"-1"_s : no.AsString();
    SetModalResult(ModalResult::Ok);
}

void TfrmCommonYDCX::showEvent(QShowEvent* event)
{
    TModalDialog::showEvent(event);
    if (!prepared_)
        PrepareForDepartment();
    cxedtSRM->setFocus();
    cxedtSRM->end(false);
    // The dialog hands its focus in once more as it becomes visible, selecting the whole text: the letters
    // typed next would replace the one that opened it.
    QTimer::singleShot(0, cxedtSRM, [edit = cxedtSRM] { edit->end(false); });
}

// Lets the operator work from the search box alone: arrows move the record while the focus stays,
// and Enter or Space takes it. Space can therefore not be typed into the search, and with an empty
// list Enter and Space are swallowed without closing. True means the key is used up.
bool TfrmCommonYDCX::FormKeyDown(QKeyEvent* event)
{
    const int key = event->key();
    if (focusWidget() == cxedtSRM) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            AcceptDrugRow();
            return true;
        }
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && qryYPMX->Active() && !qryYPMX->IsEmpty()) {
            // The count test stops Down at the last row: with 3 records, RecNo 3 stays at 3.
            if (key == Qt::Key_Down && qryYPMX->RecNo() < qryYPMX->RecordCount())
                qryYPMX->Next();
            else if (key == Qt::Key_Up)
                qryYPMX->Prior();
            cxGrid_CXYP->scrollTo(cxGrid_CXYP->currentIndex());
            return true;
        }
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && focusWidget() == cxGrid_CXYP) {
        AcceptDrugRow();
        return true;
    }
    return TModalDialog::FormKeyDown(event);
}

// Returns false and leaves categoryCode and drugNo untouched unless the dialog closes with OK.
bool ShowDrugLookup(
    const QString& initialText, QString& categoryCode, QString& drugNo, int stockDeptNo, int mode, int drugFlag)
{
    TfrmCommonYDCX dialog;
    dialog.StockDeptNo = stockDeptNo;
    dialog.Mode = mode;
    dialog.DrugFlag = drugFlag;
    dialog.PrepareForDepartment();
    // Setting a non-empty text fires textChanged and so runs the first query, which needs the
    // three fields above; an empty one changes nothing and the list opens empty.
    dialog.cxedtSRM->setText(initialText.trimmed());
    if (dialog.ShowModal() != ModalResult::Ok)
        return false;
    categoryCode = dialog.CategoryCode;
    drugNo = dialog.DrugNo;
    return true;
}
