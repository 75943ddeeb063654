/*
 * Shows recorded template pages on a zoomable canvas and prints chosen pages of the same
 * recording. The canvas holds the current page and zoom; the window's buttons, menus, page field
 * and thumbnails call into it, and its PageChanged and ZoomChanged signals bring the controls back
 * in line. Printing goes through PrintPages, which locks the print actions while it runs and calls
 * the after-print handler on success. A refresh closes the window with a flag set, and
 * ShowTemplatePreviewWindow then opens the preview again by template number.
 */
#include "FrmTpl_Preview.h"

#include "FormWidgets.h"
#include "SheetBook.h"
#include "ToolBarItems.h"
#include "UnitPrintGrid.h"
#include "ufrmMessage.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

const QString kCaption = u"打印预览"_s;
// The order is part of the zoom box: after its three fitting modes, entry 3 + i stands for element
// i. The tag 5 of actOrg relies on 100 being element 2.
const int kZoomPercents[] = {200, 150, 100, 75, 50, 40, 30, 25, 20, 15, 10};
// Screen pixels per 0.1 mm at 100 %: 96 dots per inch.
constexpr double kPixelsPerUnit = 96.0 / 254.0;

// Draws one page, counted from 0, on white at the given pixels per 0.1 mm. At 100 % a page of 2100
// by 2970 units becomes 793 by 1122 pixels. Each side is at least 1 pixel, as a painter cannot
// work on an empty image.
QImage PageImage(const TTplPageRecorder& pages, int index, double scale)
{
    QImage image(std::max(1, int(pages.PaperWidth() * scale)), std::max(1, int(pages.PaperHeight() * scale)),
        QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    RenderTplPage(pages, index, painter, QRectF(0, 0, image.width(), image.height()));
    return image;
}

} // namespace

// The page canvas

TPrintPreview::TPrintPreview(const TTplPageRecorder& pages, QWidget* parent)
    : QScrollArea(parent)
    , pages_(pages)
    , canvas_(new QLabel)
{
    setObjectName(u"PrintPreview"_s);
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Dark);
    setStyleSheet(u"QScrollArea#PrintPreview { background: silver; }"_s);
    canvas_->setAlignment(Qt::AlignCenter);
    setWidget(canvas_);
    // Render sizes the label to the page image; with this on, the scroll area would set the
    // label's size itself.
    setWidgetResizable(false);
    Render();
}

void TPrintPreview::SetCurrentPage(int page)
{
    // The inner max keeps the upper bound at 1 when there are no pages, since clamp needs a range
    // that is not reversed.
    const int limited = std::clamp(page, 1, std::max(1, PageCount()));
    if (limited != current_) {
        current_ = limited;
        Render();
    }
    // Sent even when the page stays the same, so that the page field is rewritten: 99 typed on the
    // last page of 5 goes back to 5.
    Q_EMIT PageChanged();
}

void TPrintPreview::SetZoomMode(ZoomMode mode)
{
    mode_ = mode;
    Render();
    Q_EMIT ZoomChanged();
}

void TPrintPreview::SetZoomPercent(int percent)
{
    mode_ = ZoomMode::Percent;
    percent_ = std::clamp(percent, 5, 800);
    Render();
    Q_EMIT ZoomChanged();
}

void TPrintPreview::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // The fitting modes depend on the viewport's size and are drawn anew; a fixed percentage does
    // not change with the window.
    if (mode_ != ZoomMode::Percent) {
        Render();
    }
}

void TPrintPreview::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Steps from the percentage now shown. In a fitting mode that is the one Render worked
        // out, so a page fitted at 63 % goes to 73 % and the mode becomes Percent.
        SetZoomPercent(ZoomPercent() + (event->angleDelta().y() > 0 ? 10 : -10));
        event->accept();
        return;
    }
    QScrollArea::wheelEvent(event);
}

