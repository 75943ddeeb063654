#include "Database.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

// After every test, also those without the database suite's own check: no transaction may stay open on
// the module's connection. A leak fails the run and names the test.
class OpenTransactionCheck : public ::testing::EmptyTestEventListener
{
public:
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        Database* db = DefaultDatabase();
        if (db && db->Connected() && db->InTransaction()) {
            std::fprintf(stderr, "[  LEAK    ] %s.%s left a transaction open on the module's connection\n",
                test.test_suite_name(), test.name());
            leaked = true;
        }
    }
    bool leaked = false;
};

} // namespace

// Every test program runs with a real (offscreen) application object, as the module does in the host.
int main(int argc, char** argv)
{
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    qputenv("YF_PROMPT_MODE", "none"); // a window nobody answers would hang the run
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    auto* check = new OpenTransactionCheck;
    ::testing::UnitTest::GetInstance()->listeners().Append(check); // owned by gtest
    const int result = RUN_ALL_TESTS();
    return result != 0 ? result : check->leaked ? 1 : 0;
}
