/*
 * Holds the rules and widget set-up that pricing windows share: checking typed numbers, working
 * out unit prices and totals, filling and walking prescription lines, configuring lookup edits and
 * building header controls. The functions keep no state of their own and work on the query, grid
 * and edits handed to them, plus system and user parameters read at the moment of use. A fault is
 * mostly built as text, empty meaning none, by one function and shown by another that also puts
 * the cursor back. Line data flows from a lookup's values into the cached line query, is checked
 * line by line before a save, and is marked as written only after the transaction commits.
 */
#include "uPricingShared.h"

#include "DataGrid.h"
#include "Database.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "UnitYF_Pub_Components.h"
#include "UserMaskEdit.h"
#include "uDLLDM.h"
#include "uFieldCaptions.h"
#include "uHisPrivate.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "ufrmMessage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

Currency FixedValue(const QString& text)
{
    return Currency::FromDouble(text.trimmed().toDouble());
}

QString FixedText(Currency value)
{
    QString text = QString::number(value.ToDouble(), 'f', 4);
    // The four decimals guarantee a point in the text, so this loop stops there and never eats
    // zeros of the whole part: 100 becomes "100.0000", then "100.", then "100", while 12.5 ends as
    // "12.5".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// Returns the message for the first rule broken, or an empty string. The order matters: the
// pattern lets a minus sign through so that a negative number gets its own message instead of
// being called no number.
QString TypedNumberFault(const QString& text, const QString& fieldName, bool zeroAllowed)
{
    const QString t = text.trimmed();
    // Where zero is allowed an empty text passes too, so such a caller must be ready to store or
    // read an empty value.
    if (t.isEmpty())
        return zeroAllowed ? QString() : fieldName + u"不能为空!"_s;
    // Plain decimals only: no exponent, no blanks, no thousands separators.
    static const QRegularExpression plain(u"^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"_s);
    const QRegularExpressionMatch m = plain.match(t);
    if (!m.hasMatch())
        return fieldName + u"必须为数字!"_s;
    const double value = t.toDouble();
    if (value < 0 || (value == 0 && !zeroAllowed))
        return fieldName + (zeroAllowed ? u"不能小于0!"_s : u"必须大于0!"_s);
    if (value > double(MaxLineQuantity))
        return fieldName + u"超过有效范围[0..999999999]!"_s;
    const qsizetype point = t.indexOf(u'.');
    // Only the digits that count are limited: "1.50000" has five decimals but shrinks to "5" and
    // passes, while "1.23456" keeps five and is refused.
    if (point >= 0 && t.size() - point - 1 > 4) {
        // Trailing zeros hold nothing.
        QString decimals = t.mid(point + 1);
        while (decimals.endsWith(u'0'))
            decimals.chop(1);
        if (decimals.size() > 4)
            return fieldName + u"最多4位小数!"_s;
    }
    return {};
}

bool AcceptTypedNumber(const QString& text, const QString& fieldName, bool zeroAllowed)
{
    const QString fault = TypedNumberFault(text, fieldName, zeroAllowed);
    if (fault.isEmpty())
        return true;
    ShowWarning(fault);
    return false;
}

// Only plain digits are accepted, so "2.5", "+3" and "0" are refused; 1 is the smallest count that
// passes.
QString HerbalDoseCountFault(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return u"中药贴数不能为空!"_s;
    static const QRegularExpression whole(u"^[0-9]+$"_s);
    if (!whole.match(t).hasMatch() || t.toDouble() < 1)
        return u"中药贴数必须为大于1的整数!"_s;
    if (t.toDouble() > double(MaxLineQuantity))
        return u"中药贴数超过有效范围[0..999999999]!"_s;
    return {};
}

QString RoundedUpQuantity(double exact)
{
    // A value out of range, infinite or not a number is never turned into Currency; it goes back
    // as plain text, so that WorkedOutQuantityFits can refuse it with a message.
    if (!std::isfinite(exact) || exact > double(MaxLineQuantity) || exact < -double(MaxLineQuantity))
        return QString::number(exact, 'f', 0);
    return FixedText(RoundAmount(1, 0, Currency::FromDouble(exact)));
}

bool WorkedOutQuantityFits(const QString& quantity, const QString& fieldName)
{
    // An empty quantity passes, as nothing has been worked out yet. The comparison is written as
    // "fits" so that a text reading as not-a-number falls through to the warning.
    if (quantity.isEmpty() || quantity.toDouble() <= double(MaxLineQuantity))
        return true;
    ShowWarning(fieldName + u"超过有效范围[0..999999999]!"_s);
    return false;
}

// Walks the lines through CheckEachLine and puts the cursor in the quantity column for any fault,
// a price fault included. Each line must have a quantity above 0 and within the limit, and a price
// that Currency can hold and that is not negative.
bool LinesHoldSaneAmounts(Query& lines, TDataGrid* grid, const QString& qtyField, const QString& priceField,
    Currency factor, const QString& quantityName, int qtyColumn)
{
    // The sum is not handed back; it is kept so that lines which fit one by one but overflow
    // together are caught as well.
    Currency sum;
    return CheckEachLine(lines, grid, [&]() -> std::pair<QString, int> {
        const QString quantity = lines.FieldByName(qtyField).AsString().trimmed();
        bool isNumber = false;
        const double value = quantity.toDouble(&isNumber);
        // Written as not greater than 0 so that a value that is not a number is refused along with
        // zero and negatives.
        if (!isNumber || !(value > 0))
            return {quantityName + u"必须大于0!"_s, qtyColumn};
        if (value > double(MaxLineQuantity))
            return {quantityName + u"超过有效范围[0..999999999]!"_s, qtyColumn};
        const std::optional<Currency> price = Currency::TryFromDouble(lines.FieldByName(priceField).AsFloat());
        if (!price)
            return {CurrencyRangeError().ErrorText(), qtyColumn};
        if (*price < Currency {})
            return {u"金额不能小于0!"_s, qtyColumn};
        try {
            sum += RoundAmount(RxLineRoundMode, RxLineAmountDigits, FixedValue(quantity) * *price * factor);
        } catch (const CurrencyRangeError& e) {
            return {e.ErrorText(), qtyColumn};
        }
        return {};
    });
}

// Converts a price per stock unit to the line's unit by dividing by the stock factor and
// multiplying by the line factor: 10 at stock factor 24 and line factor 1 gives 0.41666..., stored
// as "0.4167". A stock factor that is missing, not a number or not above 0 clears the price and
// returns false, which also avoids the division by zero.
bool LineUnitPrice(const QString& perStockUnit, const QString& stockFactor, const QString& lineFactor, QString& price)
{
    bool ok = false;
    const double stock = stockFactor.trimmed().toDouble(&ok);
    if (!ok || stock <= 0) {
        price.clear();
        return false;
    }
    // Half up to 4 decimals on the exact product; an empty price counts as 0.
    const double exact = perStockUnit.trimmed().toDouble() / stock * lineFactor.trimmed().toDouble();
    price = QString::number(RoundHalfUp(4, exact), 'f', 4);
    return true;
}

// Adds up all stock rows of the drug in this pharmacy; nvl makes a drug without rows come back as
// 0 rather than null.
Currency PharmacyStock(const QString& drug)
{
    Query q(u"select nvl(sum(YKKCSL), 0) KCSL00 from YF_YPKCXX where YFBMBH = :YFBMBH and YPNM00 = :YPNM00"_sql);
    q.ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    q.ParamByName(u"YPNM00"_s).SetAsString(drug);
    q.Open();
    return Currency::FromDouble(q.FieldByName(u"KCSL00"_s).AsFloat());
}

// Gives "0", "1" or "2", the values ConnectClassButtons ties to the western, patent and herbal
// buttons. The tests run in order and the first hit wins: a name with "西" is "0" even if it also
// has "草", and one with "成" is "1" before "中药" is looked at. A name matching nothing is "0".
QString ClassOfDepartmentName(const QString& name)
{
    if (name.contains(u"西"_s) || name.contains(u"心"_s) || name.contains(u"区"_s) || name.contains(u"住"_s))
        return u"0"_s;
    if (name.contains(u"成"_s))
        return u"1"_s;
    if (name.contains(u"草"_s) || name.contains(u"中药"_s))
        return u"2"_s;
    return u"0"_s;
}

// An item with its default values comes back both when the parameter is "0", meaning no surcharge
// drug is set, and when the drug number has no row in BM_YD0000.
TZYFJXM ReadSurchargeItem()
{
    TZYFJXM item;
    const QString drug = GetSysParam(u"YF_ZYFJF_YPNM00"_s, u"0"_s);
    if (drug == u"0"_s)
        return item;
    Query q(u"Select YPMC00, YPGG00, MZFYDW, M2J000, GJJ000, LSJ000 from BM_YD0000 Where YPNM00 = :YPNM00"_sql);
    q.ParamByName(u"YPNM00"_s).SetAsString(drug);
    q.Open();
    if (q.IsEmpty())
        return item;
    item.Name = q.FieldByName(u"YPMC00"_s).AsString();
    item.Strength = q.FieldByName(u"YPGG00"_s).AsString();
    item.Unit = q.FieldByName(u"MZFYDW"_s).AsString();
    item.Factor = Currency::FromDouble(q.FieldByName(u"M2J000"_s).AsFloat());
    item.BuyPrice = Currency::FromDouble(q.FieldByName(u"GJJ000"_s).AsFloat());
    item.RetailPrice = Currency::FromDouble(q.FieldByName(u"LSJ000"_s).AsFloat());
    return item;
}

void SetSpelledLookup(TInputEditBDE* edit, const QString& table, const TLookupColumn& name, const TLookupColumn& code,
    const QStringList& spellCaptions, const QList<TLookupColumn>& more)
{
    // The column order is fixed: name, code, the two spelling codes, then the extra ones. Code
    // that reads a choice by position depends on it.
    const QList<TLookupColumn> columns = QList<TLookupColumn> {name, code, {u"PYSM00"_s, spellCaptions.value(0), 60},
                                             {u"WBSM00"_s, spellCaptions.value(1), 60}}
        + more;
    QStringList fields;
    // Each column takes four strings in the lookup's list: field, caption, width and shown or not.
    // A width of 0 is what hides a column, so one that should be seen needs a width above 0.
    for (const TLookupColumn& c : columns)
        fields << c.Field << c.Caption << QString::number(c.Width) << (c.Width > 0 ? u"是"_s : u"否"_s);
    SetLookupTable(edit, table, fields, code.Field, name.Field);
}

void SetDoctorLookup(TInputEditBDE* edit)
{
    SetLookupTable(edit, u"VW_YF_CFYS"_s,
        {u"ZWXM00"_s, u"姓名"_s, u"80"_s, u"是"_s, u"XKH000"_s, u"胸卡号"_s, u"60"_s, u"是"_s, u"PYSM00"_s, u"拼音"_s,
            u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔"_s, u"60"_s, u"是"_s, u"YGBH00"_s, u"员工号"_s, u"0"_s, u"否"_s,
            u"BMBH00"_s, u"科室"_s, u"0"_s, u"否"_s},
        u"XKH000"_s, u"ZWXM00"_s);
}

// The first drug sets the prescription's class. A later drug of another class is refused while
// YF_CFSFYXLBHK is "N", its default; with another setting it is let in, but cls keeps the class of
// the first drug.
bool TakeDrugClass(QString& cls, const QString& rowClass)
{
    if (!cls.isEmpty() && rowClass != cls && GetSysParam(u"YF_CFSFYXLBHK"_s, u"N"_s) == u"N"_s)
        return false;
    if (cls.isEmpty())
        cls = rowClass;
    return true;
}

void SetGradedDoctorLookup(TInputEditBDE* edit)
{
    SetSpelledLookup(edit, u"VW_YF_CFYS"_s, {u"ZWXM00"_s, u"姓名"_s, 80}, {u"XKH000"_s, u"胸卡号"_s, 60},
        {u"拼音"_s, u"五笔"_s},
        {{u"YGBH00"_s, u"员工号"_s, 60}, {u"BMBH00"_s, u"科室"_s, 60}, {u"CFJB00"_s, u"处方级别"_s, 60},
            {u"GZDJ00"_s, u"贵重等级"_s, 60}, {u"MZDJ00"_s, u"麻醉等级"_s, 60}, {u"DPDJ00"_s, u"毒品等级"_s, 60},
            {u"SJDJ00"_s, u"精神等级"_s, 60}});
}

void SetNarcoticDiseaseLookup(TInputEditBDE* edit)
{
    SetSpelledLookup(edit, u"BM_DMZD00"_s, {u"BZMC00"_s, u"病症名称"_s, 120}, {u"BZBH00"_s, u"病症编号"_s, 60},
        {u"拼音"_s, u"五笔"_s}, {{u"BZID00"_s, u"ID"_s, 0}});
}

QLabel* NewValueLabel(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setMinimumWidth(60);
    return label;
}

void SetPrescribingDeptLookup(TInputEditBDE* edit)
{
    SetLookupTable(edit, u"VW_YF_CFKS"_s,
        {u"BMMC00"_s, u"供货部门名称"_s, u"100"_s, u"是"_s, u"BH0000"_s, u"编号"_s, u"50"_s, u"是"_s, u"PYSM00"_s,
            u"拼音"_s, u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔"_s, u"60"_s, u"是"_s, u"BMBH00"_s, u"部门编号"_s, u"0"_s,
            u"否"_s},
        u"BH0000"_s, u"BMMC00"_s);
}

void SetUsageLookup(TInputEditBDE* edit)
{
    SetLookupTable(edit, u"VW_BM_YPYF00"_s,
        {u"YPYFMC"_s, u"用法名称"_s, u"100"_s, u"是"_s, u"YFID00"_s, u"用法编码"_s, u"60"_s, u"是"_s, u"PYSM00"_s,
            u"拼音首码"_s, u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔首码"_s, u"60"_s, u"是"_s},
        u"YFID00"_s, u"YPYFMC"_s);
}

void SetFrequencyLookup(TInputEditBDE* edit)
{
    SetLookupTable(edit, u"VW_BM_PC0000"_s,
        {u"PCMC00"_s, u"频次名称"_s, u"80"_s, u"是"_s, u"PCID00"_s, u"编码"_s, u"40"_s, u"是"_s, u"PYSM00"_s,
            u"拼音首码"_s, u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔首码"_s, u"60"_s, u"是"_s, u"SM0000"_s, u"描述说明"_s,
            u"100"_s, u"是"_s, u"ZQCD00"_s, u"周期"_s, u"0"_s, u"否"_s, u"ZQDW00"_s, u"单位"_s, u"0"_s, u"否"_s,
            u"ZQCS00"_s, u"次数"_s, u"0"_s, u"否"_s},
        u"PCID00"_s, u"PCMC00"_s);
}

// The statement must have one parameter with the given name. No row gives an empty string, the
// same as a row holding an empty value, so the result cannot tell these apart.
QString FirstValue(const Sql& sql, const QString& name, const QString& value)
{
    Query q(sql);
    q.ParamByName(name).SetAsString(value);
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

void EditCurrentLine(Query& lines)
{
    // Edit is called only from browse, so a line already being inserted or edited keeps its state
    // and what has been typed so far.
    if (lines.GetState() == Query::State::Browse)
        lines.Edit();
}

// Loads a prescription's lines and fills the amount of each through lineAmount, which works on the
// current line. The sql must take the number as :CFLSH0. Controls are off during the walk so that
// the grid does not follow every row.
void OpenLinesWithAmounts(Query& lines, const Sql& sql, const QString& number, const std::function<void()>& lineAmount)
{
    lines.Close();
    lines.SetSQL(sql);
    lines.ParamByName(u"CFLSH0"_s).SetAsString(number.trimmed());
    lines.Open();
    lines.DisableControls();
    for (lines.First(); !lines.Eof(); lines.Next()) {
        lineAmount();
        lines.Post();
    }
    // Posting the worked-out amounts marks every line as changed in the cache; accepting the
    // updates here keeps a later save from writing lines the user never touched.
    lines.CommitUpdates();
    lines.First();
    lines.EnableControls();
}

void MoveToNextLine(Query& lines, TDataGrid* grid, bool appendAtEnd, int firstColumn)
{
    // Posted before the position is compared, so that a line just being inserted counts as a
    // record and the test for the last line holds.
    if (lines.GetState() != Query::State::Browse)
        lines.Post();
    if (appendAtEnd && lines.RecNo() == lines.RecordCount())
        lines.Append();
    else
        lines.Next();
    grid->SetCol(firstColumn);
}

// Looks to the right for a column that is visible and not read-only, lastColumn included; -1 tells
// the caller that the line is done and the next one is due.
int NextEntryColumn(TDataGrid* grid, int column, int lastColumn)
{
    for (int next = column + 1; next < grid->ColumnCount() && next <= lastColumn; ++next)
        if (!grid->Column(next)->ReadOnly && grid->Column(next)->Visible())
            return next;
    return -1;
}

bool StockCoversLine(Query& lines, const Currency& quantity)
{
    // The line's quantity is brought to the unit of the stock by its factor ZHL000: 3 with a
    // factor of 12 needs a stock of 36. Stock exactly equal to the need is enough.
    return PharmacyStock(lines.FieldByName(u"YPNM00"_s).AsString())
        >= quantity * FixedValue(lines.FieldByName(u"ZHL000"_s).AsString());
}

QString StockShortText(const QString& drugName)
{
    return u"药品\""_s + drugName + u"\"库存不足!"_s;
}

bool StockAllowsNextLine(Query& lines, TDataGrid* grid, const Currency& quantity, int column)
{
    // The stock is checked during entry only when YF_ZJKFDDDYGS is "4"; with any other setting
    // this passes without querying the stock.
    if (GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) != u"4"_s || StockCoversLine(lines, quantity))
        return true;
    ShowWarning(StockShortText(lines.FieldByName(u"YPMC00"_s).AsString()));
    grid->SetCol(column);
    return false;
}

// Takes the drug lookup's values by position: 1 strength, 5 drug number, 7 stock factor, 8 retail
// price, 10 line factor, 11 buying price. A change to the lookup's column order must be followed
// here. The name YPMC00 and the quantity are not set and the line is left unposted for the caller
// to finish.
bool TakeChosenDrug(Query& lines, const QStringList& values, const QString& number)
{
    QString buyPrice, retailPrice;
    // Both prices are worked out before the line is touched, so a drug with an unusable factor
    // leaves the current line as it was.
    if (!LineUnitPrice(values.value(11), values.value(7), values.value(10), buyPrice)
        || !LineUnitPrice(values.value(8), values.value(7), values.value(10), retailPrice)) {
        ShowError(u"系统出错!"_s);
        return false;
    }
    // With no line to edit one is appended; otherwise the choice overwrites the drug of the
    // current line.
    if (lines.IsEmpty())
        lines.Append();
    else
        EditCurrentLine(lines);
    lines.FieldByName(u"CFLSH0"_s).SetAsString(number.trimmed());
    lines.FieldByName(u"YPGG00"_s).SetAsString(values.value(1));
    lines.FieldByName(u"YPNM00"_s).SetAsString(values.value(5));
    lines.FieldByName(u"ZHL000"_s).SetAsString(values.value(10));
    lines.FieldByName(u"GJDJ00"_s).SetAsString(buyPrice);
    lines.FieldByName(u"LSDJ00"_s).SetAsString(retailPrice);
    return true;
}

// Writes into the current line, which the caller must already have in insert or edit state, and
// leaves it unposted. The quantity is set to 1.
void FillSurchargeLine(Query& lines, const TZYFJXM& item, const QString& number)
{
    lines.FieldByName(u"CFLSH0"_s).SetAsString(number);
    lines.FieldByName(u"YPMC00"_s).SetAsString(item.Name);
    lines.FieldByName(u"YPGG00"_s).SetAsString(item.Strength);
    lines.FieldByName(u"YPNM00"_s).SetAsString(GetSysParam(u"YF_ZYFJF_YPNM00"_s, u"0"_s));
    lines.FieldByName(u"JLDW00"_s).SetAsString(item.Unit);
    lines.FieldByName(u"ZHL000"_s).SetAsString(FixedText(item.Factor));
    lines.FieldByName(u"GJDJ00"_s).SetAsString(FixedText(item.BuyPrice));
    lines.FieldByName(u"LSDJ00"_s).SetAsString(FixedText(item.RetailPrice));
    lines.FieldByName(u"CSL000"_s).SetAsString(u"1"_s);
}

// Tests the name before the quantity so that an empty line is reported by its missing drug. Text
// that is not a number reads as 0 and gets the message for zero.
QString LineEntryFault(const QString& name, const QString& quantity, const QString& quantityName)
{
    if (name.isEmpty())
        return u"药品名称不能为空!"_s;
    if (quantity.isEmpty())
        return quantityName + u"不能为空!"_s;
    if (quantity.toDouble() == 0)
        return quantityName + u"不能为0!"_s;
    if (quantity.toDouble() > double(MaxLineQuantity))
        return quantityName + u"超过有效范围[0..999999999]!"_s;
    return {};
}

// Runs check on each line as the current one and stops at the first message, leaving that line
// current with the cursor in the column that check named. When all pass, the query has been walked
// to its end, so callers cannot count on the line that was current before.
bool CheckEachLine(Query& lines, TDataGrid* grid, const std::function<std::pair<QString, int>()>& check)
{
    lines.DisableControls();
    try {
        for (lines.First(); !lines.Eof(); lines.Next()) {
            const auto [message, column] = check();
            if (!message.isEmpty()) {
                // Controls come back on before the warning, so that the grid already shows the
                // faulty line while the message is open and SetCol acts on that line.
                lines.EnableControls();
                ShowWarning(message);
                grid->SetCol(column);
                return false;
            }
        }
    } catch (...) {
        // Without this an exception from check would leave the grid cut off from its query.
        lines.EnableControls();
        throw;
    }
    lines.EnableControls();
    return true;
}

// Removes the blank line that entry leaves behind when Enter on the last line appends a new one.
// Only the last line is looked at, and a line counts as blank when it has no drug name.
void DropEmptyLastLine(Query& lines)
{
    if (lines.IsEmpty())
        return;
    lines.Last();
    if (!lines.FieldByName(u"YPMC00"_s).AsString().trimmed().isEmpty())
        return;
    try {
        lines.Delete();
    } catch (const DbError&) {
        // A line that cannot go stays for the checks to name.
    }
}

Currency RoundedPrescriptionTotal(const Currency& lines)
{
    // The rounding mode comes from the system parameter; a setting that is not a number turns into
    // 0, the same as the default.
    return RoundAmount(quint8(GetSysParam(u"YF_CFZJE_CZFS"_s, u"0"_s).toInt()), RxTotalAmountDigits, lines);
}

TGridColumn* AddLineColumn(TDBGridEh* grid, const QString& field, const QString& caption, int width, bool readOnly)
{
    TGridColumn* column = grid->AddColumn(grid->objectName() + u"Column_"_s + field, field, caption, width);
    column->ReadOnly = readOnly;
    return column;
}

void FinishInsuredLineGrid(TDBGridEh* grid, Query* lines)
{
    TGridColumn* insurance = AddLineColumn(grid, u"YBLB00"_s, u"医保类别"_s, 60, true);
    // PickList and KeyList are matched by position, so key "7" is shown as "非医保". Insert or remove
    // entries in both lists together.
    insurance->PickList = {u"甲类"_s, u"乙类"_s, u"民族"_s, u"非医保"_s, u"医保"_s};
    insurance->KeyList = {u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s};
    AddLineColumn(grid, u"ZFBL00"_s, u"自付比率"_s, 50, true);
    grid->SetFooterVisible(true);
    grid->SetStripes(true);
    grid->SetDataSet(lines);
    MarkInsuredLines(grid);
}

void MarkInsuredLines(TDBGridEh* grid)
{
    // The rule reads the cell by record number and does not move the query's current line while
    // the grid paints. Rows with class "7", "非医保" in the pick list, with no class or without the
    // field keep their normal colour.
    grid->AddRowColorRule([](Query& q, int record) -> std::optional<quint32> {
        const int f = q.FieldIndex(u"YBLB00"_s);
        if (f >= 0 && !q.IsNullAt(record, f) && q.AsStringAt(record, f) != u"7"_s)
            return 0x00C000;
        return std::nullopt;
    });
}

QStringList DrugLookupFields(const QStringList& columns, const QHash<QString, QString>& captions)
{
    QStringList fields;
    // A column without a caption is still listed, under its field name but hidden, so the
    // positions of the values stay the same whatever captions a window gives.
    for (const QString& c : columns)
        fields << c << captions.value(c, c) << u"60"_s << (captions.contains(c) ? u"是"_s : u"否"_s);
    return fields;
}

void DeleteCurrentLine(Query& lines, bool entering)
{
    if (entering && lines.Active() && !lines.IsEmpty())
        lines.Delete();
}

void LayOutHeader(QGridLayout* grid, int columns, const QList<std::pair<QString, QWidget*>>& items)
{
    // Cells are counted along the rows, and a caption takes a cell of its own. With 4 columns and
    // captions throughout, the third item gets cells 4 and 5, which is row 1, columns 0 and 1. One
    // item without a caption shifts all those after it by one cell.
    int cell = 0;
    for (const auto& [caption, item] : items) {
        if (!caption.isEmpty()) {
            // The caption stands right beside its field, however wide the column of the grid is.
            grid->addWidget(
                CaptionOf(item, caption), cell / columns, cell % columns, Qt::AlignRight | Qt::AlignVCenter);
            ++cell;
        }
        grid->addWidget(item, cell / columns, cell % columns);
        ++cell;
    }
}

QLineEdit* ReadOnlyEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

TUserMaskEdit* DigitsEdit(QWidget* parent, const QString& name)
{
    auto* edit = new TUserMaskEdit(parent, name);
    edit->SetUserMaskType({TUserMaskValue::uvInt});
    return edit;
}

// Sets the minimum width so that sample is fully readable: the text's width in the edit's font
// plus all inner margins, then the frame as the current style adds it.
void KeepRoomFor(QLineEdit* edit, const QString& sample)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QMargins text = edit->textMargins();
    const QMargins own = edit->contentsMargins();
    // The line edit's own side margins (2 each) and room for the cursor at either end.
    const int inner = edit->fontMetrics().horizontalAdvance(sample) + 2 * 2 + 4 + text.left() + text.right()
        + own.left() + own.right();
    const QSize outer
        = edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, edit->sizeHint().height()), edit);
    edit->setMinimumWidth(outer.width());
}

