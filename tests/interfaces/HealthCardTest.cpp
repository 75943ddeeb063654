// The electronic health card read through the health-card library, and the library loader.

#include "CardSuite.h"
#include "TestPaths.h"
#include "uCardReading.h"
#include "uOutsideLibrary.h"
#include "uVirtualCardManager.h"

#include <QApplication>
#include <QRadioButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

class HealthCardTest : public CardSuite
{
protected:
    static void SetUpTestSuite()
    {
        CardSuite::SetUpTestSuite();
        // Both rows serve the whole suite: the dictionary entry of the health card, and card
        // HC70004, which belongs to patient 50004.
        testDb->Exec(u"insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, YXBZ00) values "
                     "('电子虚拟健康卡', 'Open_MZ', 'Y', '1')"_sql);
        testDb->Exec(u"insert into IC_YHXX00 (ICKH00, ICKNBH, KMH000, BRID00, ZT0000) values "
                     "('HC70004', 'HC70004N', 'KHC4', 50004, '1')"_sql);
    }
    void SetUp() override
    {
        CardSuite::SetUp();
        LoadSettings();
        // The platform's order of an earlier case would stand in the way of the row it writes again.
        testDb->Exec(u"delete from BM_JKFHZ0 where DDLSH0 = 'ORD-1'"_sql);
    }
    // The result decides whether the card counts as read: 1 by default, 0 for a card that was not.
    // Order, card and row are filled in either way, so a test can check that they are ignored
    // after a 0.
    QJsonObject Platform(const QString& card, int result = 1)
    {
        return {{u"result"_s, result}, {u"order"_s, u"ORD-1"_s}, {u"card"_s, card},
            {u"row"_s,
                QJsonObject {{u"SFFS00"_s, u"02"_s}, {u"IDNO"_s, u"110101197011110040"_s}, {u"USERNAME"_s, u"黄四"_s},
                    {u"REGION"_s, u"350100"_s}}}};
    }
    // The staff number and face text are dropped, since these tests look at the card, the patient
    // and the messages alone.
    bool Read(QString& card, QString& patient, const QString& param)
    {
        QString face;
        int staff = 0;
        return ReadICCardInfo(u"1"_s, card, staff, patient, face, false, param);
    }
};

TEST_F(HealthCardTest, HealthCardFindsThePatientAndKeepsThePlatformsOrder)
{
    Scenario(u"HisQrnReadCard"_s, Platform(u"HC70004"_s));
    QString card, patient;
    EXPECT_TRUE(Read(card, patient, u"<DKLX00>2</DKLX00><jhgnid>G7</jhgnid>"_s));
    EXPECT_EQ(card, u"HC70004"_s);
    EXPECT_EQ(patient, u"50004"_s);
    EXPECT_EQ(HealthCardOrderNo, u"ORD-1"_s);
    // Visit kind and user name come from the platform's row, out of SFFS00 and USERNAME. The case
    // number is not in that row.
    EXPECT_EQ(ICKParam->VisitKind, u"02"_s);
    EXPECT_EQ(ICKParam->UserName, u"黄四"_s);
    EXPECT_EQ(ICKParam->CaseNo, u"BL50004"_s);
    EXPECT_TRUE(Shown().isEmpty());

    const auto calls = Calls(u"HisQrnReadCard"_s);
    ASSERT_EQ(calls.size(), 1);
    const QJsonObject& call = calls[0];
    // The caller's lower-case jhgnid arrives as JHGNID with its value G7. BKE284 stays empty
    // because no visit type was chosen; the face scan test below shows it filled.
    EXPECT_EQ(call[u"request"_s].toString(), u"<BKE284></BKE284><JHGNID>G7</JHGNID><SYSID>2</SYSID>"_s);
    EXPECT_EQ(call[u"version"_s].toString(), u"9.0"_s);
    EXPECT_EQ(call[u"amount"_s].toDouble(), 10000.0);
    EXPECT_EQ(call[u"flag"_s].toString(), u"N"_s);
    EXPECT_EQ(call[u"operatorNo"_s].toDouble(), 1001.0);
    EXPECT_EQ(call[u"operatorName"_s].toString(), u"张药师"_s);
    EXPECT_EQ(call[u"deptNo"_s].toDouble(), 301.0);
    EXPECT_EQ(call[u"yes"_s].toString(), u"Y"_s);
    EXPECT_EQ(call[u"sizes"_s].toString(), u"255,255,255,255"_s);
    EXPECT_TRUE(call[u"rowWritten"_s].toBool());
    // The platform's row is kept as it comes back: no transaction stays open on the connection (the session's
    // limit on an open transaction would end it), and other workstations see the order.
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(testDb->Scalar(u"select count(*) from BM_JKFHZ0 where DDLSH0 = 'ORD-1'"_sql), u"1"_s);
}

