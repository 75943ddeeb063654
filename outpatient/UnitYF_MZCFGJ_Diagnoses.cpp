/*
 * Keeps the western and TCM diagnoses of one registration in two editable grids, and the TCM
 * syndrome-differentiation fee order beside them. OpenDiagnoses loads both sets and remembers the
 * registration; one event filter then drives the grids, the lookup boxes and the fee combo.
 * ValidateDiagnoses drops unnamed rows and fills blanks, so it belongs before WriteDiagnoses,
 * which hands both sets to the database. For the fee, LoadTcmFeeState records the existing order,
 * SaveTcmFeeOrder compares it with the combo, and ChargeTcmFeeAfterSave works from the members
 * that the save leaves behind.
 */
#include "UnitYF_MZCFGJ_Diagnoses.h"

#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "FormQueries.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "UserMessage.h"
#include "uDLLDM.h"
#include "uGridLookupHelpers.h"
#include "uHisPrivate.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "ufrmMessage.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// Texts and codes pair by position: code "4" sits at index 1 and shows as 其它. A new category needs
// its entry at the same index in both lists.
const QStringList WesternCategoryTexts = {u"主要"_s, u"其它"_s, u"丛属"_s};
const QStringList WesternCategoryCodes = {u"3"_s, u"4"_s, u"5"_s};
const QStringList TcmCategoryTexts = {u"疾病"_s, u"证型"_s};
const QStringList TcmCategoryCodes = {u"1"_s, u"2"_s};

// These follow the order of the AddColumn calls in makeGrid; the key handling and the lookups move
// by them.
constexpr int CategoryColumn = 0;
constexpr int NameColumn = 1;
constexpr int SuspectedColumn = 2;

const QString FeeLabelNone = u"中医辨证论治"_s;
const QString FeeLabelEntered = u"中医辨证论治(已录入)"_s;
const QString FeeLabelCharged = u"中医辨证论治(已收取)"_s;

// Stops before the from clause so that OpenSet can append one more column for the western set.
const Sql DiagnosisColumns = u"select a.ZDXXID, a.GHID00, a.GHH000, a.ZZDBZ0, a.ICD900, a.ZDMSMC, a.JZYS00, a.JZYSXM,"
                             " a.JZKS00, a.ZDMC00, a.SFYZ00, a.SFXYZD"_sql;

// The next category of a row appended after the last one: western 3 → 4 → 5 → 3, TCM 1 → 2 → 1.
QString NextCategory(bool western, const QString& last)
{
    const QStringList& codes = western ? WesternCategoryCodes : TcmCategoryCodes;
    // A category outside the list, or an empty one, gives -1 and starts with the first code.
    // Western "5" is at index 2, and (2 + 1) % 3 = 0 leads back to "3".
    const qsizetype at = codes.indexOf(last.trimmed());
    return at < 0 ? codes.first() : codes.at((at + 1) % codes.size());
}

// Looks at the widget's own setEnabled(false) mark. isEnabled() would also turn false when a
// parent is disabled.
bool OwnEnabled(const QWidget* w)
{
    return w && !w->testAttribute(Qt::WA_ForceDisabled);
}

} // namespace

// The category cell's editor: the texts of a category, the code as the value the grid writes.
class TDiagnosisCategoryEditor : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Code READ Code WRITE SetCode USER true)
public:
    TDiagnosisCategoryEditor(QWidget* parent, const QStringList& texts, const QStringList& codes)
        : QWidget(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        combo_ = new TExpandComboBox(this);
        combo_->addItems(texts);
        // Same order as the texts added above, since the combo's value is taken by position.
        combo_->Values = codes;
        layout->addWidget(combo_);
        // Focus given to the wrapper lands on the combo, so typed keys reach it.
        setFocusProxy(combo_);
    }
    QString Code() const { return combo_->CurrentValue(); }
    // Trimmed so that a padded code still finds its entry; a code that is not in the list passes
    // -1.
    void SetCode(const QString& code) { combo_->SetItemIndex(int(combo_->Values.indexOf(code.trimmed()))); }

private:
    TExpandComboBox* combo_;
};

