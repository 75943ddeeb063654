/*
 * Keeps each operator's grid layouts and each department's grid filters in memory and in the
 * database, and also builds allergy texts, checks identity numbers and reads the input methods of
 * lookup edits. Layouts and filters share one pattern: a master list loads its items by module,
 * each item loads its detail rows when it gets its id, and EditState decides which statements Save
 * runs in one transaction. InitGridSettingsManager creates the layout manager and registers the
 * callback that applies stored layouts to a form; SaveGridSettings takes the opposite path, from
 * the grid's columns through the list to the tables.
 */
#include "uHisPubClass.h"

#include "DataGrid.h"
#include "uBaseDLLForm.h"
#include "uBaseDLLFrame.h"
#include "uControlTexts.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uModuleHooks.h"
#include "uTextRules.h"
#include "ufrmMessage.h"

#include <QComboBox>
#include <QDialog>
#include <QSignalBlocker>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

// The kind picks the heading and is also handed to the database function; a kind other than "0"
// and "1" gets the third heading. An empty answer becomes 未发现, so the heading never stands alone.
QString TgtBaseBM_BRXXB0::GetAllergyText(const QString& kind, const QString& extra, double patientId)
{
    const QString prefix = kind == u"0"_s ? u"药物过敏史:"_s : kind == u"1"_s ? u"食物过敏史:"_s : u"其他过敏史:"_s;
    // This query object is shared, so the answer is copied into a string before anything else can
    // reopen it.
    Query* query = DLLDM->QryTemp;
    OpenQuerySQL(query, u"select SF_XT_BRGMJL_DZBL('0', :BRID00, :GMLX00, :EXTRA) as BRGMXX from dual "_sql,
        {{u"BRID00"_s, FloatToText(patientId)}, {u"GMLX00"_s, kind}, {u"EXTRA"_s, extra}});
    const QString text = query->FieldByName(u"BRGMXX"_s).AsString().trimmed();
    return prefix + (text.isEmpty() ? u"未发现"_s : text);
}

QString TgtBaseBM_BRXXB0::GetAllergyHistory(const QString& extra, double patientId)
{
    // Written as a negated comparison so that NaN is turned away together with zero and negative
    // ids.
    if (!(patientId > 0))
        return {};
    return GetAllergyText(u"0"_s, extra, patientId) + u"\r\n"_s + GetAllergyText(u"1"_s, extra, patientId) + u"\r\n"_s
        + GetAllergyText(u"2"_s, extra, patientId);
}

// An empty number passes, so a caller that requires one must test for that itself. The length rule
// costs no query and comes first; with the parameter at N a number of another length, such as 15
// characters, goes on to the database function, whose answer 1 alone means valid.
bool TgtBaseBM_BRXXB0::CheckIDCardNo(const QString& idNo, bool showMsg)
{
    const QString number = idNo.trimmed();
    if (number.isEmpty())
        return true;
    if (GetSysParam(u"SF_JKDJSSFZHSFXZSBW"_s, u"N"_s) == u"Y"_s && number.size() != 18) {
        if (showMsg)
            ShowMsg(u"请输入18位的身份证号！"_s);
        return false;
    }
    const auto query = OpenNewQuery(u"select SF_XT_CHECKSFZH(:SFZH) as RESULT from dual"_sql, {{u"SFZH"_s, number}});
    if (query->FieldByName(u"RESULT"_s).AsInteger() == 1)
        return true;
    if (showMsg)
        ShowMsg(u"该号码为无效的身份证号码，请输入正确的身份证号！"_s);
    return false;
}

// Grid layouts

TgtBGSZManager* GridSettingsManager = nullptr;

namespace {

// Owns the manager; GridSettingsManager is only a plain pointer to the same object, so the two are
// set and cleared together.
std::unique_ptr<TgtBGSZManager> ownedGridSettingsManager;

// The manager comes with the environment load of the first call.
const bool gridSettingsStepRegistered = [] {
    // Runs while the module's static objects are set up. The constant exists only to make this
    // call happen.
    RegisterEnvironmentHook(InitGridSettingsManager);
    return true;
}();

// Turns a missing connection into a DbError, so callers can use the reference without a test and
// handle this case like any other database failure.
Database& LayoutDatabase()
{
    Database* db = HisDatabase();
    if (!db)
        throw DbError(DbError::Kind::ConnectionLost, u"与数据库的连接已断开"_s);
    return *db;
}

// The statement must name its result column NewId, because the value is read by that name.
double NewId(const Sql& sql)
{
    Query q(sql, &LayoutDatabase());
    q.Open();
    const double id = q.FieldByName(u"NewId"_s).AsFloat();
    q.Close();
    return id;
}

// A DbError carries its text as a QString of its own; the what() text of other exceptions is read
// as UTF-8.
QString ErrorMessageOf(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return db->Message();
    return QString::fromUtf8(e.what());
}

// Puts a banded column at a place of a band: the band's other columns move aside, as dragging it there
// would move them; the old band closes the gap.
void MoveToBandPlace(TDataGrid* view, TGridColumn* column, int band, int place)
{
    // Lists the columns of a band without the one being moved, ordered by place. The stable sort
    // keeps columns with equal places in the grid's own order.
    auto bandColumns = [view, column](int b) {
        QList<TGridColumn*> list;
        for (TGridColumn* c : view->Columns()) {
            if (c != column && c->BandIndex == b)
                list << c;
        }
        std::stable_sort(list.begin(), list.end(), [](auto* x, auto* y) { return x->ColIndex < y->ColIndex; });
        return list;
    };
    const int oldBand = column->BandIndex;
    QList<TGridColumn*> target = bandColumns(band);
    // The clamp turns a stored place beyond the end into the last one. With A, B, C at 0, 1, 2 and
    // X put at place 1, the renumbering below gives A 0, X 1, B 2, C 3.
    target.insert(std::clamp(place, 0, int(target.size())), column);
    column->BandIndex = band;
    for (int i = 0; i < target.size(); ++i)
        target[i]->ColIndex = i;
    if (oldBand != band) {
        const QList<TGridColumn*> rest = bandColumns(oldBand);
        for (int i = 0; i < rest.size(); ++i)
            rest[i]->ColIndex = i;
    }
}

// The code is stored as GDTYPE, so the numbers must not change for kinds that already have saved
// layouts. 0 marks a grid whose layout cannot be saved, and 3 makes SaveGridSettings go through
// the bands.
quint8 GridKindCode(const TDataGrid* grid)
{
    switch (grid->Kind()) {
    case TGridKind::BandedTableView:
        return 3;
    case TGridKind::TableView:
        return 2;
    case TGridKind::GridEh:
        return 1;
    default:
        return 0;
    }
}

} // namespace

