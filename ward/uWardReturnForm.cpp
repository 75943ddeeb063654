/*
 * Builds the patient panel of a return window and feeds it from a card, a chosen inpatient or a
 * stay id. The constructor creates the fields and buttons but leaves Panel7 unplaced; LayOutBody
 * places it and connects the buttons once the derived window has its tree and pages. The lookups
 * return an id for the derived window to act on.
 */
#include "uWardReturnForm.h"

#include "DataGrid.h"
#include "Database.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "uCardReading.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uListWindowLayout.h"
#include "uModuleGlobals.h"
#include "uWardReturnTree.h"
#include "uWardReturns.h"
#include "uWardWidgets.h"
#include "ufrmMessage.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

TWardReturnForm::TWardReturnForm(QWidget* parent, const QString& caption, bool admixtureView)
    : TBaseDLLForm(parent)
    , admixtureView_(admixtureView)
{
    setWindowTitle(caption);
    resize(1200, 760);
    Panel7 = Named<QWidget>(u"Panel7"_s, pnlBaseFormContainer);
    auto* top = new QGridLayout(Panel7);
    const QStringList captions {u"就诊卡号"_s, u"姓名"_s, u"性别"_s, u"年龄"_s, u"费别"_s, u"可用"_s, u"住院号"_s,
        u"医生"_s, u"主诊"_s, u"床号"_s};
    const QStringList names {u"EditKH"_s, u"EditXM"_s, u"EditXB"_s, u"EditNL"_s, u"EditFB"_s, u"EditYE"_s, u"EditZYH"_s,
        u"EditYS"_s, u"EditZZ"_s, u"EditCH"_s};
    QList<QLineEdit*> fields;
    for (int i = 0; i < names.size(); ++i) {
        auto* e = new QLineEdit(Panel7);
        e->setObjectName(names[i]);
        e->setReadOnly(true);
        fields << e;
        // Five fields go in a row, each using two columns. For i = 7 this gives row 1 with the
        // label in column 4 and the edit in column 5; columns 0 to 9 are thus taken and the
        // buttons start at 10.
        top->addWidget(new QLabel(captions[i], Panel7), i / 5, (i % 5) * 2);
        top->addWidget(e, i / 5, (i % 5) * 2 + 1);
    }
    // Positions follow the names list above, so a field inserted there shifts the assignments
    // after it.
    EditKH = fields[0], EditXM = fields[1], EditXB = fields[2], EditNL = fields[3], EditFB = fields[4];
    EditYE = fields[5], EditZYH = fields[6], EditYS = fields[7], EditZZ = fields[8], EditCH = fields[9];
    btnZYBR = NewPushButton(Panel7, u"btnZYBR"_s, u" 在院.."_s);
    cxButtonSearch = NewPushButton(Panel7, u"cxButtonSearch"_s, u"+"_s);
    cxButtonClear = NewPushButton(Panel7, u"cxButtonClear"_s, u"-"_s);
    top->addWidget(btnZYBR, 0, 10);
    top->addWidget(cxButtonSearch, 1, 10);
    top->addWidget(cxButtonClear, 1, 11);
}

QTabWidget* TWardReturnForm::BuildOrderAndQueryPages(QWidget*& orderPage, QWidget*& queryPage)
{
    auto* pages = Named<QTabWidget>(u"cxPageControl1"_s, pnlBaseFormContainer);
    orderPage = NamedPage(u"TS_TYKD"_s);
    queryPage = NamedPage(u"TS_TYCX"_s);
    pages->addTab(orderPage, u"开单"_s);
    pages->addTab(queryPage, u"查询"_s);
    return pages;
}

TDBGridEh* TWardReturnForm::NewCachedGrid(
    QWidget* page, Query*& query, const QString& queryName, const QString& gridName)
{
    query = NamedQuery(this, queryName);
    query->SetCachedUpdates(true);
    auto* grid = new TDBGridEh(page, gridName);
    grid->SetDataSet(query);
    return grid;
}

std::optional<QString> TWardReturnForm::GivenReason(QLineEdit* edit)
{
    const QString reason = edit->text().trimmed();
    // An empty problem text means the reason is accepted.
    if (const QString problem = ReturnReasonProblem(reason); !problem.isEmpty()) {
        ShowTip(problem);
        edit->setFocus();
        return std::nullopt;
    }
    return reason;
}

void TWardReturnForm::LayOutBody(QWidget* treeSide, QWidget* pages)
{
    LayOutListBeside(pnlBaseFormContainer, {Panel7}, treeSide, pages);
    connect(btnZYBR, &QPushButton::clicked, this, Guarded([this] { ChooseInpatient(); }));
    connect(cxButtonSearch, &QPushButton::clicked, this, Guarded([this] { ReadCard(); }));
    connect(cxButtonClear, &QPushButton::clicked, this, Guarded([this] { ClearSearch(); }));
}

void TWardReturnForm::ShowPatientInfo(const QString& stayId)
{
    // The order must match the column list in ShowReturnPatient, which pairs fields and columns by
    // index: EditKH gets ICKH00, EditCH gets RYCWH0.
    ShowReturnPatient(
        {EditKH, EditXM, EditXB, EditNL, EditFB, EditYE, EditZYH, EditYS, EditZZ, EditCH}, stayId, admixtureView_);
}

QString TWardReturnForm::ReadCardPatient()
{
    const QString card = ReadPatientCardNo(u"1"_s, 0, {});
    EditKH->setText(card);
    // No card and an unknown card are kept apart: the first returns an empty string without a
    // query, the second returns "0".
    if (card.trimmed().isEmpty())
        return {};
    auto q = OpenNewQuery(u"SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00=:ICKH00 "_sql, {{u"ICKH00"_s, card.trimmed()}});
    return q->IsEmpty() ? u"0"_s : q->FieldByName(u"BRID00"_s).AsString();
}

QString TWardReturnForm::ChooseStay()
{
    const double stay = SelectInpatientByDialog(2, -1, -1, u"0"_s, {}, {}, {});
    // Going through qint64 keeps all digits: QString::number on the double itself would turn
    // 1234567 into "1.23457e+06".
    const QString id = QString::number(qint64(stay));
    // An id of 0 or less clears the panel and is still returned, so the caller has to test it.
    ShowPatientInfo(id);
    return id;
}
