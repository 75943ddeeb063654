#pragma once
// The pharmacy's narcotic and special-drug cards: applied for a patient found by card or in the inpatient
// chooser, with their drug and category limits; approved, approved for injections and days, deleted while
// applied and cancelled once approved.

#include "uBaseDLLForm.h"
#include "uNarcoticCards.h"

#include "Database.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;
class TDBGridEh;
class TInputEditBDE;
class TTreeNode;
class TTreeView;

class TFrmYF_BRYPGL : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TFrmYF_BRYPGL(QWidget* parent = nullptr);
    ~TFrmYF_BRYPGL() override;

    // Filter box and tree.
    QLineEdit* edICKH00;
    QDateEdit* cxDEBegin;
    QDateEdit* cxDEEnd;
    QToolButton* TBtnRefresh;
    QToolButton* cxButton1; // 读卡
    QToolButton* btnZYBR; // 住院病人
    TTreeView* cxTVMZK;
    TTreeView* cxTVMZK_BAK; // the three roots the tree is built from (hidden)

    // Patient boxes.
    QLineEdit* edtBRXM00;
    QLineEdit* edtBRXB00;
    QLineEdit* edtBRNL00;
    QLineEdit* edtFBXX00;
    QLineEdit* edtBRCSRQ;
    QLineEdit* edtRYCWH0;
    QLineEdit* edtBQBMMC;

    // Card fields.
    QComboBox* cxDBTxtDt_SQLBMC; // 类别
    QLineEdit* edtMZKH00;
    QLineEdit* edtSQYSZW;
    QLineEdit* edtSQKSZW;
    TInputEditBDE* IptEdtSQYS;
    TInputEditBDE* IptEdtSQKS;
    QDateEdit* deKSRQ00;
    QDateEdit* deJSRQ00;
    QLineEdit* edtZDMC00;
    QLineEdit* edtZMR000;
    QLineEdit* edtZMDW00;
    QLineEdit* edtBRBLH0;
    QLineEdit* edtBRSFZH;
    QLineEdit* edtDBRSFZ;
    QLineEdit* edtDBRXM0;
    QLineEdit* edtBKYGXM;
    QLineEdit* edtBKRQSJ;
    QLineEdit* edtSHYGXM;
    QLineEdit* edtSHRQSJ;
    QLineEdit* edtZJSPZW;
    QLineEdit* edtTSSPZW;

    TDBGridEh* cxDB_BRTDYP;
    TInputEditBDE* IEdtYPMC;
    TInputEditBDE* IptEdtPC;

    QToolButton* TBtnSave;
    QToolButton* TBtnconfirm;
    QToolButton* TBtnModify;
    QToolButton* TBtnExit;
    QToolButton* TBtnIns;
    QToolButton* TBtnDel;
    QToolButton* TBtnCancel;
    QToolButton* TBtnZJSP;
    QToolButton* TBtnTSSP;
    QToolButton* TBtnInsert;
    QToolButton* TBtnQx;

    Query* QueryBRYPGL;
    Query* QueryBRTDYP;

    int CardEditMode = 0; // 0 browse, 1 adding, 2 modifying
    QString PatientNo; // the chosen patient
    QString StayId; // and his stay

    void LoadCards(const QString& cardId = {});
    void BuildCardTree();
    void LoadCardLimits(const QString& cardId);
    void LoadPatient();
    void ClearPatientFields();
    void SetEditMode(int mode);
    bool ValidateCard();
    static bool CardNumberTaken(const QString& number, const QString& kind, const QString& cardId);
    bool FindOtherValidCard(const QString& patient, const QString& kind, QString& number, const QString& cardId);
    static bool CardInState(const QString& cardId, const QString& state);
    static double TextToNumber(const QString& text);

    // The buttons and the tree as the user uses them.
    void TreeClick(TTreeNode* node);
    void ReadCardClick();
    void InpatientClick();
    void InsertClick(); // 增加(&A)
    void ModifyClick(); // 修改(&M)
    void CancelEditClick(); // 取消
    bool SaveClick(); // 保存(&S); false when nothing was saved
    void ConfirmClick(); // 审核
    void CancelCardClick(); // 删除 or 注销
    void InjectionApprovalClick(); // 针剂审批
    void DaysApprovalClick(); // 天数审批
    void AddLineClick(); // 增加药品
    void DeleteLineClick(); // 删除药品
    void CategoryLeft(); // the category combo left
    void StartDateLeft();

    // The card id of the list's current card ("" without one).
    QString CurrentCardId() const;

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Set-up steps of the constructor.
    QWidget* BuildCardPanel();
    void ConnectSignals();
    void ShowCard();
    void ClearCardFields();

    void SetStateButtons(const QString& state);
    // The approval of the current approved card, given once: approval reads its mark (binding :BRYPID);
    // approvedAlready is shown when the mark is there or the approval changed nothing.
    void ApproveOnce(const Sql& approval, bool (*approve)(const QString&), const QString& approvedAlready);
    void AppendLine(const QString& scopeCaption);
    TNarcoticCard EnteredCard() const;
    QList<TCardLimitLine> EnteredLines();
    QString SelectedKind() const;
    // The lookup's choice into the current limit line's fields, in the order of its values.
    void PutChosenOnLine(TInputEditBDE* lookup, const QStringList& fields);
    void ApplyChosenDrug();
    void ApplyChosenFrequency();
    // The lookup's choice: its name into the box, its code into code.
    void PutChosenInBox(TInputEditBDE* lookup, QLineEdit* box, QString& code);
    void ApplyChosenDept();
    void ApplyChosenDoctor();
    bool StateStillIs(const QString& state);

    QString cardState_; // the current card's KPZT00 in browse
    QString applicantDept_, applicantDoctor_;
    QString entryName_; // the patient box kept while adding
};
