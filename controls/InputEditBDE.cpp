#include "InputEditBDE.h"

#include "DisPlayInputBDE.h"
#include "uHisPubClass.h"
#include "uModuleHooks.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QRegularExpression>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace InputEditState {
bool LookupHandledFlag = false;
bool LastLocateFound = false;
QChar LastTypedChar;
QPointer<QWidget> PopupHostForm;
} // namespace InputEditState

using namespace InputEditState;

// Table and column names and filters of the input-method tables, written by the site's administrators and
// checked for their shape before they become SQL.
struct InputMethodSql
{
    static Sql From(const QString& text) { return Sql::FromConfiguration(text, {}); }
};

namespace {

const QRegularExpression& NamePattern()
{
    static const QRegularExpression re(uR"(^[A-Za-z_][A-Za-z0-9_$#]*(\.[A-Za-z_][A-Za-z0-9_$#]*)?$)"_s);
    return re;
}

[[noreturn]] void RefuseName(const QString& what, const QString& text)
{
    throw DbError(DbError::Kind::Statement, u"'%1' is not a valid %2 for a lookup"_s.arg(text, what), u"42602"_s);
}

Sql Name(const QString& name)
{
    const QString n = name.trimmed();
    if (!IsLookupName(n))
        RefuseName(u"name"_s, name);
    return InputMethodSql::From(n);
}

// "TABLE" or "TABLE alias", blanks between.
Sql TableRef(const QString& table)
{
    const QStringList parts = table.simplified().split(u' ');
    if (parts.isEmpty() || parts.size() > 2 || !std::all_of(parts.begin(), parts.end(), IsLookupName))
        RefuseName(u"table"_s, table);
    return InputMethodSql::From(parts.join(u' '));
}

// "name", "name alias" or "name as alias".
Sql ColumnExpression(const QString& column)
{
    QStringList parts = column.simplified().split(u' ');
    if (parts.size() == 3 && parts[1].compare(u"as"_s, Qt::CaseInsensitive) == 0)
        parts.removeAt(1);
    if (parts.isEmpty() || parts.size() > 2 || !std::all_of(parts.begin(), parts.end(), IsLookupName))
        RefuseName(u"column"_s, column);
    return InputMethodSql::From(parts.join(u' '));
}

// "name [asc|desc], ...".
Sql OrderList(const QString& order)
{
    QList<Sql> items;
    for (const QString& item : order.split(u',')) {
        const QStringList parts = item.simplified().split(u' ');
        const bool direction = parts.size() == 2
            && (parts[1].compare(u"asc"_s, Qt::CaseInsensitive) == 0
                || parts[1].compare(u"desc"_s, Qt::CaseInsensitive) == 0);
        if (parts.isEmpty() || parts.size() > 2 || !IsLookupName(parts[0]) || (parts.size() == 2 && !direction))
            RefuseName(u"order"_s, order);
        items.append(InputMethodSql::From(parts.join(u' ')));
    }
    return Sql::Join(items, u","_sql);
}

// Codes are compared without regard to case: the typed text is lowered, and stored codes may be
// upper case. A number column is compared by its text, as the lookup always did.
Sql Matches(const QString& field)
{
    return u"lower(cast("_sql + Name(field) + u" as text)) like :IE_PATTERN"_sql;
}

// An input method of the database's configuration becomes the edit's query option only whole: every
// name must be a valid name and the filter one condition, else the edit keeps what it had. Without an
// input method the edit searches nothing (not the table of a field before).
void ApplyInputMethod(QWidget* widget, const TQueryOptionInfo& info)
{
    auto* edit = qobject_cast<TInputEditBDE*>(widget);
    if (!edit)
        return;
    TQueryOption option = edit->QueryOption;
    option.FilterParams.clear();
    if (!info.HasInputMethod()) {
        option.TableName.clear();
        option.InputFieldBM.clear();
        option.InputFieldMC.clear();
        option.InputFieldPYM.clear();
        option.InputFieldWBM.clear();
        option.FilterStr = Sql();
        option.FieldList.clear();
        option.FieldNumber = 0;
        edit->QueryOption = option;
        return;
    }
    TableRef(info.SRZDB0);
    for (const QString* field : {&info.SRBM00, &info.SRMC00, &info.SRPYM0, &info.SRWBM0}) {
        if (!field->trimmed().isEmpty())
            Name(*field);
    }
    if (!option.SetConfiguredFilter(info.GLTJ00))
        throw DbError(
            DbError::Kind::Statement, u"'%1' is not one condition for a lookup"_s.arg(info.GLTJ00), u"42601"_s);
    option.TableName = info.SRZDB0.simplified();
    option.InputFieldBM = info.SRBM00.trimmed();
    option.InputFieldMC = info.SRMC00.trimmed();
    option.InputFieldPYM = info.SRPYM0.trimmed();
    option.InputFieldWBM = info.SRWBM0.trimmed();
    option.FieldList.clear();
    for (const TOpFieldItem& column : info.Fields) {
        ColumnExpression(column.ZDM000);
        option.FieldList << column.ZDM000 << column.XXBT00 << QString::number(column.XXKD00) << column.SFKJ00;
    }
    option.FieldNumber = int(info.Fields.size());
    edit->QueryOption = option;
}

const bool inputMethodStepSet = [] {
    SetLookupEditConfigurer(ApplyInputMethod);
    return true;
}();

bool AllDigits(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool IsDigitOrLetterKey(int key)
{
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
}

bool IsEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The edit an Enter went down in and has not come up yet: the release of an Enter that went down in the field
// before, which moved the focus on, opens no list in the edit it lands in.
QPointer<TInputEditBDE> enterDownIn;

// Keys that go on to the edit and the form; every other key is swallowed at key-down. Tab and Esc go
// on as from any edit: Tab leaves it, Esc is the window's (a dialog closes).
bool KeyPasses(const QKeyEvent* event)
{
    const int key = event->key();
    if (IsEnterKey(key) || IsDigitOrLetterKey(key) || (key >= Qt::Key_F1 && key <= Qt::Key_F12))
        return true;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Space:
    case Qt::Key_Left:
    case Qt::Key_Down:
    case Qt::Key_Delete:
    case Qt::Key_Asterisk:
    case Qt::Key_Plus:
    case Qt::Key_Minus:
    case Qt::Key_Period:
    case Qt::Key_Slash:
    case Qt::Key_Comma: // the keypad's separator
    case Qt::Key_Percent: // the digit key 5 with Shift
        return true;
    default:
        return false;
    }
}

bool IsAsciiLetterOrDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Characters let into the text.
bool CharPasses(QChar c)
{
    return c == u'\r' || c == u' ' || c == u'%' || c == u'.' || IsAsciiLetterOrDigit(c);
}

} // namespace