TMZCFGJDiagnoses::TMZCFGJDiagnoses(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"Panel3"_s);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // Created before the grids, because makeGrid takes these pointers and binds them at once.
    QueryXyzd = NewQuery(this, u"QueryXyzd"_s);
    QueryZyzd = NewQuery(this, u"QueryZyzd"_s);

    auto makeGrid = [&](const QString& name, Query* set, const QString& nameCaption, const QStringList& texts,
                        const QStringList& codes) {
        auto* grid = new TDBGridEh(this, name);
        TGridColumn* category = grid->AddColumn(name + u"Column1"_s, u"ZZDBZ0"_s, u"类别"_s, 50);
        // The lists are captured by value: the factory runs when a cell is edited, long after
        // makeGrid has returned.
        category->EditorFactory
            = [texts, codes](QWidget* p) -> QWidget* { return new TDiagnosisCategoryEditor(p, texts, codes); };
        grid->AddColumn(name + u"Column2"_s, u"ZDMC00"_s, nameCaption, 200);
        grid->AddColumn(name + u"Column3"_s, u"SFYZ00"_s, u"疑诊"_s, 36)->SetCheckBox(u"1"_s, u"0"_s);
        // The category is kept as its code and shown as its text.
        grid->OnGetContentStyle = [grid, texts, codes](int record, int column, int role) -> QVariant {
            if (column != CategoryColumn || role != Qt::DisplayRole || !grid->DataSet())
                return {};
            const int field = grid->DataSet()->FieldIndex(u"ZZDBZ0"_s);
            const QString code = field < 0 ? QString() : grid->DataSet()->AsStringAt(record, field).trimmed();
            const qsizetype at = codes.indexOf(code);
            // A code outside the list is shown as it is stored instead of as a blank cell.
            return at < 0 ? QVariant(code) : QVariant(texts.at(at));
        };
        // Enter is handled by GridEnter through the event filter, which also decides when a new
        // row is appended.
        grid->EnterMovesToNextColumn = false;
        grid->SetEditable(true);
        grid->SetDataSet(set);
        grid->installEventFilter(this);
        layout->addWidget(grid);
        return grid;
    };
    DbgridEhXyzd
        = makeGrid(u"DbgridEhXyzd"_s, QueryXyzd, u"西医诊断名称"_s, WesternCategoryTexts, WesternCategoryCodes);
    DbGridEhZyzd = makeGrid(u"DbGridEhZyzd"_s, QueryZyzd, u"中医诊断名称"_s, TcmCategoryTexts, TcmCategoryCodes);

    auto makeLookup = [&](const QString& name, const QString& table, const QStringList& fields,
                          const QString& codeField, const QString& nameField) {
        auto* edit = new TInputEditBDE(this, name);
        TQueryOption& o = edit->QueryOption;
        o.TableName = table;
        o.FieldList = fields;
        // The field list is flat, four entries to a field: 20 entries make 5 fields for the
        // western lookup, 16 make 4 for the TCM ones.
        o.FieldNumber = int(fields.size() / 4);
        o.InputFieldBM = codeField;
        o.InputFieldMC = nameField;
        o.InputFieldPYM = u"PYSM00"_s;
        o.InputFieldWBM = u"WBSM00"_s;
        edit->hide();
        edit->installEventFilter(this);
        return edit;
    };
    // InpEdtXyzdExit reads the chosen values by position: 0 the name, 1 the code, 4 the
    // infectious-disease flag. That is the field order given here, so a reordering has to be
    // followed there.
    InpEdtXyzd = makeLookup(u"InpEdtXyzd"_s, u"vw_ys_jbzdzd"_s,
        {u"JBMC00"_s, u"疾病名称"_s, u"200"_s, u"是"_s, u"ICD900"_s, u"诊断码"_s, u"80"_s, u"是"_s, u"PYSM00"_s,
            u"拼音首码"_s, u"80"_s, u"是"_s, u"WBSM00"_s, u"五笔首码"_s, u"80"_s, u"是"_s, u"SFCRB0"_s, u"是否传染病"_s,
            u"0"_s, u"否"_s},
        u"ICD900"_s, u"JBMC00"_s);
    InpEdtXyzd->QueryOption.ColorFieldName = u"colour"_s;
    InpEdtXyzd->SetOrderField(u"BZ0000"_s);
    // Serves TCM rows of the syndrome category, while InpEdtZyjbzd below serves the disease
    // category. Both keep name and code in the first two places, so one exit handler can store
    // either.
    InpEdtZyZhzd = makeLookup(u"InpEdtZyZhzd"_s, u"vw_bm_zyzhzd"_s,
        {u"ZHMC00"_s, u"症候诊断名称"_s, u"200"_s, u"是"_s, u"ZHBH00"_s, u"症候诊断码"_s, u"80"_s, u"是"_s, u"PYSM00"_s,
            u"拼音首码"_s, u"80"_s, u"是"_s, u"WBSM00"_s, u"五笔首码"_s, u"80"_s, u"是"_s},
        u"ZHBH00"_s, u"ZHMC00"_s);
    InpEdtZyjbzd = makeLookup(u"InpEdtZyjbzd"_s, u"vw_bm_zyjbzd"_s,
        {u"JBMC00"_s, u"疾病名称"_s, u"200"_s, u"是"_s, u"JBBH00"_s, u"诊断码"_s, u"80"_s, u"是"_s, u"PYSM00"_s,
            u"拼音首码"_s, u"80"_s, u"是"_s, u"WBSM00"_s, u"五笔首码"_s, u"80"_s, u"是"_s},
        u"JBBH00"_s, u"JBMC00"_s);
}

