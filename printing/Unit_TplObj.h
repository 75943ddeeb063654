#pragma once
// A print template as the designer keeps it in the t_Ctl… tables: its header, parameters, SQL and the
// elements that are drawn. Positions and sizes in 0.1 mm.

#include "Database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

struct TSqlParam
{
    QString Name;
    int EditType = 0;
    int ValueType = 0; // 1 a number; 0 and 2 text
    QString ComboStr;
    QString DisplayText;
    QString Value;
};

struct TSqlParamList
{
    int Sequence = 0;
    int ParamID = 0;
    TSqlParam Param;
};

// What a label, an edit and a date of a template share: name, field, font, alignment, place and visibility.
struct TxxText
{
    QString Name;
    QString Field;
    bool Print = false;
    QString FontName;
    int FontSize = 9;
    QString FontStyle;
    int FontColor = 0;
    int HAlign = 0;
    int VAlign = 0;
    bool Disperse = false;
    int Left = 0, Top = 0, Height = 0, Width = 0;
    bool Visible = false;
};

struct TxxLabel : TxxText
{
    QString Caption;
    bool MulLine = false;
};

struct TxxEdit : TxxText
{
    int Sequence = 0;
};
using TxxDate = TxxEdit;

struct TxxLine
{
    QString Name;
    int Color = 0;
    bool Print = false;
    int Left = 0, Top = 0, Length = 0, Direction = 0, ThickNess = 0;
    bool Visible = false;
};

struct TGridHead
{
    QString Caption;
    bool Merged = false;
};

// Footer values of one group (page or total): the footer text, the row count and the sum.
struct TFooterValues
{
    QString Text;
    double Count = 0;
    double Sum = 0;
};

struct TxxGridCol
{
    QList<TGridHead> HeadLevels;
    QString Field;
    int Align = 0;
    int PageType = 0; // 0 page footer, 1 total footer, 2 both
    int DataType = 0; // 0 text or expression, 1 count, 2 sum
    TFooterValues PageFooter;
    TFooterValues TotalFooter;
    int Width = 0;
    bool Visible = false, Print = false, Fixed = false;
};

struct TxxGrid
{
    QString Name;
    QString SqlText;
    QList<TSqlParamList> Params;
    int Pack = 0;
    QString MasterField;
    int FixRows = 0, Rows = 0, FixColor = 0, DetailColor = 0, LineColor = 0;
    bool Visible = false;
    int Left = 0, Top = 0, Width = 0, Height = 0, FixHeight = 0, DetailHeight = 0;
    QString FontName1;
    int FontSize1 = 9, FontColor1 = 0;
    QString FontStyle1;
    QString FontName2;
    int FontSize2 = 9, FontColor2 = 0;
    QString FontStyle2;
    bool PrintHeader = false, PrintDetail = false, PrintColor = false, PrintVLine = false, PrintHLine = false;
    int Interval = 0;
    int BorderWidth = 0; // 3 × F_BorderStyle
    int BorderColor = 0;
    bool FillAll = false;
    QList<TxxGridCol> Cols; // indexed by F_ColID
    int ColFirst = 0, ColLast = 0;
    bool HasPageFooter = false, HasTotalFooter = false;
    int FooterReserve = 0;
};

// A field expression of a data set ("A", "A+B", "A||B"), split and its fields found once: a grid reads
// the same expression on every row. Valid while the data set stays open with the same fields.
struct TFieldExpression
{
    QString Text;
    QString Op; // "+", "-", "*", "/", "||" or empty
    QStringList Parts; // the text split at Op (the text itself without one)
    QList<Field*> Fields; // one a part; nullptr where the data set has no such field
};

// The template parameter form: fills display texts and values of the parameters that get a control and
// may choose another grid SQL from t_SQLlist. False when cancelled.
class TemplateParamForm
{
public:
    struct SqlChoice
    {
        QString Name;
        QString SqlText;
    };
    virtual ~TemplateParamForm() = default;
    virtual bool Ask(const QString& caption, QList<TSqlParamList>& params, const QList<SqlChoice>& sqlList,
        int templateId, QString& otherSql)
        = 0;
};
// Not owned; nullptr: a template that asks for parameters cannot be loaded.
void SetTemplateParamForm(TemplateParamForm* form);

