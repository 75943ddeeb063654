#pragma once
// The inpatient pharmacy 402 dispensing prescriptions as operator 1011 with a card reader: a drug of the
// test's own (an injection of 10 dose units a box, in stock), a collector of ward 301, the server's clock
// pinned, builders of prescriptions and the steps the windows' tests take.

#include "CardSuite.h"
#include "DataGrid.h"
#include "ModuleGlobalsSnapshot.h"
#include "PasswordForms.h"
#include "StockFixture.h"
#include "UnitYF_Pub_Components.h"
#include "uFormHosting.h"
#include "uModuleLifetime.h"

#include <QApplication>
#include <QDateTime>
#include <QJsonArray>

using namespace Qt::StringLiterals;

class InpatientDispensingSuite : public CardSuite
{
protected:
    static constexpr int kDrug = 96331;

    static void SetUpTestSuite()
    {
        CardSuite::SetUpTestSuite();
        testDb->Exec(
            u"insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, YPSPM0, PYSM00, LBBH00, LSJ000, GJJ000, JLDW00,"
            " ZYFYDW, Z2J000, KCDW00, K2J000, MZFYDW, M2J000, MZDJ00, DPDJ00, FSDJ00, SJDJ00) values "
            "(96331, 'P31', '测注射液', '2ml*10支', '测注射液', 'CZSY', '0', 2.5, 2, '支', '盒', 10, '支', 1, '支', 1,"
            " '0', '0', '0', 0)"_sql);
    }

    void SetUp() override
    {
        CardSuite::SetUp();
        // Each case starts with the same stock, whatever the cases before it dispensed.
        SetPharmacyStock(*testDb, 402, kDrug, 1000);
        testDb->PinClock(QDateTime(QDate::currentDate(), QTime(10, 20, 30)));
        Setting(u"ICK"_s, u"COM"_s, u"1;"_s);
        Setting(u"ICK"_s, u"ICKJ"_s, u"M1;"_s);
        Setting(u"ICK"_s, u"BRKL"_s, u"SLE4442;"_s);
        host.operatorNo = 1011;
        host.operatorName = u"赵药师"_s;
        host.deptNo = 402;
        host.deptName = u"住院药房"_s;
        LoadSettings();
        CurOperatorNo = 1011;
        CurOperatorName = u"赵药师"_s;
        CurDeptNo = 402;
        CurDeptName = u"住院药房"_s;
        PharmacyDeptNo = 402;
        CurSystemCode = u"2"_s;
        RxLineRoundMode = 0;
        RxLineAmountDigits = 2;
        RxTotalAmountDigits = 2;
        CreateSharedComponents();
        // 孙领药 of ward 301 collects; his password is his badge in lower case.
        testDb->Exec(u"insert into BM_YGBM00 (YGBH00, ZWXM00, BMBH00, XKH000, YHKL00, CZBZ00)"
                     " select 9631, '孙领药', 301, 'LY63', :HASH, 1"
                     " where not exists (select 1 from BM_YGBM00 where YGBH00 = 9631)"_sql,
            {{u"HASH"_s, StaffPasswordHash(*testDb, 9631, u"ly63"_s)}});
        testDb->Exec(u"insert into XT_YHBMQX (YGBH00, BMBH00) select 9631, 301"
                     " where not exists (select 1 from XT_YHBMQX where YGBH00 = 9631)"_sql);
    }

    void TearDown() override
    {
        for (TBaseDLLForm* form : QList<TBaseDLLForm*>(ModuleForms()))
            form->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        testDb->UnpinClock();
        CardSuite::TearDown();
    }

public:
    void SysParam(const QString& name, const QString& value)
    {
        host.SetSysParam(name, value);
        HostContext = host.Context();
    }
    void UserParam(const QString& name, const QString& value)
    {
        host.SetUserParam(name, value);
        HostContext = host.Context();
    }

    template <class Form> Form* Open()
    {
        Form* form = CreateForm<Form>();
        form->resize(1100, 600);
        form->show();
        QApplication::setActiveWindow(form);
        QCoreApplication::processEvents();
        return form;
    }

