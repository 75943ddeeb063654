#pragma once
// The unit-dose sheet chooser: the pharmacy's sheets by dispensing date and workflow state, the lines of
// the chosen sheet, and the confirmation of its next step by a second person.

#include "uBaseDLLForm.h"

#include <QPointer>

class QAction;
class QComboBox;
class QDateEdit;
class QMenu;
class QPushButton;
class QToolButton;
class Query;
class TTreeNode;
class TTreeView;
class TcxGridDBBandedTableView;

class TfrmYF_BYDXZ : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_BYDXZ(QWidget* parent = nullptr);

    // What a node of the date tree stands for; root, date and state have levels "1", "2" and "3". The
    // unit-dose window's nodes carry a record of the same name with fields of their own.
    struct TNodeBYDHInfo
    {
        QString rq; // 'YYYYMMDD'
        QString zt; // DJZT00
        QString level;
    };

    QDateEdit *cxKSRQ, *cxJSRQ;
    QPushButton *btnRefresh, *btnConfirm, *btnExit, *btnRestore;
    QToolButton* btnFilter;
    QMenu* pmFilter;
    QAction* Z1; // "还原(&Z)"
    QComboBox* CxCbox_DYJX; // 0 全部, 1 注射剂, 2 非注射剂
    TTreeView* cxtwBYD;
    TcxGridDBBandedTableView* cxGrid_VW_BYD; // sheets
    TcxGridDBBandedTableView* CxGrid_VW_BYDMX; // lines of the current sheet
    Query *qryBYD, *qryBYDMX;

    void BuildDateTree();
    void LoadSheetList();
    void btnRefreshClick();
    void btnConfirmClick();

protected:
    void FormShow() override;

private:
    void SheetChanged();
    QString Date(int which) const;

    QPointer<TcxGridDBBandedTableView> lastGrid_;
};
