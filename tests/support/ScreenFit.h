#pragma once
// Whether a column title or a combo shows its whole text where the window put it: the text's width in the
// widget's font against the room the style leaves for it. A title "A|B" is two lines (or a band over its
// lower titles): each line needs the room.

#include "DataGrid.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <gtest/gtest.h>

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