void TPrintPreview::Render()
{
    if (PageCount() == 0) {
        canvas_->clear();
        return;
    }
    // Eight pixels are kept free in each direction, so a fitted page stays a little smaller than
    // the viewport.
    const QSize room = viewport()->size() - QSize(8, 8);
    const double w = pages_.PaperWidth(), h = pages_.PaperHeight();
    double scale = kPixelsPerUnit * percent_ / 100.0;
    if (mode_ == ZoomMode::WholePage) {
        // The smaller ratio wins, so both sides fit.
        scale = std::min(room.width() / w, room.height() / h);
    } else if (mode_ == ZoomMode::PageWidth) {
        scale = room.width() / w;
    } else if (mode_ == ZoomMode::PageHeight) {
        scale = room.height() / h;
    }
    if (mode_ != ZoomMode::Percent) {
        // Keeps the fitted scale as a percentage for ZoomPercent(), which the wheel steps from. In
        // Percent mode the value is the caller's and is left alone.
        percent_ = std::max(1, qRound(scale / kPixelsPerUnit * 100));
    }
    // The current page counts from 1 and the recorder's pages from 0. The floor of 0.01 covers a
    // viewport smaller than the free border, which would make the scale zero or negative.
    const QImage image = PageImage(pages_, current_ - 1, std::max(0.01, scale));
    canvas_->setPixmap(QPixmap::fromImage(image));
    canvas_->resize(image.size());
}

// Page ranges

TplPageRange ParsePrintPageRange(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        return {};
    }
    auto number = [](const QString& part) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        return ok ? n : 1;
    };
    const qsizetype dash = t.indexOf(u'-');
    if (dash < 0) {
        const int n = number(t);
        return {n, n};
    }
    return {number(t.left(dash)), number(t.mid(dash + 1))};
}

// The window

