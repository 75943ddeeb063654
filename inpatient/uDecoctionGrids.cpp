/*
 * Builds decoction grids from column lists and wires their filter, restore and column buttons. The
 * line grid puts its fixed columns before the caller's tail and passes both through the general
 * column routine.
 */
#include "uDecoctionGrids.h"

#include "DBgridEhAgentUnit.h"
#include "DataGrid.h"
#include "HandlerGuard.h"
#include "uFormGridHelpers.h"

#include <QAction>
#include <QToolButton>

using namespace Qt::StringLiterals;

void AddDecoctionColumns(TDBGridEh* grid, const QList<TDecoctionColumn>& columns)
{
    for (const auto& [field, caption, width] : columns)
        grid->AddColumn(grid->objectName() + field, field, caption, width);
    grid->SetFooterVisible(true);
    grid->SetStripes(true);
}

void AddDecoctionLineColumns(TDBGridEh* grid, const QList<TDecoctionColumn>& tail)
{
    AddDecoctionColumns(grid,
        QList<TDecoctionColumn> {{u"YPMC00"_s, u"药品名称"_s, 140}, {u"YPGG00"_s, u"规格"_s, 80},
            {u"DJL000"_s, u"单剂量"_s, 70}, {u"PCMC00"_s, u"频次"_s, 50}, {u"YYTS00"_s, u"天数"_s, 50},
            {u"YYFF00"_s, u"用药方法"_s, 100}, {u"YPZSL0"_s, u"数量"_s, 50}, {u"SJSL00"_s, u"实际数量"_s, 60}}
            + tail);
    // Looks the column up by field, so it must follow the call that adds it.
    grid->ColumnByField(u"YPGG00"_s)->FooterKind = TFooterKind::Count;
}

void ConnectGridButtons(QWidget* form, QToolButton* filter, QAction* restore, QToolButton* columns,
    TDBgridEhAgent* agent, const std::function<TDBGridEh*()>& grid)
{
    QObject::connect(
        filter, &QToolButton::clicked, form, Guarded([form, grid] { ShowGridEhFilterDialog(form, grid()); }));
    QObject::connect(restore, &QAction::triggered, form, Guarded([grid] { ClearGridEhFilter(grid()); }));
    // The agent may last have served another grid, so each click sets the source anew before
    // creating and showing the chooser.
    QObject::connect(columns, &QToolButton::clicked, form, Guarded([agent, grid] {
        agent->SetSource(grid());
        agent->AgentCreate();
        agent->ShowColumnChooser();
    }));
}
