#pragma once
// Lays a loaded template out onto recorded pages: static elements, the first grid with its header, rows,
// footers, rules and paging, one record per page set or a matrix of cells.

#include "Unit_TplObj.h"
#include "Unit_TplPages.h"

#include <memory>

class TTplSheetCopy;

class TTplLayout
{
public:
    TTplLayout(TPrintTemplate& tpl, TTplPageRecorder& pages);
    ~TTplLayout();

    void ApplyPaperSize();
    void BeginDocument();
    void NewPage();
    // Ends the document; "共n页" becomes the number of pages laid out (of the last page set).
    void EndDocument();
    // Page numbers start again at 1 on the current page (one page set per master row); the pages before it
    // are counted as a set of their own.
    void RestartPageNumbers();

    void RenderRecord(int& colCounter, int& rowCounter);
    void RenderOnce();

    void DrawStaticElements(double dx, double dy);
    void RenderGridPages();
    void RenderGridCells(int& colCounter, int& rowCounter);
    void ComputeColumnWindow(TxxGrid& grid);
    double DrawGridHeader(TxxGrid& grid, double dx, double dy);
    void DrawGridRows(TxxGrid& grid, double dx, double dy);
    void DrawTextPlain(const QRectF& rect, const QString& text, int hAlign, int vAlign);
    void DrawDispersedText(const QRectF& rect, const QString& text, int vAlign);
    void DrawTextFitted(const QRectF& rect, const QString& text, int align);
    // The height a cell text needs in `width`: lines × line height + 4 when it wraps, else `height`.
    double MeasureWrappedText(const QString& text, double width, double height);
    QString EvaluateFooterExpression(const TxxGrid& grid, const QString& text, bool total) const;

    TPrintTemplate& Template() { return tpl_; }
    TTplPageRecorder& Pages() { return pages_; }

private:
    struct Font
    {
        QString name;
        double size = 9;
        bool bold = false, italic = false;
        QColor color;
    };
    void SetFont(const QString& name, int size, const QString& style, int color);
    void Line(double x1, double y1, double x2, double y2);
    void ApplyMasterLink(const TxxGrid& grid);
    // The first grid linked to the main data and back at its first column; false when it has no open data
    // or is hidden.
    bool StartGridRun();
    bool IsDrawn(const TxxGrid& grid, int index) const;
    bool HasColumnsBeyondWindow(const TxxGrid& grid) const;
    // The footer texts drawn go to `texts` (one per drawn column) when asked.
    bool DrawFooterRow(
        TxxGrid& grid, const QList<int>& drawn, double x0, double y, bool total, QStringList* texts = nullptr);
    void LayOutGridAt(TxxGrid& grid, double dx, double dy);
    double CellWidth() const;
    double CellHeight() const;

    TPrintTemplate& tpl_;
    TTplPageRecorder& pages_;
    Font font_;
    QColor penColor_;
    double penWidth_ = 1;
    QColor brushColor_;
    // The pages before the current one not counted yet (0-based, end excluded) get their count.
    void CountPagesFrom(int end);
    int pageBase_ = 0;
    std::unique_ptr<TTplSheetCopy> sheet_;
};
