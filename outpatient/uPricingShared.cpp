/*
 * Holds the calculations, lookups and edit set-up common to the pricing windows. Numbers arrive as
 * text or database floats and become Currency or fixed-point text here, so the windows work with
 * values of 4 decimals. The queries bind their values as parameters, and a missing row gives an
 * empty or zero result instead of an error. The delegate at the end works the other way round,
 * passing text typed into a grid cell to a callback.
 */
#include "uPricingShared.h"

#include "Database.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "uHisPrivate.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

using namespace Qt::StringLiterals;

// Text that is no number, empty text included, gives 0, so a caller that must tell "nothing typed"
// from zero has to check the text first.
Currency FixedValue(const QString& text)
{
    return Currency::FromDouble(text.trimmed().toDouble());
}

QString FixedText(Currency value)
{
    // Four fixed decimals guarantee a decimal point, so the loop cannot eat zeros of the whole
    // part: 100 becomes "100.0000", then "100.", then "100".
    QString text = QString::number(value.ToDouble(), 'f', 4);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// Divides down to the price of one dose unit, then multiplies up to the line unit. With 10 per
// stock unit, a stock factor of 24 and a line factor of 2, 10 / 24 * 2 = 0.83333 gives "0.8333".
// Trailing zeros stay, unlike in FixedText. A line factor that is no number counts as 0 and still
// returns true.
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

Currency PharmacyStock(const QString& drug)
{
    // A sum over no rows still returns one row, holding null, which nvl turns into 0; that is why
    // no empty check follows.
    Query q(u"select nvl(sum(YKKCSL), 0) KCSL00 from YF_YPKCXX where YFBMBH = :YFBMBH and YPNM00 = :YPNM00"_sql);
    q.ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    q.ParamByName(u"YPNM00"_s).SetAsString(drug);
    q.Open();
    return Currency::FromDouble(q.FieldByName(u"KCSL00"_s).AsFloat());
}

// The first match wins, so the order of the tests matters: "中西药房" gives "0" through "西" before
// "中药" is looked for, "中成药房" gives "1", and "中药房" gives "2". A name matching nothing gives "0".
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

TZYFJXM ReadSurchargeItem()
{
    TZYFJXM item;
    const QString drug = GetSysParam(u"YF_ZYFJF_YPNM00"_s, u"0"_s);
    if (drug == u"0"_s)
        return item;
    Query q(u"Select YPMC00, YPGG00, MZFYDW, M2J000, GJJ000, LSJ000 from BM_YD0000 Where YPNM00 = :YPNM00"_sql);
    q.ParamByName(u"YPNM00"_s).SetAsString(drug);
    q.Open();
    // A configured drug without a row gives the same empty item as no configured drug, so callers
    // cannot tell the two apart.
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

QList<TDrugUnit> DrugUnitCycle(const QString& drug)
{
    // The select list is four groups of unit, factor, retail price and buying price, and the loop
    // below reads them by position. A column added or moved inside breaks every later group.
    // Prices are stored per stock unit: 24 with K2J000 12 and M2J000 6 gives 24 / 12 * 6 = 12.
    Query q(u"select ZYFYDW, Z2J000, ROUND(LSJ000/K2J000*Z2J000,4) LS0, ROUND(GJJ000/K2J000*Z2J000,4) GJ0, "
            u"KCDW00, K2J000, LSJ000 LS1, GJJ000 GJ1, "
            u"JLDW00, 1 F2, ROUND(LSJ000/K2J000,4) LS2, ROUND(GJJ000/K2J000,4) GJ2, "
            u"MZFYDW, M2J000, ROUND(LSJ000/K2J000*M2J000,4) LS3, ROUND(GJJ000/K2J000*M2J000,4) GJ3 "
            u"from BM_YD0000 where YPNM00 = :YPNM00"_sql);
    q.ParamByName(u"YPNM00"_s).SetAsString(drug);
    q.Open();
    QList<TDrugUnit> units;
    if (q.IsEmpty())
        return units;
    for (int step = 0; step < 4; ++step)
        units << TDrugUnit {q.Fields(step * 4).AsString(), q.Fields(step * 4 + 1).AsString(),
            q.Fields(step * 4 + 2).AsString(), q.Fields(step * 4 + 3).AsString()};
    return units;
}

void SetLookupTable(TInputEditBDE* edit, const QString& table, const QStringList& fields, const QString& code,
    const QString& name)
{
    edit->QueryOption.TableName = table;
    edit->QueryOption.FieldList = fields;
    // Counts whole groups of four, so the doctor lookup's 24 strings make 6 fields; an incomplete
    // last group is not counted.
    edit->QueryOption.FieldNumber = int(fields.size() / 4);
    edit->QueryOption.InputFieldBM = code;
    edit->QueryOption.InputFieldMC = name;
    edit->QueryOption.InputFieldPYM = u"PYSM00"_s;
    edit->QueryOption.InputFieldWBM = u"WBSM00"_s;
}

void SetDoctorLookup(TInputEditBDE* edit)
{
    SetLookupTable(edit, u"VW_YF_CFYS"_s,
        {u"ZWXM00"_s, u"姓名"_s, u"80"_s, u"是"_s, u"XKH000"_s, u"胸卡号"_s, u"60"_s, u"是"_s, u"PYSM00"_s, u"拼音"_s,
            u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔"_s, u"60"_s, u"是"_s, u"YGBH00"_s, u"员工号"_s, u"0"_s, u"否"_s,
            u"BMBH00"_s, u"科室"_s, u"0"_s, u"否"_s},
        u"XKH000"_s, u"ZWXM00"_s);
}

// A statement without rows gives a null string, and columns or rows after the first are ignored.
QString FirstValue(const Sql& sql, const QString& name, const QString& value)
{
    Query q(sql);
    q.ParamByName(name).SetAsString(value);
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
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
    // The default expression has an empty pattern, which means no restriction. The validator
    // belongs to the editor and is deleted with it.
    if (!allowed_.pattern().isEmpty())
        edit->setValidator(new QRegularExpressionValidator(allowed_, edit));
    return edit;
}

// Nothing is written to the model here, so the cell changes only if the callback changes it. The
// callback runs inside Qt's event handling, hence the guard around it.
void TSetTextDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        RunGuarded([&] { setText_(edit->text()); });
}
