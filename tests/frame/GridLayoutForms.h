/*
 * Provides a form with two plain grids and a banded one, and turns a grid's columns into one line
 * of text. The constructor sets up the columns in a fixed starting state; LayoutOf then reads
 * order, width, visibility and band places, so that two states can be compared as strings.
 */
#pragma once
// A module form with one grid of each kind the layouts remember, built as the form designer left it.

#include "DataGrid.h"
#include "uBaseDLLForm.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

class TfrmYF_LayoutProbe : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_LayoutProbe(QWidget* parent = nullptr)
        : TBaseDLLForm(parent)
    {
        setObjectName(u"frmYF_LayoutProbe"_s);
        auto* layout = new QVBoxLayout(pnlBaseFormContainer);
        dbgList = new TDBGridEh(pnlBaseFormContainer, u"dbgList"_s);
        tvList = new TcxGridDBTableView(pnlBaseFormContainer, u"tvList"_s);
        // Column names begin with the grid's name, which keeps them distinct although both grids
        // get the same columns.
        for (TDataGrid* grid : {static_cast<TDataGrid*>(dbgList), static_cast<TDataGrid*>(tvList)}) {
            grid->AddColumn(grid->objectName() + u"Name"_s, u"YPMC00"_s, u"药品名称"_s, 120);
            grid->AddColumn(grid->objectName() + u"Gg"_s, u"YPGG00"_s, u"规格"_s, 80);
            // A blank field name: this column shows no field, and LayoutOf trims it to ":30".
            grid->AddColumn(grid->objectName() + u"Mark"_s, u" "_s, u"标记"_s, 30);
            grid->AddColumn(grid->objectName() + u"Price"_s, u"LSDJ00"_s, u"零售价"_s, 60);
            layout->addWidget(grid);
        }
        bvList = new TcxGridDBBandedTableView(pnlBaseFormContainer, u"bvList"_s);
        bvList->AddBand(u"药品"_s);
        bvList->AddBand(u"价格"_s);
        const struct
        {
            const char16_t* field;
            const char16_t* caption;
            int band, place;
        } banded[] = {{u"YPMC00", u"名称", 0, 0}, {u"YPGG00", u"规格", 0, 1}, {u"LSDJ00", u"零售价", 1, 0},
            {u"PFDJ00", u"批发价", 1, 1}};
        for (const auto& b : banded) {
            TGridColumn* c = bvList->AddColumn(
                u"bv"_s + QString::fromUtf16(b.field), QString::fromUtf16(b.field), QString::fromUtf16(b.caption), 70);
            // The place counts within its band, so 0 and 1 occur once in each.
            c->BandIndex = b.band;
            c->ColIndex = b.place;
        }
        // Band and place are set as plain members, so the grid is told once they are complete.
        bvList->ColumnsChanged();
        layout->addWidget(bvList);
    }

    TDBGridEh* dbgList;
    TcxGridDBTableView* tvList;
    TcxGridDBBandedTableView* bvList;
};

// Fields of a grid's columns in their order, hidden ones in brackets, with their widths.
inline QString LayoutOf(const TDataGrid* grid)
{
    QStringList parts;
    for (const TGridColumn* c : grid->Columns()) {
        QString part = c->FieldName().trimmed() + u':' + QString::number(c->Width());
        if (grid->Kind() == TGridKind::BandedTableView)
            part += u'@' + QString::number(c->BandIndex) + u'.' + QString::number(c->ColIndex);
        parts << (c->Visible() ? part : u'[' + part + u']');
    }
    return parts.join(u' ');
}