// The key-down stage runs before the form's key preview sees the key, so a swallowed Enter reaches
// nobody. Installed last on the application, it is asked first. It lives while lookup edits do, so
// nothing of the library stays in the application once its forms are gone.
class TInputEditKeyFilter : public QObject
{
public:
    static TInputEditKeyFilter& Instance()
    {
        if (!instance)
            instance = new TInputEditKeyFilter;
        return *instance;
    }
    static void EditCreated()
    {
        ++liveEdits;
        Instance().MoveToFront();
    }
    static void EditDestroyed()
    {
        if (--liveEdits == 0) {
            delete instance; // leaves the application's filters
            instance = nullptr;
        }
    }
    void MoveToFront()
    {
        if (!qApp)
            return;
        qApp->removeEventFilter(this);
        qApp->installEventFilter(this);
    }
    // The key press whose key-down stage already ran.
    const QEvent* handled = nullptr;

protected:
    static inline TInputEditKeyFilter* instance = nullptr;
    static inline int liveEdits = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;
};

bool TInputEditKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* edit = qobject_cast<TInputEditBDE*>(watched);
    if (!edit)
        return false;
    // An open list takes its keys even from an edit that otherwise acts as a plain edit.
    const bool list = edit->ListOpen();
    if (!list && edit->ActAsEdit())
        return false;
    handled = event;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!(list ? edit->ListKeyDown(key) : edit->KeyDown(key))) {
        handled = nullptr;
        return true;
    }
    return false;
}

bool IsLookupName(const QString& name)
{
    return NamePattern().match(name).hasMatch();
}

bool TQueryOption::SetConfiguredFilter(const QString& condition)
{
    const QString c = condition.trimmed();
    if (c.contains(u';') || c.contains(u"--"_s) || c.contains(u"/*"_s) || c.count(u'\'') % 2 != 0
        || c.count(u'"') % 2 != 0)
        return false;
    FilterStr = InputMethodSql::From(c);
    return true;
}

TInputEditBDE::TInputEditBDE(QWidget* parent, const QString& name)
    : QLineEdit(parent)
{
    setObjectName(name);
    QFont f(u"宋体"_s);
    f.setPixelSize(14);
    setFont(f);
    SetActAsEdit(false);
    PopupHostForm = nullptr;
    popup_ = new TfrmdisplayinputBDE(this);
    TInputEditKeyFilter::EditCreated();
}

