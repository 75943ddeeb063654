/*
 * Queries, charges and refunds a patient's prepaid card and calls the top-up platform through two
 * outside libraries, each loaded for one call and freed when its local object goes out of scope.
 * The low-level calls hand over the module's database session with length-prefixed answer buffers;
 * the forms' functions wrap them, keep the buffers in a pTransinf and show refusals. Result 0
 * means success and -1 stands for a library that was not called. The platform manager keeps its
 * latest answer in its own fields, so they must be read before its next call resets them.
 */
#include "uKVBPTJKManager.h"

#include "HisQrnPayPublic.h"
#include "HisQrnYkt.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uOutsideLibrary.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

const QString kYkt = u"HisQrnYkt.dll"_s;
const QString kPayPublic = u"HisQrnPayPublic.dll"_s;

// Runs during static initialisation: the comma expression registers the factory and then yields
// true, so the constant exists only to trigger that call.
const bool platformFactoryRegistered = (SetNeighbourServiceFactory(u"TgtKVBPTJKManager"_s,
                                            [](const QString& kind) { return new TgtKVBPTJKManager(kind); }),
    true);

QString MissingText(const QString& file)
{
    return u"未找到"_s + file + u"请拷贝该文件到应用程序目录下！"_s;
}

// Loads a library of the host folder for one call: false (with the box) when the file is missing;
// a failed load throws "不能加载...".
bool LoadForCall(TOutsideLibrary& library)
{
    if (!library.FileExists()) {
        ShowMsg(MissingText(library.WindowsFileName()));
        return false;
    }
    library.Load(MissingText(library.WindowsFileName()), TOutsideLibrary::CannotLoadText(library.WindowsFileName()));
    return true;
}

// The three leading texts of a HisQrnYkt call. The library gets raw pointers into these byte
// arrays, so callers hold the prefix in a named local until the call returns.
struct YktPrefix
{
    QByteArray version = "9.0", zero = "0", terminal = PrepaidTerminalCode().toLatin1();
};

// The length of a short text sits in one byte, so the UTF-8 form is cut at 255. The cut counts
// bytes, not characters: of 100 Chinese characters at three bytes each, 85 are kept.
void SetShort(YfShortText target, const QString& text)
{
    YfSetShortText(target, text.toUtf8().left(255).constData());
}

// The library wrote its rows in the module's transaction: a payment or refund made keeps them with the
// module's work ("commit"; inside a caller's write block, for that block to commit). A refused one leaves
// both to the caller, which rolls back.
void KeepPaidWork()
{
    Transaction tx(HisDatabase());
    tx.Commit(u"commit"_sql);
}

} // namespace

// Byte 0 holds the length and the text starts at byte 1, so a 3 followed by "abcd" gives "abc",
// and a length of 0 gives an empty string whatever follows it.
QString ShortTextToString(const YfShortText text)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text + 1), text[0]);
}

QString PrepaidTerminalCode()
{
    const QString code = GetHostSettingText(u"OTHER"_s, u"YKTZDBM"_s).trimmed();
    // Anything but exactly nine digits falls back to nine zeros: "12345678" is sent as
    // "000000000". The pattern is static so that it is built once.
    static const QRegularExpression nineDigits(u"^\\d{9}$"_s);
    return nineDigits.match(code).hasMatch() ? code : u"000000000"_s;
}

// Follows the same steps as payment and refund but commits nothing, whatever the result.
int QueryPrepaidCardBalance(const QString& key, double patientId, double& balance, double& secondAmount,
    YfShortText answerA, int sizeA, YfShortText answerB, int sizeB)
{
    TOutsideLibrary library(kYkt);
    if (!LoadForCall(library))
        return -1;
    auto call = library.Function<THis_mst_querydefaultbalanc>("His_mst_querydefaultbalanc");
    const YktPrefix prefix;
    const QByteArray keyText = key.toUtf8();
    return call(prefix.version.constData(), prefix.zero.constData(), prefix.terminal.constData(), 0, 0,
        ModuleDbSession(), CurOperatorNo, CurDeptNo, keyText.constData(), patientId, &balance, &secondAmount, answerA,
        sizeA, answerB, sizeB);
}

