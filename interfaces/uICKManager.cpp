/*
 * Reads magnetic, chip, insurance and virtual health cards and matches them with the card accounts
 * in the database. ReadCardAccount calls ReadCard, which tries the physical readers first and may
 * go on to the virtual card, and then looks the found number up in IC_YHXX00. Physical cards are
 * read through a reader library or by request and reply files exchanged with an insurance program,
 * and ComIn decides between the two. The numbers pass between these steps in the members CardNo
 * and InternalNo, so one object serves one read at a time.
 */
#include "uICKManager.h"

#include "GbkText.h"
#include "ICK_IO.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uModuleHooks.h"
#include "uOutsideLibrary.h"
#include "uPubFunction.h"
#include "uReaderWait.h"
#include "uVirtualCardManager.h"
#include "ufrmMessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSaveFile>

using namespace Qt::StringLiterals;

QString HealthCardOrderNo;
QString ScanVisitTypeCode;
TgtICKParam* ICKParam = nullptr;

namespace {

const QString kEnd = u"END"_s;
// The read buffers are filled with these zeros before each attempt. A reader that reports success
// but writes nothing leaves them in place, and BlankBuffer then recognises that no card was there.
const QString kZeroRun = QString(140, u'0');

// The first card of a workstation's old regional insurance-card system and the card system's code are
// site values: host settings ICK/JKQZ1..3 and ICK/SFDMMR, these when unset.
const QString kDefaultIcSfdm = u"3500000001"_s;
const QStringList kDefaultOldPrefixes {u"3501001"_s, u"3501002"_s, u"350100003"_s};

// The card reader lives as long as the library; its settings are read again on every call.
struct CardReaderLifetime
{
    CardReaderLifetime()
    {
        if (!ICKParam)
            ICKParam = new TgtICKParam;
        SetCardReaderSettingsLoader([](const THostContext* context) {
            if (ICKParam)
                ICKParam->LoadCardReaderSettings(context);
        });
    }
    ~CardReaderLifetime()
    {
        // The loader is taken back before the object goes, so no later settings call reaches a
        // deleted reader. The pointer is emptied for the callers that test it.
        SetCardReaderSettingsLoader(nullptr);
        delete ICKParam;
        ICKParam = nullptr;
    }
};
// This has to stay below the strings defined above. The reader's constructor uses kEnd and
// kZeroRun and empties the two global health-card texts, and objects of one file are built in the
// order of their definition.
CardReaderLifetime cardReaderLifetime;

// Pieces of text each ended by ';' (a last piece without one is not a piece), at most four.
QStringList SemicolonPieces(const QString& text)
{
    // "3;4;" gives two pieces, "3;4" gives one and "3" gives none. Since the number of ports sets
    // the number of readers, a port setting without a semicolon means no reader at all.
    QStringList pieces;
    QString piece;
    for (QChar c : text) {
        if (c == u';') {
            pieces << piece;
            piece.clear();
            if (pieces.size() == 4)
                break;
        } else {
            piece += c;
        }
    }
    return pieces;
}

bool AllOf(const QString& text, QChar c)
{
    for (QChar x : text) {
        if (x != c)
            return false;
    }
    // An empty text is not a run of c, so a missing part does not pass as blank.
    return !text.isEmpty();
}

// A direct read without a card: "9D01…" with characters 15-24 all "0", or 15 "F" or "0" at the start
// (short buffers) or in characters 15-29 (long ones).
bool BlankBuffer(const QString& buffer)
{
    if (buffer.startsWith(u"9D01"_s) && buffer.size() >= 24 && AllOf(buffer.mid(14, 10), u'0'))
        return true;
    // Buffers of up to 30 characters are judged by their first 15, longer ones by characters 15 to
    // 29. A buffer with fewer than 15 characters is not called blank, whatever it holds.
    const QString part = buffer.size() < 31 ? buffer.left(15) : buffer.mid(14, 15);
    return part.size() == 15 && (AllOf(part, u'F') || AllOf(part, u'0'));
}

// Position (from 0) of the first character that is not a digit, an upper-case letter or '@'; -1 if none.
int IllegalCharacterAt(const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool ok = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'@';
        if (!ok)
            return i;
    }
    return -1;
}

QString FileName(const QString& program)
{
    QString name = program.trimmed();
    // Program settings may hold Windows paths, and QFileInfo on Linux splits at "/" alone.
    // "C:\\YB\\reader.exe" becomes "reader.exe" by this.
    name.replace(u'\\', u'/');
    return QFileInfo(name).fileName();
}

// Whether a process of this file name runs: its program's name, or its first argument's, compared
// without case; a name ending ".exe" also matches the program without it.
bool ProcessRuns(const QString& program)
{
    QString wanted = FileName(program).toLower();
    // A program setting that is empty or "0" names no program, so no process is searched for.
    if (wanted.isEmpty() || wanted == u"0"_s)
        return false;
    QString bare = wanted.endsWith(u".exe"_s) ? wanted.chopped(4) : wanted;
    const QStringList pids = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        if (pid.isEmpty() || !pid.at(0).isDigit())
            continue;
        QStringList names;
        // The link may be unreadable for another user's process and then gives an empty name,
        // which the comparison skips. The first argument is a second chance, also for a program
        // started through a loader, where the link names the loader.
        names << QFileInfo(QFile::symLinkTarget(u"/proc/"_s + pid + u"/exe"_s)).fileName();
        QFile cmdline(u"/proc/"_s + pid + u"/cmdline"_s);
        if (cmdline.open(QIODevice::ReadOnly))
            names << FileName(QString::fromLocal8Bit(cmdline.readAll().split('\0').value(0)));
        for (const QString& name : names) {
            const QString n = name.toLower();
            if (!n.isEmpty() && (n == wanted || n == bare))
                return true;
        }
    }
    return false;
}

// Lines ended by CR LF, in GBK as the outside programs read them.
// The file appears whole or not at all: the reader program watches the folder and would otherwise take a request
// still being written.
bool WriteLines(const QString& path, const QStringList& lines)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = ToGbk(lines.join(u"\r\n"_s) + u"\r\n"_s);
    // Commit is reached just after a complete write. After a short one the QSaveFile is dropped
    // without it, and the folder shows no new file.
    return file.write(bytes) == bytes.size() && file.commit();
}

QString Folder(const QString& folder)
{
    QString f = folder;
    f.replace(u'\\', u'/');
    // An empty folder stays empty instead of becoming "/", so that file names put behind it do not
    // point to the root.
    if (!f.isEmpty() && !f.endsWith(u'/'))
        f += u'/';
    return f;
}

} // namespace

TgtICKParam::TgtICKParam()
{
    for (int i = 0; i < 10; ++i)
        KindSlots << kEnd;
    buffer1_ = kZeroRun.toLatin1();
    buffer2_ = kZeroRun.toLatin1();
    ClearLastCard();
}

TgtICKParam::~TgtICKParam() = default;

QString TgtICKParam::Setting(const QString& section, const QString& key) const
{
    // Keys are stored in upper case, so any spelling finds them. An unset key gives an empty text,
    // which callers take as the sign to use their default.
    return settings_.value(section.toUpper() + u'/' + key.toUpper());
}

