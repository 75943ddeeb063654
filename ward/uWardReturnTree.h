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

// Rebuilds the tree: the pharmacy node (rootBed its bed), one node per department row (BMBH00, BMMC00)
// and under each the rows patients(deptNo) answers (ZYID00, a name, a bed, ZYH000: the fields named).
void FillReturnTree(TTreeView* tree, const QString& rootBed, Query& departments,
    const std::function<std::unique_ptr<Query>(const QString& deptNo)>& patients, const QString& nameField,
    const QString& bedField, bool bedInRecord);
TNodeTYDHInfo NodeInfo(TTreeNode* node);

// The date range of two date edits as 'YYYYMMDD', the later one last.
void ReturnDateRange(const QDate& from, const QDate& to, QString& start, QString& end);

// The patient panel of a stay from the named view (cleared for a stay of 0 or less). The fields in order:
// EditKH, EditXM, EditXB, EditNL, EditFB, EditYE, EditZYH, EditYS, EditZZ, EditCH.
void ShowReturnPatient(const QList<QLineEdit*>& fields, const QString& stayId, bool admixtureView);
