/*
 * Sets up source prescriptions in the database, drives a return window over them and reads back
 * both what the window lists and what was stored. A test inserts rows with Prescription, opens the
 * window with Open, and then acts through key events or direct edits of the window's queries.
 * Results are read in two ways: Listed takes the rows the window holds, while ReturnOf, Stock and
 * Committed query through testDb, apart from the window. The member form ties these together, so
 * Open has to run before Listed or ReturnQuantity, which dereference it.
 */
#pragma once
// The outpatient return windows on a workstation of pharmacy 401 with a card reader: a window, system
// parameters, the card in the reader, and a builder of dispensed prescriptions of 陈二 (committed).

#include "DataGrid.h"
#include "GatewaySuite.h"
#include "UnitYF_Pub_Components.h"
#include "UserMaskEdit.h"
#include "uModuleLifetime.h"
#include "uOutpatientReturns.h"

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

using namespace Qt::StringLiterals;

class ReturnsSuite : public GatewaySuite
{
protected:
    void SetUp() override
    {
        GatewaySuite::SetUp();
        // The reader settings are written before LoadSettings runs, so that the load finds them.
        // SLE4442 is also the kind of card CardInReader presents.
        Setting(u"ICK"_s, u"COM"_s, u"1;"_s);
        Setting(u"ICK"_s, u"ICKJ"_s, u"M1;"_s);
        Setting(u"ICK"_s, u"BRKL"_s, u"SLE4442;"_s);
        LoadSettings();
        CreateSharedComponents();
        OperatorAutoMatch = true;
        // The lookup states live outside the window, so they are reset before and after each test
        // to keep one test's lookups from reaching the next.
        ReturnLookupStates.Reset();
    }
    void TearDown() override
    {
        // The window goes first, while the shared components still exist. If no window was opened,
        // or it is already destroyed, the pointer is null and the delete does nothing.
        delete form.data();
        FreeSharedComponents();
        ReturnLookupStates.Reset();
        GatewaySuite::TearDown();
    }

    void SysParam(const QString& name, const QString& value)
    {
        host.SetSysParam(name, value);
        // HostContext is fetched again after the change so that it carries the new parameter.
        HostContext = host.Context();
    }
    template <class T> T* Open()
    {
        auto* window = CreateForm<T>();
        // Only the latest window is tracked: a second Open in one test redirects form, and
        // TearDown deletes just that one. T must derive from TfrmYF_MZCFTYBase for this assignment
        // to compile.
        form = window;
        window->resize(1200, 800);
        window->show();
        return window;
    }
    void CardInReader(const QString& cardNo, const QString& internalNo)
    {
        Scenario(u"ICK_IO"_s,
            {{u"cards"_s,
                QJsonArray {QJsonObject {{u"port"_s, 1}, {u"kind"_s, u"SLE4442"_s}, {u"code"_s, 0},
                    {u"number"_s, cardNo}, {u"second"_s, internalNo}}}}});
    }
    void Key(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        // sendEvent delivers synchronously, so the key's handlers have run when Key returns.
        QApplication::sendEvent(target, &press);
    }
    // Types the text into the edit and presses Enter there.
    void Enter(QLineEdit* edit, const QString& text)
    {
        // setText replaces the whole content and emits textChanged but not textEdited.
        edit->setText(text);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
        QApplication::sendEvent(edit, &press);
    }
    QStringList Listed() const
    {
        QStringList numbers;
        Query* q = form->QueryMZCF;
        // An inactive query gives an empty list, the same result as an active one without rows.
        if (!q->Active())
            return numbers;
        for (int r = 0; r < q->RecordCount(); ++r)
            numbers << q->AsStringAt(r, q->FieldIndex(u"CFLSH0"_s));
        return numbers;
    }
    // The return quantity of the current prescription's line of the drug, as typed in the grid.
    void ReturnQuantity(int drug, double quantity)
    {
        Query* lines = form->QueryCFMX;
        // The row is matched on CFID00, so for rows built by Prescription the argument is
        // LineOf(no), not the drug number 1001. A failed assertion leaves only this helper; the
        // calling test goes on.
        ASSERT_TRUE(lines->Locate(u"CFID00"_s, {QString::number(drug)})) << drug;
        lines->Edit();
        lines->FieldByName(u"BCCXSL"_s).SetAsFloat(quantity);
        lines->Post();
    }

