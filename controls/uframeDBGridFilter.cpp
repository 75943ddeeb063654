/*
 * Builds one condition row of a grid filter: a column, an operator, a value and the relation to
 * other conditions. The owner supplies the columns through SetColumns first, since Fill finds a
 * column by its caption in that list. The widgets themselves hold the row's state, and the text
 * getters read it from them. Choosing a column decides whether the value is typed in a combo box
 * or looked up in a dictionary edit, and both editors mirror one text. Adding, closing and
 * relation changes are only reported to the owner through callbacks.
 */
#include "uframeDBGridFilter.h"

#include "FormWidgets.h"
#include "InputEditBDE.h"
#include "WinColor.h"
#include "uModuleGlobals.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Shared by the title labels and the row's widgets; changing a width for only one of them would
// break the column alignment.
constexpr int TagWidth = 22;
constexpr int FlagWidth = 14;
constexpr int FieldWidth = 150;
constexpr int OperatorWidth = 96;
constexpr int ValueWidth = 170;
constexpr int RelationWidth = 70;

QLabel* TitleLabel(const QString& text, int width)
{
    auto* label = new QLabel(text);
    label->setFixedWidth(width);
    return label;
}

} // namespace

// The order is part of the contract: IsComparisonOperator treats the first six entries as
// comparisons, so a new operator of another sort belongs after them.
const QStringList& FilterOperatorTexts()
{
    static const QStringList texts {u"等于"_s, u"不等于"_s, u"大于"_s, u"大等于"_s, u"小于"_s, u"小等于"_s, u"包含"_s,
        u"不包含"_s, u"为空"_s, u"不为空"_s, u"以..开头"_s, u"不以..开头"_s, u"以..结尾"_s, u"不以..结尾"_s};
    return texts;
}

// Only the two emptiness tests need no value. Any other text, even an unknown one, answers true.
bool OperatorTakesValue(const QString& operatorText)
{
    return operatorText != u"为空"_s && operatorText != u"不为空"_s;
}

// Goes by position in the operator list: "小等于" at index 5 is a comparison, "包含" at 6 is not, and
// an unknown text gives -1 and so false.
bool IsComparisonOperator(const QString& operatorText)
{
    const qsizetype i = FilterOperatorTexts().indexOf(operatorText);
    return i >= 0 && i <= 5;
}

