// The unit-dose dispensing window: the condition filter, the tree and list, the choice of lines, and the
// review, return, batch and drug-use actions on them.

#include "WardSuite.h"

#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "TreeView.h"
#include "UnitYF_BQZYBY.h"
#include "uHostParams.h"
#include "uUnitDose.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

// Qt's entry for a key read from the display: the control with the focus first, then the shortcuts.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(
    QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods, const QString& text, bool autorep, ushort count);

namespace {

// One open request line of pharmacy 402 in ward 301 (department 201).
struct Line
{
    // Stored as YPQLPC and again as YZMXID, so it is the number by which the tests find the line
    // in the list and in YF_YZYPSQ.
    int id;
    // Stored as YZID00 and again as TQDJH0, so lines given the same order also share their
    // extraction number. Reviews and fees go by this number, while a return or a batch change goes
    // by the line.
    int order;
    // The drug's name is made from this number, so 1001 reads 药1001 in the list and in messages.
    int drug = 1001;
    const char* kind = "0"; // CLBZ00
    const char* orderKind = "0"; // YZXZ00
    int oral = 1; // HZBZ00
    const char* date = "20310310"; // YYRQ00
    // A null pointer is bound as a null string, which leaves PSPC00 null; the batch tests read
    // that back as '-'.
    const char* batch = nullptr; // PSPC00
    const char* extracted = "20310310"; // SRRQ00
    const char* extractedAt = "09:00:00"; // SRSJ00
    // "1" is the normal open line. "0" makes the line one that select-all leaves out while
    // cxCB_YJZ is ticked, and the return test sets '2' to make a line dispensed.
    const char* state = "1"; // QLZT00
    // Written to both HJJE00 and ZFJE00, so the two totals under the list agree unless a test
    // changes one of them. The default is the price of 0.5 times the quantity of 3 that Stay
    // writes.
    double amount = 1.5;
};

// Fixture for the unit-dose window. A test writes its patient and request lines with Stay, sets
// the parameters the window reads, and only then opens it with OpenAll or OpenAtPatient.
// ChooseNode and ClickLine stand in for the user's clicks, Listed and NodeTexts read back what the
// window holds, and Of reads the database afterwards. The stay number also makes the patient's
// name and inpatient number: stay 97101 is 病人97101 with ZY97101. Tests use their own stay, order
// and line numbers so that their rows do not mix.
class UnitDoseTest : public WardSuite
{
protected:
    // A stay in bed bedNo of ward 301 with its lines.
    void Stay(int stay, const QString& bed, const QList<Line>& lines)
    {
        // The stay number is bound twice, as a number for the id columns and as text for the
        // concatenations. A stay that exists already is left alone, which lets a test call Stay a
        // second time to add lines to an open patient.
        testDb->Exec(u"insert into ZY_BRXXB0 (ZYID00, ZYH000, BRID00, XM0000, XB0000, CSRQ00, DQBQ00, DQKS00, RYCWH0, "
                     "RYZD00, BRZT00) values (:ZY, 'ZY' || :ZYT, :ZY, '病人' || :ZYT, '1', '19600102', 301, 201, :CH, "
                     "'肺炎', '2') on conflict do nothing"_sql,
            {{u"ZY"_s, stay}, {u"ZYT"_s, QString::number(stay)}, {u"CH"_s, bed}});
        // Its account, which a fee charged to the stay raises.
        testDb->Exec(
            u"insert into ZY_BRZHXX (ZYID00, BRID00) values (:ZY, :ZY) on conflict do nothing"_sql, {{u"ZY"_s, stay}});
        // An order is written before its line, and again for the next line of the same order,
        // where the conflict clause skips it. An order of three lines therefore ends as one
        // BQ_YPYZ00 row and three YF_YZYPSQ rows.
        for (const Line& l : lines) {
            // SFRQ00 starts as 20991231, the value the order keeps until a review stamps the day
            // on it. A review that is rolled back must leave this date, while an undone review
            // leaves null.
            testDb->Exec(u"insert into BQ_YPYZ00 (YZID00, ZYID00, BQBMBH, ZDMC00, SFRQ00) values (:YZ, :ZY, 301, "
                         "'肺炎', '20991231') on conflict do nothing"_sql,
                {{u"YZ"_s, l.order}, {u"ZY"_s, stay}});
            // Ward 301, department 201 and pharmacy 402 are fixed here, so a test that looks at
            // another pharmacy or ward does not meet these lines. SHRQ00 starts as 20991231 like
            // the order's date, and THBZ00 as '0', which a return turns to '4'.
            testDb->Exec(
                u"insert into YF_YZYPSQ (YPQLPC, ZYID00, ZYH000, BRXM00, CH0000, BQBMBH, DQKS00, YFBMBH, YZID00, "
                "YZMXID, TQDJH0, YYRQ00, CLBZ00, YZXZ00, YPNM00, YPMC00, LSDJ00, YPZSL0, QLDW00, HZBZ00, PSPC00, "
                "HJJE00, ZFJE00, QLZT00, CXBZ00, THBZ00, SHRQ00, SRRQ00, SRSJ00) values (:Q, :ZY, 'ZY' || :ZYT, "
                "'病人' || :ZYT, :CH, 301, 201, 402, :YZ, :Q, :YZ, :RQ, :CL, :XZ, :YP, '药' || :YPT, 0.5, 3, '粒', "
                ":HZ, :PC, :JE, :JE, :ZT, 'Z', '0', '20991231', :SR, :SJ)"_sql,
                {{u"Q"_s, l.id}, {u"ZY"_s, stay}, {u"ZYT"_s, QString::number(stay)}, {u"CH"_s, bed}, {u"YZ"_s, l.order},
                    {u"RQ"_s, QString::fromLatin1(l.date)}, {u"CL"_s, QString::fromLatin1(l.kind)},
                    {u"XZ"_s, QString::fromLatin1(l.orderKind)}, {u"YP"_s, l.drug}, {u"YPT"_s, QString::number(l.drug)},
                    {u"HZ"_s, l.oral}, {u"PC"_s, l.batch ? QString::fromLatin1(l.batch) : QString()},
                    {u"JE"_s, l.amount}, {u"ZT"_s, QString::fromLatin1(l.state)},
                    {u"SR"_s, QString::fromLatin1(l.extracted)}, {u"SJ"_s, QString::fromLatin1(l.extractedAt)}});
        }
    }
    // The request numbers of a query in record order, so a position in the result is also the
    // zero-based record number that ClickLine and the grid calls need.
    static QStringList Listed(Query* q)
    {
        QStringList lines;
        // Active is tested first, so a query that was never opened gives an empty list instead of
        // being read.
        for (int r = 0; q->Active() && r < q->RecordCount(); ++r)
            lines << q->AsStringAt(r, q->FieldIndex(u"YPQLPC"_s));
        return lines;
    }
    // The texts of the tree's nodes, with the root first; the tests rely on that place when they
    // compare the root's text.
    static QStringList NodeTexts(TfrmYF_BQZYBY* f)
    {
        QStringList texts;
        for (TTreeNode* n : f->cxtwBYD->Nodes())
            texts << n->Text();
        return texts;
    }
    // Chooses a node by its whole text and runs the click handler, which loads the list. A failed
    // assertion in here leaves only this helper, so the test goes on and its later checks fail as
    // well.
    static void ChooseNode(TfrmYF_BQZYBY* f, const QString& text)
    {
        TTreeNode* node = f->cxtwBYD->FindNode([&](TTreeNode* n) { return n->Text() == text; });
        ASSERT_TRUE(node) << text.toStdString();
        f->cxtwBYD->SetSelected(node);
        f->cxtwBYDClick();
    }
    // Clicks the list row of the request line.
    static void ClickLine(TfrmYF_BQZYBY* f, int line)
    {
        // A line that is not listed gives -1, which the next check stops before it reaches the
        // click handler. The click toggles: clicking a chosen line again takes it out of the
        // selection.
        const int record = int(Listed(f->QueryBYMX).indexOf(QString::number(line)));
        ASSERT_GE(record, 0) << line;
        f->cxGridDB_BYMXCellClick(record);
    }
    // The window under "<全部>" (the inpatient pharmacy starts with its packing set).
    TfrmYF_BQZYBY* OpenAll()
    {
        auto* f = Open<TfrmYF_BQZYBY>();
        // The set is chosen by its text, since its place in the box depends on the sets stored in
        // the database. Without this step the packing set would hide many of the lines the tests
        // write.
        f->cbbBYTJ->setCurrentIndex(f->cbbBYTJ->findText(u"<全部>"_s));
        return f;
    }
    // The patient's node in "按病人".
    TfrmYF_BQZYBY* OpenAtPatient(int stay, const QString& bed)
    {
        // The setting has to be there before the window opens, because it decides that the tree
        // starts by patient. The node's text is then bed, name and inpatient number: stay 97101 in
        // X71 reads "X71 病人97101 ZY97101".
        SysParam(u"YF_BQBYMRXX"_s, u"1"_s);
        auto* f = OpenAll();
        ChooseNode(f, bed + u" 病人"_s + QString::number(stay) + u" ZY"_s + QString::number(stay));
        return f;
    }
    // Reads one value for one id past the window, straight from the database. Several columns are
    // joined with '|' in the callers' SQL so that one comparison covers them together.
    QString Of(const Sql& sql, int id) const { return Value(sql, {{u"ID"_s, id}}); }
};

// The list's columns and the patient panel

TEST_F(UnitDoseTest, TheListShowsEachColumnUnderItsCaption)
{
    auto* f = Open<TfrmYF_BQZYBY>();
    // Caption and field are kept as pairs because 剂量 and 数量 each head two columns; a caption alone
    // would not tell which of them is meant. The order of the pairs is the order of the columns.
    const std::pair<const char16_t*, const char*> columns[] = {{u"检查", "JCBZ00"}, {u"申请科室", "SQKS00"},
        {u"长短", "YZXZMC"}, {u"床号", "CH0000"}, {u"姓名", "BRXM00"}, {u"是否代煎", "SFDJ00"}, {u"等级", "SFGW00"},
        {u"药品名称", "YPMC00"}, {u"规格", "YPGG00"}, {u"剂量", "CSL000"}, {u"剂量", "YPCSL0"}, {u"剂单", "JLDW00"},
        {u"频次用法", "YZNR01"}, {u"频次", "PCMC00"}, {u"数量", "YPZSL0"}, {u"数量", "YPZSL1"}, {u"单位", "QLDW00"},
        {u"错误等级", "TSYS00"}, {u"审方人", "SFRXM0"}, {u"用药时间", "YYRQ00"}, {u"用药天数", "YYTS00"},
        {u"批次", "PSPC00"}, {u"新批次", "NEWPC0"}, {u"提取时间", "SRRQSJ"}, {u"药品费用", "YPJE00"},
        {u"自付费用", "ZFJE00"}, {u"疗程", "YYLC00"}, {u"年龄", "NL0000"}, {u"开单医生", "YSXM00"},
        {u"双签理由", "SQLY00"}, {u"双签医生", "SQYSXM"}, {u"提取单号", "TQDJH0"}, {u"医嘱号", "YZID00"},
        {u"住院号", "ZYH000"}, {u"医嘱明细ID", "YZMXID"}, {u"病区名称", "BQMC00"}, {u"药品科目", "YPKM00"},
        {u"入科时间", "RKSJ00"}, {u"请领批次", "YPQLPC"}, {u"发药失败原因", "FYSBYY"}, {u"备注", "BZ0000"},
        {u"ZYID00", "ZYID00"}, {u"状态", "ZT0000"}, {u"审核结果", "SHBZ00"}, {u"皮试结果", "PSJG00"}};
    QStringList expected, shown;
    for (const auto& [caption, field] : columns)
        expected << QString::fromUtf16(caption) + u'=' + QString::fromLatin1(field);
    for (const TGridColumn* c : f->cxGridDB_BYMX->Columns())
        shown << c->Caption() + u'=' + c->FieldName();
    // Whole lists are compared, so a missing, added or moved column fails as well as a changed
    // caption.
    EXPECT_EQ(shown, expected);
    // The stay's column has no caption of its own (the grid shows its field); the second dose and quantity
    // columns stand in for the first ones only when chosen.
    for (const char16_t* field : {u"YPCSL0", u"YPZSL1", u"ZYID00"})
        EXPECT_FALSE(f->cxGridDB_BYMX->ColumnByField(QString::fromUtf16(field))->Visible());
    for (const char16_t* field : {u"CSL000", u"YPZSL0", u"SQLY00", u"SQYSXM", u"PSJG00", u"TSYS00", u"SHBZ00"})
        EXPECT_TRUE(f->cxGridDB_BYMX->ColumnByField(QString::fromUtf16(field))->Visible());
}

// The check mark of a line is a box, ticked for a reviewed line; the patient's admission reads as a date and time.
TEST_F(UnitDoseTest, TheCheckIsABoxAndTheAdmissionADateAndTime)
{
    // Two orders of one line each, so that a review date on the first line cannot reach the second
    // through a shared order.
    Stay(97104, u"X74"_s, {{.id = 971041, .order = 97104}, {.id = 971042, .order = 97105}});
    // The real review date replaces the 20991231 from Stay on one line only; the other keeps it
    // and must read as unchecked. The admission is stored as two texts, 20310305 and 10:20:30,
    // which the list joins to 2031-03-05 10:20:30.
    testDb->Exec(u"update ZY_BRXXB0 set RYRQ00 = '20310305', RYSJ00 = '10:20:30' where ZYID00 = 97104;"
                 "update YF_YZYPSQ set SHRQ00 = '20310309' where YPQLPC = 971041"_sql);
    auto* f = OpenAtPatient(97104, u"X74"_s);
    TDataGrid* grid = f->cxGridDB_BYMX;
    const int check = grid->ColumnIndexOfField(u"JCBZ00"_s);
    const int admission = grid->ColumnIndexOfField(u"RKSJ00"_s);
    for (const auto& [line, state] : {std::pair {u"971041"_s, Qt::Checked}, std::pair {u"971042"_s, Qt::Unchecked}}) {
        SCOPED_TRACE(line.toStdString());
        const int record = int(Listed(f->QueryBYMX).indexOf(line));
        ASSERT_GE(record, 0);
        // The model is addressed by grid row, not by record, so the record found in the query is
        // translated first.
        const int row = grid->RowOfRecord(record);
        const QModelIndex cell = grid->model()->index(row, check);
        // The text must be empty, otherwise the stored value would be drawn beside the box.
        EXPECT_EQ(cell.data(Qt::DisplayRole).toString(), QString());
        EXPECT_EQ(cell.data(Qt::CheckStateRole).toInt(), int(state));
        EXPECT_EQ(grid->model()->index(row, admission).data(Qt::DisplayRole).toString(), u"2031-03-05 10:20:30"_s);
    }
}

// The double signature and the skin test of the order, the error level and the own share of the line reach
// the list.
TEST_F(UnitDoseTest, ALineShowsItsOrdersDoubleSignatureAndSkinTest)
{
    // The amount of 4.5 fills the own share too, until the update below sets that to 1.2. A list
    // that showed the total in the own-share column would read 4.50 and fail.
    Stay(97101, u"X71"_s, {{.id = 971011, .order = 97101, .amount = 4.5}});
    // The second doctor is stored on the order by staff number only, so the name in the list has
    // to come from this staff row.
    testDb->Exec(u"insert into BM_YGBM00 (YGBH00, ZWXM00, BMBH00, XKH000, CZBZ00) values (97101, '钱双签', 201,"
                 " 'QSQ', 1)"_sql);
    // The double signature is written to the order, not to the request line, so the list can only
    // show it by joining the two.
    testDb->Exec(u"update BQ_YPYZ00 set SQLY00 = '超说明书用药', SQYSGH = 97101 where YZID00 = 97101"_sql);
    testDb->Exec(u"update YF_YZYPSQ set TSYS00 = 2, ZFJE00 = 1.2, SHBZ00 = '1', PSJG00 = '阴性'"
                 " where YPQLPC = 971011"_sql);
    auto* f = OpenAtPatient(97101, u"X71"_s);
    const int record = int(Listed(f->QueryBYMX).indexOf(u"971011"_s));
    ASSERT_GE(record, 0);
    QStringList shown;
    for (const char16_t* field : {u"SQLY00", u"SQYSXM", u"PSJG00", u"TSYS00", u"ZFJE00", u"SHBZ00"})
        shown << f->cxGridDB_BYMX->CellText(record, f->cxGridDB_BYMX->ColumnIndexOfField(QString::fromUtf16(field)));
    // The own share is formatted with two decimals, 1.2 becoming 1.20, and the review mark '1' is
    // put into words, while the error level stays a bare number.
    EXPECT_EQ(shown, (QStringList {u"超说明书用药"_s, u"钱双签"_s, u"阴性"_s, u"2"_s, u"1.20"_s, u"已审核"_s}));
}

// Whether a line is decocted and the warning the drug-use screening left on it reach the list; the popup item
// shows the warning in words.
TEST_F(UnitDoseTest, ALineShowsWhetherItIsDecoctedAndItsDrugUseWarning)
{
    Stay(97111, u"X81"_s,
        {{.id = 971111, .order = 97111, .drug = 1201}, {.id = 971112, .order = 97112, .drug = 1201},
            {.id = 971113, .order = 97113}});
    // A line reads as decocted when YPDLBH is '2' and ZYDJS0 is above zero: 971111 has '2' and 3,
    // 971112 has '2' and 0, and 971113 is left without either. Only the first also gets a warning
    // level.
    testDb->Exec(u"update YF_YZYPSQ set YPDLBH = '2', ZYDJS0 = 3, TSYS00 = 3 where YPQLPC = 971111;"
                 "update YF_YZYPSQ set YPDLBH = '2', ZYDJS0 = 0 where YPQLPC = 971112"_sql);
    auto* f = OpenAtPatient(97111, u"X81"_s);
    const struct
    {
        int line;
        QString decocted;
        // An empty list means that the popup item shows no message for the line.
        QStringList shown;
    } cases[] = {
        {971111, u"是"_s, {u"医嘱号【97111】的合理用药警示信息为【红色警示】"_s}},
        {971112, u"否"_s, {}},
        {971113, u"否"_s, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const int record = int(Listed(f->QueryBYMX).indexOf(QString::number(c.line)));
        ASSERT_GE(record, 0);
        EXPECT_EQ(f->cxGridDB_BYMX->CellText(record, f->cxGridDB_BYMX->ColumnIndexOfField(u"SFDJ00"_s)), c.decocted);
        // The popup item works on the query's current record. Record numbers count from one there
        // and from zero in the grid, hence the added one.
        f->QueryBYMX->SetRecNo(record + 1);
        prompter.Reset();
        f->menuHLYYClick();
        EXPECT_EQ(Shown(), c.shown);
    }
    // Each level the screening gives reads as the colour the review window paints it in.
    const std::pair<int, QString> levels[] = {{0, u"无警示"_s}, {1, u"蓝色警示"_s}, {2, u"黄色警示"_s},
        {3, u"红色警示"_s}, {4, u"黑色警示"_s}, {5, u"橙色警示"_s}};
    // These words are read from the view itself, without the window, so all six levels can be
    // checked on one line by changing TSYS00 in place.
    for (const auto& [level, words] : levels) {
        testDb->Exec(u"update YF_YZYPSQ set TSYS00 = :L where YPQLPC = 971111"_sql, {{u"L"_s, level}});
        EXPECT_EQ(Of(u"select CWTSXX from VW_YF_ZYBYXX where YPQLPC = :ID"_sql, 971111), words) << level;
    }
}

// Opens the panel once with the setting on and once with it off, for a patient who has both a drug
// and a food allergy on record.
TEST_F(UnitDoseTest, ThePanelShowsTheAllergiesWhenAsked)
{
    Stay(97102, u"X72"_s, {{.id = 971021, .order = 97102}});
    // GMLX00 separates the two kinds: the '0' row is shown under 药物过敏史 and the '1' row under
    // 食物过敏史.
    testDb->Exec(u"insert into BM_BRGMJL (BRID00, GMLX00, GMNR00, XH0000) values (97102, '0', '青霉素', 1),"
                 " (97102, '1', '海鲜', 1)"_sql);
    for (const auto& [setting, shown] : {std::pair {u"1"_s, true}, std::pair {u"0"_s, false}}) {
        SCOPED_TRACE(setting.toStdString());
        SysParam(u"YJ_SFXSYWGMSHFYWGMS"_s, setting);
        auto* f = OpenAtPatient(97102, u"X72"_s);
        const QString text = f->edtGMS->text();
        // Visibility is asked relative to the window, which gives the edit's own state whether or
        // not the window itself is on the screen.
        EXPECT_EQ(f->edtGMS->isVisibleTo(f), shown);
        EXPECT_EQ(text.contains(u"药物过敏史:青霉素"_s) && text.contains(u"食物过敏史:海鲜"_s), shown)
            << text.toStdString();
        EXPECT_EQ(f->edtGMS->toolTip(), text);
        // The window is closed in each round so that the next one opens afresh and picks up the
        // changed setting.
        f->CloseForm();
    }
}

// At the configured site the window opens on the wards without dispensing with its refresh running, and the
// panel names the doctor who ordered the clicked line instead of the doctor in charge.
TEST_F(UnitDoseTest, TheConfiguredSiteOpensOnTheOpenWardsAndNamesTheOrderingDoctor)
{
    Stay(97103, u"X73"_s, {{.id = 971031, .order = 97103}});
    // The two doctors are given different names, so the panel's text shows which of them was
    // taken: 王主治 is on the stay, while doctor 2002 is on the line.
    testDb->Exec(u"update ZY_BRXXB0 set SXYSXM = '王主治' where ZYID00 = 97103"_sql);
    testDb->Exec(u"update YF_YZYPSQ set YSGZH0 = 2002 where YPQLPC = 971031"_sql);
    // The name is read from the staff table rather than written out here, and must not be empty,
    // or a blank panel would pass for the right one.
    const QString ordering = Value(u"select ZWXM00 from BM_YGBM00 where YGBH00 = 2002"_sql);
    ASSERT_FALSE(ordering.isEmpty());
    SysParam(u"YF_ZYBYTSYYDM"_s, u"H09"_s);
    SysParam(u"YF_BQBYMRXX"_s, u"1"_s);
    const struct
    {
        const char* hospital;
        bool openWards;
        QString doctor;
    } cases[] = {{"H09", true, ordering}, {"H01", false, u"王主治"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hospital);
        // The site counts as configured when its hospital equals the H09 stored in the setting.
        // With H01 the same setting has no effect and the window opens by patient without its
        // timer.
        CurDeptHospitalId = QString::fromLatin1(c.hospital);
        auto* f = OpenAll();
        EXPECT_EQ(f->RadioBtnWBYBQ->isChecked(), c.openWards);
        EXPECT_EQ(f->RadioBtnBR->isChecked(), !c.openWards);
        EXPECT_EQ(f->cxCB_ZDSXJG->isChecked(), c.openWards);
        EXPECT_EQ(f->TimerZDSXJG->isActive(), c.openWards);
        // After the H09 opening the tree shows wards, so the mode is changed before the patient's
        // node can be found. With H01 the button is already down and the click merely builds the
        // tree again.
        f->RadioBtnBR->click();
        ChooseNode(f, u"X73 病人97103 ZY97103"_s);
        ClickLine(f, 971031);
        EXPECT_EQ(f->EditYS->text(), c.doctor);
        f->CloseForm();
    }
}

// The condition filter

TEST_F(UnitDoseTest, TheFilterListsTheLinesOfTheSetTheAllSettingAndTheDateItem)
{
    // 1101 is a packing drug of the "其他" set; 1003 is graded.
    testDb->Exec(u"update BM_YD0000 set BYFL00 = '1' where YPNM00 = 1101"_sql);
    Stay(61001, u"T01"_s,
        {{6100101, 61011, 1001, "0", "0", 1, "20310310", nullptr, "20310309", "08:00:00"},
            {6100102, 61012, 1002, "1", "0", 0, "20310311", nullptr, "20310309", "09:30:01"},
            {6100103, 61013, 1001, "1", "3", 1, "20310310"}, {6100104, 61014, 1001, "0", "0", 1, "20310309", "P1"},
            {6100105, 61015, 1003, "0", "0", 0, "20310310", nullptr, "20310309", "09:29:59"},
            {6100106, 61016, 1101, "0", "0", 1, "20310310"}, {6100107, 61017, 1001, "0", "0", 1, "20310310", "P2"}});
    struct Case
    {
        const char* setId;
        const char* setName;
        const char* all;
        TMedicationDate date;
        // The last digit of the expected lines: 1 stands for 6100101 and 7 for 6100107.
        QList<int> listed;
    };
    const Case cases[] = {
        {"0", "<全部>", "0", TMedicationDate::Any, {1, 2, 5, 6, 7}},
        {"0", "<全部>", "4", TMedicationDate::Any, {1, 2, 3, 5, 6, 7}},
        {"0", "<全部>", "1", TMedicationDate::Any, {1, 2, 6, 7}},
        {"0", "<全部>", "2", TMedicationDate::Any, {1, 2, 6, 7}},
        {"0", "<全部>", "0", TMedicationDate::Today, {1, 5, 6, 7}},
        {"0", "<全部>", "0", TMedicationDate::Tomorrow, {2}},
        // 24 hours before 09:30 on the 10th: 09:29:59 of the 9th is in, 09:30:01 out.
        {"0", "<全部>", "4", TMedicationDate::Over24Hours, {1, 5}},
        {"1", "长期口服", "0", TMedicationDate::Any, {1, 6, 7}},
        {"2", "出院带药", "0", TMedicationDate::Any, {3}},
        {"4", "全院临时医嘱", "4", TMedicationDate::Today, {3}},
        {"99", "其他", "0", TMedicationDate::Any, {6}},
    };
    // No window is opened here: the context, the filter and the node are filled by hand and go
    // straight to the function that builds the SQL.
    TUnitDoseContext context;
    context.PharmacyNo = 402;
    context.PharmacyKind = u"3"_s;
    // A patient's node: department name, department number, stay and level. Level "3" is the
    // patient, as in the tree, where the root is "1"; it narrows the list to stay 61001 so the
    // demo lines stay out.
    const TNodeBYDHInfo patient {u"内科"_s, u"201"_s, u"61001"_s, u"3"_s};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setName) + " " + c.all + " " + std::to_string(int(c.date)));
        TFilterChoice choice;
        choice.SetId = QString::fromLatin1(c.setId);
        choice.SetName = QString::fromUtf8(c.setName);
        choice.AllSetting = QString::fromLatin1(c.all);
        choice.PharmacyKind = u"3"_s;
        choice.LoginDeptName = u"住院药房"_s;
        choice.Date = c.date;
        QVariantMap params;
        // The call returns the SQL and fills params with the values it needs. Which names occur
        // depends on the filter, so the loop below binds whatever came back, and it has to do so
        // before Open.
        Query q(RequestListSql(context, TUnitDoseFilter(choice), patient, false, params));
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.ParamByName(it.key()).SetValue(it.value());
        q.Open();
        QStringList expected;
        for (int n : c.listed)
            expected << QString::number(6100100 + n);
        QStringList listed = Listed(&q);
        // Only membership is tested, not the order of the list. The numbers all have seven digits,
        // so sorting them as text gives the ascending order of the expected list.
        listed.sort();
        EXPECT_EQ(listed, expected);
    }
    // Takes drug 1101 out of the packing class again, so that it does not turn up in the 其他 set
    // for whatever runs after this test.
    testDb->Exec(u"update BM_YD0000 set BYFL00 = null where YPNM00 = 1101"_sql);
}