TMZCFGJDiagnoses::~TMZCFGJDiagnoses() = default;

// Both controls belong to the caller's form and may be null; without a combo FeeOffered answers
// false and the fee steps are skipped.
void TMZCFGJDiagnoses::SetTcmFeeControls(TExpandComboBox* combo, QLabel* label)
{
    // A second call must detach the former combo, or its keys would still pass through this
    // filter.
    if (feeCombo_)
        feeCombo_->removeEventFilter(this);
    feeCombo_ = combo;
    feeLabel_ = label;
    if (feeCombo_) {
        feeCombo_->setToolTip(u"中医辩证论治一次挂号只收取一次"_s);
        feeCombo_->installEventFilter(this);
    }
}

// Has to run before LoadTcmFeeState, which looks the stored item up in the combo's Values and
// falls back to index 0 when it is not found.
void TMZCFGJDiagnoses::FillTcmFeeCombo()
{
    FillExpandComboFromTable(
        feeCombo_, u"VW_YS_ZYBZLZ"_s, u" 1=1 order by XSXH00 "_sql, u"ZLXMJC"_s, u"ZLXMID"_s, 0, true);
}

// Diagnoses

void TMZCFGJDiagnoses::OpenDiagnoses(qint64 registrationId, const QString& mode)
{
    // Set before the sets are opened: OpenSet binds it, and RegistrationIdForWrite falls back on
    // it.
    openedRegistrationId_ = registrationId;
    qint64 earlier = 0;
    // Seeding from an earlier visit needs both mode "1" and the system parameter at Y; it is off
    // by default.
    if (mode == u"1"_s && GetSysParam(u"YF_SFMRBRSYCZD"_s, u"N"_s) == u"Y"_s) {
        // The patient's last registration of another day that has a named diagnosis.
        Query q(u"select max(a.GHID00) GHID00 from SF_BRXXB0 a"
                " where a.BRID00 = (select g.BRID00 from SF_BRXXB0 g where g.GHID00 = :GHID00)"
                "   and a.GHRQ00 <> to_char(sysdate, 'YYYYMMDD') and coalesce(a.GHLB00, 0) <> -99999"
                "   and exists (select 1 from YS_BRZDXX b where b.GHID00 = a.GHID00 and b.ZDMC00 is not null)"_sql);
        q.ParamByName(u"GHID00"_s).SetAsInteger(registrationId);
        q.Open();
        // max() returns one row even when nothing matches, with a null value; OpenSet seeds only
        // from an id above 0.
        earlier = q.Fields(0).AsLargeInt();
    }
    OpenSet(QueryXyzd, true, mode, earlier);
    OpenSet(QueryZyzd, false, mode, earlier);
}

// Loads one of the two sets by SFXYZD, '1' western and '0' TCM. Mode "1" prepares rows to be
// written as new and guarantees at least one row to type in; mode "2" opens the stored rows for
// editing.
void TMZCFGJDiagnoses::OpenSet(Query* set, bool western, const QString& mode, qint64 earlierRegistration)
{
    Sql sql = DiagnosisColumns;
    // A left join, so a diagnosis whose code has no match in XT_ICD900 stays in the list with an
    // empty infectious flag.
    if (western)
        sql += u", b.SFCRB0 from YS_BRZDXX a left join XT_ICD900 b on b.ICD900 = a.ICD900"_sql;
    else
        sql += u" from YS_BRZDXX a"_sql;
    sql += u" where a.GHID00 = :GHID00 and a.SFXYZD = :SFXYZD order by a.ZDXXID"_sql;
    set->Close();
    set->SetSQL(sql);
    set->ParamByName(u"GHID00"_s).SetAsInteger(openedRegistrationId_);
    set->ParamByName(u"SFXYZD"_s).SetAsString(western ? u"1"_s : u"0"_s);
    set->Open();

    if (mode == u"1"_s) {
        // Rows to be written anew: none of them counts as stored.
        for (set->First(); !set->Eof(); set->Next()) {
            set->Edit();
            // DiagnosesToWrite passes a null id on as an empty string.
            set->FieldByName(u"ZDXXID"_s).Clear();
            set->Post();
        }
        if (set->IsEmpty()) {
            // The starting row is a western "3" or a TCM "1" with no name, unless the earlier
            // registration has a diagnosis of this kind. If the name stays blank, ValidateSet
            // deletes the row again.
            QString category = western ? u"3"_s : u"1"_s, name, suspected;
            if (earlierRegistration > 0) {
                Query first(u"select ZZDBZ0, ZDMC00, SFYZ00 from YS_BRZDXX"
                            " where GHID00 = :GHID00 and SFXYZD = :SFXYZD order by ZDXXID limit 1"_sql);
                first.ParamByName(u"GHID00"_s).SetAsInteger(earlierRegistration);
                first.ParamByName(u"SFXYZD"_s).SetAsString(western ? u"1"_s : u"0"_s);
                first.Open();
                if (!first.IsEmpty()) {
                    category = first.FieldByName(u"ZZDBZ0"_s).AsString();
                    name = first.FieldByName(u"ZDMC00"_s).AsString();
                    suspected = first.FieldByName(u"SFYZ00"_s).AsString();
                }
            }
            set->Append();
            set->FieldByName(u"ZZDBZ0"_s).SetAsString(category);
            set->FieldByName(u"ZDMC00"_s).SetAsString(name);
            set->FieldByName(u"SFYZ00"_s).SetAsString(suspected);
            set->Post();
        }
        set->First();
    } else if (mode == u"2"_s && !set->IsEmpty()) {
        // The current row stays in edit state here; ValidateSet and DiagnosesToWrite post it
        // before they go through the set.
        set->Edit();
    }
}

