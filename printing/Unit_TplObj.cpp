/*
 * Loads a print template from its database tables and turns its field texts into the strings that
 * get printed. Load reads the table rows, refuses SQL that is no query, collects parameter values,
 * opens the main and grid data sets and then fills the element lists. After that the text getters
 * try a text as a variable first and as a field or field expression of the current row second. The
 * data sets, RowValues and PageCounter are shared state: whoever lays out the pages moves the rows
 * and sets the page before asking for texts. TTplCellReader gives the same cell texts with the
 * expression parsed once per column.
 */
#include "Unit_TplObj.h"

#include "ReportDatabase.h"
#include "SqlText.h"
#include "uModuleGlobals.h"

#include <QDateTime>
#include <QLocale>
#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Shared by every template; LoadElements reads it only when a parameter needs input, so it must be
// set before such a template is loaded.
TemplateParamForm* paramForm = nullptr;

// Cuts white space at the end only; leading spaces stay, so an indented value keeps its indent in
// print.
QString RightTrimmed(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) {
        --n;
    }
    return s.left(n);
}

// Reading rules of the template tables: integers, flags ("1" set), texts, codes (0 when no number).
int Int(Query& q, const char* name)
{
    Field* f = q.FindField(QString::fromLatin1(name));
    // The fraction is cut, not rounded: 12.9 gives 12. A column the table lacks gives 0, just as
    // Flag gives false and Text an empty string.
    return f ? int(f->AsFloat()) : 0;
}
bool Flag(Query& q, const char* name)
{
    Field* f = q.FindField(QString::fromLatin1(name));
    return f && f->AsString() == u"1";
}
QString Text(Query& q, const char* name)
{
    Field* f = q.FindField(QString::fromLatin1(name));
    return f ? f->AsString() : QString();
}
int Code(Query& q, const char* name)
{
    return Text(q, name).trimmed().toInt();
}

// The statement must hold both the f_sysid and the f_tempid marker. The query comes back open on
// its first row; a DbError is not caught here but in LoadElements, which handles all the table
// reads in one place.
std::unique_ptr<Query> OpenTable(Database* db, const Sql& sql, const QString& sysId, int tempId)
{
    auto q = std::make_unique<Query>(sql, db);
    q->ParamByName(u"f_sysid"_s).SetAsString(sysId);
    q->ParamByName(u"f_tempid"_s).SetAsInteger(tempId);
    q->Open();
    q->First();
    return q;
}

// The common part of a label's, an edit's or a date's row; the name gets the designer's suffix.
void ReadText(Query& q, TxxText& t)
{
    t.Name = Text(q, "F_NameEG") + u"Design";
    t.Field = Text(q, "F_Field");
    t.Print = Flag(q, "F_Print");
    t.FontName = Text(q, "F_FontName");
    t.FontSize = Int(q, "F_FontSize");
    t.FontStyle = Text(q, "F_FontStyle");
    t.FontColor = Int(q, "F_FontColor");
    t.HAlign = Code(q, "F_HAlign");
    t.VAlign = Code(q, "F_VAlign");
    t.Disperse = Flag(q, "F_Disperse");
    t.Left = Int(q, "F_Left");
    t.Top = Int(q, "F_Top");
    t.Height = Int(q, "F_Height");
    t.Width = Int(q, "F_Width");
    t.Visible = Flag(q, "F_Visual");
}

TxxEdit ReadEdit(Query& q)
{
    TxxEdit e;
    ReadText(q, e);
    e.Sequence = Int(q, "F_Sequence");
    return e;
}

// Values of a template parameter bound to the statement's :NAME markers: a number for value type 1, text
// otherwise; a marker no parameter names is bound empty (NULL).
void BindTemplateParams(Query& q, const QString& text, const QList<TSqlParamList>& params)
{
    // Markers are matched to parameters without regard to case, and the first match in list order
    // wins. Clear comes first, so a marker without a match still has a bound value.
    for (const QString& marker : sqltext::ParamNames(text)) {
        Param& p = q.ParamByName(marker);
        p.Clear();
        for (const TSqlParamList& entry : params) {
            if (entry.Param.Name.compare(marker, Qt::CaseInsensitive) != 0) {
                continue;
            }
            bool ok = false;
            const double number = entry.Param.Value.trimmed().toDouble(&ok);
            // A parameter of value type 1 whose text is no number is bound as text, so the
            // database gets to judge it instead of a silent 0.
            if (entry.Param.ValueType == 1 && ok) {
                p.SetAsFloat(number);
            } else {
                p.SetAsString(entry.Param.Value);
            }
            break;
        }
    }
}

