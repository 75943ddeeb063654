#pragma once
// The data module: DBHis on the host's connection, the shared queries, the grid styles, and the short
// SQL routines every form calls. Failing routines show one error box and end the caller's step with
// SilentAbort; the first-value readers and the ReopenQuery family never raise. A lost connection is no
// statement's fault: the routines pass it on as the DbError it is, for the place where the operation
// ends to show it once (ShowConnectionLost).

#include "Database.h"
#include "QueryModel.h"

#include <QObject>
#include <functional>
#include <memory>

struct pg_conn;

// A grid style as plain values; colours in the workstation's order $00BBGGRR ($FF0000nn: system colour nn).
struct TcxStyle
{
    explicit TcxStyle(
        quint32 color = 0xFFFFFF, quint32 textColor = 0, const QString& fontName = {}, int fontPixelSize = 0)
        : Color(color)
        , TextColor(textColor)
        , FontName(fontName)
        , FontPixelSize(fontPixelSize)
    { }
    quint32 Color;
    quint32 TextColor; // used only with a font
    QString FontName; // empty: the grid's own font
    int FontPixelSize;
};

class TDLLDM : public QObject
{
    Q_OBJECT
public:
    // DBHis borrows the host's open connection: no login of its own, never closed here.
    explicit TDLLDM(pg_conn* hostConnection, QObject* parent = nullptr);
    // DBHis is an existing database component (a second workstation, tests); not owned.
    explicit TDLLDM(Database* database, QObject* parent = nullptr);
    ~TDLLDM() override;

    Database* DBHis = nullptr;
    Query* qryGeneral = nullptr;
    Query* qryCmd = nullptr;
    Query* QryTemp = nullptr;
    Query* QryCmd2 = nullptr;
    Query* qryGeneral2 = nullptr;
    Query* qryGeneral3 = nullptr;

    TcxStyle cxSingle {0xFDEBDD}; // odd records; CxOddRowColor replaces it
    TcxStyle cxDouble {0xFFFFFF}; // even records; CxEvenRowColor replaces it
    TcxStyle cxGridLine {0xDF8E70};
    // The high byte $20 stands as the workstation's form had it; the colour is the low three bytes.
    TcxStyle cxGroup {0x20A57048};
    TcxStyle cxTitle {0x20EFC7AB};
    TcxStyle cxGroupTitle {0xFF00000F}; // button face
    TcxStyle cxContentMaster {0xA0D9FF, 0, QStringLiteral("宋体"), 12};
    TcxStyle cxContentDetail {0xD7F4FF, 0, QStringLiteral("宋体"), 12};
    TcxStyle cxStyleGridTitle {0xFBFDDF};
    TcxStyle cxStyleGridHeaderTS {0xFF00FF, 0x000000, QStringLiteral("宋体"), 14};

    // The server session DBHis was bound to (0 when the connection was down): the host's handle may
    // stay the same while the connection behind it is made again.
    int BoundBackendPid = 0;

    void DataModuleCreate();
    void DataModuleDestroy() { }

    // Row stripes: cxSingle for an odd record index, cxDouble for an even one (the first row is even).
    const TcxStyle& cxGridDBTableViewStylesGetContentStyle(int recordIndex) const;
    // Tree views of drugs are never edited in place.
    bool cxtvYpTreeViewEditing() const { return false; }

private:
    std::unique_ptr<Database> ownDatabase_;
};

extern TDLLDM* DLLDM;
extern QString HisDatabaseName; // DBHis's database name, "His_DB"

// The handlers PrepareFormComponents gives to grids and trees: the background of a grid row from
// its record index, and the answer to a tree's editing request.
extern QueryModel::RoleHook GridContentStyleHandler;
extern std::function<bool()> TreeViewEditingHandler;

// The database component queries are bound to: DBHis, or the default database before the data module exists.
Database* HisDatabase();