// Gives "1" when neither set holds a row and "2" as soon as one does. The blank starting row
// counts too: after an opening in mode "1" the answer is "2".
QString TMZCFGJDiagnoses::ChooseOpenMode() const
{
    const auto empty = [](const Query* q) { return !q->Active() || q->IsEmpty(); };
    return empty(QueryXyzd) && empty(QueryZyzd) ? u"1"_s : u"2"_s;
}

// Stops at the first set that fails, so the operator gets one warning at a time and the TCM set is
// not touched until the western one passes.
bool TMZCFGJDiagnoses::ValidateDiagnoses()
{
    return ValidateSet(QueryXyzd, true) && ValidateSet(QueryZyzd, false);
}

// Checks and also changes the set: unnamed rows are deleted and missing registration, doctor and
// department values filled in. On failure the cursor stays on the offending row, so the focused
// grid shows where to correct it.
bool TMZCFGJDiagnoses::ValidateSet(Query* set, bool western)
{
    // A set that was not opened has nothing to check and must not block the save.
    if (!set->Active())
        return true;
    TDataGrid* grid = western ? static_cast<TDataGrid*>(DbgridEhXyzd) : DbGridEhZyzd;
    if (set->GetState() != Query::State::Browse)
        set->Post();
    int mainCount = 0;
    set->First();
    while (!set->Eof()) {
        if (set->FieldByName(u"ZDMC00"_s).AsString().trimmed().isEmpty()) {
            // Deleting the last row moves back onto a row already checked.
            const bool last = set->RecNo() == set->RecordCount();
            set->Delete();
            if (last)
                break;
            // No Next() here, because the delete has already brought the following row under the
            // cursor. With rows A, blank, C, deleting the second makes C the second, and a further
            // step would skip it.
            continue;
        }
        const QString category = set->FieldByName(u"ZZDBZ0"_s).AsString().trimmed();
        if (category.isEmpty()) {
            grid->SetCol(CategoryColumn);
            ShowWarning(western ? u"西医诊断类别必须填写！"_s : u"中医诊断类别必须填写！"_s);
            grid->setFocus();
            return false;
        }
        set->Edit();
        // Existing values are kept, so a diagnosis entered by another doctor does not change hands
        // when the current operator saves.
        auto fillWhenEmpty = [set](const QString& field, const QVariant& value) {
            if (set->FieldByName(field).AsString().trimmed().isEmpty())
                set->FieldByName(field).SetValue(value);
        };
        fillWhenEmpty(u"SFYZ00"_s, u"0"_s);
        if (set->FieldByName(u"GHID00"_s).AsFloat() < 1)
            set->FieldByName(u"GHID00"_s).SetAsInteger(RegistrationIdForWrite());
        fillWhenEmpty(u"GHH000"_s, RegistrationNo.trimmed());
        fillWhenEmpty(u"JZYS00"_s, CurOperatorNo);
        fillWhenEmpty(u"JZYSXM"_s, CurOperatorName);
        fillWhenEmpty(u"JZKS00"_s, CurDeptNo);
        set->Post();
        // The count rises only for western rows of category "3". The second such row brings it to
        // 2 and is refused; a set without a main diagnosis passes.
        if (western && category == u"3"_s && ++mainCount > 1) {
            grid->SetCol(CategoryColumn);
            ShowWarning(u"西医的主要诊断只能有一个！"_s);
            grid->setFocus();
            return false;
        }
        set->Next();
    }
    return true;
}

