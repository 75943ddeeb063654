#pragma once
// What the ward return windows share: the patient panel over their tree (ten read-only fields and the
// in-hospital, card and clear buttons), the patient shown in it, the card read and the inpatient chosen.

#include "uBaseDLLForm.h"

#include <QString>

#include <optional>

class QLineEdit;
class QPushButton;
class QTabWidget;
class Query;
class TDBGridEh;

class TWardReturnForm : public TBaseDLLForm
{
    Q_OBJECT
public:
    QLineEdit *EditKH, *EditXM, *EditXB, *EditNL, *EditFB, *EditYE, *EditZYH, *EditYS, *EditZZ, *EditCH;
    QPushButton *btnZYBR, *cxButtonSearch, *cxButtonClear;

    // The panel shows the stay (cleared for a stay of 0 or less), from the admixture view where asked for.
    void ShowPatientInfo(const QString& stayId);
    // The panel's buttons: " 在院..", "+" and "-".
    virtual void ChooseInpatient() = 0;
    virtual void ReadCard() = 0;
    virtual void ClearSearch() = 0;

protected:
    TWardReturnForm(QWidget* parent, const QString& caption, bool admixtureView);

    QWidget* Panel7; // the patient panel, laid out by the window

    // The patient panel over the tree's side and the pages, split; the panel's buttons wired.
    void LayOutBody(QWidget* treeSide, QWidget* pages);
    // A card read into EditKH: its patient's number ("0" for a card nobody holds); empty when none was read.
    QString ReadCardPatient();
    // The inpatient chosen in the dialog, shown in the panel; the stay as text.
    QString ChooseStay();
    // The pages "开单" (orderPage) and "查询" (queryPage) in cxPageControl1, returned.
    QTabWidget* BuildOrderAndQueryPages(QWidget*& orderPage, QWidget*& queryPage);
    // A query with cached updates, owned by the window, and the grid over it on page.
    TDBGridEh* NewCachedGrid(QWidget* page, Query*& query, const QString& queryName, const QString& gridName);
    // The return reason typed, trimmed; none, after the tip and with the focus in the edit, when it will not do.
    static std::optional<QString> GivenReason(QLineEdit* edit);

private:
    bool admixtureView_;
};