int PayByPrepaidCard(const QString& key, double patientId, double amount, const QString& text, YfShortText answerC,
    int sizeC, YfShortText answerA, int sizeA, YfShortText answerB, int sizeB)
{
    TOutsideLibrary library(kYkt);
    if (!LoadForCall(library))
        return -1;
    auto call = library.Function<THis_mst_pay>("His_mst_pay");
    const YktPrefix prefix;
    const QByteArray keyText = key.toUtf8(), textText = text.toUtf8();
    const int result = call(prefix.version.constData(), prefix.zero.constData(), prefix.terminal.constData(), 0, 0,
        ModuleDbSession(), CurOperatorNo, CurDeptNo, keyText.constData(), patientId, amount, textText.constData(),
        answerC, sizeC, answerA, sizeA, answerB, sizeB);
    // The rows are kept before the caller sees the result, so work the caller does afterwards
    // cannot decide whether the payment stands, except inside its own write block.
    if (result == 0)
        KeepPaidWork();
    return result;
}

// Differs from the payment in the export it calls and in sending accountId where the payment sends
// its free text.
int RefundToPrepaidCard(const QString& key, double patientId, double amount, const QString& accountId,
    YfShortText answerC, int sizeC, YfShortText answerA, int sizeA, YfShortText answerB, int sizeB)
{
    TOutsideLibrary library(kYkt);
    if (!LoadForCall(library))
        return -1;
    auto call = library.Function<THis_mst_payreturn>("His_mst_payreturn");
    const YktPrefix prefix;
    const QByteArray keyText = key.toUtf8(), accountText = accountId.toUtf8();
    const int result = call(prefix.version.constData(), prefix.zero.constData(), prefix.terminal.constData(), 0, 0,
        ModuleDbSession(), CurOperatorNo, CurDeptNo, keyText.constData(), patientId, amount, accountText.constData(),
        answerC, sizeC, answerA, sizeA, answerB, sizeB);
    if (result == 0)
        KeepPaidWork();
    return result;
}

pTransinf QueryPrepaidCard(double patientId)
{
    pTransinf answer;
    // 255 is the longest text one length byte can count.
    answer.Result = QueryPrepaidCardBalance(
        QString(), patientId, answer.Balance, answer.SecondAmount, answer.AnswerA, 255, answer.AnswerB, 255);
    return answer;
}

// An empty card and a failed query both give 0.0. A caller that must tell them apart uses
// QueryPrepaidCard and looks at Result.
double PrepaidCardBalance(double patientId)
{
    const pTransinf answer = QueryPrepaidCard(patientId);
    return answer.Result == 0 ? answer.Balance : 0.0;
}

pTransinf PayDueFromPrepaidCard(double patientId, double amount)
{
    pTransinf answer;
    // Rounding goes through text: 12.346 becomes "12.35" and then 12.35, so the tiny remainders of
    // earlier sums do not reach the library.
    const double due = QString::number(amount, 'f', 2).toDouble();
    answer.Result = PayByPrepaidCard(
        QString(), patientId, due, QString(), answer.AnswerC, 255, answer.AnswerA, 255, answer.AnswerB, 255);
    // -1 is left out because LoadForCall has already shown the box for the missing file.
    if (answer.Result != 0 && answer.Result != -1)
        ShowErrorDetail(ShortTextToString(answer.AnswerB), ShortTextToString(answer.AnswerA));
    return answer;
}