double NewGridLayoutId()
{
    return NewId(u"select SQ_XT_BGSZJY_BGSZID.nextVal NewId from dual"_sql);
}

double NewGridColumnId()
{
    return NewId(u"select SQ_XT_BGSZMX_MXID00.NextVal NewId from dual"_sql);
}

// Loads at once, so an id that has just been taken from the sequence leaves an empty list ready
// for SetColumn.
void TgtBGSZDetailList::SetLayoutId(double id)
{
    BGSZID = id;
    Load(id);
}

void TgtBGSZDetailList::Load(double id)
{
    Clear();
    // The order matters when the layout is applied: columns are put in place from left to right
    // within each band, so a later move does not shift one already placed. Grids without bands
    // store 0 for BDINDX and BDCLDX, which leaves CLINDX to decide.
    Query q(
        u"select * from XT_BGSZMX where BGSZID = :BGSZID order by BDINDX,BDCLDX,CLINDX,MXID00"_sql, &LayoutDatabase());
    q.ParamByName(u"BGSZID"_s).SetAsFloat(id);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        TgtBGSZDetailItem* item = Add();
        item->MXID00 = q.FieldByName(u"MXID00"_s).AsFloat();
        item->BGSZID = q.FieldByName(u"BGSZID"_s).AsFloat();
        item->CLFDNM = q.FieldByName(u"CLFDNM"_s).AsString();
        item->SFXS00 = q.FieldByName(u"SFXS00"_s).AsString();
        item->CLCPNM = q.FieldByName(u"CLCPNM"_s).AsString();
        item->CLINDX = q.FieldByName(u"CLINDX"_s).AsInteger();
        item->CLWDTH = q.FieldByName(u"CLWDTH"_s).AsInteger();
        item->BDINDX = q.FieldByName(u"BDINDX"_s).AsInteger();
        item->BDCLDX = q.FieldByName(u"BDCLDX"_s).AsInteger();
    }
    q.Close();
}

// Replaces all stored rows instead of comparing them. It runs inside the transaction of
// TgtBGSZMasterItem::Save, so a failing insert also brings back the rows deleted here. The delete
// uses the list's BGSZID and the inserts each item's own, so both must be the same; SetColumn sees
// to that.
void TgtBGSZDetailList::Save()
{
    Database& db = LayoutDatabase();
    db.Execute(u" delete from XT_BGSZMX where BGSZID = :BGSZID "_sql, {{u"BGSZID"_s, BGSZID}});
    for (int i = 0; i < Count(); ++i) {
        const TgtBGSZDetailItem* c = GetItem(i);
        db.Execute(u"insert into XT_BGSZMX(MXID00,BGSZID,CLFDNM,SFXS00,CLINDX,CLCPNM,CLWDTH,BDINDX,BDCLDX) "_sql
                   u" values(:MXID00,:BGSZID,:CLFDNM,:SFXS00,:CLINDX,:CLCPNM,:CLWDTH,:BDINDX,:BDCLDX)"_sql,
            {{u"MXID00"_s, c->MXID00}, {u"BGSZID"_s, c->BGSZID}, {u"CLFDNM"_s, c->CLFDNM}, {u"SFXS00"_s, c->SFXS00},
                {u"CLINDX"_s, c->CLINDX}, {u"CLCPNM"_s, c->CLCPNM}, {u"CLWDTH"_s, c->CLWDTH}, {u"BDINDX"_s, c->BDINDX},
                {u"BDCLDX"_s, c->BDCLDX}});
    }
}

TgtBGSZDetailItem* TgtBGSZDetailList::FindColumn(const QString& fieldName) const
{
    for (int i = 0; i < Count(); ++i) {
        if (SameTextAscii(GetItem(i)->CLFDNM, fieldName))
            return GetItem(i);
    }
    return nullptr;
}

// Updates the item of the field or adds one. A known field keeps its MXID00 and its caption; only
// visibility, position, width and band are renewed. Items of fields the grid no longer has are not
// removed.
void TgtBGSZDetailList::SetColumn(const QString& fieldName, const QString& visible, const QString& caption,
    int colIndex, int width, int bandIndex, int colInBand)
{
    TgtBGSZDetailItem* item = FindColumn(fieldName);
    if (!item) {
        // The id is taken before Add, so a failing sequence query leaves no half-filled item in
        // the list.
        const double id = NewGridColumnId();
        item = Add();
        item->MXID00 = id;
        item->BGSZID = BGSZID;
        item->CLFDNM = fieldName;
        item->CLCPNM = caption;
    }
    item->SFXS00 = visible;
    item->CLINDX = colIndex;
    item->CLWDTH = width;
    item->BDINDX = bandIndex;
    item->BDCLDX = colInBand;
}

