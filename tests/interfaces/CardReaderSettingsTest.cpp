// The reader configuration made from the workstation's settings.

#include "CardSuite.h"

using namespace Qt::StringLiterals;

namespace {

// Writes reader settings as a workstation would hold them, loads them into the global `ICKParam`
// and checks the resulting ports, models and card kinds. A setting takes effect at the next
// `LoadSettings`, so each test writes first and then loads. Settings stay in the host record
// between loads, and each table case therefore overwrites all three of its keys.
class CardReaderSettingsTest : public CardSuite
{
};

// The first three texts are the raw settings; the remaining fields are what must come out of them.
struct ConfigCase
{
    QString com, models, kinds;
    int readers;
    QList<int> ports;
    QString model0;
    QStringList slots;
};

TEST_F(CardReaderSettingsTest, PortsModelsAndKindsComeFromTheSettings)
{
    // A semicolon ends a reader's port, so 1 without one gives no reader, and 3;x;7 gives two:
    // port 3, then 1 for the unreadable x, while the unfinished 7 is dropped. In the kinds,
    // semicolons separate readers and commas the kinds of one reader. The expected slots are those
    // of the first reader, closed by END.
    const QList<ConfigCase> cases {
        {u"1"_s, u"M1;"_s, u"SLE4442;"_s, 0, {}, u"M1"_s, {u"END"_s}},
        {u"1;"_s, u"M1;"_s, u"SLE4442;"_s, 1, {1}, u"M1"_s, {u"SLE4442"_s, u"END"_s}},
        {u"3;x;7"_s, u"M1;M2;M3;"_s, u"SLE4442,YB-CPUK;SLE4442;"_s, 2, {3, 1}, u"M1"_s,
            {u"SLE4442"_s, u"YB-CPUK"_s, u"END"_s}},
        {u"1;"_s, u"M1;"_s, u"YB-ALL;"_s, 1, {1}, u"M1"_s, {u"YB-CPUK"_s, u"YB-FZYB"_s, u"YB-LYYB"_s, u"END"_s}},
        {u"1;"_s, u"M1;"_s, u"YY-ALL"_s, 1, {1}, u"M1"_s, {u"SLE4442"_s, u"SLE4428"_s, u"END"_s}},
        // Kinds not in use and unknown kinds are left out.
        {u"1;"_s, u"M1;"_s, u"YB-OLD,NOSUCH,SLE4428;"_s, 1, {1}, u"M1"_s, {u"SLE4428"_s, u"END"_s}},
        // A STAR-750 reader keeps one insurance kind; as the first of several readers it becomes MW-CPU.
        {u"1;2;"_s, u"STAR-750;M2;"_s, u"SLE4442;SLE4442;"_s, 2, {1, 2}, u"MW-CPU"_s, {u"SLE4442"_s, u"END"_s}},
        {u"1;"_s, u"STAR-750;"_s, u"YB-FZYB,SLE4442;"_s, 1, {1}, u"STAR-750"_s, {u"YB-FZYB"_s, u"END"_s}},
        {u"1;"_s, u"STAR-750;"_s, u"SLE4442;"_s, 1, {1}, u"STAR-750"_s, {u"YB-CPUK"_s, u"END"_s}},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(QString(c.com + u" / "_s + c.models + u" / "_s + c.kinds).toStdString());
        Setting(u"ICK"_s, u"COM"_s, c.com);
        Setting(u"ICK"_s, u"ICKJ"_s, c.models);
        Setting(u"ICK"_s, u"BRKL"_s, c.kinds);
        LoadSettings();
        EXPECT_EQ(ICKParam->ReaderCount, c.readers);
        for (int i = 0; i < c.ports.size(); ++i)
            EXPECT_EQ(ICKParam->Ports[i], c.ports[i]);
        EXPECT_EQ(ICKParam->CurrentModel, c.model0);
        EXPECT_EQ(ICKParam->KindSlots, c.slots);
    }
    EXPECT_TRUE(Shown().isEmpty());
}

// One message covers both readers. In the table above, an unknown kind beside a usable one is
// dropped without a message.
TEST_F(CardReaderSettingsTest, KindsUnknownOnBothReadersAreReported)
{
    Setting(u"ICK"_s, u"COM"_s, u"1;2;"_s);
    Setting(u"ICK"_s, u"BRKL"_s, u"NOSUCH;CK;"_s);
    LoadSettings();
    EXPECT_EQ(Shown(), QStringList {u"该ICKL卡类型在数据库中不存在"_s});
}

TEST_F(CardReaderSettingsTest, SettingsAreReadAgainOnEveryLoad)
{
    Setting(u"ICK"_s, u"COMIN"_s, u"1"_s);
    Setting(u"OTHER"_s, u"MZCFLJ"_s, u"/rx"_s);
    Setting(u"OTHER"_s, u"YNDKWJML"_s, u"/cards"_s);
    LoadSettings();
    EXPECT_EQ(ICKParam->ComIn, u"1"_s);
    EXPECT_EQ(ICKParam->CardFileFolder, u"/cards"_s);
    // The value was set above, yet this lookup must come back empty.
    EXPECT_EQ(ICKParam->Setting(u"OTHER"_s, u"MZCFLJ"_s), QString());
    // A missing flag reads as "0": reader messages go to a box.
    EXPECT_EQ(ICKParam->ErrorDisplayMode, u"0"_s);

    // The section is written in lower case here and must still be found.
    Setting(u"ick"_s, u"CWXSFS"_s, u"1"_s);
    Setting(u"ICK"_s, u"COMIN"_s, u"0"_s);
    LoadSettings();
    EXPECT_EQ(ICKParam->ErrorDisplayMode, u"1"_s);
    EXPECT_EQ(ICKParam->ComIn, u"0"_s);
}

} // namespace