    // An inpatient prescription of pharmacy 402 with one line of the test's drug (committed).
    struct Rx
    {
        QString no;
        QString state = u"1"_s; // CFZT00
        int stay = 70001; // 70001 杨三 in bed N01 of ward 301, 70002 黄四 in W01 of ward 302
        QString kind = u"0"_s; // CFXZ00
        QString deptCollection = u"N"_s; // SFKSLY
        double quantity = 2; // boxes of 10
        QString returnOf = {}; // BCCFH0: a return prescription of that one
        int pharmacy = 402;
    };
    QString Add(const Rx& rx)
    {
        testDb->Exec(
            u"insert into YF_ZYCF00 (CFLSH0, YFBMBH, ZYID00, ZYH000, BRID00, BRXM00, XB0000, CSRQ00, CH0000, DQBQ00,"
            " DQKS00, SSKS00, YSGZH0, YSXM00, YPDLBH, CFXZ00, CFSRBZ, SFKSLY, CFZT00, CFZJE0, ZYTS00, ZYDJS0, CZY000,"
            " SRRQ00, SRSJ00, BCCFH0)"
            " select :NO, :YF, z.ZYID00, z.ZYH000, z.BRID00, z.BRXM00, z.XB0000, z.CSRQ00, z.RYCWH0, z.DQBQ00, "
            "z.DQKS00,"
            " z.DQKS00, 2002, '郑医生', '0', :KIND, '1', :KSLY, :STATE, 25 * :QTY, 1, 0, 1011,"
            " to_char(sysdate(), 'yyyymmdd'), '09:00:00', nullif(:BCCFH0, '')"
            " from ZY_BRXXB0 z where z.ZYID00 = :STAY"_sql,
            {{u"NO"_s, rx.no}, {u"YF"_s, rx.pharmacy}, {u"KIND"_s, rx.kind}, {u"KSLY"_s, rx.deptCollection},
                {u"STATE"_s, rx.state}, {u"QTY"_s, rx.quantity}, {u"BCCFH0"_s, rx.returnOf}, {u"STAY"_s, rx.stay}});
        testDb->Exec(u"insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, GJDJ00, YPZSL0, CFDW00,"
                     " ZHL000, CSL000, JLDW00, YBLB00, ZFBL00, SFZBY0, CXBZ00, ZCXSL0) values"
                     " (nextval('SQ_YF_ZYCFMX_CFID00'), :NO, 96331, '测注射液', '2ml*10支', 25, 20, :QTY, '盒', 10, 1,"
                     " '支', '7', 1, 'N', 'Z', 0)"_sql,
            {{u"NO"_s, rx.no}, {u"QTY"_s, rx.quantity}});
        return rx.no;
    }

    QString State(const QString& no) const
    {
        return testDb->Scalar(u"select CFZT00 from YF_ZYCF00 where CFLSH0 = :NO"_sql, {{u"NO"_s, no}});
    }
    QString Column(const QString& no, const QString& column) const
    {
        return testDb->Scalar(
            u"select to_char("_sql + Sql::PlainName(column) + u") from YF_ZYCF00 where CFLSH0 = :NO"_sql,
            {{u"NO"_s, no}});
    }
    int Stock() const
    {
        return testDb->Scalar(u"select YKKCSL from YF_YPKCXX where YFBMBH = 402 and YPNM00 = 96331"_sql).toInt();
    }
    // The numbers of the list as the window shows it.
    static QStringList Listed(Query* list)
    {
        QStringList numbers;
        if (!list->Active())
            return numbers;
        const int f = list->FieldIndex(u"CFLSH0"_s);
        for (int r = 0; r < list->RecordCount(); ++r)
            numbers << list->AsStringAt(r, f);
        return numbers;
    }
    // 杨三's card (C50003) in the reader's first port.
    void YangSansCard()
    {
        Scenario(u"ICK_IO"_s,
            {{u"cards"_s,
                QJsonArray {QJsonObject {{u"port"_s, 1}, {u"kind"_s, u"SLE4442"_s}, {u"code"_s, 0},
                    {u"number"_s, u"C50003"_s}, {u"second"_s, u"0000050003"_s}}}}});
    }
    void CollectorSignsIn() { prompter.Push({PromptButton::Ok, u"LY63"_s, -1, u"ly63"_s}); }
    QString Scalar(const Sql& sql, const QVariantMap& params = {}) const { return testDb->Scalar(sql, params); }

    ModuleGlobalsSnapshot saved;
};
