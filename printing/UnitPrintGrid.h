#pragma once
// The grid print form: a grid's columns, rows and footers copied into a sheet with a title, a subtitle
// and two footer texts, where the operator formats, prints or saves it.

#include "ModalDialog.h"
#include "SheetBook.h"

#include <QPointer>

class QComboBox;
class QToolButton;
class TDataGrid;

// What the grid print form shows; ShowPrintGridForm fills it before the form opens.
struct TGridData
{
    QString Title;
    QString SubTitle;
    QString Footer1;
    QString Footer2;
    QPointer<QObject> Grid;
    void Reset() { *this = TGridData(); }
};
extern TGridData GridPrintData;

class TfrmPrintGrid : public TModalDialog
{
    Q_OBJECT
public:
    explicit TfrmPrintGrid(QWidget* parent = nullptr);

    SheetBook* Book;
    TSheetView* F1Book1;
    QToolButton* ToolBtnOpen;
    QToolButton* ToolBtnSave;
    QToolButton* ToolBtnReply;
    QToolButton* ToolBtnSetPrinter;
    QToolButton* ToolBtnPrint;
    QToolButton* ToolBtnExit;
    QComboBox* cmbScale;
    QToolButton* ToolBtnFont;
    QToolButton* ToolBtnLeft;
    QToolButton* ToolBtnCenter;
    QToolButton* ToolBtnRight;
    QToolButton* ToolBtnGeneral;
    QToolButton* ToolBtnCurrency;
    QToolButton* ToolBtnPercent;
    QToolButton* ToolBtnFixed;
    QToolButton* ToolBtnNoBorder;
    QToolButton* ToolBtnFillBorder;
    QToolButton* ToolBtnBorder;
    QToolButton* ToolBtnCenterBorder;
    QToolButton* ToolBtnSelected;

    // Reads XT_DCDYBGSJDQFS, sets the caption and fills the sheet.
    void FormShow();
    void FillPrintGridSheet();
    void SaveSheet();
    void OpenSheet();
    // The font of the font dialog applied to the selection.
    void ApplyFont(const QFont& font);

    // The sheet rows of the last fill: header row, first data row, last used row.
    int HeaderRow() const { return headerRow_; }
    int FirstDataRow() const { return firstDataRow_; }
    int LastUsedRow() const { return lastUsedRow_; }

private:
    void SetDataCellAlignment(SheetFormat& f, const QString& text, bool isNull, bool cxView) const;
    void Horizontal(SheetHAlign align, bool keepVertical);
    void Vertical(SheetVAlign align);
    void NumberFormat(SheetNumberFormat format);
    void ChooseFont();

    QString alignMode_;
    int headerRow_ = 0;
    int firstDataRow_ = 0;
    int lastUsedRow_ = 0;
};

// Stores the five values in GridPrintData and shows the form modally.
void ShowPrintGridForm(QObject* grid, const QString& title, const QString& subTitle = {}, const QString& footer1 = {},
    const QString& footer2 = {});

// The starting workbook read before every fill when it is there: F1Book.xlsx beside the host program.
QString PrintGridStartingWorkbook();

// The file a sheet is saved to, asked with baseName + ".xlsx" proposed; the extension of the chosen kind
// (.xlsx or .csv) is added when none was typed. Empty, after "没有保存文件。", when none was chosen.
QString AskSheetFileName(const QString& baseName);
