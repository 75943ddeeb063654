#pragma once
// The read-only detail of a collected injection slip: its patients and, for the patient in focus, his
// lines of the slip, coloured by order with return lines in red; the patient's or the whole slip's
// injection detail reprinted.

#include "Database.h"
#include "uBaseDLLForm.h"
#include "uWardCollection.h"

class QMenu;
class QToolButton;
class TDBGridEh;

class TfrmYF_BQZJMX_CX : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_BQZJMX_CX(QWidget* parent = nullptr);

    QString WardName;

    QToolButton *btnFilter, *TBtnDRDY, *TBtnQQDY, *TBtnExit, *TBtnHelp;
    QMenu* pmFilter;
    TDBGridEh* DBGridEh2; // the slip's patients
    TDBGridEh* DBGridEh1; // the current patient's lines of the slip
    Query* QueryBRXX;
    Query* QueryMX;

    TWardCollectionPrinter Printer = TWardCollectionPrinter::Default();

    // Lists the slip's patients and the first one's lines.
    void OpenSlip(const QString& slipNo);
    void LoadLines();
    // The injection detail of the current patient, or of the whole slip; only when he has lines.
    void PrintDetail(bool onePatient);

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormClose(TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDBGridEh* lastGrid_ = nullptr;
};
