#pragma once
// Prepaid card payment (HisQrnYkt: balance, payment, refund) and the city card's unified prepayment
// platform (HisQrnPayPublic) with its manager TgtKVBPTJKManager. Both libraries are loaded for each
// call and freed after it.

#include "YfOutside.h"
#include "uNeighbourServices.h"

#include <QString>

// The answer of one prepaid call: the forms' road below returns it with the call.
struct pTransinf
{
    double Balance = 0; // available prepaid balance
    double SecondAmount = 0; // the card's second amount: the refund marker of the returns
    YfShortText AnswerA {}; // detail text of an answer
    YfShortText AnswerB {}; // message text of an answer
    int Result = 0; // 0 = success
    YfShortText AnswerC {}; // first answer of payment and refund ("x,y,<new balance>,<payment number>")
};
// A length-prefixed answer as text.
QString ShortTextToString(const YfShortText text);

// 0 success; -1 when the library was not called ("未找到HisQrnYkt.dll..." shown). A library that
// cannot be loaded or lacks the export throws OutsideLibraryError. Payment and refund send "commit" on 0.
int QueryPrepaidCardBalance(const QString& key, double patientId, double& balance, double& secondAmount,
    YfShortText answerA, int sizeA, YfShortText answerB, int sizeB);
int PayByPrepaidCard(const QString& key, double patientId, double amount, const QString& text, YfShortText answerC,
    int sizeC, YfShortText answerA, int sizeA, YfShortText answerB, int sizeB);
int RefundToPrepaidCard(const QString& key, double patientId, double amount, const QString& accountId,
    YfShortText answerC, int sizeC, YfShortText answerA, int sizeA, YfShortText answerB, int sizeB);

// The forms' road: each call answers its own record (Result 0 success, -1 not called).
// The balance query: on 0 Balance and SecondAmount hold the card's amounts.
pTransinf QueryPrepaidCard(double patientId);
// The card's balance, 0 when the query did not answer 0.
double PrepaidCardBalance(double patientId);
// Pays the amount still due, rounded to two decimals; a refusal shows answer B with answer A as its
// detail. Answer C of a payment made holds the new balance.
pTransinf PayDueFromPrepaidCard(double patientId, double amount);
// Refunds a card payment to the one-card account; a refusal is shown the same way.
pTransinf RefundPrepaidCardPayment(double patientId, double amount, const QString& accountId);
// The card's own number of the payment or refund made, from answer C; "" when it answered none.
QString PrepaidPaymentNumber(const pTransinf& answer);

// The platform's call; -1 without calling when the platform is off for the kind (dictionary
// "澄岭预交金统一平台" Open_MZ / Open_ZY other than "Y" and "M") or the library is missing.
int CallUnifiedPrepayment(double funcCode, const QString& text, double patientId, const QString& kind,
    const QString& flag, const QString& text2, YfShortText out1, int size1, YfShortText out2, int size2,
    YfShortText out3, int size3);

// The workstation's terminal code sent to the prepaid library: host setting OTHER/YKTZDBM, nine digits.
QString PrepaidTerminalCode();

class TgtKVBPTJKManager : public TNeighbourService
{
public:
    explicit TgtKVBPTJKManager(const QString& kind);

    bool DownloadBalance(bool showSuccess, const QString& text, double patientId, double amount, bool showErrors);
    bool CallPlatform(double funcCode, double patientId);
    bool CheckEligibility(const QString& text, bool showErrors, double patientId, double amount);
    double GetTopUpAmount(const QString& orderNo);
    void Reset();

    double FuncCode = 1002.0;
    QString EnabledFlag = QStringLiteral("Y");
    QString SpareText1, SpareText2;
    YfShortText OrderNo {}, ReturnCode {}, ReturnMessage {};
    double DownloadedAmount = 0;
};

// The frame's platform manager as the platform class (nullptr when none was made).
TgtKVBPTJKManager* FrameCardPayPlatformManager();