// The number a trimmed text reads as, as QString::toDouble reads it. Plain decimals ("-12.50"), which
// grid cells hold by the thousand, are read without the locale machinery; the result is the same.
bool ReadNumber(QStringView text, double& value)
{
    constexpr qsizetype kPlainMax = 40;
    const qsizetype n = text.size();
    bool plain = n > 0 && n <= kPlainMax;
    qsizetype i = plain && text.at(0) == u'-' ? 1 : 0;
    const qsizetype intStart = i;
    while (plain && i < n && text.at(i).unicode() >= u'0' && text.at(i).unicode() <= u'9') {
        ++i;
    }
    // At least one digit must stand before the point: "-" and ".5" stop being plain here.
    plain = plain && i > intStart;
    if (plain && i < n) {
        plain = text.at(i) == u'.';
        const qsizetype fracStart = ++i;
        while (plain && i < n && text.at(i).unicode() >= u'0' && text.at(i).unicode() <= u'9') {
            ++i;
        }
        // The digits must reach the end of the text and there must be at least one: for "5." the
        // scan ends where the fraction starts, so it is not plain.
        plain = plain && i == n && i > fracStart;
    }
    if (plain) {
        char ascii[kPlainMax];
        for (qsizetype k = 0; k < n; ++k) {
            ascii[k] = char(text.at(k).unicode());
        }
        const auto [end, error] = std::from_chars(ascii, ascii + n, value);
        if (error == std::errc() && end == ascii + n) {
            return true;
        }
    }
    bool ok = false;
    value = text.toDouble(&ok);
    return ok;
}

// def stands in for a text that is no number, the empty text included. Callers pick the value that
// fits the operator: 0 for a sum, 1 for a divisor.
double FieldNumber(Field* f, double def)
{
    double v = 0;
    return ReadNumber(f->AsString().trimmed(), v) ? v : def;
}

} // namespace

// U+E000 lies in Unicode's private use area, so the mark does not collide with ordinary words in a
// printed text.
const QString TPrintTemplate::TotalPageMark = QStringLiteral("\uE000TOTALPAGE\uE000");

void SetTemplateParamForm(TemplateParamForm* form)
{
    paramForm = form;
}

// Needs at least one character after the prefix, and the prefix may be in either case: "xt_day"
// counts, "XT_" alone does not.
bool IsTemplateVariable(const QString& text)
{
    if (text.size() < 4) {
        return false;
    }
    const QString prefix = text.left(3).toUpper();
    return prefix == u"XT_" || prefix == u"CS_" || prefix == u"DY_";
}

// An empty text counts as one part, and "A|" as two. PopTextPart yields the same number of parts,
// so a loop over this count takes the text apart completely.
int CountTextParts(const QString& text, QChar separator)
{
    return 1 + int(text.count(separator));
}

// Takes the first part off text and shortens the caller's string: "A|B|C" returns "A" and leaves
// "B|C". Without a separator the whole text is returned and the caller's string becomes empty, so
// further calls give empty parts.
QString PopTextPart(QString& text, QChar separator)
{
    const qsizetype at = text.indexOf(separator);
    if (at < 0) {
        QString all = text;
        text.clear();
        return all;
    }
    QString part = text.left(at);
    text.remove(0, at + 1);
    return part;
}

// A style is a string of flags by position: the first character is bold, the second italic, so
// "01" is italic only. A style that is too short has the flag off.
bool FontBold(const QString& style)
{
    return style.size() >= 1 && style.at(0) == u'1';
}

bool FontItalic(const QString& style)
{
    return style.size() >= 2 && style.at(1) == u'1';
}

double TextToFloatDef(const QString& text, double def)
{
    double v = 0;
    return ReadNumber(text.trimmed(), v) ? v : def;
}

QString TplNumberText(double value)
{
    // Caught first because the logarithm below has no value for zero; it also turns negative zero
    // into a plain "0".
    if (value == 0) {
        return QStringLiteral("0");
    }
    QString s = QString::number(value, 'g', 15);
    if (s.contains(u'e')) {
        // The 'g' format changes to an exponent for very large and very small values, which must
        // not be printed. The digits before the point decide how many decimals are left of 15:
        // 1e15 has 16, so no decimals and "1000000000000000"; 0.00001234 counts as 1, so 14
        // decimals, and trimming the zeros gives "0.00001234".
        const int intDigits = std::max(1, int(std::floor(std::log10(std::fabs(value)))) + 1);
        s = QString::number(value, 'f', std::max(0, 15 - intDigits));
        // Zeros are trimmed only behind a decimal point; without this test 1e15 would shrink to
        // "1".
        if (s.contains(u'.')) {
            while (s.endsWith(u'0')) {
                s.chop(1);
            }
            if (s.endsWith(u'.')) {
                s.chop(1);
            }
        }
    }
    return s;
}

