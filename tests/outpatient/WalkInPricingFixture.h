/*
 * Builds a repeatable pricing session: drugs and stock are planted once for the suite, while the
 * operator, pharmacy and rounding settings are put back before each test. A test usually calls
 * Open, then StartNew, then Line for each drug, so the window's own handlers do the work;
 * InsertWalkIn instead writes a stored prescription straight to the database. All the steps act on
 * the one window in form, so Open must come before StartNew, Line and StoredQuantity. Results are
 * read back through Shown for prompts and Scalar for stored values.
 */
#pragma once
// The walk-in pricing window's suite on a copy of the demo database: its drugs and stock, the window opened
// for pharmacy 401, and the steps its tests take.

#include "DataGrid.h"
#include "DbSuite.h"
#include "HostContextData.h"
#include "InputEditBDE.h"
#include "ModuleGlobalsSnapshot.h"
#include "StockFixture.h"
#include "UnitYF_MZLSCFGJ.h"
#include "UnitYF_Pub_Components.h"
#include "UserMaskEdit.h"
#include "uFormHosting.h"
#include "uModuleGlobals.h"
#include "uModuleLifetime.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <initializer_list>
#include <utility>

namespace walkin_pricing {

using namespace Qt::StringLiterals;

class WalkInSuite : public DbSuite
{
protected:
    static void SetUpTestSuite()
    {
        // The base suite goes first because the statements below already need testDb.
        DbSuite::SetUpTestSuite();
        // Herbs priced per gram at 0.0333, so each line's amount rounds; a drug of four units for F5.
        testDb->Exec(
            u"insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, YPSPM0, PYSM00, LBBH00, LSJ000, GJJ000, JLDW00,"
            " ZYFYDW, Z2J000, KCDW00, K2J000, MZFYDW, M2J000) values "
            "(95301, 'W1', '散甲', '饮片', '散甲', 'SJ', '2', 0.0333, 0.02, 'g', 'g', 1, 'g', 1, 'g', 1),"
            "(95302, 'W2', '散乙', '饮片', '散乙', 'SY', '2', 0.0333, 0.02, 'g', 'g', 1, 'g', 1, 'g', 1),"
            "(95303, 'W3', '散丙', '饮片', '散丙', 'SB', '2', 0.0333, 0.02, 'g', 'g', 1, 'g', 1, 'g', 1),"
            "(95304, 'W4', '换算片', '10mg', '换算片', 'HSP', '0', 3.3333, 2.2222, 'mg', '片', 10, '瓶', 1000, '板', "
            "100),"
            "(95305, 'W5', '少量片', '1片', '少量片', 'SLP', '0', 10, 8, '片', '片', 1, '盒', 10, '盒', 10)"_sql);
        // Drug 95305 is the scarce one, with 15 in stock against 10000 or more for the others, so
        // a modest quantity can exceed it.
        for (const auto& [drug, quantity] : std::initializer_list<std::pair<int, int>> {
                 {95301, 10000}, {95302, 10000}, {95303, 10000}, {95304, 100000}, {95305, 15}})
            SetPharmacyStock(*testDb, 401, drug, quantity);
    }

    void SetUp() override
    {
        DbSuite::SetUp();
        host.operatorNo = 1001;
        host.deptNo = 401;
        host.deptName = u"门诊药房"_s;
        // The context is taken after the host fields are filled in; the module globals below are
        // separate variables and need the same operator and pharmacy again.
        HostContext = host.Context();
        CurOperatorNo = 1001;
        CurDeptNo = 401;
        CurDeptName = u"门诊药房"_s;
        PharmacyDeptNo = 401;
        RxLineRoundMode = 0;
        // With two digits the place of rounding shows: three herb lines of 10 at 0.0333 are 0.333
        // each, which rounded to the nearest cent add up to 0.99, while the unrounded sum 0.999
        // rounds to 1.00.
        RxLineAmountDigits = 2;
        RxTotalAmountDigits = 2;
        CreateSharedComponents();
    }

    void TearDown() override
    {
        // The window goes before the base suite's teardown, while the database it works on is
        // still there. Deleting null is harmless, so a test that never called Open passes through
        // here too.
        delete form;
        form = nullptr;
        DbSuite::TearDown();
    }

public:
    void SysParam(const QString& name, const QString& value)
    {
        host.SetSysParam(name, value);
        // The context is taken again so that HostContext reflects the parameter just set.
        HostContext = host.Context();
    }

    TfrmYF_MZLSCFGJ* Open()
    {
        // Only one window exists at a time; a pointer kept from an earlier Open is dangling after
        // this.
        delete form;
        form = CreateForm<TfrmYF_MZLSCFGJ>();
        form->resize(1000, 600);
        form->show();
        // Qt gives keyboard focus only to widgets of the active window, so the window is activated
        // explicitly before the events are processed.
        QApplication::setActiveWindow(form);
        QCoreApplication::processEvents();
        return form;
    }

