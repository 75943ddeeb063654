// GBK for the printer port and the files outside programs read.

#include "GbkText.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(GbkText, ConvertsAndMarksWhatGbkLacks)
{
    struct Case
    {
        QString text;
        QByteArray gbk;
    };
    const Case cases[] = {
        {u"卡号123"_s,
            QByteArray("\xbf\xa8\xba\xc5"
                       "123")},
        {u"药房 A-1"_s, QByteArray("\xd2\xa9\xb7\xbf A-1")},
        {u""_s, QByteArray()},
        {u"a😀b"_s, QByteArray("a?b")}, // a character outside GBK becomes one '?'
        {u"\u0628x"_s, QByteArray("?x")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToGbk(c.text), c.gbk) << c.text.toStdString();
}

} // namespace
