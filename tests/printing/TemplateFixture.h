/*
 * Turns short helper calls into rows of the template tables, and recorded pages back into lists a
 * test can compare. The helpers all write under system code T and one fixed id, so a test
 * describes a single template at a time, then loads it by that code and id. SetUp empties those
 * rows before each test, and TearDown takes back the process-wide hooks a test may have set. The
 * scripted form answers parameter questions from a map, so that loading needs no dialog.
 */
#pragma once
// A template written into the template tables for one test, and readers of the recorded pages.

#include "DbSuite.h"
#include "ModuleGlobalsSnapshot.h"
#include "Unit_TplReport.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

class TemplateSuite : public DbSuite
{
protected:
    // Each insert helper writes this id, so a second template within one test needs SetUp to be
    // called again first.
    static constexpr int kId = 901;

    // Also called by tests in the middle of a loop to start over with an empty template. Only rows
    // of system T are deleted, so templates of other systems stay available.
    void SetUp() override
    {
        DbSuite::SetUp();
        CurSystemCode = u"T"_s;
        testDb->Exec(u"delete from t_ctltemp where f_sysid='T'; delete from t_CtlLabel where f_sysid='T';"
                     " delete from t_CtlEdit where f_sysid='T'; delete from t_CtlLine where f_sysid='T';"
                     " delete from t_CtlGrid where f_sysid='T'; delete from t_CtlGridCol where f_sysid='T';"
                     " delete from t_sqlparams where f_sysid='T'; delete from t_SQLlist where f_sysid='T'"_sql);
    }
    // The hooks outlive a test, while the form is a local of the test body and the preview
    // callback may refer to such locals. Left in place, they would point to dead objects in the
    // next test.
    void TearDown() override
    {
        SetTemplatePreviewShower({});
        SetTemplatePrintTarget({});
        SetTemplateParamForm(nullptr);
        DbSuite::TearDown();
    }

