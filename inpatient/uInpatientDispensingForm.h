#pragma once
// What both inpatient dispensing windows (ordinary and narcotic) share: the patient found by card, inpatient
// number or bed, the ward query, the patient's account in the header, the list of waiting prescriptions with
// the lines of the current one, and the keys. Each window adds its columns, its buttons and its dispensing.

#include "uInpatientDispensing.h"
#include "uInpatientListForm.h"

#include <QString>

class QAction;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class Query;
class TDBGridEh;
class TExpandComboBox;
class TUserMaskEdit;

class TInpatientDispensingForm : public TInpatientListForm
{
    Q_OBJECT
public:
    QWidget* ToolBar1;
    QToolButton* TBtnReadCard;
    QToolButton* BtnRefresh;
    QToolButton* btnFilter;
    QAction* Z1; // 还原(&Z)
    QToolButton* TBtnExit;
    QWidget* Panel1; // the header
    TUserMaskEdit* UEdtZYH;
    QLineEdit* EdtCH;
    TExpandComboBox* CmbBQ;
    QLineEdit* EdtXM;
    QLineEdit* EdtXB;
    QLineEdit* EdtNL;
    QLineEdit* EdtFB;
    QLineEdit* EdtYE; // 预交金余额
    QDateEdit* DTP1;
    QDateEdit* DTP2;
    QLabel* LabCOUNTCaption;
    QLabel* LabCOUNT; // the marked prescriptions
    Query* QueryBRZHXX;

    // Form state.
    QString PatientId; // BRID00 of the patient chosen by card or inpatient number
    bool FoundByCard = false;
    TDBGridEh* LastGrid = nullptr;

    void TBtnReadCardClick();
    void UEdtZYHEnter();
    void EdtCHEnter();
    virtual void BtnRefreshClick();
    // The current row's patient in the header (a row click, an arrow key, the wheel).
    virtual void RowMoved();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    TInpatientDispensingForm(QWidget* parent, bool narcotic);

    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The list by the way it was found; false (after its message, the patient cleared) when it is empty.
    bool LoadList(TInpatientListEntry entry, const QString& value = {});
    virtual TInpatientListFilter BaseFilter() const;
    // A found list by inpatient number, bed or patient.
    virtual void ListFound(TInpatientListEntry /*entry*/) { }
    // Called after the card read, the inpatient number and the row moves.
    virtual void PatientChosen() { }
    // The account of a patient (and stay, when above "0"); false when it has no row.
    bool OpenAccount(const QString& patientId, const QString& stayId = {});
    void FillHeaderFromAccount();
    void ClearPatient();
    // The card's patient: the account, the header and his list; false after a message.
    virtual bool ShowPatientById(const QString& patientId);
    void OpenLines();
    // The list's footers (number, doctors counted, amount summed) and its texts: 科室领药 as 是/否, the state
    // as 未记账/已记账.
    void FinishList();
    // The card read again when the patient was found by one: false when it failed or is another patient.
    bool CardStillMatches();
    void FocusAfterEmpty(TInpatientListEntry entry);
    QGridLayout* HeaderLayout = nullptr;
    QWidget* QueryEmptyFocus() const;

    bool Narcotic;
    bool ByWard = false; // YF_ZYSFABQFY "Y"
    bool BedFirst = false; // XT_ZYXTGBDW "1"
};
