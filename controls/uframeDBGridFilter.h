#pragma once
// One condition row of the grid filter dialog: a column of the grid, an operator, a value and the
// relation to the next row ("并且" or "或者").

#include "Database.h"
#include "uHisPubClass.h"

#include <QFrame>
#include <QString>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QToolButton;
class TInputEditBDE;

// A column the row can filter on: the data set's field kind, Unknown when the data set has no such field.
struct TFieldItem
{
    QString FieldName;
    QString Caption;
    FieldKind DataType = FieldKind::Unknown;
};

// The operators in the order the row offers them.
const QStringList& FilterOperatorTexts();
// "为空" and "不为空" take no value.
bool OperatorTakesValue(const QString& operatorText);
// The comparisons ("等于" … "小等于") as opposed to the text matches and the null tests.
bool IsComparisonOperator(const QString& operatorText);

class TframeDBGridFilter : public QFrame
{
    Q_OBJECT
public:
    TframeDBGridFilter(QWidget* parent, const QString& name);

    QWidget* pnlBase;
    QWidget* pnlTitle;
    QWidget* pnlBottom;
    QLabel* lblTag;
    QLabel* lblFlag;
    QComboBox* cbbFieldName;
    QComboBox* cbbOperType;
    QComboBox* cbbFieldValue;
    TInputEditBDE* edtFieldValue;
    QComboBox* cbbRelaType;
    QToolButton* BtnAdd;
    QToolButton* BtnClose;

    // Set by the dialog.
    std::function<void(TframeDBGridFilter*)> OnRowClose;
    std::function<void(TframeDBGridFilter*)> OnRelationChanged;
    std::function<void(TframeDBGridFilter*)> OnAddPressed;

    void SetColumns(const std::vector<TFieldItem>& columns);
    // Column by its caption, operator and relation by their texts; an unknown text leaves the default.
    void Fill(const QString& caption, const QString& operatorText, const QString& value, const QString& relation);

    const TFieldItem* Column() const; // nullptr when no column is chosen
    QString FieldName() const;
    QString FieldCaption() const;
    QString OperatorText() const;
    QString ValueText() const; // as typed; callers trim
    QString RelationText() const;
    void SetValueText(const QString& value);

    void SetTitleShown(bool shown);
    bool TitleShown() const { return titleShown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetupFilterValueEditor();
    void OperatorChanged();

    std::vector<TFieldItem> columns_;
    TQueryOptionInfo inputMethod_;
    QString loadedTable_;
    bool titleShown_ = false;
    bool syncing_ = false;
};
