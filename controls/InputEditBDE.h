#pragma once
// The coded-input edit: a row of a reference table is picked by typing its code, pinyin or wubi
// initials or name; the row's values land in ResultValues, the first also in the text, and the form
// learns of the choice through an Enter key that reaches it.
//
// Names in the query option (table, columns, search fields, order) come from the program or from the
// database's own input-method tables: only valid names are accepted. The filter is SQL text of the
// program's (or a checked configured condition) with its own parameters. Typed text is always bound.

#include "Database.h"

#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

class TfrmdisplayinputBDE;
class TInputEditBDE;

// The query settings of a lookup edit.
class TQueryOption
{
public:
    int RecordNumber = 30;
    QString TableName; // may carry an alias: "VW_YF_YPTKPHTS  S"
    int FieldNumber = 0;
    // FieldNumber groups of four: column expression ("a.YPNM00"), caption, width in pixels, "是" visible.
    QStringList FieldList;
    Sql FilterStr; // extra condition without "where"
    QVariantMap FilterParams; // values of the filter's :NAME parameters
    QString InputFieldBM;
    QString InputFieldMC;
    QString InputFieldPYM;
    QString InputFieldWBM;
    QString MemoFieldName;
    QString ColorFieldName;
    QString BackColorFieldName;
    bool DisplayMemo = false;
    bool ShowAllFields = false;

    // A condition kept in the database's configuration (an input method's filter): taken only when it
    // is one condition (no statement separator, no comment, quotes closed); false leaves FilterStr as is.
    bool SetConfiguredFilter(const QString& condition);
};

// A statement of the lookup with its parameter values.
struct TLookupStatement
{
    Sql sql;
    QVariantMap params;
};

class TInputEditBDE : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(int RecordNumber READ RecordNumber WRITE SetRecordNumber)
    Q_PROPERTY(TPPFXValue PPFX READ PPFX WRITE SetPPFX)
    Q_PROPERTY(TSRMValue InputFieldIndex READ InputFieldIndex WRITE SetInputFieldIndex)
public:
    enum TDBTValue { dvOracle, dvSQL, dvOther };
    enum TDSTValue { dstBDE, dstADO };
    enum TSRMValue { svBM, svMC, svPYM, svWBM, svALL };
    enum TPPFXValue { pvXHPP, pvQHPP, pvWQPP };
    Q_ENUM(TDBTValue)
    Q_ENUM(TDSTValue)
    Q_ENUM(TSRMValue)
    Q_ENUM(TPPFXValue)

    explicit TInputEditBDE(QWidget* parent = nullptr, const QString& name = {});
    ~TInputEditBDE() override;

    // The database the lookups run on, by name ("His_DB"); an empty name is ignored.
    QString DataBaseName() const { return dataBaseName_; }
    void SetDataBaseName(const QString& name);
    // dvOracle and dvSQL limit the rows to RecordNumber; dvOther sets no limit.
    TDBTValue DataBaseType = dvOracle;

    TSRMValue InputFieldIndex() const { return inputFieldIndex_; }
    void SetInputFieldIndex(TSRMValue index) { inputFieldIndex_ = index; }
    TPPFXValue PPFX() const { return ppfx_; }
    void SetPPFX(TPPFXValue mode) { ppfx_ = mode; }
    int RecordNumber() const { return QueryOption.RecordNumber; }
    void SetRecordNumber(int n) { QueryOption.RecordNumber = n; }

    TQueryOption QueryOption;
    QStringList ResultValues;

    bool EnterBh = false;
    bool DispWinAutoFitColWidth = true;
    // All lookup behaviour off: a plain edit, which takes any text (an input method, a paste).
    bool ActAsEdit() const { return actAsEdit_; }
    void SetActAsEdit(bool on);
    int DispWinWidth = 0;

    QString OrderField() const { return orderField_; }
    void SetOrderField(const QString& field);
    bool NeedOffSetShow() const { return needOffSetShow_; }
    void SetNeedOffSetShow(bool on);
    bool KeySpaceMakeChoice() const { return keySpaceMakeChoice_; }
    void SetKeySpaceMakeChoice(bool on);
    bool IsSRMPYMContainBM() const { return isSRMPYMContainBM_; }
    void SetIsSRMPYMContainBM(bool on);

    TfrmdisplayinputBDE* PopupList() const;
    // The pop-up list is shown: the keys typed search it, and Up, Down, Enter, Esc act on it.
    bool ListOpen() const;

    // The direct lookup of a typed code (only with EnterBh): true when exactly one row was found.
    bool LocateByInput(const QString& text);

    // The statements of the direct lookup and of the pop-up list; throw DbError for a name that is not
    // valid SQL. The pop-up list passes its own copies of the code flag and the order field.
    TLookupStatement BuildLocateSql(const QString& text) const;
    TLookupStatement BuildPopupSql(const QString& text, bool containBM, const QString& orderField) const;

    // The database the lookups run on.
    Database* LookupDatabase() const;

    // "%a%b%c%" for "abc".
    static QString MakeFuzzyPattern(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class TInputEditKeyFilter;
    // The key-down stage: false swallows the key (neither the edit nor the form sees it).
    bool KeyDown(QKeyEvent* event);
    // The key-down stage while the list is open: false swallows the key.
    bool ListKeyDown(QKeyEvent* event);
    void OpenPopupList();
    Sql SelectList() const;

    QString dataBaseName_;
    bool actAsEdit_ = false;
    TSRMValue inputFieldIndex_ = svBM;
    TPPFXValue ppfx_ = pvXHPP;
    QString orderField_;
    bool needOffSetShow_ = true;
    bool keySpaceMakeChoice_ = false;
    bool isSRMPYMContainBM_ = false;
    QPointer<TfrmdisplayinputBDE> popup_;
};

// State shared by all lookup edits (one of them has the focus at a time).
namespace InputEditState {
// Set when a direct lookup found one row or the list was opened; cleared at every key release.
extern bool LookupHandledFlag;
// Result of the direct lookup started by the last Enter; reset at every key press.
extern bool LastLocateFound;
// The last character let into the text; cleared at every key release.
extern QChar LastTypedChar;
// The window that was active when a list was last shown.
extern QPointer<QWidget> PopupHostForm;
} // namespace InputEditState

// A name the lookup puts into its SQL: a column or table name, optionally qualified ("a.YPNM00").
bool IsLookupName(const QString& name);