TEST_F(UnitDoseTest, SelfSuppliedLinesShowOnlyWithTheSettingAndBesideAnOpenLine)
{
    // The demo's own-drug line of 杨三 (6101) sits beside his open line 1 of the same extraction.
    TUnitDoseContext context;
    context.PharmacyNo = 402;
    context.PharmacyKind = u"3"_s;
    const TNodeBYDHInfo patient {u"内科"_s, u"201"_s, u"70001"_s, u"3"_s};
    TFilterChoice all;
    all.AllSetting = u"4"_s;
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        // The flag is read when the SQL is built, so it is set before RequestListSql in each
        // round.
        context.ShowSelfSupplied = shown;
        QVariantMap params;
        Query q(RequestListSql(context, TUnitDoseFilter(all), patient, false, params));
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.ParamByName(it.key()).SetValue(it.value());
        q.Open();
        EXPECT_EQ(Listed(&q).contains(u"6101"_s), shown);
        EXPECT_TRUE(Listed(&q).contains(u"1"_s));
        // Own-drug lines never count as a patient of the node.
        EXPECT_EQ(RequestListPatientCount(context, TUnitDoseFilter(all), patient, false), u"1"_s);
    }
}

// Settings, tree and list

TEST_F(UnitDoseTest, APharmacyWithoutOpenLinesShowsTheRootAndAnEmptyList)
{
    // The window takes its pharmacy from these globals when it opens, and the root of the tree
    // takes its text from the department's name.
    CurDeptNo = 401;
    CurDeptName = u"门诊药房"_s;
    PharmacyDeptNo = 401;
    auto* f = Open<TfrmYF_BQZYBY>();
    EXPECT_TRUE(f->RadioBtnWBYBQ->isChecked());
    EXPECT_EQ(NodeTexts(f), QStringList {u"门诊药房"_s});
    // Even without lines the root is the current node, so the code that reads CurrentNode has a
    // level to go by.
    EXPECT_EQ(f->CurrentNode.Level, u"1"_s);
    EXPECT_EQ(f->QueryBYMX->RecordCount(), 0);
    EXPECT_EQ(f->PatientCount(), u"0"_s);
    EXPECT_TRUE(Shown().isEmpty());
}

