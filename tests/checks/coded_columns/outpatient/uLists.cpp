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