// Hands the three buttons back through the reference parameters; being children of the same group
// box, they exclude one another.
QGroupBox* ClassRadioGroup(QWidget* parent, QRadioButton*& western, QRadioButton*& patent, QRadioButton*& herbal)
{
    auto* group = Named<QGroupBox>(u"RadioGroup1"_s, u"类别"_s, parent);
    western = Named<QRadioButton>(u"RBtnXY"_s, u"西药(&2)"_s, group);
    patent = Named<QRadioButton>(u"RBtnCY"_s, u"成药(&3)"_s, group);
    herbal = Named<QRadioButton>(u"RBtnZY"_s, u"中药(&4)"_s, group);
    auto* classes = new QHBoxLayout(group);
    classes->addWidget(western);
    classes->addWidget(patent);
    classes->addWidget(herbal);
    return group;
}

void ConnectClassButtons(QWidget* form, QRadioButton* western, QRadioButton* patent, QRadioButton* herbal,
    const std::function<void(const QString&)>& choose)
{
    const QList<std::pair<QRadioButton*, QString>> classes {{western, u"0"_s}, {patent, u"1"_s}, {herbal, u"2"_s}};
    for (const auto& [button, cls] : classes)
        QObject::connect(button, &QRadioButton::clicked, form, Guarded([choose, cls] { choose(cls); }));
}