TFrm_Tpl_Preview::TFrm_Tpl_Preview(
    const TTplPageRecorder& pages, const TPrintTemplate& tpl, TplAfterPrint afterPrint, QWidget* parent)
    : TModalDialog(parent)
    , pages_(pages)
    , templateId_(tpl.TempId)
    , afterPrint_(std::move(afterPrint))
{
    setObjectName(u"Frm_Tpl_Preview"_s);
    setWindowTitle(kCaption);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    // The tag's meaning depends on the group the action is connected in below: a kind of printing
    // for PrintByTag, a direction for MoveByTag, an entry of the zoom box for SelectZoomEntry.
    auto action = [this](const QString& name, const QString& caption, int tag) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        a->setData(tag);
        return a;
    };
    actPrint = action(u"actPrint"_s, u"打印当前页"_s, 1);
    actPrintAll = action(u"actPrintAll"_s, u"打印所有"_s, 2);
    actPrintAll->setShortcut(QKeySequence(Qt::Key_P));
    actPrintNo = action(u"actPrintNo"_s, u"打印指定页"_s, 3);
    actPrintNo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    actPrinter = action(u"actPrinter"_s, u"打印机"_s, 0);
    actClose = action(u"actClose"_s, u"关  闭"_s, 0);
    actFirst = action(u"actFirst"_s, u"第一笔"_s, 1);
    actPrior = action(u"actPrior"_s, u"上一笔"_s, 2);
    actNext = action(u"actNext"_s, u"下一笔"_s, 3);
    actLast = action(u"actLast"_s, u"末一笔"_s, 4);
    actOrg = action(u"actOrg"_s, u"缩放至100%"_s, 5);
    actPageWidth = action(u"actPageWidth"_s, u"缩放至页宽"_s, 1);
    actFullPage = action(u"actFullPage"_s, u"整页"_s, 0);
    for (QAction* a : {actPrint, actPrintAll, actPrintNo}) {
        connect(a, &QAction::triggered, this, [this, a] { PrintByTag(a->data().toInt()); });
    }
    for (QAction* a : {actFirst, actPrior, actNext, actLast}) {
        connect(a, &QAction::triggered, this, [this, a] { MoveByTag(a->data().toInt()); });
    }
    for (QAction* a : {actOrg, actPageWidth, actFullPage}) {
        connect(a, &QAction::triggered, this, [this, a] { SelectZoomEntry(a->data().toInt()); });
    }
    connect(actPrinter, &QAction::triggered, this, [this] { ChoosePrinter(); });
    connect(actClose, &QAction::triggered, this, [this] { SetModalResult(ModalResult::Cancel); });

    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu(u"文件(&F)"_s);
    file->addActions({actPrint, actPrintAll, actPrintNo, actPrinter, actClose});
    QMenu* move = menu->addMenu(u"移动(&G)"_s);
    move->addActions({actFirst, actPrior, actNext, actLast});
    QMenu* zoom = menu->addMenu(u"缩放(&Z)"_s);
    zoom->addActions({actOrg, actPageWidth, actFullPage});

    tlb1 = Named<QToolBar>(u"tlb1"_s, this);
    tlb1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto tool = [this](const QString& name, const QString& caption) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(caption);
        b->setToolTip(caption);
        return b;
    };
    TlBtnRefresh = tool(u"TlBtnRefresh"_s, u"重新查询统计"_s);
    TlBtnExport = tool(u"TlBtnExport"_s, u"结果导出"_s);
    ToolButton1 = tool(u"ToolButton1"_s, u"打印机设置"_s);
    // The window cannot reload its own pages. It notes the wish and closes;
    // ShowTemplatePreviewWindow reads the flag afterwards.
    connect(TlBtnRefresh, &QToolButton::clicked, this, [this] {
        refresh_ = true;
        SetModalResult(ModalResult::Cancel);
    });
    connect(TlBtnExport, &QToolButton::clicked, this, [this] { ExportSheet(); });
    connect(ToolButton1, &QToolButton::clicked, actPrinter, &QAction::trigger);
    EdtPage = Named<QLineEdit>(u"EdtPage"_s, u"1"_s, this);
    EdtPage->setMaximumWidth(60);
    connect(EdtPage, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        // Text that is no number leads to page 1; a number out of range is limited by
        // SetCurrentPage, whose signal then corrects the field.
        const int page = EdtPage->text().trimmed().toInt(&ok);
        PrintPreview->SetCurrentPage(ok ? page : 1);
    });
    cbbZoomComboBox = Named<QComboBox>(u"cbbZoomComboBox"_s, this);
    cbbZoomComboBox->addItems({u"整页"_s, u"适合宽度"_s, u"适合高度"_s});
    for (int p : kZoomPercents) {
        cbbZoomComboBox->addItem(QString::number(p) + u'%');
    }
    // Connected after the entries are in: adding the first one already changes the current index,
    // and PrintPreview does not exist yet at that point.
    connect(cbbZoomComboBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!syncingZoom_ && index >= 0) {
            SelectZoomEntry(index);
        }
    });
    tlb1->addWidget(TlBtnRefresh);
    tlb1->addWidget(TlBtnExport);
    tlb1->addWidget(ToolButton1);
    tlb1->addAction(actPrintAll);
    tlb1->addActions({actOrg, actPageWidth, actFullPage});
    tlb1->addWidget(cbbZoomComboBox);
    tlb1->addActions({actFirst, actPrior});
    tlb1->addWidget(EdtPage);
    tlb1->addActions({actNext, actLast});
    tlb1->addAction(actClose);

    PrintPreview = new TPrintPreview(pages_, this);
    ThumbnailPreview1 = Named<QListWidget>(u"ThumbnailPreview1"_s, this);
    ThumbnailPreview1->setViewMode(QListView::IconMode);
    ThumbnailPreview1->setFlow(QListView::TopToBottom);
    ThumbnailPreview1->setMinimumWidth(110);
    // Thumbnails are 90 pixels wide with the height in proportion: paper of 2100 by 2970 units
    // gives about 90 by 127. The max avoids a division by zero.
    const double thumbScale = 90.0 / std::max(1, pages_.PaperWidth());
    ThumbnailPreview1->setIconSize(QSize(90, int(pages_.PaperHeight() * thumbScale)));
    for (int i = 0; i < pages_.PageCount(); ++i) {
        ThumbnailPreview1->addItem(
            new QListWidgetItem(QIcon(QPixmap::fromImage(PageImage(pages_, i, thumbScale))), QString::number(i + 1)));
    }
    connect(ThumbnailPreview1, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when the list has no current item.
        if (row >= 0) {
            PrintPreview->SetCurrentPage(row + 1);
        }
    });
    Splitter1 = Named<QSplitter>(u"Splitter1"_s, this);
    Splitter1->addWidget(ThumbnailPreview1);
    Splitter1->addWidget(PrintPreview);
    Splitter1->setStretchFactor(1, 1);
    // Connected before the first SetZoomPercent below, so that call also sets the zoom box.
    connect(PrintPreview, &TPrintPreview::PageChanged, this, [this] { SyncPage(); });
    connect(PrintPreview, &TPrintPreview::ZoomChanged, this, [this] { SyncZoomBox(); });

    BuildPageRangePanel();

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addWidget(tlb1);
    layout->addWidget(Splitter1, 1);

    PrintPreview->SetZoomPercent(100);
    // Both buttons must already be in the tool bar, since SetWidgetShown works on the bar's action
    // for them. Export appears only when the recording carries a sheet copy.
    SetWidgetShown(TlBtnRefresh, true);
    SetWidgetShown(TlBtnExport, F1Book1() != nullptr);
    EndOfDocument();
    // The canvas has sent no PageChanged so far, so the field and the thumbnails get their first
    // state here.
    SyncPage();
    resize(1000, 760);
}