// Copies both sets into plain rows for the writer. Although const, it posts a pending edit first,
// so the row being typed is included.
TRegistrationDiagnoses TMZCFGJDiagnoses::DiagnosesToWrite() const
{
    TRegistrationDiagnoses d;
    d.RegistrationId = RegistrationIdForWrite();
    d.RegistrationNo = RegistrationNo;
    for (Query* set : {QueryXyzd, QueryZyzd}) {
        // A set that is not open leaves its Open flag untouched, which keeps "not loaded" apart
        // from "loaded but empty".
        if (!set->Active())
            continue;
        if (set->GetState() != Query::State::Browse)
            set->Post();
        // Reads by record number, so collecting the rows does not move the grid's current row.
        const auto value
            = [set](int record, const QString& field) { return set->AsStringAt(record, set->FieldIndex(field)); };
        QList<TDiagnosisRow> rows;
        const int id = set->FieldIndex(u"ZDXXID"_s);
        // The values are assigned by position, so their order must match the members of
        // TDiagnosisRow.
        for (int r = 0; r < set->RecordCount(); ++r)
            rows.append({set->IsNullAt(r, id) ? QString() : set->AsStringAt(r, id), value(r, u"ZZDBZ0"_s),
                value(r, u"ICD900"_s), value(r, u"ZDMSMC"_s), value(r, u"JZYS00"_s), value(r, u"JZYSXM"_s),
                value(r, u"JZKS00"_s), value(r, u"ZDMC00"_s), value(r, u"SFYZ00"_s)});
        if (set == QueryXyzd) {
            d.WesternOpen = true;
            d.Western = rows;
        } else {
            d.TcmOpen = true;
            d.Tcm = rows;
        }
    }
    return d;
}

// Belongs before the save's own writes, because it ends whatever work is pending on the connection
// at that point.
bool TMZCFGJDiagnoses::CheckDiagnosesBeforeSave()
{
    // What was pending goes with the answer, so that the save's own rollback undoes only the save.
    const bool valid = ValidateDiagnoses();
    EndPendingWork(valid);
    return valid;
}

TPricingRefusal TMZCFGJDiagnoses::WriteDiagnoses()
{
    try {
        WriteRegistrationDiagnoses(DiagnosesToWrite());
    } catch (const DbError& e) {
        // A lost connection is passed up to the caller; other database errors become a refusal
        // with the message and its detail.
        if (IsConnectionLost(e))
            throw;
        // A second box with "诊断名称不能重复！" or "诊断名称，诊断类别不能为空！" was meant to follow by a
        // result code the error box never sets; the box carries the database's own words instead.
        return {TPricingRefusal::Error, FormCaption + u"\r\n"_s + ExtractUserMessage(e.Message()), e.ErrorDetail()};
    }
    return {};
}

// The id set on the panel wins; while it is 0 or less, the one last opened is used. With
// RegistrationId 0 and 512 opened, rows are written for 512.
qint64 TMZCFGJDiagnoses::RegistrationIdForWrite() const
{
    return RegistrationId > 0 ? RegistrationId : openedRegistrationId_;
}

// Entering

void TMZCFGJDiagnoses::ShowWesternDiagnosisLookup(const QString& text)
{
    BeginGridLookup(InpEdtXyzd, DbgridEhXyzd, text);
}

void TMZCFGJDiagnoses::ShowTcmDiagnosisLookup(const QString& text)
{
    // Category "1" searches the diseases. Anything else, a blank category or a closed set
    // included, searches the syndromes.
    const QString category = QueryZyzd->Active() ? QueryZyzd->FieldByName(u"ZZDBZ0"_s).AsString().trimmed() : QString();
    BeginGridLookup(category == u"1"_s ? InpEdtZyjbzd : InpEdtZyZhzd, DbGridEhZyzd, text);
}