void MakeCountInputs(QWidget* parent, const QString& caption, const QStringList& names, int minimum, QLabel*& label,
    TUserMaskEdit*& edit, QSpinBox*& upDown)
{
    label = new QLabel(caption, parent);
    label->setObjectName(names.value(0));
    edit = DigitsEdit(parent, names.value(1));
    edit->setText(u"1"_s);
    upDown = new QSpinBox(parent);
    upDown->setObjectName(names.value(2));
    upDown->setRange(minimum, 999);
    upDown->setValue(1);
    // The connection runs one way, from the spin box to the edit; the edit holds the count that is
    // read.
    QObject::connect(upDown, &QSpinBox::valueChanged, edit, [edit](int v) { edit->setText(QString::number(v)); });
}

QCheckBox* SurchargeBox(QWidget* parent)
{
    auto* box = Named<QCheckBox>(u"ckBoxFJF"_s, u"附加费"_s, parent);
    return box;
}

// Only class "2" has a dose count, so the other classes pass whatever the edit holds.
bool HerbalDoseCountGiven(const QString& cls, QLineEdit* doseCount)
{
    if (cls != u"2"_s)
        return true;
    const QString fault = HerbalDoseCountFault(doseCount->text());
    if (fault.isEmpty())
        return true;
    ShowWarning(fault);
    doseCount->setFocus();
    return false;
}