// The root stands for the whole pharmacy, and its list can be long. With N the node is chosen but
// the list stays empty; with Y it holds lines such as 7001.
TEST_F(UnitDoseTest, TheRootListsLinesOnlyWhenTheSettingAllowsIt)
{
    for (const auto& [setting, listed] : {std::pair {u"N"_s, false}, std::pair {u"Y"_s, true}}) {
        SCOPED_TRACE(setting.toStdString());
        SysParam(u"YF_ZYBYZYLYFSFSX"_s, setting);
        auto* f = OpenAll();
        ChooseNode(f, u"住院药房"_s);
        EXPECT_EQ(f->CurrentNode.Level, u"1"_s);
        EXPECT_EQ(Listed(f->QueryBYMX).contains(u"7001"_s), listed);
        // Checks the whole list besides the one line, so with N no other line may slip in either.
        EXPECT_EQ(f->QueryBYMX->RecordCount() > 0, listed);
        f->CloseForm();
    }
}

TEST_F(UnitDoseTest, TheWorkstationsDefaultSetIsChosenWhileItExists)
{
    // Without a default the inpatient pharmacy takes its packing set.
    for (const auto& [name, chosen] : {std::pair {u"长期口服"_s, u"长期口服"_s},
             std::pair {u"已删除的条件"_s, u"<全部>"_s}, std::pair {QString(), u"非配针剂[长期/临时]"_s}}) {
        SCOPED_TRACE(name.toStdString());
        // The file is cut to nothing and written again in each round, before the window opens and
        // reads it, so a name from the round before cannot linger.
        QFile ini(HostProgramFolder() + u"login.ini"_s);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write((u"[YF]\r\n默认摆药条件="_s + name + u"\r\n"_s).toUtf8());
        ini.close();
        auto* f = Open<TfrmYF_BQZYBY>();
        // A name that no longer exists falls back to <全部>, not to the packing set that is used
        // when no default is given.
        EXPECT_EQ(f->cbbBYTJ->currentText(), chosen);
        f->CloseForm();
    }
}

