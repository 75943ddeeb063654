// The reprint list on a copy of the demo database: what a registration number, a day or a department
// lists, the not-fully-returned condition, the reprint slip on the port.
#include "DataGrid.h"
#include "DbSuite.h"
#include "ExpandComboBox.h"
#include "HostContextData.h"
#include "ModuleGlobalsSnapshot.h"
#include "UnitYF_MZCFDY.h"
#include "UnitYF_Pub_Components.h"
#include "UserMaskEdit.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uModuleLifetime.h"
#include "uTextPortPrinter.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QRadioButton>
#include <QStringDecoder>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Drives the reprint window over rows that go in once for the whole suite, while settings, module
// globals and search state are set anew for each test. A test opens the window, looks up a
// registration or refreshes by day, and compares the listed numbers. Prints go to a file standing
// in for the port, which TakePort reads and removes.
class ReprintSuite : public DbSuite
{
protected:
    static void SetUpTestSuite()
    {
        // Has to run before the insert, which needs testDb. In the lines below YPZSL0 less ZCXSL0
        // is what can still be returned: 9520000001 has 1 - 1 = 0 on its first line and 2 - 1 = 1
        // on its second, while 9520000002 has 0 on its only line.
        DbSuite::SetUpTestSuite();
        // Registration 95201 of 刘一 (department 101): dispensed ones partly and wholly returned, a charged
        // one, a priced one; 95202 (department 201) dispensed two days ago and charged two days ago.
        testDb->Exec(
            u"insert into SF_BRXXB0 (GHID00, GHH000, BRID00, XM0000, GHKS00, GHRQ00, GHYXTS) values "
            "(95201, 'MZ0000095201', 50001, '刘一', 101, to_char(sysdate(), 'yyyymmdd'), 3),"
            "(95202, 'MZ0000095202', 50002, '陈二', 201, to_char(sysdate(), 'yyyymmdd'), 3);"
            "insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, GHKS00, YSGZH0, YPDLBH, CFXZ00,"
            " CFSRBZ, CFZT00, CFZJE0, ZYTS00, ZYDJS0, SRRQ00, JZRQ00, FYRQ00, CZY000) values "
            "('9520000001', 401, 95201, 'MZ0000095201', 50001, '刘一', 101, 2001, '0', '0', '2', '2', 24, 1, 0,"
            " to_char(sysdate(), 'yyyymmdd'), to_char(sysdate(), 'yyyymmdd'), to_char(sysdate(), 'yyyymmdd'), 2001),"
            "('9520000002', 401, 95201, 'MZ0000095201', 50001, '刘一', 101, 2001, '0', '0', '2', '2', 12, 1, 0,"
            " to_char(sysdate(), 'yyyymmdd'), to_char(sysdate(), 'yyyymmdd'), to_char(sysdate(), 'yyyymmdd'), 2001),"
            "('9520000003', 401, 95201, 'MZ0000095201', 50001, '刘一', 101, 2001, '0', '0', '2', '1', 12, 1, 0,"
            " to_char(sysdate(), 'yyyymmdd'), to_char(sysdate(), 'yyyymmdd'), '20991231', 2001),"
            "('9520000004', 401, 95201, 'MZ0000095201', 50001, '刘一', 101, 2001, '0', '0', '2', '0', 12, 1, 0,"
            " to_char(sysdate(), 'yyyymmdd'), null, '20991231', 2001),"
            "('9520000005', 401, 95202, 'MZ0000095202', 50002, '陈二', 201, 2001, '0', '0', '2', '2', 12, 1, 0,"
            " to_char(sysdate() - 2, 'yyyymmdd'), to_char(sysdate() - 3, 'yyyymmdd'), to_char(sysdate() - 2, "
            "'yyyymmdd'),"
            " 2001),"
            "('9520000006', 401, 95202, 'MZ0000095202', 50002, '陈二', 201, 2001, '0', '0', '2', '1', 12, 1, 0,"
            " to_char(sysdate() - 2, 'yyyymmdd'), to_char(sysdate() - 2, 'yyyymmdd'), '20991231', 2001);"
            "insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YPZSL0, ZCXSL0, CFDW00, ZHL000,"
            " CSL000, JLDW00, SFZBY0, ZB0000) values "
            "(95211, '9520000001', 1001, '阿莫西林胶囊', '0.25g*24粒', 12, 1, 1, '盒', 24, 2, '粒', 'N', 1),"
            "(95212, '9520000001', 1101, '板蓝根颗粒', '10g*20袋', 12, 2, 1, '盒', 20, 0.5, '袋', 'N', 2),"
            "(95213, '9520000002', 1001, '阿莫西林胶囊', '0.25g*24粒', 12, 1, 1, '盒', 24, 2, '粒', 'N', 1),"
            "(95214, '9520000003', 1001, '阿莫西林胶囊', '0.25g*24粒', 12, 1, 0, '盒', 24, 2, '粒', 'N', 1),"
            "(95215, '9520000004', 1001, '阿莫西林胶囊', '0.25g*24粒', 12, 1, 0, '盒', 24, 2, '粒', 'N', 1),"
            "(95216, '9520000005', 1001, '阿莫西林胶囊', '0.25g*24粒', 12, 1, 0, '盒', 24, 2, '粒', 'N', 1),"
            "(95217, '9520000006', 1001, '阿莫西林胶囊', '0.25g*24粒', 12, 1, 0, '盒', 24, 2, '粒', 'N', 1)"_sql);
    }