void RecountForDoseCount(
    const QLineEdit* doseCount, Query& lines, const TDataGrid* grid, const std::function<void()>& recount)
{
    // While the count is still half typed or wrong, nothing is recounted and no message comes up;
    // CheckHerbalDoseCount and HerbalDoseCountGiven do the warning.
    if (!HerbalDoseCountFault(doseCount->text()).isEmpty() || !lines.Active() || !grid->Editable())
        return;
    // The line being typed is posted before the walk, and the user's position is put back after
    // it. A record number of 0 or less means there was no line to return to.
    const int at = lines.RecNo();
    if (lines.GetState() != Query::State::Browse)
        lines.Post();
    for (lines.First(); !lines.Eof(); lines.Next())
        recount();
    if (at > 0)
        lines.SetRecNo(at);
}

// Any value other than "1" or "2", an empty one included, becomes "0", so one of the three buttons
// of ShowClassChoice always matches.
QString KnownClass(const QString& cls)
{
    return cls == u"2"_s || cls == u"1"_s ? cls : u"0"_s;
}

void ShowClassChoice(
    const QString& cls, QRadioButton* western, QRadioButton* patent, QRadioButton* herbal, QCheckBox* surcharge)
{
    western->setChecked(cls == u"0"_s);
    patent->setChecked(cls == u"1"_s);
    herbal->setChecked(cls == u"2"_s);
    // The surcharge box appears only for class "2" and with a surcharge drug set. When hidden it
    // is also unticked, so a tick does not linger from an earlier class; when shown it starts from
    // the user's own setting, which is on by default.
    const bool shown = cls == u"2"_s && GetSysParam(u"YF_ZYFJF_YPNM00"_s, u"0"_s) != u"0"_s;
    surcharge->setVisible(shown);
    surcharge->setChecked(shown && GetUserParam(u"YF_ZYFJF"_s, u"Y"_s) == u"Y"_s);
}