double TplRound2(double value)
{
    // nearbyint follows the current rounding mode, by default to even: 0.125 becomes 12.5, then
    // 12, then 0.12, while 0.375 becomes 37.5, then 38, then 0.38.
    return std::nearbyint(value * 100.0) / 100.0;
}

bool IsReadOnlyQuery(const QString& text)
{
    return sqltext::Parse(text).kind == sqltext::StatementKind::Read;
}

// Without a database given, the template works on the default one.
TPrintTemplate::TPrintTemplate(Database* db)
    : db_(db ? db : DefaultDatabase())
{ }

TPrintTemplate::~TPrintTemplate()
{
    ClearElements();
    CloseTables();
}

// Empties only what a load appends to, plus the SQL chosen in the parameter form, so that a second
// load neither doubles the elements nor inherits the old choice. Header values, RowValues and the
// data sets stay as they are.
void TPrintTemplate::ClearElements()
{
    Params.clear();
    Labels.clear();
    Lines.clear();
    Edits.clear();
    Dates.clear();
    Grids.clear();
    OtherSql.clear();
}

void TPrintTemplate::CloseTables()
{
    // MainData and GridData may point to a caller's query, which must stay untouched. Only
    // pointers to the template's own queries are cleared, and this has to come before the reset,
    // or they would point to destroyed objects.
    if (MainData == ownMain_.get()) {
        MainData = nullptr;
    }
    if (GridData == ownGrid_.get()) {
        GridData = nullptr;
    }
    ownMain_.reset();
    ownGrid_.reset();
}

// The error texts are cleared first, because an empty LastError after false is how a caller
// recognises a cancelled form. An own data set still open from an earlier load counts as active
// and is kept, so call CloseTables before loading again for fresh rows.
bool TPrintTemplate::Load(const QString& sysId, int templateId)
{
    SysId = sysId;
    TempId = templateId;
    LastError.clear();
    LastErrorDetail.clear();
    ClearElements();
    const bool loaded = LoadElements();
    // Its data sets hold their rows: the read-only run ends here, before a preview is shown.
    report_.reset();
    return loaded;
}

bool TPrintTemplate::OpenOwnSql(const QString& text, const QList<TSqlParamList>& params, std::unique_ptr<Query>& into)
{
    // Kept in the hospital's configuration: run as the report role, which can write nothing.
    try {
        // Made at the first statement that needs it and then shared by the main and the grid query
        // of the same load.
        if (!report_)
            report_ = std::make_unique<ReportRun>(db_);
        auto q = std::make_unique<Query>(Sql::FromConfiguration(text, {}), report_->Db());
        BindTemplateParams(*q, text, params);
        q->Open();
        q->First();
        // The target is replaced only once the query is open and on its first row; after a failure
        // it still holds what it held before.
        into = std::move(q);
        return true;
    } catch (const DbError& e) {
        const QString state = e.SqlState();
        // These are SQLSTATE codes: 57014 means the statement was cancelled, reported here as
        // exceeding the time limit. Any other code is reported as an invalid statement, with the
        // database's own message kept in LastErrorDetail.
        if (state == u"25006"_s || state == u"42501"_s) // wrote in the read-only run, or needed a right
            LastError = u"自定义报表模板“"_s + NameCn + u"”（模板ID "_s + QString::number(TempId)
                + u"）的SQL语句要修改数据或使用报表不能用的功能，不能执行！"_s;
        else if (state == u"57014"_s)
            LastError = u"自定义报表模板“"_s + NameCn + u"”的SQL语句执行超过"_s
                + QString::number(kReportStatementTimeoutMs / 1000) + u"秒，已取消！"_s;
        else
            LastError = u"无效的SQL语句："_s + text;
        LastErrorDetail = e.Message() + u"\n"_s + e.Detail();
        return false;
    }
}

