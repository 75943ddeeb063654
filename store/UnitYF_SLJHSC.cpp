/*
 * Runs a modal dialog of four boxes and returns the codes picked in them. ChoosePlan drives it: it
 * creates the form, lets the caller's prepare step adjust it, waits in ShowModal, copies the codes
 * out and deletes the form. FormCreate fills store and category first, because LoadClasses needs
 * the category's code to fill the other two. The buttons and the close event only set
 * modalResult_, which ShowModal hands to RunModalForm together with shownModal_.
 */
#include "UnitYF_SLJHSC.h"

#include "Database.h"
#include "ExpandComboBox.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "uFormHosting.h"
#include "uModalForm.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_SLJHSC = RegisterForm<TfrmYF_SLJHSC>();

// Fills a code-value box from the rows, "<全部>" (the empty code) appended when asked, the first chosen.
void Fill(TExpandComboBox* box, Query& rows, const QString& nameField, const QString& codeField, bool all)
{
    QStringList names, codes;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        names << rows.FieldByName(nameField).AsString().trimmed();
        codes << rows.FieldByName(codeField).AsString().trimmed();
    }
    if (all) {
        names << u"<全部>"_s;
        codes << QString();
    }
    // Without the blocker, clear and addItems on the store or category box would raise
    // currentIndexChanged and run LoadClasses while the box has names but not yet their codes.
    // Since no signal gets out, FormCreate calls LoadClasses itself.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(names);
    box->SetValues(codes);
    // With two rows and the extra entry the indexes are 0, 1 and 2, and row 0 is chosen; with no
    // rows the extra entry is index 0 and is chosen itself.
    box->SetItemIndex(names.isEmpty() ? -1 : 0);
}

} // namespace

TfrmYF_SLJHSC::TfrmYF_SLJHSC(QWidget* parent)
    : TBaseDLLForm(parent)
{
    setWindowTitle(u"申领计划单生成"_s);
    auto* boxes = new QWidget(pnlBaseFormContainer);
    ECmb_YK = new TExpandComboBox(boxes, u"ECmb_YK"_s);
    ECmb_YPLB = new TExpandComboBox(boxes, u"ECmb_YPLB"_s);
    ECmb_YPYL = new TExpandComboBox(boxes, u"ECmb_YPYL"_s);
    ECmb_YPJX = new TExpandComboBox(boxes, u"ECmb_YPJX"_s);
    ECmb_YPYL->setMaxVisibleItems(15);
    ECmb_YPJX->setMaxVisibleItems(15);
    Label1 = Named<QLabel>(u"Label1"_s, u"药库"_s, boxes);
    auto* grid = new QGridLayout(boxes);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(ECmb_YK, 0, 1);
    grid->addWidget(new QLabel(u"类别(&1)"_s, boxes), 1, 0);
    grid->addWidget(ECmb_YPLB, 1, 1);
    grid->addWidget(new QLabel(u"药理(&2)"_s, boxes), 2, 0);
    grid->addWidget(ECmb_YPYL, 2, 1);
    grid->addWidget(new QLabel(u"剂型(&3)"_s, boxes), 3, 0);
    grid->addWidget(ECmb_YPJX, 3, 1);

    BtnOK = Named<QPushButton>(u"BtnOK"_s, u"确定(&Q)"_s, pnlBaseFormContainer);
    BtnOK->setDefault(true);
    BtnCancel = Named<QPushButton>(u"BtnCancel"_s, u"取消(&C)"_s, pnlBaseFormContainer);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(pnlBaseFormContainer);
    layout->addWidget(boxes);
    layout->addLayout(buttons);

    connect(BtnOK, &QPushButton::clicked, this, [this] { EndModal(1); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { EndModal(2); });
    const auto reload = Guarded([this] { LoadClasses(ECmb_YPLB->CurrentValue()); });
    // A new store reloads the classes too, which puts both class boxes back to their first entry
    // even though the category is the same.
    connect(ECmb_YK, &QComboBox::currentIndexChanged, this, reload);
    connect(ECmb_YPLB, &QComboBox::currentIndexChanged, this, reload);
}

void TfrmYF_SLJHSC::FormCreate()
{
    TBaseDLLForm::FormCreate();
    // The store box gets no "<全部>" entry, so the choice is one of these rows unless the query
    // finds none.
    Query stores(u"SELECT BMMC00,BMBH00 FROM BM_BMBM00 WHERE BMXZ00='6' AND FLAG00='1'"_sql);
    stores.Open();
    Fill(ECmb_YK, stores, u"BMMC00"_s, u"BMBH00"_s, false);
    Query categories(u"SELECT * FROM BM_YPLB00"_sql);
    categories.Open();
    Fill(ECmb_YPLB, categories, u"LBMC00"_s, u"LBBH00"_s, true);
    LoadClasses(ECmb_YPLB->CurrentValue());
}

void TfrmYF_SLJHSC::LoadClasses(const QString& category)
{
    Query classes(u"SELECT * FROM BM_YPYL00 WHERE LBBH00=:LBBH00"_sql);
    classes.ParamByName(u"LBBH00"_s).SetAsString(category);
    classes.Open();
    Fill(ECmb_YPYL, classes, u"YLMC00"_s, u"YLBH00"_s, true);
    Query forms(u"SELECT * FROM BM_YPJX00 WHERE LBBH00=:LBBH00"_sql);
    forms.ParamByName(u"LBBH00"_s).SetAsString(category);
    forms.Open();
    Fill(ECmb_YPJX, forms, u"JXMC00"_s, u"JXBH00"_s, true);
}

int TfrmYF_SLJHSC::ShowModal()
{
    return RunModalForm(this, modalResult_, shownModal_);
}

void TfrmYF_SLJHSC::EndModal(int result)
{
    modalResult_ = result;
}

void TfrmYF_SLJHSC::closeEvent(QCloseEvent* event)
{
    // The close button of a shown dialog is Cancel; the caller frees it.
    if (shownModal_) {
        // Ignoring the event keeps the form alive, as ChoosePlan still reads its boxes after
        // ShowModal returns.
        modalResult_ = 2;
        event->ignore();
        return;
    }
    TBaseDLLForm::closeEvent(event);
}

void TfrmYF_SLJHSC::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    if (!(shift & Qt::AltModifier))
        return;
    TExpandComboBox* target = key == Qt::Key_1 ? ECmb_YPLB
        : key == Qt::Key_2                     ? ECmb_YPYL
        : key == Qt::Key_3                     ? ECmb_YPJX
                                               : nullptr;
    if (target) {
        target->setFocus();
        // Clearing the key, which is passed by reference, tells the caller it has been used.
        key = 0;
    }
}

std::optional<TPlanChoice> ChoosePlan(const std::function<void(TfrmYF_SLJHSC&)>& prepare)
{
    auto* dialog = CreateForm<TfrmYF_SLJHSC>();
    if (prepare)
        prepare(*dialog);
    const int result = dialog->ShowModal();
    // The codes are copied before the delete, whatever the result; anything but 2 counts as
    // confirmed.
    const TPlanChoice choice {dialog->ECmb_YK->CurrentValue(), dialog->ECmb_YPLB->CurrentValue(),
        dialog->ECmb_YPYL->CurrentValue(), dialog->ECmb_YPJX->CurrentValue()};
    delete dialog;
    if (result == 2)
        return std::nullopt;
    return choice;
}
