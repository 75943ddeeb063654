#pragma once
// Pushes a patient's information to an outside system through the general service library.

#include <QString>

class TBaseHisGatewayInteface;

class TgtYFTSManager
{
public:
    TgtYFTSManager();
    ~TgtYFTSManager();
    TgtYFTSManager(const TgtYFTSManager&) = delete;
    TgtYFTSManager& operator=(const TgtYFTSManager&) = delete;

    // The first ','-piece of the list as ZYID00 under scene "YF00_FYH0_0010": 1 on success; otherwise
    // "病人信息推送失败:" + the answer and 0.
    int PushPatientInfo(const QString& zyidList);
};

// The push's service client, owned by the push manager.
extern TBaseHisGatewayInteface* PushClient;
