#pragma once
// The review of ward return requests: the ward's patients with open return requests, the chosen
// patient's requested lines, and their confirmation into return slips, which are printed. The
// injection and oral windows cover only their kind of lines.

#include "Database.h"
#include "uBaseDLLForm.h"
#include "uWardReturnRequests.h"

class QLabel;
class QMenu;
class QToolButton;
class TDBGridEh;
class TDBNavigator;
class TExpandComboBox;

class TfrmYF_BQTYSQSH : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_BQTYSQSH(QWidget* parent = nullptr);

    QToolButton *TBtnConfirm, *BtnRefresh, *btnFilter, *TBtnExit;
    QMenu* pmFilter;
    TDBNavigator* DBNav;
    TExpandComboBox* CmbBQ;
    QLabel* LabFYR;
    TExpandComboBox* ECmbFYR; // "退药人", site format "9" only
    Query* QueryYPXX; // the patients
    Query* QueryPrint_KF; // the current patient's requests
    TDBGridEh* DBGridEh1;
    TDBGridEh* DBGridEh2;

    QString SiteFormat = QStringLiteral("0");
    TWardOralPrinter Printer = TWardOralPrinter::Default();

    // "查询(&R)".
    void QueryPatients();
    void LoadLines();
    // "确认(&Q)".
    void ConfirmReturns();
    TDBGridEh* FilterGrid() const;

protected:
    TfrmYF_BQTYSQSH(QWidget* parent, TReturnReviewKind kind, const QString& caption);
    void FormCreate() override;
    void FormShow() override;
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TWardReturnReview Review() const;
    TReturnReviewKind kind_;
    TDBGridEh* lastGrid_ = nullptr;
};

class TfrmYF_BQZJTYSH : public TfrmYF_BQTYSQSH
{
    Q_OBJECT
public:
    explicit TfrmYF_BQZJTYSH(QWidget* parent = nullptr);
};

class TfrmYF_BQKFTYSH : public TfrmYF_BQTYSQSH
{
    Q_OBJECT
public:
    explicit TfrmYF_BQKFTYSH(QWidget* parent = nullptr);
};
