// Ini files of the workstation: the reading rules, writes that keep the rest of the file, and a settings
// load that reads each file once.

#include "uIniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const QString& name) const { return dir.filePath(name); }
    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QTemporaryDir dir;
};

TEST_F(IniFileTest, ReadsByTheWorkstationRules)
{
    Write(u"w.ini"_s,
        "\xef\xbb\xbf"
        "Orphan=before any section\r\n"
        "[YF]\r\n"
        "; Print_MR=commented\r\n"
        "  Print_MR =  HP 1 \r\n"
        "print_mr=second of the same key\r\n"
        "Quoted=\"31\"\r\n"
        "Empty=\r\n"
        "=no key\r\n"
        "\xe9\x85\x8d\xe8\x8d\xaf=\xe5\x85\xa8\xe9\x83\xa8\r"
        "[ mzpy ]\n"
        "CKBH_PY=2\n"
        "[Yf]\r\n"
        "Later=in a second YF section\r\n"
        "Print_MR=not the first\r\n");
    const TIniFile ini(Path(u"w.ini"_s));

    struct Case
    {
        QString section, key, expected;
    };
    const Case cases[] = {
        {u"yf"_s, u"PRINT_MR"_s, u"HP 1"_s}, // trimmed; the first of two equal keys counts
        {u"YF"_s, u"Quoted"_s, u"31"_s},
        {u"YF"_s, u"Empty"_s, u""_s},
        {u"YF"_s, u"配药"_s, u"全部"_s}, // a lone CR ends a line too
        {u"MZPY"_s, u" ckbh_py "_s, u"2"_s},
        {u"YF"_s, u"Later"_s, u"in a second YF section"_s},
        {u"YF"_s, u"Orphan"_s, u"dflt"_s}, // a key before any section belongs to none
        {u"YF"_s, u"CKBH_PY"_s, u"dflt"_s},
        {u"NONE"_s, u"Print_MR"_s, u"dflt"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, u"dflt"_s), c.expected)
            << c.section.toStdString() << "/" << c.key.toStdString();
    EXPECT_TRUE(ini.SectionExists(u"MzPy"_s));
    EXPECT_FALSE(ini.SectionExists(u"OTHER"_s));
    EXPECT_EQ(TIniFile(Path(u"missing.ini"_s)).ReadString(u"YF"_s, u"Print_MR"_s, u"dflt"_s), u"dflt"_s);
}

TEST_F(IniFileTest, WriteReplacesTheKeyOrAddsItAndKeepsTheRest)
{
    Write(u"login.ini"_s, "; workstation\r\n[YF]\r\nLZCFSH_ZSXSDZ=N\r\nPrint_MR=P1\r\n\r\n[MZPY]\r\nCKBH_PY=2\r\n");
    const TIniFile ini(Path(u"login.ini"_s));

    ASSERT_TRUE(ini.WriteString(u"yf"_s, u"lzcfsh_zsxsdz"_s, u"Y"_s));
    ASSERT_TRUE(ini.WriteString(u"YF"_s, u"默认摆药条件"_s, u"全部"_s));
    ASSERT_TRUE(ini.WriteString(u"NEW"_s, u"K"_s, u"V"_s));

    EXPECT_EQ(ini.ReadString(u"YF"_s, u"LZCFSH_ZSXSDZ"_s, {}), u"Y"_s);
    EXPECT_EQ(ini.ReadString(u"YF"_s, u"默认摆药条件"_s, {}), u"全部"_s);
    EXPECT_EQ(ini.ReadString(u"YF"_s, u"Print_MR"_s, {}), u"P1"_s);
    EXPECT_EQ(ini.ReadString(u"MZPY"_s, u"CKBH_PY"_s, {}), u"2"_s);
    EXPECT_EQ(ini.ReadString(u"NEW"_s, u"K"_s, {}), u"V"_s);
    EXPECT_EQ(ini.ReadString(u"MZPY"_s, u"默认摆药条件"_s, u"none"_s), u"none"_s);

    QFile file(Path(u"login.ini"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
        QByteArray("; workstation\r\n[YF]\r\nlzcfsh_zsxsdz=Y\r\nPrint_MR=P1\r\n"
                   "\xe9\xbb\x98\xe8\xae\xa4\xe6\x91\x86\xe8\x8d\xaf\xe6\x9d\xa1\xe4\xbb\xb6="
                   "\xe5\x85\xa8\xe9\x83\xa8\r\n\r\n[MZPY]\r\nCKBH_PY=2\r\n[NEW]\r\nK=V\r\n"));
}

TEST_F(IniFileTest, WithinOneLoadTheFileIsReadOnceAndItsOwnWritesAreSeen)
{
    Write(u"Login.ini"_s, "[YF]\r\nPrint_MR=P1\r\n");
    const TIniFile ini(Path(u"Login.ini"_s));
    {
        const TIniFileCache load;
        EXPECT_EQ(ini.ReadString(u"YF"_s, u"Print_MR"_s, {}), u"P1"_s);

        // Another program changes the file: this load goes on with what it read first.
        Write(u"Login.ini"_s, "[YF]\r\nPrint_MR=P2\r\nPrint_HZCF=H2\r\n");
        EXPECT_EQ(ini.ReadString(u"YF"_s, u"Print_MR"_s, {}), u"P1"_s);
        EXPECT_EQ(ini.ReadString(u"YF"_s, u"Print_HZCF"_s, u"none"_s), u"none"_s);
        {
            const TIniFileCache nested; // the outer load decides
        }
        EXPECT_EQ(ini.ReadString(u"YF"_s, u"Print_MR"_s, {}), u"P1"_s);

        // A write of the load itself is seen at once (with the file as it is now on disk).
        ASSERT_TRUE(ini.WriteString(u"YF"_s, u"LZCFSH_SXSJSD"_s, u"30"_s));
        EXPECT_EQ(ini.ReadString(u"YF"_s, u"LZCFSH_SXSJSD"_s, {}), u"30"_s);
        EXPECT_EQ(ini.ReadString(u"YF"_s, u"Print_HZCF"_s, {}), u"H2"_s);
    }
    // The next load sees the file as it is.
    Write(u"Login.ini"_s, "[YF]\r\nPrint_MR=P3\r\n");
    EXPECT_EQ(ini.ReadString(u"YF"_s, u"Print_MR"_s, {}), u"P3"_s);
    const TIniFileCache nextLoad;
    EXPECT_EQ(ini.ReadString(u"YF"_s, u"Print_MR"_s, {}), u"P3"_s);
}

} // namespace
