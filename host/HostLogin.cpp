/*
 * Reads from the host database who can sign in and where, and fills the context data for the
 * chosen operator and department. LoginStaff, LoginDepts and DefaultDeptOf supply the choices;
 * LoadHostContext checks the chosen pair again and copies names, hospital and parameters into
 * data. The values reach the module's record only when Context() is built afterwards.
 */
#include "HostLogin.h"

#include "HostDatabase.h"

#include <stdexcept>

namespace {

// Pharmacies ('2', '3') and drug stores ('6') are where the module works.
const Sql pharmacyKinds = "('2', '3', '6')"_sql;

} // namespace

// The left join keeps staff without a department; their kind is null, so the case puts them in the
// second group. A null CZBZ00 counts as 0 and stays in the list.
QList<StaffChoice> LoginStaff(const HostDatabase& db)
{
    const QList<QStringList> rows
        = db.Rows("select s.YGBH00, s.ZWXM00, s.XKH000, coalesce(s.BMBH00::text, '') from BM_YGBM00 s"
                  " left join BM_BMBM00 d on d.BMBH00 = s.BMBH00"
                  " where s.XKH000 is not null and coalesce(s.CZBZ00, 0) <> 2"
                  " order by case when d.BMXZ00 in "_sql
            + pharmacyKinds + " then 0 else 1 end, s.YGBH00"_sql);
    QList<StaffChoice> staff;
    for (const QStringList& r : rows)
        staff.push_back({r.at(0), r.at(1), r.at(2), r.at(3)});
    return staff;
}

QList<DeptChoice> LoginDepts(const HostDatabase& db)
{
    const QList<QStringList> rows = db.Rows("select BMBH00, BMMC00 from BM_BMBM00 where coalesce(CZBZ00, 0) <> 2"
                                            " order by case when BMXZ00 in "_sql
        + pharmacyKinds + " then 0 else 1 end, BMBH00"_sql);
    QList<DeptChoice> depts;
    for (const QStringList& r : rows)
        depts.push_back({r.at(0), r.at(1)});
    return depts;
}

// The fallback looks at kinds '2' and '3' only, without '6'. min() over no rows is null, so the
// answer is empty when no such department exists, and LoadHostContext refuses an empty number.
QString DefaultDeptOf(const HostDatabase& db, const QString& operatorNo)
{
    const QString own = db.Value("select d.BMBH00::text from BM_YGBM00 s join BM_BMBM00 d on d.BMBH00 = s.BMBH00"
                                 " where s.YGBH00 = $1::numeric and d.BMXZ00 in "_sql
            + pharmacyKinds,
        {operatorNo});
    if (!own.isEmpty())
        return own;
    return db.Value("select min(BMBH00)::text from BM_BMBM00 where BMXZ00 in ('2', '3')"
                    " and coalesce(CZBZ00, 0) <> 2"_sql);
}

// All checks on operator and department come before the first write, so a refusal leaves data as
// it was. The fallback parameters, control rights, settings and workstation fields are not touched
// here.
void LoadHostContext(const HostDatabase& db, const QString& operatorNo, const QString& deptNo,
    const QString& systemCode, HostContextData& data)
{
    bool numbers = false;
    // Going through int evens out the spelling: " 007 " becomes 7 and is sent as "7". Text that is
    // not a number, or one too large for an int, clears the flag.
    const int op = operatorNo.trimmed().toInt(&numbers);
    bool deptOk = false;
    const int dept = deptNo.trimmed().toInt(&deptOk);
    if (!numbers)
        throw std::runtime_error("the operator number is not a number: " + operatorNo.toStdString());
    if (!deptOk)
        throw std::runtime_error("the department number is not a number: " + deptNo.toStdString());

    const QList<QStringList> staff
        = db.Rows("select ZWXM00, coalesce(XKH000, ''),"
                  " case when CZBZ00 in (0, 1) then 'Y' else 'N' end,"
                  " coalesce(BMBH00::text, '') from BM_YGBM00 where YGBH00 = $1::numeric"_sql,
            {QString::number(op)});
    if (staff.isEmpty())
        throw std::runtime_error("no staff member with the number " + std::to_string(op));
    const QList<QStringList> depts
        = db.Rows("select d.BMMC00, coalesce(d.YYID00::text, ''), coalesce(h.YYMC00, '') from BM_BMBM00 d"
                  " left join XT_YYXX00 h on h.YYID00 = d.YYID00 where d.BMBH00 = $1::numeric"_sql,
            {QString::number(dept)});
    if (depts.isEmpty())
        throw std::runtime_error("no department with the number " + std::to_string(dept));
    const std::string who = std::to_string(op) + " (" + staff.first().at(0).toStdString() + ")";
    if (staff.first().at(2) != QStringLiteral("Y"))
        throw std::runtime_error("staff member " + who + " is no longer active");
    // The department rights of the identity check: the rights table when the site says so, else the
    // staff member's own department.
    const bool byRightsTable = db.Value("select coalesce(max(VALUE0), '0') from XT_XTCS00"
                                        " where NAME00 = 'YF_SFYZQXSZFS'"_sql)
        == QStringLiteral("1");
    // The table query selects a constant: a non-empty answer just means that a matching row
    // exists. In the other branch numbers are compared as text, and a staff member without a
    // department has an empty text there, which matches no number and is refused.
    const bool allowed = byRightsTable
        ? !db.Value("select 'Y' from XT_YHBMQX where YGBH00 = $1::numeric and BMBH00 = $2::numeric"_sql,
                 {QString::number(op), QString::number(dept)})
               .isEmpty()
        : staff.first().at(3) == QString::number(dept);
    if (!allowed) {
        throw std::runtime_error("staff member " + who + " may not act for department " + std::to_string(dept) + " ("
            + depts.first().at(0).toStdString() + ")");
    }

    data.operatorNo = op;
    data.operatorName = staff.first().at(0);
    data.operatorCode = staff.first().at(1);
    data.deptNo = dept;
    data.deptName = depts.first().at(0);
    data.hospitalId = depts.first().at(1);
    data.hospitalName = depts.first().at(2);
    // A code given by the caller wins; otherwise the smallest one in the table is taken, or an
    // empty text when the table has none.
    data.systemCode
        = !systemCode.isEmpty() ? systemCode : db.Value("select coalesce(min(XTDM00), '') from XT_YYXT00"_sql);

    // Cleared first, so that nothing of a previous operator or sign-in remains. Rows are appended
    // directly and not through SetSysParam, so a name that occurs twice in the table stays twice
    // in the list.
    data.sysParams.clear();
    for (const QStringList& r : db.Rows("select NAME00, coalesce(VALUE0, '') from XT_XTCS00 order by NAME00"_sql))
        data.sysParams.append({r.at(0), r.at(1)});
    data.userParams.clear();
    for (const QStringList& r : db.Rows("select NAME00, coalesce(VALUE0, '') from XT_YHCS00"
                                        " where YGBH00 = $1::numeric order by NAME00"_sql,
             {QString::number(op)}))
        data.userParams.append({r.at(0), r.at(1)});
}
