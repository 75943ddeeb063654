/*
 * Prepares staff, staff cards and prescriptions directly in the test database, then lets a test
 * drive the checker's windows and ask which forms they opened. The builders write through testDb,
 * while Opened and CountOpened search the shared ModuleForms list. Call Staff before StaffCard or
 * SetPassword for the same number, since Staff clears the old rows and creates the employee.
 * TearDown deletes the forms still listed before the base suite is taken down.
 */
#pragma once
// The checker's windows on the demo pharmacy 401: staff with a password or a staff card, the windows the
// sign-in opened, and what the dispenser was shown.

#include "PasswordForms.h"
#include "YF_MZCFFY_RunSuite.h"
#include "uFormHosting.h"

#include <QApplication>
#include <QKeyEvent>

using namespace Qt::StringLiterals;

class CheckerSuite : public DispensingRunSuite
{
protected:
    void SetUp() override
    {
        DispensingRunSuite::SetUp();
        LoginType.clear();
    }
    void TearDown() override
    {
        // The loop runs over a copy of the list, so a form that leaves ModuleForms while being
        // deleted does not disturb it.
        for (TBaseDLLForm* form : QList<TBaseDLLForm*>(ModuleForms()))
            delete form;
        DispensingRunSuite::TearDown();
    }

    // A pharmacist of 401 with a badge and a password in the current encoding.
    void Staff(int no, const QString& badge, const QString& password) const
    {
        // The card row goes too, so a number used again starts without a card until StaffCard adds
        // one.
        testDb->Exec(u"delete from IC_YHXX00 where YGBH00 = :NO"_sql, {{u"NO"_s, no}});
        testDb->Exec(u"delete from BM_YGBM00 where YGBH00 = :NO"_sql, {{u"NO"_s, no}});
        testDb->Exec(u"insert into BM_YGBM00 (YGBH00, ZWXM00, BMBH00, XKH000, YHKL00, CZBZ00) "
                     "values (:NO, :NAME, 401, :BADGE, :HASH, 1)"_sql,
            {{u"NO"_s, no}, {u"NAME"_s, QString(u"复核"_s + badge)}, {u"BADGE"_s, badge},
                {u"HASH"_s, StaffPasswordHash(*testDb, no, password)}});
    }
    void SetPassword(int no, const QString& password) const
    {
        // The hash is made from the staff number as well as the password, so one employee's hash
        // cannot be copied to another.
        testDb->Exec(u"update BM_YGBM00 set YHKL00 = :HASH where YGBH00 = :NO"_sql,
            {{u"NO"_s, no}, {u"HASH"_s, StaffPasswordHash(*testDb, no, password)}});
    }
    // A staff card with a password of its own (none when empty); state '1' is a card in use.
    void StaffCard(int no, const QString& state, const QString& password = {}) const
    {
        // One text serves as all three card identifiers, for example S9271 for employee 9271.
        testDb->Exec(u"insert into IC_YHXX00 (ICKH00, ICKNBH, KMH000, YGBH00, ICKMM0, ZT0000) "
                     "values (:CARD, :CARD, :CARD, :NO, :PW, :ZT)"_sql,
            {{u"CARD"_s, QString(u"S"_s + QString::number(no))}, {u"NO"_s, no},
                {u"PW"_s, password.isEmpty() ? QString() : StaffStoredPassword(*testDb, password)}, {u"ZT"_s, state}});
    }
    void Prescription(const QString& no, const QString& state, const QString& patient, int dispenser = 0) const
    {
        testDb->Exec(u"delete from YF_MZCFMX where CFLSH0 = :NO"_sql, {{u"NO"_s, no}});
        testDb->Exec(u"delete from YF_MZCF00 where CFLSH0 = :NO"_sql, {{u"NO"_s, no}});
        // An empty patient and a dispenser of 0 both become NULL through nullif. The total of 12
        // agrees with the single line below, 1 at 12.00, so change them together.
        testDb->Exec(u"insert into YF_MZCF00 (CFLSH0, YFBMBH, BRID00, BRXM00, GHKS00, YPDLBH, CFXZ00, CFSRBZ, CFZT00, "
                     "SHBZ00, CFZJE0, SRRQ00, SRSJ00, JZRQ00, FYR000, DJH000) values (:NO, 401, "
                     "cast(nullif(:BRID00, '') as numeric), '散客', 101, '0', '0', '1', :ZT, 'Y', 12, "
                     "to_char(sysdate(), 'yyyymmdd'), '11:00:00', to_char(sysdate(), 'yyyymmdd'), "
                     "cast(nullif(:FYR000, '0') as numeric), :DJH)"_sql,
            {{u"NO"_s, no}, {u"BRID00"_s, patient}, {u"ZT"_s, state}, {u"FYR000"_s, QString::number(dispenser)},
                {u"DJH"_s, QString(u"SF"_s + no)}});
        testDb->Exec(
            u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YPZSL0, CFDW00, ZHL000, "
            "CSL000, JLDW00, YBLB00, SFZBY0, CXBZ00, ZB0000) values (nextval('SQ_YS_CFMX00_CFID00'), :NO, 1001, "
            "'阿莫西林胶囊', '0.25g*24粒', 12.00, 1, '盒', 24, 0.5, '粒', '7', 'N', 'Z', 1)"_sql,
            {{u"NO"_s, no}});
    }
    template <class T> T* Opened() const
    {
        // With several forms of the type open the last one listed is returned, and with none the
        // result is null.
        T* found = nullptr;
        for (TBaseDLLForm* form : ModuleForms())
            if (auto* f = qobject_cast<T*>(form))
                found = f;
        return found;
    }
    template <class T> int CountOpened() const
    {
        int n = 0;
        for (TBaseDLLForm* form : ModuleForms())
            n += qobject_cast<T*>(form) ? 1 : 0;
        return n;
    }
    // A key as the user presses it where the focus is (the form's key preview sees it first).
    static void Press(QWidget* fallback, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The focus is looked up afresh for each key, so a key pressed after Enter has moved the
        // focus goes to the new widget. The fallback serves only when no widget of the application
        // has the focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(target, &press);
    }
};
