#pragma once
// The doctor certificate service: the pharmacist's login by PIN or QR code, the seal picture and the
// signature of each dispensing. Every step is one scene of the common interface library (HISBridge),
// which stores the service's answers in JK_WZTJK0 under the sid it hands back.

#include <QString>

struct TDoctorCAState
{
    QString DoctorCALoggedIn = QStringLiteral("0"); // "1" while a login is active
    QString DoctorCASealPath = QStringLiteral("\\CA\\QRYSCAQM"); // below the host folder, without ".jpg"
    QString DoctorCAToken; // the login's userToken (at most 255 bytes)

    void Reset() { *this = TDoctorCAState(); }
};
extern TDoctorCAState DoctorCAState;
inline QString& DoctorCALoggedIn = DoctorCAState.DoctorCALoggedIn;
inline QString& DoctorCASealPath = DoctorCAState.DoctorCASealPath;
inline QString& DoctorCAToken = DoctorCAState.DoctorCAToken;

// The request of a scene: the fixed elements, then the scene's own.
QString BuildDoctorCARequest(const QString& sceneCode, const QString& dataId, const QString& extra);
// One scene; true when the library answers 1. message: the record's answer text.
bool CallDoctorCommon(const QString& request, QString& result, QString& message, QString& sid);
QString GetInterfaceAnswerText(const QString& sid);
QString ParseDoctorCAJson(const QString& json, const QString& sceneCode, const QString& key);

// 1 when logged in. Every refusal leaves DoctorCALoggedIn "0".
int LoginDoctorCAWithPin(const QString& userCode, const QString& pin);
bool LoginDoctorCAByQrCode(const QString& userCode);
void DownloadDoctorSeal(const QString& token, const QString& sid);
void SignWithDoctorCA(const QString& dataId, const QString& unused = {});
// The host path of a path below the host folder written with '\' ("\CA\x" -> "<host>/CA/x").
QString HostSubPath(const QString& windowsPath);
