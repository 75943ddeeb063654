#include "uHisPubClass.h"

#include "uDLLDM.h"
#include "uHostParams.h"
#include "uTextRules.h"
#include "ufrmMessage.h"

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
