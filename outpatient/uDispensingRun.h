#pragma once
// The outpatient dispensing run over the chosen prescriptions of one patient, without a window: the checks
// of each prescription, the dispenser, the payment of what is still due and the print decision, then each
// prescription in a transaction of its own (batch, checker, deposit, dispensing) followed by the machine,
// the signature, the queue, the prints, the interface file and the decoction order; at the end the print
// counts and the queue rows. The narcotic run shares the write of each prescription (uOutpatientDispensing).

#include <QList>
#include <QString>
#include <QStringList>

class PromptService;
struct TRunRow; // what one prescription's steps read, for the whole run at once
class TgtBYJJKManager;

// What happened to one prescription of a run.
enum class TRxOutcome {
    NotReached, // the run ended before it (a check, the payment, a No, a cancel or a stop)
    Dispensed, // committed; a failure of a later step of it was shown and the run went on
    Refused, // the dispensing itself refused it: rolled back and shown, the run went on
    Stopped, // it failed before its dispensing: rolled back and shown, and the run ended with it
};

struct TRxResult
{
    QString no;
    TRxOutcome outcome = TRxOutcome::NotReached;
    QString reason; // Refused, Stopped: the error's text
};

// What the run works with, read once before it starts. Read() fills the system settings; the window fills
// what it shows (the patient, the preparer, the checker, the queue mode, the chosen list's state).
struct TOutpatientRunSettings
{
    // From the window.
    QString patientId; // the patient of the list (conversion, list reloads)
    QString accountPatientId; // the patient whose account and prepaid card pay
    double prepaidBalance = 0; // the prepaid card's balance as last read
    bool identifiedByCard = false; // the patient was found by a card or the waiting queue
    bool allMode = false; // "全部发药"
    int rowsAtStart = 0; // rows of the list when the run starts
    QString preparerNo; // the preparer's staff number
    QString checkerNo; // written as FHR000 while checkerMode is "Y" or "M"
    int queueMode = -1; // 0 none, 1 "普通排号", 2 "优先排号"; -1 while the queue combo is hidden
    bool queueChosen = false; // the combo's text is one of the two queue modes (shown or not)
    bool printButtonPrints = false; // the print button reads "打印(&P)" (not "补打(&P)")
    bool interfaceDirOk = false; // the machine's interface folder took a file
    bool caSigning = false; // the certificate scan button is shown: prescriptions are signed
    bool usesPackingMachine = false;
    bool doctorCASignRequired = false;
    QString preparerCardNo; // the preparer's badge, for the doctor-certificate signature

    // System settings.
    QString checkerMode = QStringLiteral("N"); // YF_CFFYSFSH
    QString siteCode = QStringLiteral("0"); // YF_ZJKFDDDYGS
    bool askSpecialDiseases = false; // YF_MZCFFYSFZJFYTS
    bool drugUseService = false; // YF_MZCFFYSFHLYY
    QString drugUseServiceUrl; // YS_JCPTURL
    bool herbalDecoctionNotice = false; // YF_ZYJYFDM "0"
    bool askToDispense = false; // YF_SFZJFY "N"
    bool sumAmounts = false; // YF_MZCFFYSFQFFS "1" (or a prepaid balance)
    QString printAsk = QStringLiteral("N"); // YF_PRINTMZCFTS
    QString printStyle = QStringLiteral("N"); // YF_MZCFSFTD
    QString labelsBy = QStringLiteral("N"); // YF_CFSFDYBGJ
    bool recordDeposits = false; // YS_ZSDSYSFJY
    QString noSheetFeeCategories = QStringLiteral("N"); // YF_BDYCFFB
    bool packerTakesSheets = true; // YS_GJFZGGQYPZL not "Y"
    bool decoctionQrLabel = false; // MZPY_ZYDJCFDYEWMBQ
    QString decoctionPharmacies = QStringLiteral("0"); // YF_QYJYSJKYF
    bool endsEarly = false; // YF_SFARQXZCFFY set and YF_CFFYSFYXQBFY not "Y"
    int batchLimit = 0; // YF_YFFYPLFYTS
    bool reloadDispensed = false; // YF_MZSGFYCFXXBL "1"
    bool interfaceFiles = false; // YK_QYNBFJK "Y": each dispensed prescription may write its interface file

    // The system settings of this workstation.
    void Read();
};

