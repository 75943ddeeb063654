#pragma once
// What the outpatient pricing window writes and asks of the database besides the prescription, without a
// window: the registration's diagnoses, the prescribing limits, the after-pricing check, the registration's TCM
// syndrome-differentiation fee order and its charge, and the herbal line total. The writes join the save's
// transaction; the reads keep nothing.

#include <QList>
#include <QString>

// What a check or a charge refused: its message and the error's detail.
struct TCheckRefusal
{
    bool Refused = false;
    QString Message;
    QString Detail;
};

// A diagnosis row of the registration's western or TCM set (YS_BRZDXX); Id empty for a row not stored yet.
struct TDiagnosisRow
{
    QString Id; // ZDXXID
    QString Category; // ZZDBZ0
    QString Icd; // ICD900
    QString Description; // ZDMSMC
    QString Doctor; // JZYS00
    QString DoctorName; // JZYSXM
    QString Dept; // JZKS00
    QString Name; // ZDMC00
    QString Suspected; // SFYZ00
};

// The registration's diagnoses as the panel holds them; a set not open is left as it is.
struct TRegistrationDiagnoses
{
    qint64 RegistrationId = 0; // GHID00 of new rows
    QString RegistrationNo; // GHH000
    bool WesternOpen = false;
    bool TcmOpen = false;
    QList<TDiagnosisRow> Western;
    QList<TDiagnosisRow> Tcm;
};

// Writes each open set: rows of the registration no longer in it go, stored rows are updated, new rows
// inserted at the database's date and time. No commit. Raises DbError.
void WriteRegistrationDiagnoses(const TRegistrationDiagnoses& diagnoses);

// Ends the work pending on the connection before a save: kept ("commit") or undone ("Rollback").
void EndPendingWork(bool keep);

// SP_YF_CFGJTSXZ's answer for the patient, registration and class flag ("Y" herbal, "YN" patent, "N"
// western): V_RETURN ("N" refuses, containing "ASK" asks) and V_MESSAGE. Keeps nothing; raises DbError.
struct TPrescribingLimits
{
    QString Answer;
    QString Message;
};
TPrescribingLimits CheckPrescribingLimits(
    const QString& patientId, const QString& registrationId, const QString& classFlag);

// SP_XT_TSXZ00 after the pricing (flag 0) of the registration: refused with what it answered (V_ERROR0) as the
// detail, or with the error when it failed. Raises a lost connection.
TCheckRefusal AfterPricingCheck(const QString& registrationId, bool automaticDiagnosis);

// A call of the TCM fee order procedure SP_YS_JCSQWH_SF: operation 1 changes, 2 adds, 3 cancels the order.
// The procedure's work is committed by the call, with whatever the save wrote before it.
struct TTcmFeeCall
{
    int Operation = 2;
    QString OrderNo; // the kept order (changes and cancels)
    QString Item; // ZLXMID
    qint64 RegistrationId = 0;
    QString PatientId;
    QString DoctorNo; // the ordering doctor's staff number
    QString Dept; // the registration's department
};
// The order's number as the procedure returns it. Raises DbError.
QString CallTcmFeeOrder(const TTcmFeeCall& call);

// Executes the order now through SP_YJ_YWZX00 with the doctor's badge in the department, ended with "Commit";
// a failure sends "RollBack" and is refused with the error. Raises a lost connection.
TCheckRefusal ChargeTcmFeeOrder(const QString& orderNo, const QString& badgeNo, const QString& dept);

// SF_YS_LYLJS0: the herbal line's total quantity for the dose, factor, frequency and dose count of the
// patient's registration. Keeps nothing; raises DbError.
struct THerbalLine
{
    QString Drug, Dose, Factor, FrequencyId, DoseCount, PatientId, RegistrationId;
};
QString HerbalLineTotal(const THerbalLine& line);