TInputEditBDE::~TInputEditBDE()
{
    delete popup_.data(); // it may lie in another widget's window
    TInputEditKeyFilter::EditDestroyed();
}

void TInputEditBDE::SetActAsEdit(bool on)
{
    actAsEdit_ = on;
    // As a lookup, typing never brings Chinese text or a pasted text into the edit.
    setAttribute(Qt::WA_InputMethodEnabled, on);
    setContextMenuPolicy(on ? Qt::DefaultContextMenu : Qt::NoContextMenu);
    setAcceptDrops(on);
}

void TInputEditBDE::SetDataBaseName(const QString& name)
{
    if (!name.isEmpty())
        dataBaseName_ = name;
}

Database* TInputEditBDE::LookupDatabase() const
{
    if (!dataBaseName_.isEmpty())
        if (Database* db = DatabaseByName(dataBaseName_))
            return db;
    return DefaultDatabase();
}

void TInputEditBDE::SetOrderField(const QString& field)
{
    orderField_ = field;
    popup_->OrderField = field;
}

void TInputEditBDE::SetNeedOffSetShow(bool on)
{
    needOffSetShow_ = on;
    popup_->NeedOffSetShow = on;
}

void TInputEditBDE::SetKeySpaceMakeChoice(bool on)
{
    keySpaceMakeChoice_ = on;
    popup_->KeySpaceMakeChoice = on;
}

void TInputEditBDE::SetIsSRMPYMContainBM(bool on)
{
    isSRMPYMContainBM_ = on;
    popup_->IsSRMPYMContainBM = on;
}

QString TInputEditBDE::MakeFuzzyPattern(const QString& text)
{
    QString pattern = u"%"_s;
    for (QChar c : text) {
        pattern += c;
        pattern += u'%';
    }
    return pattern;
}

Sql TInputEditBDE::SelectList() const
{
    QList<Sql> columns;
    for (int i = 0; i < QueryOption.FieldNumber && 4 * i < QueryOption.FieldList.size(); ++i)
        columns.append(ColumnExpression(QueryOption.FieldList[4 * i]));
    if (QueryOption.DisplayMemo && !QueryOption.MemoFieldName.isEmpty())
        columns.append(Name(QueryOption.MemoFieldName));
    if (!QueryOption.ColorFieldName.isEmpty())
        columns.append(Name(QueryOption.ColorFieldName));
    if (!QueryOption.BackColorFieldName.isEmpty())
        columns.append(Name(QueryOption.BackColorFieldName));
    if (columns.isEmpty())
        RefuseName(u"column list"_s, QString());
    return Sql::Join(columns, u","_sql);
}

namespace {

struct SearchPlan
{
    QString field; // F
    QString code; // C, empty when the code is not searched besides
    bool extra = false; // X
    QString pattern;
};

SearchPlan PlanSearch(const TInputEditBDE& edit, const QString& lowered, bool containBM)
{
    const TQueryOption& o = edit.QueryOption;
    SearchPlan p;
    switch (edit.InputFieldIndex()) {
    case TInputEditBDE::svBM:
        p.field = o.InputFieldBM;
        break;
    case TInputEditBDE::svMC:
        p.field = o.InputFieldMC;
        break;
    case TInputEditBDE::svWBM:
        p.field = o.InputFieldWBM;
        break;
    case TInputEditBDE::svPYM:
    case TInputEditBDE::svALL:
        p.field = o.InputFieldPYM;
        break;
    }
    const bool digits = AllDigits(lowered);
    if (digits || containBM)
        p.code = o.InputFieldBM;
    p.extra = (digits && p.field != p.code) || (containBM && p.field == o.InputFieldPYM);
    switch (edit.PPFX()) {
    case TInputEditBDE::pvXHPP:
        p.pattern = lowered + u'%';
        break;
    case TInputEditBDE::pvQHPP:
        p.pattern = u'%' + lowered + u'%';
        break;
    case TInputEditBDE::pvWQPP:
        p.pattern = TInputEditBDE::MakeFuzzyPattern(lowered);
        break;
    }
    return p;
}

// " where (F like :IE_PATTERN [or C like :IE_PATTERN])": the field searched, and the code besides when planned.
Sql SearchCondition(const SearchPlan& p)
{
    Sql condition = u" where ("_sql + Matches(p.field);
    if (p.extra)
        condition += u" or "_sql + Matches(p.code);
    return condition + u")"_sql;
}

// The row limit, the search pattern and the filter's own values every lookup statement binds.
void FinishStatement(TLookupStatement& s, const SearchPlan& p, const TQueryOption& o, bool limited)
{
    if (limited) {
        s.sql += u" limit :IE_LIMIT"_sql;
        s.params.insert(u"IE_LIMIT"_s, o.RecordNumber);
    }
    s.params.insert(u"IE_PATTERN"_s, p.pattern);
    for (auto it = o.FilterParams.begin(); it != o.FilterParams.end(); ++it)
        s.params.insert(it.key(), it.value());
}

} // namespace

