#pragma once
// The narcotic dispensing window on a workstation of pharmacy 401 with a card reader. Builds on the
// outpatient dispensing suite (card in the reader, system parameters, patients and prescriptions, all
// committed); the prescriptions made here are narcotic ones ('1') unless told otherwise.

#include "MZCFFYFixture.h"
#include "UnitYF_MZDMCFFY.h"

#include "DataGrid.h"
#include "UserMaskEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

using namespace Qt::StringLiterals;

class MZDMCFFYSuite : public MZCFFYSuite
{
protected:
    void TearDown() override
    {
        delete dmForm.data();
        MZCFFYSuite::TearDown();
    }

    TfrmYF_MZDMCFFY* OpenNarcotic()
    {
        delete dmForm.data();
        dmForm = CreateForm<TfrmYF_MZDMCFFY>();
        dmForm->resize(1200, 800);
        dmForm->show();
        return dmForm;
    }
    // A key as the window gets it (through its list).
    void PressNarcoticKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(dmForm->DBGridEh2, &press);
    }
    void ReadNarcoticCard(const QString& cardNo, const QString& internalNo = {})
    {
        CardInReader(cardNo, internalNo);
        PressNarcoticKey(Qt::Key_F2);
    }
    // Enter in a number edit of the patient panel after typing the text.
    void EnterNumber(TUserMaskEdit* edit, const QString& text)
    {
        edit->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
        QApplication::sendEvent(edit, &enter);
    }
    QStringList NarcoticListed() const
    {
        QStringList numbers;
        Query* q = dmForm->QueryMZCF;
        if (!q->Active())
            return numbers;
        const int field = q->FieldIndex(u"CFLSH0"_s);
        for (int r = 0; r < q->RecordCount(); ++r)
            numbers << q->AsStringAt(r, field);
        return numbers;
    }
    // The value of a field of the list for each row.
    QStringList ListColumn(const QString& field) const
    {
        QStringList values;
        Query* q = dmForm->QueryMZCF;
        if (!q->Active())
            return values;
        const int index = q->FieldIndex(field);
        for (int r = 0; r < q->RecordCount(); ++r)
            values << q->AsStringAt(r, index);
        return values;
    }
    // A charged narcotic prescription of today in pharmacy 401.
    void ChargedNarcotic(const QString& no, int patient, const QString& reviewed = u"N"_s)
    {
        const QString today = testDb->Scalar(u"select to_char(sysdate(), 'yyyymmdd')"_sql);
        Prescription({.no = no,
            .patient = patient,
            .entered = today,
            .charged = today,
            .reviewed = reviewed,
            .narcotic = u"1"_s,
            .narcoticClass = u"1"_s});
        EnteredBy(no);
    }
    // The list shows only prescriptions entered by a known operator.
    void EnteredBy(const QString& no, int operatorNo = 1001)
    {
        testDb->Exec(
            u"update YF_MZCF00 set CZY000 = :CZY where CFLSH0 = :NO"_sql, {{u"CZY"_s, operatorNo}, {u"NO"_s, no}});
    }

    // 刘一's card of the demo database.
    void ReadDemoCard() { ReadNarcoticCard(u"C50001"_s, u"0000050001"_s); }

    QPointer<TfrmYF_MZDMCFFY> dmForm;
};