    // Header: paper 2100 x 2970, model, matrix counts, own SQL.
    void Header(const QString& sql = {}, int model = 0, int cols = 0, int rows = 0, int dataSrc = 0)
    {
        // The template's SQL goes in as a bound value, so its own quotes and :NAME marks are
        // stored unchanged. Source 0 lets the template run its SQL and 1 leaves the data to the
        // caller; model 1 with column and row counts lays out a matrix.
        testDb->Exec(u"insert into t_ctltemp (f_sysid, f_tempid, F_NameCn, F_Sql, F_Width, F_Height, F_Orientation,"
                     " F_DataSrc, F_Model, F_ModelColCount, F_ModelRowCount, F_MENUSHOW, F_Zoom)"
                     " values ('T', :ID, '测试模板', :SQL, 2100, 2970, 0, :SRC, :MODEL, :COLS, :ROWS, 0, 1)"_sql,
            {{u"ID"_s, kId}, {u"SQL"_s, sql}, {u"SRC"_s, dataSrc}, {u"MODEL"_s, model}, {u"COLS"_s, cols},
                {u"ROWS"_s, rows}});
    }
    // A label shows either its caption or, if a field is given, what that field or variable
    // evaluates to. Its box is always 400 by 60.
    void Label(
        int seq, const QString& caption, const QString& field, int left = 100, int top = 100, bool disperse = false)
    {
        testDb->Exec(u"insert into t_CtlLabel (f_sysid, f_tempid, F_Sequence, F_NameEG, F_Caption, F_Field, F_Print,"
                     " F_Visual, F_FontName, F_FontSize, F_FontStyle, F_FontColor, F_HAlign, F_VAlign, F_Disperse,"
                     " F_Left, F_Top, F_Height, F_Width) values ('T', :ID, :SEQ, :NAME, :CAP, :FIELD, '1',"
                     " '1', '宋体', 10, '10', 0, '0', '2', :DISP, :L, :T, 60, 400)"_sql,
            {{u"ID"_s, kId}, {u"SEQ"_s, seq}, {u"NAME"_s, QVariant(u"lbl"_s + QString::number(seq))},
                {u"CAP"_s, caption}, {u"FIELD"_s, field}, {u"DISP"_s, disperse ? u"1"_s : u"0"_s}, {u"L"_s, left},
                {u"T"_s, top}});
    }
    // A test names just the settings it is about. The defaults print a header and both kinds of
    // rules and add no fill rows; (900 - 60) / 40 gives 21 rows a page.
    struct GridSpec
    {
        QString sql = {};
        QString masterField = {};
        int height = 900; // grid area; header 1 row of 60, rows of 40
        int fixHeight = 60;
        int detailHeight = 40;
        int width = 1800;
        QString printHeader = u"1"_s;
        QString vLine = u"1"_s, hLine = u"1"_s;
        int interval = 0;
        int borderStyle = 1;
        QString fillAll = u"0"_s;
        QString visible = u"1"_s;
        int fontSize = 10;
    };
    // The grid starts at 100, 300 on the page, the origin of all positions the drawing tests work
    // out. With a one-level header of 60, the first row begins at 360; without a header, at 300.
    void Grid(const GridSpec& g)
    {
        testDb->Exec(
            u"insert into t_CtlGrid (f_sysid, f_tempid, F_Sequence, F_NameEG, F_Sql, F_MasterField, F_Visual,"
            " F_Left, F_Top, F_Width, F_Height, F_FixHeight, F_DetailHeight, F_FixRows, F_FixColor, F_LineColor,"
            " F_FontName1, F_FontSize1, F_FontColor1, F_FontStyle1, F_FontName2, F_FontSize2, F_FontColor2,"
            " F_FontStyle2, F_PrintHeader, F_PrintDetail, F_PrintVLine, F_PrintHLine, F_Interval,"
            " F_BorderStyle, F_BorderColor, F_FillAll) values ('T', :ID, 1, 'grid', :SQL, :MF, :VIS, 100, 300,"
            " :W, :H, :FH, :DH, 1, 12632256, 0, '宋体', :FS, 0, '10', '宋体', :FS, 0, '00', :PH, '1', :VL,"
            " :HL, :IV, :BS, 0, :FA)"_sql,
            {{u"ID"_s, kId}, {u"SQL"_s, g.sql}, {u"MF"_s, g.masterField}, {u"VIS"_s, g.visible}, {u"W"_s, g.width},
                {u"H"_s, g.height}, {u"FH"_s, g.fixHeight}, {u"DH"_s, g.detailHeight}, {u"FS"_s, g.fontSize},
                {u"PH"_s, g.printHeader}, {u"VL"_s, g.vLine}, {u"HL"_s, g.hLine}, {u"IV"_s, g.interval},
                {u"BS"_s, g.borderStyle}, {u"FA"_s, g.fillAll}});
    }
    // The id sets the column order, whatever the order of the calls. Levels in the caption and the
    // two footers are each separated by a bar. A column with visible 0 is not printed but its
    // field can still be used, and one with fixed 1 is repeated when the columns run over several
    // pages.
    void Col(int id, const QString& caption, const QString& field, int width = 300, int dataType = 0, int pageType = 2,
        const QString& footer = {}, const QString& visible = u"1"_s, const QString& fixed = u"0"_s)
    {
        testDb->Exec(
            u"insert into t_CtlGridCol (f_sysid, f_tempid, F_Sequence, F_ColID, F_ColCaption, F_ColField,"
            " F_ColAlign, F_ColWidth, F_ColPageType, F_ColDataType, F_ColDataName, F_ColVisual, F_ColPrint,"
            " F_ColFixed) values ('T', :ID, 1, :COL, :CAP, :FIELD, 0, :W, :PT, :DT, :FOOT, :VIS, '1', :FIX)"_sql,
            {{u"ID"_s, kId}, {u"COL"_s, id}, {u"CAP"_s, caption}, {u"FIELD"_s, field}, {u"W"_s, width},
                {u"PT"_s, pageType}, {u"DT"_s, dataType}, {u"FOOT"_s, footer}, {u"VIS"_s, visible}, {u"FIX"_s, fixed}});
    }
    // Sequence and parameter id are separate arguments so that a test can make them disagree, and
    // the same name may be given more than once.
    void SqlParam(int seq, int paramId, const QString& name, int valueType)
    {
        testDb->Exec(u"insert into t_sqlparams (f_sysid, f_tempid, F_Sequence, F_ParamID, F_ParamName, F_EditType,"
                     " F_ValueType) values ('T', :ID, :SEQ, :PID, :NAME, 0, :VT)"_sql,
            {{u"ID"_s, kId}, {u"SEQ"_s, seq}, {u"PID"_s, paramId}, {u"NAME"_s, name}, {u"VT"_s, valueType}});
    }

    // Keeps the drawing order, so comparing the whole list also checks the order of the cells.
    // Pages count from 0.
    static QStringList Texts(const TTplPageRecorder& pages, int page)
    {
        QStringList out;
        for (const TplDrawOp& op : pages.Page(page).ops) {
            if (op.kind == TplDrawOp::Text) {
                out << op.text;
            }
        }
        return out;
    }
    // Returns copies in drawing order, which lets a test pick an operation by its index.
    static QList<TplDrawOp> Ops(const TTplPageRecorder& pages, int page, TplDrawOp::Kind kind)
    {
        QList<TplDrawOp> out;
        for (const TplDrawOp& op : pages.Page(page).ops) {
            if (op.kind == kind) {
                out << op;
            }
        }
        return out;
    }

    // As a member it is constructed before SetUp changes CurSystemCode and destroyed after
    // TearDown.
    ModuleGlobalsSnapshot globals;
};

// Answers the parameter form: every parameter that gets a control takes the scripted value.
class ScriptedParamForm : public TemplateParamForm
{
public:
    bool Ask(const QString& caption, QList<TSqlParamList>& params, const QList<SqlChoice>&, int, QString&) override
    {
        // Counted before the cancel check, so a cancelled form still shows up as asked.
        ++asked;
        lastCaption = caption;
        if (cancel) {
            return false;
        }
        for (TSqlParamList& p : params) {
            // A parameter without a scripted value keeps what it had, and the form is still
            // accepted. If a name occurs twice, both entries get the same value.
            if (values.contains(p.Param.Name)) {
                p.Param.Value = p.Param.DisplayText = values.value(p.Param.Name);
            }
        }
        return true;
    }
    // Keyed by the parameter name exactly as stored, including its letter case.
    QMap<QString, QString> values;
    bool cancel = false;
    int asked = 0;
    QString lastCaption;
};
