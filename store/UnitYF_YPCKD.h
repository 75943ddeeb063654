#pragma once
// Entry of the pharmacy's stock-out documents: the entered documents above, the current one's lines
// below and a panel for the current line. A quantity is typed as whole stock units plus a rest in
// measure units; the review window confirms the documents.

#include "Database.h"
#include "uBaseDLLForm.h"

#include <QList>
#include <QString>

#include <utility>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TcxGridDBBandedTableView;
class TInputEditBDE;

class TfrmYF_YPCKD : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPCKD(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnAdd;
    QToolButton* TBtnDelete;
    QToolButton* TBtnEdit;
    QToolButton* TBtnSave;
    QToolButton* TBtnQuery;
    QToolButton* TBtnFilter;
    QAction* Z1;
    QToolButton* TBtnCancel;
    QToolButton* TBtnPrint;
    QToolButton* TBtnExit;
    QToolButton* TBtnHelp;
    TcxGridDBBandedTableView* CxGrid_YPCKD;
    TcxGridDBBandedTableView* CxGrid_YPCKMX;
    Query* QueryYPCKD;
    Query* QueryYPCKMX;
    // The line panel.
    QLineEdit* edtYPMC00;
    QLabel* lblYPGG00;
    QLabel* lblK2ZJJL;
    QLabel* lblYPJXMC;
    QLabel* lblYPBM00;
    QLabel* lblSCPH00;
    QLabel* lblSFGMP0;
    QCheckBox* chkSFZLCK;
    QLabel* lblKCSL00;
    QLabel* lblGJDJ00;
    QLabel* lblLSDJ00;
    QLabel* lblCKZSL0;
    QLineEdit* edtJJCKSL;
    QLabel* lblKCDW00;
    QLineEdit* edtJLCKSL;
    QLabel* lblJLCKDW;
    QLineEdit* edtBZ0000;
    TInputEditBDE* IEdtYPMC; // by variety
    TInputEditBDE* IEdtYPMC1; // by batch
    TInputEditBDE* IEdtLYBM; // receiver
    TInputEditBDE* IEdtTHDW; // supplier
    TInputEditBDE* IEdtJLR; // receiving person

    // 0 browsing, 1 adding, 2 modifying.
    int Mode() const { return mode_; }
    QString DefaultTypeName() const { return defaultTypeName_; }

    void TBtnAddClick();
    void TBtnEditClick();
    void TBtnDeleteClick();
    void TBtnSaveClick();
    void TBtnQueryClick();
    void TBtnCancelClick();

    // The type column left with this name: the code follows, and the loss receiver comes or goes.
    void SetTypeName(const QString& name);
    // The receiver lookup's filter for the current type and settings.
    void PrepareReceiverFilter();
    // A lookup left with its chosen row.
    void ApplyReceiverChoice();
    void ApplySupplierChoice();
    void ApplyPersonChoice();
    void ApplyDrugChoice();
    void ApplyBatchChoice();
    // The remark column of a loss document offers the loss reasons (empty for any other type).
    QStringList RemarkChoices() const { return remarkChoices_; }
    void PrepareRemarkEditor();
    void ResetRemarkEditor();
    // A quantity field of the line panel was typed (pricing quantity or remainder); false when it is no
    // number (after the warning).
    bool QuantityTyped(QLineEdit* field);
    // Enter in a field of the line panel.
    void LinePanelEnter(QWidget* field);
    // Ins in the line grid.
    void InsertLine();
    // Ctrl+Del in the line grid.
    void DeleteCurrentLine();
    bool CheckLine();
    bool CheckDocument();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormShow() override;
    void FormActivate() override;
    void FormClose(TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetUpQueries();
    // The lines' bands and columns.
    void SetUpLineColumns();
    // The lookups of the entry panel and of the documents' grid.
    void SetUpLookups(QWidget* panel);
    void WireActions();
    void SetEditMode(int mode);
    void LoadDocuments();
    void LoadLines(const QString& number);
    void ShowLine();
    void PostLine();
    void AppendLine();
    void EditHeader();
    // The cached header and line rows back to the stored ones.
    void DropCachedRows();
    void EditLine();
    void ApplyChosen(const QStringList& v, bool byBatch);
    void HeaderRowChanged();
    void EndLine();
    bool CheckStock(bool focus);
    QString CurrentNumber() const;
    QString HeaderText(const QString& field) const;
    QString LineText(const QString& field) const;
    void SetLine(const QString& field, const QString& value);
    void SetHeader(const QString& field, const QString& value);
    // A header lookup left: hidden; its chosen values while entering, none when nothing was chosen.
    QStringList HeaderChoice(TInputEditBDE* lookup) const;
    // The receiving department or supplier chosen: its name, its number (at numberAt) and whether it is one of
    // the hospital's departments ("Y"/"N").
    void ApplyCounterpartChoice(TInputEditBDE* lookup, int numberAt, const QString& internal);
    bool Materials() const;

    int mode_ = 0;
    bool scrolling_ = false;
    QString editedNumber_;
    QString defaultTypeName_, defaultTypeCode_, deptDrugTypeCode_;
    QStringList remarkChoices_;
    QList<double> removedIds_, changedIds_;
    QWidget* lastGrid_ = nullptr;
    QList<std::pair<QLineEdit*, QString>> panelEdits_;
    QList<std::pair<QLabel*, QString>> panelLabels_;
};
