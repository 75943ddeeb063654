/*
 * Gives the pricing windows' tests a ready pharmacy and the steps to work in it. The drugs and
 * their stock are inserted once for the suite, while the clock, settings and module globals are
 * set again before each test. A test opens a window, calls StartFor to load the patient and set
 * the doctor, then Line once per drug; Entered instead writes a finished prescription straight to
 * the tables. The fixture owns the opened windows and deletes them in TearDown, before the base
 * fixture is taken down.
 */
#pragma once
// The inpatient pharmacy 402 pricing prescriptions as operator 1011 with a card reader: drugs of the test's
// own (a herb and a tablet at 1.2345 a unit, an injection of four units, a psychotropic tablet of grade 2),
// the server's clock pinned, and the steps the windows' tests take.

#include "CardSuite.h"
#include "DataGrid.h"
#include "InputEditBDE.h"
#include "ModuleGlobalsSnapshot.h"
#include "StockFixture.h"
#include "UnitYF_Pub_Components.h"
#include "UnitYF_ZYCFGJ.h"
#include "UnitYF_ZYDMCFGJ.h"
#include "UserMaskEdit.h"
#include "uFormHosting.h"
#include "uModuleLifetime.h"

#include <QApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

class InpatientPricingSuite : public CardSuite
{
protected:
    static void SetUpTestSuite()
    {
        CardSuite::SetUpTestSuite();
        // The price 1.2345 has more places than the two amount digits set in SetUp, so rounding
        // shows: three units come to 3.7035. Drug 96303 alone has differing conversion factors
        // (10, 100 and 50), so a mix-up between units changes its figures, while the factors of 1
        // elsewhere would hide it.
        testDb->Exec(
            u"insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, YPSPM0, PYSM00, LBBH00, LSJ000, GJJ000, JLDW00,"
            " ZYFYDW, Z2J000, KCDW00, K2J000, MZFYDW, M2J000, MZDJ00, DPDJ00, FSDJ00, SJDJ00) values "
            "(96301, 'P1', '测草', '饮片', '测草', 'CC', '2', 1.2345, 1, 'g', 'g', 1, 'g', 1, 'g', 1, '0', '0', '0', "
            "0),"
            "(96302, 'P2', '测西片', '1片', '测西片', 'CXP', '0', 1.2345, 1, '片', '片', 1, '片', 1, '片', 1, '0', "
            "'0', "
            "'0', 0),"
            "(96303, 'P3', '换算针', '10mg', '换算针', 'HSZ', '0', 3.3333, 2.2222, 'mg', '支', 10, '盒', 100, '板', "
            "50, "
            "'0', '0', '0', 0),"
            "(96304, 'P4', '精二片', '1片', '精二片', 'JEP', '0', 2, 1, '片', '片', 1, '片', 1, '片', 1, '0', '0', '0', 2)"_sql);
        // Drug 96304 gets only 100, far less than the others; a test that needs more of it must
        // add stock first.
        for (const auto& [drug, quantity] :
            std::initializer_list<std::pair<int, int>> {{96301, 10000}, {96302, 10000}, {96303, 100000}, {96304, 100}})
            SetPharmacyStock(*testDb, 402, drug, quantity);
    }

    void SetUp() override
    {
        CardSuite::SetUp();
        // Today's date is kept and only the time is fixed, so date comparisons stay current while
        // timestamps are predictable within a test. TearDown releases the clock.
        testDb->PinClock(QDateTime(QDate::currentDate(), QTime(10, 20, 30)));
        Setting(u"ICK"_s, u"COM"_s, u"1;"_s);
        Setting(u"ICK"_s, u"ICKJ"_s, u"M1;"_s);
        Setting(u"ICK"_s, u"BRKL"_s, u"SLE4442;"_s);
        host.operatorNo = 1011;
        host.deptNo = 402;
        host.deptName = u"住院药房"_s;
        // Runs after the card settings and host fields are in place. The globals below are
        // assigned afterwards, so their values stand whatever was loaded.
        LoadSettings();
        CurOperatorNo = 1011;
        CurDeptNo = 402;
        CurDeptName = u"住院药房"_s;
        PharmacyDeptNo = 402;
        RxLineRoundMode = 0;
        RxLineAmountDigits = 2;
        RxTotalAmountDigits = 2;
        CreateSharedComponents();
    }

