#pragma once
// What the outpatient pricing windows share: quantities as fixed-point values, a drug's price in a line
// unit, the pharmacy's stock, the drug's units for F5, the herbal surcharge item, the class a window
// starts with and the set-up of their lookup edits.

#include "Sql.h"
#include "uCurrency.h"

#include <QList>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QString>
#include <QStringList>

#include <functional>

class TInputEditBDE;

// A typed or stored quantity or price as a fixed-point value (4 decimals).
Currency FixedValue(const QString& text);
// The value without trailing zeros ("1.5", "3").
QString FixedText(Currency value);

// A price per stock unit as the price of a line unit of lineFactor dose units (stockFactor dose units
// make a stock unit), half up to 4 decimals. Empty and false when stockFactor is no positive number.
bool LineUnitPrice(const QString& perStockUnit, const QString& stockFactor, const QString& lineFactor, QString& price);

// The pharmacy's stock of the drug in dose units; a drug without a stock row holds nothing.
Currency PharmacyStock(const QString& drug);

// The class a pricing window starts with for the operator's department name.
QString ClassOfDepartmentName(const QString& departmentName);

// The herbal surcharge item of YF_ZYFJF_YPNM00 ("0": none, all empty).
struct TZYFJXM {
    QString Name, Strength, Unit;
    Currency Factor, BuyPrice, RetailPrice;
};
TZYFJXM ReadSurchargeItem();

// One unit of a drug with its factor in dose units and its prices, as the database rounds them.
struct TDrugUnit {
    QString Unit, Factor, RetailPrice, BuyPrice;
};
// The drug's units in the order F5 walks them: outpatient ward unit, stock unit, dose unit, outpatient
// unit. Empty when the drug has no row.
QList<TDrugUnit> DrugUnitCycle(const QString& drug);

// A lookup edit over a table: FieldList in groups of four (column, caption, width, "是" shown).
void SetLookupTable(TInputEditBDE* edit, const QString& table, const QStringList& fields, const QString& code,
    const QString& name);
// The doctor lookup on VW_YF_CFYS: name, badge, pinyin, wubi, then hidden YGBH00 and BMBH00.
void SetDoctorLookup(TInputEditBDE* edit);

// The first column of the first row of a statement with one bound value ("" for none).
QString FirstValue(const Sql& sql, const QString& name, const QString& value);

// Hands what was typed into a cell to the form instead of storing it as it stands. With a pattern the
// cell's editor takes only text that matches it.
class TSetTextDelegate : public QStyledItemDelegate
{
public:
    TSetTextDelegate(QObject* parent, std::function<void(const QString&)> setText, QRegularExpression allowed = {});
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override;

private:
    std::function<void(const QString&)> setText_;
    QRegularExpression allowed_;
};
