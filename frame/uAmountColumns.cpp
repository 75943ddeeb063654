/*
 * Finds money columns by field name or title and gives those without a format two decimals.
 */
#include "uAmountColumns.h"

#include "DataGrid.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

bool IsMoneyField(const QString& field)
{
    // JE counts anywhere in the name, YE only at its end with zeros allowed behind it: "YE0000"
    // matches, "YE00A" does not.
    static const QRegularExpression money(u"JE|YE0*$"_s, QRegularExpression::CaseInsensitiveOption);
    return money.match(field).hasMatch();
}

QString CentsText(const QString& number)
{
    bool ok = false;
    const double value = number.trimmed().toDouble(&ok);
    // " 2 " becomes "2.00"; a text that fails comes back untrimmed.
    return ok ? FormatFloatText(u"0.00"_s, value) : number;
}

void ShowAmountsInCents(QWidget* root)
{
    if (!root)
        return;
    for (TDataGrid* grid : root->findChildren<TDataGrid*>()) {
        bool changed = false;
        for (TGridColumn* c : grid->Columns()) {
            // The last part of a banded title decides: "本期|金额(元)" is reduced to "金额".
            QString title = c->Caption().section(u'|', -1);
            title.remove(u"(元)"_s).remove(u"（元）"_s);
            title = title.trimmed();
            if (!title.endsWith(u"金额"_s) && !title.endsWith(u"费用"_s) && !IsMoneyField(c->FieldName()))
                continue;
            if (c->IsCheckBox() || !c->KeyList.isEmpty() || c->OnGetDisplayText)
                continue;
            // Only empty formats are filled, so a repeated run changes nothing already set.
            if (c->DisplayFormat.isEmpty()) {
                c->DisplayFormat = u"0.00"_s;
                changed = true;
            }
            if (c->FooterKind == TFooterKind::Sum && c->FooterFormat.isEmpty()) {
                c->FooterFormat = u"0.00"_s;
                changed = true;
            }
        }
        if (changed)
            grid->viewport()->update();
    }
}