TgtBGSZMasterItem::TgtBGSZMasterItem()
    : XTDM00(CurSystemCode)
{ }

// Gives the item and its column list the same id; the details are read from the database right
// here.
void TgtBGSZMasterItem::SetLayoutId(double id)
{
    BGSZID = id;
    Columns.SetLayoutId(id);
}

// Writes the item according to EditState, reports a failure itself and returns false. On failure
// EditState keeps its value, so RemoveUnsaved can still recognise an item that never reached the
// tables.
bool TgtBGSZMasterItem::Save()
{
    const quint8 state = EditState;
    try {
        Database& db = LayoutDatabase();
        // One save is one unit: a failing statement undoes all of it.
        Transaction tx(&db, Transaction::Kind::Whole);
        // The inner handler rolls back while the transaction still exists and throws again; the
        // outer one then shows the message.
        try {
            switch (state) {
            case esNew:
                MKDLL0 = ModuleFileName;
                db.Execute(u" insert into XT_BGSZJY(BGSZID,MKDLL0,CTNAME,GDNAME,GDTYPE,YGBH00,BMBH00,BGSZLB,XTDM00,"_sql
                           u"MKNBMC,BZ0000) values(:BGSZID,:MKDLL0,:CTNAME,:GDNAME,:GDTYPE,:YGBH00,:BMBH00,:BGSZLB,"_sql
                           u":XTDM00,:MKNBMC,:BZ0000) "_sql,
                    {{u"BGSZID"_s, BGSZID}, {u"MKDLL0"_s, MKDLL0}, {u"CTNAME"_s, CTNAME}, {u"GDNAME"_s, GDNAME},
                        {u"GDTYPE"_s, int(GDTYPE)}, {u"YGBH00"_s, YGBH00}, {u"BMBH00"_s, BMBH00}, {u"BGSZLB"_s, BGSZLB},
                        {u"XTDM00"_s, XTDM00}, {u"MKNBMC"_s, MKNBMC}, {u"BZ0000"_s, BZ0000}});
                Columns.Save();
                break;
            case esChanged:
                db.Execute(u" update XT_BGSZJY set BZ0000 = :BZ0000,XGR000 = :XGR000, "_sql
                           u"XGRQSJ = to_char(sysdate,'yyyymmddhh24:mi:ss') where BGSZID = :BGSZID "_sql,
                    {{u"BZ0000"_s, BZ0000}, {u"XGR000"_s, XGR000}, {u"BGSZID"_s, BGSZID}});
                Columns.Save();
                break;
            case esDeleted:
                // Column rows go before their master row, so no detail is left pointing to a
                // master that is gone.
                db.Execute(u" delete from XT_BGSZMX where BGSZID = :BGSZID "_sql, {{u"BGSZID"_s, BGSZID}});
                db.Execute(u" delete from XT_BGSZJY where BGSZID = :BGSZID "_sql, {{u"BGSZID"_s, BGSZID}});
                break;
            default:
                break;
            }
            tx.Commit(u"Commit"_sql);
        } catch (...) {
            tx.Rollback(u"RollBack"_sql);
            throw;
        }
    } catch (const std::exception& e) {
        ShowErrorDetail(u"保存模板出错"_s, u"错误信息"_s + ErrorMessageOf(e));
        return false;
    }
    // What was written is now what the tables hold: a later failed save must not drop it from memory.
    if (state == esNew || state == esChanged) {
        // A deleted item gets neither the new state nor this message; RestoreDefaults removes it
        // from the list and reports in its own words.
        EditState = esLoaded;
        ShowMsg(u"表格设置保存成功"_s);
    }
    return true;
}

// Does nothing for a view of another class. Stored columns the view lacks are skipped, and a
// stored band that no longer exists leaves the column in its present band, though its visibility
// and width still apply.
void TgtBGSZMasterItem::ApplyToBandedView(TDataGrid* view)
{
    auto* banded = qobject_cast<TcxGridDBBandedTableView*>(view);
    if (!banded)
        return;
    for (int i = 0; i < Columns.Count(); ++i) {
        const TgtBGSZDetailItem* stored = Columns.GetItem(i);
        TGridColumn* column = FindBandedColumnByField(banded, stored->CLFDNM);
        if (!column)
            continue;
        column->SetVisible(stored->SFXS00 == u"1"_s);
        column->SetWidth(stored->CLWDTH);
        if (stored->BDINDX >= 0 && stored->BDINDX < banded->Bands().size())
            MoveToBandPlace(banded, column, stored->BDINDX, stored->BDCLDX);
    }
    // MoveToBandPlace only writes the index members, so the view is told once after all moves.
    // Band visibility comes last because it depends on the final band and visibility of every
    // column.
    banded->ColumnsChanged();
    TgtBGSZManager::SyncBandVisibility(banded);
}

void TgtBGSZMasterItem::ApplyToTableView(TDataGrid* view)
{
    ApplyToGridEh(view);
}

// Relies on the ascending CLINDX order from the load: each SetIndex puts a column behind those
// already placed. Columns without a stored row keep their width and visibility but may be pushed
// along by the moves.
void TgtBGSZMasterItem::ApplyToGridEh(TDataGrid* grid)
{
    if (!grid)
        return;
    for (int i = 0; i < Columns.Count(); ++i) {
        const TgtBGSZDetailItem* stored = Columns.GetItem(i);
        TGridColumn* column = grid->ColumnByField(stored->CLFDNM);
        if (!column)
            continue;
        column->SetVisible(stored->SFXS00 == u"1"_s);
        column->SetIndex(stored->CLINDX);
        column->SetWidth(stored->CLWDTH);
    }
}

