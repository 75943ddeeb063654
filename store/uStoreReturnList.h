#pragma once
// The list of a pharmacy's returns to the drug stores shared by the review and the modification windows:
// the returns above, the current one's lines below, filters, column chooser and the Alt+1/Alt+2 keys.

#include "Database.h"
#include "uReviewFormBase.h"

class QAction;
class QHBoxLayout;
class QLabel;
class QToolButton;
class TDBGridEh;

class TStoreReturnListForm : public TReviewFormBase
{
    Q_OBJECT
public:
    explicit TStoreReturnListForm(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnRefresh;
    QToolButton* TBtnFilter;
    QAction* Z1; // "还原(&Z)"
    QToolButton* TBtnOption;
    QToolButton* TBtnPrint;
    QToolButton* TBtnExit;
    QLabel* Panel1; // the title
    TDBGridEh* DBGridEh2; // the returns
    TDBGridEh* DBGridEh1; // the lines of the current one
    Query* QueryYPCKD;
    Query* QueryYPRKMX;

    void TBtnRefreshClick();
    using TReviewFormBase::CurrentNumber;

protected:
    void FormShow() override;
    // The returns listed, by the setting "YF_YPDBDQR".
    virtual Sql DocumentSql(bool confirmByStore) const = 0;
    // The buttons a window puts before "查询(&R)" and between "过滤(&F)" and "选项(&O)".
    QHBoxLayout* tools_ = nullptr;
    // The remote store's name, "" when there is none.
    QString RemoteLink() const;
};
