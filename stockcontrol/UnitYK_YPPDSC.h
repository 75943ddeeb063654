#pragma once
// Makes a stock-count sheet, or adds drugs to one: the count method, the counters and the options, the
// pharmacy's stock as candidates for the node of the drug tree, the pending list, and the generation of
// the sheet with one identical sub-sheet per counter.

#include "uBaseDLLForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class Query;
class TExpandComboBox;
class TFramePubYPJGTree;
class TcxGridDBTableView;

class TfrmYK_YPPDSC : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYK_YPPDSC(QWidget* parent = nullptr);

    QWidget* rzPnl_YPML;
    TFramePubYPJGTree* FramePubYPJGTree = nullptr;
    QRadioButton* cxRB_PZ; // 按品种
    QRadioButton* cxRB_PC; // 按批次
    QRadioButton* cxRB_JG; // 按价格
    QRadioButton* cxRB_DR; // 单人
    QRadioButton* cxRB_DUOR; // 多人
    QSpinBox* cxEdt_RS;
    QComboBox* cxCbb_PDJX;
    QCheckBox* cxCB_TZYW; // 盘点期间停止业务
    QCheckBox* cxCB_QCJZ; // 是否期初建账
    QCheckBox* cxCB_KCDY0; // 只盘点库存>0
    QLabel* lblSFBZ;
    TExpandComboBox* EcombSFBZ;
    QPushButton* cxbtnFilter;
    QPushButton* cxbtnRestore;
    QPushButton* cxbtnExit;
    QPushButton* cxbtnSelectAll;
    QPushButton* cxbtnAdd;
    QPushButton* cxbtnRemove;
    QLabel* lblMessage;
    QPushButton* cxbtnGenerate;
    TcxGridDBTableView* TvYjCx;
    TcxGridDBTableView* TvTmpCGD;
    Query* qryCX;
    Query* qryTmpCGD;

    // 0 for a new sheet, else the sheet that gets more drugs; after a generation the sheet made.
    void SetSheetNo(qint64 sheetNo) { sheetNo_ = sheetNo; }
    qint64 SheetNo() const { return sheetNo_; }
    qint64 PendingSheetNo() const { return pendingSheetNo_; }
    bool TypeLocked() const { return typeLocked_; }

    // Shows the dialog until it is closed; 1 when a sheet was generated, 2 otherwise.
    int ShowModal();

    void LoadSheetSettings(qint64 sheetNo);
    // The candidates of the selected tree node.
    void cxTreeView1Click();
    // The candidates of a node: its code, category ("-1" the root: everything) and kind (0 class, 2 drug).
    void LoadCandidates(const QString& code, const QString& category, int kind);
    // An option changed: the candidates again, or, with pending rows, the lock.
    void OptionChanged();
    void MoveCandidates(bool add, bool selectedRows);
    bool IsDuplicateLine();
    void SelectAllClick();
    void GenerateClick();

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QString Method() const;
    void OpenPending();
    void AppendCurrentCandidate();
    void DrawPendingNumber();

    qint64 sheetNo_ = 0;
    qint64 pendingSheetNo_ = 0;
    int appended_ = 0; // running number of appended rows
    bool typeLocked_ = false;
    bool shownModal_ = false;
    int modalResult_ = 0;
    QString nodeCode_, nodeCategory_;
    int nodeKind_ = -1;
};