// Builds the whole configuration anew: settings no longer in the context disappear, and changes
// made to ComIn or the models during a read are undone. With a null context the flags read "0",
// which has no semicolon and so leaves no reader.
void TgtICKParam::LoadCardReaderSettings(const THostContext* context)
{
    ++loadCount_;
    settings_.clear();
    if (context && context->Settings) {
        static const QStringList sections {u"ICK"_s, u"YBJK"_s, u"TLJK"_s, u"NHJK"_s};
        for (int32_t i = 0; i < context->SettingCount; ++i) {
            const THostSettingItem& item = context->Settings[i];
            const QString section = HostText(item.Section).toUpper();
            const QString key = HostText(item.Key).toUpper();
            if (!sections.contains(section) && !(section == u"OTHER"_s && key == u"YNDKWJML"_s))
                continue;
            // If a setting comes twice in the context, the first one counts.
            if (!settings_.contains(section + u'/' + key))
                settings_.insert(section + u'/' + key, HostText(item.Value));
        }
    }
    // A missing flag reads as "0", as the workstation's settings reader gives it; a missing folder or
    // program is none.
    auto flag = [this](const char* section, const char* key) {
        const QString k = QString::fromLatin1(section) + u'/' + QString::fromLatin1(key);
        return settings_.contains(k) ? settings_.value(k) : u"0"_s;
    };
    auto text = [this](const char* section, const char* key) {
        return settings_.value(QString::fromLatin1(section) + u'/' + QString::fromLatin1(key));
    };
    ComText = flag("ICK", "COM");
    ModelText = flag("ICK", "ICKJ");
    StaffKinds = flag("ICK", "YGKL");
    StaffKinds2 = text("ICK", "YGKL2");
    PatientKindText = flag("ICK", "BRKL");
    InsuranceKindText = flag("ICK", "YBKL");
    Yb96 = flag("ICK", "YB96");
    ComIn = flag("ICK", "COMIN");
    AutoC = flag("ICK", "AUTOC");
    AutoO = flag("ICK", "AUTOO");
    ErrorDisplayMode = flag("ICK", "CWXSFS");
    LoginCard = flag("ICK", "DLDK");
    ExchangeFolder = text("YBJK", "DIR");
    ReaderProgram = text("YBJK", "YBEXE");
    ReaderProgramComIn = flag("YBJK", "COMIN");
    SecondFolder = text("TLJK", "DIR");
    SecondProgram = text("TLJK", "EXE");
    SecondComIn = flag("TLJK", "COMIN");
    ThirdFolder = text("NHJK", "DIR");
    if (ThirdFolder.isEmpty())
        ThirdFolder = ExchangeFolder;
    CardFileFolder = text("OTHER", "YNDKWJML");
    ApplyReaderConfig();
}

// Spreads the semicolon lists over four reader places and works out which card kinds each reader
// tries. Each kind list built here ends with END, and reading stops at that mark. It relies on the
// text settings being loaded, and it ends by making reader 0 the current one.
void TgtICKParam::ApplyReaderConfig()
{
    const QStringList ports = SemicolonPieces(ComText);
    ReaderCount = int(ports.size());
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // A port that is missing or no number becomes 1: "3;x;" gives two readers with the ports 3
        // and 1.
        const int port = i < ports.size() ? ports[i].trimmed().toInt(&ok) : 1;
        Ports[i] = ok ? port : 1;
        Models[i].clear();
        KindLists[i].clear();
        RawKindPieces[i].clear();
    }
    const QStringList models = SemicolonPieces(ModelText);
    for (int i = 0; i < models.size(); ++i)
        Models[i] = models[i];
    // The unsplit text is kept beside the kind lists because ReadPhysicalICCard compares it as a
    // whole for the model SD-NH-YKT.
    const QStringList raw = SemicolonPieces(PatientKindText);
    for (int i = 0; i < raw.size(); ++i)
        RawKindPieces[i] = raw[i];

    // Kind lists need the database; a workstation without readers has none to build.
    if (ReaderCount > 0) {
        struct Kind
        {
            QString code, category;
        };
        QList<Kind> inUse;
        try {
            auto q = OpenNewQuery(u"select KLDH00, KLLB00 from IC_KLDM00 where SYBZ00 <> '0' "
                                  "and KLDH00 not in ('ALL','YY-ALL','YB-ALL','CK','JMCK') order by SYBZ00"_sql);
            for (q->First(); !q->Eof(); q->Next())
                inUse.append(
                    {q->FieldByName(u"KLDH00"_s).AsString().trimmed(), q->FieldByName(u"KLLB00"_s).AsString()});
        } catch (const SilentAbort&) {
            // The error was shown; the module's call goes on with readers that know no kind.
        }

        QString kinds = PatientKindText;
        // Codes are taken over when a separator follows them, so a plain "SLE4442" needs the
        // semicolon to count. "YB-CPUK,SLE4442;ALL;" gives reader 0 two kinds and reader 1 every
        // kind in use.
        if (!kinds.contains(u';'))
            kinds += u';';
        int reader = 0;
        QString code;
        for (QChar c : kinds) {
            if (c != u',' && c != u';') {
                code += c;
                continue;
            }
            const QString piece = code.trimmed();
            code.clear();
            if (reader < 4 && !piece.isEmpty()) {
                for (const Kind& k : inUse) {
                    // The group codes stand for every kind in use, those of category "0" and those
                    // of category "1". A single code must be in use as well, otherwise it is
                    // dropped. Kinds from a group keep the order of the query, which is the order
                    // in which they are tried.
                    const bool take = piece == u"ALL"_s || (piece == u"YY-ALL"_s && k.category == u"0"_s)
                        || (piece == u"YB-ALL"_s && k.category == u"1"_s) || piece == k.code;
                    if (take)
                        KindLists[reader] << k.code;
                }
            }
            if (c == u';') {
                if (reader < 4)
                    KindLists[reader] << kEnd;
                ++reader;
            }
        }
        // A list of one entry holds just END. The warning comes when neither of the first two
        // readers was given a kind.
        if (KindLists[0].size() <= 1 && KindLists[1].size() <= 1)
            ShowWarning(u"该ICKL卡类型在数据库中不存在"_s);
    }

    CurrentReader = 0;
    CurrentPort = Ports[0];
    // With several readers the first one is driven as MW-CPU, so the reduction to a single kind
    // below reaches reader 0 only where it is the sole reader. ModelText is rewritten to match and
    // keeps the first two models.
    if (ReaderCount > 1 && Models[0] == u"STAR-750"_s) {
        Models[0] = u"MW-CPU"_s;
        ModelText = u"MW-CPU;"_s + Models[1] + u";"_s;
    }
    CurrentModel = Models[0];
    for (int i = 0; i < 4; ++i) {
        if (Models[i] != u"STAR-750"_s)
            continue;
        const QString first = KindLists[i].value(0);
        // A STAR-750 reader tries one kind. Its first listed kind is kept if it is one of these
        // two; anything else, an empty list included, becomes YB-CPUK.
        const QString keep = (first == u"YB-FZYB"_s || first == u"YB-CPUK"_s) ? first : u"YB-CPUK"_s;
        KindLists[i] = QStringList {keep, kEnd};
    }
    KindSlots.clear();
    for (const QString& kind : KindLists[0]) {
        // KindSlots mirrors the kinds of reader 0, cut at ten. END is added when a place is left,
        // so a reader of ten list entries must also stop at the size.
        if (kind == kEnd || KindSlots.size() == 10)
            break;
        KindSlots << kind;
    }
    if (KindSlots.size() < 10)
        KindSlots << kEnd;
}

