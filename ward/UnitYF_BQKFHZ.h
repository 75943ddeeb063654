#pragma once
// The ward drug summary: drugs the wards collected, summed per drug over one collection list or over a
// ward, a collection-date range and a few filters; the patients behind the drug in focus; the summary
// requisition of a list and the export of the summary grid.

#include "Database.h"
#include "uBaseDLLForm.h"
#include "uWardCollection.h"
#include "uWardOralSummary.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QToolButton;
class TDBGridEh;
class TExpandComboBox;

class TfrmYF_BQKFHZ : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_BQKFHZ(QWidget* parent = nullptr);

    QString PrintWardName; // the ward named on the printed requisition

    TExpandComboBox *CmbBQ, *ECmbZT, *ECmb_LB, *ECmbYZLX, *ECmb_YPLB;
    QLabel* Label_YPLB;
    QDateEdit *Dtp_StartDate, *Dtp_EndDate;
    QLineEdit* Edt_CKDH00;
    QCheckBox* Chk_CKDH00;
    QToolButton *TBtn_Refresh, *TBtn_Find, *TBtnPrint, *TBtn_Excel, *TBtnExit;
    TDBGridEh* DBGridEh2; // the summary per drug
    TDBGridEh* DBGridEh1; // the patients behind the current drug
    Query* QueryYPHZXX;
    Query* QueryZJYMX;

    TWardCollectionPrinter Printer = TWardCollectionPrinter::Default();

    // The opener's preset: the slip's normal lines summed per drug, the category of its route kept, the
    // opener's ward chosen (and named on the print), the list box ticked when the slip has lines, the
    // detail loaded.
    void PresetSlip(const QString& slipNo, bool injection, int wardId);

    // The filters as the window holds them; reversed dates are swapped in the window first.
    TWardSummaryFilter Filter();

    void TBtn_RefreshClick();
    void TBtn_FindClick();
    void TBtnPrintClick();
    void TBtn_ExcelClick();
    void Chk_CKDH00Click();
    void LoadDrugDetail();
    // The patients behind the summary's current drug, by the list or by the filters; none without a drug.
    void LoadDrugDetail(bool byList);

    // The export's texts for the filters as they stand.
    QString ExportTitle() const;
    QString ExportSubTitle();
    QString ExportFooter() const;

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenSummary(const TBoundSql& sql);
    void SetPresetFilters();

    bool scrollAttached_ = true; // the detail follows the summary's cursor
    bool presetInjection_ = false;
    bool preset_ = false;
};
