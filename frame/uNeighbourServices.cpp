#include "uNeighbourServices.h"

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
        const QString section = UpperCaseAscii(QString::fromUtf8(item.Section ? item.Section : ""));
        if (!sections.contains(section))
            continue;
        const QString key = section + u'/' + UpperCaseAscii(QString::fromUtf8(item.Key ? item.Key : ""));
        if (!settings_.contains(key))
            settings_.insert(key, QString::fromUtf8(item.Value ? item.Value : ""));
    }
}

QString TgtICKParam::Setting(const QString& section, const QString& key) const
{
    return settings_.value(UpperCaseAscii(section) + u'/' + UpperCaseAscii(key));
}