void TFrm_Tpl_Preview::BuildPageRangePanel()
{
    // The page-range panel, moved into a dialog of its own while it asks.
    pnlPrintPage = Named<QWidget>(u"pnlPrintPage"_s, this);
    // The three radio buttons share this group box as parent, which makes them exclude one
    // another.
    grpPageRange = new QGroupBox(u"页码范围"_s, pnlPrintPage);
    rbAllPage = Named<QRadioButton>(u"rbAllPage"_s, u"全部(&A)"_s, grpPageRange);
    rbAllPage->setChecked(true);
    rbCurPage = Named<QRadioButton>(u"rbCurPage"_s, u"当前页(&E)"_s, grpPageRange);
    rbPrintPage = Named<QRadioButton>(u"rbPrintPage"_s, u"页码范围(&G):"_s, grpPageRange);
    edtPageRange = Named<QLineEdit>(u"edtPageRange"_s, grpPageRange);
    auto* hint = new QLabel(u"请键入页码或用\"-\"连接的页码范围，\n例如：1或5-12"_s, grpPageRange);
    auto* grid = new QVBoxLayout(grpPageRange);
    grid->addWidget(rbAllPage);
    grid->addWidget(rbCurPage);
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(rbPrintPage);
    rangeRow->addWidget(edtPageRange);
    grid->addLayout(rangeRow);
    grid->addWidget(hint);
    btnPrint = Named<QPushButton>(u"btnPrint"_s, u"打印(&P)"_s, pnlPrintPage);
    btnPrint->setDefault(true);
    Button1 = Named<QPushButton>(u"Button1"_s, u"取消(&C)"_s, pnlPrintPage);
    auto* panelLayout = new QVBoxLayout(pnlPrintPage);
    panelLayout->addWidget(grpPageRange);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnPrint);
    buttons->addWidget(Button1);
    panelLayout->addLayout(buttons);
    // Stays hidden as a child of the window until PrintByTag borrows it.
    pnlPrintPage->hide();
}

TFrm_Tpl_Preview::~TFrm_Tpl_Preview() = default;

// The pointer belongs to the recording and must not be deleted by the caller; null means there is
// no sheet to export.
SheetBook* TFrm_Tpl_Preview::F1Book1() const
{
    return pages_.SheetCopy().get();
}

bool TFrm_Tpl_Preview::PrinterInstalled() const
{
    // A print target set for templates counts as a printer, so printing is possible on a
    // workstation without an installed one.
    return TemplatePrintTargetSet() || !QPrinterInfo::availablePrinterNames().isEmpty();
}

// Brings the window to its resting state: plain title, and print actions enabled as printers and
// pages allow. It runs after construction, after each print run and after the printer dialog, so
// the list of printers is asked anew each time.
void TFrm_Tpl_Preview::EndOfDocument()
{
    setWindowTitle(kCaption);
    const bool ready = PrinterInstalled() && PrintPreview->PageCount() > 0;
    // Nothing prints without a printer: the three print actions wait for one.
    actPrint->setEnabled(ready);
    actPrintAll->setEnabled(ready);
    actPrintNo->setEnabled(ready);
    actPrinter->setEnabled(true);
}

void TFrm_Tpl_Preview::SyncPage()
{
    EdtPage->setText(QString::number(PrintPreview->CurrentPage()));
    // Without the block, the row change would call SetCurrentPage, which signals PageChanged and
    // leads back here.
    const QSignalBlocker block(ThumbnailPreview1);
    ThumbnailPreview1->setCurrentRow(PrintPreview->CurrentPage() - 1);
}