// Builds the widgets and sets their starting values before connecting any signal, so no handler
// runs on a half-built row.
TframeDBGridFilter::TframeDBGridFilter(QWidget* parent, const QString& name)
    : QFrame(parent)
{
    setObjectName(name);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pnlBase = Named<QWidget>(u"pnlBase"_s, this);
    outer->addWidget(pnlBase);
    auto* base = new QVBoxLayout(pnlBase);
    base->setContentsMargins(2, 1, 2, 1);
    base->setSpacing(1);

    pnlTitle = Named<QWidget>(u"pnlTitle"_s, pnlBase);
    auto* title = new QHBoxLayout(pnlTitle);
    title->setContentsMargins(0, 0, 0, 0);
    // Leaves room for the tag and flag, which have no title, and for the gap after each: with a
    // spacing of 6 this is 22 + 14 + 12 = 48 pixels.
    title->addSpacing(TagWidth + FlagWidth + 2 * title->spacing());
    title->addWidget(TitleLabel(u"列名"_s, FieldWidth));
    title->addWidget(TitleLabel(u"运算符"_s, OperatorWidth));
    title->addWidget(TitleLabel(u"列值"_s, ValueWidth));
    title->addWidget(TitleLabel(u"关系符"_s, RelationWidth));
    title->addStretch();
    pnlTitle->hide();
    base->addWidget(pnlTitle);

    pnlBottom = Named<QWidget>(u"pnlBottom"_s, pnlBase);
    auto* row = new QHBoxLayout(pnlBottom);
    row->setContentsMargins(0, 0, 0, 0);
    base->addWidget(pnlBottom);

    lblTag = Named<QLabel>(u"lblTag"_s, pnlBottom);
    lblTag->setFixedWidth(TagWidth);
    lblTag->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblFlag = Named<QLabel>(u"lblFlag"_s, pnlBottom);
    lblFlag->setFixedWidth(FlagWidth);
    cbbFieldName = Named<QComboBox>(u"cbbFieldName"_s, pnlBottom);
    cbbFieldName->setFixedWidth(FieldWidth);
    cbbOperType = Named<QComboBox>(u"cbbOperType"_s, pnlBottom);
    cbbOperType->setFixedWidth(OperatorWidth);
    cbbOperType->addItems(FilterOperatorTexts());
    cbbFieldValue = Named<QComboBox>(u"cbbFieldValue"_s, pnlBottom);
    cbbFieldValue->setEditable(true);
    // Typed text stays in the edit part only; Enter does not add it to the drop-down list.
    cbbFieldValue->setInsertPolicy(QComboBox::NoInsert);
    cbbFieldValue->setFixedWidth(ValueWidth);
    edtFieldValue = new TInputEditBDE(pnlBottom, u"edtFieldValue"_s);
    edtFieldValue->setToolTip(u"按空格键(Space)弹出输入窗口"_s);
    edtFieldValue->setFixedWidth(ValueWidth);
    edtFieldValue->SetRecordNumber(LookupDefaults.RowLimit);
    edtFieldValue->SetPPFX(LookupDefaults.DirectFlag ? TInputEditBDE::pvQHPP : TInputEditBDE::pvXHPP);
    edtFieldValue->SetInputFieldIndex(TInputEditBDE::TSRMValue(LookupDefaults.FieldIndex));
    SetWidgetColor(edtFieldValue, 0xF2F4D2);
    // Starts as a plain edit; eventFilter switches the mode on each key press.
    edtFieldValue->SetActAsEdit(true);
    edtFieldValue->hide();
    cbbRelaType = Named<QComboBox>(u"cbbRelaType"_s, pnlBottom);
    cbbRelaType->setFixedWidth(RelationWidth);
    cbbRelaType->addItems({u"并且"_s, u"或者"_s});
    cbbRelaType->setCurrentIndex(0);
    BtnAdd = Named<QToolButton>(u"BtnAdd"_s, pnlBottom);
    BtnAdd->setText(u"+"_s);
    BtnAdd->setToolTip(u"新增过虑项 (Alt+N)"_s);
    // Without focus on click, pressing the button does not take the cursor out of the editor in
    // use.
    BtnAdd->setFocusPolicy(Qt::NoFocus);
    BtnClose = Named<QToolButton>(u"BtnClose"_s, pnlBottom);
    BtnClose->setText(u"×"_s);
    BtnClose->setToolTip(u"删除本过虑项"_s);
    BtnClose->setFocusPolicy(Qt::NoFocus);

    // The lookup edit sits where the combo box is; one of them shows at a time.
    for (QWidget* w : {static_cast<QWidget*>(lblTag), static_cast<QWidget*>(lblFlag),
             static_cast<QWidget*>(cbbFieldName), static_cast<QWidget*>(cbbOperType),
             static_cast<QWidget*>(edtFieldValue), static_cast<QWidget*>(cbbFieldValue),
             static_cast<QWidget*>(cbbRelaType), static_cast<QWidget*>(BtnAdd), static_cast<QWidget*>(BtnClose)})
        row->addWidget(w);
    row->addStretch();
    // Both value editors are in the chain; Tab skips the hidden one, so the order holds in either
    // mode.
    setTabOrder(cbbFieldName, cbbOperType);
    setTabOrder(cbbOperType, cbbFieldValue);
    setTabOrder(cbbFieldValue, edtFieldValue);
    setTabOrder(edtFieldValue, cbbRelaType);

    // cbbFieldValue is left out on purpose: eventFilter swallows printable keys for the combos it
    // watches, and this one must accept typing.
    for (QComboBox* combo : {cbbFieldName, cbbOperType, cbbRelaType})
        combo->installEventFilter(this);
    edtFieldValue->installEventFilter(this);

    connect(cbbFieldName, &QComboBox::currentIndexChanged, this, [this] { SetupFilterValueEditor(); });
    connect(cbbOperType, &QComboBox::currentIndexChanged, this, [this] { OperatorChanged(); });
    connect(cbbRelaType, &QComboBox::currentIndexChanged, this, [this] {
        if (OnRelationChanged)
            OnRelationChanged(this);
    });
    connect(BtnAdd, &QToolButton::clicked, this, [this] {
        if (OnAddPressed)
            OnAddPressed(this);
    });
    // The row does not remove itself. The callback runs inside the button's own clicked signal, so
    // an owner that drops the row there should defer the deletion, as with deleteLater.
    connect(BtnClose, &QToolButton::clicked, this, [this] {
        if (OnRowClose)
            OnRowClose(this);
    });
    // The two value editors keep one text.
    connect(cbbFieldValue, &QComboBox::editTextChanged, this, [this](const QString& text) {
        // Stops the echo: without the guard the other editor's change would write the text back
        // into the one being typed in, and setting the text moves its cursor to the end.
        if (syncing_)
            return;
        syncing_ = true;
        edtFieldValue->setText(text);
        syncing_ = false;
    });
    connect(edtFieldValue, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (syncing_)
            return;
        syncing_ = true;
        cbbFieldValue->setEditText(text);
        syncing_ = false;
    });
}

