#pragma once
// The review of ward return requests: the ward's patients with open return requests, the chosen
// patient's requested lines, and their confirmation into return slips, which are printed. The
// injection and oral windows cover only their kind of lines.

#include "Database.h"
#include "uWardRequestForm.h"
#include "uWardReturnRequests.h"

class QLabel;
class QToolButton;
class TExpandComboBox;

class TfrmYF_BQTYSQSH : public TWardRequestForm
{
    Q_OBJECT
public:
    explicit TfrmYF_BQTYSQSH(QWidget* parent = nullptr);

    QToolButton* TBtnConfirm;
    TExpandComboBox* CmbBQ;
    QLabel* LabFYR;
    TExpandComboBox* ECmbFYR; // "退药人", site format "9" only
    // QueryYPXX the patients, QueryPrint_KF the current patient's requests.

    QString SiteFormat = QStringLiteral("0");
    TWardOralPrinter Printer = TWardOralPrinter::Default();

    // "查询(&R)".
    void QueryPatients();
    void LoadLines() override;
    // "确认(&Q)".
    void ConfirmReturns();

protected:
    TfrmYF_BQTYSQSH(QWidget* parent, TReturnReviewKind kind, const QString& caption);
    void FormCreate() override;
    void FormShow() override;
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

private:
    TWardReturnReview Review() const;
    TReturnReviewKind kind_;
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