// "转包药" opens under a packing set of long-term orders, "转手工" under one of the other orders, both under
// "<全部>": a set is a packing set with its non-injection form, its delivery batch and its order kind.
TEST_F(UnitDoseTest, ThePackingButtonsOpenUnderTheirPackingSets)
{
    // Gives 长期口服 and 全院临时医嘱 the delivery batch that makes them packing sets. 出院带药 gets nothing, so
    // both buttons must stay off for it.
    testDb->Exec(u"insert into YF_BYTJMX (LSH000, BYTJID, ZB0000, GLID00, GLMC00, SFFZ00, TJID00, TJMC00, GXF000, "
                 "CJR000, SFYX00) select nextval('SQ_YF_BYTJMX_LSH000'), ID0000, 0, '14', '配送批次', 'N', null, null, "
                 "'并且', 1011, 'Y' from YF_BYTJ00 where MC0000 in ('长期口服', '全院临时医嘱')"_sql);
    testDb->Exec(u"insert into YF_BYTJMX (LSH000, BYTJID, ZB0000, GLID00, GLMC00, SFFZ00, TJID00, TJMC00, GXF000, "
                 "CJR000, SFYX00) select nextval('SQ_YF_BYTJMX_LSH000'), ID0000, 0, '04', '打印剂型', 'N', '1', "
                 "'非注射剂', '并且', 1011, 'Y' from YF_BYTJ00 where MC0000 = '全院临时医嘱'"_sql);
    const struct
    {
        // The set to choose, followed by the expected state of 转包药 and then of 转手工.
        QString set;
        bool toMachine, toManual;
    } cases[] = {
        {u"长期口服"_s, true, false},
        {u"全院临时医嘱"_s, false, true},
        {u"出院带药"_s, false, false},
        {u"<全部>"_s, true, true},
    };
    auto* f = Open<TfrmYF_BQZYBY>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set.toStdString());
        const int index = f->cbbBYTJ->findText(c.set);
        // A missing set gives -1, which would leave the box without a choice and test the wrong
        // thing.
        ASSERT_GE(index, 0);
        f->cbbBYTJ->setCurrentIndex(index);
        EXPECT_EQ(f->btnZBY->isEnabled(), c.toMachine);
        EXPECT_EQ(f->btnZSG->isEnabled(), c.toManual);
    }
    // "and" binds before "or" here: the delivery-batch rows go from whichever set has them, but
    // the 非注射剂 row goes only from 全院临时医嘱, so another set's own row of that name stays.
    testDb->Exec(
        u"delete from YF_BYTJMX where GLMC00 = '配送批次' and SFFZ00 = 'N' or TJMC00 = '非注射剂' and BYTJID = "
        "(select ID0000 from YF_BYTJ00 where MC0000 = '全院临时医嘱')"_sql);
}

