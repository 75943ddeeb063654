#pragma once
// What the ward dispensing windows share: a list (patients or drugs) over the request lines of its current
// row, whose status alone is edited and saved when the focus leaves the lines; the grid keys, the hint shown
// on activation, the print question and mode, and the error box of a run.

#include "Database.h"
#include "uBaseDLLForm.h"

#include <QString>

#include <exception>
#include <initializer_list>

class QEvent;
class QWidget;
class TDBGridEh;
class TGridColumn;

class TWardLinesForm : public TBaseDLLForm
{
    Q_OBJECT
public:
    TDBGridEh* DBGridEh2 = nullptr; // the list, multi-select
    TDBGridEh* DBGridEh1 = nullptr; // the lines of its current row; only the status is editable

    // The cached status changes of the lines, committed; false after "修改标志时出错.".
    bool SaveLineStatuses();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    // hint: shown on the host's status line when the window is activated; lineKeys: Enter in the lines
    // goes to the next line and Space edits the status.
    TWardLinesForm(QWidget* parent, const QString& caption, const QString& hint, bool lineKeys);

    // The list and the line query over YF_YZYPSQ, whose changed statuses the save writes back, and their grids.
    void MakeQueries(Query*& list, const QString& listName, Query*& lines, const QString& linesName);
    // The status column with its pick list as the lines' last column; every other column read-only.
    TGridColumn* AddStatusColumn();
    // The tools in a row above the list and the lines, split the given way (the lines take the room left).
    void LayOut(std::initializer_list<QWidget*> tools, Qt::Orientation split);

    // "是否打印处方?" when the user asks for it; false when answered No.
    static bool AskPrint();
    // "0" preview, "1" print at once.
    static QString PrintModeText();
    // The error box (title) with the error's text; a lost connection goes on to the handler guard. Call it
    // inside a catch.
    static void ShowRunError(const std::exception& e, const QString& title = QStringLiteral("错误"));

    // The base close, the focus to the list and both queries closed.
    void FormClose(TCloseAction& action) override;
    void FormActivate() override;

    Query* ListQuery() const { return list_; }
    Query* LineQuery() const { return lines_; }

private:
    QString hint_;
    bool lineKeys_;
    Query* list_ = nullptr;
    Query* lines_ = nullptr;
};

// A dispensing window the ward list opens for one ward: the ward and the kind of orders it dispenses come as
// properties.
class TWardRunForm : public TWardLinesForm
{
    Q_OBJECT
    Q_PROPERTY(int WardNo MEMBER WardId)
    Q_PROPERTY(QString WardName MEMBER WardName)
    Q_PROPERTY(QString OrderKind MEMBER OrderKind)
public:
    int WardId = 0;
    QString WardName;
    QString OrderKind; // empty all, "0" long-term, "1" short-term (CLBZ00)

protected:
    using TWardLinesForm::TWardLinesForm;
};