    // A dispensed prescription of 陈二: one line (CFID00 = the number's last four digits + 0) of
    // `quantity` boxes of amoxicillin at 12.00, of which `returned` came back already; dates as days
    // before today's database date. A one-card part pays `cardPaid` of its charge document.
    struct Source
    {
        QString no;
        double quantity = 4;
        double returned = 0;
        int prescribedDaysAgo = 0;
        int chargedDaysAgo = 0;
        int dispensedDaysAgo = 0;
        QString state = u"2"_s;
        QString shared {}; // WGCFBZ
        // Goes into GHH000 alone; GHID00 stays 60002 whatever is given here.
        QString registration = u"MZ0000060002"_s;
        double cardPaid = 0;
    };
    // Number 0000000012 gives line id 120. Numbers used in one test must differ in their last four
    // digits, or their lines share an id.
    int LineOf(const QString& no) const { return no.right(4).toInt() * 10; }
    void Prescription(const Source& s)
    {
        // The default 4 boxes give 48, stored as the total of both the prescription and its line.
        const double total = s.quantity * 12;
        const QVariantMap p {{u"NO"_s, s.no}, {u"GHH"_s, s.registration}, {u"ZT"_s, s.state}, {u"JE"_s, total},
            {u"SR"_s, s.prescribedDaysAgo}, {u"JZ"_s, s.chargedDaysAgo}, {u"FY"_s, s.dispensedDaysAgo},
            {u"WG"_s, s.shared}, {u"DJH"_s, QString(u"SF"_s + s.no)}, {u"DISP"_s, s.state == u"2"_s ? u"1"_s : u"0"_s}};
        // Dates are counted back from the database's sysdate(), so 3 days ago holds by its clock.
        // The dispensing date applies only in state 2; any other state stores 20991231 and ignores
        // dispensedDaysAgo.
        testDb->Exec(
            u"insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSXM00, "
            "GHKS00, YPDLBH, CFXZ00, CFSRBZ, CFZT00, SHBZ00, CFZJE0, ZYTS00, SRRQ00, SRSJ00, JZRQ00, FYRQ00, "
            "FYSJ00, FHR000, WGCFBZ, DJH000, DYCS00) values (:NO, 401, 60002, :GHH, 50002, '陈二', '2', "
            "'19920820', '吴医生', 102, '0', '0', '2', :ZT, 'Y', :JE, 1, "
            "to_char(sysdate() - cast(:SR as int), 'yyyymmdd'), '08:00:00', to_char(sysdate() - cast(:JZ as int), "
            "'yyyymmdd'), "
            "case when :DISP = '1' then to_char(sysdate() - cast(:FY as int), 'yyyymmdd') else '20991231' end, "
            "'09:00:00', 1003, :WG, :DJH, 0)"_sql,
            p);
        // Earlier returns go into ZCXSL0, while BCCXSL, the quantity ReturnQuantity edits, starts
        // at 0.
        testDb->Exec(u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YPZSL0, CFDW00, ZHL000, "
                     "CSL000, JLDW00, PCMC00, YPYFMC, YYSJ00, YYSJDW, ZB0000, YBLB00, ZFBL00, HJJE00, SFZBY0, CXBZ00, "
                     "ZCXSL0, JYSL00, BCCXSL) values (:ID, :NO, 1001, '阿莫西林胶囊', '0.25g*24粒', 12.00, :SL, '盒', "
                     "24, 2, '粒', 'tid', '口服', 4, '天', 1, '7', 1, :JE, 'N', 'Z', :TH, 0, 0)"_sql,
            {{u"ID"_s, LineOf(s.no)}, {u"NO"_s, s.no}, {u"SL"_s, s.quantity}, {u"JE"_s, total}, {u"TH"_s, s.returned}});
        // The card part is linked by the same SF + number that the prescription holds in DJH000.
        // With cardPaid 0 no row is written.
        if (s.cardPaid > 0)
            testDb->Exec(u"insert into SF_DJZFFS (DJH000, DJLX00, BRID00, YKTID0, ZFJE00, MSTZF0) "
                         "values (:DJH, '2', 50002, 'YKT50002', :JE, :JE)"_sql,
                {{u"DJH"_s, QString(u"SF"_s + s.no)}, {u"JE"_s, s.cardPaid}});
    }
    // What another workstation sees.
    QString Committed(const Sql& sql, const QString& no) const { return testDb->Scalar(sql, {{u"NO"_s, no}}); }
    QString ReturnOf(const QString& source) const
    {
        // A source returned in several steps has several returns; max picks the highest number.
        return Committed(u"select max(CFLSH0) from YF_MZCF00 where BCCFH0 = :NO"_sql, source);
    }
    QString Stock() const
    {
        return testDb->Scalar(u"select YKKCSL from YF_YPKCXX where YFBMBH = 401 and YPNM00 = 1001"_sql);
    }

    QPointer<TfrmYF_MZCFTYBase> form;
};