bool SurchargeLineWanted(const QString& cls, const QCheckBox* surcharge)
{
    return cls == u"2"_s && surcharge->isChecked() && GetSysParam(u"YF_ZYFJF_YPNM00"_s, u"0"_s) != u"0"_s;
}

// False once the number edit has been changed since loading, so that an action does not hit a
// prescription other than the one on show.
bool IsOpenPrescription(const QLineEdit* numberEdit, const QString& currentNo)
{
    return !currentNo.isEmpty() && numberEdit->text().trimmed() == currentNo;
}

bool MayCloseUnsaved(int editMode)
{
    return editMode == 0 || ConfirmYesNo(u"还未保存,您真的要退出吗？"_s, 3);
}

void ShowPrescriptionNotFound(QLineEdit* numberEdit)
{
    ShowMsg(u"该处方单不存在！"_s);
    numberEdit->setFocus();
    numberEdit->selectAll();
}

void ExpandTypedPrescriptionNo(QLineEdit* numberEdit, const QString& kind)
{
    // Short numbers are completed only for operators with automatic matching on; an empty edit
    // stays empty rather than being expanded.
    if (OperatorAutoMatch && !numberEdit->text().trimmed().isEmpty())
        numberEdit->setText(ExpandDocumentNo(kind, numberEdit->text().trimmed()).trimmed());
}