    void SetUp() override
    {
        DbSuite::SetUp();
        ASSERT_TRUE(folder.isValid());
        host.operatorNo = 1001;
        host.deptNo = 401;
        host.deptName = u"门诊药房"_s;
        // The part before the semicolon lists the departments, 101 and 102, and the part after it
        // is the number of days, 3.
        host.SetSysParam(u"YF_MZCFDYMRSJFW"_s, u"101,102;3"_s);
        host.SetSetting(u"打印参数"_s, u"打印端口"_s, folder.filePath(u"port.prn"_s));
        // Taken after the parameters and settings above, so that the context carries them.
        HostContext = host.Context();
        // The module has globals of its own beside the host's context, so both are given the same
        // operator and department.
        CurOperatorNo = 1001;
        CurDeptNo = 401;
        CurDeptName = u"门诊药房"_s;
        PharmacyDeptNo = 401;
        Setting_YF_MZCFSFTD = u"N"_s;
        // The search state lives outside the window, so a lookup made by an earlier test could
        // otherwise shape this test's list.
        MZCFDYSearchState.Reset();
        // Kept by the module, not a page: closing the pages leaves it.
        CreateSharedComponents();
    }

    void TearDown() override
    {
        // The window goes first, while the printer library and the connection it uses are still
        // there.
        delete form;
        form = nullptr;
        FreePortPrinterLibrary();
        // Ends a transaction the test may have left open, so that nothing uncommitted is carried
        // into the next test.
        connection->Execute(u"ROLLBACK"_sql);
        MZCFDYSearchState.Reset();
        DbSuite::TearDown();
    }

    // To be called before Open, because the day and department boxes are already filled when Open
    // returns.
    void SysParam(const QString& name, const QString& value)
    {
        host.SetSysParam(name, value);
        HostContext = host.Context();
    }

    // Replaces the window of an earlier call, so a test can open again under changed parameters.
    // On the first call form is null and the delete does nothing.
    TfrmYF_MZCFDY* Open()
    {
        delete form;
        form = CreateForm<TfrmYF_MZCFDY>();
        form->resize(1000, 600);
        form->show();
        QApplication::setActiveWindow(form);
        QCoreApplication::processEvents();
        return form;
    }

    // The lookup starts with Enter in the number box, so the key is sent there after the text is
    // set.
    void LookUp(const QString& registration)
    {
        form->UEdtGHH->setText(registration);
        form->UEdtGHH->setFocus();
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(form->UEdtGHH, &event);
    }

    // Steps through the query by record number, counted from 1, and so moves the current record; a
    // test that needs a certain prescription has to Locate it afterwards. The numbers are sorted,
    // so comparisons do not depend on the list's order. A query that is not open gives an empty
    // list.
    QStringList Listed() const
    {
        QStringList numbers;
        Query* q = form->QueryMZCF;
        if (!q->Active())
            return numbers;
        for (int row = 1; row <= q->RecordCount(); ++row) {
            q->SetRecNo(row);
            numbers << q->FieldByName(u"CFLSH0"_s).AsString();
        }
        numbers.sort();
        return numbers;
    }

    // What reached the port since the last call, as text.
    QString TakePort()
    {
        QFile file(folder.filePath(u"port.prn"_s));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // The port receives GBK bytes, which have to be decoded before Chinese text can be
        // searched for.
        auto decode = QStringDecoder("GBK");
        const QString text = decode(file.readAll());
        file.close();
        file.remove();
        return text;
    }

    // Built together with the fixture and therefore before SetUp assigns the globals.
    ModuleGlobalsSnapshot saved;
    HostContextData host;
    QTemporaryDir folder;
    TfrmYF_MZCFDY* form = nullptr;
};

TEST_F(ReprintSuite, RegistrationListsItsPrescriptionsWithLinesNotWhollyReturned)
{
    Open();
    form->ECmbCFKS->setCurrentIndex(1); // 门诊内科; "<其他>" leaves the configured departments out
    LookUp(u"MZ0000095201"_s);
    // Of the four under this registration, 9520000002 is left out because nothing remains to be
    // returned, and 9520000004 because it is priced but not charged.
    EXPECT_EQ(Listed(), (QStringList {u"9520000001"_s, u"9520000003"_s}));
    EXPECT_TRUE(MZCFDYSearchState.RegistrationLookup);
    EXPECT_EQ(MZCFDYSearchState.PatientId, u"50001"_s);
    ASSERT_TRUE(form->QueryMZCF->Locate(u"CFLSH0"_s, {u"9520000001"_s}));
    // Only the line with something left to return, its dose and amount as shown.
    ASSERT_EQ(form->QueryCFMX->RecordCount(), 1);
    EXPECT_EQ(form->QueryCFMX->FieldByName(u"YPMC00"_s).AsString(), u"板蓝根颗粒"_s);
    EXPECT_EQ(form->QueryCFMX->FieldByName(u"DJL000"_s).AsString(), u"0.5袋"_s);
    // Price 12 times quantity 2 gives 24: the amount covers the whole line, although 1 of the 2
    // has come back.
    EXPECT_DOUBLE_EQ(form->QueryCFMX->FieldByName(u"C_YPJE"_s).AsFloat(), 24.0);

    EXPECT_TRUE(prompter.Log().empty());
    LookUp(u"MZ0000099999"_s);
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log()[0].request.text, u"该挂号号不存在！"_s);
}

