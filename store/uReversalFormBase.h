#pragma once
// What the two correction windows share: the toolbar with the reversal button, the document number field
// in the header, the grid of the lines not yet reversed (several selectable), Enter in the number field to
// load, Alt+1 back to it, the reversal button enabled only for the loaded number, the selected batches and
// the grid preview.

#include "uBaseDLLForm.h"
#include "uReviewFormBase.h"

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
    // The lines query (its parameter the key field) and the grid's columns, read-only.
    void SetLines(Query* lines, const QString& keyField, std::initializer_list<TReviewColumn> columns);
    void OpenLines(const QString& number);
    // The purchase side hidden where the setting asks, the number field empty and focused, no lines.
    void ShowEmpty();
    // Opens the document's head by this pharmacy and the number as keyField; false when there is none.
    bool OpenHead(Query* head, const QString& keyField, const QString& number);
    // Nothing loaded, the labels and lines emptied, the message shown and the number field selected.
    void ShowNotFound(const QString& message, std::initializer_list<QLabel*> labels);
    // The typed number, completed from the kind's counter where the user's setting asks.
    QString TypedNumber(const QString& counterKind);
    // The loaded number is still the one typed and has lines.
    bool LoadedWithLines() const;
    // The selected lines' batch keys joined by "*"; message and false when none is selected.
    bool SelectedBatches(const QString& batchField, const QString& message, QString& keys);
    // The grid preview with the number and page on the right and the print date at the foot.
    void PreviewLines(TcxGridPrintParam param);

    QToolButton* reverse_;
    TUserMaskEdit* number_;
    QWidget* header_;
    QGridLayout* headerGrid_;
    Query* lines_ = nullptr;
    QString keyField_;
    QString loadedNo_;
    QString loadedType_;
};