TgtBGSZMasterList::TgtBGSZMasterList()
    : ModuleName(ModuleFileName)
{ }

void TgtBGSZMasterList::SetOperator(int operatorNo)
{
    OperatorNo = operatorNo;
    Load(operatorNo);
}

// Reads the operator's layouts for this module and system code. Each item runs a further query for
// its columns through SetLayoutId. If anything fails the whole list is emptied, not left half
// loaded.
void TgtBGSZMasterList::Load(int operatorNo)
{
    Clear();
    try {
        // In SQL an equals test with null is never true, so the second branch is needed to find
        // layouts stored without a system code when the current code is null too.
        Query q(u"select * from VW_XT_BGSZJY where MKDLL0 = :MKDLL0 and YGBH00 = :YGBH00 "_sql
                u"and (XTDM00 = :XTDM00 or (XTDM00 is null and :XTDM00 is null))"_sql,
            &LayoutDatabase());
        q.ParamByName(u"MKDLL0"_s).SetAsString(ModuleName);
        q.ParamByName(u"YGBH00"_s).SetAsInteger(operatorNo);
        q.ParamByName(u"XTDM00"_s).SetAsString(CurSystemCode);
        q.Open();
        for (; !q.Eof(); q.Next()) {
            TgtBGSZMasterItem* item = Add();
            item->SetLayoutId(q.FieldByName(u"BGSZID"_s).AsFloat());
            item->MKDLL0 = q.FieldByName(u"MKDLL0"_s).AsString();
            item->CTNAME = q.FieldByName(u"CTNAME"_s).AsString();
            item->GDNAME = q.FieldByName(u"GDNAME"_s).AsString();
            item->GDTYPE = quint8(q.FieldByName(u"GDTYPE"_s).AsInteger());
            item->YGBH00 = q.FieldByName(u"YGBH00"_s).AsInteger();
            item->BMBH00 = q.FieldByName(u"BMBH00"_s).AsInteger();
            item->CJRQSJ = q.FieldByName(u"CJRQSJ"_s).AsString();
            item->SFYX00 = q.FieldByName(u"SFYX00"_s).AsString() == u"1"_s;
            item->BGSZLB = q.FieldByName(u"BGSZLB"_s).AsInteger();
            item->XGR000 = q.FieldByName(u"XGR000"_s).AsInteger();
            item->XGRQSJ = q.FieldByName(u"XGRQSJ"_s).AsString();
            item->XTDM00 = q.FieldByName(u"XTDM00"_s).AsString();
            item->MKNBMC = q.FieldByName(u"MKNBMC"_s).AsString();
            item->BZ0000 = q.FieldByName(u"BZ0000"_s).AsString();
            item->EditState = esLoaded;
        }
    } catch (...) {
        // The grids keep their designed layouts.
        Clear();
    }
}

// The names of form and grid are the key, with letter case ignored, so renaming either in the
// program cuts it off from its stored layout. Returns null when there is none.
TgtBGSZMasterItem* TgtBGSZMasterList::FindGrid(const QString& formName, const QString& gridName) const
{
    for (int i = 0; i < Count(); ++i) {
        TgtBGSZMasterItem* item = GetItem(i);
        if (SameTextAscii(item->CTNAME, formName) && SameTextAscii(item->GDNAME, gridName))
            return item;
    }
    return nullptr;
}

TgtBGSZMasterItem* TgtBGSZMasterList::AddGrid(
    const QString& formName, const QString& gridName, const QString& keyText, quint8 gridKind)
{
    // Taken before Add, so a failure here leaves the list as it was.
    const double id = NewGridLayoutId();
    TgtBGSZMasterItem* item = Add();
    // Set before SetLayoutId, which queries the database and may throw: RemoveUnsaved then finds
    // the incomplete item by this state and deletes it.
    item->EditState = esNew;
    item->SetLayoutId(id);
    item->MKDLL0 = ModuleName;
    item->CTNAME = formName;
    item->GDNAME = gridName;
    item->GDTYPE = gridKind;
    item->YGBH00 = OperatorNo;
    item->BMBH00 = DeptNo;
    item->SFYX00 = true;
    item->BGSZLB = 0;
    item->XGR000 = -1;
    item->XGRQSJ.clear();
    item->XTDM00 = CurSystemCode;
    item->MKNBMC = keyText;
    item->BZ0000.clear();
    return item;
}

// Lets ApplyToForm skip the walk through all components of a form that has no stored layout.
bool TgtBGSZMasterList::HasFormSettings(const QString& formName) const
{
    for (int i = 0; i < Count(); ++i) {
        if (SameTextAscii(GetItem(i)->CTNAME, formName))
            return true;
    }
    return false;
}

void TgtBGSZMasterList::RemoveUnsaved()
{
    // Backwards, because deleting an item shifts the ones behind it; going forwards would skip the
    // next item.
    for (int i = Count() - 1; i >= 0; --i) {
        if (GetItem(i)->EditState == esNew)
            Delete(i);
    }
}

// The three Apply methods find the item by the grid's object name and hand over to it. A null grid
// or one without a stored layout is left as designed.
void TgtBGSZMasterList::ApplyToBandedView(const QString& formName, TDataGrid* view)
{
    if (TgtBGSZMasterItem* item = view ? FindGrid(formName, view->objectName()) : nullptr)
        item->ApplyToBandedView(view);
}

