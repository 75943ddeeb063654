/*
 * Asks for one filter condition: a text on one page, or a range of numbers or dates on the other.
 * The caller's TLookForTexts is held by reference and is both input and output. FormShow picks the
 * page by Kind and fills it from Low and High; BtnOKClick checks the entries and writes them back.
 * An empty entry or a cancelled dialog puts GiveUpFlag into Low, so a caller must look at Low even
 * after an Ok result.
 */
#include "DbGridEhFilterDlg.h"

#include "FormWidgets.h"
#include "uTextRules.h"
#include "ufrmMessage.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// One format serves the pickers, the parsing in FormShow and the texts returned. Its ten
// characters are the ten that FormShow cuts from Low and High.
const QString DateFormat = u"yyyy-MM-dd"_s;

QDateEdit* DatePicker(QWidget* parent, const QString& name)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(name);
    picker->setDisplayFormat(DateFormat);
    picker->setCalendarPopup(true);
    return picker;
}

} // namespace

// The texts must outlive the dialog, which reads and writes them in place.
TFrmLookFor_GridEh::TFrmLookFor_GridEh(TLookForTexts& texts, QWidget* parent)
    : TModalDialog(parent)
    , texts_(texts)
{
    setObjectName(u"FrmLookFor_GridEh"_s);
    setWindowTitle(u"查询条件"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    pages = new QStackedWidget(this);
    layout->addWidget(pages);

    // The page is made without a parent; the stacked widget takes it over when it is added.
    PnlString = new QWidget;
    PnlString->setObjectName(u"PnlString"_s);
    auto* stringLayout = new QVBoxLayout(PnlString);
    Lblstring = Named<QLabel>(u"Lblstring"_s, PnlString);
    EdtString = Named<QLineEdit>(u"EdtString"_s, PnlString);
    stringLayout->addWidget(Lblstring);
    stringLayout->addWidget(EdtString);
    pages->addWidget(PnlString);

    PnlNotString = new QWidget;
    PnlNotString->setObjectName(u"PnlNotString"_s);
    auto* range = new QGridLayout(PnlNotString);
    LblNotString = Named<QLabel>(u"LblNotString"_s, u"请输入要查找的范围:"_s, PnlNotString);
    range->addWidget(LblNotString, 0, 0, 1, 2);
    range->addWidget(new QLabel(u"自:"_s, PnlNotString), 1, 0);
    range->addWidget(new QLabel(u"止:"_s, PnlNotString), 2, 0);
    EdtNotString1 = Named<QLineEdit>(u"EdtNotString1"_s, PnlNotString);
    EdtNotString2 = Named<QLineEdit>(u"EdtNotString2"_s, PnlNotString);
    // The pickers share the rows of the number edits, one column further right; FormShow makes one
    // pair visible and hides the other.
    DtPck1 = DatePicker(PnlNotString, u"DtPck1"_s);
    DtPck2 = DatePicker(PnlNotString, u"DtPck2"_s);
    range->addWidget(EdtNotString1, 1, 1);
    range->addWidget(DtPck1, 1, 2);
    range->addWidget(EdtNotString2, 2, 1);
    range->addWidget(DtPck2, 2, 2);
    pages->addWidget(PnlNotString);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnOK = Named<QPushButton>(u"BtnOK"_s, u"确定(&Q)"_s, this);
    // Without auto-default, Enter in a field does not press a button by itself; FormKeyDown
    // decides what Enter does.
    BtnOK->setAutoDefault(false);
    BtnCancel = Named<QPushButton>(u"BtnCancel"_s, u"取消(&C)"_s, this);
    BtnCancel->setAutoDefault(false);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);

    connect(BtnOK, &QPushButton::clicked, this, &TFrmLookFor_GridEh::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmLookFor_GridEh::BtnCancelClick);
}

void TFrmLookFor_GridEh::showEvent(QShowEvent* event)
{
    TModalDialog::showEvent(event);
    FormShow();
}