void TFrm_Tpl_Preview::SyncZoomBox()
{
    // Stays -1, an empty box, for a percentage not in the list, such as 110 after a turn of the
    // wheel; 75 is element 3 and gives entry 6.
    int index = -1;
    switch (PrintPreview->Zoom()) {
    case TPrintPreview::ZoomMode::WholePage:
        index = 0;
        break;
    case TPrintPreview::ZoomMode::PageWidth:
        index = 1;
        break;
    case TPrintPreview::ZoomMode::PageHeight:
        index = 2;
        break;
    case TPrintPreview::ZoomMode::Percent:
        for (int i = 0; i < int(std::size(kZoomPercents)); ++i) {
            if (kZoomPercents[i] == PrintPreview->ZoomPercent()) {
                index = 3 + i;
            }
        }
        break;
    }
    // The box reports this change like a user's choice. The flag keeps it from reaching
    // SelectZoomEntry, which would draw the page again and move the focus.
    syncingZoom_ = true;
    cbbZoomComboBox->setCurrentIndex(index);
    syncingZoom_ = false;
}

void TFrm_Tpl_Preview::SelectZoomEntry(int index)
{
    if (index == 0) {
        PrintPreview->SetZoomMode(TPrintPreview::ZoomMode::WholePage);
    } else if (index == 1) {
        PrintPreview->SetZoomMode(TPrintPreview::ZoomMode::PageWidth);
    } else if (index == 2) {
        PrintPreview->SetZoomMode(TPrintPreview::ZoomMode::PageHeight);
    } else if (index >= 3 && index < 3 + int(std::size(kZoomPercents))) {
        PrintPreview->SetZoomPercent(kZoomPercents[index - 3]);
    }
    // Moves the focus from the box to the page, so that keys scroll the page and do not change the
    // zoom entry.
    PrintPreview->setFocus();
}

void TFrm_Tpl_Preview::MoveByTag(int tag)
{
    const int current = PrintPreview->CurrentPage();
    const int target = tag == 1 ? 1 : tag == 2 ? current - 1 : tag == 3 ? current + 1 : PrintPreview->PageCount();
    // One step before the first page or past the last is caught by the limits in SetCurrentPage.
    PrintPreview->SetCurrentPage(target);
}

void TFrm_Tpl_Preview::PrintByTag(int tag)
{
    // The enabled state of actPrintAll stands for all three kinds of printing, as the print
    // actions are switched together.
    if (busy_ || !actPrintAll->isEnabled()) {
        return;
    }
    if (tag == 1) {
        PrintPages(PrintPreview->CurrentPage(), PrintPreview->CurrentPage());
        return;
    }
    if (tag == 2) {
        PrintPages(1, PrintPreview->PageCount());
        return;
    }
    TModalDialog dialog(this);
    dialog.setWindowTitle(u"指定打印页码范围"_s);
    dialog.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // A widget is hidden when its parent changes, hence the show() below.
    pnlPrintPage->setParent(&dialog);
    layout->addWidget(pnlPrintPage);
    pnlPrintPage->show();
    const auto okConn
        = connect(btnPrint, &QPushButton::clicked, &dialog, [&dialog] { dialog.SetModalResult(ModalResult::Ok); });
    const auto cancelConn
        = connect(Button1, &QPushButton::clicked, &dialog, [&dialog] { dialog.SetModalResult(ModalResult::Cancel); });
    const int result = dialog.ShowModal();
    // The buttons outlive this dialog and are connected anew on each call, so the links to the
    // local dialog are dropped once it has answered.
    disconnect(okConn);
    disconnect(cancelConn);
    // The panel comes back, hidden, however the dialog closed.
    pnlPrintPage->hide();
    // Has to happen before the dialog goes out of scope, which would delete the panel along with
    // its other children.
    pnlPrintPage->setParent(this);
    if (result != ModalResult::Ok) {
        return;
    }
    if (rbCurPage->isChecked()) {
        PrintPages(PrintPreview->CurrentPage(), PrintPreview->CurrentPage());
        return;
    }
    // "All pages" and an empty range field both end in the default range, recognised below by a
    // first page of 0.
    const TplPageRange range = rbPrintPage->isChecked() ? ParsePrintPageRange(edtPageRange->text()) : TplPageRange {};
    if (range.first == 0) {
        PrintPages(1, PrintPreview->PageCount());
    } else {
        PrintPages(range.first, range.last);
    }
}

