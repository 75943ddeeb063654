#pragma once
// Steps the department collection windows share: who collects, the end of a failed collection, and the
// prints after a collection was committed.

#include <QString>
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