void TgtBGSZMasterList::ApplyToTableView(const QString& formName, TDataGrid* view)
{
    if (TgtBGSZMasterItem* item = view ? FindGrid(formName, view->objectName()) : nullptr)
        item->ApplyToTableView(view);
}

void TgtBGSZMasterList::ApplyToGridEh(const QString& formName, TDataGrid* grid)
{
    if (TgtBGSZMasterItem* item = grid ? FindGrid(formName, grid->objectName()) : nullptr)
        item->ApplyToGridEh(grid);
}

TgtBGSZManager::TgtBGSZManager()
    : ModuleName(ModuleFileName)
    , SystemCode(CurSystemCode)
{ }

void TgtBGSZManager::LoadForOperator(int operatorNo)
{
    OperatorNo = operatorNo;
    MasterList.SetOperator(operatorNo);
}

// Goes through the components owned by the form, frame or dialog and applies the layout that
// matches each grid's kind. Other controls are ignored, and no error leaves this method, so a bad
// layout cannot stop a form from opening.
void TgtBGSZManager::ApplyToForm(QWidget* control)
{
    // A dialog of its own with a grid saves its layouts under its name as a form does, and gets them back as one.
    if (!qobject_cast<TBaseDLLForm*>(control) && !qobject_cast<TBaseDLLFrame*>(control)
        && !qobject_cast<QDialog*>(control))
        return;
    try {
        const QString formName = control->objectName();
        if (!MasterList.HasFormSettings(formName))
            return;
        for (QObject* component : OwnedComponents(control)) {
            auto* grid = qobject_cast<TDataGrid*>(component);
            if (!grid)
                continue;
            switch (grid->Kind()) {
            case TGridKind::BandedTableView:
                MasterList.ApplyToBandedView(formName, grid);
                break;
            case TGridKind::TableView:
                MasterList.ApplyToTableView(formName, grid);
                break;
            case TGridKind::GridEh:
                MasterList.ApplyToGridEh(formName, grid);
                break;
            default:
                break;
            }
        }
    } catch (...) {
        // The form opens with what was applied so far.
    }
}

// Copies the grid's present columns into the memory item, creating it when needed, and writes it
// when saveNow is set. With saveNow false, true means only that the item in memory is up to date.
bool TgtBGSZManager::SaveGridSettings(QWidget* form, TDataGrid* grid, bool saveNow)
{
    if (!form || !grid)
        return false;
    const quint8 kind = GridKindCode(grid);
    // Grid kinds without a code are refused before the list is touched.
    if (kind == 0)
        return false;
    QString keyText;
    if (auto* baseForm = qobject_cast<TBaseDLLForm*>(form))
        keyText = baseForm->KeyText;
    TgtBGSZMasterItem* item = MasterList.FindGrid(form->objectName(), grid->objectName());
    try {
        if (item)
            item->EditState = esChanged;
        else
            item = MasterList.AddGrid(form->objectName(), grid->objectName(), keyText, kind);

        // Columns are found again by field name, so one without a field could not be restored and
        // is not stored.
        auto named = [](const TGridColumn* c) { return !TrimText(c->FieldName()).isEmpty(); };
        auto visible = [](const TGridColumn* c) { return c->Visible() ? u"1"_s : u"0"_s; };
        if (kind == 3) {
            // Band by band, each band's columns by their place; a place is the column's rank in its band,
            // so places a design leaves out lose no column.
            int running = 0;
            for (int band = 0; band < grid->Bands().size(); ++band) {
                QList<TGridColumn*> inBand;
                for (TGridColumn* c : grid->Columns()) {
                    if (c->BandIndex == band)
                        inBand << c;
                }
                // Ranks replace the raw places: columns at ColIndex 0, 2 and 5 are stored at
                // places 0, 1 and 2.
                std::stable_sort(
                    inBand.begin(), inBand.end(), [](auto* x, auto* y) { return x->ColIndex < y->ColIndex; });
                for (int place = 0; place < inBand.size(); ++place) {
                    // Counts across all bands and also past columns without a field, so CLINDX is
                    // the position in the whole view, not among the stored columns.
                    const int clIndex = running++;
                    TGridColumn* c = inBand[place];
                    if (named(c))
                        item->Columns.SetColumn(
                            c->FieldName(), visible(c), c->Caption(), clIndex, c->Width(), band, place);
                }
            }
        } else {
            for (TGridColumn* c : grid->Columns()) {
                if (named(c))
                    item->Columns.SetColumn(c->FieldName(), visible(c), c->Caption(), c->Index(), c->Width(), 0, 0);
            }
        }
    } catch (const std::exception& e) {
        // No id could be taken: nothing was written.
        MasterList.RemoveUnsaved();
        ShowErrorDetail(u"保存模板出错"_s, u"错误信息"_s + ErrorMessageOf(e));
        return false;
    }
    if (saveNow && !item->Save()) {
        // Only an item that was new is dropped; a layout that was already stored stays in the list
        // with the values just copied.
        MasterList.RemoveUnsaved();
        return false;
    }
    return true;
}

// Deletes the stored layout after a confirmation. The open grid is not changed, which is why the
// message asks the user to open the form again. Returns false when nothing is stored, the user
// declines or the delete fails.
bool TgtBGSZManager::RestoreDefaults(QWidget* form, TDataGrid* grid)
{
    if (!form || !grid)
        return false;
    TgtBGSZMasterItem* item = MasterList.FindGrid(form->objectName(), grid->objectName());
    if (!item)
        return false;
    if (AskYesNo(u"确定要删除当前表格设置的记忆信息，还原回表格的初始设置吗？"_s + u'\n'
                + u"（包括表格列的顺序、是否可见、宽度等信息）"_s,
            3)
        != MsgResult::Yes)
        return false;
    const quint8 state = item->EditState;
    item->EditState = esDeleted;
    if (!item->Save()) {
        // The rows are still in the tables, so the item must not stay marked as deleted.
        item->EditState = state;
        return false;
    }
    MasterList.Delete(item->Index());
    ShowMsg(u"还原初始设置成功，需要重新打开表格对应窗体模块才生效"_s);
    return true;
}