bool TMZCFGJDiagnoses::eventFilter(QObject* watched, QEvent* event)
{
    bool handled = false;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        RunGuarded([&] {
            if (watched == DbgridEhXyzd || watched == DbGridEhZyzd) {
                handled = GridKeyPress(static_cast<TDataGrid*>(watched), key);
            } else if (auto* edit = qobject_cast<TInputEditBDE*>(watched);
                       edit && (edit == InpEdtXyzd || edit == InpEdtZyZhzd || edit == InpEdtZyjbzd)) {
                if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                    TDataGrid* grid = edit == InpEdtXyzd ? static_cast<TDataGrid*>(DbgridEhXyzd) : DbGridEhZyzd;
                    // Must come before the column moves: InpEdtXyzdExit stores the choice only
                    // while the grid is on the name column.
                    InpEdtXyzdExit(edit);
                    grid->SetCol(NameColumn + 1);
                    handled = true;
                }
            } else if (watched == feeCombo_) {
                handled = EComboZYBZLZKeyPress(key);
            }
        });
    } else if (event->type() == QEvent::FocusOut) {
        auto* edit = qobject_cast<TInputEditBDE*>(watched);
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching windows or opening a popup does not count as leaving the box. The visibility
        // test keeps the exit from running twice, since InpEdtXyzdExit hides the box and that
        // costs it the focus again.
        if (edit && edit->isVisible() && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && (edit == InpEdtXyzd || edit == InpEdtZyZhzd || edit == InpEdtZyjbzd))
            RunGuarded([&] { InpEdtXyzdExit(edit); });
    }
    return handled || QWidget::eventFilter(watched, event);
}

// Returns true when the key is used up here and false when the grid should handle it itself.
bool TMZCFGJDiagnoses::GridKeyPress(TDataGrid* grid, QKeyEvent* key)
{
    const bool western = grid == DbgridEhXyzd;
    Query* set = grid->DataSet();
    // Keys an open cell editor passes on are the editor's.
    if (QApplication::focusWidget() && QApplication::focusWidget() != grid)
        return false;
    switch (key->key()) {
    // Swallowed, so this key adds no row; rows are appended by GridEnter, or by typing into an
    // empty set.
    case Qt::Key_Insert:
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        TDataGrid* target = western ? static_cast<TDataGrid*>(DbGridEhZyzd) : DbgridEhXyzd;
        // Tab runs from western to TCM to the prescription lines. Going back from TCM, or with no
        // LineGrid, leads to the western grid.
        if (!western && !back && LineGrid) {
            LineGrid->setFocus(Qt::TabFocusReason);
            LineGrid->SetCol(0);
            return true;
        }
        target->setFocus(Qt::TabFocusReason);
        target->SetCol(NameColumn);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        GridEnter(grid);
        return true;
    default:
        break;
    }
    if (!set || !set->Active())
        return false;
    const QString text = key->text();
    if (text.isEmpty() || (key->modifiers() & (Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier)))
        return false;
    const QChar c = text.at(0);
    // Space on the name opens the lookup with no search text. The row must exist by then, because
    // InpEdtXyzdExit writes nothing into an empty set and the TCM lookup is chosen by the row's
    // category.
    if (c == u' ' && grid->Col() == NameColumn) {
        if (set->IsEmpty()) {
            set->Append();
            set->FieldByName(u"ZZDBZ0"_s).SetAsString(western ? u"3"_s : u"1"_s);
        } else if (set->GetState() == Query::State::Browse) {
            set->Edit();
        }
        // The single space still counts as unnamed, because ValidateSet trims the name; a lookup
        // left without a choice therefore leaves no diagnosis behind.
        if (set->FieldByName(u"ZDMC00"_s).AsString().isEmpty())
            set->FieldByName(u"ZDMC00"_s).SetAsString(u" "_s);
        set->Post();
        if (western)
            ShowWesternDiagnosisLookup({});
        else
            ShowTcmDiagnosisLookup({});
        return true;
    }
    if (c.isLetterOrNumber() || c == u' ') {
        if (set->IsEmpty()) {
            set->Append();
            set->FieldByName(u"ZZDBZ0"_s).SetAsString(western ? u"3"_s : u"1"_s);
            set->Post();
        } else if (set->GetState() == Query::State::Browse) {
            set->Edit();
        }
        // Only the name takes typed text; the other cells have their own editors.
        return grid->Col() != NameColumn;
    }
    return false;
}

// Enter walks category, name, suspected, then the name of the next row. On the last row's
// suspected cell it appends a row with the following category: after a western "3" comes a "4".
void TMZCFGJDiagnoses::GridEnter(TDataGrid* grid)
{
    Query* set = grid->DataSet();
    if (!set || !set->Active())
        return;
    // Posted before moving on, so the row being typed is included in the record count compared
    // below.
    if (set->GetState() != Query::State::Browse)
        set->Post();
    if (grid->Col() < SuspectedColumn) {
        grid->SetCol(grid->Col() + 1);
        return;
    }
    if (set->RecNo() < set->RecordCount()) {
        set->Next();
        grid->SetCol(NameColumn);
        return;
    }
    const bool western = grid == DbgridEhXyzd;
    const QString last = set->IsEmpty() ? QString() : set->FieldByName(u"ZZDBZ0"_s).AsString();
    set->Append();
    set->FieldByName(u"ZZDBZ0"_s).SetAsString(NextCategory(western, last));
    set->Post();
    set->Last();
    grid->SetCol(NameColumn);
}

