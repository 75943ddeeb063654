/*
 * Passes card reads from the forms to the shared reader object ICKParam and answers that no card
 * was read while that pointer is null. ReadPatientCardNo works on the reader's own fields for the
 * last card and lets no exception out. At library load the staff card reader is also handed to the
 * frame.
 */
#include "uCardReading.h"

#include "uICKManager.h"
#include "uModuleHooks.h"
#include "ufrmMessage.h"

using namespace Qt::StringLiterals;

bool ReadSwipedCard(const QString& mode, const QString& kind, QWidget* edit, QChar& key)
{
    return ICKParam ? ICKParam->ReadMagneticCard(mode, kind, edit, key) : false;
}

bool ReadICCardInfo(const QString& kind, QString& cardNo, int& staffNo, QString& patientId, QString& cardFaceNo,
    bool allowOldCard, const QString& extra)
{
    return ICKParam ? ICKParam->ReadICCard(kind, cardNo, staffNo, patientId, cardFaceNo, allowOldCard, extra) : false;
}

namespace {

// The identity check of the frame reads staff cards here (a card of kind "0").
const bool staffCardReaderSet = [] {
    SetStaffCardReader([](int& staffNo) {
        QString cardNo, patientId, cardFaceNo;
        return ReadICCardInfo(u"0"_s, cardNo, staffNo, patientId, cardFaceNo, false, {});
    });
    return true;
}();

} // namespace

QString ReadPatientCardNo(const QString& kind, int flag, const QString& extra)
{
    QString result;
    if (!ICKParam)
        return result;
    try {
        TgtICKParam& reader = *ICKParam;
        reader.LastCardNo.clear();
        reader.LastCardFaceNo.clear();
        int state = -1;
        // Just the low byte of flag decides whether old cards are accepted: 1 allows them, 256
        // does not, because 256 & 0xFF is 0.
        const bool read = reader.ReadCardAccount(kind, reader.LastCardNo, extra, false, (flag & 0xFF) != 0, state,
            reader.LastCardFaceNo, reader.LastPatientId, reader.LastStaffNo);
        if (!read) {
            if (reader.ErrorDisplayMode == u"1"_s)
                ShowMsg(u"读卡操作失败,请稍候再试!"_s);
        } else if (!reader.LastCardNo.trimmed().isEmpty()) {
            result = reader.LastCardNo;
            // A number is handed out for state 1 alone. For any other state it is emptied first
            // and the user is told why.
            if (state != 1) {
                result.clear();
                ShowCardStateMessage(state);
            }
        } else if (AskYesNo(u"系统读卡操作失败,是否要改变端口的状态后再重新读卡?"_s, 3) == MsgResult::Yes) {
            // This flips the mode for a later read. The card is not read again here, so the result
            // stays empty.
            reader.ComIn = reader.ComIn == u"0"_s ? u"1"_s : u"0"_s;
        }
    } catch (...) {
        // The forms go on without a card.
    }
    return result;
}
