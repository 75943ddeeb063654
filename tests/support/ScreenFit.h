#pragma once
// Whether a column title or a combo shows its whole text where the window put it: the text's width in the
// widget's font against the room the style leaves for it. A title "A|B" is two lines (or a band over its
// lower titles): each line needs the room. Whether the captions of a shown window stand with their fields and
// its column titles are words, not field names.

#include "DataGrid.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <gtest/gtest.h>
#include <limits>

// What a title or combo lacks to show its text, in pixels; 0 when it shows all of it.
inline int TitleShortfall(TDataGrid* grid, const TGridColumn* column)
{
    QHeaderView* header = grid->horizontalHeader();
    const int index = int(grid->Columns().indexOf(const_cast<TGridColumn*>(column)));
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const QFontMetrics metrics(header->font());
    int need = 0;
    for (const QString& line : column->Caption().split(u'|'))
        need = std::max(need, metrics.horizontalAdvance(line) + 2 * margin);
    return std::max(0, need - header->sectionSize(index));
}

// The widest of the combo's entries against its text room.
inline int ComboShortfall(QComboBox* combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    const QRect room
        = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    int need = 0;
    for (int i = 0; i < combo->count(); ++i)
        need = std::max(need, combo->fontMetrics().horizontalAdvance(combo->itemText(i)));
    return std::max(0, need - room.width());
}

// How much of a column lies past the right edge of the grid's view when scrolled fully left.
inline int ColumnCutOff(TDataGrid* grid, const TGridColumn* column)
{
    QHeaderView* header = grid->horizontalHeader();
    const int index = int(grid->Columns().indexOf(const_cast<TGridColumn*>(column)));
    const int right = header->sectionPosition(index) + header->sectionSize(index);
    return std::max(0, right - grid->viewport()->width());
}

// Every title holding one of the texts, in the grids the window shows (a hidden band's columns left out), is
// whole; each text is found at least once.
inline void ExpectWholeTitles(QWidget* window, const QStringList& texts)
{
    for (const QString& text : texts) {
        int found = 0;
        for (TDataGrid* grid : window->findChildren<TDataGrid*>()) {
            if (!grid->isVisible())
                continue;
            for (const TGridColumn* column : grid->Columns())
                if (column->Visible() && column->Caption().contains(text)
                    && !grid->horizontalHeader()->isSectionHidden(
                        int(grid->Columns().indexOf(const_cast<TGridColumn*>(column))))) {
                    ++found;
                    EXPECT_EQ(TitleShortfall(grid, column), 0)
                        << grid->objectName().toStdString() << " " << column->Caption().toStdString();
                }
        }
        EXPECT_GT(found, 0) << text.toStdString();
    }
}

// The shown caption's text in window coordinates: where the label draws its text, not the whole cell it got.
inline QRect CaptionTextRect(const QLabel* label, const QWidget* window)
{
    const QRect inside = label->contentsRect();
    const int width = std::min(inside.width(), label->fontMetrics().horizontalAdvance(label->text().remove(u'&')));
    const Qt::Alignment align = label->alignment();
    int left = inside.left();
    if (align & Qt::AlignRight)
        left = inside.right() + 1 - width;
    else if (align & Qt::AlignHCenter)
        left = inside.left() + (inside.width() - width) / 2;
    return QRect(label->mapTo(window, QPoint(left, inside.top())), QSize(width, inside.height()));
}

// What is wrong with the captions and titles of a shown window, one text a fault: a caption shown while its field
// is hidden, a caption further than maxGap pixels from its field (beside it or above it), a key caption "(1)"
// that names no field, and a visible column title that is a field's name ("YPCKPC").
inline QStringList CaptionFaults(QWidget* window, int maxGap = 24)
{
    using namespace Qt::StringLiterals;
    QStringList faults;
    static const QRegularExpression keyOnly(u"^\\(&?[0-9]\\)$"_s);
    static const QRegularExpression fieldName(u"^[A-Z][A-Z0-9_]{3,}$"_s);
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().trimmed().isEmpty())
            continue;
        const QString text = label->text();
        QWidget* field = label->buddy();
        if (!field) {
            if (keyOnly.match(text.trimmed()).hasMatch())
                faults << u"the key caption \""_s + text + u"\" names no field"_s;
            continue;
        }
        if (!field->isVisible()) {
            faults << u"\""_s + text + u"\" is shown while its field "_s + field->objectName() + u" is hidden"_s;
            continue;
        }
        const QRect caption = CaptionTextRect(label, window);
        const QRect box(field->mapTo(window, QPoint()), field->size());
        const bool sameRow = caption.top() < box.bottom() && box.top() < caption.bottom();
        int gap = 0;
        if (sameRow)
            gap = caption.right() < box.left() ? box.left() - caption.right() - 1
                : box.right() < caption.left() ? caption.left() - box.right() - 1
                                               : 0;
        else {
            // Above the field, over its left part.
            const bool above
                = caption.bottom() < box.top() && caption.left() < box.right() && box.left() < caption.right() + maxGap;
            gap = above ? box.top() - caption.bottom() - 1 : std::numeric_limits<int>::max();
        }
        if (gap > maxGap)
            faults << u"\""_s + text + u"\" stands "_s
                    + (gap == std::numeric_limits<int>::max() ? u"apart"_s : QString::number(gap) + u" px"_s)
                    + u" from its field "_s + field->objectName();
    }
    for (TDataGrid* grid : window->findChildren<TDataGrid*>()) {
        if (!grid->isVisible())
            continue;
        for (const TGridColumn* column : grid->Columns()) {
            const int index = int(grid->Columns().indexOf(const_cast<TGridColumn*>(column)));
            if (!column->Visible() || grid->horizontalHeader()->isSectionHidden(index))
                continue;
            for (const QString& line : column->Caption().split(u'|'))
                if (fieldName.match(line.trimmed()).hasMatch())
                    faults << grid->objectName() + u" shows the column title "_s + line;
        }
    }
    return faults;
}