// Looks only at the list in memory, so a layout copied with saveNow false counts as well.
bool TgtBGSZManager::HasGridSettings(QWidget* form, TDataGrid* grid) const
{
    return form && grid && MasterList.FindGrid(form->objectName(), grid->objectName());
}

// Shows a band exactly when at least one of its columns is visible, so a band whose columns are
// all hidden leaves no empty title. Columns with a band index outside the view's bands are not
// counted.
void TgtBGSZManager::SyncBandVisibility(TDataGrid* view)
{
    if (!view)
        return;
    const QList<TGridBand*>& bands = view->Bands();
    QList<bool> shown(bands.size(), false);
    for (const TGridColumn* c : view->Columns()) {
        if (c->Visible() && c->BandIndex >= 0 && c->BandIndex < bands.size())
            shown[c->BandIndex] = true;
    }
    for (int i = 0; i < bands.size(); ++i)
        bands[i]->SetVisible(shown[i]);
}

// May be called repeatedly: the manager and the callback are set up once, and the layouts are read
// again only when the operator has changed since the last load.
void InitGridSettingsManager()
{
    if (!GridSettingsManager) {
        ownedGridSettingsManager = std::make_unique<TgtBGSZManager>();
        GridSettingsManager = ownedGridSettingsManager.get();
        SetGridLayoutApplier([](QWidget* formOrFrame) {
            // Tests the global pointer on each call instead of capturing the manager, so the
            // callback holds no pointer that could outlive it.
            if (GridSettingsManager)
                GridSettingsManager->ApplyToForm(formOrFrame);
        });
    }
    if (GridSettingsManager->OperatorNo != CurOperatorNo)
        GridSettingsManager->LoadForOperator(CurOperatorNo);
}

// The callback and the plain pointer go first, so nothing can reach the manager while it is being
// destroyed.
void FreeGridSettingsManager()
{
    SetGridLayoutApplier(nullptr);
    GridSettingsManager = nullptr;
    ownedGridSettingsManager.reset();
}

// Input methods of lookup edits

void TQueryOptionInfo::FindDictTable(const QString& fieldName, QString& tableName)
{
    // Remembers the field and finds the dictionary table for it. The table name is emptied first,
    // so an empty field name or a field without an entry gives an empty result.
    FieldName = fieldName;
    tableName.clear();
    if (TrimText(fieldName).isEmpty())
        return;
    // An entry applies when its list of department kinds holds the login department's kind or is empty;
    // a listed entry comes before an unlisted one.
    Query q(
        u"select * from XT_ZDZDDZ where ZDM000 = :ZDM000 and SFYX00 = '1' "_sql
        u"and (instr(','||SYXT00||',', ','||cast(:DEPTKIND as varchar2)||',')>0 or SYXT00 is null) order by SYXT00 "_sql,
        &LayoutDatabase());
    q.ParamByName(u"ZDM000"_s).SetAsString(fieldName);
    // The commas put around both list and kind make only whole entries match: in the list 1,12 the
    // kind 12 is found, but 2 is not.
    q.ParamByName(u"DEPTKIND"_s).SetAsString(TrimText(CurDeptKind));
    q.Open();
    // Only the first row counts. Oracle puts nulls last in ascending order, which is what places
    // entries with a list before those without.
    if (!q.IsEmpty())
        tableName = q.FieldByName(u"ZDBMC0"_s).AsString();
}

// Resets every member first, so nothing of an earlier table survives. When several input methods
// exist for the table, the one with the lowest SRFID0 is taken.
void TQueryOptionInfo::LoadInputMethod(const QString& tableName)
{
    ZDBMC0 = tableName;
    SRFID0 = -1;
    SRZDB0.clear();
    SRBM00.clear();
    SRMC00.clear();
    SRPYM0.clear();
    SRWBM0.clear();
    GLTJ00.clear();
    Fields.clear();
    Query q(u"select SRFID0,ZDBMC0,SRZDB0,SRBM00,SRMC00,SRPYM0,SRWBM0,GLTJ00 from VW_BM_SRF000 "_sql
            u"where ZDBMC0 = :ZDBMC0 order by SRFID0"_sql,
        &LayoutDatabase());
    q.ParamByName(u"ZDBMC0"_s).SetAsString(tableName);
    q.Open();
    if (q.IsEmpty())
        return;
    const int id = q.FieldByName(u"SRFID0"_s).AsInteger();
    SRZDB0 = q.FieldByName(u"SRZDB0"_s).AsString();
    SRBM00 = q.FieldByName(u"SRBM00"_s).AsString();
    SRMC00 = q.FieldByName(u"SRMC00"_s).AsString();
    SRPYM0 = q.FieldByName(u"SRPYM0"_s).AsString();
    SRWBM0 = q.FieldByName(u"SRWBM0"_s).AsString();
    GLTJ00 = q.FieldByName(u"GLTJ00"_s).AsString();
    q.Close();

    Query columns(
        u"select ZDM000,XXBT00,XXKD00,SFKJ00,XH0000 from BM_SRFMX0 where SRFID0 = :SRFID0 order by XH0000"_sql,
        &LayoutDatabase());
    columns.ParamByName(u"SRFID0"_s).SetAsInteger(id);
    columns.Open();
    for (; !columns.Eof(); columns.Next()) {
        Fields.append({columns.FieldByName(u"ZDM000"_s).AsString(), columns.FieldByName(u"XXBT00"_s).AsString(),
            columns.FieldByName(u"XXKD00"_s).AsInteger(), columns.FieldByName(u"SFKJ00"_s).AsString()});
    }
    // Set only after the columns have been read: SRFID0 stays at -1 when there is no input method
    // or when a query throws.
    SRFID0 = id;
}

