/*
 * Puts one dispensing window over a test database and a scripted card reader, so that a test can
 * drive the window by its keys and then look at the rows. SetUp writes the reader settings; after
 * that a test adds its data with Patient and Prescription, in this order, because a prescription
 * takes the name from the patient's row. Open shows the window and ReadCard places a card and
 * presses F2 on the grid. Listed then reads the prescription numbers back from the window's own
 * query. The form pointer is shared by these steps, so Open has to come before PressKey, ReadCard
 * and Listed.
 */
#pragma once
// The outpatient dispensing window on a workstation of pharmacy 401 with a card reader: the window, the
// card in the reader, system parameters, and small builders of patients and prescriptions (committed).

#include "DataGrid.h"
#include "GatewaySuite.h"
#include "UnitYF_MZCFFY.h"
#include "UserMaskEdit.h"
#include "uCAManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

using namespace Qt::StringLiterals;

class MZCFFYSuite : public GatewaySuite
{
protected:
    void SetUp() override
    {
        GatewaySuite::SetUp();
        Setting(u"ICK"_s, u"COM"_s, u"1;"_s);
        Setting(u"ICK"_s, u"ICKJ"_s, u"M1;"_s);
        Setting(u"ICK"_s, u"BRKL"_s, u"SLE4442;"_s);
        // Loaded after the three entries are written, so that the reader's port, type and card
        // kind are already there to be read.
        LoadSettings();
        CurDeptName = u"门诊药房"_s;
        OralSlipPrintStyle = u"0"_s;
    }
    void TearDown() override
    {
        // The pointer is null when a test opened no window or deleted it itself, and deleting null
        // does nothing. The window goes before the certificate manager and the base suite's parts.
        delete form.data();
        FreeCAManager();
        testDb->UnpinClock();
        GatewaySuite::TearDown();
    }

