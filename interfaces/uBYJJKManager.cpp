/*
 * Loads the dispensing-machine settings from a dictionary and sends tagged events for one kind of
 * service, outpatient or inpatient, to the gateway library. Each send method loads the settings on
 * first use, builds its request text and hands it to SendEvent, which makes the call and turns a
 * library exception into a negative result. AnswerBuffer, AnswerList and LastAnswer are shared by
 * the events and hold just the latest answer. LoadSettings must have run before SendEvent, because
 * it sizes the buffer.
 */
#include "uBYJJKManager.h"

#include "uDLLDM.h"
#include "uHisGateway.h"
#include "uLogFile.h"
#include "uModuleGlobals.h"
#include "uOutsideLibrary.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

using namespace Qt::StringLiterals;

namespace {

const QString kLogFolder = u"BYJJK\\"_s;

// The comma expression registers the factory while static objects are initialised; the constant
// exists so that there is something to initialise.
const bool machineFactoryRegistered
    = (SetNeighbourServiceFactory(u"TgtBYJJKManager"_s, [](const QString& kind) { return new TgtBYJJKManager(kind); }),
        true);

} // namespace

TgtBYJJKManager* FrameMachineManager()
{
    return dynamic_cast<TgtBYJJKManager*>(DispensingMachineManager);
}

TgtBYJJKManager::TgtBYJJKManager(const QString& kind)
    : TNeighbourService(kind)
    , qry(std::make_unique<Query>(Sql(), HisDatabase()))
{ }

TgtBYJJKManager::~TgtBYJJKManager() = default;

void TgtBYJJKManager::LoadSettings()
{
    // Defaults are set before the query, so a code without a row keeps its default and a reload
    // carries nothing over from the previous load.
    DSFBYJK_MZ = DSFBYJK_ZY = virtual_open = Log_open = u"0"_s;
    DSBBYJK_FPSFZHDY = DSBBYJK_SFXSCWXX = DSFBYJK_SFAYFTS = u"0"_s;
    DSFBYJK_TFGZTS_MZ = DSFBYJK_JKFHCLFS = DSFBYJK_TFGZTSFS = u"1"_s;
    DSFBYJK_YFBMBH.clear();
    DSFBYJK_CJBM00.clear();
    DSFBYJK_ZYBYTJ.clear();
    recvTimeout.clear();
    sendTimeout.clear();
    connTimeout.clear();
    BufferSize = 1024000;

    OpenQuerySQL(qry.get(), u"select * from BM_TYZD00 where ZDMC00='取药队列字典' "_sql);
    const QList<std::pair<QString, QString*>> fields {{u"DSFBYJK_MZ"_s, &DSFBYJK_MZ}, {u"DSFBYJK_ZY"_s, &DSFBYJK_ZY},
        {u"virtual_open"_s, &virtual_open}, {u"Log_open"_s, &Log_open}, {u"DSFBYJK_YFBMBH"_s, &DSFBYJK_YFBMBH},
        {u"DSFBYJK_CJBM00"_s, &DSFBYJK_CJBM00}, {u"DSBBYJK_FPSFZHDY"_s, &DSBBYJK_FPSFZHDY},
        {u"DSBBYJK_SFXSCWXX"_s, &DSBBYJK_SFXSCWXX}, {u"DSFBYJK_TFGZTS_MZ"_s, &DSFBYJK_TFGZTS_MZ},
        {u"DSFBYJK_SFAYFTS"_s, &DSFBYJK_SFAYFTS}, {u"DSFBYJK_JKFHCLFS"_s, &DSFBYJK_JKFHCLFS},
        {u"DSFBYJK_TFGZTSFS"_s, &DSFBYJK_TFGZTSFS}, {u"DSFBYJK_ZYBYTJ"_s, &DSFBYJK_ZYBYTJ},
        {u"recvTimeout"_s, &recvTimeout}, {u"sendTimeout"_s, &sendTimeout}, {u"connTimeout"_s, &connTimeout}};
    for (qry->First(); !qry->Eof(); qry->Next()) {
        const QString code = qry->FieldByName(u"BH0000"_s).AsString().trimmed();
        const QString value = qry->FieldByName(u"MC0000"_s).AsString().trimmed();
        if (code.compare(u"OutParaSpace"_s, Qt::CaseInsensitive) == 0) {
            // A text such as "2048" replaces the default size, while "abc", "0" or "-5" leaves it
            // at 1024000.
            bool ok = false;
            const int size = value.toInt(&ok);
            if (ok && size > 0)
                BufferSize = size;
            continue;
        }
        // A repeated code overwrites the earlier value, so the last row wins.
        for (const auto& [name, target] : fields) {
            if (code.compare(name, Qt::CaseInsensitive) == 0)
                *target = value;
        }
    }
    qry->Close();
    // Decided after the loop because EventsOn reads the switches just loaded; it overrides any
    // OutParaSpace row.
    if (!EventsOn())
        BufferSize = 0;
    // The extra byte keeps the vector non-empty: a BufferSize of 0 still gives data() one zero
    // byte to point at.
    AnswerBuffer.assign(size_t(BufferSize) + 1, 0);
    AnswerList.clear();
    SettingsLoaded = true;
}