void TgtICKParam::ClearResults()
{
    CardNo.clear();
    InternalNo.clear();
    PatientId.clear();
    CardFaceNo.clear();
    CaseNo.clear();
}

void TgtICKParam::ClearLastCard()
{
    HealthOrderNo.clear();
    // "01" is the visit kind for cards that bring none of their own. ReadHealthCard falls back to
    // the same value.
    VisitKind = u"01"_s;
    IdCode.clear();
    EcToken.clear();
    IdNo.clear();
    IdType.clear();
    UserName.clear();
    Region.clear();
    // The globals below repeat members for code outside this object, so both are emptied together;
    // otherwise such code could pair a new card with the previous order number.
    VisitTypeCode.clear();
    HealthCardOrderNo.clear();
    ScanVisitTypeCode.clear();
}

void TgtICKParam::ShowOrLog(const QString& msg) const
{
    ShowOrLogMsg(msg, ErrorDisplayMode);
}

TOutsideLibrary& TgtICKParam::ReaderLibrary()
{
    if (!readerLibrary_)
        readerLibrary_ = std::make_unique<TOutsideLibrary>(u"ICK_IO.dll"_s);
    const QString text = TOutsideLibrary::CannotLoadText(u"ICK_IO.dll"_s);
    // Load runs at each use, so a library that cannot be loaded shows as an exception at the place
    // that needs it. The reference stays valid as long as this object lives.
    readerLibrary_->Load(text, text);
    return *readerLibrary_;
}

// Takes one key press of a field. Keys before Enter start the clock and answer false, Enter checks
// the collected text. Mode "0" or "1" is the card state to look for, "2" means "1" but stays
// silent for a text under 8 characters or a missing card kind, and "9" checks the hospital code
// instead of the card table. On success the field shows the face number for output kind "0", the
// card number for "1" and otherwise the case number.
bool TgtICKParam::ReadMagneticCard(const QString& mode, const QString& outputKind, QWidget* edit, QChar& key)
{
    KindRead = u"CK"_s;
    auto* lineEdit = qobject_cast<QLineEdit*>(edit);
    if (!lineEdit) {
        ClearResults();
        return false;
    }
    const QString text = lineEdit->text().trimmed();
    if (key != u'\r') {
        // The clock starts again while the field holds no more than one character, so a text that
        // was deleted and entered anew is timed from its own beginning.
        if (text.size() <= 1) {
            SwipeStart = QDateTime::currentDateTime();
            SwipeStartKeyTime = KeyPressTime();
        }
        ClearResults();
        return false;
    }
    // The pace is that of the key presses, not of their handling: keys typed while the window was busy
    // arrive together and would pass for a swipe.
    qint64 elapsedMs = SwipeStart.isValid() ? SwipeStart.msecsTo(QDateTime::currentDateTime()) : 1000000;
    if (const quint64 now = KeyPressTime(); SwipeStart.isValid() && SwipeStartKeyTime != 0 && now != 0)
        elapsedMs = now >= SwipeStartKeyTime ? qint64(now - SwipeStartKeyTime) : 1000000;
    const QString kind = QueryFirstValue(u"select KLDH00 from IC_KLDM00 where KLDH00 in ('CK','JMCK') limit 1"_sql);
    if (kind.isEmpty() || QueryFirstValueFailed()) {
        ClearResults();
        if (mode != u"2"_s)
            ShowWarning(u"在数据库中不存在磁卡类型，请联系管理员！"_s);
        return false;
    }
    QString state = mode;
    if (mode == u"2"_s) {
        if (text.size() < 8) {
            ClearResults();
            return false;
        }
        state = u"1"_s;
    }
    lineEdit->clear();
    const QString manual = QueryFirstValue(u"select VALUE0 from XT_XTCS00 where NAME00='XT_SGLRKH' limit 1"_sql);
    // Typing by hand is allowed when the parameter is set to something other than "N", and not for
    // cards of kind JMCK.
    const bool manualAllowed = !(manual.isEmpty() || manual == u"N"_s) && kind != u"JMCK"_s;
    // Ten characters within 120 ms pass as a swipe; the same ten in 900 ms need manual entry to be
    // allowed. The field was emptied before this test, so a refused text has to be entered again.
    if (elapsedMs >= 250 && !manualAllowed) {
        ClearResults();
        return false;
    }
    auto checkNumber = ReaderLibrary().Function<TCK_DKH>("CK_DKH");
    QByteArray number(256, '\0');
    const QByteArray kindBytes = kind.toUtf8(), typed = text.toUtf8();
    // The size passed is one less than the buffer, which leaves a closing zero. Only the return
    // value is used: 0 accepts the card, and its number remains the text that was entered.
    if (checkNumber("1", kindBytes.constData(), typed.constData(), number.data(), 255) != 0) {
        ClearResults();
        ShowWarning(u"该卡为非法卡！"_s);
        return false;
    }
    const QString cardNumber = text;
    if (state == u"9"_s) {
        CardNo = cardNumber;
        InternalNo = cardNumber;
        PatientId.clear();
        CardFaceNo.clear();
        CaseNo.clear();
        // Characters 2 to 7 must be this hospital's code: for "A123456789" that is "123456". In
        // this mode no patient or face number is known, so output kind "1" is the one with
        // something to show.
        if (cardNumber.mid(1, 6) != HostText(HostContext ? HostContext->HospitalCode : nullptr)) {
            CardNo.clear();
            InternalNo.clear();
            ShowWarning(u"该卡为非法卡或者不是本院卡！"_s);
            return false;
        }
    } else {
        // The text must be both card number and internal number of the row. A chip card, whose two
        // numbers differ, is not found here.
        auto q = OpenNewQuery(u"select ICKH00,YGBH00,BRID00,KMH000,ZT0000 from IC_YHXX00 "
                              "where ICKH00 = :ICKH00 and ICKNBH = :ICKNBH and ZT0000 = :ZT0000"_sql,
            {{u"ICKH00"_s, cardNumber}, {u"ICKNBH"_s, cardNumber}, {u"ZT0000"_s, state}});
        if (q->IsEmpty()) {
            ClearResults();
            ShowWarning(state == u"0"_s ? u"该卡为非法卡或不是空白卡！"_s : u"该卡为非法卡或不是有效卡！"_s);
            return false;
        }
        CardNo = q->FieldByName(u"ICKH00"_s).AsString().trimmed();
        InternalNo = CardNo;
        PatientId = q->FieldByName(u"BRID00"_s).AsString().trimmed();
        CardFaceNo = q->FieldByName(u"KMH000"_s).AsString().trimmed();
    }
    QString shown;
    if (outputKind == u"0"_s) {
        shown = CardFaceNo;
    } else if (outputKind == u"1"_s) {
        shown = CardNo;
    } else {
        auto q = OpenNewQuery(u"select BRBLH0 from BM_BRXXB0 where BRID00 = :BRID00"_sql, {{u"BRID00"_s, PatientId}});
        if (PatientId.isEmpty() || q->IsEmpty()) {
            ShowWarning(u"该病人不存在！"_s);
            ClearResults();
            return false;
        }
        CaseNo = q->FieldByName(u"BRBLH0"_s).AsString().trimmed();
        shown = CaseNo;
    }
    lineEdit->setText(shown);
    return true;
}

