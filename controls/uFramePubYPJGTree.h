#pragma once
// The drug (or material) structure tree that business forms put into a side panel: a search box that
// opens the drug lookup, a barcode box, the stopped-drugs switch and the lazily loaded category tree.

#include "uBaseDLLFrame.h"

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class Query;
class TTreeView;

class TFramePubYPJGTree : public TBaseDLLFrame
{
    Q_OBJECT
public:
    explicit TFramePubYPJGTree(QWidget* parent = nullptr);
    ~TFramePubYPJGTree() override;

    QGroupBox* cxgrpbx;
    QWidget* pnl9;
    QLabel* cxlblSearch;
    QLineEdit* cxedtSearch;
    QLabel* cxLabel1;
    QLineEdit* cxedtTXM000;
    QCheckBox* cxCheckBoxXSTYYP;
    TTreeView* cxtvYpTreeView;
    Query* qryTemp;

    std::function<void(TTreeView*)> OnNodeClick;
    int StockDeptNo = 0;
    int LookupMode = 0;
    quint8 TreeKind = 0;
    QString RootCodes;
    int DrugFlag = 0;

    // Builds the frame into the panel, filling it, and fills the tree; a failing tree is reported and
    // the frame still returned.
    static TFramePubYPJGTree* CreateInPanel(QObject* owner, QWidget* parentPanel,
        std::function<void(TTreeView*)> onNodeClick, quint8 treeKind, const QString& rootCodes, int stockDeptNo,
        int lookupMode, int drugFlag);

    // Looks the scanned code up and selects its drug; an unknown code is reported. The box is emptied.
    void ScanBarcode();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void FrameResize() override;

private:
    void NodeClicked();
};

// The drug structure tree frame in the panel; a materials department gets the root codes of its
// material classes (DrugTreeRootCodes).
TFramePubYPJGTree* CreateDrugTreeFrame(QObject* owner, QWidget* parentPanel, quint8 treeKind,
    std::function<void(TTreeView*)> onNodeClick, const QString& rootCodes, int storeDeptNo, int lookupMode,
    int drugFlag);