// Goes through the four ways of building the tree in one window, then checks that a refresh keeps
// the chosen ward and that moving by key loads the list.
TEST_F(UnitDoseTest, EachModeButtonBuildsItsTreeAndChoosesItsNode)
{
    struct Case
    {
        // A pointer to the member, so the table can name a button before any window exists; it is
        // applied to the open window in the loop.
        QRadioButton* TfrmYF_BQZYBY::*button;
        QString root;
        // A node that must be somewhere in the tree, besides the one chosen by itself. With 外科病区
        // here and 内科病区 chosen, the case shows that more than one ward was built.
        QString contained;
        QString chosen;
    };
    const Case cases[] = {
        {&TfrmYF_BQZYBY::RadioBtnWBYBQ, u"住院药房"_s, u"外科病区"_s, u"内科病区"_s},
        {&TfrmYF_BQZYBY::RadioBtnBR, u"住院药房"_s, u"N01 杨三 ZY000001"_s, u"N01 杨三 ZY000001"_s},
        {&TfrmYF_BQZYBY::RadioBtnSSBQ, u"住院病区列表"_s, u"外科病区"_s, u"内科病区"_s},
        {&TfrmYF_BQZYBY::RadioBtnSSKS, u"住院科室列表"_s, u"内科"_s, u"内科"_s},
    };
    auto* f = OpenAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root.toStdString() + " " + c.chosen.toStdString());
        // A fresh choice, not the department remembered from the mode before.
        f->cxtwBYD->SetSelected(nullptr);
        (f->*c.button)->setChecked(true);
        // setChecked does not send the clicked signal, so the handler that builds the tree is
        // called by hand.
        f->ModeButtonClick();
        const QStringList nodes = NodeTexts(f);
        EXPECT_EQ(nodes.value(0), c.root);
        EXPECT_TRUE(nodes.contains(c.contained)) << nodes.join(u',').toStdString();
        // The test must stop here when no node is chosen, since the next line reads through the
        // pointer.
        ASSERT_TRUE(f->cxtwBYD->Selected());
        EXPECT_EQ(f->cxtwBYD->Selected()->Text(), c.chosen);
    }
    // Open lines of a patient list under his department by bed.
    f->cxtwBYD->SetSelected(nullptr);
    f->RadioBtnBR->setChecked(true);
    f->ModeButtonClick();
    // Stay 70001 is 杨三, the patient the table above expects to be chosen when nothing was
    // remembered.
    EXPECT_EQ(f->CurrentNode.StayId, u"70001"_s);
    EXPECT_EQ(f->CurrentNode.Level, u"3"_s);
    EXPECT_TRUE(NodeTexts(f).contains(u"N03 吴六 ZY000004"_s));

    // A refresh chooses the ward chosen before; moving in the tree by key loads the list too.
    f->RadioBtnWBYBQ->setChecked(true);
    f->ModeButtonClick();
    // Setting the node leaves the list as it was; it is the key release sent below that loads it,
    // as when the user moves with the arrow keys.
    f->cxtwBYD->SetSelected(f->cxtwBYD->FindNode([](TTreeNode* n) { return n->Text() == u"外科病区"_s; }));
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(f->cxtwBYD, &up);
    // 黄四's line, then 冯七's two.
    EXPECT_EQ(Listed(f->QueryBYMX), (QStringList {u"3"_s, u"6821"_s, u"6822"_s}));
    f->btnRefresh1->click();
    EXPECT_EQ(f->cxtwBYD->Selected()->Text(), u"外科病区"_s);
    EXPECT_EQ(f->CurrentNode.DeptNo, u"302"_s);
    // Three lines but two patients: the count goes by patient, so 冯七 counts once for his two
    // lines.
    EXPECT_EQ(f->PatientCount(), u"2"_s);
}

// Looks a patient up by a number typed into the box, once with a number that exists and once with
// a text that holds quotes.
TEST_F(UnitDoseTest, ATypedInpatientNumberIsLookedForAsItStands)
{
    auto* f = OpenAll();
    // The second text is compared as a plain value and equals no inpatient number, so the tree
    // keeps its root alone, the list is empty and no message comes up.
    for (const auto& [typed, found] : {std::pair {u"ZY000004"_s, true}, std::pair {u"ZY' or '1'='1"_s, false}}) {
        SCOPED_TRACE(typed.toStdString());
        prompter.Reset();
        f->cbbZYH->setCurrentText(typed);
        f->btnCX->click();
        EXPECT_TRUE(Shown().isEmpty());
        EXPECT_EQ(NodeTexts(f).contains(u"N03 吴六 ZY000004"_s), found) << NodeTexts(f).join(u',').toStdString();
        // Three nodes are the root, the patient's department and the patient himself.
        EXPECT_EQ(NodeTexts(f).size(), found ? 3 : 1);
        // Found: his node is chosen with his lines and panel.
        EXPECT_EQ(
            Listed(f->QueryBYMX), found ? (QStringList {u"7001"_s, u"7002"_s, u"8201"_s, u"8202"_s}) : QStringList());
        EXPECT_EQ(f->EditXM->text(), found ? u"吴六"_s : QString());
        EXPECT_EQ(f->EditCH->text(), found ? u"N03"_s : QString());
        if (found) {
            // The diagnosis edit answers a mouse release by showing its text in a message, so the
            // event is sent to it directly.
            QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                Qt::NoModifier);
            QCoreApplication::sendEvent(f->EditZZ, &click);
            EXPECT_EQ(Shown(), QStringList {u"肺炎"_s});
        }
    }
}

// Selection

TEST_F(UnitDoseTest, AClickChoosesTheOrdersLinesOfTheClickedDateOnly)
{
    // Two lines of order 61111 for the 10th cost 1.50 and 2.25, a third for the 11th costs 4, and
    // another order costs 1. Each wrong choice of lines therefore gives a total of its own, such
    // as 7.75 if the 11th came along.
    Stay(61101, u"T11"_s,
        {{6110101, 61111, 1001, "0", "0", 1, "20310310", nullptr, "20310310", "09:00:00", "1", 1.5},
            {6110102, 61111, 1002, "0", "0", 1, "20310310", nullptr, "20310310", "09:00:00", "1", 2.25},
            {6110103, 61111, 1001, "0", "0", 1, "20310311", nullptr, "20310310", "09:00:00", "1", 4},
            {6110104, 61112, 1001, "0", "0", 1, "20310310", nullptr, "20310310", "09:00:00", "1", 1}});
    auto* f = OpenAtPatient(61101, u"T11"_s);
    ClickLine(f, 6110101);
    EXPECT_EQ(f->Selection.Orders(), QStringList {u"61111"_s});
    EXPECT_EQ(f->Selection.Lines(), (QStringList {u"6110101"_s, u"6110102"_s}));
    EXPECT_EQ(f->lb_HJJE00->text(), u"药品费用:3.75"_s);
    EXPECT_EQ(f->lb_ZFJE00->text(), u"自付:3.75"_s);
    // Another date of the same order: the order leaves, the first date's lines stay.
    ClickLine(f, 6110103);
    // The order and line lists are kept apart, so the order list can be empty while two of its
    // lines are still chosen. Code that acts on the selection has to mind which of the two it
    // reads.
    EXPECT_TRUE(f->Selection.Orders().isEmpty());
    EXPECT_EQ(f->Selection.Lines(), (QStringList {u"6110101"_s, u"6110102"_s}));
    EXPECT_EQ(f->lb_HJJE00->text(), u"药品费用:3.75"_s);
    // The same date again: the order and its lines come and go together.
    ClickLine(f, 6110104);
    ClickLine(f, 6110104);
    EXPECT_EQ(f->Selection.Lines(), (QStringList {u"6110101"_s, u"6110102"_s}));
    EXPECT_EQ(f->lb_HJJE00->text(), u"药品费用:3.75"_s);
    EXPECT_EQ(f->EditXM->text(), u"病人61101"_s);
}

// The treatment record of the clicked patient, through the host's browser: the address carries the patient of the
// panel, and the button reads nothing the panel does not hold.
TEST_F(UnitDoseTest, TheTreatmentRecordOpensThePanelsPatientInTheHostsBrowser)
{
    Stay(61102, u"T12"_s, {{.id = 6110201, .order = 61121}});
    // The setting holds an address and a second part after the bar. Only the address may appear in
    // the command, followed by the patient, the operator and the department.
    SysParam(u"YJ_Medicalinfo"_s, u"http://127.0.0.1/pv|1"_s);
    auto* f = OpenAtPatient(61102, u"T12"_s);
    ClickLine(f, 6110201);
    prompter.Reset();
    QStringList commands;
    host.commandReceiver = [&commands](const QString& command) { commands << command; };
    // The host's context is taken again once the receiver is in place.
    HostContext = host.Context();
    f->btnZLJL->click();
    // The receiver refers to the local list of commands, so it is taken away before that list goes
    // out of scope.
    host.commandReceiver = nullptr;
    // Any message counts as a failure, and its text is put into the report to show why the browser
    // was not opened.
    for (const auto& shown : prompter.Log())
        ADD_FAILURE() << shown.request.text.toStdString();
    // The last command is the one that matters. With no command at all the index is -1, for which
    // value gives an empty string, so the comparison fails without reading outside the list.
    EXPECT_EQ(commands.value(commands.size() - 1),
        u"OPENCHROMEBROWSER@http://127.0.0.1/pv?patient_index_id=61102&patient_index_type=id&staff="_s + CurOperatorCode
            + u"&dept="_s + QString::number(CurDeptNo) + u"&sys=his"_s);
}