TLookupStatement TInputEditBDE::BuildLocateSql(const QString& text) const
{
    const SearchPlan p = PlanSearch(*this, text.toLower(), isSRMPYMContainBM_);
    TLookupStatement s;
    s.sql = u"select "_sql + SelectList() + u" from "_sql + TableRef(QueryOption.TableName);
    if (inputFieldIndex_ == svALL) {
        s.sql += u" where ("_sql + Matches(QueryOption.InputFieldBM) + u" or "_sql + Matches(QueryOption.InputFieldPYM)
            + u" or "_sql + Matches(QueryOption.InputFieldWBM) + u")"_sql;
    } else {
        s.sql += SearchCondition(p);
    }
    if (!QueryOption.FilterStr.IsEmpty())
        s.sql += u" and ("_sql + QueryOption.FilterStr + u")"_sql;
    s.sql += u" order by "_sql;
    if (!orderField_.trimmed().isEmpty())
        s.sql += OrderList(orderField_) + u","_sql;
    if (p.extra)
        s.sql += Name(p.code) + u","_sql;
    s.sql += Name(p.field);
    FinishStatement(s, p, QueryOption, DataBaseType != dvOther);
    return s;
}

TLookupStatement TInputEditBDE::BuildPopupSql(const QString& text, bool containBM, const QString& orderField) const
{
    const SearchPlan p = PlanSearch(*this, text.trimmed().toLower(), containBM);
    TLookupStatement s;
    s.sql = u"select "_sql + SelectList() + u" from "_sql + TableRef(QueryOption.TableName);
    if (inputFieldIndex_ == svALL) {
        s.sql += u" where ("_sql + Matches(QueryOption.InputFieldBM) + u" or "_sql + Matches(QueryOption.InputFieldPYM)
            + u" or "_sql + Matches(QueryOption.InputFieldWBM) + u" or "_sql + Matches(QueryOption.InputFieldMC)
            + u")"_sql;
    } else {
        s.sql += SearchCondition(p);
    }
    if (!QueryOption.FilterStr.IsEmpty())
        s.sql += u" and ("_sql + QueryOption.FilterStr + u")"_sql;
    const bool prefix = ppfx_ == pvXHPP;
    const bool ordered = !orderField.trimmed().isEmpty();
    if (ordered && !prefix) {
        s.sql += u" order by "_sql + OrderList(orderField);
    } else if (prefix) {
        s.sql += u" order by "_sql;
        if (ordered)
            s.sql += OrderList(orderField) + u","_sql;
        if (p.extra)
            s.sql += Name(p.code) + u","_sql;
        s.sql += Name(p.field);
    }
    FinishStatement(s, p, QueryOption, DataBaseType != dvOther);
    return s;
}

bool TInputEditBDE::LocateByInput(const QString& text)
{
    if (!EnterBh)
        return false;
    // The text of the choice the edit holds (a person field preset with the operator's name) is no code to
    // search: it stays chosen.
    if (!text.isEmpty() && !ResultValues.isEmpty()
        && (text == ResultValues.value(0).trimmed() || text == ResultValues.value(1).trimmed())) {
        LookupHandledFlag = true;
        return true;
    }
    try {
        Query& q = *popup_->Query1;
        popup_->RunStatement(BuildLocateSql(text));
        const int count = q.RecordCount();
        if (count == 0) {
            ResultValues.clear();
        } else if (count == 1) {
            q.First();
            ResultValues.clear();
            for (int i = 0; i < q.FieldCount(); ++i)
                ResultValues.append(q.Fields(i).AsString().trimmed());
            setText(q.FieldCount() > 0 ? q.Fields(0).AsString() : QString());
            LookupHandledFlag = true;
        }
        return count == 1;
    } catch (const std::exception&) {
        // A failed lookup says nothing: the list opens on the key's release instead.
        return false;
    }
}

TfrmdisplayinputBDE* TInputEditBDE::PopupList() const
{
    return popup_;
}

bool TInputEditBDE::ListOpen() const
{
    return popup_ && popup_->IsOpen();
}

