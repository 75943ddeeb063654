/*
 * Sends one patient number to an outside service through the global PushClient, which the manager
 * creates in its constructor and deletes in its destructor, so a push needs a living manager.
 */
#include "uMyYFTSManager.h"

#include "uHisGateway.h"
#include "uLogFile.h"
#include "uOutsideLibrary.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

using namespace Qt::StringLiterals;

TBaseHisGatewayInteface* PushClient = nullptr;

TgtYFTSManager::TgtYFTSManager()
{
    delete PushClient;
    PushClient = new TBaseHisGatewayInteface(u"0"_s, QString());
}

TgtYFTSManager::~TgtYFTSManager()
{
    delete PushClient;
    PushClient = nullptr;
}

int TgtYFTSManager::PushPatientInfo(const QString& zyidList)
{
    PushClient->SetSceneCode(u"YF00_FYH0_0010"_s);
    PushClient->Request.clear();
    AppendTag(PushClient->Request, u"ZYID00"_s, GetDelimitedItem(zyidList, u","_s, 1, u"0"_s));
    bool pushed = false;
    try {
        pushed = PushClient->CallService(PushClient->Request, false);
    } catch (const OutsideLibraryError& e) {
        // A library error takes the same road as a refused push: its message becomes the answer
        // shown below.
        PushClient->AnswerText = e.Message();
    }
    if (pushed)
        return 1;
    ShowErr(u"病人信息推送失败:"_s + PushClient->AnswerText);
    return 0;
}
