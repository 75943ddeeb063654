#include "uNeighbourServices.h"

#include "uHostParams.h"
#include "uTextRules.h"

using namespace Qt::StringLiterals;

TgtICKParam* ICKParam = nullptr;
TgtKVBPTJKManager* CardPayPlatformManager = nullptr;
TgtBYJJKManager* DispensingMachineManager = nullptr;
TgtCAManager* CAManager = nullptr;
TgtXYBJKPTManager* InsurancePlatformManager = nullptr;

void TgtICKParam::LoadCardReaderSettings(const THostContext* context)
{
    ++loadCount_;
    settings_.clear();
    if (!context || !context->Settings)
        return;
    static const QStringList sections{u"ICK"_s, u"YBJK"_s, u"TLJK"_s, u"NHJK"_s};
    for (int32_t i = 0; i < context->SettingCount; ++i) {
        const THostSettingItem& item = context->Settings[i];
        const QString section = UpperCaseAscii(HostText(item.Section));
        if (!sections.contains(section))
            continue;
        const QString key = section + u'/' + UpperCaseAscii(HostText(item.Key));
        if (!settings_.contains(key))
            settings_.insert(key, HostText(item.Value));
    }
}

QString TgtICKParam::Setting(const QString& section, const QString& key) const
{
    return settings_.value(UpperCaseAscii(section) + u'/' + UpperCaseAscii(key));
}