// Selected rows are drawn on blue ($00B98310: red 10, green 83, blue B9) with white text, over the site's
// stripes; unselected ones keep the stripes.
TEST_F(UnitDoseTest, SelectedRowsAreDrawnBlueWithWhiteText)
{
    Stay(61202, u"T22"_s,
        {{6120201, 61221, 1001, "0", "0", 1, "20310310", nullptr, "20310310", "09:00:00", "0", 1.5},
            {6120202, 61222, 1001, "0", "0", 1, "20310310", nullptr, "20310310", "09:00:00", "0", 2},
            {6120203, 61223, 1001, "0", "0", 1, "20310310", nullptr, "20310310", "09:00:00", "0", 2}});
    auto* f = OpenAtPatient(61202, u"T22"_s);
    QAbstractItemModel* model = f->cxGridDB_BYMX->model();
    ASSERT_EQ(model->rowCount(), 3);
    const int name = f->cxGridDB_BYMX->ColumnIndexOfField(u"YPMC00"_s);
    ASSERT_GE(name, 0);
    // Both helpers ask the model anew at each call, so they give the colours of the moment and not
    // those from before the click.
    const auto background = [&](int row) { return model->data(model->index(row, name), Qt::BackgroundRole); };
    const auto text = [&](int row) { return model->data(model->index(row, name), Qt::ForegroundRole); };
    // Kept from before the selection and compared once it is undone, so the test does not depend
    // on what colour the site's stripes have.
    const QVariant stripe = background(0);
    ASSERT_TRUE(stripe.isValid());

    f->btnXZ->click();
    ASSERT_EQ(f->Selection.Lines().size(), 3);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(background(row).value<QColor>(), QColor(0x10, 0x83, 0xB9));
        EXPECT_EQ(text(row).value<QColor>(), QColor(Qt::white));
    }

    f->btnXZ->click();
    EXPECT_EQ(background(0), stripe);
    EXPECT_NE(background(0).value<QColor>(), QColor(0x10, 0x83, 0xB9));
    // An unselected row gives no text colour of its own, which leaves the grid's default in force.
    EXPECT_FALSE(text(0).isValid());
}

// Both lines have state "0". With the box ticked select-all has nothing to take, and without it
// both are taken and written to the work list as well.
TEST_F(UnitDoseTest, SelectAllSkipsUnchargedLinesWhenAskedAndCanKeepTheLinesInAWorkList)
{
    Stay(61201, u"T21"_s,
        {{6120101, 61211, 1001, "0", "0", 1, "20310310", nullptr, "20310310", "09:00:00", "0", 1.5},
            {6120102, 61212, 1001, "0", "0", 1, "20310310", nullptr, "20310310", "09:00:00", "0", 2}});
    auto* f = OpenAtPatient(61201, u"T21"_s);
    f->cxCB_YJZ->setChecked(true);
    f->btnXZ->click();
    // The caption changes even though nothing could be chosen: it follows the click, not the
    // selection, and a second click turns it back.
    EXPECT_EQ(f->btnXZ->text(), u"全不选(&N)"_s);
    EXPECT_TRUE(f->Selection.IsEmpty());
    EXPECT_EQ(f->lb_HJJE00->text(), u"药品费用:0.00"_s);
    f->btnXZ->click();
    EXPECT_EQ(f->btnXZ->text(), u"全选(&A)"_s);

    // Set while the window is open and still effective at the next select-all, so this setting is
    // not one that is fixed when the window opens.
    SysParam(u"YF_QXSFLSBCLFS"_s, u"Y"_s);
    f->cxCB_YJZ->setChecked(false);
    f->btnXZ->click();
    EXPECT_EQ(f->Selection.Lines(), (QStringList {u"6120101"_s, u"6120102"_s}));
    EXPECT_EQ(f->lb_HJJE00->text(), u"药品费用:3.50"_s);
    EXPECT_EQ(f->SelectionStoredInWorkList, u"1"_s);
    EXPECT_EQ(f->WorkListCondition, u"<全部>"_s);
    ASSERT_FALSE(f->WorkListId.isEmpty());
    // Committed: another workstation sees the list.
    auto other = testDb->Connect();
    // Read over a second connection, which sees only what was committed. The order inside the
    // aggregate makes the joined text the same on each run.
    Query q(
        u"select string_agg(YPQLPC::text, ',' order by YPQLPC) from TMP_YPQLPC where ID0000 = :ID"_sql, other.get());
    q.ParamByName(u"ID"_s).SetAsString(f->WorkListId);
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), u"6120101,6120102"_s);
}

