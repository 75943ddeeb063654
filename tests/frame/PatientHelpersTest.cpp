// The patient record class functions: allergy texts and the resident identity number check.

#include "DbSuite.h"
#include "HostContextData.h"
#include "uDLLDM.h"
#include "uHisPubClass.h"
#include "uModuleGlobals.h"

using namespace Qt::StringLiterals;

namespace {

class PatientHelpersTest : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        DLLDM = new TDLLDM(connection);
        HostContext = host.Context();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the data module is deleted while the connection it was built on
        // still exists, because the tear-down of DbSuite runs last. Both globals are nulled so
        // that no later test finds a dead pointer.
        HostContext = nullptr;
        delete DLLDM;
        DLLDM = nullptr;
        DbSuite::TearDown();
    }
    HostContextData host;
};

TEST_F(PatientHelpersTest, AllergyHistoryHasOneLinePerKind)
{
    // The demo patient 50001 has two drug allergies and one food allergy.
    EXPECT_EQ(TgtBaseBM_BRXXB0::GetAllergyHistory(QString(), 50001),
        u"药物过敏史:青霉素，头孢类\r\n食物过敏史:海鲜\r\n其他过敏史:未发现"_s);
    EXPECT_EQ(TgtBaseBM_BRXXB0::GetAllergyHistory(QString(), 50002),
        u"药物过敏史:未发现\r\n食物过敏史:未发现\r\n其他过敏史:未发现"_s);
    EXPECT_EQ(TgtBaseBM_BRXXB0::GetAllergyText(u"9"_s, QString(), 50001), u"其他过敏史:未发现"_s);
}

TEST_F(PatientHelpersTest, NoPatientNoAllergyHistoryAndNoQuery)
{
    std::vector<QString> seen;
    // The observer writes into a local vector, so it has to be taken off before the test ends.
    connection->SetStatementObserver([&seen](const QString& sql) { seen.push_back(sql); });
    EXPECT_EQ(TgtBaseBM_BRXXB0::GetAllergyHistory(QString(), 0), QString());
    connection->SetStatementObserver(nullptr);
    EXPECT_TRUE(seen.empty());
}

struct IdCase
{
    QString number;
    QString eighteenOnly;
    bool valid;
    QString shown;
};

TEST_F(PatientHelpersTest, IdentityNumbersAreChecked)
{
    // The last digit is a check digit. For 11010119800515001 the weighted sum is 166, and 166 mod
    // 11 is 1, which calls for a 0; so the number ending in 0 passes and the one ending in 7 does
    // not. The 15-digit form passes unless the parameter is Y, and a blank number passes even
    // then.
    const QList<IdCase> cases {
        {u"  "_s, u"Y"_s, true, {}},
        {u"110101198005150010"_s, u"N"_s, true, {}},
        {u"110101198005150017"_s, u"N"_s, false, u"该号码为无效的身份证号码，请输入正确的身份证号！"_s},
        {u"110101800515001"_s, u"N"_s, true, {}},
        {u"110101800515001"_s, u"Y"_s, false, u"请输入18位的身份证号！"_s},
        {u"11010119800515001X' or '1'='1"_s, u"N"_s, false, u"该号码为无效的身份证号码，请输入正确的身份证号！"_s},
    };
    for (const IdCase& c : cases) {
        SCOPED_TRACE(c.number.toStdString() + " " + c.eighteenOnly.toStdString());
        prompter.Reset();
        host.SetSysParam(u"SF_JKDJSSFZHSFXZSBW"_s, c.eighteenOnly);
        HostContext = host.Context();
        EXPECT_EQ(TgtBaseBM_BRXXB0::CheckIDCardNo(c.number, true), c.valid);
        ASSERT_EQ(prompter.Log().size(), c.shown.isEmpty() ? 0u : 1u);
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(prompter.Log()[0].request.text, c.shown);
        }
        // With false the verdict is the same but no box is shown, so the log must keep the size it
        // had after the first call.
        EXPECT_EQ(TgtBaseBM_BRXXB0::CheckIDCardNo(c.number, false), c.valid);
        EXPECT_EQ(prompter.Log().size(), c.shown.isEmpty() ? 0u : 1u);
    }
}

} // namespace