// Shared by Enter and by loss of focus. It stores the chosen name and code in the current row,
// then closes the box and returns to the grid; with no choice made, the row stays as it was.
void TMZCFGJDiagnoses::InpEdtXyzdExit(TInputEditBDE* edit)
{
    const bool western = edit == InpEdtXyzd;
    TDataGrid* grid = western ? static_cast<TDataGrid*>(DbgridEhXyzd) : DbGridEhZyzd;
    Query* set = grid->DataSet();
    const QStringList chosen = edit->ResultValues;
    // Name and code are both needed. value(4) on a shorter list gives an empty string, so a
    // missing flag raises no warning.
    const bool hasRow = chosen.size() >= 2;
    if (western && hasRow && chosen.value(4).trimmed() == u"1"_s)
        ShowMsg(u"您输入的诊断是传染病,请注意填写传染病卡!"_s);
    if (hasRow && grid->Col() == NameColumn && set && set->Active() && !set->IsEmpty()) {
        if (set->GetState() == Query::State::Browse)
            set->Edit();
        set->FieldByName(u"ZDMC00"_s).SetAsString(chosen.value(0).trimmed());
        set->FieldByName(u"ICD900"_s).SetAsString(chosen.value(1).trimmed());
        if (western)
            set->FieldByName(u"SFCRB0"_s).SetAsString(chosen.value(4).trimmed());
        set->Post();
    }
    // Emptied so that a later exit without a choice cannot store this diagnosis in another row.
    edit->ResultValues.clear();
    edit->clear();
    edit->hide();
    grid->setFocus();
}

bool TMZCFGJDiagnoses::EComboZYBZLZKeyPress(QKeyEvent* key)
{
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Enter goes to the western grid, or to the prescription lines when the diagnosis panel is
        // hidden or disabled.
        if (isVisible() && isEnabled() && DbgridEhXyzd->isEnabled()) {
            DbgridEhXyzd->setFocus();
            DbgridEhXyzd->SetCol(NameColumn);
        } else if (LineGrid && LineGrid->isEnabled()) {
            LineGrid->setFocus();
            LineGrid->SetCol(0);
        }
        return true;
    }
    // A drop-down list: typed characters choose nothing.
    return !key->text().isEmpty() && key->text().at(0).isPrint();
}

// TCM syndrome-differentiation fee

bool TMZCFGJDiagnoses::FeeOffered() const
{
    // Both tests look at the combo's own state, so a hidden or disabled parent does not by itself
    // withdraw the fee.
    return feeCombo_ && !feeCombo_->isHidden() && OwnEnabled(feeCombo_);
}

void TMZCFGJDiagnoses::LoadTcmFeeState(const QString& registrationNo)
{
    // Takes the newest order of the registration with a positive quantity, passing over those that
    // another row of the same ZYGHID names in CXDJH0.
    Query q(u"select a.YJDJH0, a.ZLXMID, a.XMZT00 from YJ_YW0000 a join YS_ZYBZLZ b on b.ZLXMID = a.ZLXMID"
            " where a.ZYHGHH = :GHH000 and a.MZZYBZ = '0' and a.SL0000 > 0"
            "   and not exists (select 1 from YJ_YW0000 c where c.ZYGHID = a.ZYGHID and c.CXDJH0 = a.YJDJH0)"
            " order by a.YJDJH0 desc limit 1"_sql);
    q.ParamByName(u"GHH000"_s).SetAsString(registrationNo.trimmed());
    q.Open();
    bool enabled = true;
    QString label = FeeLabelNone;
    if (q.IsEmpty()) {
        feeOrderNo_.clear();
        feeItem_.clear();
    } else {
        feeOrderNo_ = q.FieldByName(u"YJDJH0"_s).AsString();
        feeItem_ = q.FieldByName(u"ZLXMID"_s).AsString();
        const QString state = q.FieldByName(u"XMZT00"_s).AsString();
        if (state == u"0"_s || state == u"1"_s) {
            label = FeeLabelEntered;
        } else {
            // In any other state the combo is locked, which makes FeeOffered false; saving and
            // deleting then leave the order alone.
            enabled = false;
            label = FeeLabelCharged;
        }
    }
    if (feeCombo_) {
        feeCombo_->setEnabled(enabled);
        // With no order, or an item missing from the list, indexOf gives -1 and max() selects the
        // first entry.
        feeCombo_->SetItemIndex(std::max(0, int(feeCombo_->Values.indexOf(feeItem_))));
    }
    if (feeLabel_)
        feeLabel_->setText(label);
}