// Prints pages first to last, counted from 1 and both included. It works synchronously: state is
// locked, the pages are printed, then the state is restored before a message or the after-print
// handler can run.
void TFrm_Tpl_Preview::PrintPages(int first, int last)
{
    if (busy_) {
        return;
    }
    std::unique_ptr<QPagedPaintDevice> target = TemplatePrintDevice();
    QPagedPaintDevice* device = target.get();
    // A device given by TemplatePrintDevice takes precedence and lives for this call. Otherwise
    // the window's own printer is made once and kept, so a choice in ChoosePrinter holds for later
    // runs.
    if (!device) {
        if (!printer_) {
            printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        }
        device = printer_.get();
    }
    busy_ = true;
    setWindowTitle(kCaption + u" - 创建打印页..."_s);
    actPrint->setEnabled(false);
    actPrintAll->setEnabled(false);
    actPrintNo->setEnabled(false);
    actPrinter->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Limits the request to existing pages: 5 to 12 of 8 pages becomes 5 to 8, a count of 4. A
    // reversed range such as 12 to 5 gives 0, and nothing is sent to the device.
    first = std::max(1, first);
    last = std::min(last, PrintPreview->PageCount());
    const int count = std::max(0, last - first + 1);
    bool printed = false;
    if (count > 0) {
        printed = PrintTplPageRange(pages_, *device, first, last, [this, first, count](int page) {
            // Progress counts within the range, not the document: for pages 5 to 8, page 6 is the
            // second of 4, which shows 50.
            const int done = page - first + 1;
            setWindowTitle(QStringLiteral("%1 - 打印共%2页，当前正在打印第%3页。（完成%%4）...")
                               .arg(QApplication::applicationDisplayName())
                               .arg(count)
                               .arg(done)
                               .arg(done * 100 / count));
            // Draws at once instead of queueing a paint event for later.
            repaint();
        });
    }
    QApplication::restoreOverrideCursor();
    // Cleared before EndOfDocument enables the actions again, or PrintByTag would still turn them
    // away.
    busy_ = false;
    EndOfDocument();
    // A count of 0 is not a printer failure and passes without a message.
    if (count > 0 && !printed) {
        ShowError(u"打印机不可用，没有打印！"_s);
        return;
    }
    // Runs only after a successful print, so whatever the caller records there is not triggered by
    // a failed or empty run.
    if (printed && afterPrint_) {
        afterPrint_();
    }
}

void TFrm_Tpl_Preview::ChoosePrinter()
{
    // The same printer object as in PrintPages, made by whichever needs it first; the dialog
    // writes the choice into it.
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    QPrintDialog dialog(printer_.get(), this);
    // Page ranges are asked in the window's own panel and handed to PrintPages as arguments.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.exec();
    EndOfDocument();
}

void TFrm_Tpl_Preview::ExportSheet()
{
    SheetBook* book = F1Book1();
    if (!book) {
        return;
    }
    const QString fileName = AskSheetFileName(windowTitle());
    // No name means no export, and nothing is reported.
    if (fileName.isEmpty()) {
        return;
    }
    QString error;
    if (!book->SaveToFile(fileName, &error)) {
        ShowErrorDetail(u"文件保存失败：\n"_s + fileName, error);
    }
}

void ShowTemplatePreviewWindow(
    const TTplPageRecorder& pages, const TPrintTemplate& tpl, const TplAfterPrint& afterPrint)
{
    // Stays 0 unless a refresh is asked for; the template number is kept here because the form is
    // gone when it is used.
    int again = 0;
    {
        // The inner block destroys this window before the next preview opens, so two are never
        // open from here at once.
        TFrm_Tpl_Preview form(pages, tpl, afterPrint);
        form.setWindowState(form.windowState() | Qt::WindowMaximized);
        form.ShowModal();
        if (form.RefreshRequested()) {
            again = tpl.TempId;
        }
    }
    if (again != 0) {
        // Goes by the number and not by the pages given, which still hold the old result. The call
        // nests: this function returns after the new preview is closed.
        ShowTemplatePreview(again);
    }
}
