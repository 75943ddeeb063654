#pragma once
// The module's client of the national medical-insurance platform. Every exchange is one call of
// Call_New_YBJK of an insurance interface library in the host folder; the library writes an exchange-log
// row in the module's session and answers its key, and the values are read back from that row.
// The electronic-prescription steps of the circulated-prescription review are driven from here too.

#include "uNeighbourServices.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <memory>

class TOutsideLibrary;

// The values taken from the last answers, module-wide. Only the prescription status values are read
// elsewhere; the other items are kept by their answer names.
struct TYBJKAnswerRecord
{
    QString LastKey; // key of the last successful answer
    QString Success; // "TRUE" after a success
    QMap<QString, QString> Values;
    // Settlement slots by their number: numeric 1..99, text 1..50 (index 0 unused).
    std::array<double, 100> SettlementNumbers {};
    std::array<QString, 51> SettlementTexts;
    QString rxStasCodg, rxStasName, rxUsedStasCodg, rxUsedStasName;

    void Reset();
};
extern TYBJKAnswerRecord YBJKAnswers;

// What one electronic-prescription step knows of the visit and the prescription.
struct TInsuranceVisit
{
    QString RegNo; // GHH000
    QString PrescNo; // CFLSH0
    double PatientId = 0; // BRID00
    double RegId = 0; // GHID00
    QString CertType; // as the form knows it, may be empty
    QString InXml; // tags from the caller: YBJKTYPE, READDDLSH, JHGNID, READYBJKID ...
    QString CommitFlag = QStringLiteral("Y");
    QString UndoReason; // revocation only
};

class TgtXYBJKPTManager : public TNeighbourService
{
public:
    // visitKind "1" inpatient, any other value outpatient. Reads the settings once.
    explicit TgtXYBJKPTManager(const QString& visitKind);
    // Signs out first while signed in.
    ~TgtXYBJKPTManager() override;

    static constexpr int kCapacity = 255;
    using AnswerBuffer = char[kCapacity + 1];

    // The call by function code: the library's result, -1 when nothing was called (platform closed, an
    // unknown function code - codes are compared with their letter case -, a login already made today).
    int CallInsurance(const QString& functionCode, const QString& request, const QString& title, char* answerA,
        int capacityA, char* answerB, int capacityB, char* answerC, int capacityC, char* answerD, int capacityD,
        bool force, const QString& businessType);

    int OperatorLogin(bool force, const QString& businessType);
    bool EnsureOperatorLogin(bool force, const QString& loginKey);
    int SignIn(bool force, bool showMessages);
    int SignOut(bool showMessages);
    // A sign-in or sign-out call of business type "1"; its failure shown as failed with the platform's
    // message, unless failed is empty. The library's result.
    int CallSignStep(
        const QString& functionCode, const QString& request, const QString& title, bool force, const QString& failed);
    bool IsOperatorLoggedInToday(const QString& operatorId);
    void RememberOperatorLogin(const QString& operatorId);

    // Request builders: the library's result (0 = success); LastAnswerB/C/D keep buffers B, C and D.
    // newRegNo: the visit id of the answer, "0" on failure.
    int RegisterOutpatientVisit(const TInsuranceVisit& visit, const QString& specialDiseaseNo, QString& newRegNo);
    int CancelOutpatientRegistration(const TInsuranceVisit& visit, const QString& insuranceRegNo);
    int UploadOutpatientVisit(
        const TInsuranceVisit& visit, const QString& specialDiseaseNo, const QString& insuranceRegNo);
    int EPrescriptionPreCheck(const TInsuranceVisit& visit);
    int EPrescriptionSign(const TInsuranceVisit& visit);
    int EPrescriptionUpload(const TInsuranceVisit& visit);
    int EPrescriptionRevoke(const TInsuranceVisit& visit);
    // On success the four status values of the answer go into YBJKAnswers.
    int EPrescriptionQueryStatus(const TInsuranceVisit& visit);

