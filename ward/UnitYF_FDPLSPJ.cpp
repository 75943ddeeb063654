/*
 * Shows candidate medication request lines and sends the chosen ones to a packing machine, or to
 * manual dispensing in mode "2". The choice lives in ChosenLineIds as YPQLPC values, apart from
 * the query: row clicks and the select-all button change that list, the two colour callbacks paint
 * from it, and the confirm button passes it to HandLinesToMachine. The dialog closes with Ok after
 * a completed hand-off and with Cancel on a failure, while a refusal leaves it open with the
 * choice intact.
 */
#include "UnitYF_FDPLSPJ.h"

#include "DataGrid.h"
#include "Database.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "uModuleGlobals.h"
#include "uModuleHooks.h"
#include "uUnitDoseRun.h"
#include "uWardWidgets.h"
#include "ufrmInputBox.h"
#include "ufrmMessage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString kSelectAll = u"全选(&A)"_s;
const QString kSelectNone = u"全不选(&N)"_s;
constexpr quint32 kChosenColour = 0x00B98310;
} // namespace

TfrmYF_FDPLSPJ::TfrmYF_FDPLSPJ(const QString& mode, QWidget* parent)
    : TModalDialog(parent)
    , Mode(mode)
{
    setWindowTitle(u"提示确认"_s);
    resize(1000, 560);
    lbBYTS = Named<QLabel>(u"lbBYTS"_s, u"选中医嘱 单击【确认】后进摆药机"_s, this);
    QueryFDPLSPJ = NamedQuery(this, u"QueryFDPLSPJ"_s);
    DBGridEhFDPLSPJ = new TDBGridEh(this, u"DBGridEhFDPLSPJ"_s);
    DBGridEhFDPLSPJ->SetDataSet(QueryFDPLSPJ);
    DBGridEhFDPLSPJ->SetFooterVisible(true);
    const QList<std::pair<QString, QString>> columns {{u"PXXH00"_s, u"序号"_s}, {u"BYTJMC"_s, u"包药"_s},
        {u"YZID00"_s, u"医嘱号"_s}, {u"BQMC00"_s, u"病区"_s}, {u"SQKS00"_s, u"科室"_s}, {u"BRXM00"_s, u"病人姓名"_s},
        {u"CH0000"_s, u"床号"_s}, {u"YPMC00"_s, u"药品名称"_s}, {u"YPGG00"_s, u"规格"_s}, {u"YPZSL0"_s, u"数量"_s},
        {u"QLDW00"_s, u"单位"_s}, {u"YPYFMC"_s, u"用法"_s}, {u"YYRQ00"_s, u"用药日期"_s}, {u"CSL000"_s, u"次剂量"_s},
        {u"PCMC00"_s, u"频次"_s}, {u"LSDJ00"_s, u"单价"_s}, {u"YPJE00"_s, u"金额"_s}, {u"ZFJE00"_s, u"自付金额"_s},
        {u"YZXZMC"_s, u"长临嘱"_s}, {u"YPBM00"_s, u"药品代码"_s}, {u"TQDJH0"_s, u"单据号"_s}};
    for (const auto& [field, caption] : columns) {
        TGridColumn* column = DBGridEhFDPLSPJ->AddColumn(u"col"_s + field, field, caption, 70);
        if (field == u"YZID00"_s)
            column->FooterKind = TFooterKind::Count;
        else if (field == u"YPJE00"_s || field == u"ZFJE00"_s)
            column->FooterKind = TFooterKind::Sum;
    }
    DBGridEhFDPLSPJ->ColumnsChanged();
    // YPQLPC is not among the grid's columns, yet both colour callbacks and the choice itself read
    // it by name, so the SQL put into QueryFDPLSPJ must return it.
    DBGridEhFDPLSPJ->AddRowColorRule([this](Query& q, int record) -> std::optional<quint32> {
        if (ChosenLineIds.contains(q.AsStringAt(record, q.FieldIndex(u"YPQLPC"_s))))
            return kChosenColour;
        return std::nullopt;
    });
    DBGridEhFDPLSPJ->OnGetCellColors = [this](int record, TGridColumn*, QColor&, QColor& text) {
        if (ChosenLineIds.contains(QueryFDPLSPJ->AsStringAt(record, QueryFDPLSPJ->FieldIndex(u"YPQLPC"_s))))
            text = Qt::white;
    };
    btnXZ = Named<QPushButton>(u"btnXZ"_s, kSelectAll, this);
    btnQR = Named<QPushButton>(u"btnQR"_s, u"确认(&Q)"_s, this);
    btnQX = Named<QPushButton>(u"btnQX"_s, u"取消"_s, this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lbBYTS);
    buttons->addStretch();
    buttons->addWidget(btnXZ);
    buttons->addWidget(btnQR);
    buttons->addWidget(btnQX);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEhFDPLSPJ, 1);
    layout->addLayout(buttons);

    // The clicked grid row is turned into a record number first, because ToggleRecord reads the
    // query by record.
    connect(DBGridEhFDPLSPJ, &QAbstractItemView::clicked, this,
        Guarded([this](const QModelIndex& index) { ToggleRecord(DBGridEhFDPLSPJ->RecordOfRow(index.row())); }));
    connect(btnXZ, &QPushButton::clicked, this, Guarded([this] { btnXZClick(); }));
    connect(btnQR, &QPushButton::clicked, this, Guarded([this] { btnQRClick(); }));
    connect(btnQX, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::Cancel); });
    // Not a base form: the operator's saved grid layouts come back here.
    ApplyGridLayouts(this);
}

