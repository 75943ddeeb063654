#pragma once
// Signing dispensed prescriptions through a certificate-authority service: QR login with the CA's mobile
// app, automatic-signing grants, signing and the signature pictures. Every exchange goes through the
// general service client by scene code; the answers carry JSON in the tag "payload". Vendors "YWX" and
// "YYQ" are served. The manager is one module-wide object (CAManager of the frame): forms ask for it with
// TheCAManager() and free it only with FreeCAManager(), which empties the global with it.

#include "uNeighbourServices.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>

class Query;
class TBaseHisGatewayInteface;

struct CaUserInfo
{
    QString P7AuthSignData;
    QString OpenId;
    QString UserIdType;
    QString UserIdCardNo;
    QString UserType;
    QString UserName;
    QString Spare;
    int GrantStep = 0; // 2 = automatic signing granted
    QString StaffNo;
    QString StaffCardNo;
};

// The logins of this library's life.
struct TCALoginState
{
    QList<CaUserInfo> CAUserList;
    QString CAQrUserName;
    QString CAQrUserIdCardNo;
    QString CAGrantStep;
    bool CAQrLoggedIn = false;

    void Reset() { *this = TCALoginState(); }
};
extern TCALoginState CALoginState;
inline QList<CaUserInfo>& CAUserList = CALoginState.CAUserList;
inline QString& CAQrUserName = CALoginState.CAQrUserName;
inline QString& CAQrUserIdCardNo = CALoginState.CAQrUserIdCardNo;
inline QString& CAGrantStep = CALoginState.CAGrantStep;
inline bool& CAQrLoggedIn = CALoginState.CAQrLoggedIn;

// The manager's service client, made again by every construction of the manager.
extern TBaseHisGatewayInteface* HisGatewayClient;

// A file name part made from a staff number or a user code: no separators, no "..", not empty.
bool IsPlainFileStem(const QString& stem);

class TgtCAManager : public TNeighbourService
{
public:
    TgtCAManager();
    ~TgtCAManager() override;

    void LoadCAConfig();
    QString GetScenarioUrl(const QString& no);

    bool RequestLoginQrCode();
    bool PollLoginToken();
    bool RequestSign(int index);
    bool HashSignData(const QString& cflsh0, const QString& flag);
    bool QuitAutoSign();
    bool GetGrantResult();
    bool GetGrantResultByOpenId(int index);
    bool GetSignPicture();
    int SignData(const QString& cflsh0, const QString& flag);
    int SignPrescription(const QString& cflsh0, const QString& flag);
    int SignForDispenser(const QString& cflsh0, const QString& flag);
    int SignForStaff(const QString& cflsh0, const QString& flag, const QString& staffNo);
    bool CheckSignerLoggedIn(const QString& staffNo);
    bool LoginByQrCode(const QString& staffNo);
    bool ShowQrLoginWindow();
    bool FindLoggedInUser(const QString& openId);
    bool SaveSignatureImage(const QString& data, const QString& pathWithoutExt);
    void SaveSealToStaff(const QString& staffNo);
    void BindCertificateUser(const QString& staffNo);

    std::unique_ptr<Query> qry;
    QString ClientId;
    QString PictureData;
    QString RequestId;
    int QrValidity = 0;
    QString HashValue;
    QString CA_SFYXDR, CA_SFYXFY;
    QString QrCode;
    QString ClientSecret;
    int CurrentUser = -1;
    QString VendorCode;
    bool RequestSignEvent = true;

private:
    // One scene: URL000 with the scenario's address (+ urlSuffix), DATA00 when data is not null, SECRET and
    // APPID0 when withKeys. On success data holds the answer's payload data. A failure with failText shows it.
    bool CallScene(const QString& scene, const QString& no, const QString& urlSuffix, const QString& data,
        bool withKeys, const QString& failText, QJsonObject* answerData = nullptr);
    void RecordSignature(const QString& data, const QString& answer);
};

// The module's one manager, made on first use.
TgtCAManager* TheCAManager();
// Frees the module's manager and empties the global, so the next use makes a new one.
void FreeCAManager();