// The amount is passed on as given, without the rounding that PayDueFromPrepaidCard applies.
pTransinf RefundPrepaidCardPayment(double patientId, double amount, const QString& accountId)
{
    pTransinf answer;
    answer.Result = RefundToPrepaidCard(
        QString(), patientId, amount, accountId, answer.AnswerC, 255, answer.AnswerA, 255, answer.AnswerB, 255);
    if (answer.Result != 0 && answer.Result != -1)
        ShowErrorDetail(ShortTextToString(answer.AnswerB), ShortTextToString(answer.AnswerA));
    return answer;
}

// Takes the fourth comma piece: "1,2,85.50,A77" gives "A77", while "1,2" has no such piece and
// gives an empty string.
QString PrepaidPaymentNumber(const pTransinf& answer)
{
    return ShortTextToString(answer.AnswerC).split(u',').value(3).trimmed();
}

int CallUnifiedPrepayment(double funcCode, const QString& text, double patientId, const QString& kind,
    const QString& flag, const QString& text2, YfShortText out1, int size1, YfShortText out2, int size2,
    YfShortText out3, int size3)
{
    const Sql sql = kind == u"0"_s
        ? u"select *  from BM_TYZD00 where ZDMC00='澄岭预交金统一平台' and BH0000='Open_MZ'"_sql
        : u"select *  from BM_TYZD00 where ZDMC00='澄岭预交金统一平台' and BH0000='Open_ZY'"_sql;
    const auto switchQuery = OpenNewQuery(sql);
    // A missing dictionary row counts as "N", so the platform stays off until it is switched on.
    // This exit shows no box, unlike the one for a missing library file.
    const QString open = switchQuery->IsEmpty() ? u"N"_s : switchQuery->FieldByName(u"MC0000"_s).AsString().trimmed();
    if (open != u"Y"_s && open != u"M"_s)
        return -1;

    TOutsideLibrary library(kPayPublic);
    if (!LoadForCall(library))
        return -1;
    auto call = library.Function<THis_OnePay_Public>("His_OnePay_Public");
    // The platform library takes its texts length-prefixed, not zero-terminated as HisQrnYkt does,
    // so each one is first copied into a local buffer that lives through the call.
    YfShortText version, operatorName, textShort, kindShort, text2Short, flagShort;
    SetShort(version, u"9.0"_s);
    SetShort(operatorName, CurOperatorName);
    SetShort(textShort, text);
    SetShort(kindShort, kind);
    SetShort(text2Short, text2);
    SetShort(flagShort, flag);
    // The platform writes its top-up row in the module's session: it is kept as it comes back, so that no call
    // leaves a transaction open on the connection.
    Transaction written(HisDatabase());
    const int result = call(0, ModuleDbSession(), version, funcCode, CurOperatorNo, operatorName, CurDeptNo, patientId,
        textShort, kindShort, text2Short, flagShort, out1, size1, out2, size2, out3, size3);
    written.Commit();
    return result;
}

// The cast also gives nullptr when the global holds a service of another class, so a result must
// be tested before use.
TgtKVBPTJKManager* FrameCardPayPlatformManager()
{
    return dynamic_cast<TgtKVBPTJKManager*>(CardPayPlatformManager);
}

TgtKVBPTJKManager::TgtKVBPTJKManager(const QString& kind)
    : TNeighbourService(kind)
{
    Reset();
}

// Removes the previous answer before a new call. Without this, a call that ends early would leave
// an old "00" in ReturnCode, and CallPlatform would read it as success.
void TgtKVBPTJKManager::Reset()
{
    YfSetShortText(OrderNo, "");
    YfSetShortText(ReturnCode, "");
    YfSetShortText(ReturnMessage, "");
    DownloadedAmount = 0;
}