// The order matters: all rows are read, then every SQL text is checked, then parameters get their
// values, and only then does a template statement run. Elements are filled last. Each early return
// closes the table queries through their unique_ptrs.
bool TPrintTemplate::LoadElements()
{
    std::unique_ptr<Query> head, labels, edits, dates, lines, gridCols, grids, params, sqlList;
    try {
        head = OpenTable(
            db_, u"select * from t_ctltemp where f_sysid=:f_sysid and f_tempid=:f_tempid"_sql, SysId, TempId);
        labels = OpenTable(db_,
            u"select * from t_CtlLabel where f_sysid=:f_sysid and f_tempid=:f_tempid order by F_Sequence"_sql, SysId,
            TempId);
        edits = OpenTable(db_,
            u"select * from t_CtlEdit where f_sysid=:f_sysid and f_tempid=:f_tempid order by F_Sequence"_sql, SysId,
            TempId);
        dates = OpenTable(db_,
            u"select * from t_CtlDate where f_sysid=:f_sysid and f_tempid=:f_tempid order by F_Sequence"_sql, SysId,
            TempId);
        lines = OpenTable(db_,
            u"select * from t_CtlLine where f_sysid=:f_sysid and f_tempid=:f_tempid order by F_Sequence"_sql, SysId,
            TempId);
        gridCols = OpenTable(db_,
            u"select * from t_CtlGridCol where f_sysid=:f_sysid and f_tempid=:f_tempid order by F_Sequence, F_ColID"_sql,
            SysId, TempId);
        grids = OpenTable(db_,
            u"select * from t_CtlGrid where f_sysid=:f_sysid and f_tempid=:f_tempid order by F_Sequence"_sql, SysId,
            TempId);
        // One row per name: the first in (F_Sequence, F_ParamID) order, so no name is lost.
        params = OpenTable(db_,
            u"select * from t_sqlparams where f_sysid=:f_sysid and f_tempid=:f_tempid order by F_Sequence, F_ParamID"_sql,
            SysId, TempId);
        sqlList = OpenTable(db_,
            u"select * from t_SQLlist where f_sysid=:f_sysid and f_tempid=:f_tempid order by F_Sequence"_sql, SysId,
            TempId);
    } catch (const DbError& e) {
        LastError = u"自定义报表的模板读取出错！"_s;
        LastErrorDetail = e.Message() + u"\n"_s + e.Detail();
        return false;
    }
    if (head->IsEmpty()) {
        LastError = u"找不到自定义报表的模板（系统"_s + SysId + u"，模板ID "_s + QString::number(TempId)
            + u"），请与系统管理员联系！"_s;
        return false;
    }

    Query& h = *head;
    NameCn = Text(h, "F_NameCn");
    SqlText = Text(h, "F_Sql");
    PaperWidth = Int(h, "F_Width");
    PaperHeight = Int(h, "F_Height");
    Orientation = Int(h, "F_Orientation");
    DataSrc = Int(h, "F_DataSrc");
    Model = Int(h, "F_Model");
    ModelColCount = Int(h, "F_ModelColCount");
    ModelRowCount = Int(h, "F_ModelRowCount");
    MenuShow = Int(h, "F_MENUSHOW");
    // Rounded to two decimals, here with halves away from zero: 1.239 becomes 1.24.
    Zoom = std::round(h.FieldByName(u"F_Zoom"_s).AsFloat() * 100.0) / 100.0;
    Pack = Int(h, "F_Pack");
    Color = Int(h, "F_Color");
    BorderColor = Int(h, "F_BorderColor");
    ModelDirect = Int(h, "F_ModelDirect");

    // 20 stands unless the first grid gives a usable height. With height 1000, one fixed row of 80
    // and detail rows of 60, 920 / 60 = 15.33 gives 15 rows. A detail height of 0 is skipped to
    // avoid a division by zero, and a result below 1 is ignored.
    RowsPerPage = 20;
    if (!grids->IsEmpty()) {
        const int detail = Int(*grids, "F_DETAILHEIGHT");
        if (detail > 0) {
            const int rows = int(std::floor(
                double(Int(*grids, "F_HEIGHT") - Int(*grids, "F_FIXROWS") * Int(*grids, "F_FIXHEIGHT")) / detail));
            if (rows > 0) {
                RowsPerPage = rows;
            }
        }
    }

    // A template SQL that is no plain query is refused before anything of the template runs (the first
    // word; the report connection is what keeps the data safe).
    const QString refused = u"自定义报表模板“"_s + NameCn + u"”（模板ID "_s + QString::number(TempId)
        + u"）的SQL语句不是一条查询语句，不能执行！"_s;
    if (DataSrc == 0) {
        // Gathers the main SQL, each grid's SQL and every statement the form could offer, so one
        // bad text refuses the template before the user is asked for anything. Blank texts pass,
        // as they are never run.
        QStringList texts {SqlText};
        for (grids->First(); !grids->Eof(); grids->Next()) {
            texts << Text(*grids, "F_Sql");
        }
        for (sqlList->First(); !sqlList->Eof(); sqlList->Next()) {
            texts << Text(*sqlList, "F_SQL");
        }
        for (const QString& t : texts) {
            if (!t.trimmed().isEmpty() && !IsReadOnlyQuery(t)) {
                LastError = refused;
                return false;
            }
        }
    }

    if (DataSrc == 0 && !params->IsEmpty()) {
        QStringList seen;
        bool needsForm = false;
        for (params->First(); !params->Eof(); params->Next()) {
            TSqlParamList entry;
            entry.Sequence = Int(*params, "F_Sequence");
            entry.ParamID = Int(*params, "F_ParamID");
            entry.Param.Name = Text(*params, "F_ParamName");
            entry.Param.EditType = Int(*params, "F_EditType");
            entry.Param.ValueType = Int(*params, "F_ValueType");
            entry.Param.ComboStr = Text(*params, "F_ComboStr");
            // Names are compared in upper case and the first row wins, so "Dept" and "DEPT" make
            // one parameter. A skipped row has no say in whether the form is shown.
            if (seen.contains(entry.Param.Name.toUpper())) {
                continue;
            }
            seen << entry.Param.Name.toUpper();
            // A parameter whose name starts with XT needs no input; a single other one is enough
            // to bring up the form.
            needsForm = needsForm || !entry.Param.Name.startsWith(u"XT");
            Params << entry;
        }
        if (needsForm) {
            QList<TemplateParamForm::SqlChoice> choices;
            for (sqlList->First(); !sqlList->Eof(); sqlList->Next()) {
                choices << TemplateParamForm::SqlChoice {Text(*sqlList, "F_NAMECN"), Text(*sqlList, "F_SQL")};
            }
            if (!paramForm) {
                LastError = u"自定义报表“"_s + NameCn + u"”需要输入参数，但没有参数输入窗口！"_s;
                return false;
            }
            // A cancelled form returns without setting LastError, which tells the caller that
            // nothing went wrong.
            if (!paramForm->Ask(NameCn + u"_参数"_s, Params, choices, TempId, OtherSql)) {
                return false;
            }
            // The statement comes back from the form, after the check above, so it has to pass the
            // same test itself.
            if (!OtherSql.trimmed().isEmpty() && !IsReadOnlyQuery(OtherSql)) {
                LastError = refused;
                return false;
            }
        }
        // Runs after the form because a CS_ name takes the display text entered there. The result
        // replaces the parameter's Value, which is what gets bound to the SQL.
        for (TSqlParamList& entry : Params) {
            if (IsTemplateVariable(entry.Param.Name)) {
                entry.Param.Value = EvaluateVariable(entry.Param.Name);
            }
        }
    }

    // A main data set that is already active is used as it is and the template's own SQL is not
    // run; that is how a caller supplies its own rows.
    if (DataSrc == 0 && !SqlText.trimmed().isEmpty() && !(MainData && MainData->Active())) {
        if (!OpenOwnSql(SqlText, Params, ownMain_)) {
            return false;
        }
        MainData = ownMain_.get();
    }

    for (labels->First(); !labels->Eof(); labels->Next()) {
        Query& q = *labels;
        TxxLabel l;
        ReadText(q, l);
        l.Caption = Text(q, "F_Caption");
        l.MulLine = Flag(q, "F_MulLine");
        Labels << l;
    }
    for (lines->First(); !lines->Eof(); lines->Next()) {
        Query& q = *lines;
        TxxLine l;
        l.Name = Text(q, "F_NameEG") + u"Design";
        l.Color = Int(q, "F_Color");
        l.Print = Flag(q, "F_Print");
        l.Left = Int(q, "F_Left");
        l.Top = Int(q, "F_Top");
        l.Length = Int(q, "F_Length");
        l.Direction = Int(q, "F_Direction");
        l.ThickNess = Int(q, "F_ThickNess");
        l.Visible = Flag(q, "F_Visual");
        Lines << l;
    }
    for (edits->First(); !edits->Eof(); edits->Next()) {
        Edits << ReadEdit(*edits);
    }
    for (dates->First(); !dates->Eof(); dates->Next()) {
        TxxDate d = ReadEdit(*dates);
        // Dates are read like edits, but whatever alignment and spreading their row holds is
        // dropped.
        d.HAlign = d.VAlign = 0;
        d.Disperse = false;
        Dates << d;
    }

    for (grids->First(); !grids->Eof(); grids->Next()) {
        Query& q = *grids;
        TxxGrid g;
        g.Name = Text(q, "F_NameEG");
        // A statement chosen in the form replaces the SQL of every grid of the template, not just
        // the first.
        g.SqlText = OtherSql.trimmed().isEmpty() ? Text(q, "F_Sql") : OtherSql;
        g.Pack = Int(q, "F_Pack");
        g.MasterField = Text(q, "F_MasterField").trimmed();
        g.FixRows = Int(q, "F_FixRows");
        g.Rows = Int(q, "F_Rows");
        g.FixColor = Int(q, "F_FixColor");
        g.DetailColor = Int(q, "F_DetailColor");
        g.LineColor = Int(q, "F_LineColor");
        g.Visible = Flag(q, "F_Visual");
        g.Left = Int(q, "F_Left");
        g.Top = Int(q, "F_Top");
        g.Width = Int(q, "F_Width");
        g.Height = Int(q, "F_Height");
        g.FixHeight = Int(q, "F_FixHeight");
        g.DetailHeight = Int(q, "F_DetailHeight");
        g.FontName1 = Text(q, "F_FontName1");
        g.FontSize1 = Int(q, "F_FontSize1");
        g.FontColor1 = Int(q, "F_FontColor1");
        g.FontStyle1 = Text(q, "F_FontStyle1");
        g.FontName2 = Text(q, "F_FontName2");
        g.FontSize2 = Int(q, "F_FontSize2");
        g.FontColor2 = Int(q, "F_FontColor2");
        g.FontStyle2 = Text(q, "F_FontStyle2");
        g.PrintHeader = Flag(q, "F_PrintHeader");
        g.PrintDetail = Flag(q, "F_PrintDetail");
        g.PrintColor = Flag(q, "F_PrintColor");
        g.PrintVLine = Flag(q, "F_PrintVLine");
        g.PrintHLine = Flag(q, "F_PrintHLine");
        g.Interval = Int(q, "F_Interval");
        g.BorderWidth = 3 * Int(q, "F_BorderStyle");
        g.BorderColor = Int(q, "F_BorderColor");
        g.FillAll = Flag(q, "F_FillAll");

        const int sequence = Int(q, "F_Sequence");
        // The query holds the columns of all grids, so it is walked from the start for each grid
        // and filtered by the grid's sequence number.
        for (gridCols->First(); !gridCols->Eof(); gridCols->Next()) {
            Query& c = *gridCols;
            if (Int(c, "F_Sequence") != sequence) {
                continue;
            }
            const int id = Int(c, "F_ColID");
            if (id < 0) {
                continue;
            }
            // Cols is indexed by column ID, so gaps are filled with default columns: IDs 0 and 3
            // give four entries, of which 1 and 2 are invisible and not printed.
            while (g.Cols.size() <= id) {
                g.Cols << TxxGridCol();
            }
            TxxGridCol& col = g.Cols[id];
            QString captions = Text(c, "F_ColCaption");
            // Counted before the loop, since each PopTextPart call shortens captions. "Cost|Drug"
            // gives two heading levels, "Cost" above "Drug".
            const int levels = CountTextParts(captions, u'|');
            for (int i = 0; i < levels; ++i) {
                col.HeadLevels << TGridHead {PopTextPart(captions, u'|'), false};
            }
            col.Field = Text(c, "F_ColField");
            col.Align = Int(c, "F_ColAlign");
            col.Width = Int(c, "F_ColWidth");
            col.PageType = Int(c, "F_ColPageType");
            col.DataType = Int(c, "F_ColDataType");
            QString names = Text(c, "F_ColDataName");
            // One text without a bar serves both footers. With a bar, as in "Page sum|Total", the
            // first part goes to the page footer and the second to the total footer.
            if (!names.contains(u'|')) {
                col.PageFooter.Text = col.TotalFooter.Text = names;
            } else {
                col.PageFooter.Text = PopTextPart(names, u'|');
                col.TotalFooter.Text = PopTextPart(names, u'|');
            }
            col.Visible = Flag(c, "F_ColVisual");
            col.Print = Flag(c, "F_ColPrint");
            col.Fixed = Flag(c, "F_ColFixed");
            // A count or sum column needs its footer row even without a footer text, because the
            // row shows the computed value.
            const bool counted = col.DataType == 1 || col.DataType == 2;
            if ((col.PageType == 0 || col.PageType == 2) && (!col.PageFooter.Text.isEmpty() || counted)) {
                g.HasPageFooter = true;
            }
            if ((col.PageType == 1 || col.PageType == 2) && (!col.TotalFooter.Text.isEmpty() || counted)) {
                g.HasTotalFooter = true;
            }
        }
        g.FooterReserve = g.HasPageFooter ? 1 : 0;
        // Brings all columns to the same heading depth by repeating the last caption downwards:
        // beside a column with two levels, a single "Name" becomes "Name", "Name". Filler columns
        // get empty captions.
        qsizetype depth = 0;
        for (const TxxGridCol& col : g.Cols) {
            depth = std::max(depth, col.HeadLevels.size());
        }
        for (TxxGridCol& col : g.Cols) {
            while (col.HeadLevels.size() < depth) {
                col.HeadLevels << TGridHead {
                    col.HeadLevels.isEmpty() ? QString() : col.HeadLevels.last().Caption, false};
            }
        }
        if (DataSrc == 0) {
            g.Params = Params;
            // Only one grid data set exists: once GridData is active, from a caller or from an
            // earlier grid in this loop, later grids just keep their SQL text.
            if (!g.SqlText.trimmed().isEmpty() && !(GridData && GridData->Active())) {
                if (!OpenOwnSql(g.SqlText, Params, ownGrid_)) {
                    return false;
                }
                GridData = ownGrid_.get();
            }
        }
        Grids << g;
    }
    return true;
}

