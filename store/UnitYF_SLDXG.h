#pragma once
// The pharmacy's saved, unsent requisitions ("3") of a period with the lines of the current one: opens it
// in the entry window for changes, reprints it, outputs it through the grid print.

#include "uBaseDLLForm.h"

class QAction;
class QDateEdit;
class QToolButton;
class Query;
class TDBGridEh;
class TDBgridEhAgent;
class TDbGridEhFilter;
class TfrmYF_YPSRDSR;

class TfrmYF_SLDXG : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_SLDXG(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnLocate;
    QToolButton* BtnRefresh;
    QToolButton* btnFilter;
    QAction* Z1;
    QToolButton* BtnSelect;
    QToolButton* TBtnEdit;
    QToolButton* TBtnSend;
    QToolButton* TBtnPrint;
    QToolButton* TBtnOutput;
    QToolButton* TBtnExit;
    QDateEdit* DTPStart;
    QDateEdit* DTPEnd;
    TDBGridEh* DBGridEhSLDH;
    TDBGridEh* DBGridEh1;
    TDBGridEh* DBGridEhCFDY; // the output grid, hidden
    Query* QuerySLDH;
    Query* QuerySLMX;
    Query* QueryCFDY;
    TDbGridEhFilter* DbGridEhFilter1;
    TDBgridEhAgent* DBgridEhAgent1;

    void BtnRefreshClick();
    // Opens the current requisition in an entry window of its own, loaded; returns it.
    TfrmYF_YPSRDSR* TBtnEditClick();
    void TBtnSendClick();
    void TBtnPrintClick();
    void TBtnOutputClick();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void SetUpToolBar();
    void SetUpQueries();
    void OpenLines();
    QString CurrentNumber() const;
};