class ReportRun;

class TPrintTemplate
{
public:
    explicit TPrintTemplate(Database* db = nullptr);
    ~TPrintTemplate();
    TPrintTemplate(const TPrintTemplate&) = delete;
    TPrintTemplate& operator=(const TPrintTemplate&) = delete;

    // False when the template cannot be printed: LastError says why (empty when the parameter form was
    // cancelled). Nothing is written to the database either way.
    bool Load(const QString& sysId, int templateId);
    void ClearElements();
    void CloseTables();

    QString EvaluateVariable(const QString& text);
    QString EvaluateFieldExpression(Query* data, const QString& text) const;
    static TFieldExpression ParseFieldExpression(Query* data, const QString& text);
    QString EvaluateFieldExpression(const TFieldExpression& expression) const;
    QString GetRowValue(int n) const;
    QString GetLabelText(const TxxLabel& label);
    QString GetEditText(const TxxEdit& edit);
    QString GetCellText(const TxxGridCol& col);
    // A variable's value, else the field expression over the current row of data; nothing for no text.
    QString FieldOrVariableText(Query* data, const QString& text);

    double Zoom = 0;
    QString LastError;
    QString LastErrorDetail; // the database's own words, behind "详情"
    int RowsPerPage = 20;
    int Orientation = 0;
    int PaperWidth = 0, PaperHeight = 0, Color = 0, BorderColor = 0;
    QString SysId;
    int TempId = 0;
    QString NameCn;
    int Pack = 0;
    QString SqlText;
    int DataSrc = 0, Model = 0, ModelDirect = 0, ModelColCount = 0, ModelRowCount = 0, MenuShow = 0;

    // The page XT_PAGE shows: the layout keeps it while it lays the run out.
    int PageCounter = 0;

    // Not owned when set by a caller; the template's own data sets are kept in ownMain_/ownGrid_.
    Query* MainData = nullptr;
    Query* GridData = nullptr;
    QStringList RowValues;

    QList<TSqlParamList> Params;
    QString OtherSql;
    QList<TxxLabel> Labels;
    QList<TxxLine> Lines;
    QList<TxxEdit> Edits;
    QList<TxxDate> Dates;
    QList<TxxGrid> Grids;

    // Text that stands for "the number of pages laid out" until the run knows it.
    static const QString TotalPageMark;

private:
    bool LoadElements();
    bool OpenOwnSql(const QString& text, const QList<TSqlParamList>& params, std::unique_ptr<Query>& into);

    Database* db_;
    // While Load runs the template's own SQL: the report connection's read-only run.
    std::unique_ptr<ReportRun> report_;
    std::unique_ptr<Query> ownMain_, ownGrid_;
};

// What GetCellText gives for a column, row after row of the grid data, with the column's expression
// parsed once when the column cannot name a variable. Valid while the grid data stays open.
class TTplCellReader
{
public:
    TTplCellReader(TPrintTemplate& tpl, const TxxGridCol& col);
    QString Text() const;

private:
    TPrintTemplate* tpl_;
    TxxGridCol col_;
    bool parsed_ = false;
    Query* data_ = nullptr; // the grid data the expression was parsed against
    TFieldExpression expression_;
};

// Text helpers of the template tables.
bool IsTemplateVariable(const QString& text);
int CountTextParts(const QString& text, QChar separator);
QString PopTextPart(QString& text, QChar separator);
bool FontBold(const QString& style);
bool FontItalic(const QString& style);
double TextToFloatDef(const QString& text, double def);
// The shortest decimal text of a value, at most 15 significant digits, no thousands separator.
QString TplNumberText(double value);
// Rounds to two decimals, halves to the even neighbour.
double TplRound2(double value);
// A template's SQL runs only when it is one query: it must read, never write.
bool IsReadOnlyQuery(const QString& text);
