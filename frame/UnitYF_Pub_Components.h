#pragma once
// The hidden form holding the stored procedures, number functions and queries every business form
// shares, and the wrappers that call the workflow procedures.

#include "Database.h"
#include "QueryModel.h"
#include "uBaseDLLForm.h"
#include "uModuleGlobals.h"

#include <QList>
#include <QString>
#include <memory>

class TFrmYF_Pub_Components : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TFrmYF_Pub_Components(QWidget* parent = nullptr);
    ~TFrmYF_Pub_Components() override;

    // Database functions: "Result" is the number.
    StoredProc SF_YK_GETDJH; // P_LSH kind, P_DJH the typed short number
    StoredProc SF_YK_GETLSH; // P_LSH kind, P_BMBH department for the kinds numbered per department

    // The granule device's own database ("QCF_DB"); connected by the device link when a site has one.
    Database* DbFireBird = nullptr;
    // Connects DbFireBird from the workstation's host setting [FireBirdQCF] CONNINFO (a libpq conninfo
    // without password: the password file gives it). False, with DbFireBird unset, when the setting is
    // missing or the server refuses; detail then holds why.
    bool ConnectDbFireBird(QString* detail = nullptr);
    Query* QueryCFDY = nullptr; // print lines of an outpatient herbal prescription
    QueryModel* DS_CFDY = nullptr;
    Query* QryQCFCF = nullptr; // lines exported to the granule device, cached updates

    StoredProc SP_YF_ZLKCYPCKC;
    StoredProc SP_YF_YPKCJZ;
    StoredProc SP_YF_YPCKMX_EDIT;
    StoredProc SP_YF_YPCKD0_AUDIT;
    StoredProc SP_YF_PDZDHB;
    StoredProc SP_YF_YPPDQR;
    StoredProc SP_YF_BGPDZT;
    StoredProc SP_YF_YPRKD0_AUDIT;
    StoredProc SP_YK_YPQLD0_EDIT;
    StoredProc SP_YF_YPSLCKQR;
    StoredProc SP_YF_YKQLD0_COPY;
    StoredProc SP_YF_JPSCHZBQ;
    StoredProc SP_YF_ZYDJDJCZ;
    StoredProc SP_YF_JPPSD;
    StoredProc SP_YF_JCDXJY;
    StoredProc SP_YF_JYDZCKD;
    StoredProc SP_YF_KSJCZRKD;
    StoredProc SP_YF_KSJYZCKD;
    StoredProc SP_YF_ZYDJBQ_PRINT;
    StoredProc SP_YF_MZCFZRKD;
    StoredProc SP_YF_PCKCMX_DISABLE_AYPLB;

private:
    std::unique_ptr<Database> ownFireBird_;
};

// Created once by the module's first call, shared by every form.
inline TFrmYF_Pub_Components*& FrmYF_Pub_Components = ModuleContext().FrmYF_Pub_Components;

// A workflow procedure's answer, returned with its call: the flag PZXCGBZ ("0" failed, "1" done), the
// message PTSXX00 and the detail PXXXX00, each as text. A wrapper whose call raised answers "0",
// "过程 <name> 执行失败" and the database's text.
struct TSpResult
{
    QString Flag;
    QString Message;
    QString Detail;

    bool Failed() const { return Flag == u"0"; }
    // The reason a refusal's box shows: the user text of a raised error the detail carries ("…:text!*"),
    // else the message, else the whole detail, else `otherwise` (a routine that refused without a word).
    QString Reason(const QString& otherwise = {}) const;
};
// The answer of a procedure that has run: its outputs PZXCGBZ, PTSXX00 and PXXXX00 (any letter case).
TSpResult SpResultOf(StoredProc& proc);

// Wrappers: arguments are texts (numbers as decimal text), set by name; they never raise.
// The caller checks the answer, shows the message and detail, and sends "RollBack" itself.

// Popflag "0" insert, "1" update, "2" delete.
[[nodiscard]] TSpResult EditStockOutLine(const QString& Popflag, const QString& Pckdh00, const QString& Pypckpc,
    const QString& Pypqlpc, const QString& Pypnm00, const QString& Pypmc00, const QString& Pypgg00,
    const QString& Pckdw00, const QString& Pgjdj00, const QString& Plsdj00, const QString& Ppfdj00,
    const QString& Pcksl00, const QString& Pzhl000, const QString& Pcxbz00, const QString& Pcxckpc,
    const QString& Pbz0000, const QString& Pscph00, const QString& Pypsxrq, const QString& Pckje00,
    const QString& Pczy000, const QString& Pczyks0, const QString& Pcommit, const QString& Pykrkpc);
// Deletes the removed lines, then inserts the rows without a line id (YPCKPC empty or 0) and updates
// the rows whose id is kept; a kept id that is also removed counts as removed only. Stops at the first
// failure and answers it, else the last call's answer (an empty flag when nothing was sent). Nothing is
// committed.
[[nodiscard]] TSpResult SaveStockOutLines(
    const QString& outNo, const QList<double>& removedIds, QList<double> keptIds, Query& lines);
[[nodiscard]] TSpResult AuditStockOutDoc(const QString& Pckdh00, const QString& Pqrrq00, const QString& Pqrsj00,
    const QString& Pczy000, const QString& Pczyks0, const QString& Pcommit);
[[nodiscard]] TSpResult AuditStockInDoc(const QString& Prkdh00, const QString& Pqrrq00, const QString& Pqrsj00,
    const QString& Pczy000, const QString& Pczyks0, const QString& Pcommit);
[[nodiscard]] TSpResult EditStoreRequisition(const QString& Popflag, const QString& Pqldh00, const QString& Pykbmbh,
    const QString& Pcklxbh, const QString& Pckqxbh, const QString& Plyrbh0, const QString& Pqlzt00,
    const QString& Pqlrq00, const QString& Pqlsj00, const QString& Psfsh00, const QString& Pzkje00,
    const QString& Pbz0000, const QString& Prkdh00, const QString& Pczy000, const QString& Pczyks0,
    const QString& Pcommit, const QString& Pqrrq00, const QString& Pqrsj00, const QString& Pqrrbh0,
    const QString& Pshrq00, const QString& Pshsj00, const QString& Psfyjd0);
// Psyspid is the login process number, Pqrrbh0 the confirmer.
[[nodiscard]] TSpResult ConfirmRequisitionStockOut(const QString& Pypqldh, const QString& Psyspid,
    const QString& Pqrrbh0, const QString& Pczy000, const QString& Pczyks0, const QString& Pcommit);
// newNo receives the copy's number (PNEWDJH).
[[nodiscard]] TSpResult CopyStoreRequisition(
    const QString& Pypqldh, const QString& Pczy000, const QString& Pczyks0, const QString& Pcommit, QString& newNo);
// Pckdh00: in, the stock-out number to use or empty; out, the number used ("" when the call failed).
[[nodiscard]] TSpResult ConvertBorrowToStockOut(const QString& Pyckdh0, const QString& Pcksllx, const QString& Pckmxc0,
    const QString& Pczy000, const QString& Pczyks0, const QString& Pcommit, QString& Pckdh00);

// Document numbers (errors reach the caller, which rolls back)
// A call that began the transaction ends it; work open before the call stays open.

// The next number of a kind such as "YFYPRKDH"; deptNo for the kinds numbered per department.
QString NextDocumentNo(const QString& kind, const QString& deptNo = {});
// The full number of a typed short one, trimmed.
QString ExpandDocumentNo(const QString& kind, const QString& typed);
