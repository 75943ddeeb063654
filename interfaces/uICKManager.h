#pragma once
// The module's one card reader: the workstation's reader settings, magnetic swipes, IC and insurance
// cards in up to four readers, insurance reader programs that answer through files, the electronic
// health card, the card's account in IC_YHXX00 and the last card read. Forms reach it only through the
// wrappers of uCardReading.h.

#include "DLL_YF_QPNV.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

class QWidget;
class TOutsideLibrary;

// The health-card answer of the last read, for the forms.
extern QString HealthCardOrderNo;
extern QString ScanVisitTypeCode;

class TgtICKParam
{
public:
    TgtICKParam();
    virtual ~TgtICKParam();

    // Sections ICK, YBJK, TLJK, NHJK (and OTHER/YNDKWJML) of the host settings, then ApplyReaderConfig.
    void LoadCardReaderSettings(const THostContext* context);
    // A loaded setting as the host gave it, "" when absent.
    QString Setting(const QString& section, const QString& key) const;
    int LoadCount() const { return loadCount_; }

    // Called from an edit's key press (key '\r' is Enter). Mode is the required card state ("2" a
    // patient swipe of at least 8 characters, "9" a hospital card number only); OutputKind "0" puts the
    // card-face number into the edit, "1" the card number, anything else the patient's case number.
    bool ReadMagneticCard(const QString& mode, const QString& outputKind, QWidget* edit, QChar& key);
    // Kind "1" a patient card, "0" a staff card. True only for a valid card (state 1).
    bool ReadICCard(const QString& kind, QString& cardNo, int& staffNo, QString& patientId, QString& cardFaceNo,
        bool allowOldCard, const QString& paramText);
    bool ReadCardAccount(const QString& kind, QString& cardNo, const QString& paramText, bool noHealthCard,
        bool allowOldCard, int& state, QString& cardFaceNo, QString& patientId, int& staffNo);
    // The physical readers, then the electronic health card. Kind "0" staff, "1" any patient card,
    // "2" insurance cards only, "3" hospital cards only.
    bool ReadCard(const QString& kind, QString& kindRead, const QString& paramText, bool noHealthCard, bool quiet,
        const QString& flag);
    // Raises "读卡发生错误:<model>:<kind>:<code>" when every reader failed.
    bool ReadPhysicalICCard(const QString& kind, QString& kindRead);
    // Request "0" control, "1" reset, "2" card number, "3" card and identity number.
    bool ReadInsuranceCardByFiles(const QString& request, QString& number, QString& second);
    bool DetectReaderPrograms(const QString& windowClass);
    bool SelectScanVisitType(QString& code);
    void ClearLastCard();

    // Settings.
    QString ComText, ModelText, StaffKinds, StaffKinds2, PatientKindText, InsuranceKindText, Yb96;
    QString ComIn, AutoC, AutoO, ErrorDisplayMode, LoginCard;
    QString ExchangeFolder, ReaderProgram, ReaderProgramComIn;
    QString SecondFolder, SecondProgram, SecondComIn, ThirdFolder, CardFileFolder;

    // Reader configuration.
    int Ports[4] = {1, 1, 1, 1};
    int ReaderCount = 0;
    QString Models[4];
    QStringList KindLists[4];
    QString RawKindPieces[4];
    int CurrentReader = 0;
    int CurrentPort = 1;
    QString CurrentModel;
    QStringList KindSlots;

    QString InsuranceProgramRunning = QStringLiteral("N");
    QString SecondProgramRunning = QStringLiteral("N");

    // The last card read.
    QString CardNo, InternalNo, CardFaceNo, PatientId, CaseNo;
    QString KindRead, KindPrefix, KindCategory;
    QDateTime SwipeStart;
    quint64 SwipeStartKeyTime = 0; // the window system's time of that key, 0 when it gave none
    QString LastCardNo, LastPatientId, LastCardFaceNo;
    int LastStaffNo = 0;
    QString HealthOrderNo, VisitKind = QStringLiteral("01"), IdCode, EcToken, IdNo, IdType, UserName, Region,
                           VisitTypeCode;
    QString ErrorText;

private:
    void ApplyReaderConfig();
    void ClearResults();
    void ShowOrLog(const QString& msg) const;
    bool RegisterOldCard(const QString& chipType, const QString& okText, const QString& failText, QString& cardNo,
        QString& cardFaceNo, int& state);
    bool ReadHealthCard(const QString& paramText, const QString& flag, bool quiet);
    bool CheckHospitalCard();
    QString ReadReplyLine(const QStringList& lines, int index) const;
    bool LoadReply(const QString& folder, QStringList& lines) const;
    TOutsideLibrary& ReaderLibrary();
    QString HealthCardSwitch();
    QString QrReadMode();

    QHash<QString, QString> settings_;
    int loadCount_ = 0;
    std::unique_ptr<TOutsideLibrary> readerLibrary_;
    QString openMz_, qrMode_;
    QByteArray buffer1_, buffer2_;
};

extern TgtICKParam* ICKParam;

// Warning box for a card state: 0 blank, 1 valid, 2 suspended, 3 voided, 4 invalid.
void ShowCardStateMessage(int state);
