#include "uOperatorLogin.h"

#include "Database.h"
#include "uHostParams.h"
#include "ufrmMessage.h"

using namespace Qt::StringLiterals;

int VerifyOperatorPassword(const QString& userCode, const QString& password)
{
    Query q(u"select yf_verify_operator_password(:XKH000, :MM0000) YGBH00 from dual"_sql);
    q.ParamByName(u"XKH000"_s).SetAsString(userCode);
    q.ParamByName(u"MM0000"_s).SetAsString(password);
    q.Open();
    const int staffNo = int(q.FieldByName(u"YGBH00"_s).AsInteger());
    q.Close();
    if (staffNo == -1) {
        ShowErr(u"找不到该员工编号对应的用户信息"_s);
        return -1;
    }
    if (staffNo < 0) {
        ShowErr(u"用户密码不正确"_s);
        return -1;
    }
    return staffNo;
}

int LoginOperator(Query* q, const QString& systemCode, const QString& userCode, const QString& caption,
    const QString& password, LoginRoad road, std::optional<int> signInDept)
{
    const QString user = userCode.trimmed();
    // The workstation keeps the hash of the password (never the password): it is taken only on the host's
    // own automatic road, never as a typed password.
    const QString autoHash = GetHostSettingText(u"LOGIN"_s, u"AUTOPASS"_s).trimmed();
    const bool autoLogin = GetHostSettingText(u"LOGIN"_s, u"AUTOLOGIN"_s) == u"Y"_s
        && GetHostSettingText(u"LOGIN"_s, u"AUTOUSER"_s).trimmed() == user && caption.contains(u"自动登录"_s)
        && autoHash.size() == 32;

    // The flag of the system and a first password are written by the sign-in itself: kept only when it ends.
    Transaction tx(q->GetDatabase());
    // The sign-in names a role that gave itself settings (a time limit of a millisecond, a search path): its
    // statement runs without the limit and finds the routine by its schema. For this transaction only.
    q->GetDatabase()->Execute(u"set local statement_timeout = 0"_sql);
    q->Close();
    q->SetSQL(
        u"select P_RESULT, P_MOVED from public.yf_sign_in(:XTDM00, :XKH000, :MM0000, :ZDMM00, :DKBZ00, :BMBH00)"_sql);
    q->ParamByName(u"XTDM00"_s).SetAsString(systemCode);
    q->ParamByName(u"XKH000"_s).SetAsString(user);
    q->ParamByName(u"MM0000"_s).SetAsString(password.trimmed());
    q->ParamByName(u"ZDMM00"_s).SetValue(autoLogin ? QVariant(autoHash) : QVariant());
    q->ParamByName(u"DKBZ00"_s).SetAsString(road == LoginRoad::CardRead ? u"Y"_s : u"N"_s);
    q->ParamByName(u"BMBH00"_s).SetValue(signInDept ? QVariant(*signInDept) : QVariant());
    q->Open();
    const int result = int(q->FieldByName(u"P_RESULT"_s).AsInteger());
    const QString moved = q->FieldByName(u"P_MOVED"_s).AsString();
    q->Close();
    tx.Commit();

    // A person without a password gets the user code, which the notice names; a typed one is never shown.
    if (moved == u"Y"_s || moved == u"E"_s) {
        ShowTip(u"用户"_s + userCode + u" 已经启用新密码算法，"_s
            + (moved == u"E"_s ? u"原密码为空，新密码为"_s + user + u"。"_s : u"密码不变。"_s));
    }
    return result;
}

int CheckCheckerPassword(const QString& badge, const QString& password, bool byCard)
{
    Query q(u"select yf_check_checker_password(:XKH000, :MM0000, :DKBZ00) YGBH00 from dual"_sql);
    q.ParamByName(u"XKH000"_s).SetAsString(badge);
    q.ParamByName(u"MM0000"_s).SetAsString(password);
    q.ParamByName(u"DKBZ00"_s).SetAsString(byCard ? u"Y"_s : u"N"_s);
    q.Open();
    const int staffNo = int(q.FieldByName(u"YGBH00"_s).AsInteger());
    q.Close();
    return staffNo;
}
