// Input methods of lookup edits: which dictionary serves a field for the login department's kind, and
// how the dictionary's input method becomes the edit's lookup.

#include "LookupFixture.h"
#include "ModuleGlobalsSnapshot.h"
#include "uHisPubClass.h"

namespace {

// Checks how a field name leads to a configured lookup, using dictionary rows written into the
// test database. FindDictTable maps a field and the login department's kind to a dictionary,
// LoadInputMethod reads that dictionary's table, columns and filter, and ApplyTo copies them into
// the edit's QueryOption. Loading has to come before applying, and a load replaces what an earlier
// one left in the same object. The department kind is the global CurDeptKind, not an argument, so
// a test sets it before it asks.
class InputMethodTest : public LookupSuite
{
protected:
    static void SetUpTestSuite()
    {
        // This static method hides the one of the base class, so the base set-up has to be called
        // by name, and first, because testDb is used right after it. Of the rows below,
        // DICT_NOMETHOD gets no input method, and each DICT_BAD entry has one setting that must be
        // refused.
        LookupSuite::SetUpTestSuite();
        testDb->Exec(
            "insert into XT_ZDZDDZ (ZDM000, ZDBMC0, SYXT00, SFYX00) values "_sql
            "('KSBH00', 'DICT_ALL', null, '1'), ('KSBH00', 'DICT_LISTED', '2,3', '1'), "_sql
            "('YGBH00', 'DICT_OFF', null, '0'), ('YPNM00', 'DICT_FIXTURE', null, '1'), "_sql
            "('YPBM00', 'DICT_NOMETHOD', null, '1'); "_sql
            "insert into BM_SRF000 (SRFID0, ZDBMC0, SRZDB0, SRBM00, SRMC00, SRPYM0, SRWBM0, GLTJ00) values "_sql
            "(1, 'DICT_FIXTURE', 'LOOKUP_FIXTURE', 'BM0000', 'MC0000', 'PYM000', 'WBM000', 'XH0000 < 6'), "_sql
            "(2, 'DICT_BARE', 'LOOKUP_FIXTURE', 'BM0000', 'MC0000', null, null, null), "_sql
            "(3, 'DICT_BADTABLE', 'LOOKUP_FIXTURE; drop table LOOKUP_FIXTURE', 'BM0000', 'MC0000', null, null, null), "_sql
            "(4, 'DICT_BADFILTER', 'LOOKUP_FIXTURE', 'BM0000', 'MC0000', null, null, '1=1; delete from LOOKUP_FIXTURE'), "_sql
            "(5, 'DICT_BADCOLUMN', 'LOOKUP_FIXTURE', 'BM0000', 'MC0000', null, null, null), "_sql
            "(6, 'DICT_BADFIELD', 'LOOKUP_FIXTURE', 'BM0000 || MC0000', 'MC0000', null, null, null); "_sql
            "insert into BM_SRFMX0 (SRFID0, ZDM000, XXBT00, XXKD00, SFKJ00, XH0000) values "_sql
            "(1, 'MC0000', '名称', 120, '是', 2), (1, 'BM0000', '编码', 60, '是', 1), (1, 'PYM000', '拼音', 60, '否', 3), "_sql
            "(5, 'BM0000 from LOOKUP_FIXTURE --', '编码', 60, '是', 1)"_sql);
    }

