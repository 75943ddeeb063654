/*
 * Filters the records of a grid's data set by conditions the user enters for the selected column.
 * ShowGridColumnFilter asks for the bounds in a TFrmLookFor_GridEh, stores them in a map keyed by
 * data set and installs GridFilterRecord as the filter callback. The callback looks the conditions
 * up at each call, and a record must pass all the active ones. ClearGridFilter removes the
 * callback and the conditions. TDbGridEhFilter binds these functions to one grid and its
 * StepbyStep choice.
 */
#include "DbGridEhFilter.h"

#include "DataGrid.h"
#include "DbGridEhFilterDlg.h"
#include "uPubFunction.h"
#include "ufrmDBGridFilter.h"

#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// Keyed by the data set itself: two forms may name their data sets alike.
std::map<const Query*, std::vector<TFieldList>>& Conditions()
{
    static std::map<const Query*, std::vector<TFieldList>> conditions;
    return conditions;
}

void Forget(const Query* dataSet)
{
    Conditions().erase(dataSet);
}

// A data set that goes takes its conditions with it.
void Watch(Query* dataSet)
{
    static std::set<const Query*> watched;
    // A data set already watched is not connected a second time, however often it is filtered.
    if (!watched.insert(dataSet).second)
        return;
    // The pointer serves only as a key here, since the object is being destroyed. It must leave
    // both containers, because a later data set may get the same address.
    QObject::connect(dataSet, &QObject::destroyed, [dataSet] {
        Forget(dataSet);
        watched.erase(dataSet);
    });
}

bool InRange(double value, const QVariant& low, const QVariant& high)
{
    // The bounds are kept as texts and parsed at each call. Both ends count: 5 to 10 passes 5 and
    // 10. A bound that is no number fails the record.
    double a = 0;
    double b = 0;
    if (!TryTextToFloat(low.toString(), a) || !TryTextToFloat(high.toString(), b))
        return false;
    return a <= value && value <= b;
}

bool DateInRange(Field& field, const QVariant& low, const QVariant& high)
{
    QDateTime from;
    QDateTime to;
    try {
        from = TextToDateTime(low.toString());
        to = TextToDateTime(high.toString());
    } catch (const ConvertError&) {
        return false;
    }
    const QDateTime value = field.AsDateTime();
    if (!value.isValid())
        return false;
    // A field text of at most 10 characters is taken as a date without time and compared with both
    // ends included. A longer one carries a time, so the limit is the start of the next day: an
    // upper bound of the 31st passes 23:59 on the 31st but not the following midnight.
    if (field.AsString().size() <= 10)
        return from <= value && value <= to;
    return from <= value && value < to.addDays(1);
}

bool ConditionPasses(Query& dataSet, const TFieldList& condition)
{
    // A condition on a field the data set does not have rejects the record.
    Field* field = dataSet.FindField(condition.FieldName);
    if (!field)
        return false;
    switch (field->Kind()) {
    case FieldKind::Text:
        return TrimText(field->AsString()).toLower().contains(condition.Low.toString().toLower());
    case FieldKind::Number:
        return !field->IsNull() && InRange(field->AsFloat(), condition.Low, condition.High);
    case FieldKind::Date:
        return DateInRange(*field, condition.Low, condition.High);
    default:
        return false;
    }
}

QString KindOf(FieldKind kind)
{
    // The dialog compares these words to choose its page and its checks, so both sides must use
    // the same spelling.
    switch (kind) {
    case FieldKind::Text:
        return u"string"_s;
    case FieldKind::Date:
        return u"date"_s;
    default:
        // Numbers are floating point in the program whatever the column's declared scale.
        return u"float"_s;
    }
}

} // namespace

std::vector<TFieldList> ColumnFilterConditions(const Query* dataSet)
{
    // The caller gets a copy; changing it does not change the filter.
    const auto it = Conditions().find(dataSet);
    return it == Conditions().end() ? std::vector<TFieldList>() : it->second;
}

