// The review's card roads: a swipe into the registration-number edit, the IC card in the reader and the
// electronic health card each find the patient, narrow the list to that patient's circulated
// prescriptions of this pharmacy and keep the certificate the insurance steps send.

#include "LZCFSHFixture.h"
#include "uFormGridHelpers.h"
#include "uICKManager.h"
#include "uVirtualCardManager.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const QString kHealthCards = u"电子虚拟健康卡"_s;

class LZCFSHCardTest : public LZCFSHSuite
{
protected:
    static void SetUpTestSuite()
    {
        LZCFSHSuite::SetUpTestSuite();
        // A magnetic card of 陈二 (a swipe needs eight characters at least) and a suspended IC card of 刘一;
        // 刘一's visit registered with the insurance platform as well.
        testDb->Exec(u"insert into IC_YHXX00 (ICKH00, ICKNBH, KMH000, BRID00, ZT0000) values "
                     "('M5000200', 'M5000200', 'KM50002', 50002, '1'), "
                     "('S50001', 'S50001', 'KS50001', 50001, '2')"_sql);
        testDb->Exec(u"update SF_BRXXB0 set YBGHH0 = 'YBGH0002' where GHID00 = 60001"_sql);
    }
    void SetUp() override
    {
        LZCFSHSuite::SetUp();
        Setting(u"ICK"_s, u"COM"_s, u"1;"_s);
        Setting(u"ICK"_s, u"ICKJ"_s, u"M1;"_s);
        Setting(u"ICK"_s, u"BRKL"_s, u"SLE4442;"_s);
        InsuranceWorkstation();
        // The site's regional voucher service.
        host.SetSysParam(u"YF_LZCF_YBDZPZ_CJBH"_s, u"FJ-YBPZ"_s);
        LoadSettings();
    }

    // The card in the reader's first port gives its number and its internal number.
    void CardInReader(const QString& cardNo)
    {
        const QString internalNo
            = testDb->Scalar(u"select ICKNBH from IC_YHXX00 where ICKH00 = :K"_sql, {{u"K"_s, cardNo}});
        Scenario(u"ICK_IO"_s,
            {{u"cards"_s,
                QJsonArray {QJsonObject {{u"port"_s, 1}, {u"kind"_s, u"SLE4442"_s}, {u"code"_s, 0},
                    {u"number"_s, cardNo}, {u"second"_s, internalNo}}}}});
    }
    // The health-card platform answers with the card and writes its order row with the token.
    void HealthCardShown(const QString& cardNo, const QString& order, const QString& token)
    {
        Scenario(u"HisQrnReadCard"_s,
            {{u"result"_s, 1}, {u"order"_s, order}, {u"card"_s, cardNo},
                {u"row"_s, QJsonObject {{u"SFFS00"_s, u"01"_s}, {u"ECTOKEN"_s, token}}}});
    }
    // A swipe reader types the number fast and ends it with Enter.
    void Swipe(const QString& number)
    {
        for (QChar c : number) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(form->EdtGHH, &press);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
        QApplication::sendEvent(form->EdtGHH, &enter);
    }
    // What the review should list for the patient: circulated, of this pharmacy, entered today.
    QStringList PatientsCirculated(int patient) const
    {
        const QString numbers
            = testDb->Scalar(u"select string_agg(CFLSH0, ',' order by CFLSH0 desc) from YF_MZCF00 where BRID00 = :P "
                             "and WGCFBZ = '2' and YFBMBH = 401 and SRRQ00 = to_char(sysdate(), 'yyyymmdd')"_sql,
                {{u"P"_s, patient}});
        return numbers.split(u',', Qt::SkipEmptyParts);
    }
    QString ComboCode() const { return GetComboItemCode(form->cxcbbSFRZLX, QString()); }
};

enum class Road { Swipe, CardButton, CardKey, HealthCard };

struct RoadCase
{
    const char* name;
    Road road;
    QString card;
    int patient;
    QString voucherService; // the health-card dictionary's YBDZPZ_CJBH
    bool faceScan;
    QString combo, certType, certNo;
};