// 全选(&A) and 全不选(&N) answer their keys wherever the focus is in the window: in the tree, where the window puts it
// when it opens, in the edits at the top (the lookup of the preparer shown), in the list. The keys go as a key read
// from the display goes, Alt down, the letter down, then the two let go in either order: the control with the focus
// may take the letter first, then the window's shortcuts; the releases go to the control with the focus (the
// letter's without Alt when Alt went up first).
TEST_F(UnitDoseTest, AltAAndAltNSelectAndUnselectWhereverTheFocusIs)
{
    Stay(62001, u"T01"_s,
        {{6200101, 62011, 1001, "0", "0", 1, "20310310", nullptr, "20310310", "09:00:00", "1", 1.5},
            {6200102, 62012, 1001, "0", "0", 1, "20310310", nullptr, "20310310", "09:00:00", "1", 2}});
    // Makes the preparer's lookup visible; a hidden control could not take the focus in the loop
    // below.
    SysParam(u"YF_MZYFBQFYTJRQR"_s, u"Y|402"_s);
    auto* f = OpenAtPatient(62001, u"T01"_s);
    // A control reports having the focus only inside the active window, so the window is made
    // active first.
    QApplication::setActiveWindow(f);
    // The receiver is looked up at each event, because a key may move the focus before the next
    // one is sent.
    const auto send = [](QEvent::Type type, int key, Qt::KeyboardModifiers held, const QString& text = {}) {
        QKeyEvent event(type, key, held, text);
        QApplication::sendEvent(QApplication::focusWidget(), &event);
    };
    bool altFirst = false;
    const auto altKey = [&](int key, const QString& text) {
        send(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        // True means that a shortcut took the key. Only when none did does the letter go on to the
        // focused control as an ordinary key press, as Qt does it for a real key.
        if (!qt_sendShortcutOverrideEvent(QApplication::focusWidget(), 0, key, Qt::AltModifier, text, false, 1))
            send(QEvent::KeyPress, key, Qt::AltModifier, text);
        if (altFirst) {
            send(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
            send(QEvent::KeyRelease, key, Qt::NoModifier, text);
        } else {
            send(QEvent::KeyRelease, key, Qt::AltModifier, text);
            send(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
        }
    };
    for (const bool order : {false, true})
        for (QWidget* control : std::initializer_list<QWidget*> {
                 f->cxtwBYD, f->EditKH, f->EditXM, f->cbbBYTJ, f->cbbZYH, f->IEdt_tjr, f->cxGridDB_BYMX}) {
            altFirst = order;
            SCOPED_TRACE(
                (order ? "Alt let go first, " : "the letter let go first, ") + control->objectName().toStdString());
            // The focus is set again for each control and verified, since otherwise the keys would
            // go to the control before it and the round would prove nothing.
            control->setFocus();
            ASSERT_TRUE(control->hasFocus());
            altKey(Qt::Key_A, u"a"_s);
            EXPECT_EQ(f->btnXZ->text(), u"全不选(&N)"_s);
            // Alt+A must choose exactly both lines. Had the shortcut and the control each acted on
            // the key, the button would have been pressed twice and the selection would be empty
            // again.
            EXPECT_EQ(f->Selection.Lines(), (QStringList {u"6200101"_s, u"6200102"_s}));
            EXPECT_EQ(f->lb_HJJE00->text(), u"药品费用:3.50"_s);
            altKey(Qt::Key_N, u"n"_s);
            EXPECT_EQ(f->btnXZ->text(), u"全选(&A)"_s);
            EXPECT_TRUE(f->Selection.IsEmpty());
            EXPECT_EQ(f->lb_HJJE00->text(), u"药品费用:0.00"_s);
        }
}

// Also covers the interval's edit, which accepts whole seconds only and keeps the old interval
// otherwise.
TEST_F(UnitDoseTest, TheTimerRefreshesOnlyWhileNothingIsChosen)
{
    Stay(61301, u"T31"_s, {{6130101, 61311}});
    auto* f = OpenAtPatient(61301, u"T31"_s);
    f->cxCB_ZDSXJG->click();
    EXPECT_TRUE(f->TimerZDSXJG->isActive());
    EXPECT_EQ(f->TimerZDSXJG->interval(), 60000);
    ClickLine(f, 6130101);
    // Adds a second line behind the open window; the stay itself exists and is skipped. Whether
    // this line shows up tells whether the timer's handler reloaded the list.
    Stay(61301, u"T31"_s, {{6130102, 61312}});
    // The handler is called directly, so the test does not wait out the minute.
    f->TimerZDSXJGTimer();
    EXPECT_EQ(Listed(f->QueryBYMX), QStringList {u"6130101"_s});
    EXPECT_FALSE(f->Selection.IsEmpty());
    // The second click empties the selection, after which the same handler reloads the list.
    ClickLine(f, 6130101);
    f->TimerZDSXJGTimer();
    EXPECT_TRUE(Listed(f->QueryBYMX).contains(u"6130102"_s));

    // Seconds that are no whole number: the message, and the timer as it was.
    for (const QString& typed : {u"abc"_s, u"1.5"_s}) {
        prompter.Reset();
        f->EditZDSXJG->setText(typed);
        f->EditZDSXJGExit();
        ASSERT_EQ(Shown().size(), 1);
        EXPECT_TRUE(Shown().value(0).contains(u"刷新间隔秒数"_s));
        EXPECT_TRUE(Shown().value(0).contains(typed));
        EXPECT_TRUE(f->TimerZDSXJG->isActive());
        EXPECT_EQ(f->TimerZDSXJG->interval(), 60000);
    }
    prompter.Reset();
    f->EditZDSXJG->setText(u"15"_s);
    f->EditZDSXJGExit();
    // The edit is in seconds and the timer in milliseconds: 15 becomes 15000.
    EXPECT_EQ(f->TimerZDSXJG->interval(), 15000);
    f->cxCB_ZDSXJG->click();
    EXPECT_FALSE(f->TimerZDSXJG->isActive());
}

// Review, return, batch change, drug-use check

TEST_F(UnitDoseTest, AReviewStampsOrdersAndLinesAndChargesTheFeeOncePerOrder)
{
    // Order 61411 has two lines and 61412 one, so a fee charged per line would give three rows
    // instead of two.
    Stay(61401, u"T41"_s, {{6140101, 61411}, {6140102, 61412}, {6140103, 61411}});
    auto* f = OpenAtPatient(61401, u"T41"_s);
    f->btnCFJC->click();
    EXPECT_EQ(Shown(), QStringList {u"您未选择摆药单据!"_s});

    // The second round reviews the same orders again. The fee count after the loop must still be
    // one per order.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        prompter.Reset();
        ClickLine(f, 6140101);
        ClickLine(f, 6140102);
        // Asked again on reviewed orders: the caption is the window's state.
        f->btnCFJC->setText(u"审方(&C)"_s);
        // Answers are queued before the click, because the question is asked and answered while
        // the click is being handled.
        prompter.PushButton(PromptButton::Yes);
        f->btnCFJC->click();
        EXPECT_EQ(Shown(), QStringList {u"在选中的所有摆药单据,是否对未检查的记录进行【审方】?"_s});
        EXPECT_TRUE(f->Selection.IsEmpty());
    }
    // Committed: seen from the fixture's connection.
    EXPECT_EQ(Of(u"select SFR000||'|'||SFRQ00||'|'||SFSJ00 from BQ_YPYZ00 where YZID00 = :ID"_sql, 61411),
        u"1011|20310310|09:30:00"_s);
    EXPECT_EQ(Of(u"select SHR000||'|'||SHRQ00||'|'||SHSJ00 from YF_YZYPSQ where YPQLPC = :ID"_sql, 6140102),
        u"1011|20310310|09:30:00"_s);
    // Two rows of the fee for the stay's two orders, 3.00 in sum, after two reviews.
    EXPECT_EQ(Of(u"select count(*)||'|'||sum(HJJE00)||'|'||max(XMMC00) from ZY_FYMX00 where ZYID00 = :ID"_sql, 61401),
        u"2|3.00|住院药事服务费"_s);

    // Undo leaves a line of the order already on a sheet reviewed.
    testDb->Exec(u"update YF_YZYPSQ set CKDH00 = 'BY1', FYRQ00 = '20310310' where YPQLPC = 6140103"_sql);
    prompter.Reset();
    ClickLine(f, 6140101);
    // Clicking a reviewed line turns the button into the undo, so the same button works both ways
    // according to its caption.
    EXPECT_EQ(f->btnCFJC->text(), u"取消审方(&C)"_s);
    prompter.PushButton(PromptButton::Yes);
    f->btnCFJC->click();
    EXPECT_EQ(Shown(), QStringList {u"在选中的所有摆药单据,是否对已检查的记录进行【取消审方】?"_s});
    EXPECT_EQ(Of(u"select nvl(SFRQ00, '-') from BQ_YPYZ00 where YZID00 = :ID"_sql, 61411), u"-"_s);
    // The undone line has no review date, read as '-', and its mark is back to 0.
    EXPECT_EQ(Of(u"select nvl(SHRQ00, '-')||SHBZ00 from YF_YZYPSQ where YPQLPC = :ID"_sql, 6140101), u"-0"_s);
    EXPECT_EQ(Of(u"select SHRQ00 from YF_YZYPSQ where YPQLPC = :ID"_sql, 6140103), u"20310310"_s);
    // Order 61412 was not clicked this time and keeps its review.
    EXPECT_EQ(Of(u"select SHRQ00 from YF_YZYPSQ where YPQLPC = :ID"_sql, 6140102), u"20310310"_s);
}

TEST_F(UnitDoseTest, ARefusedFeeShowsItsReasonAndLeavesNothingOfTheReview)
{
    Stay(61501, u"T51"_s, {{6150101, 61511}});
    auto* f = OpenAtPatient(61501, u"T51"_s);
    ClickLine(f, 6150101);
    // Discharged while the list was open.
    testDb->Exec(u"update ZY_BRXXB0 set BRZT00 = '4' where ZYID00 = 61501"_sql);
    prompter.PushButton(PromptButton::Yes);
    f->btnCFJC->click();
    // First the question, then the reason for the refusal.
    ASSERT_EQ(Shown().size(), 2);
    EXPECT_EQ(Shown().value(1), u"病人ZY61501不在院,不能收取药事服务费，审方已撤销!"_s);
    auto other = testDb->Connect();
    // Read over another connection, so this is the committed state: order and line still carry the
    // 20991231 from Stay, and no fee row exists. Stamps and fee stand or fall together.
    Query q(u"select nvl(o.SFRQ00, '-')||'|'||l.SHRQ00||'|'||(select count(*) from ZY_FYMX00 where ZYID00 = 61501) "
            "from BQ_YPYZ00 o join YF_YZYPSQ l on l.YZID00 = o.YZID00 where l.YPQLPC = 6150101"_sql,
        other.get());
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), u"20991231|20991231|0"_s);
    testDb->Exec(u"update ZY_BRXXB0 set BRZT00 = '2' where ZYID00 = 61501"_sql);
}

TEST_F(UnitDoseTest, ReviewWithMarkingMarksTheChosenLinesReviewedBefore)
{
    // Pharmacy first, then the switch. It shows the extra button that reviews and marks in one
    // step.
    SysParam(u"YF_ZYBYSFXYSFZBY"_s, u"402|Y"_s);
    Stay(61601, u"T61"_s, {{6160101, 61611}, {6160102, 61611}});
    // One of the order's two lines was reviewed earlier by 1003 without the mark. The action must
    // treat it and the open line alike.
    testDb->Exec(u"update YF_YZYPSQ set SHR000 = 1003, SHRQ00 = '20310301', SHSJ00 = '08:00:00', SHBZ00 = '0' "
                 "where YPQLPC = 6160101"_sql);
    auto* f = OpenAtPatient(61601, u"T61"_s);
    EXPECT_TRUE(f->btnSFBBS->isVisible());
    EXPECT_EQ(f->btnCFJC->text(), u"取消审方(&C)"_s);
    ClickLine(f, 6160101);
    f->btnSFBBS->click();
    EXPECT_TRUE(Shown().isEmpty());
    // Both lines end with operator 1011, the present time and mark 1, so the earlier reviewer is
    // overwritten on the first one.
    for (int line : {6160101, 6160102})
        EXPECT_EQ(
            Of(u"select SHR000||'|'||SHRQ00||'|'||SHSJ00||'|'||SHBZ00 from YF_YZYPSQ where YPQLPC = :ID"_sql, line),
            u"1011|20310310|09:30:00|1"_s);
    // One order of two lines gives one fee.
    EXPECT_EQ(Of(u"select count(*) from ZY_FYMX00 where ZYID00 = :ID"_sql, 61601), u"1"_s);
}

TEST_F(UnitDoseTest, ReturningLinesNeedsAReasonAndTakesThemOffTheList)
{
    Stay(61701, u"T71"_s, {{6170101, 61711}, {6170102, 61712}});
    auto* f = OpenAtPatient(61701, u"T71"_s);
    ClickLine(f, 6170101);
    // Spaces alone do not count as a reason.
    prompter.PushText(u"  "_s);
    f->btnTH->click();
    // The first entry is the request for the reason itself, so the reply to it is at index 1.
    EXPECT_EQ(Shown().value(1), u"请先输入或选择退回原因！"_s);
    EXPECT_EQ(Of(u"select THBZ00 from YF_YZYPSQ where YPQLPC = :ID"_sql, 6170101), u"0"_s);

    prompter.Reset();
    prompter.PushText(u"剂量有误"_s);
    prompter.PushButton(PromptButton::Yes);
    f->btnTH->click();
    EXPECT_EQ(Shown().value(1), u"是否对选中的摆药单据,进行【退回】病区操作?"_s);
    // The returned line gets THBZ00 4 and keeps the typed reason in TYYY00.
    EXPECT_EQ(Of(u"select THBZ00||'|'||TYYY00 from YF_YZYPSQ where YPQLPC = :ID"_sql, 6170101), u"4|剂量有误"_s);
    EXPECT_EQ(Listed(f->QueryBYMX), QStringList {u"6170102"_s});
    EXPECT_TRUE(f->Selection.IsEmpty());

    // A line dispensed meanwhile refuses the return; nothing is written.
    ClickLine(f, 6170102);
    // The window still shows the line as open, so the refusal has to come from the database's
    // state when the return is written.
    testDb->Exec(u"update YF_YZYPSQ set QLZT00 = '2', CKDH00 = 'BY2' where YPQLPC = 6170102"_sql);
    prompter.Reset();
    prompter.PushText(u"剂量有误"_s);
    prompter.PushButton(PromptButton::Yes);
    f->btnTH->click();
    // The request for the reason, the question and the refusal, in that order.
    ASSERT_EQ(Shown().size(), 3);
    EXPECT_EQ(Shown().value(2), u"药品药1001已摆药或已退回,不能退回病区!"_s);
    EXPECT_EQ(Of(u"select THBZ00 from YF_YZYPSQ where YPQLPC = :ID"_sql, 6170102), u"0"_s);
}

