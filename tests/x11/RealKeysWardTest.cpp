// The ward return reviews of the inpatient pharmacy 402 typed into by its pharmacist (1011) at speed.

#include "RealKeys.h"

namespace {

class RealKeysWard : public RealKeys
{
protected:
    void OpenWard(const QString& action, const QString& form, const QString& answers)
    {
        Open(action, form, answers, u"1011"_s, u"402"_s);
    }
    // The open return requests made from the lines, "source:state" in source order.
    QString Requests(const QString& sources) const
    {
        return db_->Scalar(
            u"select string_agg(CXPCID || ':' || YPZSL0 || ':' || QLZT00, ',' order by CXPCID)"
            " from YF_YZYPSQ where CXBZ00 = '-' and CXPCID = any(string_to_array(:S, ',')::numeric[])"_sql,
            {{u"S"_s, sources}});
    }
};

// 杨三's requests (his oral 9901 and his injection 9904, one each) wait in ward 302, 吴六's oral one in ward
// 301, the first ward of the list. The review opens on ward 301; Down chooses ward 302 and Alt+Q confirms
// its patient at once: each window confirms only the kinds it covers, and none of ward 301.
TEST_F(RealKeysWard, DownThenAltQInAReturnReviewConfirmsTheNextWardsPatientOfItsKind)
{
    const struct
    {
        QString action, form;
        QString requests; // source:quantity:state of 9901, 9904 and 吴六's 9905 afterwards
    } cases[] = {
        {u"ACT_YF_BQTYSQSH"_s, u"TfrmYF_BQTYSQSH"_s, u"9901:-1:5,9904:-1:5,9905:-2:0"_s},
        {u"ACT_YF_BQZJTYSH"_s, u"TfrmYF_BQZJTYSH"_s, u"9901:-1:0,9904:-1:5,9905:-2:0"_s},
        {u"ACT_YF_BQKFTYSH"_s, u"TfrmYF_BQKFTYSH"_s, u"9901:-1:5,9904:-1:0,9905:-2:0"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form.toStdString());
        NextCase();
        // No identity check: the keys alone decide.
        db_->Exec(u"insert into XT_XTCS00 (NAME00, VALUE0, BZ0000) values ('YF_SFXYLYRQR', 'N', '退药需领药人确认') "
                  "on conflict (NAME00) do update set VALUE0 = excluded.VALUE0;"
                  "update YF_YZYPSQ set BCCXSL = 1 where YPQLPC in (9901, 9904);"
                  "call SP_YF_BQTYSQKD(1011, 'ZY000001', 'RQ99000001', 402);"
                  "call SP_YF_BQTYSQKD(1011, 'ZY000001', 'RQ99000003', 402);"
                  "update YF_YZYPSQ set BQBMBH = 302 where CXBZ00 = '-' and CXPCID in (9901, 9904)"_sql);
        ASSERT_EQ(Requests(u"9901,9904,9905"_s), u"9901:-1:0,9904:-1:0,9905:-2:0"_s);
        OpenWard(c.action, c.form, u"ok,ok,ok"_s);
        Keys({u"Down"_s, u"alt+q"_s});
        EXPECT_TRUE(WaitShown(u"退药成功."_s)) << HostErrors();
        EXPECT_EQ(Requests(u"9901,9904,9905"_s), c.requests) << HostErrors();
    }
}

// The ward chooser the oral and injection actions open before their windows, taken from the keyboard: it opens on
// the first waiting ward (内科病区 301); Down moves to the next (外科病区 302, waiting for oral drugs only) and
// Enter accepts the ward shown. The window of that ward opens and the ward is taken for this workstation.
TEST_F(RealKeysWard, EnterInTheWardChooserOpensTheWardChosen)
{
    const struct
    {
        QString action;
        QStringList keys;
        QString title; // of the window opened
        QString states; // FYZT00 of wards 301 and 302 afterwards
    } cases[] = {
        {u"ACT_YF_BQKFFY"_s, {u"Down"_s, u"Return"_s}, u"病区口服发药.*--外科病区"_s, u"301:1,302:2"_s},
        {u"ACT_YF_BQZJFY"_s, {u"Return"_s}, u"病区针剂发药.*--内科病区"_s, u"301:2,302:1"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action.toStdString());
        NextCase();
        ASSERT_NO_FATAL_FAILURE(Launch(c.action, u"ok,ok,ok"_s, u"1011"_s, u"402"_s));
        const QString chooser = ShownWindow(u"选择病区"_s);
        ASSERT_FALSE(chooser.isEmpty()) << "the ward chooser did not open; " << HostErrors();
        Xdo({u"windowfocus"_s, u"--sync"_s, chooser});
        Keys(c.keys);
        EXPECT_FALSE(ShownWindow(c.title).isEmpty()) << "the ward's window did not open; " << HostErrors();
        EXPECT_EQ(db_->Scalar(u"select string_agg(BQBMBH || ':' || FYZT00, ',' order by BQBMBH) from BM_BQFYZT"
                              " where YFBMBH = 402"_sql),
            c.states)
            << HostErrors();
    }
}

// 杨三's slips listed on his inpatient number and Enter, the cursor on the first line's 冲销数量, typed at
// speed, then Alt+B. On his unit-dose sheet 88010001 (one line, 8801, 6 left, no quantity yet) "2" Down ends
// the cell on the last line (it stayed open, and "1" made it 21), so "1" is typed over it. With RQ99000001 his
// only slip (9901 with 12 left, 9902 with 3, quantities 0: a number editor, which Down used to step), Down
// takes "2" to the first line and "1" goes to the second.
TEST_F(RealKeysWard, QuantitiesTypedWithDownBecomeTheRequestOfTheirLines)
{
    const struct
    {
        const char* name;
        Sql setUp;
        QString lines, requests;
    } cases[] = {
        {"last line", u"select 1"_sql, u"8801"_s, u"8801:-1:0"_s},
        {"two lines",
            u"update YF_YZYPSQ set FYRQ00 = '20200101' where ZYH000 = 'ZY000001' and CKDH00 <> 'RQ99000001';"
            "update YF_YZYPSQ set FYRQ00 = to_char(sysdate(), 'yyyymmdd') where CKDH00 = 'RQ99000001'"_sql,
            u"9901,9902"_s, u"9901:-2:0,9902:-1:0"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NextCase();
        db_->Exec(c.setUp);
        Script(u"type UMEdtZYH ZY000001\nkey UMEdtZYH Enter\ncell DBGridEh2 1 BCCXSL\nwait 60000\n"_s);
        OpenWard(u"ACT_YF_ZYBRTY"_s, u"TfrmYF_ZYBRTY"_s, u"ok,ok,ok"_s);
        // The script's acts have listed the slips and put the cursor on the quantity before the keys.
        WaitForScript();
        Type(u"2"_s);
        Keys({u"Down"_s});
        Type(u"1"_s);
        Keys({u"alt+b"_s});
        EXPECT_TRUE(WaitShown(u"开单成功！"_s)) << HostErrors();
        EXPECT_EQ(Requests(c.lines), c.requests) << HostErrors();
    }
}

// Today's sheets of the pharmacy: 88010001 and 88010002 of ward 301 (the first of the tree), 88010003 moved to
// ward 302. The ward's initials typed into the ward edit and Enter choose ward 302 and list its sheet; Alt+P
// reprints it, and only it counts the reprint.
TEST_F(RealKeysWard, TheWardTypedAndEnterInTheRemakeWindowIsTheWardReprinted)
{
    db_->Exec(u"update YF_YPCKD0 set CKBMBH = 302 where CKDH00 = '88010003';"
              "update YF_YZYPSQ set BQBMBH = 302 where CKDH00 = '88010003'"_sql);
    Script(u"click IEdtBQ\nwait 60000\n"_s);
    OpenWard(u"ACT_YF_BYDCZ"_s, u"TfrmYF_BYDCZ"_s, u"ok,ok,ok"_s);
    WaitForScript();
    Type(u"wkbq"_s); // 外科病区
    Keys({u"Return"_s, u"alt+p"_s});
    const Sql counts = u"select string_agg(CKDH00 || ':' || nvl(DYCS00, 0), ',' order by CKDH00) from YF_YPCKD0"
                       " where CKDH00 in ('88010001', '88010002', '88010003')"_sql;
    EXPECT_EQ(WaitValue(counts, u"88010001:0,88010002:1,88010003:2"_s), u"88010001:0,88010002:1,88010003:2"_s)
        << HostErrors();
}

} // namespace