TEST_F(LZCFSHCardTest, EachCardRoadNarrowsToThePatientAndKeepsItsCertificate)
{
    Prescription(u"T710000402"_s, {}, u"陈二"_s, 402); // another pharmacy's: never listed
    Prescription(u"T710000499"_s, {}, u"刘一"_s, 402, 60001, u"MZ0000060001"_s, 50001);
    const QList<RoadCase> cases {
        {"a swipe gives the insurance voucher with the card number", Road::Swipe, u"M5000200"_s, 50002, {}, false,
            u"01"_s, u"01"_s, u"M5000200"_s},
        {"the IC card gives the social security card", Road::CardButton, u"C50001"_s, 50001, {}, false, u"01"_s,
            u"03"_s, u"C50001"_s},
        {"F2 reads the IC card as well", Road::CardKey, u"C50002"_s, 50002, {}, false, u"01"_s, u"03"_s, u"C50002"_s},
        {"the health card of the voucher service gives its token", Road::HealthCard, u"C50001"_s, 50001, u"FJ-YBPZ"_s,
            false, u"06"_s, u"01"_s, u"ECT-C50001-4"_s},
        {"a face scan gives its visit type", Road::HealthCard, u"C50002"_s, 50002, u"FJ-YBPZ"_s, true, u"06"_s, u"03"_s,
            u"ECT-C50002-5"_s},
        // After 陈二's face scan: 刘一's health card of another service carries no certificate, not 陈二's.
        {"another voucher service gives no certificate", Road::HealthCard, u"C50001"_s, 50001, u"XM-YBPZ"_s, false,
            u"06"_s, {}, {}},
    };
    Open();
    int index = 0;
    for (const RoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.Reset();
        const QString number = u"T7100000"_s + QString::number(++index).rightJustified(2, u'0');
        if (c.patient == 50001)
            Prescription(number, {}, u"刘一"_s, 401, 60001, u"MZ0000060001"_s, 50001);
        else
            Prescription(number);
        Dict(kHealthCards, u"YBDZPZ_CJBH"_s, c.voucherService);
        Dict(kHealthCards, u"Face_Open"_s, c.faceScan ? u"1"_s : u"0"_s);
        // The list and the certificate are those of the case before, another patient's.
        switch (c.road) {
        case Road::Swipe:
            Swipe(c.card);
            EXPECT_TRUE(form->EdtGHH->text().isEmpty());
            break;
        case Road::CardButton:
            CardInReader(c.card);
            form->btnReadCARD->click();
            break;
        case Road::CardKey:
            CardInReader(c.card);
            Key(Qt::Key_F2);
            break;
        case Road::HealthCard:
            HealthCardShown(
                c.card, u"ORD-"_s + QString::number(index), u"ECT-"_s + c.card + u'-' + QString::number(index));
            if (c.faceScan) {
                QTimer::singleShot(50, [] {
                    auto* dialog = qobject_cast<TfrmCommonSMJZLXXZ*>(QApplication::activeModalWidget());
                    ASSERT_NE(dialog, nullptr);
                    dialog->rbFACE->click();
                    dialog->btnOK->click();
                });
            }
            form->btnElectricCard->click();
            break;
        }
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
        const QStringList listed = Listed();
        EXPECT_EQ(listed, PatientsCirculated(c.patient));
        EXPECT_TRUE(listed.contains(number));
        EXPECT_FALSE(listed.contains(u"T710000402"_s));
        EXPECT_FALSE(listed.contains(u"T710000499"_s));
        EXPECT_EQ(form->LastPatientId, QString::number(c.patient));
        EXPECT_EQ(ComboCode(), c.combo);
        EXPECT_EQ(form->CertType, c.certType);
        EXPECT_EQ(form->CertNo, c.certNo);
        // The next read is a card again, whichever button read this one.
        EXPECT_EQ(form->CardKind, u"1"_s);

        // The certificate goes with the pre-check of the patient's prescription to the insurance platform;
        // without one the platform is told of an identity card.
        Select(number);
        form->TBtnAdd->click();
        const QString request = InsuranceRequest(u"gjybjk_7101"_s);
        EXPECT_EQ(GetTagValue(request, u"CFLSH0"_s), number);
        EXPECT_EQ(GetTagValue(request, u"MDTRT_CERT_TYPE"_s), c.certType.isEmpty() ? u"02"_s : c.certType);
        EXPECT_EQ(GetTagValue(request, u"MDTRT_CERT_NO"_s), c.certNo);
        EXPECT_EQ(Committed(u"CFZTBZ"_s, number), u"1"_s);
        // The pre-check reloads the list it came from.
        EXPECT_EQ(Listed(), PatientsCirculated(c.patient));
    }
    Dict(kHealthCards, u"Face_Open"_s, u"0"_s);
}

TEST_F(LZCFSHCardTest, ACardThatIsNotReadLeavesTheListAndTheCertificate)
{
    Prescription(u"T720000001"_s, {}, u"刘一"_s, 401, 60001, u"MZ0000060001"_s, 50001);
    Open();
    CardInReader(u"C50001"_s);
    form->btnReadCARD->click();
    const QStringList listed = Listed();
    ASSERT_EQ(listed, PatientsCirculated(50001));

    // A suspended card: told so, nothing else changes.
    CardInReader(u"S50001"_s);
    form->btnReadCARD->click();
    EXPECT_EQ(Shown(), QStringList {u"此卡为暂停使用卡"_s});
    EXPECT_EQ(Listed(), listed);
    EXPECT_EQ(form->CertType, u"03"_s);
    EXPECT_EQ(form->CertNo, u"C50001"_s);

    // A health card the hospital does not know.
    prompter.Reset();
    HealthCardShown(u"C59999"_s, u"ORD-X"_s, u"ECT-X"_s);
    form->btnElectricCard->click();
    EXPECT_EQ(Shown(), QStringList {u"未读到病人信息, 请确认病人是否已在院内建档或医保卡号已变更！"_s});
    EXPECT_EQ(Listed(), listed);
    EXPECT_EQ(form->CertNo, u"C50001"_s);

    // A swipe of no known card: the typed text is searched as a registration number and finds nothing.
    prompter.Reset();
    Swipe(u"M9999999"_s);
    EXPECT_EQ(Shown(), QStringList {u"该卡为非法卡或不是有效卡！"_s});
    EXPECT_TRUE(Listed().isEmpty());
    EXPECT_TRUE(form->CertType.isEmpty());
}

} // namespace