bool GridFilterRecord(Query& dataSet)
{
    const auto it = Conditions().find(&dataSet);
    if (it == Conditions().end())
        return true;
    for (const TFieldList& condition : it->second) {
        if (condition.Active && !ConditionPasses(dataSet, condition))
            return false;
    }
    return true;
}

void ShowGridColumnFilter(TDataGrid* grid, bool stepByStep)
{
    Query* dataSet = grid ? grid->DataSet() : nullptr;
    if (!dataSet || !dataSet->Active())
        return;
    const TGridColumn* column = grid->Column(grid->Col());
    Field* field = column ? dataSet->FindField(column->FieldName()) : nullptr;
    if (!field)
        return;
    const FieldKind kind = field->Kind();
    if (kind != FieldKind::Text && kind != FieldKind::Number && kind != FieldKind::Date)
        return;

    TLookForTexts texts;
    // The current record's value is offered as both bounds; an empty data set or a null field
    // offers empty texts.
    texts.Low = dataSet->IsEmpty() || field->IsNull() ? QString() : field->AsString();
    texts.High = texts.Low;
    texts.FieldName = column->FieldName();
    texts.Caption = column->Caption();
    texts.Kind = KindOf(kind);
    {
        // The dialog writes its answer into texts through a reference.
        TFrmLookFor_GridEh dialog(texts, grid->window());
        if (dialog.ShowModal() != ModalResult::Ok)
            return;
    }
    // Nothing has been forgotten yet, so giving up or entering only blanks leaves the earlier
    // conditions in force.
    if (texts.Low == QString::fromUtf16(GiveUpFlag) || texts.Low.trimmed().isEmpty())
        return;
    if (kind == FieldKind::Date) {
        try {
            // The dialog returns bare dates, so both bounds become midnight of their day;
            // DateInRange adds the end day itself.
            texts.Low = TextToDateTime(texts.Low).toString(u"yyyy-MM-dd HH:mm:ss"_s);
            texts.High = TextToDateTime(texts.High).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        } catch (const ConvertError&) {
            return;
        }
    } else if (kind == FieldKind::Text) {
        texts.High = texts.Low;
    }

    // A data set whose filter was turned off elsewhere starts afresh.
    if (!stepByStep || !dataSet->Filtered())
        Forget(dataSet);
    Watch(dataSet);
    Conditions()[dataSet].push_back({true, texts.FieldName, texts.Caption, FilterFormName(grid->window()),
        dataSet->objectName(), texts.Low, texts.High});

    // The filter stays off while its text and callback are replaced. It goes on last, when the
    // callback can already find the new condition in the map.
    dataSet->SetFiltered(false);
    dataSet->SetFilter(QString());
    dataSet->SetFilterCallback([](Query& record) { return GridFilterRecord(record); });
    dataSet->SetFiltered(true);
}

void ClearGridFilter(TDataGrid* grid)
{
    Query* dataSet = grid ? grid->DataSet() : nullptr;
    if (!dataSet)
        return;
    // The filter is switched off before its callback and its conditions are taken away.
    dataSet->SetFiltered(false);
    dataSet->SetFilterCallback(nullptr);
    dataSet->SetFilter(QString());
    Forget(dataSet);
}

TDbGridEhFilter::TDbGridEhFilter(QObject* owner, const QString& name)
    : QObject(owner)
{
    setObjectName(name);
}

TDBGridEh* TDbGridEhFilter::DbGridEh() const
{
    return grid_;
}

void TDbGridEhFilter::SetDbGridEh(TDBGridEh* grid)
{
    grid_ = grid;
}

void TDbGridEhFilter::FilterSelectedColumn()
{
    // grid_ becomes null when the grid is destroyed, and the call then does nothing.
    ShowGridColumnFilter(grid_, StepbyStep);
}

void TDbGridEhFilter::ClearFilter()
{
    ClearGridFilter(grid_);
}