// Loads nothing itself: before LoadSettings both switches are empty texts and the answer is false.
bool TgtBYJJKManager::EventsOn() const
{
    return (Kind == u"0"_s && DSFBYJK_MZ == u"1"_s) || (Kind == u"1"_s && DSFBYJK_ZY == u"1"_s);
}

// Reads the inpatient switch whatever Kind this object has, unlike EventsOn.
bool TgtBYJJKManager::IsInpatientEnabled()
{
    if (!SettingsLoaded)
        LoadSettings();
    return DSFBYJK_ZY == u"1"_s;
}

int TgtBYJJKManager::SendOutpatientDispenseEvent(const QString& prescriptionNo, bool showErrors)
{
    // Loaded first, since the request takes DSFBYJK_CJBM00 from the settings and SendEvent needs
    // the sized buffer.
    if (!SettingsLoaded)
        LoadSettings();
    EventCode = u"YF00_MZFY_0001"_s;
    QString request;
    AppendTag(request, u"eventid"_s, EventCode);
    AppendTag(request, u"CJBM00"_s, DSFBYJK_CJBM00);
    AppendTag(request, u"JKCJBM"_s, u"01"_s);
    AppendTag(request, u"CFLSH0"_s, prescriptionNo);
    AppendTag(request, u"CZYXM0"_s, CurOperatorName);
    AppendTag(request, u"CZY000"_s, QString::number(CurOperatorNo));
    AppendTag(request, u"YFBMBH"_s, QString::number(PharmacyDeptNo));
    return SendEvent(request, showErrors);
}

int TgtBYJJKManager::SendWardPackingEvent(const QString& documentNo, bool showErrors)
{
    if (!SettingsLoaded)
        LoadSettings();
    EventCode = u"YF00_BQBY_0001"_s;
    QString request;
    AppendTag(request, u"eventid"_s, EventCode);
    AppendTag(request, u"CJBM00"_s, DSFBYJK_CJBM00);
    AppendTag(request, u"CKDH00"_s, documentNo);
    AppendTag(request, u"CZYXM0"_s, CurOperatorName);
    AppendTag(request, u"CZY000"_s, QString::number(CurOperatorNo));
    AppendTag(request, u"CZYXM0"_s, CurOperatorName);
    AppendTag(request, u"recvTimeout"_s, recvTimeout);
    AppendTag(request, u"sendTimeout"_s, sendTimeout);
    AppendTag(request, u"connTimeout"_s, connTimeout);
    return SendEvent(request, showErrors);
}

int TgtBYJJKManager::SendEvent(const QString& request, bool showErrors)
{
    AnswerList.clear();
    LastAnswer.clear();
    // A kind whose events are off calls too, with no room for an answer (size 0): the machine's side decides.
    std::fill(AnswerBuffer.begin(), AnswerBuffer.end(), 0);
    QString error;
    int result = -1;
    try {
        result = RequestHisGateway(request, AnswerBuffer.data(), BufferSize, error, AnswerList, kLogFolder, true);
    } catch (const OutsideLibraryError& e) {
        // A missing export: the machine never stops the dispensing.
        error = u"执行HisGateway.dll异常,原因:"_s + e.Message();
        WriteLogEx(kLogFolder, error);
        result = -1;
    }
    LastAnswer = AnswerList.join(QString());
    // With showErrors false, the setting "1" still brings up the box; a result of 0 or more shows
    // nothing.
    if (result < 0 && (showErrors || DSBBYJK_SFXSCWXX == u"1"_s))
        ShowMsgDetail(error, error);
    return result;
}
