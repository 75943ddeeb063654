#pragma once
// A pharmacy's stock counts: the sheets by state in a tree and a list, the lines of the selected sheet or
// sub-sheet, and the steps that move a sheet from new through counting and awaiting confirmation to
// confirmed, or to void and back.

#include "uBaseDLLForm.h"
#include "uCountEntry.h"

#include <memory>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QPushButton;
class Query;
class TFrmYF_IRONPDMX;
class TGridColumn;
class TTreeNode;
class TPendingCountReads;
class TfrmYK_ShowPDYP;
class TTreeView;
class TcxGridDBBandedTableView;
class TcxGridDBTableView;
class TfrmYK_YPPDSC;

// The record of a node of the sheet tree.
struct TPDDInfo
{
    QString State;
    QString SheetNo;
    QString CountDate;
    QString Method;
    int Counters = 0;
    int SubSheetNo = 0;
    int Level = 0; // 0 group, 1 sheet, 2 under a sheet
    QString Confirmed; // SFQR00
    QString Suspends; // SFTZYW
};

class TfrmYK_YPPDGL : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYK_YPPDGL(QWidget* parent = nullptr);
    ~TfrmYK_YPPDGL() override;

    QGroupBox* grpDate; // "盘点日期"
    QDateEdit* cxDEBegin;
    QDateEdit* cxDEEnd;
    TTreeView* cxTVYPPDD;
    TTreeView* cxTVYPPDD_BAK; // the five group nodes the tree starts from
    TcxGridDBTableView* cxGrid_YPPDD;
    TcxGridDBBandedTableView* cxGrid_PDMX;
    Query* QueryYPPD;
    Query* QueryPDMX;
    QCheckBox* cxCB_TZYW;

    QPushButton* TBtnRefresh;
    QPushButton* TBtnSave;
    QPushButton* TBtnNew;
    QPushButton* TBtnDelete;
    QPushButton* TBtnIns;
    QPushButton* TBtnDel;
    QPushButton* TBtnLocate;
    QPushButton* cxbtnFilter;
    QPushButton* cxbtnRestore;
    QPushButton* cxButton3;
    QPushButton* TBtnPrint;
    QPushButton* TBtnExp;
    QPushButton* TBtnYQR;
    QPushButton* TBtnSave_YQR;
    QPushButton* TBtn_DQALPD;
    QPushButton* TBtn_DQQCFKC;
    QPushButton* btnFR3DY;
    QPushButton* TBtnCancel;

    // Mode "1" lists every sheet and rebuilds the tree on the sheet (or the first); any other mode lists
    // what the selected node stands for (or the sheet) and reloads the lines.
    void RefreshSheets(const QString& sheetNo, const QString& mode);
    void BuildSheetTree(const QString& sheetNo);
    void cxTVYPPDDClick(TTreeNode* node);
    void LoadSheetLines(const QString& sheetNo, const QString& state);

    void TBtnSaveClick(); // send, request confirmation, confirm
    void TBtnNewClick();
    void TBtnInsClick();
    void TBtnDeleteClick(); // delete, void, return, restore
    void TBtnYQRClick();
    void TBtnPrintClick();
    void TBtnExpClick();
    void Export2Click();
    void btnFR3DYClick();
    void FilterClick();
    void RestoreClick();

    // The line grid: the columns placed by the settings, the book figures shown or hidden.
    void ArrangeLineColumns();
    void ShowBookFigureBands(bool show);
    // Typed counts waiting for a save: asks, then saves or drops them (and a cabinet or granule read).
    bool AskSavePendingEdits();
    // "保存(&S)": the typed counts of the shown sub-sheet; true when saved.
    bool SaveCounts();
    // The batches corrected in the pre-confirmation view (the button is never shown; the pending question
    // runs it).
    void TBtnSave_YQRClick();
    bool PreConfirmEditing() const { return preConfirmEditing_; }
    void TBtnDelClick();
    void TBtnLocateClick();
    void TBtn_DQALPDClick();
    void TBtn_DQQCFKCClick();
    // Enter on the line grid: the next column taking entry, else the drug search.
    void CountGridEnter();
    bool CountEditing() const { return countEditing_; }
    const TCountViewChoice& LineView() const { return view_; }
    TGridColumn* LineColumn(const QString& field) const;
    // The dialogs while they are shown (tests drive them from here).
    TfrmYK_ShowPDYP* SearchDialog() const { return search_; }
    TFrmYF_IRONPDMX* CabinetDialog() const { return cabinet_; }

    // Whether the sheet may not change any more; the warning is shown.
    bool CheckSheetEditable(const QString& sheetNo);

    QString CurNodeState() const { return curNodeState_; }
    QString CurSubSheetNo() const { return curSubSheetNo_; }
    QString SubSheetView() const { return subSheetView_; }
    // The generation dialog while "新开" or "增加药品" shows it (tests drive it from here).
    TfrmYK_YPPDSC* GenerationDialog() const { return generation_; }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLineGrid();
    QWidget* BuildButtons();
    void ConnectHandlers();
    void ReloadLines();
    void OpenSheetList(const QString& state, const QString& sheetNo);
    QString ListField(const QString& name) const;
    // The sheet still in the state the list shows; otherwise the warning, and false.
    bool SheetUnchanged(const QString& sheetNo, const QString& state) const;
    // The listed sheet's number and state, when one is listed and it is still in that state.
    bool ListedSheetUnchanged(QString& sheetNo, QString& state) const;
    TPDDInfo* SelectedInfo() const;
    bool RequestChecks(const QString& sheetNo);
    qint64 RunGeneration(qint64 sheetNo);

    QString curNodeState_;
    QString curSubSheetNo_;
    QString subSheetView_ = QStringLiteral("0");
    int focusedGrid_ = 0;
    bool loadingLines_ = false; // the list's line loading is suspended
    void QueryPDMXRecordChanged(int record);
    QList<TCountEntry> ShownEntries() const;
    void LocateLine(const QString& field, const QString& value);
    void OpenDrugSearch();
    int FirstCountedLine() const;
    // Where a sub-sheet holds counts already, the user's yes to reading over them from source; then the
    // read's pending transaction is open.
    bool BeginRead(const QString& source);
    // A read that did not happen ends its pending transaction unless the counts are being edited.
    void DropPendingRead();
    void ReloadAfterRead(const QString& remembered);

    TfrmYK_YPPDSC* generation_ = nullptr;
    TfrmYK_ShowPDYP* search_ = nullptr;
    TFrmYF_IRONPDMX* cabinet_ = nullptr;
    TCountViewChoice view_;
    bool layoutAsDesigned_ = false; // YF_YPPDGL "Y"
    bool measureBand_ = false; // YF_YPPDSFXSXDWSL "1"
    bool countEditing_ = false;
    bool preConfirmEditing_ = false;
    QStringList correctedBatches_; // LSH000 of the pre-confirmed batches typed into
    bool loadingEntries_ = false;
    bool selfEdit_ = false;
    QString qtyWriteMode_ = QStringLiteral("0");
    double entryCounter_ = 0;
    // A cabinet or granule read not saved yet.
    std::unique_ptr<TPendingCountReads> pendingCounts_;
};