// A failure while setting up the edit is shown and ends here, so the caller can go on with its
// other controls.
void TQueryOptionInfo::ApplyTo(QWidget* edit) const
{
    if (!edit)
        return;
    try {
        ConfigureLookupEdit(edit, *this);
    } catch (const std::exception& e) {
        ShowMsgDetail(u"配置TInputEditBDE控件时出错,请与系统管理员联系"_s, u"错误信息："_s + ErrorMessageOf(e));
    }
}

// Saved grid filter templates

namespace {

void Run(const Sql& sql, const QVariantMap& params)
{
    // Errors reach Save, which rolls back and says so once.
    ExecSQLOnNewQuery(sql, params);
}

} // namespace

// Sets the id and reads the stored rows at once; for a new id the list is simply empty.
void TFilterTpDetailList::SetTemplateId(int id)
{
    MBID00 = id;
    Load(id);
}

void TFilterTpDetailList::Load(int id)
{
    Clear();
    Query q(u"select * from XT_GLMBMX where MBID00 = :MBID00 order by MXXH00,MXID00"_sql, HisDatabase());
    q.ParamByName(u"MBID00"_s).SetAsInteger(id);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        TFilterTpDetailItem* row = Add();
        row->MXID00 = q.FieldByName(u"MXID00"_s).AsInteger();
        row->MBID00 = q.FieldByName(u"MBID00"_s).AsInteger();
        row->MXXH00 = q.FieldByName(u"MXXH00"_s).AsInteger();
        row->MXZDID = q.FieldByName(u"MXZDID"_s).AsString();
        row->MXZDMC = q.FieldByName(u"MXZDMC"_s).AsString();
        row->YXF000 = q.FieldByName(u"YXF000"_s).AsString();
        row->ZDZ000 = q.FieldByName(u"ZDZ000"_s).AsString();
        row->GXF000 = q.FieldByName(u"GXF000"_s).AsString();
    }
    q.Close();
}

// Must run inside the transaction of TFilterTpMasterItem::Save, since the old rows are deleted
// before the new ones go in. Every row gets a fresh MXID00 from the sequence, so that id does not
// last from one save to the next. The inserts use each row's own MBID00, so whoever adds a row has
// to fill it with the template's id.
void TFilterTpDetailList::Save()
{
    Run(u" Delete from XT_GLMBMX where MBID00 = :MBID00 "_sql, {{u"MBID00"_s, MBID00}});
    for (int i = 0; i < Count(); ++i) {
        const TFilterTpDetailItem* row = GetItem(i);
        Run(u"Insert into XT_GLMBMX(MXID00,MBID00,MXXH00,MXZDID,MXZDMC,YXF000,ZDZ000,GXF000) "
            u" values(SQ_XT_GLMBMX_MXID00.NextVal,:MBID00,:MXXH00,:MXZDID,:MXZDMC,:YXF000,:ZDZ000,:GXF000)"_sql,
            {{u"MBID00"_s, row->MBID00}, {u"MXXH00"_s, row->MXXH00}, {u"MXZDID"_s, row->MXZDID},
                {u"MXZDMC"_s, row->MXZDMC}, {u"YXF000"_s, row->YXF000}, {u"ZDZ000"_s, row->ZDZ000},
                {u"GXF000"_s, row->GXF000}});
    }
}

void TFilterTpMasterItem::SetTemplateId(int id)
{
    MBID00 = id;
    Rows.SetTemplateId(id);
}

// Works like the layout save, but lets a lost connection through to the caller; other database
// errors are shown and give false. EditState is left alone on failure, so the same save can be
// tried again.
bool TFilterTpMasterItem::Save()
{
    try {
        // One save is one unit: a failing statement undoes all of it.
        Transaction tx(HisDatabase(), Transaction::Kind::Whole);
        try {
            switch (EditState) {
            case tpsNew:
                Run(u" Insert into XT_GLMB00(MBID00,MBMC00,MBLB00,MKDLL0,CTNAME,GDNAME,BMBH00,CJR000) "
                    u" values(:MBID00,:MBMC00,:MBLB00,:MKDLL0,:CTNAME,:GDNAME,:BMBH00,:CJR000) "_sql,
                    {{u"MBID00"_s, MBID00}, {u"MBMC00"_s, MBMC00}, {u"MBLB00"_s, MBLB00}, {u"MKDLL0"_s, ModuleFileName},
                        {u"CTNAME"_s, CTNAME}, {u"GDNAME"_s, GDNAME}, {u"BMBH00"_s, BMBH00}, {u"CJR000"_s, CJR000}});
                Rows.Save();
                break;
            case tpsChanged:
                Run(u" Update XT_GLMB00 set MBMC00 = :MBMC00,XGR000 = :XGR000, "
                    u" XGRQSJ = to_char(sysdate,'yyyymmddhh24:mi:ss') where MBID00 = :MBID00 "_sql,
                    {{u"MBMC00"_s, MBMC00}, {u"XGR000"_s, XGR000}, {u"MBID00"_s, MBID00}});
                Rows.Save();
                break;
            case tpsDeleted:
                Run(u" Delete from XT_GLMBMX where MBID00 = :MBID00 "_sql, {{u"MBID00"_s, MBID00}});
                Run(u" Delete from XT_GLMB00 where MBID00 = :MBID00 "_sql, {{u"MBID00"_s, MBID00}});
                break;
            default:
                break;
            }
            tx.Commit(u"Commit"_sql);
        } catch (...) {
            tx.Rollback(u"RollBack"_sql);
            throw;
        }
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        ShowErrorDetail(u"保存模板出错"_s, u"错误信息"_s + e.Message());
        return false;
    }
    // Items with MBLB00 0, the default filters, are saved and deleted silently. The message
    // depends on EditState and therefore has to come before the reset.
    if (MBLB00 != 0)
        ShowMsg(EditState == tpsDeleted ? u"模板删除成功"_s : u"模板保存成功"_s);
    EditState = tpsLoaded;
    return true;
}