// Counts from 1; a number outside the list, such as the 0 that comes from a text that is no
// number, gives an empty string.
QString TPrintTemplate::GetRowValue(int n) const
{
    if (n < 1 || n > RowValues.size()) {
        return {};
    }
    return RightTrimmed(RowValues.at(n - 1));
}

// Returns an empty string both for a text that is no variable and for a variable without a value;
// the callers take either as a sign to try the text as a field.
QString TPrintTemplate::EvaluateVariable(const QString& text)
{
    if (text.size() <= 3 || text.at(2) != u'_') {
        return {};
    }
    const QString prefix = text.left(3).toUpper();
    QString name = text.mid(3).toUpper();
    if (prefix == u"XT_") {
        int offset = 0;
        qsizetype sign = name.indexOf(u'+');
        if (sign < 0) {
            sign = name.indexOf(u'-');
        }
        if (sign >= 0) {
            // The signed tail is a number of days: "XT_DAY-1" splits into "DAY" and -1, which is
            // yesterday's date. It shifts the date only, so TIME is not affected.
            offset = name.mid(sign).toInt();
            if (offset != 0) {
                name = name.left(sign);
            }
        }
        // Read once, so the date and time parts of NOW belong to the same moment even around
        // midnight.
        const QDateTime now = QDateTime::currentDateTime();
        const QDate day = now.date().addDays(offset);
        if (name == u"DAY") {
            return day.toString(u"yyyy年MM月dd日"_s);
        }
        if (name == u"DATE") {
            return day.toString(u"yyyy.MM.dd"_s);
        }
        if (name == u"TIME") {
            return now.time().toString(u"HH:mm:ss"_s);
        }
        if (name == u"NOW") {
            return day.toString(u"yyyy年MM月dd日"_s) + u' ' + now.time().toString(u"HH:mm:ss"_s);
        }
        if (name == u"YGMC" || name == u"YGXM") {
            return CurOperatorName;
        }
        if (name == u"BMMC") {
            return CurDeptName;
        }
        if (name == u"BMBM") {
            return QString::number(CurDeptNo);
        }
        if (name == u"HOSNAME") {
            return PrintHospitalName;
        }
        if (name == u"YGBM") {
            return QString::number(CurOperatorNo);
        }
        if (name == u"PAGE") {
            return u"第"_s + QString::number(PageCounter) + u"页"_s;
        }
        if (name == u"TOTALPAGE") {
            // The pages of the run, known once it is laid out; no grid data, no pages to count.
            if (!GridData || GridData->SQLText().trimmed().isEmpty()) {
                return u"共0页"_s;
            }
            return u"共"_s + TotalPageMark + u"页"_s;
        }
        return {};
    }
    if (prefix == u"CS_") {
        for (const TSqlParamList& entry : Params) {
            // The parameter is looked up without the CS_ prefix: "CS_DEPT" finds the parameter
            // "Dept" and gives its display text, not the value bound to the SQL.
            if (entry.Param.Name.toUpper() == name) {
                return entry.Param.DisplayText;
            }
        }
        return {};
    }
    if (prefix == u"DY_") {
        return GetRowValue(name.toInt());
    }
    return {};
}

