/*
 * Declares a window with a date range, one query and grid pair for a list and another for its
 * lines, and public entry points to search and to write off.
 */
#pragma once
// Write-off of dispensed external prescriptions.

#include "uBaseDLLForm.h"

class QDateEdit;
class QToolButton;
class Query;
class TDBGridEh;

class TfrmYF_WBCFCX : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_WBCFCX(QWidget* parent = nullptr);

    QToolButton* btnQuery;
    QToolButton* TBtnCX;
    QToolButton* TBtnExit;
    QDateEdit* StartDate;
    QDateEdit* EndDate;

    Query* qryWBCF00;
    Query* qryWBCFMX;
    TDBGridEh* dbgWBCF00;
    TDBGridEh* dbgWBCFMX;

    void Search();
    void WriteOff();

protected:
    void FormShow() override;

private:
    void OpenLines();
};