TEST_F(HealthCardTest, UnknownOrUnreadCardIsReported)
{
    // The second number contains quotes that would match every card if pasted into a query. It
    // must end like the first one, as an unknown card.
    for (const QString& card : {u"HC79999"_s, u"HC' or '1'='1"_s}) {
        prompter.Reset();
        Scenario(u"HisQrnReadCard"_s, Platform(card));
        QString cardNo, patient;
        EXPECT_FALSE(Read(cardNo, patient, u"<DKLX00>2</DKLX00>"_s));
        EXPECT_EQ(Shown(), QStringList {u"未读到病人信息, 请确认病人是否已在院内建档或医保卡号已变更！"_s});
        // Ends whatever transaction the failed read may have left open, so the next pass starts
        // without it.
        connection->Execute(u"ROLLBACK"_sql);
    }
    prompter.Reset();
    // A known card, but with result 0: the read fails without a message, and the order number must
    // be empty although the platform's answer contains ORD-1.
    Scenario(u"HisQrnReadCard"_s, Platform(u"HC70004"_s, 0));
    QString cardNo, patient;
    EXPECT_FALSE(Read(cardNo, patient, u"<DKLX00>2</DKLX00>"_s));
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_TRUE(HealthCardOrderNo.isEmpty());
}

TEST_F(HealthCardTest, PhysicalReadFallsBackToTheHealthCard)
{
    // No reader configured: the physical read fails quietly and the health card is read.
    Scenario(u"HisQrnReadCard"_s, Platform(u"HC70004"_s));
    QString card, patient;
    EXPECT_TRUE(Read(card, patient, QString()));
    EXPECT_EQ(patient, u"50004"_s);
    // The message comes from the physical attempt. It is shown even though the read as a whole
    // succeeds through the health card.
    EXPECT_EQ(Shown(), QStringList {u"login.ini中卡参数设置错误！"_s});
    connection->Execute(u"ROLLBACK"_sql);

    // "1" in SFDDAJ: the physical card only.
    prompter.Reset();
    EXPECT_FALSE(Read(card, patient, u"<SFDDAJ>1</SFDDAJ>"_s));
    // The one call is that of the first read, so the second never got to the health-card library.
    EXPECT_EQ(Calls(u"HisQrnReadCard"_s).size(), 1);
}

