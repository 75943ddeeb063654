#pragma once
// The ward return execution: the return lines waiting for execution of a ward, department or patient on
// three pages (ordinary, admixture, narcotic), ticked and executed in one call after the executing
// person's identity check and the borrowed-drug question, then the return sheets by print format.

#include "Database.h"
#include "uWardReturnForm.h"
#include "uWardReturnTree.h"
#include "uWardReturns.h"

#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TDBGridEh;
class TTreeView;

// Where the sheets go after an execution; by default the report bridges and the grid print.
struct TWardReturnPrinter
{
    std::function<void(const QString& ids, const QString& mode, const QString& kind, const QString& from,
        const QString& to, const QString& operatorName)>
        Detail;
    std::function<void(const QString& ids, const QString& mode, const QString& kind, const QString& extra)> Summary;
    std::function<void(TDBGridEh* grid, const QString& title, const QString& subTitle, const QString& footer)> Grid;

    static TWardReturnPrinter Default();
};

class TfrmYF_BQTYZX : public TWardReturnForm
{
    Q_OBJECT
public:
    explicit TfrmYF_BQTYZX(QWidget* parent = nullptr);

    TTreeView* cxtwTYD;
    QRadioButton *rbBQ, *rbKS;
    QDateEdit *cxDateKSRQ, *cxDateJSRQ;
    QPushButton *cxButtonRefresh, *cxButtonQR, *btnTC, *cxBtnSel;
    QLabel* Label16;
    QCheckBox *chkHZ, *chkMX;
    QTabWidget* pcTYZX;
    QWidget *TS_FPTY, *TS_DPTY, *TS_MJTY;
    TDBGridEh *DBGridEhTYD, *DBGridEhTYD_DP, *DBGridEhTYD_DM;
    Query* QueryTYD;
    TDBGridEh *DBGrid1, *DBGrid2; // hidden print sources
    Query *QueryTYD_PRINT, *QueryTYCX_PRINT_XMLH;

    TNodeTYDHInfo CurrentNode;
    QList<TBorrowedDrug> SGridSFXM00; // the borrowed drugs of the last confirmation
    TWardReturnPrinter Printer = TWardReturnPrinter::Default();

    void BuildPendingTree(const QString& kind, const QString& key);
    void LoadPendingLines();
    // Mode "0" ticks all, "1" clears all, "2" flips the record (a bag as a whole where it must).
    void ToggleSelection(const QString& mode, int record = -1);
    void LoadPrintLines(const QStringList& ids);
    void LoadPrintSummary(const QStringList& ids);
    void cxButtonQRClick();
    void ChooseInpatient() override;
    void ReadCard() override;
    void ClearSearch() override;
    TReturnPage Page() const;

protected:
    void FormShow() override;

private:
    QList<TPendingReturn> Rows() const;
    void WriteTicks(const QList<TPendingReturn>& rows);
    void PrintAfterExecution(const QString& format, const QStringList& lines, const QStringList& narcotic);
    bool Site() const;
    bool shown_ = false;
    bool writingTicks_ = false;
};