    void TearDown() override
    {
        // The windows go first, while the database and the fixture's other state still exist. A
        // test that opened neither window passes here too, because deleting a null pointer does
        // nothing.
        delete ordinary;
        ordinary = nullptr;
        delete narcotic;
        narcotic = nullptr;
        testDb->UnpinClock();
        CardSuite::TearDown();
    }

public:
    // HostContext is assigned again after the change, so that code reading it meets the new value.
    void SysParam(const QString& name, const QString& value)
    {
        host.SetSysParam(name, value);
        HostContext = host.Context();
    }

    // Pending events are processed before returning, so the caller gets a window already shown at
    // a fixed size. The caller owns the form.
    template <class Form> Form* Show()
    {
        Form* form = CreateForm<Form>();
        form->resize(1100, 600);
        form->show();
        QApplication::setActiveWindow(form);
        QCoreApplication::processEvents();
        return form;
    }
    // Deletes the previous window before building the next, so a pointer kept from an earlier call
    // is no longer valid.
    TfrmYF_ZYCFGJ* OpenOrdinary()
    {
        delete ordinary;
        ordinary = Show<TfrmYF_ZYCFGJ>();
        return ordinary;
    }
    TfrmYF_ZYDMCFGJ* OpenNarcotic()
    {
        delete narcotic;
        narcotic = Show<TfrmYF_ZYDMCFGJ>();
        return narcotic;
    }

    // The card in the reader's first port: its number and its internal number.
    void CardInReader(const QString& cardNo, const QString& internalNo)
    {
        // The kind matches the SLE4442 that SetUp writes to the settings; change the two together.
        Scenario(u"ICK_IO"_s,
            {{u"cards"_s,
                QJsonArray {QJsonObject {{u"port"_s, 1}, {u"kind"_s, u"SLE4442"_s}, {u"code"_s, 0},
                    {u"number"_s, cardNo}, {u"second"_s, internalNo}}}}});
    }

    // 杨三 (ZY000001) loaded, a new prescription started and 郑医生 chosen.
    template <class Form> void StartFor(Form* form, const QString& inpatientNo = u"ZY000001"_s)
    {
        // A failed ASSERT leaves only this helper, not the calling test. The messages shown so far
        // are printed to tell why loading was refused.
        ASSERT_TRUE(form->LoadInpatient(0, inpatientNo)) << Shown().join(u'|').toStdString();
        ASSERT_EQ(form->EditMode, 1);
        ChooseDoctor(form,
            {u"郑医生"_s, u"YS02"_s, u"ZYS"_s, QString(), u"2002"_s, u"201"_s, u"0"_s, u"0"_s, u"1"_s, u"1"_s, u"1"_s});
    }
    // Fills the edit's text and result values directly, as if a row had been picked, without
    // opening the list. The first value is also the visible text.
    template <class Form> void ChooseDoctor(Form* form, const QStringList& values)
    {
        form->IEdtYS->setText(values.value(0));
        form->IEdtYS->ResultValues = values;
    }

