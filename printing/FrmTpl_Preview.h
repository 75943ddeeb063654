#pragma once
// The preview window of a template run: pages with thumbnails, page moves, zoom, printing all pages,
// the current page or a range, the printer choice, and the spreadsheet copy saved as a file.

#include "ModalDialog.h"
#include "Unit_TplReport.h"

#include <QScrollArea>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSplitter;
class QToolBar;
class QToolButton;
class SheetBook;

// The page canvas: one recorded page at a zoom.
class TPrintPreview : public QScrollArea
{
    Q_OBJECT
public:
    enum class ZoomMode { WholePage, PageWidth, PageHeight, Percent };

    TPrintPreview(const TTplPageRecorder& pages, QWidget* parent);
    int PageCount() const { return pages_.PageCount(); }
    int CurrentPage() const { return current_; }
    // Limited to 1..page count.
    void SetCurrentPage(int page);
    ZoomMode Zoom() const { return mode_; }
    int ZoomPercent() const { return percent_; }
    void SetZoomMode(ZoomMode mode);
    void SetZoomPercent(int percent);

Q_SIGNALS:
    void PageChanged();
    void ZoomChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Render();
    const TTplPageRecorder& pages_;
    QLabel* canvas_;
    int current_ = 1;
    ZoomMode mode_ = ZoomMode::Percent;
    int percent_ = 100;
};

// A page range typed in the range box: 0, 0 for all pages.
struct TplPageRange
{
    int first = 0;
    int last = 0;
};
// "" all pages; "3" page 3; "2-5" pages 2 to 5; a number that does not convert counts as 1.
TplPageRange ParsePrintPageRange(const QString& text);

class TFrm_Tpl_Preview : public TModalDialog
{
    Q_OBJECT
public:
    TFrm_Tpl_Preview(
        const TTplPageRecorder& pages, const TPrintTemplate& tpl, TplAfterPrint afterPrint, QWidget* parent = nullptr);
    ~TFrm_Tpl_Preview() override;

    TPrintPreview* PrintPreview;
    QListWidget* ThumbnailPreview1;
    QSplitter* Splitter1;
    QToolBar* tlb1;
    QAction* actPrint;
    QAction* actPrintAll;
    QAction* actPrintNo;
    QAction* actPrinter;
    QAction* actClose;
    QAction* actFirst;
    QAction* actPrior;
    QAction* actNext;
    QAction* actLast;
    QAction* actOrg;
    QAction* actPageWidth;
    QAction* actFullPage;
    QLineEdit* EdtPage;
    QComboBox* cbbZoomComboBox;
    QToolButton* TlBtnRefresh;
    QToolButton* TlBtnExport;
    QToolButton* ToolButton1;
    QWidget* pnlPrintPage;
    QGroupBox* grpPageRange;
    QRadioButton* rbAllPage;
    QRadioButton* rbCurPage;
    QRadioButton* rbPrintPage;
    QLineEdit* edtPageRange;
    QPushButton* btnPrint;
    QPushButton* Button1;

    // The spreadsheet copy; nullptr when the run offers no export.
    SheetBook* F1Book1() const;
    bool Busy() const { return busy_; }
    bool RefreshRequested() const { return refresh_; }

    // The print actions by tag: 1 the current page, 2 all pages, 3 the page-range dialog.
    void PrintByTag(int tag);
    void PrintPages(int first, int last);
    void ExportSheet();
    void MoveByTag(int tag);

private:
    // Set-up steps of the constructor.
    void BuildPageRangePanel();
    void SyncZoomBox();
    void SyncPage();

    void SelectZoomEntry(int index);
    void EndOfDocument();
    bool PrinterInstalled() const;
    void ChoosePrinter();

    const TTplPageRecorder& pages_;
    int templateId_;
    TplAfterPrint afterPrint_;
    std::unique_ptr<QPrinter> printer_;
    bool busy_ = false;
    bool refresh_ = false;
    bool syncingZoom_ = false;
};

// The preview of a run, shown modally and maximised; runs the template's preview again when the
// operator asked for a new query.
void ShowTemplatePreviewWindow(
    const TTplPageRecorder& pages, const TPrintTemplate& tpl, const TplAfterPrint& afterPrint);
