#pragma once
// Review of the pharmacy's entered stock-in documents: the list above, the current document's lines below;
// confirms the selected documents (the current one when none is selected), and in a materials department
// sends one back.

#include "uBaseDLLForm.h"

class QAction;
class QLabel;
class QToolButton;
class Query;
class TDBGridEh;
class TDBgridEhAgent;
class TDbGridEhFilter;

class TfrmYF_YPRKQR : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPRKQR(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnLocate;
    QToolButton* TBtnConfirm;
    QToolButton* btnSelectAll;
    QToolButton* btnBack;
    QToolButton* BtnRefresh;
    QToolButton* btnFilter;
    QAction* Z1;
    QToolButton* BtnSelect;
    QToolButton* BtnPrint;
    QToolButton* BtnExit;
    QLabel* Panel2; // the title of the lines
    TDBGridEh* DBGridEh2; // the documents
    TDBGridEh* DBGridEh1; // the lines of the current document
    Query* QueryYPRKD;
    Query* QueryYPRKMX;
    TDbGridEhFilter* DbGridEhFilter1;
    TDBgridEhAgent* DBgridEhAgent1;

    void BtnRefreshClick();
    void TBtnConfirmClick();
    void btnSelectAllClick();
    void btnBackClick();
    // The grid "过滤(&F)" and "还原(&Z)" act on: the one that last had the focus.
    TDBGridEh* FilterGrid() const { return lastGrid_; }

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenLines();
    QString CurrentNumber() const;
    TDBGridEh* lastGrid_ = nullptr;
};
