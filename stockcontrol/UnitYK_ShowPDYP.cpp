/*
 * Builds a modal search over the lines of one count sub-sheet and leaves the outcome in its query,
 * whose current row is the operator's choice. The caller first sets the sheet with SetSheetFilter
 * and then calls SetSearchText, which starts the first search. After that a change of the text, of
 * the search kind or of the stopped-drugs box runs RunSearch again. Enter, Space or a double click
 * ends the dialog with OK without testing whether a row was found, so the caller has to check for
 * an empty query itself.
 */
#include "UnitYK_ShowPDYP.h"

#include "DataGrid.h"
#include "Database.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uModuleHooks.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <tuple>

using namespace Qt::StringLiterals;

TfrmYK_ShowPDYP::TfrmYK_ShowPDYP(QWidget* parent)
    : TModalDialog(parent)
{
    setObjectName(u"frmYK_ShowPDYP"_s);
    setWindowTitle(u"选择盘点药品"_s);
    resize(860, 460);
    auto* top = new QWidget(this);
    auto* label = new QLabel(u"输入码"_s, top);
    edSRM = Named<QLineEdit>(u"edSRM"_s, top);
    rbYPBM00 = Named<QRadioButton>(u"rbYPBM00"_s, u"按编码(&B)"_s, top);
    rbYPBM00->setChecked(true);
    rbPYSM00 = Named<QRadioButton>(u"rbPYSM00"_s, u"按拼音码(&P)"_s, top);
    rbWBSM00 = Named<QRadioButton>(u"rbWBSM00"_s, u"按五笔码(&N)"_s, top);
    chkSFXSTY = Named<QCheckBox>(u"chkSFXSTY"_s, u"是否显示停用"_s, top);
    auto* row = new QHBoxLayout(top);
    row->addWidget(label);
    row->addWidget(edSRM, 1);
    for (QWidget* w : std::initializer_list<QWidget*> {rbYPBM00, rbPYSM00, rbWBSM00, chkSFXSTY})
        row->addWidget(w);

    // The condition can match no row; it only gives the grid a dataset to bind to until RunSearch
    // puts its own statement in.
    qryGetBMBM = NewQuery(this, u"qryGetBMBM"_s, u"select * from VW_YK_YPPDMX_TEMP where 1=2"_sql);
    cxGrid_PDYP = new TcxGridDBTableView(this, u"cxGrid_PDYP"_s);
    cxGrid_PDYP->SetDataSet(qryGetBMBM);
    cxGrid_PDYP->SetShowRowNumbers(true);
    const std::tuple<QString, QString, int> columns[]
        = {{u"CZFLMC"_s, u"材质分类"_s, 70}, {u"YPMC00"_s, u"药品名称"_s, 160}, {u"YPGG00"_s, u"药品规格"_s, 100},
            {u"YPBM00"_s, u"编码"_s, 70}, {u"PDDJ00"_s, u"零售价格"_s, 70}, {u"GJJ000"_s, u"购进价格"_s, 70},
            {u"PYSM00"_s, u"拼音码"_s, 80}, {u"WBSM00"_s, u"五笔码"_s, 80}, {u"SCCJZW"_s, u"生产厂家"_s, 120},
            {u"ZTBZ00"_s, u"暂停备注"_s, 60}, {u"TZRQ00"_s, u"停止日期"_s, 70}};
    for (const auto& [field, caption, width] : columns)
        cxGrid_PDYP->AddColumn(u"cxGrid_PDYP"_s + field, field, caption, width)->ReadOnly = true;
    // The two stop marks are not shown as text. The colour handler below reads them from the
    // query, so RunSearch has to go on selecting both fields.
    cxGrid_PDYP->ColumnByField(u"ZTBZ00"_s)->SetVisible(false);
    cxGrid_PDYP->ColumnByField(u"TZRQ00"_s)->SetVisible(false);
    // A drug stopped in the catalogue red, one suspended in the pharmacy fuchsia; red wins.
    cxGrid_PDYP->OnGetCellColors = [this](int record, TGridColumn*, QColor&, QColor& text) {
        if (!qryGetBMBM->IsNullAt(record, qryGetBMBM->FieldIndex(u"TZRQ00"_s)))
            text = QColor(Qt::red);
        else if (qryGetBMBM->AsStringAt(record, qryGetBMBM->FieldIndex(u"ZTBZ00"_s)) == u"1")
            text = QColor(Qt::magenta);
    };

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(cxGrid_PDYP, 1);

    edSRM->installEventFilter(this);
    cxGrid_PDYP->installEventFilter(this);
    connect(edSRM, &QLineEdit::textChanged, this, Guarded([this] { RunSearch(); }));
    // The clicked signal does not fire on setChecked, so SetSheetFilter can preset the kind
    // without starting a search before the text is known.
    for (QRadioButton* b : {rbYPBM00, rbPYSM00, rbWBSM00})
        connect(b, &QRadioButton::clicked, this, Guarded([this] { RunSearch(); }));
    connect(chkSFXSTY, &QCheckBox::clicked, this, Guarded([this] { RunSearch(); }));
    connect(cxGrid_PDYP, &QAbstractItemView::doubleClicked, this, [this] { SetModalResult(ModalResult::Ok); });
    // Not a base form: the operator's saved grid layouts come back here.
    ApplyGridLayouts(this);
}