// Narrows ReadCardAccount down to cards in state 1. The output parameters may be filled although
// the answer is false, for instance for a suspended card, so callers have to go by the answer.
bool TgtICKParam::ReadICCard(const QString& kind, QString& cardNo, int& staffNo, QString& patientId,
    QString& cardFaceNo, bool allowOldCard, const QString& paramText)
{
    int state = -1;
    if (!ReadCardAccount(kind, cardNo, paramText, false, allowOldCard, state, cardFaceNo, patientId, staffNo))
        return false;
    if (state != 1) {
        ShowCardStateMessage(state);
        return false;
    }
    KindRead = u"ICK"_s;
    return true;
}

// Reads a card and finds its account. True means that a row exists, whatever its state; the caller
// must look at state itself. A card without an account may be entered as an old one, and that
// answers false as well, because it is not yet a card to work with.
bool TgtICKParam::ReadCardAccount(const QString& kind, QString& cardNo, const QString& paramText, bool noHealthCard,
    bool allowOldCard, int& state, QString& cardFaceNo, QString& patientId, int& staffNo)
{
    QString kindRead;
    try {
        if (!ReadCard(kind, kindRead, paramText, noHealthCard, false, u"N"_s))
            return false;
    } catch (const SilentAbort&) {
        return false;
    } catch (const OutsideLibraryError& e) {
        ShowErrorDetail(e.Message(), e.Detail());
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
    std::unique_ptr<Query> q;
    try {
        q = OpenNewQuery(u"select ICKH00,YGBH00,BRID00,KMH000,ZT0000 from IC_YHXX00 "
                         "where ICKH00 = :ICKH00 and ICKNBH = :ICKNBH"_sql,
            {{u"ICKH00"_s, CardNo}, {u"ICKNBH"_s, InternalNo}});
    } catch (const std::exception&) {
        ShowOrLog(u"读取此IC卡信息时发生异常！"_s);
        return false;
    }
    if (!q->IsEmpty()) {
        cardNo = q->FieldByName(u"ICKH00"_s).AsString().trimmed();
        staffNo = q->FieldByName(u"YGBH00"_s).AsInteger();
        patientId = q->FieldByName(u"BRID00"_s).AsString().trimmed();
        cardFaceNo = q->FieldByName(u"KMH000"_s).AsString().trimmed();
        state = q->FieldByName(u"ZT0000"_s).AsInteger();
        return true;
    }
    const QString card = CardNo.trimmed();
    // Cards whose number begins with "OLD" are entered just in the system with code "4"; elsewhere
    // they go on to the checks below.
    if (card.startsWith(u"OLD"_s) && HostText(HostContext ? HostContext->SystemCode : nullptr) == u"4"_s)
        return RegisterOldCard(u"SLE4442"_s, u"旧卡入库成功！"_s, u"旧卡入库失败！"_s, cardNo, cardFaceNo, state);
    if (allowOldCard) {
        for (int i = 0; i < 3; ++i) {
            const QString key = u"JKQZ"_s + QString::number(i + 1);
            // Each of the three prefixes comes from its own setting or else from the default in
            // the same place. With the defaults, a number starting with 3501002 matches the second
            // one and is entered.
            const QString prefix = Setting(u"ICK"_s, key).isEmpty() ? kDefaultOldPrefixes[i] : Setting(u"ICK"_s, key);
            if (!card.isEmpty() && card.startsWith(prefix))
                return RegisterOldCard(
                    u"SLE4428"_s, u"旧系统卡入库成功！"_s, u"旧系统卡入库失败！"_s, cardNo, cardFaceNo, state);
        }
    }
    ShowOrLog(u"在数据库中不存在此IC卡,请入库登记！"_s);
    return false;
}

// Enters an unknown old card, with its number also serving as internal number and face number.
// Even success answers false: the card is in the database with state 0 and the read that led here
// does not count as a read card.
bool TgtICKParam::RegisterOldCard(const QString& chipType, const QString& okText, const QString& failText,
    QString& cardNo, QString& cardFaceNo, int& state)
{
    const QString card = CardNo.trimmed();
    // The database parameter comes first, then the workstation setting, then the built-in code,
    // which also serves when the query fails.
    QString code = QueryFirstValue(u"select VALUE0 from XT_XTCS00 where NAME00 = 'IC_SFDM'"_sql);
    if (code.isEmpty() || QueryFirstValueFailed())
        code = Setting(u"ICK"_s, u"SFDMMR"_s).isEmpty() ? kDefaultIcSfdm : Setting(u"ICK"_s, u"SFDMMR"_s);
    Transaction tx(HisDatabase());
    try {
        ExecSQLOnNewQuery(u"call SP_IC_ICKRK0(:ICKH00, :ICKNBH, '0', null, :XPLX00, :KMH000, :IC_SFDM, :CZYBH0)"_sql,
            {{u"ICKH00"_s, card}, {u"ICKNBH"_s, card}, {u"XPLX00"_s, chipType}, {u"KMH000"_s, card},
                {u"IC_SFDM"_s, code}, {u"CZYBH0"_s, QString::number(HostContext ? HostContext->OperatorNo : 0)}});
        tx.Commit(u"COMMIT"_sql);
    } catch (const std::exception&) {
        // Undone before the failure is told: the card's rows are not held locked behind a box.
        tx.Rollback(u"RollBack"_sql);
        ShowOrLog(failText);
        return false;
    }
    cardNo = card;
    cardFaceNo = card;
    state = 0;
    ShowOrLog(okText);
    return false;
}

QString TgtICKParam::HealthCardSwitch()
{
    // The value is kept for the life of this object, so a change in the dictionary is seen after
    // the library was loaded again. An empty entry is not kept and is asked for each time.
    if (openMz_.isEmpty())
        openMz_ = GetDictValue(u"电子虚拟健康卡"_s, u"Open_MZ"_s, u"N"_s);
    return openMz_;
}

QString TgtICKParam::QrReadMode()
{
    if (qrMode_.isEmpty())
        qrMode_ = GetDictValue(u"电子虚拟健康卡"_s, u"EWMCTTCMS"_s, u"1"_s);
    return qrMode_;
}

// Tries the physical readers and then, where allowed, the virtual health card. DKLX00 in paramText
// steers it: "2" goes straight to the virtual card, "1" asks for a physical one, and anything else
// counts as "0". On success the card is in the members. An error from the readers is kept in
// ErrorText, because the virtual-card question may show it.
bool TgtICKParam::ReadCard(const QString& kind, QString& kindRead, const QString& paramText, bool noHealthCard,
    bool quiet, const QString& flag)
{
    ErrorText.clear();
    VisitTypeCode.clear();
    ClearLastCard();
    CardNo.clear();
    InternalNo.clear();
    CardFaceNo.clear();
    PatientId.clear();
    CaseNo.clear();
    QString readKind = GetTagValueAnyCase(paramText, u"DKLX00"_s);
    if (readKind != u"0"_s && readKind != u"1"_s && readKind != u"2"_s)
        readKind = u"0"_s;
    const QString onlyCard = GetTagValueAnyCase(paramText, u"SFDDAJ"_s);
    const bool healthCardOn = HealthCardSwitch() == u"Y"_s;
    const QString useMode = GetDictValue(u"电子虚拟健康卡"_s, u"DZJKKSYFS"_s, u"0"_s);
    // The commas on both sides make whole codes match: in ",1,14," the search for ",4," finds
    // nothing, although 14 contains a 4.
    const QString systems = u","_s + GetDictValue(u"电子虚拟健康卡"_s, u"DKTCHYJXZSYXT"_s, QString()) + u","_s;
    const bool systemListed
        = systems.contains(u","_s + HostText(HostContext ? HostContext->SystemCode : nullptr) + u","_s);

    // In this setup a request for a physical card may still be meant for a virtual one, so the
    // user is asked. Any answer but Yes skips the readers.
    if (!noHealthCard && healthCardOn && useMode == u"1"_s && readKind == u"1"_s && onlyCard != u"1"_s
        && systemListed) {
        if (AskYesNo(u"读取的是实体卡吗？\r\n\r\n是(Yes): 实体卡,    否(No): 电子健康卡"_s, 3) != MsgResult::Yes)
            readKind = u"2"_s;
    }
    if (readKind != u"2"_s) {
        try {
            if (ReadPhysicalICCard(kind, kindRead))
                return true;
        } catch (const SilentAbort&) {
            // An abort is passed on to ReadCardAccount, which ends the read quietly. Kept here as
            // an error text, it would lead on to the virtual card.
            throw;
        } catch (const OutsideLibraryError& e) {
            ErrorText = e.Message();
        } catch (const std::exception& e) {
            ErrorText = QString::fromUtf8(e.what());
        }
        // These are the cases in which the virtual card is no substitute. With the switch on,
        // DKLX00 "0", SFDDAJ other than "1" and noHealthCard false, none applies and
        // ReadHealthCard takes over.
        const bool giveUp = noHealthCard || !healthCardOn || onlyCard == u"1"_s
            || (readKind == u"1"_s && useMode != u"0"_s && systemListed);
        if (giveUp) {
            if (!ErrorText.trimmed().isEmpty())
                ShowMsg(ErrorText.trimmed());
            return false;
        }
    }
    return ReadHealthCard(paramText, flag, quiet);
}

// Reads a virtual card, keeps the order's identity data and then finds the patient by the card
// number in the answer. The order data is stored before the patient is looked up, so it can be
// filled although the answer is false.
bool TgtICKParam::ReadHealthCard(const QString& paramText, const QString& flag, bool quiet)
{
    if (GetDictValue(u"电子虚拟健康卡"_s, u"Face_Open"_s, u"0"_s) == u"1"_s) {
        QString code;
        if (!SelectScanVisitType(code))
            return false;
        VisitTypeCode = code;
        ScanVisitTypeCode = code;
    }
    // In mode "2" the user has to agree first, and the text of the failed physical read stands
    // above the question.
    if (QrReadMode() == u"2"_s && AskYesNo(ErrorText + u"\n\r"_s + u"是否使用二维码读卡？"_s, 3) != MsgResult::Yes)
        return false;
    const QString request = MakeTag(MakeTag(MakeTag(QString(), u"BKE284"_s, VisitTypeCode), u"jhgnid"_s,
                                        GetTagValueAnyCase(paramText, u"jhgnid"_s)),
        u"sysid"_s, u"2"_s);
    TVirtualCardInput input;
    input.Flag = flag;
    input.Request = request;
    input.OperatorNo = HostContext ? HostContext->OperatorNo : 0;
    input.OperatorName = HostText(HostContext ? HostContext->OperatorName : nullptr);
    input.DeptNo = HostContext ? HostContext->DeptNo : 0;
    TVirtualCardOutput output;
    try {
        TVirtualCardManager::ReadVirtualCard(input, output);
    } catch (const std::exception& e) {
        const auto* library = dynamic_cast<const OutsideLibraryError*>(&e);
        ShowMsg(u"读取电子虚拟健康卡失败："_s + (library ? library->Message() : QString::fromUtf8(e.what())));
        return false;
    }
    if (output.Result != 1)
        return false;
    const QString orderNo = output.Answer1.trimmed();
    if (!orderNo.isEmpty()) {
        auto q = OpenNewQuery(
            u"select * from BM_JKFHZ0 where DDLSH0 = :DDLSH0 and CARDLX = 'A2'"_sql, {{u"DDLSH0"_s, orderNo}});
        VisitKind = q->FieldByName(u"SFFS00"_s).AsString().trimmed();
        // VisitKind was just overwritten with the field, so an empty one has to be set back to the
        // default.
        if (VisitKind.isEmpty())
            VisitKind = u"01"_s;
        IdCode = q->FieldByName(u"IDCODE"_s).AsString();
        EcToken = q->FieldByName(u"ECTOKEN"_s).AsString();
        IdNo = q->FieldByName(u"IDNO"_s).AsString();
        IdType = q->FieldByName(u"IDTYPE"_s).AsString();
        UserName = q->FieldByName(u"USERNAME"_s).AsString();
        Region = q->FieldByName(u"REGION"_s).AsString();
        HealthOrderNo = orderNo;
        HealthCardOrderNo = orderNo;
    }
    // The card must be in state '1' and belong to a patient with a master record. The numbers kept
    // are those of the database, not those of the answer.
    auto q = OpenNewQuery(u"select b.BRBLH0, a.ICKH00, a.ICKNBH, a.KMH000, a.BRID00 from IC_YHXX00 a, BM_BRXXB0 b "
                          "where a.ICKH00 = :ICKH00 and a.ZT0000 = '1' and a.BRID00 = b.BRID00"_sql,
        {{u"ICKH00"_s, output.Answer4}});
    if (q->IsEmpty()) {
        if (!quiet)
            ShowMsg(u"未读到病人信息, 请确认病人是否已在院内建档或医保卡号已变更！"_s);
        return false;
    }
    CardNo = q->FieldByName(u"ICKH00"_s).AsString().trimmed();
    InternalNo = q->FieldByName(u"ICKNBH"_s).AsString().trimmed();
    CardFaceNo = q->FieldByName(u"KMH000"_s).AsString().trimmed();
    PatientId = q->FieldByName(u"BRID00"_s).AsString().trimmed();
    CaseNo = q->FieldByName(u"BRBLH0"_s).AsString().trimmed();
    return true;
}

bool TgtICKParam::SelectScanVisitType(QString& code)
{
    TfrmCommonSMJZLXXZ dialog;
    if (dialog.ShowModal() != ModalResult::Ok)
        return false;
    code = dialog.Code;
    return true;
}

bool TgtICKParam::DetectReaderPrograms(const QString& windowClass)
{
    // Linux has no window classes: the insurance program is found by its process name alone.
    Q_UNUSED(windowClass);
    // Besides the answer, the two flags are kept as members: ReadInsuranceCardByFiles uses them to
    // choose the folders it writes to.
    InsuranceProgramRunning = ProcessRuns(ReaderProgram) ? u"Y"_s : u"N"_s;
    SecondProgramRunning = ProcessRuns(SecondProgram) ? u"Y"_s : u"N"_s;
    return InsuranceProgramRunning == u"Y"_s || SecondProgramRunning == u"Y"_s;
}

// Goes through the readers and, for each, through its card kinds until one gives a number, then
// completes the number with the prefix of its kind. Refused cards answer false after a message,
// while a search without result ends in an exception, which ReadCard turns into ErrorText. It may
// change ComIn for the reads that follow.
bool TgtICKParam::ReadPhysicalICCard(const QString& kind, QString& kindRead)
{
    KindPrefix.clear();
    // result steers both loops: 0 ends them, another value below 23 leaves this reader for the
    // next one, and from 23 on the next kind is tried. Starting at 24 means nothing was found yet.
    int result = 24;
    kindRead = u"ICK"_s;
    KindRead = kindRead;
    if (ReaderCount < 1) {
        ShowOrLog(u"login.ini中卡参数设置错误！"_s);
        return false;
    }
    if (AutoC == u"1"_s)
        ComIn = u"0"_s;
    if (AutoO == u"1"_s) {
        ComIn = u"0"_s;
        ReaderProgramComIn = u"1"_s;
    }
    QString windowClass;
    if (ComIn == u"1"_s)
        windowClass = QueryFirstValue(u"Select VALUE0 From XT_XTCS00 Where NAME00 = 'IC_YBYYJKLM'"_sql);
    // If neither program runs, nobody would answer a request file, so the readers are used
    // directly.
    if (!DetectReaderPrograms(windowClass))
        ComIn = u"0"_s;
    const bool insuranceRuns = InsuranceProgramRunning == u"Y"_s;

    QString model, code;
    bool direct = false;
    for (int reader = 0; reader < ReaderCount; ++reader) {
        CurrentReader = reader;
        CurrentPort = Ports[reader];
        model = Models[reader].trimmed();
        CurrentModel = model;
        const bool lastReader = reader == ReaderCount - 1;
        if (model == u"SD-NH-YKT"_s)
            ComIn = u"1"_s;
        // This model reads through the insurance program alone and returns at once: no kind table,
        // no prefix, no hospital check. The digits "1234" from the program would become
        // "CPUK1234".
        if (ComIn == u"1"_s && model == u"SD-NH-YKT"_s && RawKindPieces[reader].trimmed() != u"SLE4442"_s) {
            QString number, second;
            if (!ReadInsuranceCardByFiles(u"1"_s, number, second))
                return false;
            CardNo = u"CPUK"_s + number;
            InternalNo = CardNo;
            kindRead = u"YB-CPUK"_s;
            KindRead = kindRead;
            return true;
        }
        QStringList slots;
        // Kind "0" is a staff card and takes its kinds from the staff settings, the same for every
        // reader. Other values use the list of the reader itself.
        if (kind == u"0"_s) {
            slots << StaffKinds;
            if (!StaffKinds2.isEmpty())
                slots << StaffKinds2;
            slots << kEnd;
        } else {
            slots = KindLists[reader];
            if (slots.isEmpty() || slots.last() != kEnd)
                slots << kEnd;
        }
        for (int k = 0; k < slots.size() && k < 10; ++k) {
            if (slots[k].trimmed() == kEnd)
                break;
            code = slots[k].trimmed();
            const bool lastKind = k + 1 >= slots.size() || slots[k + 1] == kEnd || k + 1 == 10;
            buffer1_ = kZeroRun.toLatin1();
            buffer2_ = kZeroRun.toLatin1();
            CardNo.clear();
            InternalNo.clear();
            try {
                Sql sql = u"Select KLDH00,KLLB00,KHQZBH from IC_KLDM00 where SYBZ00 <> '0' "
                          "and KLDH00 not in ('ALL','YY-ALL','YB-ALL') and KLDH00 = :KLDH00 "
                          "and KLDH00 not in ('CK','JMCK')"_sql;
                // "2" admits kinds of category '1' and "3" those of category '0'. A kind outside
                // the category finds no row and is passed over, with a message if it was the last
                // kind of the last reader.
                if (kind == u"2"_s)
                    sql += u" and KLLB00='1' "_sql;
                else if (kind == u"3"_s)
                    sql += u" and KLLB00='0' "_sql;
                auto q = OpenNewQuery(sql, {{u"KLDH00"_s, code}});
                if (q->IsEmpty()) {
                    if (lastKind && lastReader) {
                        ShowOrLog(u"卡类型不正确,不是此类病人的卡类型!"_s);
                        return false;
                    }
                    if (lastKind)
                        result = 24;
                    continue;
                }
                KindCategory = q->FieldByName(u"KLLB00"_s).AsString();
                KindPrefix = q->FieldByName(u"KHQZBH"_s).AsString().trimmed();
                direct = false;
                const bool viaProgram = ((model == u"YKT-1B1"_s || model == u"YKT-1"_s)
                                            && (code == u"YB-FZYB"_s || code == u"YB-FJYB"_s || code == u"YB-MTYB"_s))
                    || (code == u"YB-LYYB"_s && insuranceRuns && AutoO == u"0"_s);
                const bool withIdentity
                    = (code == u"YB-SFZH"_s || code == u"YB-NPYB"_s) && insuranceRuns && AutoO == u"1"_s && lastReader;
                if (viaProgram) {
                    QString number, second;
                    if (ReadInsuranceCardByFiles(u"2"_s, number, second)) {
                        result = 0;
                        CardNo = number;
                        InternalNo = number;
                    } else {
                        // ErrorText holds the fourth line of the program's reply. This refusal
                        // ends the search on the reader with 21, while other failures leave the
                        // next kind its turn.
                        result = ErrorText == u"valid0=FALSE"_s ? 21 : 24;
                    }
                } else if (withIdentity) {
                    QString idNo, cardNumber;
                    if (!ReadInsuranceCardByFiles(u"3"_s, idNo, cardNumber)) {
                        result = ErrorText == u"valid0=FALSE"_s ? 21 : 24;
                    } else {
                        // Numbers are stored with the prefix of their kind, so they are searched
                        // with it. CardNo is set without it here, since the step for category "1"
                        // further down puts it in front.
                        auto find = [&](const QString& number) {
                            return !QueryFirstValueByParam(
                                u"Select ICKNBH From IC_YHXX00 where ICKH00=:ickh"_sql, u"ickh"_s, KindPrefix + number)
                                        .isEmpty();
                        };
                        // 5 stands unless one of the searches finds an account. It is below 23, so
                        // no other kind is tried, and the read ends in the exception below.
                        result = 5;
                        if (find(cardNumber)) {
                            CardNo = InternalNo = cardNumber;
                            result = 0;
                        } else if (find(idNo)) {
                            CardNo = InternalNo = idNo;
                            result = 0;
                        } else if (idNo.size() == 15 && find(ConvertIdNo15To18(idNo))) {
                            CardNo = InternalNo = ConvertIdNo15To18(idNo);
                            result = 0;
                        } else {
                            const QString found = QueryFirstValueByParam(
                                u"Select ICKH00 from IC_YHXX00 where BRID00 in (select BRID00 from BM_BRXXB0 "
                                "where YBID00 = :YBID00) and ZT0000 in ('0','1') limit 1"_sql,
                                u"YBID00"_s, idNo);
                            if (!found.isEmpty()) {
                                // The stored number already carries a prefix, and the step below
                                // adds it again. Characters 5 to 22 are taken for that reason:
                                // "NPYB12345678" gives "12345678".
                                CardNo = InternalNo = found.trimmed().mid(4, 18).trimmed();
                                result = 0;
                            } else {
                                ShowOrLog(idNo.size() == 15
                                        ? u"请先在院内卡具上将该医保卡入库！如果入库不成功，那该卡可能是作废卡！"_s
                                        : u"请先在院内卡具上将该医保卡入库！"_s);
                            }
                        }
                    }
                } else {
                    direct = true;
                    // Asks the running programs to hand over the reader before the library uses
                    // it. On success this sets ComIn to "0", which the code after the loops
                    // requires before it takes the buffers as card numbers.
                    if (ComIn == u"1"_s) {
                        QString n, s;
                        ReadInsuranceCardByFiles(u"0"_s, n, s);
                    }
                    auto readCard = ReaderLibrary().Function<TICK_DKH>("ICK_DKH");
                    const QByteArray modelBytes = model.toUtf8(), codeBytes = code.toUtf8();
                    // The library gets the addresses of the pointers and may write into the
                    // buffers or point elsewhere, so the texts are copied back through the
                    // pointers right after the call. The added zero ends the 140 characters.
                    QByteArray b1 = buffer1_ + '\0', b2 = buffer2_ + '\0';
                    char* p1 = b1.data();
                    char* p2 = b2.data();
                    result = readCard("1", CurrentPort, modelBytes.constData(), codeBytes.constData(), &p1, &p2);
                    buffer1_ = QByteArray(p1 ? p1 : "");
                    buffer2_ = QByteArray(p2 ? p2 : "");
                    // Success with a blank buffer means no card of this kind, so the next kind is
                    // tried.
                    if (result == 0 && BlankBuffer(QString::fromLatin1(buffer1_)))
                        result = 24;
                }
            } catch (const SilentAbort&) {
                throw;
            } catch (const std::exception&) {
                if (lastReader)
                    ShowOrLog(u"读卡号失败"_s);
                return false;
            }
            if (result < 23)
                break;
        }
        if (result == 0)
            break;
    }
    if (result != 0)
        throw std::runtime_error(
            QString(u"读卡发生错误"_s + u":"_s + model + u":"_s + code + u":"_s + QString::number(result))
                .toStdString());

    if (direct && ComIn == u"0"_s) {
        kindRead = code;
        KindRead = code;
        const QString b1 = QString::fromLatin1(buffer1_), b2 = QString::fromLatin1(buffer2_);
        // Both numbers must consist of digits, capital letters and "@". The position in the
        // message counts from 0, so ":3" means the fourth character.
        for (const QString& buffer : {b1, b2}) {
            const int at = IllegalCharacterAt(buffer);
            if (at >= 0) {
                ShowOrLog(u"读卡号失败，该卡不是合法卡片！:"_s + QString::number(at));
                return false;
            }
        }
        CardNo = b1;
        InternalNo = b2;
    }
    // Numbers of this kind that start with a letter, such as the OLD ones, carry no hospital code
    // in this place and are not checked.
    if (KindRead == u"SLE4442"_s && !CardNo.isEmpty() && CardNo.at(0).isDigit() && !CheckHospitalCard())
        return false;
    if (KindCategory == u"1"_s) {
        // "MT123" becomes "MTYB123"; other insurance numbers get the prefix of their kind in
        // front. The internal number follows, because ReadCardAccount looks the account up by
        // both.
        if (CardNo.startsWith(u"MT"_s))
            CardNo = u"MTYB"_s + CardNo.mid(2);
        else
            CardNo = KindPrefix + CardNo;
        InternalNo = CardNo;
    }
    if (KindRead == u"SLE4442"_s && !CardFileFolder.isEmpty())
        SaveTextToFile(CardNo, Folder(CardFileFolder) + u"dk.txt"_s);
    return true;
}

bool TgtICKParam::CheckHospitalCard()
{
    // Characters 2 to 7 of the number are the hospital code. It must agree with the one in the
    // internal number and be this hospital's own, but a code registered in IC_YYID00 passes both
    // tests.
    const QString cardCode = CardNo.mid(1, 6);
    auto known = [](const QString& code) {
        return !QueryFirstValueByParam(u"Select YYID00 from IC_YYID00 where YYID00 = :YYID00"_sql, u"YYID00"_s, code)
                    .isEmpty();
    };
    auto clear = [this] {
        KindRead.clear();
        CardNo.clear();
        InternalNo.clear();
    };
    if (cardCode != InternalNo.mid(1, 6) && !known(cardCode)) {
        // The message is put together before clear empties the numbers it shows.
        const QString text = u"该卡不是合法卡片！:"_s + CardNo + u":"_s + InternalNo;
        clear();
        ShowOrLog(text);
        return false;
    }
    if (cardCode != HostText(HostContext ? HostContext->HospitalCode : nullptr) && !known(cardCode)) {
        clear();
        QString flag;
        GetHostParamValue(HostContext ? HostContext->Params : nullptr, u"SF_BRWJKSFQYXTS"_s, u"N"_s, flag);
        ShowOrLog(
            flag != u"N"_s ? u"此卡为外院卡或在本院未登记,请到收费处建卡登记！"_s : u"该卡不是本院合法使用卡片！"_s);
        return false;
    }
    return true;
}

bool TgtICKParam::LoadReply(const QString& folder, QStringList& lines) const
{
    QFile file(Folder(folder) + u"reply.txt"_s);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    lines = FromGbk(file.readAll()).split(u'\n');
    // Splitting at the line feed leaves the carriage return on each line, and the exact
    // comparisons with "success=TRUE" would fail on it.
    for (QString& line : lines)
        line = line.trimmed();
    return true;
}

QString TgtICKParam::ReadReplyLine(const QStringList& lines, int index) const
{
    // index counts from 1, as in the replies' layout. A line past the end reads as empty and so
    // fails the comparisons of the caller.
    return lines.value(index - 1);
}

// Exchanges one request with the insurance programs. Request "0" asks them to release the reader
// and brings no number, "1" reads a card's raw data, "2" gives the card number, and "3" gives the
// identity number in number and the card number in second. The programs must have been looked for
// before. ErrorText is set when the program reports no success.
bool TgtICKParam::ReadInsuranceCardByFiles(const QString& request, QString& number, QString& second)
{
    number.clear();
    second.clear();
    ErrorText.clear();
    const bool first = InsuranceProgramRunning == u"Y"_s;
    const bool secondRuns = SecondProgramRunning == u"Y"_s;
    // A reply left over from an earlier request would be taken for the answer to this one.
    if (first)
        QFile::remove(Folder(ExchangeFolder) + u"reply.txt"_s);
    if (secondRuns && request == u"0"_s)
        QFile::remove(Folder(SecondFolder) + u"reply.txt"_s);

    QStringList lines;
    if (request == u"0"_s)
        lines = {u"[control]"_s, u"Request=true"_s};
    else if (request == u"1"_s)
        lines = {u"[reset]"_s, u"request=true"_s};
    else
        lines = {u"[mzghsk]"_s, u"request=true"_s};
    QStringList written;
    if (first && (request != u"0"_s || ReaderProgramComIn == u"1"_s)
        && WriteLines(Folder(ExchangeFolder) + u"Request.txt"_s, lines))
        written << ExchangeFolder;
    if (request == u"0"_s && secondRuns && SecondComIn == u"1"_s
        && WriteLines(Folder(SecondFolder) + u"Request.txt"_s, lines))
        written << SecondFolder;
    // For request "0" this means that no program had to be asked, so the direct read may go on.
    if (written.isEmpty()) {
        ComIn = u"0"_s;
        return true;
    }

    // The program answers with reply.txt and takes Request.txt away.
    WaitKeepingWindowsPainted(600);
    // The wait is 600 and then at most 100 times 200, 20600 in all. One finished answer ends it
    // even if two folders were asked. Running out of time is no error yet; the loading below
    // decides.
    for (int i = 0; i < 100; ++i) {
        bool answered = false;
        for (const QString& folder : written) {
            if (QFile::exists(Folder(folder) + u"reply.txt"_s) && !QFile::exists(Folder(folder) + u"Request.txt"_s))
                answered = true;
        }
        if (answered)
            break;
        WaitKeepingWindowsPainted(200);
    }

    if (request == u"0"_s) {
        for (const QString& folder : written) {
            QStringList reply;
            if (!LoadReply(folder, reply)) {
                // The reply may still be being written, so there is a second try. If that fails
                // too, the program counts as silent and the reader is used without its consent.
                WaitKeepingWindowsPainted(200);
                if (!LoadReply(folder, reply)) {
                    ComIn = u"0"_s;
                    QFile::remove(Folder(ExchangeFolder) + u"request.txt"_s);
                    return true;
                }
            }
            // An explicit refusal is different from silence: ComIn keeps its value and the
            // caller's buffers are not taken as a card.
            if (ReadReplyLine(reply, 3) != u"success=TRUE"_s)
                return false;
        }
        ComIn = u"0"_s;
        return true;
    }

    QStringList reply;
    bool loaded = LoadReply(ExchangeFolder, reply);
    const QList<int> retries = request == u"1"_s ? QList<int> {300} : QList<int> {400, 800};
    for (int wait : retries) {
        if (loaded)
            break;
        WaitKeepingWindowsPainted(wait);
        loaded = LoadReply(ExchangeFolder, reply);
    }
    if (!loaded) {
        ShowWarning(u"医保读卡失败,请重试"_s);
        return false;
    }
    const QString line2 = ReadReplyLine(reply, 2), line3 = ReadReplyLine(reply, 3), line4 = ReadReplyLine(reply, 4);
    if (line3 != u"success=TRUE"_s) {
        // The caller compares this line to tell an invalid card from other failures.
        ErrorText = line4;
        ShowWarning(u"医保读卡失败,"_s + line4);
        return false;
    }
    if (request == u"1"_s) {
        // The data follows the "="; a line without one is used whole, since -1 + 1 is 0. Its third
        // character selects where the number starts and its fourth, a hex digit, gives the length
        // in pairs. With "0" and "9" the number starts after four characters and is 18 long, then
        // zeros fill it up to 24.
        const QString d = line4.mid(line4.indexOf(u'=') + 1).left(50);
        static const QHash<QChar, int> offsets {
            {u'0', 4}, {u'1', 4}, {u'2', 4}, {u'4', 6}, {u'3', 6}, {u'5', 8}, {u'6', 8}, {u'7', 10}};
        const QChar lengthChar = d.size() > 3 ? d.at(3) : QChar();
        // Letters pass this test, but those beyond F fail the hex conversion below and end in an
        // exception.
        const bool lengthOk = (lengthChar >= u'7' && lengthChar <= u'9') || lengthChar.isLetter();
        if (d.size() < 4 || !offsets.contains(d.at(2)) || !lengthOk) {
            ShowWarning(u"医保读卡失败,非法卡类型！"_s + line4);
            return false;
        }
        bool ok = false;
        const int digit = QString(lengthChar).toInt(&ok, 16);
        if (!ok)
            throw std::runtime_error("读卡号失败");
        const int length = digit * 2;
        number = d.mid(offsets.value(d.at(2)), length);
        // Lengths of 14 to 22 are filled up on the right to 24 characters; a length of 24 or more
        // stays as it is.
        if (length < 23)
            number = number.leftJustified(24, u'0');
        ComIn = u"1"_s;
        return true;
    }
    if (line2 != u"reply=TRUE"_s) {
        ShowWarning(u"医保读卡失败,"_s + line4);
        return false;
    }
    if (request == u"2"_s) {
        // "cardno=" has 7 characters, so the number itself may have up to 30.
        if (!line4.startsWith(u"cardno="_s) || line4.size() - 7 > 30) {
            ShowWarning(u"医保读卡失败,"_s + line4);
            return false;
        }
        number = line4.mid(7);
        return true;
    }
    // This is provisional: the identity number replaces it at the end. On a failure below the
    // caller gets false and has to ignore it.
    number = line4;
    if (!line4.startsWith(u"cardno="_s)) {
        ShowWarning(u"医保读卡失败,"_s + line4);
        return false;
    }
    second = line4.mid(7);
    const QString line5 = ReadReplyLine(reply, 5);
    if (!line5.startsWith(u"id0000="_s)) {
        ShowWarning(u"医保读卡失败,"_s + line5);
        return false;
    }
    QString id = line5.mid(7);
    // One leading character that is no digit is dropped. After that 18 characters stay as they
    // are, while 17 are cut to 15, the length that the caller can also convert to the 18-digit
    // form.
    if (!id.isEmpty() && !id.at(0).isDigit())
        id = id.mid(1);
    if (id.size() > 15 && id.size() != 18)
        id = id.left(15);
    number = id;
    return true;
}

// Names the state of a card, the field ZT0000. The callers in these files come here for states
// other than 1; a value outside 0 to 3 and 4, such as the starting value -1, sends the user to the
// administrator.
void ShowCardStateMessage(int state)
{
    switch (state) {
    case 0:
        ShowWarning(u"此卡为空白卡"_s);
        break;
    case 1:
        ShowWarning(u"此卡为有效卡"_s);
        break;
    case 2:
        ShowWarning(u"此卡为暂停使用卡"_s);
        break;
    case 3:
        ShowWarning(u"此卡为作废卡"_s);
        break;
    case 4:
        ShowWarning(u"此卡为无效卡"_s);
        break;
    default:
        ShowWarning(u"请找管理员求助"_s);
        break;
    }
}
