/*
 * Asks the operator for the parameters of a print template and writes the answers back into the
 * caller's list. Loading the module registers an asker object, through which the template loader
 * reaches ShowTemplateParamForm. There the form's constructor lays out a labelled control for each
 * parameter that can be filled, its kind chosen by EditType; lists and lookups may run a query for
 * this. After OK, ReadValues turns each control's state into a display text and a value.
 */
#include "FrmTpl_ParamValue.h"

#include "ReportDatabase.h"

#include "ExpandComboBox.h"
#include "FormWidgets.h"
#include "InputEditBDE.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "ufrmMessage.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPanelHeight = 330;

// The template loader asks through this form.
class ParamFormAsker : public TemplateParamForm
{
public:
    bool Ask(const QString& caption, QList<TSqlParamList>& params, const QList<SqlChoice>& sqlList, int templateId,
        QString& otherSql) override
    {
        return ShowTemplateParamForm(caption, params, sqlList, otherSql, templateId);
    }
};

ParamFormAsker asker;
// Runs while the module's static objects are initialised. asker is defined above it, so it already
// exists when its address is registered.
const bool registered = [] {
    UseTemplateParamForm();
    return true;
}();

} // namespace

// A parameter's list SQL, kept with the template by the site's administrators.
struct TemplateParameterListSql
{
    static Sql From(const QString& text) { return Sql::FromConfiguration(text, {}); }
};