TEST_F(ReprintSuite, AfterALookupTheRefreshListsTheChosenDayAndDepartment)
{
    Open();
    EXPECT_EQ(form->ECmbRQ->count(), 3);
    EXPECT_EQ(form->ECmbCFKS->Values, (QStringList {QString(), u"101"_s, u"102"_s}));
    LookUp(u"MZ0000095202"_s);
    // Department 201 falls under "<其他>".
    ASSERT_EQ(Listed(), (QStringList {u"9520000005"_s, u"9520000006"_s}));
    form->ECmbRQ->setCurrentIndex(1); // 前2天
    // The day stays the same and the button decides which date it is compared with. 9520000005 was
    // dispensed two days ago but charged three days ago, so it appears by dispensing only;
    // 9520000006 was charged two days ago and not yet dispensed, so it appears by charge only.
    const struct
    {
        bool byCharge;
        QStringList listed;
    } cases[] = {{false, {u"9520000005"_s}}, {true, {u"9520000006"_s}}};
    for (const auto& c : cases) {
        (c.byCharge ? form->RBtnJZ : form->RBtnFY)->setChecked(true);
        form->BtnRefreshClick();
        EXPECT_EQ(Listed(), c.listed) << c.byCharge;
    }
    // A configured department lists only its own (the demo's of 101 among them), none of 201's.
    form->ECmbCFKS->setCurrentIndex(1);
    for (const QString& no : Listed())
        EXPECT_EQ(testDb->Scalar(u"select GHKS00 from YF_MZCF00 where CFLSH0 = :N"_sql, {{u"N"_s, no}}), u"101"_s)
            << no.toStdString();
}

// With N the day box stays empty, and without a day neither the lookup nor the refresh lists
// anything, even for a registration that has prescriptions.
TEST_F(ReprintSuite, WithoutConfiguredDaysNothingIsListed)
{
    SysParam(u"YF_MZCFDYMRSJFW"_s, u"N"_s);
    Open();
    EXPECT_EQ(form->ECmbRQ->count(), 0);
    LookUp(u"MZ0000095201"_s);
    EXPECT_TRUE(Listed().isEmpty());
    form->BtnRefreshClick();
    EXPECT_TRUE(Listed().isEmpty());
}

TEST_F(ReprintSuite, OtherDepartmentsListNothingWhenTheSettingHoldsOnlyDays)
{
    SysParam(u"YF_MZCFDYMRSJFW"_s, u"3"_s);
    Open();
    EXPECT_EQ(form->ECmbRQ->count(), 0); // "3" is the department part: no days
    // Now the department part is empty and the days are 3. The lookup of 95202, which listed two
    // prescriptions under the full setting, then finds none.
    SysParam(u"YF_MZCFDYMRSJFW"_s, u";3"_s);
    Open();
    EXPECT_EQ(form->ECmbRQ->count(), 3);
    LookUp(u"MZ0000095202"_s);
    EXPECT_TRUE(Listed().isEmpty());
}

TEST_F(ReprintSuite, PrintWritesTheReprintSlipAndContinuousPrintEveryListedOne)
{
    Open();
    form->ECmbCFKS->setCurrentIndex(1);
    LookUp(u"MZ0000095201"_s);
    // The print button works on the current prescription, so the list is put on the wanted one
    // first.
    ASSERT_TRUE(form->QueryMZCF->Locate(u"CFLSH0"_s, {u"9520000003"_s}));
    form->TBtnPrintClick();
    const QString slip = TakePort();
    EXPECT_TRUE(slip.contains(u"门诊处方单(补打)"_s)) << slip.toStdString();
    EXPECT_TRUE(slip.contains(u"9520000003"_s));
    EXPECT_FALSE(slip.contains(u"9520000001"_s));

    form->TBtnPrint1Click();
    // The first slip was removed when it was read, so the two titles counted below both come from
    // the continuous print.
    const QString both = TakePort();
    EXPECT_EQ(both.count(u"门诊处方单(补打)"_s), 2) << both.toStdString();
    EXPECT_TRUE(both.contains(u"9520000001"_s));
    EXPECT_TRUE(both.contains(u"9520000003"_s));
    // The continuous print goes through the whole list and must return to the prescription it
    // started from.
    EXPECT_EQ(form->QueryMZCF->FieldByName(u"CFLSH0"_s).AsString(), u"9520000003"_s);
    EXPECT_TRUE(prompter.Log().empty());
}

} // namespace
