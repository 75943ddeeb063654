#pragma once
// Who works at the host: the operator and department, and what the host context record carries for
// them (system parameters, the operator's own parameters, hospital).

#include "HostContextData.h"

#include <QList>
#include <QString>

class HostDatabase;

struct StaffChoice
{
    QString no;
    QString name;
    QString badge;
    QString deptNo;
};

struct DeptChoice
{
    QString no;
    QString name;
};

// Active staff with a badge, those of a pharmacy first.
QList<StaffChoice> LoginStaff(const HostDatabase& db);
// Departments in use, pharmacies and stores first.
QList<DeptChoice> LoginDepts(const HostDatabase& db);
// The department an operator works for when none is given: his own when it is a pharmacy or store,
// else the first pharmacy.
QString DefaultDeptOf(const HostDatabase& db, const QString& operatorNo);

// Fills the login and parameter lists of data; throws std::runtime_error when the operator or the
// department does not exist.
void LoadHostContext(const HostDatabase& db, const QString& operatorNo, const QString& deptNo,
    const QString& systemCode, HostContextData& data);