    // Readers of the exchange-log row (SF_ objects, ZY_ for the inpatient visit kind).
    QString GetLogValueText(const QString& key, const QString& itemCode, const QString& returnKind);
    double GetLogValueNumber(const QString& key, const QString& itemCode, const QString& returnKind);
    // The first non-empty of the columns (a missing column skipped), trimmed; Default when all are empty,
    // "" when there is no row.
    QString GetLogColumn(const QString& key, const QStringList& names, const QString& defaultValue);

    bool PlatformOpen() const;
    bool PlatformStarted() const;
    bool TypeConfigured() const;
    QString DefaultBusinessType() const;
    bool WorkInjuryEnabled() const;

    const QString VisitKind;
    const QString InterfaceVersion = QStringLiteral("9.0");
    const QString ModuleTypeName = QStringLiteral("费用结算模块");
    QString LocalSetPath;
    QString SignNo, SignTime, SignOutTime;
    QString CertType, CertNo;
    QMap<QString, QString> AnswerKeys;
    QString RequestText;
    QString LastAnswerB, LastAnswerC, LastAnswerD;
    bool CorrectionFlag = false;

private:
    int CallNewYBJKLibrary(const QString& libraryChoice, const QString& functionCode, const QString& request,
        const QString& title, char* answerA, int capacityA, char* answerB, int capacityB, char* answerC, int capacityC,
        char* answerD, int capacityD);
    int CallLogin(const QString& libraryChoice, const QString& request, const QString& title, char* a, int capA,
        char* b, int capB, char* c, int capC, char* d, int capD, bool force);
    int CallSignIn(const QString& request, const QString& title, char* a, int capA, char* b, int capB, char* c,
        int capC, char* d, int capD, bool force);
    void TakeAnswerValues(const QString& functionCode, const QString& key, bool typeOne);
    void TakePatientValues(const QString& key);
    void TakeSettlementSlots(const QString& key, bool typeOne);
    // The log row of the key (the view when asked), column names in lower case, values trimmed; empty
    // when there is no row.
    QMap<QString, QString> LogRow(const QString& key, bool fromView);
    void TakeCertificate(const QString& key);
    // The builders' common part: head, tags, call with the manager's buffers, copies of B, C, D.
    int Business(const QString& functionCode, const QString& businessType, const QString& tags);
    QString CommonHead(const QString& certType) const;
    QString ReadLocalSet(const QString& key) const;
    void WriteLocalSet(const QString& key, const QString& value) const;

    QString openZY_, openMZ_, iniOpenZY_, iniOpenMZ_, startZY_, startMZ_, iniStartZY_, iniStartMZ_;
    QString iniType_, dictType_, defaultTypeMZ_, defaultTypeZY_, exeDll_, debug_, oneLogin_, noLoginSystems_;
    QString workInjury_;
    AnswerBuffer a_ {}, b_ {}, c_ {}, d_ {};
    std::map<QString, std::unique_ptr<TOutsideLibrary>> libraries_;
};

// The module-wide manager (nullptr when none was made yet).
TgtXYBJKPTManager* InsurancePlatform();

// Signs in on demand ("医保签到"): makes the manager with the visit kind "0" when there is none, then a
// forced sign-in with messages. Answers whether the sign-in succeeded.
bool SignInInsurancePlatform();

// The electronic-prescription steps. Every routine answers False for a patient id or registration id
// of 0 or an empty prescription number, without contacting anything.
// step "1" pre-check, "2" signature then upload, "3" revocation, "4" status query (the four status tags
// are appended to outXml); any other step does nothing and answers True.
bool ProcessInsuranceEPrescription(
    const QString& step, const TInsuranceVisit& visit, QString& outXml, bool showMessages);
bool InsurancePreCheckPrescription(const TInsuranceVisit& visit, bool showMessages);
bool InsuranceSignPrescription(const TInsuranceVisit& visit, bool showMessages);
bool InsuranceUploadPrescription(const TInsuranceVisit& visit, bool showMessages);
bool InsuranceRevokePrescription(const TInsuranceVisit& visit, bool showMessages);
bool InsuranceQueryPrescriptionStatus(const TInsuranceVisit& visit, bool showMessages);