    // Delivers the event straight to the target, whichever widget has the focus, and returns after
    // it is handled. Only a press is sent unless a type is given, and the event carries no text,
    // so it suits function and navigation keys rather than typing.
    static void Key(QWidget* target, int key, QEvent::Type type = QEvent::KeyPress)
    {
        QKeyEvent event(type, key, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    // A new prescription for a buyer with doctor and department chosen.
    void StartNew()
    {
        form->ckBoxFJF->setChecked(false);
        form->TBtnAddClick();
        // A failed ASSERT leaves only this helper, not the calling test, which would carry on with
        // the fields below unfilled.
        ASSERT_EQ(form->EditMode, 1);
        form->EdtXM->setText(u"王散客"_s);
        form->IEdtYS->setText(u"吴医生"_s);
        // No lookup is opened here, so the chosen row is supplied by hand: the text is what the
        // field shows, ResultValues the values behind it.
        form->IEdtYS->ResultValues = {u"吴医生"_s, u"YS01"_s, u"WYS"_s, QString(), u"2001"_s, u"101"_s};
        form->IEdtKS->setText(u"门诊外科"_s);
        form->IEdtKS->ResultValues = {u"门诊外科"_s, u"102"_s, u"MZWK"_s, QString(), u"102"_s};
    }

    // The drug chosen in the lookup (its 16 values), then the quantity typed.
    void Line(int drug, const QString& quantity)
    {
        // A current line without a drug is filled in place; a new one is appended only when the
        // line is already taken, so no blank line is left between drugs.
        if (!form->QueryCFMX->FieldByName(u"YPNM00"_s).AsString().isEmpty())
            form->QueryCFMX->Append();
        Query q(u"select * from VW_YF_YPSRTS where YFBMBH = 401 and YPNM00 = :YPNM00"_sql);
        q.ParamByName(u"YPNM00"_s).SetAsInteger(drug);
        q.Open();
        ASSERT_FALSE(q.IsEmpty()) << drug;
        QStringList values;
        // The values are taken by position, so the order of the view's first 16 columns matters
        // here.
        for (int i = 0; i < 16; ++i)
            values << q.Fields(i).AsString();
        form->IEdtYPMC->ResultValues = values;
        form->DBGridEh1->SetCol(0);
        form->ApplyChosenDrug();
        // The quantity goes through the column's own text handler, as typed input would, and only
        // after the drug has been applied to the line. StoredQuantity writes the field instead.
        form->QueryCFMXCSL000SetText(quantity);
        form->QueryCFMX->Post();
    }

    // A walk-in prescription of pharmacy 401 in state '0' with one line of 2 boxes of 阿莫西林胶囊.
    QString InsertWalkIn(const QString& number)
    {
        testDb->Exec(
            u"insert into YF_MZCF00 (CFLSH0, YFBMBH, BRXM00, YSGZH0, YSXM00, SSKS00, GHKS00, YPDLBH, CFSRBZ,"
            " CFZT00, CFZJE0, ZYTS00, CZY000) values (:N, 401, '赵散客', 2001, '吴医生', 101, 101, '0', '1', '0',"
            " 24, 1, 1001)"_sql,
            {{u"N"_s, number}});
        // Two rows of the same drug are written: 2 boxes at 12 make up the 24 in the header, and
        // the second row has quantity 0 and adds nothing to it.
        testDb->Exec(u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, YPZSL0, CFDW00,"
                     " ZHL000, CSL000, JLDW00) values (nextval('SQ_YS_CFMX00_CFID00'), :N, 1001, '阿莫西林胶囊',"
                     " '0.25g*24粒', 12, 10, 2, '盒', 24, 2, '盒'),"
                     " (nextval('SQ_YS_CFMX00_CFID00'), :N, 1001, '阿莫西林胶囊', '0.25g*24粒', 12, 10, 0, '盒', 24,"
                     " 0, '盒')"_sql,
            {{u"N"_s, number}});
        return number;
    }

    // The current line's quantity as it stands in the data set, not typed.
    void StoredQuantity(const QString& quantity)
    {
        form->QueryCFMX->Edit();
        form->QueryCFMX->FieldByName(u"CSL000"_s).SetAsString(quantity);
        form->QueryCFMX->Post();
    }

    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& s : prompter.Log())
            texts << s.request.text;
        return texts;
    }

    QString Scalar(const Sql& sql, const QVariantMap& params = {}) const { return testDb->Scalar(sql, params); }

    // As a member it is constructed before SetUp changes the module globals and destroyed after
    // TearDown; being declared first, it also outlives host.
    ModuleGlobalsSnapshot saved;
    HostContextData host;
    TfrmYF_MZLSCFGJ* form = nullptr;
};

} // namespace walkin_pricing

using walkin_pricing::WalkInSuite;
