#include "uHisPubClass.h"

#include "uDLLDM.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uTextRules.h"
#include "ufrmMessage.h"

#include <QComboBox>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

QString TgtBaseBM_BRXXB0::GetAllergyText(const QString& kind, const QString& extra, double patientId)
{
    const QString prefix = kind == u"0"_s ? u"药物过敏史:"_s : kind == u"1"_s ? u"食物过敏史:"_s : u"其他过敏史:"_s;
    Query* query = DLLDM->QryTemp;
    OpenQuerySQL(query, u"select SF_XT_BRGMJL_DZBL('0', :BRID00, :GMLX00, :EXTRA) as BRGMXX from dual "_sql,
        {{u"BRID00"_s, FloatToText(patientId)}, {u"GMLX00"_s, kind}, {u"EXTRA"_s, extra}});
    const QString text = query->FieldByName(u"BRGMXX"_s).AsString().trimmed();
    return prefix + (text.isEmpty() ? u"未发现"_s : text);
}

QString TgtBaseBM_BRXXB0::GetAllergyHistory(const QString& extra, double patientId)
{
    if (!(patientId > 0))
        return {};
    return GetAllergyText(u"0"_s, extra, patientId) + u"\r\n"_s + GetAllergyText(u"1"_s, extra, patientId) + u"\r\n"_s
        + GetAllergyText(u"2"_s, extra, patientId);
}

bool TgtBaseBM_BRXXB0::CheckIDCardNo(const QString& idNo, bool showMsg)
{
    const QString number = idNo.trimmed();
    if (number.isEmpty())
        return true;
    if (GetSysParam(u"SF_JKDJSSFZHSFXZSBW"_s, u"N"_s) == u"Y"_s && number.size() != 18) {
        if (showMsg)
            ShowMsg(u"请输入18位的身份证号！"_s);
        return false;
    }
    const auto query = OpenNewQuery(u"select SF_XT_CHECKSFZH(:SFZH) as RESULT from dual"_sql, {{u"SFZH"_s, number}});
    if (query->FieldByName(u"RESULT"_s).AsInteger() == 1)
        return true;
    if (showMsg)
        ShowMsg(u"该号码为无效的身份证号码，请输入正确的身份证号！"_s);
    return false;
}

// ---- Saved grid filter templates ----

namespace {

void Run(const Sql& sql, const QVariantMap& params)
{
    // Errors reach Save, which rolls back and says so once.
    ExecSQLOnNewQuery(sql, params);
}

} // namespace

void TFilterTpDetailList::SetTemplateId(int id)
{
    MBID00 = id;
    Load(id);
}

void TFilterTpDetailList::Load(int id)
{
    Clear();
    Query q(u"select * from XT_GLMBMX where MBID00 = :MBID00 order by MXXH00,MXID00"_sql, HisDatabase());
    q.ParamByName(u"MBID00"_s).SetAsInteger(id);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        TFilterTpDetailItem* row = Add();
        row->MXID00 = q.FieldByName(u"MXID00"_s).AsInteger();
        row->MBID00 = q.FieldByName(u"MBID00"_s).AsInteger();
        row->MXXH00 = q.FieldByName(u"MXXH00"_s).AsInteger();
        row->MXZDID = q.FieldByName(u"MXZDID"_s).AsString();
        row->MXZDMC = q.FieldByName(u"MXZDMC"_s).AsString();
        row->YXF000 = q.FieldByName(u"YXF000"_s).AsString();
        row->ZDZ000 = q.FieldByName(u"ZDZ000"_s).AsString();
        row->GXF000 = q.FieldByName(u"GXF000"_s).AsString();
    }
    q.Close();
}

void TFilterTpDetailList::Save()
{
    Run(u" Delete from XT_GLMBMX where MBID00 = :MBID00 "_sql, {{u"MBID00"_s, MBID00}});
    for (int i = 0; i < Count(); ++i) {
        const TFilterTpDetailItem* row = GetItem(i);
        Run(u"Insert into XT_GLMBMX(MXID00,MBID00,MXXH00,MXZDID,MXZDMC,YXF000,ZDZ000,GXF000) "
            u" values(SQ_XT_GLMBMX_MXID00.NextVal,:MBID00,:MXXH00,:MXZDID,:MXZDMC,:YXF000,:ZDZ000,:GXF000)"_sql,
            {{u"MBID00"_s, row->MBID00}, {u"MXXH00"_s, row->MXXH00}, {u"MXZDID"_s, row->MXZDID},
                {u"MXZDMC"_s, row->MXZDMC}, {u"YXF000"_s, row->YXF000}, {u"ZDZ000"_s, row->ZDZ000},
                {u"GXF000"_s, row->GXF000}});
    }
}

void TFilterTpMasterItem::SetTemplateId(int id)
{
    MBID00 = id;
    Rows.SetTemplateId(id);
}

