#pragma once
// What the two correction windows share: the toolbar with the reversal button, the document number field
// in the header, the grid of the lines not yet reversed (several selectable), Enter in the number field to
// load, Alt+1 back to it, the reversal button enabled only for the loaded number, the selected batches and
// the grid preview.

#include "Database.h"
#include "uBaseDLLForm.h"
#include "uReviewFormBase.h"

#include <QList>
#include <QString>

class QGridLayout;
class QLabel;
class QToolButton;
class Query;
class TUserMaskEdit;
struct TcxGridPrintParam;

// A cell of the header's row: a caption, or a widget.
struct THeaderCell
{
    THeaderCell(const QString& caption)
        : Caption(caption)
    { }
    THeaderCell(QWidget* widget)
        : Widget(widget)
    { }
    QString Caption;
    QWidget* Widget = nullptr;
};

class TReversalFormBase : public TBaseDLLForm
{
    Q_OBJECT
public:
    TReversalFormBase(QWidget* parent, const QString& caption, const QString& reverseName, const QString& numberName);

    QWidget* ToolBar1;
    QToolButton* TBtnPrint;
    QToolButton* TBtnHelp;
    QToolButton* TBtnExit;
    TDBGridEh* DBGridEh1; // the lines not yet reversed

    QString LoadedNumber() const { return loadedNo_; }
    // Enter in the number field.
    virtual void LoadDocument() = 0;

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormShow() override;
    void FormActivate() override;
    // A label of the header that shows a value of the loaded document.
    QLabel* NewHeaderValue(const QString& name);
    // The header: the title centred over its row, then the row's cells left to right.
    void LayOutHeader(const QString& title, std::initializer_list<THeaderCell> row);
    // The lines query named name on sql (its parameter the key field), returned, and the grid's columns, read-only.
    Query* SetLines(
        const QString& name, const Sql& sql, const QString& keyField, std::initializer_list<TReviewColumn> columns);
    void OpenLines(const QString& number);
    // The purchase side hidden where the setting asks, the number field empty and focused, no lines.
    void ShowEmpty();
    // The head query named name on sql, returned: its parameters YFBMBH and keyField, the document's type in
    // typeField. The kind's counter completes a typed number; for a number that names no document notFound is
    // shown and the labels cleared.
    Query* SetHead(const QString& name, const Sql& sql, const QString& keyField, const QString& typeField,
        const QString& counterKind, const QString& notFound, std::initializer_list<QLabel*> labels);
    // The typed number (TypedNumber) into number, its head opened by this pharmacy and its type taken; false
    // (ShowNotFound) when there is none.
    bool OpenTypedHead(QString& number);
    // Nothing loaded, the labels and lines emptied, the not-found message shown and the number field selected.
    void ShowNotFound();
    // The typed number, completed from the kind's counter where the user's setting asks.
    QString TypedNumber();
    // The loaded number is still the one typed and has lines.
    bool LoadedWithLines() const;
    // The selected lines' batch keys joined by "*"; message and false when none is selected.
    bool SelectedBatches(const QString& batchField, const QString& message, QString& keys);
    // The selected lines (SelectedBatches) of the loaded document reversed by reverse for the operator, then
    // "冲销成功." shown; a database failure is shown as its text with detail (its ErrorText or ErrorDetail).
    // True when they were reversed.
    bool ReverseSelected(const QString& batchField, const QString& none,
        QString (*reverse)(const QString&, const QString&, int), QString (DbError::*detail)() const);
    // The grid preview with the number and page on the right and the print date at the foot; nothing without
    // lines.
    void PreviewLines(TcxGridPrintParam param);

    QToolButton* reverse_;
    TUserMaskEdit* number_;
    QWidget* header_;
    QGridLayout* headerGrid_;
    Query* lines_ = nullptr;
    QString keyField_;
    QString loadedNo_;
    QString loadedType_;

private:
    Query* head_ = nullptr;
    QString headKey_, typeField_, counterKind_, notFound_;
    QList<QLabel*> notFoundLabels_;
};
