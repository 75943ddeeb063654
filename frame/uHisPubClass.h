#pragma once
// The patient record class: the module never makes an instance, it uses the class functions (allergy
// texts, the resident identity number check). Database errors reach the caller.

#include "uPubCollection.h"

#include <QList>
#include <QString>

class QWidget;
class QComboBox;
class TDataGrid;

class TgtBaseBM_BRXXB0
{
public:
    virtual ~TgtBaseBM_BRXXB0() = default;

    // "药物过敏史:", "食物过敏史:" or "其他过敏史:" (Kind "0", "1", other) and the allergies, or "未发现".
    static QString GetAllergyText(const QString& kind, const QString& extra, double patientId);
    // The three lines of kinds 0, 1 and 2 joined by CR LF; "" unless patientId is above 0.
    static QString GetAllergyHistory(const QString& extra, double patientId);
    // A blank number is valid; "SF_JKDJSSFZHSFXZSBW" = "Y" demands 18 characters.
    static bool CheckIDCardNo(const QString& idNo, bool showMsg);
};

// Grid layouts remembered per operator (XT_BGSZJY, one row per grid; XT_BGSZMX, one per column)

// Edit state of a stored item: as loaded, new (insert), changed (update), to be deleted.
enum : quint8 { esLoaded = 0, esNew = 1, esChanged = 2, esDeleted = 3 };

// One column of a remembered layout; found again by its field name.
class TgtBGSZDetailItem : public TBaseItem
{
public:
    double MXID00 = 0;
    double BGSZID = 0;
    QString CLFDNM;
    QString SFXS00; // "1" visible
    int CLINDX = 0;
    QString CLCPNM; // the caption when the column was first stored
    int CLWDTH = 0;
    int BDINDX = 0;
    int BDCLDX = 0;
};

class TgtBGSZDetailList : public TTypedList<TgtBGSZDetailItem>
{
public:
    double BGSZID = -1.0;

    // Stores the id and reads the layout's columns (none for a new id).
    void SetLayoutId(double id);
    // Database errors reach the caller.
    void Load(double id);
    // Rewrites every column row of the layout; no commit of its own.
    void Save();
    TgtBGSZDetailItem* FindColumn(const QString& fieldName) const;
    // Records a column: a new one gets an id and keeps this caption; columns no longer in the grid stay.
    void SetColumn(const QString& fieldName, const QString& visible, const QString& caption, int colIndex, int width,
        int bandIndex, int colInBand);
};

// The layout of one grid (form name and grid name, without regard to case).
class TgtBGSZMasterItem : public TBaseItem
{
public:
    TgtBGSZMasterItem();
    int BMBH00 = -1;
    double BGSZID = -1.0;
    int YGBH00 = -1;
    int XGR000 = -1;
    bool SFYX00 = true;
    QString BZ0000;
    QString GDNAME;
    QString MKNBMC;
    QString MKDLL0;
    QString CTNAME;
    int BGSZLB = 0;
    QString XGRQSJ;
    QString XTDM00;
    quint8 GDTYPE = 0; // 1 grid, 2 table view, 3 banded table view
    QString CJRQSJ;
    quint8 EditState = esLoaded;
    TgtBGSZDetailList Columns;

    // Writes the item by its state and commits; "RollBack" and an error box on failure. An insert or
    // update written leaves the item as loaded.
    bool Save();
    void SetLayoutId(double id);
    // Stored columns are applied in their load order, each to the first grid column of its field.
    void ApplyToBandedView(TDataGrid* view);
    void ApplyToTableView(TDataGrid* view);
    void ApplyToGridEh(TDataGrid* grid);
};

class TgtBGSZMasterList : public TTypedList<TgtBGSZMasterItem>
{
public:
    TgtBGSZMasterList();
    int OperatorNo = -1;
    int DeptNo = -1;
    QString ModuleName;

    void SetOperator(int operatorNo);
    // An error leaves the list empty and raises nothing.
    void Load(int operatorNo);
    TgtBGSZMasterItem* FindGrid(const QString& formName, const QString& gridName) const;
    // A new item (state new) with a new layout id.
    TgtBGSZMasterItem* AddGrid(
        const QString& formName, const QString& gridName, const QString& keyText, quint8 gridKind);
    bool HasFormSettings(const QString& formName) const;
    // Drops the items never written (after a failed save).
    void RemoveUnsaved();
    void ApplyToBandedView(const QString& formName, TDataGrid* view);
    void ApplyToTableView(const QString& formName, TDataGrid* view);
    void ApplyToGridEh(const QString& formName, TDataGrid* grid);
};

// The operator's layouts, held in memory and kept in step with the tables.
class TgtBGSZManager
{
public:
    TgtBGSZManager();
    int OperatorNo = -1;
    int DeptNo = -1;
    QString ModuleName;
    QString SystemCode;
    TgtBGSZMasterList MasterList;

