#pragma once
// Requisition templates without a window: the template list of a kind, its lines and their update
// statements, the checks of a line, the save of a new or changed template (a new number drawn under a lock
// of the table, so two workstations saving at once get two numbers) and the delete of a line.

#include "Sql.h"

#include <QList>
#include <QString>

class Database;
class Query;
struct UpdateSQL;

// The drug lookup of a template kind's lines.
QString TemplateLookupTable(const QString& kind);

// Which templates the dialog lists: those of the department to the supplier, or (for a materials store,
// kinds "k" and "c") every department's to the supplier.
struct TTemplateFilter
{
    qint64 Dept = 0;
    bool ByDept = true;
    QString Supplier;
};
TTemplateFilter TemplateFilterFor(qint64 dept, const QString& supplier, const QString& supplierKind);

struct TTemplateHeader
{
    QString Number;
    QString Name;
    QString Pinyin;
    QString Wubi;
};
QList<TTemplateHeader> ReadTemplateList(const QString& kind, const TTemplateFilter& filter);

// Opens the lines of a template (none for an empty number) with cached updates.
void OpenTemplateLines(Query& lines, const QString& kind, const QString& number);
// The statements that write the cached line changes.
const UpdateSQL& TemplateLineUpdates();

// The refusal of a line: no drug name, or a quantity below 0; empty when it may be posted.
QString TemplateLineRefusal(const QString& name, const QString& quantity);

enum class TTemplateMode { Browse, AddMast, AddDetl, Edit };

struct TTemplateSave
{
    TTemplateMode Mode = TTemplateMode::Browse;
    QString Kind;
    QString Number; // the template being changed
    QString Name; // the name edit, trimmed
    QString ShownName; // the template list's name of it
    QString Pinyin;
    QString Wubi;
    qint64 Dept = 0;
    QString Supplier;
    int OperatorNo = 0;
};
struct TTemplateSaveOutcome
{
    QString Warning; // refused before anything was written
    int Row = -1; // the line a refusal names (0-based)
    bool Saved = false;
    QString Number;
};
// Writes the header and the lines' cached updates in one transaction ("Commit"); a database failure sends
// "RollBack" and answers not saved without a message.
TTemplateSaveOutcome SaveTemplate(const TTemplateSave& save, Query& lines, Database* db = nullptr);

// Deletes the current line of the lines at once ("Commit"); raises after undoing it.
void DeleteTemplateLine(Query& lines);