namespace {

// A list text of the template tables runs only as one query, as the report role that can write nothing.
std::unique_ptr<Query> OpenListSql(const QString& sql)
{
    if (!IsReadOnlyQuery(sql)) {
        ShowMsg(u"无效的SQL语句："_s + sql);
        return nullptr;
    }
    try {
        ReportRun run(HisDatabase());
        auto q = std::make_unique<Query>(TemplateParameterListSql::From(sql), run.Db());
        q->Open();
        return q;
    } catch (const DbError&) {
        ShowMsg(u"无效的SQL语句："_s + sql);
        return nullptr;
    }
}

QDateEdit* MakeDateEdit(QWidget* parent, bool yesterday)
{
    auto* edit = new QDateEdit(QDate::currentDate().addDays(yesterday ? -1 : 0), parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(u"yyyy-MM-dd"_s);
    return edit;
}

QString ChineseDate(const QDate& d)
{
    return d.toString(u"yyyy年MM月dd日"_s);
}

} // namespace

// params is kept by reference, so the caller's list must outlive the form and keep its order and
// edit types until ReadValues has run.
TFrm_Tpl_ParamValue::TFrm_Tpl_ParamValue(const QString& caption, QList<TSqlParamList>& params,
    const QList<TemplateParamForm::SqlChoice>& sqlList, int tempId, QWidget* parent)
    : TModalDialog(parent)
    , params_(params)
{
    Q_UNUSED(registered);
    setObjectName(u"Frm_Tpl_ParamValue"_s);
    setWindowTitle(caption);
    PnlCtrl = Named<QWidget>(u"PnlCtrl"_s, this);
    PnlCtrl->setFixedHeight(kPanelHeight);
    Panel2 = Named<QWidget>(u"Panel2"_s, this);
    BtnOk = Named<QPushButton>(u"BtnOk"_s, u"确定(&O)"_s, Panel2);
    BtnCancel = Named<QPushButton>(u"BtnCancel"_s, u"取消(&C)"_s, Panel2);
    EcmbOtherSQLs = new TExpandComboBox(Panel2, u"EcmbOtherSQLs"_s);
    auto* bottom = new QHBoxLayout(Panel2);
    bottom->addWidget(EcmbOtherSQLs, 1);
    AddOkCancel(bottom, BtnOk, BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PnlCtrl, 1);
    layout->addWidget(Panel2);

    BuildControls(tempId);

    EcmbOtherSQLs->clear();
    QStringList items, values;
    // The blank first entry stands for no other SQL, so the real choices start at index 1. With no
    // choices nothing is added, and the empty box is hidden below.
    if (!sqlList.isEmpty()) {
        items << QString();
        values << QString();
        for (const TemplateParamForm::SqlChoice& c : sqlList) {
            items << c.Name;
            values << c.SqlText;
        }
    }
    EcmbOtherSQLs->addItems(items);
    EcmbOtherSQLs->SetValues(values);
    EcmbOtherSQLs->setVisible(EcmbOtherSQLs->count() > 0);
}

void TFrm_Tpl_ParamValue::BuildControls(int tempId)
{
    const QString listed = GetSysParam(u"XT_ZDYBBMRRQWQYTDDBBID"_s, u"-1"_s);
    const QString entries = u","_s + listed + u","_s;
    // The commas on both sides make only a whole entry match: with system code 05 and template 12,
    // the text sought is ,0512, which a listed 05123 does not contain.
    const bool yesterday = entries.contains(u","_s + CurSystemCode + QString::number(tempId) + u","_s);
    int x = 100, y = 15, right = 0;
    for (const TSqlParamList& entry : params_) {
        QWidget* control = nullptr;
        QLabel* label = nullptr;
        const TSqlParam& p = entry.Param;
        if (!IsTemplateVariable(p.Name)) {
            control = MakeControl(p, yesterday);
        }
        if (control) {
            // Made after the control, the label lies above it in the stacking order. A date and
            // time panel needs this, as it starts 98 pixels left of x and covers the label's
            // place.
            label = new QLabel(p.Name, PnlCtrl);
            QFont f = label->font();
            f.setPointSize(9);
            label->setFont(f);
            // A name longer than 40 pixels grows to the left, so that it is read whole and still ends before
            // its control.
            const int width = std::max(40, label->fontMetrics().horizontalAdvance(p.Name));
            label->setGeometry(x - 8 - width, y + 3, width, 21);
            if (p.EditType == 5) {
                control->setGeometry(x - 98, y, 240, 57);
                y += 72;
                if (kPanelHeight < y + 21) {
                    right = std::max(right, x + 142);
                    y = 15;
                    x += 240;
                }
            } else {
                control->setGeometry(x, y, 140, 21);
                const int old = y;
                y += 36;
                // Decides whether the column goes on below the control just placed: at 267 the sum
                // is 324 and it does, at 303 it is 360, so y returns to 15 and x moves right by
                // 240. A column thus takes nine one-line controls.
                if (kPanelHeight < old + 57) {
                    right = std::max(right, x + 142);
                    y = 15;
                    x += 240;
                }
            }
            right = std::max(right, x + 142);
        }
        // Null entries are added too, so that index i means the same parameter in params_,
        // controls_ and labels_.
        controls_ << control;
        labels_ << label;
    }
    PnlCtrl->setMinimumWidth(std::max(right + 10, 300));
}

// The class made for each edit type is the one ReadValues casts to, so both switches must change
// together. An unlisted type gets nullptr, thus no label either, and its parameter keeps the value
// it came with.
QWidget* TFrm_Tpl_ParamValue::MakeControl(const TSqlParam& param, bool yesterday)
{
    switch (param.EditType) {
    case 0: {
        auto* edit = new QLineEdit(PnlCtrl);
        return edit;
    }
    case 1: {
        auto* spin = new QSpinBox(PnlCtrl);
        spin->setRange(-999999999, 999999999);
        spin->clear();
        return spin;
    }
    case 2: {
        auto* combo = new TExpandComboBox(PnlCtrl);
        FillFromSql(combo, param.ComboStr);
        return combo;
    }
    case 3: {
        auto* combo = new TExpandComboBox(PnlCtrl);
        // ComboStr holds the codes, then a double bar, then the texts: 1|2||Yes|No gives the codes
        // 1 and 2 for Yes and No. Without the double bar there are codes but no items, so nothing
        // can be chosen.
        const qsizetype split = param.ComboStr.indexOf(u"||"_s);
        const QString values = split < 0 ? param.ComboStr : param.ComboStr.left(split);
        const QString items = split < 0 ? QString() : param.ComboStr.mid(split + 2);
        combo->SetValues(values.split(u'|'));
        if (!items.isEmpty()) {
            combo->addItems(items.split(u'|'));
        }
        if (combo->count() > 0) {
            combo->setMaxVisibleItems(combo->count());
            combo->setCurrentIndex(0);
        }
        return combo;
    }
    case 4:
        return MakeDateEdit(PnlCtrl, yesterday);
    case 5: {
        auto* panel = new QWidget(PnlCtrl);
        QDateEdit* date = MakeDateEdit(panel, yesterday);
        date->setObjectName(u"Date"_s);
        date->setGeometry(98, 0, 140, 21);
        auto* time = Named<QTimeEdit>(u"Time"_s, QTime(0, 0, 0), panel);
        time->setDisplayFormat(u"HH:mm:ss"_s);
        time->setGeometry(98, 21, 140, 21);
        return panel;
    }
    case 6:
        return MakeLookup(param.ComboStr);
    default:
        return nullptr;
    }
}

void TFrm_Tpl_ParamValue::FillFromSql(TExpandComboBox* combo, const QString& sql)
{
    std::unique_ptr<Query> q = OpenListSql(sql);
    if (!q) {
        return;
    }
    QStringList values;
    for (q->First(); !q->Eof(); q->Next()) {
        // The first column is the code, the second the text shown; a single column serves as both.
        // Both lists get one entry per row, which keeps their indexes equal.
        values << q->Fields(0).AsString();
        combo->addItem(q->FieldCount() > 1 ? q->Fields(1).AsString() : q->Fields(0).AsString());
    }
    combo->SetValues(values);
    if (combo->count() > 0) {
        combo->setMaxVisibleItems(combo->count());
        combo->setCurrentIndex(0);
    }
}

QWidget* TFrm_Tpl_ParamValue::MakeLookup(const QString& sql)
{
    auto* edit = new TInputEditBDE(PnlCtrl);
    if (sql.trimmed().isEmpty()) {
        return edit;
    }
    std::unique_ptr<Query> q = OpenListSql(sql);
    if (!q) {
        return edit;
    }
    // Takes the first word after from as the table: select a, b from t_x where c = 1 gives t_x. If
    // from is not found, TableName stays as it was.
    const qsizetype from = sql.indexOf(u"from"_s);
    if (from >= 0) {
        const QString rest = sql.mid(from + 4).trimmed();
        const qsizetype blank = rest.indexOf(QRegularExpression(u"\\s"_s));
        edit->QueryOption.TableName = blank < 0 ? rest : rest.left(blank);
    }
    const int n = q->FieldCount();
    // The order of the statement's columns decides their role: the first four names go to these
    // fields in turn, and a statement with fewer columns leaves the remaining ones untouched.
    QString* inputs[] = {&edit->QueryOption.InputFieldMC, &edit->QueryOption.InputFieldBM,
        &edit->QueryOption.InputFieldPYM, &edit->QueryOption.InputFieldWBM};
    static const QString captions[] = {u"名称"_s, u"编码"_s, u"拼音码"_s, u"五笔码"_s};
    edit->QueryOption.FieldList.clear();
    edit->QueryOption.FieldNumber = n;
    for (int i = 0; i < n; ++i) {
        const QString name = q->Fields(i).FieldName();
        if (i < 4) {
            *inputs[i] = name;
        }
        // Each column adds four strings: name, caption, width and a yes or no flag. Only the first
        // column is 180 wide, only the fifth gets no, and columns after the fourth have an empty
        // caption.
        edit->QueryOption.FieldList << name << (i < 4 ? captions[i] : QString()) << (i == 0 ? u"180"_s : u"80"_s)
                                    << (i == 4 ? u"否"_s : u"是"_s);
    }
    edit->SetDataBaseName(u"His_DB"_s);
    edit->SetInputFieldIndex(TInputEditBDE::svPYM);
    return edit;
}

void TFrm_Tpl_ParamValue::ReadValues(QString& otherSql)
{
    for (int i = 0; i < params_.size(); ++i) {
        QWidget* control = controls_.value(i);
        if (!control) {
            continue;
        }
        TSqlParam& p = params_[i].Param;
        switch (p.EditType) {
        case 0:
            p.DisplayText = p.Value = static_cast<QLineEdit*>(control)->text();
            break;
        case 1:
            p.DisplayText = p.Value = static_cast<QSpinBox*>(control)->text();
            break;
        case 2:
        case 3: {
            auto* combo = static_cast<TExpandComboBox*>(control);
            const bool chosen = combo->currentIndex() >= 0;
            p.DisplayText = chosen ? combo->currentText() : QString();
            p.Value = chosen ? combo->CurrentValue() : QString();
            break;
        }
        case 4: {
            const QDate d = static_cast<QDateEdit*>(control)->date();
            p.DisplayText = ChineseDate(d);
            p.Value = d.toString(u"yyyyMMdd"_s);
            break;
        }
        case 5: {
            const QDate d = control->findChild<QDateEdit*>(u"Date"_s)->date();
            const QString t = control->findChild<QTimeEdit*>(u"Time"_s)->time().toString(u"HH:mm:ss"_s);
            p.DisplayText = ChineseDate(d) + u' ' + t;
            p.Value = d.toString(u"yyyyMMdd"_s) + t;
            break;
        }
        case 6: {
            // Entry 0 of the result is the text shown and entry 1 the value. An empty result gives
            // the value 0, not an empty text; a result of one entry gives an empty value.
            const QStringList result = static_cast<TInputEditBDE*>(control)->ResultValues;
            p.DisplayText = result.value(0);
            p.Value = result.isEmpty() ? u"0"_s : result.value(1);
            break;
        }
        default:
            break;
        }
        // Text values (value type 0 and 2) are bound as text by the template's SQL, which stands for
        // enclosing them in quotes.
    }
    otherSql.clear();
    // By now the dialog has closed, so isVisible would be false; isVisibleTo asks whether the box
    // itself was hidden in the constructor. Index 0 is the blank entry and leaves otherSql empty.
    if (EcmbOtherSQLs->isVisibleTo(this) && EcmbOtherSQLs->currentIndex() > 0) {
        otherSql = EcmbOtherSQLs->CurrentValue();
    }
}

void UseTemplateParamForm()
{
    SetTemplateParamForm(&asker);
}

bool ShowTemplateParamForm(const QString& caption, QList<TSqlParamList>& params,
    const QList<TemplateParamForm::SqlChoice>& sqlList, QString& otherSql, int tempId)
{
    TFrm_Tpl_ParamValue form(caption, params, sqlList, tempId);
    // Any result but Ok returns before ReadValues, so params and otherSql are left as the caller
    // passed them.
    if (form.ShowModal() != ModalResult::Ok) {
        return false;
    }
    form.ReadValues(otherSql);
    return true;
}