bool DoctorGiven(TInputEditBDE* doctorEdit)
{
    if (!doctorEdit->text().trimmed().isEmpty())
        return true;
    ShowWarning(u"医生不能为空!"_s);
    doctorEdit->setFocus();
    return false;
}

// Warns and selects the text for retyping but returns nothing, so it does not hold the caller
// back; HerbalDoseCountGiven is the check that does.
void CheckHerbalDoseCount(QLineEdit* doseCountEdit)
{
    if (const QString fault = HerbalDoseCountFault(doseCountEdit->text()); !fault.isEmpty()) {
        ShowWarning(fault);
        doseCountEdit->selectAll();
    }
}

// The header goes first because its delete carries the condition that the prescription is still
// unprocessed: exactly one row deleted proves it. Any other count rolls back and returns false
// with the transaction already ended and the lines untouched. On true the transaction is still
// open and the caller must commit it.
bool DeleteUnprocessedPrescription(
    Transaction& tx, const Sql& headerDelete, const QString& number, const Sql& lineTable)
{
    const QVariantMap key {{u"CFLSH0"_s, number}};
    if (HisDatabase()->Execute(headerDelete, key) != 1) {
        tx.Rollback(u"Rollback"_sql);
        return false;
    }
    HisDatabase()->Execute(u"delete from "_sql + lineTable + u" where CFLSH0 = :CFLSH0"_sql, key);
    return true;
}

