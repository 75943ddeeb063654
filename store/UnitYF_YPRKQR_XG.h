#pragma once
// Change of the type of a confirmed stock-in: the pharmacy's confirmed documents of a confirmation-date
// range above, the current one's lines below; the type chosen in the list is written to the header and to
// the document's stock-in ledger rows on Save.

#include "uBaseDLLForm.h"

class QAction;
class QDateEdit;
class QToolButton;
class Query;
class TDBGridEh;
class TDBgridEhAgent;
class TDbGridEhFilter;

class TfrmYF_YPRKQR_XG : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPRKQR_XG(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnLocate;
    QToolButton* BtnRefresh;
    QToolButton* BtnSelect;
    QToolButton* btnFilter;
    QAction* Z1;
    QToolButton* TBtnConfirm; // "保存(&Q)"
    QToolButton* BtnPrint;
    QToolButton* BtnExit;
    QToolButton* BtnHelp;
    QDateEdit* StartDate;
    QDateEdit* EndDate;
    TDBGridEh* DBGridEh2; // the documents; the type column is edited here
    TDBGridEh* DBGridEh1; // the lines of the current document
    Query* QueryYPRKD;
    Query* QueryYPRKMX;
    TDbGridEhFilter* DbGridEhFilter1;
    TDBgridEhAgent* DBgridEhAgent1;

    void BtnRefreshClick();
    void TBtnConfirmClick();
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
