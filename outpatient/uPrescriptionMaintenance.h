#pragma once
// What the prescription maintenance window and the clean-up of expired prescriptions share: the columns of
// their prescription list and line grids, the lines of a prescription with their amounts, and the writes
// on uncharged prescriptions, each guarded by the state it expects.

#include "Sql.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QComboBox;
class Query;
class TDBGridEh;

// A cell editor that offers the texts of a code list and carries the chosen code.
class TCodeListEditor : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Code READ Code WRITE SetCode USER true)
public:
    TCodeListEditor(QWidget* parent, const QList<QPair<QString, QString>>& codes);
    QString Code() const;
    void SetCode(const QString& code);
    QComboBox* Combo;
};

// Line flags, prescription states and insurance classes as the grids name them.
const QList<QPair<QString, QString>>& LineFlagNames();
const QList<QPair<QString, QString>>& PrescriptionStateNames();
const QList<QPair<QString, QString>>& InsuranceClassNames();

// The list columns; the age column shows NL0000, the department column GHKSMC, the entering operator LRY000.
void BuildPrescriptionListColumns(TDBGridEh* grid, Query* list);
// The line columns; the deposit columns (寄药数, 实际数量) only when asked. Insured lines are green.
void BuildPrescriptionLineColumns(TDBGridEh* grid, Query* lines, bool depositColumns);

// The dispensable lines of the prescription ordered by group, each with its amount C_YPJE rounded by the
// line settings ("" when it cannot be computed); no number gives no lines.
void OpenMaintenanceLines(Query* lines, const QString& number);

// The lines the follow-up took over from its source (the source's '+' lines of the follow-up's drugs) go
// back to 'Z'. Does not commit.
void GiveBackTakenOverLines(const QString& number, const QString& source);
// Removes an uncharged prescription ('0' or '4'): the header under its state condition first, its lines
// only when the header went. False when nothing was removed. Does not commit.
bool DeleteUnchargedPrescription(const QString& number);
// Voids the prescription when it is '0' or '4', or also '5' when asked. False when nothing changed. Does
// not commit.
bool VoidUnchargedPrescription(const QString& number, bool alsoState5);

// "Rollback" and the failure box of a write ("错误" / "操作失败,可能该处方已被处理了.") with the detail.
void ReportFailedWrite(const QString& detail);

#include <functional>

// How a guarded write on one prescription ended.
enum class TGuardedWrite { Done, NothingChanged, Failed };
// One guarded write in a transaction of its own: write answers false when the prescription was no longer in
// the state it expects. Done: "Commit" sent. Otherwise ReportFailedWrite, with the database's message when
// the write failed.
TGuardedWrite RunGuardedWrite(const std::function<bool()>& write);
// Shows doneMessage after Done. True when the list is to be read again: after Done, and after NothingChanged
// (another workstation moved the prescription on), not after a failure.
bool ShowGuardedWrite(TGuardedWrite outcome, const QString& doneMessage);
// The guards before a void or delete (verb "作废" or "删除"), false with the error shown when one stops it: a
// charged prescription, and a priced one not entered in the pharmacy (entry source other than '1' or '2').
bool MayVoidOrDeleteCharged(bool charged, const QString& verb);
bool MayVoidOrDeleteEntered(double total, const QString& entrySource, const QString& verb);
// Deletes an uncharged prescription after the lines its follow-up took over went back to the source
// (followed: the source's number, "" for none).
TGuardedWrite DeleteGivingBack(const QString& number, const QString& followed);
