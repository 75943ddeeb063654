#pragma once
// The patient record class: the module never makes an instance, it uses the class functions (allergy
// texts, the resident identity number check). Database errors reach the caller.

#include "uPubCollection.h"

#include <QString>

class QComboBox;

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

// ---- Saved grid filter templates (XT_GLMB00, rows in XT_GLMBMX) ----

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