// Takes over the department and the current module name, both of which decide which templates Load
// reads. Unlike with the grid layouts, errors reach the caller.
void TFilterTpMasterList::LoadForDept(int deptNo)
{
    DeptNo = deptNo;
    ModuleName = ModuleFileName;
    Load(deptNo);
}

void TFilterTpMasterList::Load(int deptNo)
{
    Clear();
    // In key order, so the first default of a grid is always the same one.
    Query q(
        u"select * from VW_XT_GLMB00 where MKDLL0 = :MKDLL0 and BMBH00 = :BMBH00 order by MBID00"_sql, HisDatabase());
    q.ParamByName(u"MKDLL0"_s).SetAsString(ModuleName);
    q.ParamByName(u"BMBH00"_s).SetAsInteger(deptNo);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        TFilterTpMasterItem* item = Add();
        item->SetTemplateId(q.FieldByName(u"MBID00"_s).AsInteger());
        item->MBMC00 = q.FieldByName(u"MBMC00"_s).AsString();
        item->MBLB00 = q.FieldByName(u"MBLB00"_s).AsInteger();
        item->MKDLL0 = q.FieldByName(u"MKDLL0"_s).AsString();
        item->CTNAME = q.FieldByName(u"CTNAME"_s).AsString();
        item->GDNAME = q.FieldByName(u"GDNAME"_s).AsString();
        item->BMBH00 = q.FieldByName(u"BMBH00"_s).AsInteger();
        item->CJR000 = q.FieldByName(u"CJR000"_s).AsInteger();
        item->CJRQSJ = q.FieldByName(u"CJRQSJ"_s).AsString();
        item->XGR000 = q.FieldByName(u"XGR000"_s).AsInteger();
        item->XGRQSJ = q.FieldByName(u"XGRQSJ"_s).AsString();
    }
    q.Close();
}

// Offers the named templates (MBLB00 1) of one grid and leaves out its default filter. Each entry
// carries a pointer to the list's own item, so the combo has to be filled again once the list is
// reloaded or items are removed.
void TFilterTpMasterList::FillTemplateCombo(QComboBox* combo, const QString& formName, const QString& gridName) const
{
    if (!combo)
        return;
    // Keeps the clearing and filling from looking like a choice by the user to the slots connected
    // to the combo.
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (int i = 0; i < Count(); ++i) {
        TFilterTpMasterItem* item = GetItem(i);
        if (item->MBLB00 == 1 && item->CTNAME.compare(formName, Qt::CaseInsensitive) == 0
            && item->GDNAME.compare(gridName, Qt::CaseInsensitive) == 0)
            combo->addItem(item->MBMC00, QVariant::fromValue(static_cast<void*>(item)));
    }
    // Qt selects the first item added to an empty combo, so the selection is taken back here.
    combo->setCurrentIndex(-1);
}

bool TFilterTpMasterList::HasDefaultFilter(const QString& formName, const QString& gridName) const
{
    return FindDefaultFilter(formName, gridName) != nullptr;
}

// Returns the first item of the grid with MBLB00 0, or null; the item still belongs to the list.
TFilterTpMasterItem* TFilterTpMasterList::FindDefaultFilter(const QString& formName, const QString& gridName) const
{
    for (int i = 0; i < Count(); ++i) {
        TFilterTpMasterItem* item = GetItem(i);
        if (item->MBLB00 == 0 && item->CTNAME.compare(formName, Qt::CaseInsensitive) == 0
            && item->GDNAME.compare(gridName, Qt::CaseInsensitive) == 0)
            return item;
    }
    return nullptr;
}

// Limited to one kind, so giving up a new named template does not also discard a new default
// filter, or the other way round. The loop runs backwards because Delete shifts the later items.
void TFilterTpMasterList::RemoveUnsaved(quint8 kind)
{
    for (int i = Count() - 1; i >= 0; --i) {
        if (GetItem(i)->EditState == tpsNew && GetItem(i)->MBLB00 == kind)
            Delete(i);
    }
}

// Compares addresses only, so null or an item from elsewhere changes nothing. The database is not
// touched; deleting the stored rows is the job of the item's Save with tpsDeleted.
void TFilterTpMasterList::RemoveItem(const TFilterTpMasterItem* item)
{
    for (int i = Count() - 1; i >= 0; --i) {
        if (GetItem(i) == item)
            Delete(i);
    }
}

int NewFilterTemplateId()
{
    Query q(u"select SQ_XT_GLMB00_MBID00.nextVal NewId from dual"_sql, HisDatabase());
    q.Open();
    const int id = q.FieldByName(u"NewId"_s).AsInteger();
    q.Close();
    return id;
}

// Created on the first call and then shared by all callers until the program ends. It starts
// without templates; LoadForDept fills it.
TFilterTpMasterList& FilterTemplateList()
{
    static TFilterTpMasterList list;
    return list;
}