// Operation 1 changes an order, 2 creates one and 3 deletes it. The doctor comes from
// feeDoctorNo_, which SaveTcmFeeOrder sets before its call; returnedOrderNo may be null when the
// number is not wanted.
TPricingRefusal TMZCFGJDiagnoses::CallFeeProcedure(
    int operation, const QString& orderNo, const QString& item, QString* returnedOrderNo, const QString& failText)
{
    TTcmFeeCall call;
    call.Operation = operation;
    call.OrderNo = orderNo;
    call.Item = item;
    call.RegistrationId = RegistrationIdForWrite();
    call.PatientId = PatientId;
    call.DoctorNo = feeDoctorNo_;
    call.Dept = RegistrationDept;
    try {
        const QString returned = CallTcmFeeOrder(call);
        if (returnedOrderNo)
            *returnedOrderNo = returned;
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        return {TPricingRefusal::Message, failText, e.ErrorDetail()};
    }
    return {};
}

TPricingRefusal TMZCFGJDiagnoses::SaveTcmFeeOrder(const QString& doctorStaffNo)
{
    // Cleared before any early return, or ChargeTcmFeeAfterSave could charge the order of a
    // previous save.
    savedFeeOrderNo_.clear();
    // A hidden or disabled combo (another class, or a fee already taken) leaves the order as it is.
    if (!FeeOffered())
        return {};
    // Both members are set even when the item turns out unchanged, because charging after the save
    // reads them.
    selectedFeeItem_ = feeCombo_->CurrentValue();
    feeDoctorNo_ = doctorStaffNo;
    if (selectedFeeItem_ == feeItem_)
        return {};
    // Stored item A with B chosen gives 1, A with nothing chosen gives 3, and nothing stored with
    // B chosen gives 2. Both empty has already returned above as equal.
    const int operation = !feeItem_.isEmpty() && !selectedFeeItem_.isEmpty() ? 1 : !feeItem_.isEmpty() ? 3 : 2;
    QString returned;
    // A deletion has no chosen item to send, so it names the stored one.
    TPricingRefusal refused = CallFeeProcedure(operation, feeOrderNo_, operation == 3 ? feeItem_ : selectedFeeItem_,
        &returned, u"提交中医辩证论治费不能成功！"_s);
    if (!refused.Refused() && operation != 3)
        savedFeeOrderNo_ = returned;
    return refused;
}

// An order number returned by this save comes first; otherwise an unchanged, still open order is
// offered for charging. After a deletion the chosen item is empty and nothing is charged.
void TMZCFGJDiagnoses::ChargeTcmFeeAfterSave()
{
    if (!savedFeeOrderNo_.isEmpty())
        ChargeTcmFee(savedFeeOrderNo_);
    else if (FeeOffered() && !feeOrderNo_.isEmpty() && !selectedFeeItem_.isEmpty())
        ChargeTcmFee(feeOrderNo_);
}

// Works on the stored order and item, whatever the combo shows now; an order already charged has
// locked the combo and is left in place.
TPricingRefusal TMZCFGJDiagnoses::CancelTcmFeeOrder()
{
    if (!FeeOffered() || feeOrderNo_.isEmpty())
        return {};
    return CallFeeProcedure(3, feeOrderNo_, feeItem_, nullptr, u"删除中医辩证论治费不能成功！"_s);
}

// Without an active card account, the operator's Yes or a badge number, it returns before charging
// and the saved order stays as it is.
void TMZCFGJDiagnoses::ChargeTcmFee(const QString& orderNo)
{
    if (!HasActiveCardAccount(PatientId))
        return;
    if (!ConfirmYesNo(u"是否现在收取病人的中医辩证论治费？"_s, 3))
        return;
    // Charging takes the badge number from XKH000, not the staff number the fee order was saved
    // with.
    Query badge(u"select XKH000 from BM_YGBM00 where YGBH00 = :YGBH00"_sql);
    badge.ParamByName(u"YGBH00"_s).SetAsString(feeDoctorNo_);
    badge.Open();
    const QString badgeNo = badge.IsEmpty() ? QString() : badge.Fields(0).AsString().trimmed();
    if (badgeNo.isEmpty()) {
        ShowMsg(u"查询不到员工号，不能收取中医辩证论治费."_s);
        return;
    }
    // A refusal is shown but not returned, so a failed charge does not turn the finished save into
    // a failure.
    const TCheckRefusal refused = ChargeTcmFeeOrder(orderNo, badgeNo, RegistrationDept);
    if (refused.Refused)
        ShowErrorDetail(FormCaption + u"\r\n"_s + ExtractUserMessage(refused.Message), refused.Detail);
}

#include "UnitYF_MZCFGJ_Diagnoses.moc"