TFieldExpression TPrintTemplate::ParseFieldExpression(Query* data, const QString& text)
{
    static const QString ops[] = {u"+"_s, u"-"_s, u"*"_s, u"/"_s, u"||"_s};
    TFieldExpression e;
    e.Text = text;
    // The first operator in list order that occurs anywhere is used, wherever it stands, and the
    // text is split at that one only. "A+B+C" gives three parts; there is no precedence and no
    // mixing of operators.
    for (const QString& o : ops) {
        if (text.contains(o)) {
            e.Op = o;
            break;
        }
    }
    e.Parts = e.Op.isEmpty() ? QStringList {text} : text.split(e.Op);
    for (const QString& part : std::as_const(e.Parts)) {
        e.Fields << (data ? data->FindField(part.trimmed()) : nullptr);
    }
    return e;
}

QString TPrintTemplate::EvaluateFieldExpression(Query* data, const QString& text) const
{
    return EvaluateFieldExpression(ParseFieldExpression(data, text));
}

QString TPrintTemplate::EvaluateFieldExpression(const TFieldExpression& e) const
{
    const QString& op = e.Op;
    const QStringList& parts = e.Parts;
    const QList<Field*>& fields = e.Fields;
    if (op.isEmpty()) {
        if (Field* f = fields.first()) {
            return RightTrimmed(f->AsString());
        }
        // A text that names no field is read as a position in RowValues: "2" gives the second
        // value.
        return GetRowValue(e.Text.trimmed().toInt());
    }
    if (op == u"||") {
        QString out;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            Field* f = fields.at(i);
            // A part that names no field is copied literally with its spaces, while field values
            // are trimmed: "A|| kg" with A = 12 gives "12 kg".
            out += f ? f->AsString().trimmed() : parts.at(i);
        }
        return out;
    }
    double result = 0;
    if (op == u"+") {
        for (Field* f : fields) {
            if (f) {
                // A part without a field is left out, and a field whose text is no number adds 0.
                result += FieldNumber(f, 0);
            }
        }
    } else if (op == u"-") {
        Field* first = fields.first();
        // A missing first field counts as 0, so the remaining fields are still subtracted.
        result = first ? FieldNumber(first, 0) : 0;
        for (qsizetype i = 1; i < fields.size(); ++i) {
            if (Field* f = fields.at(i)) {
                result -= FieldNumber(f, 0);
            }
        }
    } else if (op == u"*") {
        result = 1;
        for (Field* f : fields) {
            if (f) {
                // An unknown part is skipped, but a field that holds no number makes the whole
                // product 0.
                result *= FieldNumber(f, 0);
            }
        }
    } else {
        Field* first = fields.first();
        result = first ? FieldNumber(first, 0) : 0;
        for (qsizetype i = 1; i < fields.size(); ++i) {
            if (Field* f = fields.at(i)) {
                // A divisor that is no number counts as 1 and a zero divisor is skipped, so
                // neither changes the result. Rounding happens after each division, not at the
                // end: 2 / 3 / 0.1 gives 0.67 and then 6.7, not 6.67.
                const double divisor = FieldNumber(f, 1);
                if (divisor != 0) {
                    result = TplRound2(result / divisor);
                }
            }
        }
    }
    return TplNumberText(result);
}