bool TgtKVBPTJKManager::CheckEligibility(const QString& text, bool showErrors, double patientId, double amount)
{
    // The cast to qint64 gives plain digits: 12345678 as a double would print as "1.23457e+07" and
    // match no patient. A patient without an active row yields an empty category and is refused
    // below.
    const QString category = QueryFirstValue(u" select ICKLB0 from IC_YHXX00 where brid00=:BRID00 and ZT0000='1'"_sql,
        {{u"BRID00"_s, QString::number(qint64(patientId))}});
    if (category != u"2"_s) {
        if (showErrors)
            ShowMsg(u"非医保病人不能进行澜禾操作！"_s);
        return false;
    }
    if (GetDelimitedItem(GetDictValue(u"澄岭预交金统一平台"_s, u"SFQYSYXZJC"_s, u"0"_s), u"|"_s, 1, u"1"_s) == u"1"_s) {
        const QString answer = QueryFirstValue(
            u"select SF_ONEPAY_CHECKLIMIT(:FUNC, :KIND, :BRID, :AMOUNT, :TEXT) as FHXX00 from dual"_sql,
            {{u"FUNC"_s, FuncCode}, {u"KIND"_s, Kind}, {u"BRID"_s, patientId}, {u"AMOUNT"_s, amount},
                {u"TEXT"_s, text}});
        // Only a leading "0" refuses: "0|limit reached" returns false with "limit reached" as the
        // reason, while "1|limit reached" passes. With showErrors off, or with no reason given,
        // the refusal is silent.
        if (GetDelimitedItem(answer, u"|"_s, 1, u"1"_s) == u"0"_s) {
            const QString reason = GetDelimitedItem(answer, u"|"_s, 2, u"0"_s).trimmed();
            if (showErrors && !reason.isEmpty())
                ShowMsg(reason);
            return false;
        }
    }
    return true;
}

bool TgtKVBPTJKManager::CallPlatform(double funcCode, double patientId)
{
    // Written as a negation so that a NaN is refused along with zero and negative numbers.
    if (!(patientId > 0)) {
        ShowMsg(u"请先获取病人信息"_s);
        return false;
    }
    Reset();
    CallUnifiedPrepayment(funcCode, SpareText1, patientId, Kind, EnabledFlag, SpareText2, OrderNo, 255, ReturnCode, 255,
        ReturnMessage, 255);
    // The call's own result is dropped and success rests on the return code alone. If the platform
    // is off or its library is missing, the code is still empty from Reset, which gives false.
    return ShortTextToString(ReturnCode) == u"00"_s;
}

double TgtKVBPTJKManager::GetTopUpAmount(const QString& orderNo)
{
    const auto query = OpenNewQuery(u"select * from VW_BM_KVBCZRZ where  DDLSH0=:DDLSH0"_sql, {{u"DDLSH0"_s, orderNo}});
    return query->IsEmpty() ? 0.0 : query->FieldByName(u"JFJE00"_s).AsFloat();
}

bool TgtKVBPTJKManager::DownloadBalance(
    bool showSuccess, const QString& text, double patientId, double amount, bool showErrors)
{
    // Set before the eligibility check, because CheckEligibility passes FuncCode to the database
    // function.
    FuncCode = 1002.0;
    if (!CheckEligibility(text, showErrors, patientId, amount))
        return false;
    if (CallPlatform(FuncCode, patientId)) {
        // The amount is looked up only for the success box; with showSuccess off, DownloadedAmount
        // stays at the 0 that Reset gave it.
        if (showSuccess) {
            DownloadedAmount = GetTopUpAmount(ShortTextToString(OrderNo));
            // Fifteen significant digits print 1234567.89 in full, where the default six would
            // give "1.23457e+06".
            ShowMsg(u"澜禾余额下载成功！下载金额："_s + QString::number(DownloadedAmount, 'g', 15));
        }
        return true;
    }
    const QString code = ShortTextToString(ReturnCode);
    // Codes "98" and "11" return false without a box; the caller can still read them from
    // ReturnCode.
    if (code != u"98"_s && code != u"11"_s)
        ShowMsg(
            u"澜禾余额下载失败！接口返回信息：返回码="_s + code + u" 返回说明="_s + ShortTextToString(ReturnMessage));
    return false;
}