    // As a member it is made anew with the fixture object of each test, before the test body
    // changes CurDeptKind.
    ModuleGlobalsSnapshot saved;
};

TEST_F(InputMethodTest, DictionaryTableFollowsTheDepartmentKind)
{
    // A listed entry matches whole kinds with blanks ignored: " 3 " is found in "2,3", while "23"
    // is not and falls back to the entry without a list.
    const struct
    {
        const char16_t* field;
        const char16_t* deptKind;
        const char16_t* table;
    } cases[] = {
        {u"KSBH00", u"2", u"DICT_LISTED"}, // a listed entry comes before the one for every kind
        {u"KSBH00", u" 3 ", u"DICT_LISTED"}, {u"KSBH00", u"23", u"DICT_ALL"}, // kind 23 is not kind 2 or 3
        {u"KSBH00", u"", u"DICT_ALL"}, {u"YGBH00", u"2", u""}, // not valid
        {u"ZZZZ00", u"2", u""}, // no entry
        {u"   ", u"2", u""}, {u"KSBH00' or '1'='1", u"2", u""}, // a name with a quote is a name
    };
    for (const auto& c : cases) {
        CurDeptKind = QString::fromUtf16(c.deptKind);
        TQueryOptionInfo info;
        // Starting from a leftover value shows that an unsuccessful search empties the result
        // instead of leaving it untouched.
        QString table = u"stale"_s;
        info.FindDictTable(QString::fromUtf16(c.field), table);
        EXPECT_EQ(table, QString::fromUtf16(c.table))
            << QString::fromUtf16(c.field).toStdString() << " kind " << CurDeptKind.toStdString();
        // The field name is remembered exactly as asked for, even if no dictionary was found.
        EXPECT_EQ(info.FieldName, QString::fromUtf16(c.field));
    }
}

TEST_F(InputMethodTest, InputMethodBecomesTheEditsLookup)
{
    TQueryOptionInfo info;
    info.LoadInputMethod(u"DICT_FIXTURE"_s);
    ASSERT_TRUE(info.HasInputMethod());
    info.ApplyTo(edit);

    const TQueryOption& o = edit->QueryOption;
    EXPECT_EQ(o.TableName, u"LOOKUP_FIXTURE"_s);
    EXPECT_EQ(QStringList({o.InputFieldBM, o.InputFieldMC, o.InputFieldPYM, o.InputFieldWBM}),
        QStringList({u"BM0000"_s, u"MC0000"_s, u"PYM000"_s, u"WBM000"_s}));
    // Three columns of four strings each make the list twelve long. They follow XH0000 and not the
    // order of insertion: MC0000 was inserted first with 2 and comes after BM0000 with 1.
    EXPECT_EQ(o.FieldNumber, 3);
    EXPECT_EQ(o.FieldList,
        QStringList({u"BM0000"_s, u"编码"_s, u"60"_s, u"是"_s, u"MC0000"_s, u"名称"_s, u"120"_s, u"是"_s, u"PYM000"_s,
            u"拼音"_s, u"60"_s, u"否"_s}));
    EXPECT_TRUE(prompter.Log().empty());

    // The configured lookup runs: its columns, and its filter keeps row 6 out.
    edit->EnterBh = true;
    edit->SetInputFieldIndex(TInputEditBDE::svBM);
    edit->SetPPFX(TInputEditBDE::pvXHPP);
    ASSERT_TRUE(edit->LocateByInput(u"310"_s));
    // Pinyin is configured as not shown but still comes back as a value, so hiding a column does
    // not shift the positions in ResultValues.
    EXPECT_EQ(edit->ResultValues, QStringList({u"310"_s, u"西咪替丁"_s, u"xmtd"_s}));
    // Row 909 exists, but its XH0000 is not below 6, so the configured filter hides it from the
    // direct lookup too.
    EXPECT_FALSE(edit->LocateByInput(u"909"_s));

    // A method without columns leaves the list without columns.
    info.LoadInputMethod(u"DICT_BARE"_s);
    info.ApplyTo(edit);
    EXPECT_EQ(edit->QueryOption.FieldNumber, 0);
    EXPECT_TRUE(edit->QueryOption.FieldList.isEmpty());
    EXPECT_TRUE(edit->QueryOption.InputFieldPYM.isEmpty());
    EXPECT_TRUE(edit->QueryOption.FilterStr.IsEmpty());
}

TEST_F(InputMethodTest, DictionaryWithoutInputMethodGivesNoLookupNotThePreviousOne)
{
    TQueryOptionInfo info;
    info.LoadInputMethod(u"DICT_FIXTURE"_s);
    info.ApplyTo(edit);
    ASSERT_EQ(edit->QueryOption.FieldNumber, 3);

    // The same info object and the same edit are used again on purpose, as anything left from
    // DICT_FIXTURE would show up in the checks.
    info.LoadInputMethod(u"DICT_NOMETHOD"_s);
    EXPECT_FALSE(info.HasInputMethod());
    EXPECT_TRUE(info.Fields.isEmpty());
    EXPECT_TRUE(info.SRZDB0.isEmpty());
    // Applying is still needed without an input method: it is what empties the edit's earlier
    // lookup.
    info.ApplyTo(edit);
    EXPECT_TRUE(edit->QueryOption.TableName.isEmpty());
    EXPECT_EQ(edit->QueryOption.FieldNumber, 0);
    EXPECT_TRUE(edit->QueryOption.FieldList.isEmpty());
    EXPECT_TRUE(edit->QueryOption.FilterStr.IsEmpty());
}

TEST_F(InputMethodTest, SettingThatIsNotANameOrOneConditionIsRefusedWhole)
{
    const char16_t* tables[] = {u"DICT_BADTABLE", u"DICT_BADFILTER", u"DICT_BADCOLUMN", u"DICT_BADFIELD"};
    for (const char16_t* table : tables) {
        SCOPED_TRACE(QString::fromUtf16(table).toStdString());
        prompter.Reset();
        // Each round starts from the fixture's own lookup with four columns, so a setting changed
        // in one round cannot hide a fault in the next.
        Configure(edit);
        TQueryOptionInfo info;
        info.LoadInputMethod(QString::fromUtf16(table));
        // Loading does not judge the settings; the refusal comes only when they are applied.
        ASSERT_TRUE(info.HasInputMethod());
        info.ApplyTo(edit);

        // One message per refused setting; the log was reset at the start of the round, so the
        // count covers this dictionary alone.
        ASSERT_EQ(prompter.Log().size(), 1u);
        EXPECT_EQ(prompter.Log()[0].request.text, u"配置TInputEditBDE控件时出错,请与系统管理员联系"_s);
        EXPECT_TRUE(prompter.Log()[0].request.detail.startsWith(u"错误信息："_s));
        // The edit keeps its lookup as it was.
        EXPECT_EQ(edit->QueryOption.TableName, u"LOOKUP_FIXTURE"_s);
        // The table name is the same in some of the refused settings, so the four columns are the
        // better sign that nothing was copied. ApplyTo may not leave a half-changed lookup, even
        // if only the last setting it checks is bad.
        EXPECT_EQ(edit->QueryOption.FieldNumber, 4);
        EXPECT_EQ(edit->QueryOption.InputFieldBM, u"BM0000"_s);
        EXPECT_TRUE(edit->QueryOption.FilterStr.IsEmpty());
    }
    // All six rows are still there, so neither the drop nor the delete hidden in the settings was
    // run.
    EXPECT_EQ(testDb->Scalar("select count(*) from LOOKUP_FIXTURE"_sql), u"6"_s);
}

} // namespace