// The cached changes are accepted only after the commit. If the commit throws, the lines still
// count as unsaved and another save writes them again.
void CommitSavedLines(Transaction& tx, Query& lines, const Sql& text)
{
    tx.Commit(text);
    lines.CommitUpdates();
}

// May only be called from inside a catch block, since the bare throw passes on the exception being
// handled and would end the program if there were none. A lost connection is neither rolled back
// nor shown here.
void RollbackAndShow(Transaction& tx, const DbError& e, const QString& caption)
{
    if (IsConnectionLost(e))
        throw; // the error being handled, to the handler that reconnects
    tx.Rollback(u"Rollback"_sql);
    ShowErrorDetail(caption, e.ErrorDetail());
}

// Sends what is typed in the field's column to setText instead of the model. The delegate is a
// child of the grid and lives as long as it does.
void HandTypedTextToForm(
    TDataGrid* grid, const QString& field, std::function<void(const QString&)> setText, QRegularExpression allowed)
{
    auto* delegate = new TSetTextDelegate(grid, std::move(setText), std::move(allowed));
    // The field's column may stand elsewhere after a model reset, so the delegate is first taken
    // off whichever column has it and then set on the field's present one; otherwise a
    // neighbouring column would keep the handler.
    const auto place = [grid, delegate, field] {
        for (int column = 0; column < grid->ColumnCount(); ++column)
            if (grid->itemDelegateForColumn(column) == delegate)
                grid->setItemDelegateForColumn(column, nullptr);
        if (const int column = grid->ColumnIndexOfField(field); column >= 0)
            grid->setItemDelegateForColumn(column, delegate);
    };
    place();
    QObject::connect(grid->model(), &QAbstractItemModel::modelReset, delegate, place);
}

