// Windows opened from the host's menu by keys, beside a page already open: each shows its activation hint.

#include "RealKeys.h"
#include "TestPaths.h"

#include <QHash>
#include <cstring>

namespace {

class RealKeysActivation : public RealKeys
{
protected:
    // The keys that open the action from the host's menu: Alt+J opens the first menu, Left goes round the menus
    // from the last (one a category, in the order of their first actions in the host's action table), Down along
    // the items. Going left the keys never pass the long first category, whose menu, too tall for the screen,
    // lies over the menu bar and lets the next key go by.
    static QStringList MenuKeys(const QString& action)
    {
        QFile table(yftest::SourceDir() + u"/host/actions.tsv"_s);
        if (!table.open(QIODevice::ReadOnly))
            return {};
        QStringList categories;
        QHash<QString, int> before; // items of each category before the action
        QString found;
        for (const QString& line : QString::fromUtf8(table.readAll()).split(u'\n')) {
            const QStringList f = line.split(u'\t');
            if (f.size() != 3)
                continue;
            if (!categories.contains(f[2]))
                categories << f[2];
            if (f[0] == action)
                found = f[2];
            else if (found.isEmpty())
                ++before[f[2]];
        }
        if (found.isEmpty())
            return {};
        QStringList keys {u"alt+j"_s};
        // The file menu comes first, then the categories.
        for (qsizetype i = categories.size(); i > categories.indexOf(found); --i)
            keys << u"Left"_s;
        for (int i = 0; i < before.value(found); ++i)
            keys << u"Down"_s;
        return keys << u"Return"_s;
    }

    // The hints sent since the form was announced; empty while it is not.
    QStringList HintsSince(const QString& form) const
    {
        QStringList hints;
        bool announced = false;
        for (const QString& line : HostRun::Lines(run_.CommandsLog())) {
            if (line.startsWith(u"NEWDLLCONTAINERFORM@"_s) && line.contains(u',' + form + u','))
                announced = true;
            else if (announced && line.startsWith(u"SHOWMODULEHINT@"_s))
                hints << line.sliced(qsizetype(std::strlen("SHOWMODULEHINT@")));
        }
        return hints;
    }
};

TEST_F(RealKeysActivation, AWindowOpenedFromTheMenuBesideAPageShowsItsActivationHint)
{
    const struct
    {
        const char* window;
        QString operatorNo, dept, first, firstForm, action, form, hint;
    } cases[] = {
        {"stock-out entry", u"1001"_s, u"401"_s, u"ACT_YF_RKDSR"_s, u"TfrmYF_YPRK"_s, u"ACT_YF_CKDSR"_s,
            u"TfrmYF_YPCKD"_s, u"  Ctrl+Del删除一行   Ins 插入一行"_s},
        {"inpatient narcotic dispensing", u"1011"_s, u"402"_s, u"ACT_YF_ZYCFFY"_s, u"TfrmYF_ZYCFFY"_s,
            u"ACT_YF_ZYDMCFFY"_s, u"TfrmYF_ZYDMCFFY"_s,
            u"请输入复核人，厂家、批号、空瓶信息  Alt+2,Alt+3可切换输入位置"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        NextCase();
        ASSERT_NO_FATAL_FAILURE(Open(c.first, c.firstForm, u"ok,ok,ok,ok"_s, c.operatorNo, c.dept));
        const QStringList keys = MenuKeys(c.action);
        ASSERT_FALSE(keys.isEmpty()) << "no menu item of " << c.action.toStdString();
        Keys(keys);
        const auto log = [&] { return HostRun::Lines(run_.CommandsLog()).join(u'\n').toStdString(); };
        ASSERT_TRUE(WaitFor([&] { return HintsSince(c.form).contains(c.hint); }, 20000)) << log();
        // A moment for an activation that would come twice.
        QThread::msleep(500);
        const QStringList hints = HintsSince(c.form);
        EXPECT_EQ(hints.count(c.hint), 1) << log();
        EXPECT_EQ(hints.last(), c.hint) << log();
    }
}

} // namespace