bool IsConnectionLost(const DbError& e);
// "与数据库的连接已断开" with the server's words behind "详情", once per call of the host: the steps after
// the one that noticed it fail the same way and add nothing.
void ShowConnectionLost(const DbError& e);
// A new call of the host: the next lost connection is shown again.
void ResetConnectionLostShown();

// Every routine takes SQL text (literals, see Sql.h) and, in the forms with `params`, named values bound
// as parameters (name -> value, names in any case).

// Opens SQL on a new query bound to DBHis; the caller frees it.
std::unique_ptr<Query> OpenNewQuery(const Sql& sql, const QVariantMap& params = {});
// Binds the query to DBHis with the statement as its one line and opens it.
bool OpenQuerySQL(Query* query, const Sql& sql, const QVariantMap& params = {});
// Executes on a new query, then "Commit" when asked. With Commit the two are one write block (a
// Transaction): a failure rolls back the work it would have committed before its box shows; inside a
// caller's Transaction, "Commit" keeps the work for the caller's scope.
bool ExecSQLText(const Sql& sql, bool commit, const QVariantMap& params = {});
// ExecSQLText; on any failure "RollBack" and "Commit" are sent, then the statement's box, and the caller
// is silently aborted. Inside a caller's Transaction the rollback is the caller's scope's to do.
void ExecSQLTextSafe(const Sql& sql, bool commit, const QVariantMap& params = {});
// ExecStatement, ExecSQLNoCommit, ExecSQLWithParam(s) and ExecSQLText without "Commit" join the work open on
// the connection; a failure rolls all of it back before its box shows (the caller is aborted after).
void ExecStatement(const Sql& sql, const QVariantMap& params = {});
void ExecSQLNoCommit(const Sql& sql, const QVariantMap& params = {});
void ExecSQLWithParam(const Sql& sql, const QString& paramName, const QString& value);
void ExecSQLWith2Params(
    const Sql& sql, const QString& name1, const QString& value1, const QString& name2, const QString& value2);
// No message: the database error reaches the caller unchanged. Callers send "Commit" themselves.
bool ExecSQLOnNewQuery(const Sql& sql, const QVariantMap& params = {});

// First column of the first row as text on DLLDM->qryGeneral: "" for no row, "-1" for any error
// (the query stays open). AsBlob reads the field's bytes as the text.
QString QueryFirstValue(const Sql& sql, bool asBlob = false);
QString QueryFirstValue(const Sql& sql, const QVariantMap& params, bool asBlob = false);
// The same with named text parameters: "" for no row and for any error; the query is closed after.
QString QueryFirstValueByParam(
    const Sql& sql, const QString& paramName, const QString& paramValue, bool asBlob = false);
QString QueryFirstValueBy2Params(const Sql& sql, const QString& name1, const QString& value1, const QString& name2,
    const QString& value2, bool asBlob = false);
QString QueryFirstValueBy3Params(const Sql& sql, const QString& name1, const QString& value1, const QString& name2,
    const QString& value2, const QString& name3, const QString& value3);
QString QueryFirstValueByParams(const Sql& sql, const QVariantMap& params, bool asBlob = false);
// Whether the last call of the QueryFirstValue family failed, so a caller can tell an error from a
// value that reads "-1" or "".
bool QueryFirstValueFailed();
// The database's error of that failure; nullptr when the last call succeeded or failed otherwise.
const DbError* QueryFirstValueError();

// Close, set the statement, set the parameters, open. Errors are written to the log, not raised.
void ReopenQuery(Query* query, const Sql& sql, const QVariantMap& params = {});
void ReopenQueryByParam(Query* query, const Sql& sql, const QString& paramName, const QString& value);
void ReopenQueryBy2Params(Query* query, const Sql& sql, const QString& name1, const QString& value1,
    const QString& name2, const QString& value2);
// Close and open again, when its SQL text is not blank.
void RefreshQuery(Query* query);