void TFrmLookFor_GridEh::FormShow()
{
    // The text page uses Low alone; High is neither shown nor changed by it.
    if (texts_.Kind == u"string"_s) {
        pages->setCurrentWidget(PnlString);
        Lblstring->setText(u"输入在\""_s + texts_.Caption + u"\"字段中查找的关键字符:"_s);
        EdtString->setText(TrimText(texts_.Low));
        EdtString->setFocus();
        return;
    }
    pages->setCurrentWidget(PnlNotString);
    LblNotString->setText(u"请输入您要查找的  "_s + texts_.Caption + u"  范围:"_s);
    // Any kind other than "string" and "date" gets the two plain edits.
    const bool date = texts_.Kind == u"date"_s;
    EdtNotString1->setVisible(!date);
    EdtNotString2->setVisible(!date);
    DtPck1->setVisible(date);
    DtPck2->setVisible(date);
    if (!date) {
        EdtNotString1->setText(texts_.Low);
        EdtNotString2->setText(texts_.High);
        EdtNotString1->setFocus();
        return;
    }
    // Cutting to ten characters drops a time of day, which the format could not parse. If either
    // bound is empty or no date, the range offered is the 30 days up to today.
    const QDate low = QDate::fromString(texts_.Low.left(10), DateFormat);
    const QDate high = QDate::fromString(texts_.High.left(10), DateFormat);
    if (!texts_.Low.isEmpty() && !texts_.High.isEmpty() && low.isValid() && high.isValid()) {
        DtPck1->setDate(low);
        DtPck2->setDate(high);
    } else {
        DtPck1->setDate(QDate::currentDate().addDays(-30));
        DtPck2->setDate(QDate::currentDate());
    }
    DtPck1->setFocus();
}

void TFrmLookFor_GridEh::BtnOKClick()
{
    if (texts_.Kind == u"string"_s) {
        texts_.Low = EdtString->text();
        // An empty text still closes with Ok; the flag alone tells the caller to apply nothing.
        if (texts_.Low.isEmpty())
            texts_.Low = QString::fromUtf16(GiveUpFlag);
        SetModalResult(ModalResult::Ok);
        return;
    }
    if (texts_.Kind == u"date"_s) {
        QDate low = DtPck1->date();
        QDate high = DtPck2->date();
        // Dates entered in reverse are exchanged, so Low is never later than High.
        if (high < low)
            std::swap(low, high);
        texts_.Low = low.toString(DateFormat);
        texts_.High = high.toString(DateFormat);
        SetModalResult(ModalResult::Ok);
        return;
    }
    texts_.Low = EdtNotString1->text();
    texts_.High = EdtNotString2->text();
    // One missing bound gives up the whole condition; there is no range open at one end.
    if (texts_.Low.isEmpty() || texts_.High.isEmpty()) {
        texts_.Low = QString::fromUtf16(GiveUpFlag);
        SetModalResult(ModalResult::Ok);
        return;
    }
    double low = 0;
    double high = 0;
    bool numbers = false;
    // The "int" kind accepts whole numbers only. The doubles serve to compare the bounds; what is
    // returned is the text as typed.
    if (texts_.Kind == u"int"_s) {
        qint64 a = 0;
        qint64 b = 0;
        numbers = TryTextToInt64(texts_.Low, a) && TryTextToInt64(texts_.High, b);
        low = double(a);
        high = double(b);
    } else {
        numbers = TryTextToFloat(texts_.Low, low) && TryTextToFloat(texts_.High, high);
    }
    if (!numbers) {
        // The dialog stays open for a correction. By now texts_ holds the rejected entries, which
        // the next OK overwrites.
        ShowMsg(u"["_s + texts_.Low + u"]"_s + u" 或 "_s + u"["_s + texts_.High + u"]"_s + u"不符合 "_s
            + texts_.FieldName + u" 数据类型！"_s);
        EdtNotString1->setFocus();
        return;
    }
    // The order is judged by number, not by text: 10 and 2 come back as Low 2 and High 10,
    // although "10" sorts before "2". Equal bounds are exchanged too, which leaves the range the
    // same.
    if (!(low < high))
        std::swap(texts_.Low, texts_.High);
    SetModalResult(ModalResult::Ok);
}

void TFrmLookFor_GridEh::BtnCancelClick()
{
    // Low is marked as well as the result, so a caller that looks only at the texts also sees the
    // cancellation.
    texts_.Low = QString::fromUtf16(GiveUpFlag);
    SetModalResult(ModalResult::Cancel);
}

// Enter in the text field acts as OK unless Ctrl or Alt is held. On the range page Enter goes on
// to the base class like other keys.
bool TFrmLookFor_GridEh::FormKeyDown(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() == EdtString
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        BtnOKClick();
        return true;
    }
    // Esc or the close box give up as Cancel does.
    if (event->key() == Qt::Key_Escape)
        texts_.Low = QString::fromUtf16(GiveUpFlag);
    return TModalDialog::FormKeyDown(event);
}
