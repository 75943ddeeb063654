#pragma once
// The grid filter dialog: rows of conditions over the columns of one grid, applied to the grid's data
// set in memory, remembered on the form per grid, and kept as named templates or the grid's default
// filter. Each data set filtered here keeps its own conditions.

#include "ModalDialog.h"
#include "uframeDBGridFilter.h"

#include <QPointer>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class TAction;
class TBaseDLLForm;
class TDataGrid;
class TFilterTpMasterItem;
class Query;

// One condition as the record filter reads it.
struct TMyFilterItem
{
    QString FieldName;
    QString OperatorText;
    QString Value; // trimmed
    QString RelationText;
};

// Whether the current record of the data set passes the conditions: conditions joined by "或者" form
// one group, and every group must pass. Numbers and dates compare with the tolerance 0.0001; a
// condition on a field that is missing or of a kind the filter cannot read passes.
bool FilterRecordByConditions(Query& dataSet, const std::vector<TMyFilterItem>& conditions);
// Filters the data set in memory by the conditions, in place of any filter it had.
void ApplyGridFilterConditions(Query& dataSet, std::vector<TMyFilterItem> conditions);

// The name a form's templates and remembered rows are kept under.
QString FilterFormName(const QWidget* form);

class TfrmDBGridFilter : public TModalDialog
{
    Q_OBJECT
public:
    // Any window may own the dialog; only a module form remembers the rows between openings.
    explicit TfrmDBGridFilter(QWidget* form);

    QWidget* pnlTitle;
    QComboBox* cbbTemplate;
    QToolButton* BtnSave;
    QToolButton* BtnDelete;
    QScrollArea* ScrollBoxContainer;
    QWidget* pnlBottom;
    QCheckBox* chkSaveAsTpl;
    QCheckBox* chkSaveAsDefFilter;
    QPushButton* btnConfirm;
    QPushButton* btnCancel;
    QPushButton* btnRestore;
    TAction* ACTConfirm;
    TAction* ACTCancel;
    TAction* ACTRestore;
    TAction* ACTNewItem;

    // Takes the grid and its data set; false when the grid shows no open data set.
    bool SetGrid(TDataGrid* grid);
    // The rows remembered on the form for the grid, else its default filter, else one empty row.
    void LoadRows();
    // Replaces the form's remembered rows of this grid by the rows shown.
    void RememberRows() const;

    // The rows shown, in order.
    QList<TframeDBGridFilter*> Rows() const;
    TframeDBGridFilter* AddFilterRow();
    void RenumberRows();
    // The first failing row stops it with a message naming the row; its control gets the focus.
    bool ValidateFilterRows();
    // Validate false: the rows were checked just before (OK).
    bool SaveAsTemplate(bool validate = true);
    // Called from OK, after the rows were checked.
    bool SaveAsDefaultFilter();
    void DeleteTemplate();
    void TemplateChosen();

    void Confirm();
    void Restore();

    QString FormName() const { return formName_; }

private:
    void CloseRow(TframeDBGridFilter* row);
    void ClearRows();
    void FillTemplateRows(const TFilterTpMasterItem& item);
    void FillTemplateItem(TFilterTpMasterItem& item) const;
    TFilterTpMasterItem* ChosenTemplate() const;
    QString GridName() const;

    QPointer<TBaseDLLForm> form_;
    QPointer<TDataGrid> grid_;
    QPointer<Query> dataSet_;
    QString formName_;
    QWidget* rowsHost_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QList<QPointer<TframeDBGridFilter>> rows_;
    std::vector<TFieldItem> columns_;
    int rowsMade_ = 0;
};

// Opens the filter dialog for a grid of the form (or dialog); true when the user confirmed. False at once
// for a missing grid or a grid without an open data set.
bool ShowGridFilterDialog(QWidget* form, TDataGrid* grid);
