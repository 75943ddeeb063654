#pragma once
// The pharmacist's review of the ward request lines of this pharmacy: the patients with lines this
// window claimed, the chosen patient's lines, the review of a patient or a ward, and the drug-use
// screening of the lines shown with their warning colours.

#include "uBaseDLLForm.h"
#include "uOrderReview.h"

#include <QPointer>

class QAction;
class QMenu;
class QToolButton;
class Query;
class TDBGridEh;
class TExpandComboBox;
class TInputEditBDE;

class TfrmYF_YZSH : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YZSH(QWidget* parent = nullptr);

    QToolButton *btnRefresh, *btnFilter, *btnSinglePass, *btnAllPass, *btnDRSH, *btnQQSH, *TBtnExit;
    QMenu* pmFilter;
    QAction* Z1; // "还原(&Z)"
    TInputEditBDE* edBqBm; // the ward filter
    TExpandComboBox* EcbSHJG; // "合格" '1', "不合格" '2'
    TDBGridEh* DBGridEh2; // patients
    TDBGridEh* DBGridEh1; // the chosen patient's lines
    Query* QueryFKY;
    Query* QueryFKYMX;

    // The claim of this window on the unreviewed lines.
    const TOrderReview& Review() const { return review_; }

    void LoadPatients();
    void LoadOrderLines();
    bool CheckReviewResultChosen();
    void SendPatientToScreening(const QString& stayId);
    void ScreenOrderLines(int command);

    void btnRefreshClick();
    void btnFilterClick();
    void Z1Click();
    void btnSinglePassClick();
    void btnAllPassClick();
    void btnDRSHClick();
    void btnQQSHClick();
    // Leaving the ward filter with a ward chosen (or emptied) reloads the patients and lines.
    void edBqBmExit();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormShow() override;
    void FormClose(TCloseAction& action) override;

private:
    void ReviewLines(const QString& stayId, const QString& question);
    QString Patient(const char* field) const;

    TOrderReview review_;
    QString wardNo_; // BMBH00 of the ward filter; empty: every ward
    QString passMode_ = QStringLiteral("N");
    bool passReady_ = false; // the screening client answered ready when the window was shown
    QPointer<TDBGridEh> lastGrid_;
};
