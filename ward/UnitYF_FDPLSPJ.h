#pragma once
// The packing-machine hand-off dialog: the candidate request lines, the ones ticked for the machine (or,
// in mode "2", for manual dispensing), the machine asked for, and the hand-off.

#include "ModalDialog.h"

#include <QStringList>

class QLabel;
class QPushButton;
class Query;
class TDBGridEh;

class TfrmYF_FDPLSPJ : public TModalDialog
{
    Q_OBJECT
public:
    // Mode "0" during a run, "1" from "转包药", "2" from "转手工".
    TfrmYF_FDPLSPJ(const QString& mode, QWidget* parent = nullptr);

    QLabel* lbBYTS;
    TDBGridEh* DBGridEhFDPLSPJ;
    Query* QueryFDPLSPJ;
    QPushButton *btnXZ, *btnQR, *btnQX;

    QString Mode;
    QStringList ChosenLineIds;
    bool HandOffDone = false;

    void ToggleRecord(int record);
    void btnXZClick();
    void btnQRClick();

protected:
    void showEvent(QShowEvent* event) override;
};
