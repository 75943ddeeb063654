#include <QApplication>
#include <gtest/gtest.h>

// Every test program runs with a real (offscreen) application object, as the module does in the host.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    qputenv("YF_PROMPT_MODE", "none"); // a window nobody answers would hang the run
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
