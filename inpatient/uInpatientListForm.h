#pragma once
// What the inpatient windows over a list of prescriptions and the lines of the current one share: the list
// above its lines, the current row's fields, the lines opened with their amounts, both closed with the window,
// F3 for the dispensing button and the Alt keys of the four places a user jumps to.

#include "Sql.h"
#include "uBaseDLLForm.h"
#include "uInpatientGrids.h"

#include <QString>
#include <QVariant>

#include <functional>

class QSplitter;
class QToolButton;
class Query;
class TDBGridEh;

class TInpatientListForm : public TBaseDLLForm
{
    Q_OBJECT
public:
    QToolButton* TBtnAdd = nullptr; // 发药(F3), made by the window in its toolbar
    TDBGridEh* DBGridEh2 = nullptr; // the prescriptions
    TDBGridEh* DBGridEh1 = nullptr; // the lines of the current one
    Query* QueryZYCF = nullptr;
    Query* QueryCFMX = nullptr;

    virtual void TBtnAddClick() = 0;

protected:
    using TBaseDLLForm::TBaseDLLForm;

    // The two queries, then the list above its lines in the splitter returned.
    QSplitter* BuildListAndLines(QWidget* parent);
    // The lines of the current prescription (sql binds :CFLSH0) with their amounts; none while the list is empty.
    void OpenLinesOf(const Sql& sql);
    QString Current(const QString& field) const;
    // The list over QueryZYCF with its dates as days; shown gives the text of a field's value (none: as stored).
    void ShowList(std::function<QVariant(const QString& field, const QString& text)> shown);
    // The lines over QueryCFMX, insured drugs in green.
    void ShowLines();
    bool ListEmpty() const;
    void FormClose(TCloseAction& action) override;
    // F3, and Alt+1 to Alt+4: first, second, the list, its lines.
    void ListKeys(int& key, Qt::KeyboardModifiers shift, QWidget* first, QWidget* second);
};
