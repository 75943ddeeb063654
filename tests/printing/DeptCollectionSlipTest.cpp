// The collection slip of a department collection by template: no template, a first print and a reprint.

#include "StoreDocFixture.h"

class DeptCollectionSlipTest : public StoreDocSuite
{
};

TEST_F(DeptCollectionSlipTest, TheTemplateEntryDecidesAndAReprintIsPreviewedWithItsMark)
{
    const struct
    {
        QString entry;
        bool reprint;
        QString expected; // "mode|system|template|mark", empty for nothing printed
    } cases[] {{u"N"_s, false, QString()}, {u"N"_s, true, QString()}, {u"31"_s, false, u"1|2|31| "_s},
        {u"31"_s, true, u"0|2|31|(补打)"_s}};
    for (const auto& c : cases) {
        templates.clear();
        StoreDocFlags[13] = c.entry;
        PrintDeptPrescriptionCollection(u" 1005 "_s, u" 101 "_s, u"x"_s, u"y"_s, u"z"_s, c.reprint);
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(templates.isEmpty()) << c.reprint;
            continue;
        }
        ASSERT_EQ(templates.size(), 1);
        const TemplateCall& call = templates.front();
        EXPECT_EQ(call.mode + u'|' + call.systemId + u'|' + QString::number(call.templateId) + u'|'
                + call.params.value(u"BDBZ00"_s).toString(),
            c.expected);
        EXPECT_EQ(call.params.value(u"LYDH00"_s).toString(), u"1005"_s);
        EXPECT_EQ(call.params.value(u"KDKS00"_s).toString(), u"101"_s);
        // Both statements run on the database with the values bound.
        for (const Sql& sql : {call.master, call.lines}) {
            Query q(sql, connection);
            for (auto it = call.params.cbegin(); it != call.params.cend(); ++it)
                if (q.SQLText().contains(u':' + it.key()))
                    q.ParamByName(it.key()).SetValue(it.value());
            q.Open();
            EXPECT_GE(q.FieldIndex(u"LYDH00"_s), 0);
        }
    }
}