    // The drug chosen in the pick list (its 19 values, read from view), then the quantity typed.
    template <class Form>
    void Line(Form* form, int drug, const QString& quantity, const QString& view = u"VW_YF_YPSRTS"_s)
    {
        // A blank current line is reused; a new one is appended only when the current line already
        // holds a drug.
        Query& lines = *form->QueryCFMX;
        if (!lines.IsEmpty() && !lines.FieldByName(u"YPNM00"_s).AsString().isEmpty())
            lines.Append();
        // The column order matters: the values are handed over by position, with the name first,
        // so a column added or moved here shifts what the form receives. A view name cannot be a
        // bound parameter, hence PlainName.
        Query q(u"select YPMC00, YPGG00, YPBM00, PYSM00, WBSM00, YPNM00, MZFYDW, K2J000, LSJ000, Z2J000, M2J000, "
                "GJJ000, YKBMBH, LBBH00, YKKC00, YBLBMC, ZFBL00, YBLB00, SPM000 from "_sql
            + Sql::PlainName(view) + u" where YFBMBH = 402 and YPNM00 = :YPNM00"_sql);
        q.ParamByName(u"YPNM00"_s).SetAsInteger(drug);
        q.Open();
        ASSERT_FALSE(q.IsEmpty()) << drug;
        QStringList values;
        for (int i = 0; i < 19; ++i)
            values << q.Fields(i).AsString();
        form->IEdtYPMC->setText(values.value(0));
        form->IEdtYPMC->ResultValues = values;
        form->DBGridEh1->SetCol(0);
        form->ApplyChosenDrug();
        // The quantity is typed only if the form accepted the drug. A line left without one gets
        // no quantity.
        if (!lines.FieldByName(u"YPNM00"_s).AsString().isEmpty())
            form->QueryCFMXCSL000SetText(quantity);
        // Posts only when an edit is still open, as the steps above may already have left the data
        // set browsing.
        if (lines.GetState() != Query::State::Browse)
            lines.Post();
    }

    // A field of the current line as it stands in the data set, not typed.
    template <class Form> void Stored(Form* form, const QString& field, const QString& value)
    {
        // Writes the field directly instead of going through the form's text handler, which lets a
        // test set up a value that typing might not produce.
        EditCurrentLine(*form->QueryCFMX);
        form->QueryCFMX->FieldByName(field).SetAsString(value);
        form->QueryCFMX->Post();
    }

    // An ordinary prescription of 黄四 entered at pharmacy 402 and still in state '0', with one line of 2 bags
    // of 板蓝根颗粒 at 0.75 (committed).
    QString Entered(const QString& number)
    {
        // Both inserts share the number, which the caller must choose unused. The header total
        // agrees with the line: 2 × 0.75 = 1.5.
        const QVariantMap n {{u"N"_s, number}};
        testDb->Exec(u"insert into YF_ZYCF00 (CFLSH0, YFBMBH, ZYID00, ZYH000, BRID00, BRXM00, XB0000, CSRQ00, CH0000,"
                     " DQBQ00, DQKS00, SSKS00, YSGZH0, YSXM00, YPDLBH, CFSRBZ, CFZT00, CFZJE0, ZYTS00, ZYDJS0, CZY000)"
                     " values (:N, 402, 70002, 'ZY000002', 50004, '黄四', '2', '19701111', 'W01', 302, 202, 201, 2002,"
                     " '郑医生', '1', '1', '0', 1.5, 1, 0, 1011)"_sql,
            n);
        testDb->Exec(u"insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, YPZSL0, CFDW00,"
                     " ZHL000, CSL000, JLDW00, YBLB00, ZFBL00) values (nextval('SQ_YF_ZYCFMX_CFID00'), :N, 1101,"
                     " '板蓝根颗粒', '10g*20袋', 0.75, 0.6, 2, '袋', 1, 2, '袋', '7', 1)"_sql,
            n);
        return number;
    }

    static void Key(QWidget* target, int key, QEvent::Type type = QEvent::KeyPress)
    {
        // sendEvent delivers at once, so the key has been handled when this returns and the event
        // can live on the stack.
        QKeyEvent event(type, key, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    QString Scalar(const Sql& sql, const QVariantMap& params = {}) const { return testDb->Scalar(sql, params); }

    // As a member it is built before SetUp and destroyed after TearDown, so its lifetime spans the
    // changes to the globals made in between.
    ModuleGlobalsSnapshot saved;
    TfrmYF_ZYCFGJ* ordinary = nullptr;
    TfrmYF_ZYDMCFGJ* narcotic = nullptr;
};