bool TFilterTpMasterItem::Save()
{
    try {
        switch (EditState) {
        case tpsNew:
            Run(u" Insert into XT_GLMB00(MBID00,MBMC00,MBLB00,MKDLL0,CTNAME,GDNAME,BMBH00,CJR000) "
                u" values(:MBID00,:MBMC00,:MBLB00,:MKDLL0,:CTNAME,:GDNAME,:BMBH00,:CJR000) "_sql,
                {{u"MBID00"_s, MBID00}, {u"MBMC00"_s, MBMC00}, {u"MBLB00"_s, MBLB00}, {u"MKDLL0"_s, ModuleFileName},
                    {u"CTNAME"_s, CTNAME}, {u"GDNAME"_s, GDNAME}, {u"BMBH00"_s, BMBH00}, {u"CJR000"_s, CJR000}});
            Rows.Save();
            break;
        case tpsChanged:
            Run(u" Update XT_GLMB00 set MBMC00 = :MBMC00,XGR000 = :XGR000, "
                u" XGRQSJ = to_char(sysdate,'yyyymmddhh24:mi:ss') where MBID00 = :MBID00 "_sql,
                {{u"MBMC00"_s, MBMC00}, {u"XGR000"_s, XGR000}, {u"MBID00"_s, MBID00}});
            Rows.Save();
            break;
        case tpsDeleted:
            Run(u" Delete from XT_GLMBMX where MBID00 = :MBID00 "_sql, {{u"MBID00"_s, MBID00}});
            Run(u" Delete from XT_GLMB00 where MBID00 = :MBID00 "_sql, {{u"MBID00"_s, MBID00}});
            break;
        default:
            break;
        }
        Run(u"Commit"_sql, {});
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        ExecSQLOnNewQuery(u"RollBack"_sql);
        ShowErrorDetail(u"保存模板出错"_s, u"错误信息"_s + e.Message());
        return false;
    }
    if (MBLB00 != 0)
        ShowMsg(EditState == tpsDeleted ? u"模板删除成功"_s : u"模板保存成功"_s);
    EditState = tpsLoaded;
    return true;
}

void TFilterTpMasterList::LoadForDept(int deptNo)
{
    DeptNo = deptNo;
    ModuleName = ModuleFileName;
    Load(deptNo);
}

void TFilterTpMasterList::Load(int deptNo)
{
    Clear();
    // In key order, so the first default of a grid is always the same one.
    Query q(
        u"select * from VW_XT_GLMB00 where MKDLL0 = :MKDLL0 and BMBH00 = :BMBH00 order by MBID00"_sql, HisDatabase());
    q.ParamByName(u"MKDLL0"_s).SetAsString(ModuleName);
    q.ParamByName(u"BMBH00"_s).SetAsInteger(deptNo);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        TFilterTpMasterItem* item = Add();
        item->SetTemplateId(q.FieldByName(u"MBID00"_s).AsInteger());
        item->MBMC00 = q.FieldByName(u"MBMC00"_s).AsString();
        item->MBLB00 = q.FieldByName(u"MBLB00"_s).AsInteger();
        item->MKDLL0 = q.FieldByName(u"MKDLL0"_s).AsString();
        item->CTNAME = q.FieldByName(u"CTNAME"_s).AsString();
        item->GDNAME = q.FieldByName(u"GDNAME"_s).AsString();
        item->BMBH00 = q.FieldByName(u"BMBH00"_s).AsInteger();
        item->CJR000 = q.FieldByName(u"CJR000"_s).AsInteger();
        item->CJRQSJ = q.FieldByName(u"CJRQSJ"_s).AsString();
        item->XGR000 = q.FieldByName(u"XGR000"_s).AsInteger();
        item->XGRQSJ = q.FieldByName(u"XGRQSJ"_s).AsString();
    }
    q.Close();
}

void TFilterTpMasterList::FillTemplateCombo(QComboBox* combo, const QString& formName, const QString& gridName) const
{
    if (!combo)
        return;
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (int i = 0; i < Count(); ++i) {
        TFilterTpMasterItem* item = GetItem(i);
        if (item->MBLB00 == 1 && item->CTNAME.compare(formName, Qt::CaseInsensitive) == 0
            && item->GDNAME.compare(gridName, Qt::CaseInsensitive) == 0)
            combo->addItem(item->MBMC00, QVariant::fromValue(static_cast<void*>(item)));
    }
    combo->setCurrentIndex(-1);
}

bool TFilterTpMasterList::HasDefaultFilter(const QString& formName, const QString& gridName) const
{
    return FindDefaultFilter(formName, gridName) != nullptr;
}

TFilterTpMasterItem* TFilterTpMasterList::FindDefaultFilter(const QString& formName, const QString& gridName) const
{
    for (int i = 0; i < Count(); ++i) {
        TFilterTpMasterItem* item = GetItem(i);
        if (item->MBLB00 == 0 && item->CTNAME.compare(formName, Qt::CaseInsensitive) == 0
            && item->GDNAME.compare(gridName, Qt::CaseInsensitive) == 0)
            return item;
    }
    return nullptr;
}

void TFilterTpMasterList::RemoveUnsaved(quint8 kind)
{
    for (int i = Count() - 1; i >= 0; --i) {
        if (GetItem(i)->EditState == tpsNew && GetItem(i)->MBLB00 == kind)
            Delete(i);
    }
}

void TFilterTpMasterList::RemoveItem(const TFilterTpMasterItem* item)
{
    for (int i = Count() - 1; i >= 0; --i) {
        if (GetItem(i) == item)
            Delete(i);
    }
}

int NewFilterTemplateId()
{
    Query q(u"select SQ_XT_GLMB00_MBID00.nextVal NewId from dual"_sql, HisDatabase());
    q.Open();
    const int id = q.FieldByName(u"NewId"_s).AsInteger();
    q.Close();
    return id;
}

TFilterTpMasterList& FilterTemplateList()
{
    static TFilterTpMasterList list;
    return list;
}