// The later setting wins: with LookupFieldIndex 2 and a dictionary value of "03", pinyin is
// checked first and wubi replaces it. A value that matches no branch leaves the button as it was,
// which in a new dialog is the code search. No search is run here.
void TfrmYK_ShowPDYP::SetSheetFilter(const QString& sheetNo, const QString& subSheetNo)
{
    sheetNo_ = sheetNo;
    subSheetNo_ = subSheetNo;
    if (LookupFieldIndex == 0)
        rbYPBM00->setChecked(true);
    else if (LookupFieldIndex == 2)
        rbPYSM00->setChecked(true);
    else if (LookupFieldIndex == 3)
        rbWBSM00->setChecked(true);
    const QString kind = GetDictValue(u"选择盘点药品默认查询方式"_s, QString::number(CurDeptNo), {});
    if (kind == u"01")
        rbYPBM00->setChecked(true);
    else if (kind == u"02")
        rbPYSM00->setChecked(true);
    else if (kind == u"03")
        rbWBSM00->setChecked(true);
}

// QLineEdit emits textChanged only when the text really differs. Setting an equal text, such as an
// empty one in a new dialog, would search nothing, so that case calls RunSearch directly.
void TfrmYK_ShowPDYP::SetSearchText(const QString& text)
{
    if (edSRM->text() == text)
        RunSearch();
    else
        edSRM->setText(text);
}

void TfrmYK_ShowPDYP::RunSearch()
{
    Sql sql = u" select YPMC00,LSH000,YPGG00,YPBM00,PDDJ00,GJJ000,PYSM00,WBSM00,CZFLMC,YPNM00,SCCJZW,TZRQ00,"
              "(select ZTBZ00 from YF_YPKCXX where YFBMBH = :YFBMBH and YPNM00 =a.YPNM00) ZTBZ00"
              " from VW_YF_YPPDMX_TEMP a where  1 = 1 "_sql;
    const QString text = edSRM->text().trimmed();
    if (!text.isEmpty()) {
        // The column is one of three the program names; the text itself is a bound value.
        // Codes are kept in capitals and typed in either case.
        sql += rbPYSM00->isChecked() ? u" and upper(PYSM00) like upper(:SRM)"_sql
            : rbWBSM00->isChecked()  ? u" and upper(WBSM00) like upper(:SRM)"_sql
                                     : u" and upper(YPBM00) like upper(:SRM)"_sql;
    }
    // Unless the box is ticked, two kinds of drug drop out: those with a stop date and those whose
    // stock row in this pharmacy carries the suspended mark.
    if (!chkSFXSTY->isChecked()) {
        sql += u" and  TZRQ00 is null  and not exists(select 1 from YF_YPKCXX where YFBMBH = :YFBMBH and YPNM00 "
               u"=a.YPNM00"
               " and ZTBZ00 = '1') "_sql;
    }
    sql += u" and YPPDPC=:YPPDPC AND PDZDH0=:PDZDH0 order by LSH000 limit cast(:LIMIT as integer)"_sql;
    qryGetBMBM->Close();
    qryGetBMBM->SetSQL(sql);
    qryGetBMBM->ParamByName(u"YFBMBH"_s).SetAsInteger(CurDeptNo);
    // The SRM parameter is in the statement only when a text was typed, so it is bound under the
    // same test. Typing "ab" matches "ab%", the beginning of the code; with LookupDirectFlag set
    // it matches "%ab%", anywhere in it.
    if (!text.isEmpty()) {
        qryGetBMBM->ParamByName(u"SRM"_s).SetAsString((LookupDirectFlag ? u"%"_s : QString()) + text + u'%');
    }
    qryGetBMBM->ParamByName(u"YPPDPC"_s).SetAsString(sheetNo_);
    qryGetBMBM->ParamByName(u"PDZDH0"_s).SetAsString(subSheetNo_);
    qryGetBMBM->ParamByName(u"LIMIT"_s).SetAsInteger(LookupRowLimit);
    qryGetBMBM->Open();
    // A click on a search kind or on the box takes the focus away; giving it back lets the
    // operator type on and keeps the arrow keys below working.
    edSRM->setFocus();
}

// What a key does depends on the focus. Space accepts even in the search edit, so no space can be
// typed there. Up and Down in the edit enter the grid and also step one row, so from the first row
// Down arrives on the second. Left and Right in the grid return to the edit.
bool TfrmYK_ShowPDYP::FormKeyDown(QKeyEvent* event)
{
    const int key = event->key();
    QWidget* focus = focusWidget();
    const bool inGrid = focus == cxGrid_PDYP || cxGrid_PDYP->isAncestorOf(focus);
    if (focus == edSRM || inGrid) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            SetModalResult(ModalResult::Ok);
            return true;
        }
    }
    if (focus == edSRM && (key == Qt::Key_Down || key == Qt::Key_Up)) {
        cxGrid_PDYP->setFocus();
        if (key == Qt::Key_Down)
            qryGetBMBM->Next();
        else
            qryGetBMBM->Prior();
        return true;
    }
    if (inGrid && (key == Qt::Key_Left || key == Qt::Key_Right)) {
        edSRM->setFocus();
        return true;
    }
    return TModalDialog::FormKeyDown(event);
}

bool TfrmYK_ShowPDYP::eventFilter(QObject* watched, QEvent* event)
{
    // Entering the edit puts the caret after the text.
    if (watched == edSRM && event->type() == QEvent::FocusIn) {
        edSRM->deselect();
        edSRM->setCursorPosition(int(edSRM->text().size()));
    }
    return TModalDialog::eventFilter(watched, event);
}