// Zero and an empty text are accepted here, so a return quantity can be taken back. A refused text
// has already been warned about by AcceptTypedNumber and leaves the line unchanged.
void SetTypedReturnQuantity(Query& lines, const QString& text, const QString& fieldName)
{
    if (!lines.Active() || lines.IsEmpty() || !AcceptTypedNumber(text, fieldName, true))
        return;
    EditCurrentLine(lines);
    lines.FieldByName(u"BCCXSL"_s).SetAsString(text.trimmed());
    lines.Post();
}

TSetTextDelegate::TSetTextDelegate(
    QObject* parent, std::function<void(const QString&)> setText, QRegularExpression allowed)
    : QStyledItemDelegate(parent)
    , setText_(std::move(setText))
    , allowed_(std::move(allowed))
{ }

// The cell is typed as text, as the handler reads it (a number field would get a spin box of its own).
QWidget* TSetTextDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* edit = new QLineEdit(parent);
    // An empty pattern means any text may be typed; otherwise the validator, owned by the edit,
    // holds back characters that cannot lead to a match.
    if (!allowed_.pattern().isEmpty())
        edit->setValidator(new QRegularExpressionValidator(allowed_, edit));
    return edit;
}

// The model is left alone on purpose: setText_ decides what is stored, so a refused text never
// reaches the line. The call runs guarded because Qt invokes it from its event handling, where an
// exception must not escape.
void TSetTextDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        RunGuarded([&] { setText_(edit->text()); });
}
