#pragma once
// The decoction room of pharmacy 402 as operator 1011: no decoction records but the test's own (committed
// builders), the demo operators with badges 12 and 13, the report library and the speech program beside the
// host program, the server's clock pinned.

#include "CardSuite.h"
#include "DataGrid.h"
#include "InputEditBDE.h"
#include "UnitYF_ZYDJDJ.h"
#include "uFormHosting.h"
#include "uYFPubFunction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

// Enter in a box, as a barcode reader ends its text.
inline void PressEnter(QWidget* box)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(box, &release);
}

// Lets the event loop run for about ms milliseconds.
inline void Wait(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class DecoctionSuite : public CardSuite
{
protected:
    void SetUp() override
    {
        CardSuite::SetUp();
        testDb->Exec(u"delete from YF_ZYSYXX; delete from YF_ZYDJBQ; delete from YF_JYXXB0; delete from BQ_YZCFMX;"
                     " delete from YF_YZYPSQ_TEMP"_sql);
        testDb->PinClock(QDateTime(QDate::currentDate(), QTime(10, 20, 30)));
        host.operatorNo = 1011;
        host.deptNo = 402;
        LoadSettings();
        CurOperatorNo = 1011;
        CurOperatorName = u"赵药师"_s;
        CurOperatorCode = u"ZY01"_s;
        CurDeptNo = 402;
        PharmacyDeptNo = 402;
        PrintMode = u"P"_s;
        ResetReportNoticeShown();
    }
    void TearDown() override
    {
        for (TBaseDLLForm* form : ModuleForms())
            form->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        connection->SetStatementObserver({});
        testDb->UnpinClock();
        ResetReportNoticeShown();
        CardSuite::TearDown();
    }

    static QString Day(int offset = 0) { return QDate::currentDate().addDays(offset).toString(u"yyyyMMdd"_s); }
    static QString Today() { return Day(0); }

    // A decoction record of pharmacy 402, committed. Level: 0 waiting for receipt, 1 received, 2 soaked,
    // 3 first decoction, 4 second decoction, 5 checked. Its barcode is the kind, "0" and the number.
    struct Rec
    {
        int no;
        int level = 1;
        QString kind = u"0"_s;
        int ward = 101;
        QString dispensed = Day(-1); // FYRQ00
        QString feeDate = Day(-1); // KDJFRQ
        QString feeTime = u"15:00:00"_s; // KDJFSJ
        bool cancelled = false;
        int split = 0; // inpatient: the ward split made for the record (its own ward)
    };
    static QString Barcode(const Rec& r) { return r.kind + u'0' + Number(r); }
    static QString Number(const Rec& r)
    {
        return r.kind == u"1"_s ? QString::number(r.no) : QStringLiteral("%1").arg(r.no, 10, 10, QLatin1Char('0'));
    }
    void Record(const Rec& r)
    {
        const QString done = Day(-1);
        auto step = [&](int level) { return r.level >= level ? done : u"20991231"_s; };
        testDb->Exec(u"insert into YF_JYXXB0 (JYDH00, TXM000, MZZYBZ, CFLSH0, YFBMBH, YYRQ00, BRXM00, BQBMBH, CH0000,"
                     " ZYDJS0, FYRQ00, FYSJ00, KDJFRQ, KDJFSJ, DJSFZT, LYRQ00, LYSJ00, LYCZY0, JPKSRQ, JYRQ00, ECJYRQ,"
                     " SYRQ00, SYSJ00, SYCZY0, QXDJRQ, MZFYXH, DYCS00) values (:NO, :TXM, :KIND, :CFLSH0, 402, :TODAY,"
                     " :NAME, :WARD, :BED, 3, :FYRQ, '14:00:00', :KDJFRQ, :KDJFSJ, '1', :LY, '15:30:00', 1041,"
                     " :JP, :TJ, :EJ, :SY, '17:40:00', 1041, :QX, :NO, 0)"_sql,
            {{u"NO"_s, r.no}, {u"TXM"_s, Barcode(r)}, {u"KIND"_s, r.kind}, {u"CFLSH0"_s, Number(r)},
                {u"TODAY"_s, Today()}, {u"NAME"_s, QString(u"病人"_s + QString::number(r.no))}, {u"WARD"_s, r.ward},
                {u"BED"_s, QString(u"B"_s + QString::number(r.no))}, {u"FYRQ"_s, r.dispensed}, {u"KDJFRQ"_s, r.feeDate},
                {u"KDJFSJ"_s, r.feeTime}, {u"LY"_s, step(1)}, {u"JP"_s, step(2)}, {u"TJ"_s, step(3)},
                {u"EJ"_s, step(4)}, {u"SY"_s, step(5)}, {u"QX"_s, r.cancelled ? done : u"20991231"_s}});
        if (r.split)
            testDb->Exec(u"insert into BQ_YZCFMX (ID0000, YZID00, BQBMBH) values (:ID, :NO, :WARD)"_sql,
                {{u"ID"_s, r.split}, {u"NO"_s, r.no}, {u"WARD"_s, r.ward}});
    }
    QString Column(int no, const QString& column) const
    {
        return testDb->Scalar(
            u"select "_sql + Sql::PlainName(column) + u" from YF_JYXXB0 where JYDH00 = :NO"_sql, {{u"NO"_s, no}});
    }

    TfrmYF_ZYDJDJ* Open()
    {
        auto* form = CreateForm<TfrmYF_ZYDJDJ>();
        form->show();
        QCoreApplication::processEvents();
        return form;
    }
    // The query page for a kind ("门诊", "住院"), with the registration filter of the button given.
    void QueryPage(TfrmYF_ZYDJDJ* form, const QString& kind, QCheckBox* registration = nullptr)
    {
        form->pcbq->setCurrentWidget(form->TS_DJCX);
        form->cxCbb_MZZYBZ->setCurrentText(kind);
        if (registration)
            registration->click();
        form->TBtnRefresh->click();
    }

    // Report requests of the pharmacy print library: "report params".
    QStringList Reports() const
    {
        QStringList requests;
        for (const QJsonObject& call : Calls(u"DLL_YF_PRNT"_s))
            requests << QString::number(call.value(u"report"_s).toInt()) + u' ' + call.value(u"params"_s).toString();
        return requests;
    }
    // The JYDH00 of every row of a list, in order.
    static QStringList Rows(Query* list)
    {
        QStringList rows;
        const int field = list->FieldIndex(u"JYDH00"_s);
        for (int r = 0; list->Active() && r < list->RecordCount(); ++r)
            rows << list->AsStringAt(r, field);
        return rows;
    }
};