TEST_F(HealthCardTest, FaceScanIsChosenInTheVisitTypeDialog)
{
    testDb->Exec(u"insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, YXBZ00) values "
                 "('电子虚拟健康卡', 'Face_Open', '1', '1')"_sql);
    // SetUp loaded the settings before the Face_Open row existed, so the parameters are built anew
    // and loaded again. ICKParam is an owning raw pointer here: anything still holding the old
    // object would point to freed memory.
    delete ICKParam;
    ICKParam = new TgtICKParam;
    LoadSettings();
    Scenario(u"HisQrnReadCard"_s, Platform(u"HC70004"_s));
    // Has to be queued before Read, because the modal dialog keeps Read from returning. The timer
    // then fires inside the dialog's own event loop and presses its buttons.
    QTimer::singleShot(50, [] {
        auto* dialog = qobject_cast<TfrmCommonSMJZLXXZ*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->rbFACE->click();
        dialog->btnOK->click();
    });
    QString card, patient;
    EXPECT_TRUE(Read(card, patient, u"<DKLX00>2</DKLX00>"_s));
    EXPECT_EQ(ScanVisitTypeCode, u"03"_s);
    // The chosen code 03 goes into BKE284. JHGNID is empty because the caller's parameter has no
    // such tag this time.
    EXPECT_EQ(Calls(u"HisQrnReadCard"_s).value(0)[u"request"_s].toString(),
        u"<BKE284>03</BKE284><JHGNID></JHGNID><SYSID>2</SYSID>"_s);
    connection->Execute(u"ROLLBACK"_sql);
    // The database is shared by the suite, and with this row left in place later reads could stop
    // at the dialog.
    testDb->Exec(u"delete from BM_TYZD00 where ZDMC00 = '电子虚拟健康卡' and BH0000 = 'Face_Open'"_sql);
}

TEST_F(HealthCardTest, LibraryThatCannotBeLoadedIsNamedByItsWindowsFileName)
{
    const QString expected = u"读取电子虚拟健康卡失败：不能加载HisQrnReadCard.dll请拷贝该文件到应用程序目录下！"_s;
    // A missing file, a file that is no library, and a mapping that leaves the host folder.
    QFile junk(yftest::BinDir() + u"/libNotALibrary.so"_s);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a library");
    // Closing writes the bytes out, so the loader meets the finished file. It lies in the common
    // library folder and is therefore removed after the loop.
    junk.close();
    // The last mapping is refused for its path, not its file name. All three must give the same
    // text, with the Windows name instead of the mapped one.
    for (const QString& mapped : {u"libNoSuchLibrary.so"_s, u"libNotALibrary.so"_s, u"../bin/libHisQrnReadCard.so"_s}) {
        SCOPED_TRACE(mapped.toStdString());
        prompter.Reset();
        Setting(u"DLLMAP"_s, u"HisQrnReadCard.dll"_s, mapped);
        LoadSettings();
        QString card, patient;
        EXPECT_FALSE(Read(card, patient, u"<DKLX00>2</DKLX00>"_s));
        EXPECT_EQ(Shown(), QStringList {expected});
    }
    junk.remove();
    EXPECT_TRUE(Calls(u"HisQrnReadCard"_s).isEmpty());
}

TEST_F(HealthCardTest, MissingExportGivesTheSystemsText)
{
    // Mapped to a library that loads but lacks the wanted function, so the failure comes one step
    // later than above. The system words the rest of the message, hence the check of just the
    // prefix and the function's name.
    Setting(u"DLLMAP"_s, u"HisQrnReadCard.dll"_s, u"libICK_IO.so"_s);
    LoadSettings();
    QString card, patient;
    EXPECT_FALSE(Read(card, patient, u"<DKLX00>2</DKLX00>"_s));
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_TRUE(Shown()[0].startsWith(u"读取电子虚拟健康卡失败："_s));
    EXPECT_TRUE(Shown()[0].contains(u"His_ReadCard_Public"_s));
}

// The name gets "lib" in front and ".so" in place of ".dll", with its upper and lower case kept,
// which matters where file names are case-sensitive.
TEST(OutsideLibraryNames, WindowsNamesMapToOurs)
{
    EXPECT_EQ(TOutsideLibrary::LocalFileName(u"HisQrnYkt.dll"_s), u"libHisQrnYkt.so"_s);
    EXPECT_EQ(TOutsideLibrary::LocalFileName(u"ICK_IO.dll"_s), u"libICK_IO.so"_s);
}

} // namespace
