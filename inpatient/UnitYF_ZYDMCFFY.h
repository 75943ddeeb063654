#pragma once
// The inpatient dispensing window of narcotic and controlled prescriptions: one prescription at a time, with
// the reviewer recorded, maker, batch and empty ampoules entered on the lines first, the agent shown, at site
// format "24" the identity number and the narcotic prescription number required, and a reprint of the
// dispensed ones.

#include "uInpatientDispensingForm.h"

class QCheckBox;
class QKeyEvent;
class TInputEditBDE;

class TfrmYF_ZYDMCFFY : public TInpatientDispensingForm
{
    Q_OBJECT
public:
    explicit TfrmYF_ZYDMCFFY(QWidget* parent = nullptr);

    QToolButton* TBtnPrint; // 补打(&P)
    QCheckBox* chk_YFY; // 已发药
    QLineEdit* EdtFYR; // 发药人
    TInputEditBDE* IEdtFHR; // 复核人
    QLineEdit* EdtDBR; // 代办人
    QLineEdit* EdtDBRSFZ; // 代办人身份证
    QLabel* LabSFZBH;
    QLineEdit* EditSFZBH; // 身份证编号
    QLabel* Labdmcfbh;
    QLineEdit* Editdmcfbh; // 毒麻处方编号
    TInputEditBDE* IEdtCJ; // maker over BM_YPSCCJ, laid over the line's cell

    void TBtnAddClick() override;
    void TBtnPrintClick();
    void chk_YFYClick();
    void BtnRefreshClick() override;
    void RowMoved() override;

protected:
    void FormShow() override;
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ListFound(TInpatientListEntry entry) override;

private:
    void FillFromRow(bool bedLoad);
    bool EntryKeyPress(QObject* watched, QKeyEvent* key);
    void IEdtFHREnter();
    void IEdtCJExit();
    void FocusLines(const QString& field);
    void Reload();
    bool Site24() const;
};
