#pragma once
// The dispensing and packing machines: the settings of the dictionary "取药队列字典" and the events the
// module sends them through the general service library. Kind "0" outpatient, "1" inpatient (the
// frame's DispensingMachineManager).

#include "uNeighbourServices.h"

#include <QStringList>
#include <memory>
#include <vector>

class Query;

class TgtBYJJKManager : public TNeighbourService
{
public:
    explicit TgtBYJJKManager(const QString& kind);
    ~TgtBYJJKManager() override;

    void LoadSettings();
    bool IsInpatientEnabled();
    // Below 0 is an error; shown when showErrors or DSBBYJK_SFXSCWXX is "1". A kind whose events are off
    // sends with an answer buffer of size 0. Every request and answer is logged.
    int SendOutpatientDispenseEvent(const QString& prescriptionNo, bool showErrors);
    int SendWardPackingEvent(const QString& documentNo, bool showErrors);
    // Whether this kind's events are on (DSFBYJK_MZ for "0", DSFBYJK_ZY for "1").
    bool EventsOn() const;

    bool SettingsLoaded = false;
    QStringList AnswerList;
    std::vector<char> AnswerBuffer;
    int BufferSize = 1024000;
    QString EventCode;
    std::unique_ptr<Query> qry;
    QString LastAnswer;

    QString DSFBYJK_MZ, DSFBYJK_ZY, virtual_open, Log_open, DSFBYJK_YFBMBH, DSFBYJK_CJBM00;
    QString DSBBYJK_FPSFZHDY, DSBBYJK_SFXSCWXX, DSFBYJK_TFGZTS_MZ, DSFBYJK_SFAYFTS, DSFBYJK_JKFHCLFS;
    QString DSFBYJK_TFGZTSFS, DSFBYJK_ZYBYTJ, recvTimeout, sendTimeout, connTimeout;

private:
    int SendEvent(const QString& request, bool showErrors);
};

// The frame's machine manager as the machine class (nullptr when none was made).
TgtBYJJKManager* FrameMachineManager();