bool TInputEditBDE::ListKeyDown(QKeyEvent* event)
{
    LastLocateFound = false;
    const int key = event->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        popup_->DismissPopup();
        return true; // and the edit is left
    }
    if (popup_->ListKeyPress(event))
        return false;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    // The text searched is edited as in any edit; the choice made before stays until the list ends.
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        break;
    }
    const QString typed = event->text();
    return typed.size() == 1 && CharPasses(typed.at(0)) && typed.at(0) != u'\r';
}

bool TInputEditBDE::KeyDown(QKeyEvent* event)
{
    LastLocateFound = false;
    const int key = event->key();
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        ResultValues.clear();
        setText(QString());
    }
    if (!KeyPasses(event))
        return false;
    if (IsEnterKey(key))
        enterDownIn = this;
    if (IsEnterKey(key) && EnterBh && !text().trimmed().isEmpty() && !LookupHandledFlag) {
        LastLocateFound = LocateByInput(text().trimmed());
        return LastLocateFound;
    }
    return true;
}

void TInputEditBDE::keyPressEvent(QKeyEvent* event)
{
    const bool list = ListOpen();
    if (ActAsEdit() && !list) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    auto& filter = TInputEditKeyFilter::Instance();
    const bool stageDone = filter.handled == event;
    filter.handled = nullptr;
    if (!stageDone && !(list ? ListKeyDown(event) : KeyDown(event))) {
        event->accept();
        return;
    }
    const int key = event->key();
    if (key == Qt::Key_Escape && !list) {
        event->ignore(); // the window's
        return;
    }
    const bool editing = list
        && (key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Left || key == Qt::Key_Right
            || key == Qt::Key_Home || key == Qt::Key_End);
    const QString typed = event->text();
    if (!typed.isEmpty() && !editing) {
        LastTypedChar = typed.at(0);
        if (typed.size() != 1 || !CharPasses(typed.at(0))) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TInputEditBDE::inputMethodEvent(QInputMethodEvent* event)
{
    if (ActAsEdit() && !ListOpen()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    event->accept();
}

void TInputEditBDE::keyReleaseEvent(QKeyEvent* event)
{
    if (ListOpen()) {
        // Typing goes on in the open list; only the list's own keys end it. A letter that comes up here is the
        // list's, and opens no list of the lookup whose release comes next.
        LastTypedChar = QChar();
        if (!event->isAutoRepeat())
            popup_->HandleKeyRelease(event);
        event->accept();
        return;
    }
    if (ActAsEdit() || event->isAutoRepeat()) {
        QLineEdit::keyReleaseEvent(event);
        return;
    }
    LookupHandledFlag = false;
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
        event->accept();
        return;
    }
    const int key = event->key();
    const bool keypadDot = key == Qt::Key_Period && (event->modifiers() & Qt::KeypadModifier);
    if (EnterBh && (IsDigitOrLetterKey(key) || keypadDot)) {
        event->accept();
        return;
    }
    const QChar c = LastTypedChar;
    const bool typedOpens = c == u'%' || c == u'.' || IsAsciiLetterOrDigit(c);
    const bool enterHere = IsEnterKey(key) && enterDownIn == this;
    if (IsEnterKey(key))
        enterDownIn = nullptr;
    if (typedOpens || IsDigitOrLetterKey(key) || key == Qt::Key_Space || (enterHere && !LastLocateFound && EnterBh))
        OpenPopupList();
    LastTypedChar = QChar();
    QLineEdit::keyReleaseEvent(event);
}

void TInputEditBDE::OpenPopupList()
{
    const QString typed = text().trimmed();
    if (typed.isEmpty())
        ResultValues.clear();
    // The text stays in the edit and grows there; the list shows at once, so no key typed meanwhile
    // goes astray. A blank that opened the list is no part of the search.
    if (text() != typed)
        setText(typed);
    popup_->SetInputText(typed);
    popup_->Tag = 1;
    popup_->ShowPopupList();
    LookupHandledFlag = true;
}

void TInputEditBDE::focusOutEvent(QFocusEvent* event)
{
    // Leaving the edit ends its list without a choice; a menu of the list or another window does not.
    if (ListOpen() && event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        popup_->DismissPopup();
    // Leaving the edit for another control looks the code up; a window losing the focus is no exit.
    if (!ActAsEdit() && !LookupHandledFlag && event->reason() != Qt::ActiveWindowFocusReason
        && event->reason() != Qt::PopupFocusReason)
        LocateByInput(text().trimmed());
    QLineEdit::focusOutEvent(event);
}

void TInputEditBDE::hideEvent(QHideEvent* event)
{
    if (ListOpen())
        popup_->DismissPopup();
    QLineEdit::hideEvent(event);
}
