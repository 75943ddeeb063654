#pragma once
// The ward and patient tree the ward return windows share: the pharmacy first, then the departments,
// each with its patients; every node carries its record.

#include "Database.h"

#include <QString>
#include <functional>
#include <memory>

class QLineEdit;
class TTreeView;
class TTreeNode;

// The record of a node: department name and number, stay ("0" above patients), level ("1" pharmacy, "2"
// department, "3" patient) and bed.
struct TNodeTYDHInfo
{
    QString Name;
    QString DeptNo = QStringLiteral("0");
    QString StayId = QStringLiteral("0");
    QString Level = QStringLiteral("1");
    QString Bed;
};

// The statements of a tree: the departments (BMBH00, BMMC00) with their values, and each department's patients
// with theirs and the department bound as DeptParam.
struct TReturnTreeSql
{
    Sql Departments;
    QVariantMap Values;
    Sql Patients;
    QVariantMap PatientValues;
    QString DeptParam = QStringLiteral("BQBMBH");
};

// Rebuilds the tree: the pharmacy node (rootBed its bed), one node per department and under each its patients
// (ZYID00, a name, a bed, ZYH000: the fields named).
void FillReturnTree(TTreeView* tree, const QString& rootBed, const TReturnTreeSql& sql, const QString& nameField,
    const QString& bedField, bool bedInRecord);
TNodeTYDHInfo NodeInfo(TTreeNode* node);
// The statements of a tree over every patient in one ward (BMBH00): the ward alone, its patients (XM0000,
// RYCWH0) by bed, bound by the ward only.
TReturnTreeSql WholeWardTreeSql(const QVariant& wardNo);

// The date range of two date edits as 'YYYYMMDD', the later one last.
void ReturnDateRange(const QDate& from, const QDate& to, QString& start, QString& end);
// What a tree's statements bind for its mode: the pharmacy (YFBMBH) and the date range (KSRQ00, JSRQ00), and
// for modes "2" and "5" the stay, for "3" and "6" the patient given as key; the condition on that one returned.
Sql ReturnTreeValues(const QString& mode, const QString& key, const QDate& from, const QDate& to, QVariantMap& params);

// The patient panel of a stay from the named view (cleared for a stay of 0 or less). The fields in order:
// EditKH, EditXM, EditXB, EditNL, EditFB, EditYE, EditZYH, EditYS, EditZZ, EditCH.
void ShowReturnPatient(const QList<QLineEdit*>& fields, const QString& stayId, bool admixtureView);