    void LoadForOperator(int operatorNo);
    // Applies the stored layouts to the grids a form, frame or dialog owns; errors are swallowed.
    void ApplyToForm(QWidget* control);
    // Takes the layout of a grid of the form (or frame) into memory and, with saveNow, stores it.
    bool SaveGridSettings(QWidget* form, TDataGrid* grid, bool saveNow);
    // Asks, then deletes the stored layout of the grid; the grid keeps its layout until the form opens again.
    bool RestoreDefaults(QWidget* form, TDataGrid* grid);
    bool HasGridSettings(QWidget* form, TDataGrid* grid) const;
    // Shows exactly the bands of a banded view that hold a visible column.
    static void SyncBandVisibility(TDataGrid* view);
};

// Made by the environment load of the first call; lives until the library goes.
extern TgtBGSZManager* GridSettingsManager;
// Creates the manager when missing, loads the current operator's layouts and applies them to every
// new form and frame from then on.
void InitGridSettingsManager();
// Frees the manager; new forms keep their designed layouts.
void FreeGridSettingsManager();
double NewGridLayoutId();
double NewGridColumnId();

// Input methods of lookup edits (XT_ZDZDDZ, VW_BM_SRF000, BM_SRFMX0)

// One column of an input method's pick list.
struct TOpFieldItem
{
    QString ZDM000;
    QString XXBT00;
    int XXKD00 = 0;
    QString SFKJ00;
};

// Reads which dictionary serves a field and how its lookup edit searches it.
class TQueryOptionInfo
{
public:
    QString FieldName;
    int SRFID0 = -1; // -1: no input method loaded
    QString ZDBMC0;
    QString SRZDB0;
    QString SRBM00;
    QString SRMC00;
    QString SRPYM0;
    QString SRWBM0;
    QString GLTJ00;
    QList<TOpFieldItem> Fields;

    // The dictionary table of a field for the login department's kind; "" when none. Database errors
    // reach the caller.
    void FindDictTable(const QString& fieldName, QString& tableName);
    // A table without an input method leaves none loaded (never the previous table's).
    void LoadInputMethod(const QString& tableName);
    bool HasInputMethod() const { return SRFID0 != -1; }
    // Sets the lookup edit's query option from the loaded method; with none loaded the edit gets no
    // lookup. A setting the edit refuses shows a message and leaves the edit as it was.
    void ApplyTo(QWidget* edit) const;
};

// Saved grid filter templates (XT_GLMB00, rows in XT_GLMBMX)

// One row of a template: field, operator, value and relation as the filter dialog shows them.
class TFilterTpDetailItem : public TBaseItem
{
public:
    int MXID00 = 0;
    int MBID00 = 0;
    int MXXH00 = 0;
    QString MXZDID;
    QString MXZDMC;
    QString YXF000;
    QString ZDZ000;
    QString GXF000;
};

class TFilterTpDetailList : public TTypedList<TFilterTpDetailItem>
{
public:
    int MBID00 = 0;
    // Stores the id and reads the rows of that template (none for a new one).
    void SetTemplateId(int id);
    void Load(int id);
    // Deletes the template's rows and inserts the list; the caller commits.
    void Save();
};

// Edit state of a template.
enum : quint8 { tpsLoaded = 0, tpsNew = 1, tpsChanged = 2, tpsDeleted = 3 };

// One template: MBLB00 0 is the grid's default filter ("默认查询条件"), 1 a named template.
class TFilterTpMasterItem : public TBaseItem
{
public:
    int MBID00 = -1;
    QString MBMC00;
    int MBLB00 = 1;
    QString MKDLL0;
    QString CTNAME;
    QString GDNAME;
    int BMBH00 = 0;
    int CJR000 = -1;
    QString CJRQSJ;
    int XGR000 = -1;
    QString XGRQSJ;
    TFilterTpDetailList Rows;
    quint8 EditState = tpsLoaded;

    void SetTemplateId(int id);
    // Writes the template by its edit state and commits; a named template says "模板保存成功" or
    // "模板删除成功". A failure is rolled back and shown ("保存模板出错"); the state stays for the caller.
    // After a success the state is tpsLoaded, so a later failed save never takes this one with it.
    bool Save();
};

// The templates of one department, all forms and grids of the module together.
class TFilterTpMasterList : public TTypedList<TFilterTpMasterItem>
{
public:
    int DeptNo = -1;
    QString ModuleName;

    void LoadForDept(int deptNo);
    // Database errors reach the caller; the items read before stay.
    void Load(int deptNo);
    // The named templates of one grid (form and grid names without regard to case), each entry holding
    // its item; nothing chosen afterwards. The combo's signals are blocked while it is filled.
    void FillTemplateCombo(QComboBox* combo, const QString& formName, const QString& gridName) const;
    bool HasDefaultFilter(const QString& formName, const QString& gridName) const;
    TFilterTpMasterItem* FindDefaultFilter(const QString& formName, const QString& gridName) const;
    // Drops the items of the kind still in state tpsNew (a save that failed), last to first.
    void RemoveUnsaved(quint8 kind);
    void RemoveItem(const TFilterTpMasterItem* item);
};

// The next template id from SQ_XT_GLMB00_MBID00.
int NewFilterTemplateId();
// The module's template list, made on first use and kept until the library goes.
TFilterTpMasterList& FilterTemplateList();
