#pragma once
// Steps the department collection windows share: who collects, the end of a failed collection, and the
// prints after a collection was committed.

#include <QList>
#include <QString>
#include <QStringList>
#include <exception>

// The collector ("领药人") of the department: staff -1 and no name when no identity is asked
// (YF_SFXYLYRQR not "Y", or the site format code "6"). False when the identity check did not pass.
bool IdentifyDeptCollector(const QString& deptNo, int& staffNo, QString& name);

// Rolls back what the failed collection left open and shows prefix + the error's text with the whole text
// as detail; an error already shown (silent abort) only rolls back, a lost connection is shown once.
void RollBackCollection(const QString& prefix, const std::exception& error);

// The collection slip of a committed collection, after "是否打印处方?" when YF_PrintZYCFTS is "Y"; at site
// format code "1" also the narcotic prescriptions of the collection, inpatient ones with the collector's name.
// tabIndex: the list the collection was made from, passed on as the slips' narcotic flag.
void PrintDeptCollectionSlips(
    const QString& collectionNo, const QString& deptNo, int tabIndex, const QString& collectorName);

// The collections themselves: each one in a transaction of its own, all of it or nothing. An error that
// stopped one reaches the caller with nothing kept (RollBackCollection shows it).

// The outpatient prescriptions a department collects by drug summary: each charged one of the pharmacy
// not yet dispensed (narcotic or not) that the department ordered or was named to collect, entered within
// the dates (none: any date).
struct TOutpatientCollection
{
    QString DeptNo;
    bool Narcotic = false;
    QString From, To; // 'YYYYMMDD', both or neither
    int Collector = -1; // -1: no collector is written
};
struct TCollectionDone
{
    QString Number; // the collection number (LYDH00)
    int Collected = 0; // prescriptions dispensed under it
};
// Dispensed one by one (SP_YF_MZCFCL, state "2") under a new collection number, then the collector on them.
TCollectionDone CollectOutpatientPrescriptions(const TOutpatientCollection& collection);

// A drug of the department's collection summary as it stands in the window.
struct TCollectedDrug
{
    QString DrugId; // YPNM00
    QString Name, Strength, Unit; // YPMC00, YPGG00 (the drug's strength and pack), CFDW00
    QString Factor; // ZHL000
    QString Price; // LSDJ00
    double Deposit = 0; // JCSL00: left at the department, in the prescription's unit
    bool Chosen = true; // FLAG00 "1"
};
struct TDeptPrescriptionCollection
{
    QString DeptNo;
    bool Narcotic = false;
    QString From, To; // 'YYYYMMDD'
    int Collector = -1;
    QString DoctorNo; // "0": any doctor
    QList<TCollectedDrug> Drugs;
};
// The deposit document of the drugs left at the department (confirmed at once), the chosen drugs as the
// work list of this process when YF_KSCFLYSFYXBFFY allows part of the summary, then SP_YF_KSCFLY; the work
// list is emptied before and after. Answers the collection number.
QString CollectDeptPrescriptions(const TDeptPrescriptionCollection& collection);

// The listed prescriptions (outpatient or inpatient) by SP_YF_KSLYCFFY, ended with "Commit". Answers the
// collection number; "" for no prescription.
QString CollectListedPrescriptions(const QStringList& numbers, bool outpatient, const QString& deptNo, int collector);