void TfrmYF_FDPLSPJ::showEvent(QShowEvent* event)
{
    TModalDialog::showEvent(event);
    if (Mode == u"2"_s) {
        lbBYTS->setStyleSheet(u"color: blue"_s);
        lbBYTS->setText(u"选中医嘱 单击【确认】后不进摆药机"_s);
    }
}

void TfrmYF_FDPLSPJ::ToggleRecord(int record)
{
    if (record < 0 || !QueryFDPLSPJ->Active())
        return;
    const QString line = QueryFDPLSPJ->AsStringAt(record, QueryFDPLSPJ->FieldIndex(u"YPQLPC"_s));
    // removeOne returns false when the line was not chosen, and only then is it added: with A and
    // B chosen, a click on B leaves A, and a second click brings B back. Only a repaint is needed,
    // as no query data changes.
    if (!ChosenLineIds.removeOne(line))
        ChosenLineIds << line;
    DBGridEhFDPLSPJ->viewport()->update();
}

void TfrmYF_FDPLSPJ::btnXZClick()
{
    // Emptying the list first keeps ids from doubling: a line already ticked by hand would
    // otherwise be added again, and a later click, which removes one occurrence, would leave it
    // chosen.
    ChosenLineIds.clear();
    // The button's caption is the state of the toggle and changes only here, not on row clicks.
    // After "全选" and one line unticked by hand, the next press therefore clears the rest.
    if (btnXZ->text() == kSelectNone) {
        btnXZ->setText(kSelectAll);
    } else {
        btnXZ->setText(kSelectNone);
        for (int r = 0; r < QueryFDPLSPJ->RecordCount(); ++r)
            ChosenLineIds << QueryFDPLSPJ->AsStringAt(r, QueryFDPLSPJ->FieldIndex(u"YPQLPC"_s));
    }
    DBGridEhFDPLSPJ->viewport()->update();
}

void TfrmYF_FDPLSPJ::btnQRClick()
{
    // Machine "1" is used when WardPackerNames is empty, as there is then nothing to ask.
    QString machine = u"1"_s;
    if (Mode != u"2"_s && !WardPackerNames.isEmpty()) {
        QString chosen;
        InputPick(u"请输入或选择包药机"_s, u"包药机"_s, WardPackerNames, u"|"_s, chosen);
        if (chosen.trimmed().isEmpty()) {
            ShowWarning(u"请先输入或选择包药机！"_s);
            return;
        }
        // The machine number is the text before the first dot, so "2.X" gives "2"; an entry
        // without a dot is taken whole.
        machine = chosen.section(u'.', 0, 0).trimmed();
    }
    if (ChosenLineIds.isEmpty()) {
        ShowInfo(u"请选择单据,否则不能转手工或转包药机!"_s);
        return;
    }
    QString message, detail;
    // Mode "2" passes "0" in place of a machine number, which is how the same call serves manual
    // dispensing.
    switch (HandLinesToMachine(ChosenLineIds, Mode == u"2"_s ? u"0"_s : machine, message, detail)) {
    case THandOff::Failed:
        ShowErrorDetail(message, detail);
        SetModalResult(ModalResult::Cancel);
        return;
    case THandOff::Refused:
        // The lines stay chosen: the user sees why and may change the choice.
        ShowWarningDetail(message, detail);
        return;
    case THandOff::Done:
        break;
    }
    // Only mode "0" sets HandOffDone; in the other modes a success shows in the Ok result alone.
    if (Mode == u"0"_s)
        HandOffDone = true;
    ShowInfo(Mode == u"2"_s ? u"转手工成功!"_s : u"转包药成功!"_s);
    SetModalResult(ModalResult::Ok);
}