// Replaces the choice of columns and leaves none selected, so Column answers null until the user
// or Fill picks one. Pointers obtained from Column earlier become invalid.
void TframeDBGridFilter::SetColumns(const std::vector<TFieldItem>& columns)
{
    columns_ = columns;
    // The first item added to an empty combo box becomes current by itself. Signals are blocked so
    // that this passing selection does not load a dictionary; the editor is set up once, after the
    // index is back at -1.
    const QSignalBlocker blocker(cbbFieldName);
    cbbFieldName->clear();
    for (const TFieldItem& column : columns_)
        cbbFieldName->addItem(column.Caption);
    cbbFieldName->setCurrentIndex(-1);
    SetupFilterValueEditor();
}

// An unknown caption clears the column, while an unknown operator or relation leaves the present
// choice. Changed selections emit their signals as if the user had made them, so OnRelationChanged
// may be called from here.
void TframeDBGridFilter::Fill(
    const QString& caption, const QString& operatorText, const QString& value, const QString& relation)
{
    cbbFieldName->setCurrentIndex(cbbFieldName->findText(caption));
    if (const int op = cbbOperType->findText(operatorText); op >= 0)
        cbbOperType->setCurrentIndex(op);
    SetValueText(value.trimmed());
    if (const int rel = cbbRelaType->findText(relation); rel >= 0)
        cbbRelaType->setCurrentIndex(rel);
}

// Relies on the combo box listing the columns in the order of columns_, so its index can be used
// directly. Answers null when nothing is selected.
const TFieldItem* TframeDBGridFilter::Column() const
{
    const int i = cbbFieldName->currentIndex();
    return i >= 0 && i < int(columns_.size()) ? &columns_[size_t(i)] : nullptr;
}

QString TframeDBGridFilter::FieldName() const
{
    const TFieldItem* column = Column();
    return column ? column->FieldName : QString();
}

QString TframeDBGridFilter::FieldCaption() const
{
    const TFieldItem* column = Column();
    return column ? column->Caption : QString();
}

QString TframeDBGridFilter::OperatorText() const
{
    return cbbOperType->currentText();
}

// Reading the combo box is enough even while the lookup edit is showing, because the two are kept
// equal.
QString TframeDBGridFilter::ValueText() const
{
    return cbbFieldValue->currentText();
}

QString TframeDBGridFilter::RelationText() const
{
    return cbbRelaType->currentText();
}

void TframeDBGridFilter::SetValueText(const QString& value)
{
    // The change signal carries the text on to the lookup edit.
    cbbFieldValue->setEditText(value);
}

void TframeDBGridFilter::SetTitleShown(bool shown)
{
    // Keeps the wish itself: the panel's isVisible() would answer false whenever a parent is
    // hidden.
    titleShown_ = shown;
    pnlTitle->setVisible(shown);
}

void TframeDBGridFilter::SetupFilterValueEditor()
{
    // A field served by a dictionary is chosen from it; the input method is read once per table.
    QString table;
    if (!FieldName().trimmed().isEmpty())
        inputMethod_.FindDictTable(FieldName(), table);
    // loadedTable_ outlives a change to a field without a dictionary: going from a field of table
    // T to a plain one and back to T loads nothing again.
    if (!table.isEmpty() && table != loadedTable_) {
        inputMethod_.LoadInputMethod(table);
        inputMethod_.ApplyTo(edtFieldValue);
        loadedTable_ = table;
    }
    // A dictionary table alone is not enough; without an input method for it the plain combo box
    // is used.
    const bool lookup = !table.isEmpty() && inputMethod_.HasInputMethod();
    edtFieldValue->setVisible(lookup);
    cbbFieldValue->setVisible(!lookup);
}

// Only disables the editors. The text stays for a later change of operator, so ValueText can still
// answer it for "为空"; OperatorTakesValue tells whether it counts.
void TframeDBGridFilter::OperatorChanged()
{
    const bool takesValue = OperatorTakesValue(OperatorText());
    cbbFieldValue->setEnabled(takesValue);
    edtFieldValue->setEnabled(takesValue);
}

bool TframeDBGridFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == edtFieldValue) {
        // Space opens the lookup's list; any other key types into it as into a plain edit.
        edtFieldValue->SetActAsEdit(key->key() != Qt::Key_Space);
        // The key is not consumed: it goes on to the edit, which handles it in the mode just set.
        return false;
    }
    // The three combos take no typing: only Enter (and the keys that move within the list) get through.
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // True swallows the key. "a" and Space are printable and are stopped; the arrow keys carry no
    // text and Escape only a control character, so they pass.
    return !enter && !key->text().isEmpty() && key->text().at(0).isPrint();
}
