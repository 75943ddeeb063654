// A state column whose pick list spells the codes into its texts, an insurance column too, and columns
// that are right: words with their codes, and texts that are their own values.
void SetUpColumns(TDBGridEh* list, TDBGridEh* lines)
{
    list->ColumnByField(u"CFZT00"_s)->PickList = {u"0 未记账"_s, u"1 已记账"_s};
    lines->ColumnByField(u"YBLB00"_s)->PickList = {u"甲类"_s, u"7 非医保"_s};
    lines->ColumnByField(u"THBZ00"_s)->PickList = {u"正常"_s, u"错误"_s};
    lines->ColumnByField(u"THBZ00"_s)->KeyList = {u"0"_s, u"1"_s};
    lines->ColumnByField(u"GXGX00"_s)->PickList = {u"并且"_s, u"或者"_s};
}

// The same pick lists filled in other ways: a QStringList, <<, a named list, a function's list, a lambda run in
// place; and a named list of words that is right.
const QStringList kStates {u"0 未发药"_s, u"1 已发药"_s};
QStringList ReturnFlags()
{
    return {u"正常"_s, u"T 退药"_s};
}
const QStringList kWords = {u"正常"_s, u"错误"_s};

void SetUpMoreColumns(TDBGridEh* list, TDBGridEh* lines)
{
    list->ColumnByField(u"FYZT00"_s)->PickList = QStringList {u"0 未发药"_s, u"1 已发药"_s};
    lines->ColumnByField(u"ZFBZ00"_s)->PickList << u"0 自费"_s << u"1 医保"_s;
    list->ColumnByField(u"CFZT00"_s)->PickList = kStates;
    lines->ColumnByField(u"TYBZ00"_s)->PickList = ReturnFlags();
    lines->ColumnByField(u"JZBZ00"_s)->PickList = [] { return QStringList {u"Y 记账"_s}; }();
    lines->ColumnByField(u"SFBZ00"_s)->PickList = kWords;
}

// Right: a pick list that spells its codes, given the codes as its KeyList.
void SetUpFlagColumn(TGridColumn* column)
{
    column->PickList = kStates;
    column->KeyList = {u"0"_s, u"1"_s};
}
