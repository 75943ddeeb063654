#pragma once
// Review of the pharmacy's entered losses: the list, the current loss's lines and its confirmation, which
// sets the loss confirmed; the database books it on that change.

#include "uBaseDLLForm.h"

class QAction;
class QLabel;
class QToolButton;
class Query;
class TDBGridEh;
class TDBgridEhAgent;
class TDBNavigator;
class TDbGridEhFilter;

class TfrmYF_YPBSQR : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPBSQR(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    TDBNavigator* DBNavigator1;
    QToolButton* TBtnLocate;
    QToolButton* TBtnConfirm;
    QToolButton* TBtnQuery;
    QToolButton* TBtnFilter;
    QAction* Z1;
    QToolButton* TBtnSelect;
    QToolButton* TBtnPrint;
    QToolButton* TBtnExit;
    QToolButton* TBtnHelp;
    QLabel* Panel1; // the title
    TDBGridEh* DBGridEh1; // the losses
    TDBGridEh* DBGridEh2; // the lines of the current loss
    Query* QueryYPCKD;
    Query* QueryYPCKMX;
    TDbGridEhFilter* DbGridEhFilter1;
    TDBgridEhAgent* DBgridEhAgent1;

    void TBtnQueryClick();
    void TBtnConfirmClick();
    void TBtnPrintClick();
    // The grid "过滤(&F)" acts on: the line grid when it was entered last, else the list.
    TDBGridEh* FilteredGrid() const { return lastGrid_; }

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