// What the window does while the run goes on; nothing by default.
class TDispensingRunView
{
public:
    virtual ~TDispensingRunView() = default;
    // The patient's list is read again (kind "1" the dispensed list, "0" the waiting one).
    virtual void ListAgain(const QString& /*kind*/) { }
    // A prescription failed a check because it is not reviewed: the list takes the focus.
    virtual void FocusList() { }
    // With the checker typed in the window he must be there (asked after the dispenser).
    virtual bool CheckerGiven(const QString& /*checkerMode*/) { return true; }
    // The checks and the payment passed: the prescriptions are dispensed one by one from now.
    virtual void EachStarts(int /*count*/) { }
    // A prescription's turn begins (dispensed: whether it was).
    virtual void PrescriptionStarted() { }
    virtual void PrescriptionDispensed() { }
    // After each prescription's steps, before the run decides whether to go on.
    virtual void PrescriptionEnded() { }
    // The run ends early by the date rule.
    virtual void EndedEarly() { }
    // Between two prescriptions: showLamps when the list was not read again.
    virtual void BetweenPrescriptions(bool /*showLamps*/) { }
    // The k-th prescription is done; true when the user asked to stop.
    virtual bool Cancelled(int /*k*/) { return false; }
};

class TOutpatientDispensingRun
{
public:
    // numbers: the chosen prescriptions in list order. prompt: where the run's questions and messages go.
    // machine: the dispensing machine's manager, or none.
    TOutpatientDispensingRun(TOutpatientRunSettings settings, QStringList numbers, PromptService& prompt,
        TDispensingRunView& view, TgtBYJJKManager* machine = nullptr);

    // The checks, the payment and each prescription. One result per chosen prescription, in list order.
    QList<TRxResult> Run();

    int DispensedCount() const;
    // The prepaid card's balance after the run paid with it.
    double PrepaidBalance() const { return settings_.prepaidBalance; }

private:
    struct TEachState;
    // How one prescription's turn ends the loop: it goes on, it stops (what was done is finished), or the
    // run is left at once (a part-way stop already shown and finished).
    enum class TStepEnd { Next, RunStopped, RunLeft };

    bool Prepare();
    void DispenseEach();
    TStepEnd DispenseOne(TEachState& e, int k);
    bool AfterDispensed(TEachState& e, int k, const TRunRow& row, const QString& conversion);
    void PrintDispensed(TEachState& e, int k, const TRunRow& row);
    void CountPrints(TEachState& e);
    void UpdateQueueRows(const TEachState& e);
    void FinishQueue(TEachState& e);
    void ListAgain();
    bool CheckEach(QStringList& registrations);
    void Record(const QString& no, TRxOutcome outcome, const QString& reason = {});

    TOutpatientRunSettings settings_;
    QStringList numbers_;
    PromptService& prompt_;
    TDispensingRunView& view_;
    TgtBYJJKManager* machine_;
    QList<TRxResult> results_;
    int dispenser_ = 0;
    QString printDecision_ = QStringLiteral("Y");
    bool agreedToPrint_ = false;
};

// What the narcotic run works with: the window fills it once its checks have passed.
struct TNarcoticRunSettings
{
    QString patientId; // BRID00 of the list: the account and the prepaid card
    QString identityPatientId; // the patient whose identity number the site "24" keeps
    double prepaidBalance = 0;
    bool sumAmounts = false; // a prepaid balance, or YF_MZCFFYSFQFFS "1"
    QString site; // the site format code
    QString checkerNo; // written as FHR000 when not empty
    QString narcoticNo; // site "24": the narcotic number of the first prescription dispensed
    QString identityNo; // site "24": the patient's identity number
    int dispenser = 0;
    QString preparerNo;
    bool caSigning = false; // the certificate scan button is shown: prescriptions are signed
    bool preparerLoginChecked = false; // the preparer's certificate login must be active
    QStringList registrations; // of the run, in list order: their service fee is still due
};

// The narcotic run after the window's checks: the prepaid card pays what the account lacks, then each
// prescription is committed on its own (the service fees with the first one dispensed), signed and printed.
class TNarcoticDispensingRun
{
public:
    TNarcoticDispensingRun(TNarcoticRunSettings settings, QStringList numbers, PromptService& prompt);

    QList<TRxResult> Run();
    // The batch of the run; empty when it ended before the first prescription (payment, certificate login).
    QString Batch() const { return batch_; }
    // The prepaid card's balance after the run paid with it.
    double PrepaidBalance() const { return settings_.prepaidBalance; }

private:
    bool PayShortfall();
    bool DispenseOne(const QString& no, int ordinal, int count, QStringList& feesDue);

    TNarcoticRunSettings settings_;
    QStringList numbers_;
    PromptService& prompt_;
    QList<TRxResult> results_;
    QString batch_;
};