// Tries the variable, then the main data's field, then the fixed caption. A label takes a plain
// field name only; expressions are not evaluated here.
QString TPrintTemplate::GetLabelText(const TxxLabel& label)
{
    const QString v = EvaluateVariable(label.Field);
    if (!v.isEmpty()) {
        return v;
    }
    if (MainData && MainData->Active()) {
        if (Field* f = MainData->FindField(label.Field)) {
            // Past the last row a label bound to an existing field stays empty instead of falling
            // back to its caption.
            return MainData->Eof() ? QString() : RightTrimmed(f->AsString());
        }
    }
    return label.Caption;
}

QString TPrintTemplate::GetEditText(const TxxEdit& edit)
{
    return FieldOrVariableText(MainData, edit.Field);
}

QString TPrintTemplate::GetCellText(const TxxGridCol& col)
{
    return FieldOrVariableText(GridData, col.Field);
}

QString TPrintTemplate::FieldOrVariableText(Query* data, const QString& text)
{
    if (text.isEmpty()) {
        return {};
    }
    const QString v = EvaluateVariable(text);
    // With no open data or past the last row only a variable can give text. So a bare position
    // such as "2" needs an active data set, while "DY_2" works without one.
    if (!v.isEmpty() || !(data && data->Active()) || data->Eof()) {
        return v;
    }
    return EvaluateFieldExpression(data, text);
}

TTplCellReader::TTplCellReader(TPrintTemplate& tpl, const TxxGridCol& col)
    : tpl_(&tpl)
    , col_(col)
{
    // A text that may name a variable (page number, date) is read afresh on every row.
    const QString& text = col.Field;
    // Wider than IsTemplateVariable on purpose of matching EvaluateVariable's own test: a field
    // such as "AB_CODE" also takes the slower path, with the same text as a result.
    const bool variable = text.size() > 3 && text.at(2) == u'_';
    if (!text.isEmpty() && !variable && tpl.GridData && tpl.GridData->Active()) {
        data_ = tpl.GridData;
        expression_ = TPrintTemplate::ParseFieldExpression(data_, text);
        parsed_ = true;
    }
}

QString TTplCellReader::Text() const
{
    // If the template has been given other grid data since, the stored Field pointers belong to
    // the old query, so the text is worked out afresh. The reader holds a pointer to the template,
    // which must outlive it; the column is a copy.
    if (!parsed_ || tpl_->GridData != data_) {
        return tpl_->GetCellText(col_);
    }
    if (!data_->Active() || data_->Eof()) {
        return {};
    }
    return tpl_->EvaluateFieldExpression(expression_);
}