// The reasons of the site's list are offered one an entry, not as one text of them all.
TEST_F(UnitDoseTest, TheReturnOffersEachReasonOfTheListAsAnEntry)
{
    const QString reasons = ReviewReturnReasons;
    ReviewReturnReasons = u"剂量有误|用法不符"_s;
    Stay(61751, u"T75"_s, {{6175101, 61751}});
    auto* f = OpenAtPatient(61751, u"T75"_s);
    ClickLine(f, 6175101);
    prompter.PushText(u"用法不符"_s);
    prompter.PushButton(PromptButton::Yes);
    f->btnTH->click();
    // Restored ahead of the first fatal check, which would otherwise leave the test with the
    // changed reasons still in the global.
    ReviewReturnReasons = reasons;
    ASSERT_FALSE(prompter.Log().empty());
    EXPECT_EQ(prompter.Log().front().request.choices, (QStringList {u"剂量有误"_s, u"用法不符"_s}));
    EXPECT_EQ(Of(u"select THBZ00||'|'||TYYY00 from YF_YZYPSQ where YPQLPC = :ID"_sql, 6175101), u"4|用法不符"_s);
}

// The treatment record is asked for the patient of the panel, also before the site set its address.
TEST_F(UnitDoseTest, TheTreatmentRecordOfThePanelsPatientSaysWhenItIsNotSetUp)
{
    Stay(61761, u"T76"_s, {{6176101, 61761}});
    auto* f = OpenAtPatient(61761, u"T76"_s);
    // The panel must hold a patient, or the message below could come from a missing patient
    // instead of the missing address.
    ASSERT_TRUE(f->QueryBRXX->Active() && !f->QueryBRXX->IsEmpty());
    f->btnZLJL->click();
    EXPECT_EQ(Shown(), QStringList {u"诊疗记录信息未配置正确"_s});
}

TEST_F(UnitDoseTest, ABatchChangeSavesTheTypedBatchesAtOnce)
{
    // One line starts with batch P1 and two with none, which covers replacing a batch, giving a
    // first one and leaving a line alone.
    Stay(61801, u"T81"_s, {{6180101, 61811, 1001, "0", "0", 1, "20310310", "P1"}, {6180102, 61812}, {6180103, 61813}});
    auto* f = OpenAtPatient(61801, u"T81"_s);
    // Nothing typed: nothing saved, still the message.
    f->btnPCXG->click();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});

    // Types a new batch as the user would: go to the record, counted from one, edit NEWPC0 and
    // post. This changes only the window's rows; the database follows when the button saves.
    auto type = [f](int line, const QString& batch) {
        f->QueryBYMX->SetRecNo(int(Listed(f->QueryBYMX).indexOf(QString::number(line))) + 1);
        f->QueryBYMX->Edit();
        f->QueryBYMX->FieldByName(u"NEWPC0"_s).SetAsString(batch);
        f->QueryBYMX->Post();
    };
    type(6180101, u"P3"_s);
    type(6180103, u"P4"_s);
    prompter.Reset();
    f->btnPCXG->click();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    // After the save the list stands on the line typed last, so the user keeps his place.
    EXPECT_EQ(f->QueryBYMX->FieldByName(u"YPQLPC"_s).AsString(), u"6180103"_s);
    EXPECT_EQ(
        Of(u"select string_agg(YPQLPC||'='||nvl(PSPC00, '-'), ',' order by YPQLPC) from YF_YZYPSQ where ZYID00 = :ID"_sql,
            61801),
        u"6180101=P3,6180102=-,6180103=P4"_s);

    // One refused line undoes the others.
    testDb->Exec(u"update YF_YZYPSQ set CKDH00 = 'BY3' where YPQLPC = 6180103"_sql);
    type(6180101, u"P5"_s);
    type(6180103, u"P6"_s);
    prompter.Reset();
    f->btnPCXG->click();
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_TRUE(Shown().value(0).contains(u"不能调整配送批次"_s));
    // P5 was acceptable by itself but went back with the refused P6, so the batch from the first
    // save remains.
    EXPECT_EQ(Of(u"select PSPC00 from YF_YZYPSQ where YPQLPC = :ID"_sql, 6180101), u"P3"_s);
}

// A reason or a batch longer than its column holds is refused in the window's words and writes nothing.
TEST_F(UnitDoseTest, ATooLongReasonOrBatchIsRefusedAndNothingIsWritten)
{
    Stay(61901, u"T91"_s, {{6190101, 61911}});
    auto* f = OpenAtPatient(61901, u"T91"_s);
    ClickLine(f, 6190101);
    // Sixty-seven of these characters take 201 bytes in UTF-8, which is more than the reason's
    // column holds.
    prompter.PushText(QString(67, QChar(u'误')));
    prompter.PushButton(PromptButton::Yes);
    f->btnTH->click();
    // The refusal is the third entry, after the request for the reason and the question.
    ASSERT_EQ(Shown().size(), 3);
    EXPECT_EQ(Shown().value(2), u"退回原因太长,请重新输入!"_s);
    EXPECT_EQ(Of(u"select THBZ00 || '|' || nvl(TYYY00, '-') from YF_YZYPSQ where YPQLPC = :ID"_sql, 6190101), u"0|-"_s);

    f->QueryBYMX->SetRecNo(int(Listed(f->QueryBYMX).indexOf(u"6190101"_s)) + 1);
    f->QueryBYMX->Edit();
    // Eleven characters, 33 bytes in UTF-8: too long for a batch, and refused when saving, not
    // when the row is posted.
    f->QueryBYMX->FieldByName(u"NEWPC0"_s).SetAsString(u"第二批次输液配送批次号"_s);
    f->QueryBYMX->Post();
    prompter.Reset();
    f->btnPCXG->click();
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_EQ(Shown().value(0), u"新批次太长,请重新输入!"_s);
    EXPECT_EQ(Of(u"select nvl(PSPC00, '-') from YF_YZYPSQ where YPQLPC = :ID"_sql, 6190101), u"-"_s);
}

// Puts a local function in the place of the drug-use service, records what it is given and chooses
// its answer case by case.
TEST_F(UnitDoseTest, TheDrugUseCheckTakesOnePatientAndShowsWhatTheServiceFound)
{
    SysParam(u"ZYJP_ZYBYSFKFHZYY"_s, u"Y,402"_s);
    CurDeptHospitalId = u"H01"_s;
    Stay(61931, u"T93"_s, {{6193101, 61931}});
    Stay(61932, u"T94"_s, {{6193201, 61932}});
    auto* f = OpenAll();
    EXPECT_TRUE(f->btnHLYYJC->isVisibleTo(f));
    QList<QStringList> calls;
    QString answer;
    // Both variables are captured by reference, so changing answer in the loop changes the next
    // reply and calls can be emptied between the cases.
    f->DrugUseChecker = [&](const QString& a, const QString& b, const QString& c, const QString& d, const QString& e) {
        calls << QStringList {a, b, c, d, e};
        return answer;
    };
    // The ward's node lists both patients; a patient's own node could not bring two of them into
    // one selection.
    ChooseNode(f, u"内科病区"_s);
    ClickLine(f, 6193101);
    ClickLine(f, 6193201);
    f->btnHLYYJC->click();
    EXPECT_EQ(Shown(), QStringList {u"合理用药检查只能针对单个病人"_s});
    // The refusal comes before the service is asked at all.
    EXPECT_TRUE(calls.isEmpty());

    // Takes the second patient out again, which leaves stay 61931 alone for the cases below.
    ClickLine(f, 6193201);
    const struct
    {
        QString answer;
        QStringList shown;
    } cases[] = {
        {u"<result><error_info>剂量过大</error_info></result>"_s, {u"合理用药检查存在以下问题：剂量过大"_s}},
        {u"<result><error_info></error_info></result>"_s, {u"本次检查未发现问题"_s}},
        // No answer is no check: the service has said why (its failure box), and nothing claims the orders clean.
        {QString(), {}},
    };
    for (const auto& c : cases) {
        prompter.Reset();
        calls.clear();
        answer = c.answer;
        f->btnHLYYJC->click();
        EXPECT_EQ(Shown(), c.shown);
        // One click asks once. The check also guards the index on the next line.
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0], (QStringList {QString(), u"1"_s, u"sqgydll"_s, u"H01"_s, u"61931"_s}));
    }
    // Empties the global hospital that this test set.
    CurDeptHospitalId.clear();
}

} // namespace