    // A system parameter as the host passes it from the next call on.
    void SysParam(const QString& name, const QString& value)
    {
        host.SetSysParam(name, value);
        HostContext = host.Context();
    }
    TfrmYF_MZCFFY* Open()
    {
        // The previous window is not deleted here. A test that opens several in turn deletes
        // form.data() before the next one, since TearDown sees the last one alone.
        form = CreateForm<TfrmYF_MZCFFY>();
        form->resize(1200, 800);
        form->show();
        return form;
    }
    // The card in the reader's first port: its number and its internal number.
    void CardInReader(const QString& cardNo, const QString& internalNo = {})
    {
        // One card replaces the whole scenario. Without an internal number the card number serves
        // for both, which matches Patient, where "C96101" is stored as card number and internal
        // number alike.
        Scenario(u"ICK_IO"_s,
            {{u"cards"_s,
                QJsonArray {QJsonObject {{u"port"_s, 1}, {u"kind"_s, u"SLE4442"_s}, {u"code"_s, 0},
                    {u"number"_s, cardNo}, {u"second"_s, internalNo.isEmpty() ? cardNo : internalNo}}}}});
    }
    void PressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // sendEvent delivers at once and to the grid itself, so focus does not matter and the
        // key's handler has run when this returns.
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(form->dbgMZCF, &press);
    }
    void ReadCard(const QString& cardNo, const QString& internalNo = {})
    {
        CardInReader(cardNo, internalNo);
        PressKey(Qt::Key_F2);
    }
    QStringList Listed() const
    {
        // Numbers come in record order, so an index in this list is also the record number for the
        // grid.
        QStringList numbers;
        Query* q = form->QueryMZCF;
        if (!q->Active())
            return numbers;
        const int field = q->FieldIndex(u"CFLSH0"_s);
        for (int r = 0; r < q->RecordCount(); ++r)
            numbers << q->AsStringAt(r, field);
        return numbers;
    }

    // A patient with a card "C" + id and, when registered, a registration "GH" + id of today's clock.
    void Patient(int id, const QString& name, bool registered = true)
    {
        // Everything hangs on the id: 96101 gives case number BL96101, registration GH96101 and
        // card C96101.
        const QString department = u"101"_s;
        const QVariantMap p {{u"ID"_s, id}, {u"XM"_s, name}, {u"BL"_s, QString(u"BL"_s + QString::number(id))},
            {u"GHH"_s, QString(u"GH"_s + QString::number(id))}, {u"CARD"_s, QString(u"C"_s + QString::number(id))},
            {u"KS"_s, department}};
        testDb->Exec(u"insert into BM_BRXXB0 (BRID00, BRBLH0, XM0000, XB0000, CSRQ00, FBBH00) "
                     "values (:ID, :BL, :XM, '1', '19900101', '1')"_sql,
            p);
        if (registered)
            testDb->Exec(
                u"insert into SF_BRXXB0 (GHID00, GHH000, BRID00, BRBLH0, XM0000, XB0000, CSRQ00, FBBH00, LBBH00, "
                "YBZXLB, THBZ00, GHKS00, GHY000, GHRQ00, GHSJ00, GHYXTS) values (:ID, :GHH, :ID, :BL, :XM, '1', "
                "'19900101', '1', 0, '0', '0', :KS, 1001, to_char(sysdate(), 'yyyymmdd'), '08:00:00', 3)"_sql,
                p);
        testDb->Exec(
            u"insert into IC_YHXX00 (ICKH00, ICKNBH, KMH000, BRID00, ZT0000) values (:CARD, :CARD, :CARD, :ID, '1')"_sql,
            p);
    }

    // A prescription of the patient; dates 'YYYYMMDD'; a registration number other than the patient's own
    // may be given.
    struct Rx
    {
        QString no {};
        int patient = 0;
        QString state = u"1"_s;
        QString entered {}; // SRRQ00
        QString charged {}; // JZRQ00
        QString dispensed = u"20991231"_s;
        int pharmacy = 401;
        QString reviewed = u"Y"_s;
        QString source {}; // BCCFH0
        QString narcotic = u"0"_s; // CFXZ00
        QString collected = u"N"_s;
        QString narcoticClass {}; // CFDGS0
        QString registration {}; // GHH000, "GH" + patient when empty
        QString time = u"09:00:00"_s;
        double total = 10;
    };
    void Prescription(const Rx& rx)
    {
        // With no registration given, patient 96101 gets "GH96101", the number Patient registers.
        // The header is an insert from a select, so without the patient's row no header is
        // written.
        const QString reg = rx.registration.isEmpty() ? u"GH"_s + QString::number(rx.patient) : rx.registration;
        testDb->Exec(
            u"insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSXM00, "
            "GHKS00, YPDLBH, CFXZ00, CFSRBZ, CFZT00, SHBZ00, CFZJE0, SRRQ00, SRSJ00, JZRQ00, FYRQ00, BCCFH0, "
            "SFKSLY, CFDGS0, DYCS00) select :NO, :YF, :ID, :GHH, :ID, XM0000, '1', '19900101', '吴医生', 101, "
            "'0', :XZ, '2', :ZT, :SH, :JE, :SR, :SJ, :JZ, :FY, :BC, :LY, :DGS, 0 from BM_BRXXB0 where BRID00 = :ID"_sql,
            {{u"NO"_s, rx.no}, {u"YF"_s, rx.pharmacy}, {u"ID"_s, rx.patient}, {u"GHH"_s, reg}, {u"XZ"_s, rx.narcotic},
                {u"ZT"_s, rx.state}, {u"SH"_s, rx.reviewed}, {u"JE"_s, rx.total}, {u"SR"_s, rx.entered},
                {u"SJ"_s, rx.time}, {u"JZ"_s, rx.charged}, {u"FY"_s, rx.dispensed}, {u"BC"_s, rx.source},
                {u"LY"_s, rx.collected}, {u"DGS"_s, rx.narcoticClass}});
        // Each prescription gets one line with the same drug, one box at 12.00. The header's
        // amount is rx.total and is not worked out from this line.
        testDb->Exec(u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YPZSL0, CFDW00, ZHL000, "
                     "CSL000, JLDW00, YBLB00, SFZBY0, CXBZ00) values (nextval('SQ_YS_CFMX00_CFID00'), :NO, 1001, "
                     "'阿莫西林胶囊', '0.25g*24粒', 12.00, 1, '盒', 24, 2, '粒', '7', 'N', 'Z')"_sql,
            {{u"NO"_s, rx.no}});
    }
    static QString Day(const QDate& date) { return date.toString(u"yyyyMMdd"_s); }

    // Becomes null by itself when the window is deleted, so a test may delete it early and
    // TearDown does not delete it twice.
    QPointer<TfrmYF_MZCFFY> form;
};
