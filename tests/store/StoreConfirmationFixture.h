#pragma once
// The store keeper 孙库管 (1021) of the drug store 501 on login process 7701, with the demo's requisition
// 0000009701 of the inpatient pharmacy 402 sent to 501 today (3 boxes + 1 板 of 1001 and 2 boxes of 1101),
// the store's batches of both drugs as the demo left them and one more of each expiring first (9701: 2
// boxes of 1001, 9702: 3 boxes of 1101); builders of more requisitions and readers of what the
// confirmation booked.

#include "StockFixture.h"
#include "StockInFixture.h"
#include "UnitYK_SLDCL.h"
#include "uStoreConfirmation.h"

#include <QCoreApplication>
#include <QPointer>
#include <map>

class StoreConfirmationSuite : public StockInSuite
{
protected:
    static constexpr int kProcess = 7701;
    static constexpr const char16_t* kDemo = u"0000009701";

    void SetUp() override
    {
        StockInSuite::SetUp();
        CurOperatorNo = 1021;
        CurOperatorCode = u"YK01"_s;
        CurOperatorName = u"孙库管"_s;
        CurDeptNo = 501;
        PharmacyDeptNo = 501;
        CurDeptKind = u"6"_s;
        CurProcessIdNo = kProcess;
        CurSystemCode = u"2"_s;
        for (const auto& [name, value] :
            std::initializer_list<std::pair<QString, QString>> {{u"YK_YYGXH"_s, u"0"_s}, {u"YK_LYSFXYLYQR"_s, u"N"_s},
                {u"YK_SLCKBHDID"_s, u"0"_s}, {u"YK_SFSLWLSFTS"_s, u"N"_s}, {u"YK_QLDSFDYYZ"_s, u"N"_s},
                {u"YK_RCKDQRSFDYDF"_s, u"N"_s}, {u"YK_SLDCL_JLRMMDM"_s, u"77"_s}, {u"YK_SLDCL_RQXSDM"_s, u"78"_s}})
            SysParam(name, value);
        ResetData();
    }
    // The tests of a suite share one database: each starts from the demo's requisition and stock.
    void ResetData()
    {
        testDb->Exec(u"delete from YK_YPQLMX_TEMP"_sql);
        testDb->Exec(u"delete from YF_YPCKMX where CKDH00 in (select CKDH00 from YF_YPCKD0 where YFBMBH = 501"
                     " and BZ0000 like '申领单%')"_sql);
        testDb->Exec(u"delete from YF_YPCKD0 where YFBMBH = 501 and BZ0000 like '申领单%'"_sql);
        testDb->Exec(u"delete from YK_YPQLMX where YPQLDH in (select YPQLDH from YK_YPQLD0"
                     " where YPQLDH like 'SC77%' or BZ0000 like '转自申领单%')"_sql);
        testDb->Exec(u"delete from YK_YPQLD0 where YPQLDH like 'SC77%' or BZ0000 like '转自申领单%'"_sql);
        testDb->Exec(u"update YK_YPQLD0 set QLZT00 = '0', SFYJD0 = 'N', SFSH00 = 'N', CKDH00 = null, LYRBH0 = 1011,"
                     " QRRQ00 = null, QRRBH0 = null, QLRQ00 = to_char(sysdate(), 'YYYYMMDD')"
                     " where YPQLDH = '0000009701'"_sql);
        testDb->Exec(
            u"update YK_YPQLMX set SFSL00 = null, JLSFSL = null,"
            " QLSL00 = case YPQLPC when 9701 then 3 else 2 end, JLQLSL = case YPQLPC when 9701 then 1 else 0 end,"
            " JLZHL0 = case YPQLPC when 9701 then 12 else 1 end"
            " where YPQLDH = '0000009701'"_sql);
        testDb->Exec(u"update BM_BMBM00 set FYBZ00 = '0' where BMBH00 = 501"_sql);
        testDb->Exec(u"update BM_YD0000 set K2ZJJL = 2, ZJJL2J = 12 where YPNM00 = 1001"_sql);
        // Batches of the tests' own that expire before the demo's: 2 boxes of 1001 and 3 boxes of 1101.
        testDb->Exec(u"insert into YK_PCKCMX (KCLSH0, YKBMBH, YPNM00, YPRKPC, SCPH00, YPSXRQ, LSDJ00, GJDJ00, PFDJ00,"
                     " KCSL00) values (9701, 501, 1001, 1, 'Q9701', '20261231', 12, 10, 11, 0),"
                     " (9702, 501, 1101, 4, 'Q9702', '20261231', 15, 12, 13.5, 0) on conflict do nothing"_sql);
        if (startStock().empty()) {
            Query batches(
                u"select KCLSH0, KCSL00 from YK_PCKCMX where YKBMBH = 501 and YPNM00 in (1001, 1101)"_sql, connection);
            batches.Open();
            for (batches.First(); !batches.Eof(); batches.Next())
                startStock()[batches.Fields(0).AsInteger()] = batches.Fields(1).AsString();
        }
        // Each batch back to its quantity through the stock routine, so the ledger records it.
        const auto setBatch = [this](int batch, double quantity) {
            const QVariantMap b {{u"B"_s, batch}};
            const double delta
                = quantity - testDb->Scalar(u"select KCSL00 from YK_PCKCMX where KCLSH0 = :B"_sql, b).toDouble();
            if (delta != 0)
                MoveStoreStock(*testDb, 501,
                    testDb->Scalar(u"select YPNM00 from YK_PCKCMX where KCLSH0 = :B"_sql, b).toInt(), delta, batch);
        };
        for (const auto& [batch, quantity] : startStock())
            setBatch(batch, quantity.toDouble());
        setBatch(9701, 48);
        setBatch(9702, 60);
    }
    void TearDown() override
    {
        delete form;
        form = nullptr;
        StockInSuite::TearDown();
    }

    void SysParam(const QString& name, const QString& value)
    {
        host.SetSysParam(name, value);
        HostContext = host.Context();
        testDb->Exec(u"delete from XT_XTCS00 where NAME00 = :N"_sql, {{u"N"_s, name}});
        testDb->Exec(u"insert into XT_XTCS00 (NAME00, VALUE0) values (:N, :V)"_sql, {{u"N"_s, name}, {u"V"_s, value}});
    }
    void Answer(std::initializer_list<PromptButton> buttons)
    {
        for (PromptButton b : buttons)
            prompter.PushButton(b);
    }

    // Opens the window with the demo's requisition current.
    void Open()
    {
        form = CreateForm<TfrmYK_SLDCL>();
        form->show();
        QCoreApplication::processEvents();
        Current(QString::fromUtf16(kDemo));
    }
    // Makes the requisition current in the window.
    void Current(const QString& number)
    {
        ASSERT_TRUE(form->QueryList->Locate(u"YPQLDH"_s, {number})) << number.toStdString();
        QCoreApplication::processEvents();
    }
    // A sent requisition of `dept` to `store` of type `type`, dated `day` (today when empty), one line of 1101.
    void Sent(
        const QString& no, int dept = 401, int store = 501, const QString& type = u"05"_s, const QString& day = {})
    {
        testDb->Exec(
            u"insert into YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CKLXBH, CZYBH0, LYRBH0, QLRQ00, QLSJ00, QLZT00,"
            " SFSH00, SFYJD0) values (:N, :S, :D, :T, 1001, 1001,"
            " coalesce(nullif(cast(:DAY as text), ''), to_char(sysdate(), 'YYYYMMDD')), '09:00:00', '0', 'N', 'N')"_sql,
            {{u"N"_s, no}, {u"S"_s, store}, {u"D"_s, dept}, {u"T"_s, type}, {u"DAY"_s, day}});
        testDb->Exec(u"insert into YK_YPQLMX (YPQLPC, YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, QLSL00, JLQLDW, JLQLSL,"
                     " ZHL000, JLZHL0, QLDJ00, GJDJ00, PFDJ00) values (nextval('SQ_YK_YPQLMX_YPQLPC'), :N, 1101,"
                     " '板蓝根颗粒', '10g*20袋', '盒', 1, '袋', 0, 20, 1, 15, 12, 13.5)"_sql,
            {{u"N"_s, no}});
    }

    QString Scalar(const Sql& sql, const QVariantMap& params = {}) const { return testDb->Scalar(sql, params); }
    QString Header(const QString& field, const QString& no = QString::fromUtf16(kDemo)) const
    {
        return testDb->Scalar(
            u"select "_sql + Sql::PlainName(field) + u" from YK_YPQLD0 where YPQLDH = :N"_sql, {{u"N"_s, no}});
    }
    double StoreStock(int drug) const
    {
        return Scalar(u"select KCSL00 from YK_YPKCXX where YKBMBH = 501 and YPNM00 = :D"_sql, {{u"D"_s, drug}})
            .toDouble();
    }
    double BatchStock(int batch) const
    {
        return Scalar(u"select KCSL00 from YK_PCKCMX where KCLSH0 = :B"_sql, {{u"B"_s, batch}}).toDouble();
    }
    // "batch:stock units+measure units" of this process's work rows of a line, in the window's order.
    QString WorkRows(int line, int process = kProcess) const
    {
        return Scalar(
            u"select string_agg(RKPC00 || ':' || to_char(PCLYSL) || '+' || to_char(JLQLSL), ' '"
            " order by YPSXRQ, SCPH00, PCLYSL desc) from YK_YPQLMX_TEMP where SYSPID = :P and YPQLPC = :L"_sql,
            {{u"P"_s, process}, {u"L"_s, line}});
    }
    int StockOutCount() const
    {
        return Scalar(u"select count(*) from YF_YPCKD0 where BZ0000 = '申领单0000009701'"_sql).toInt();
    }
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& s : prompter.Log())
            texts << s.request.text;
        return texts;
    }

    static std::map<int, QString>& startStock()
    {
        static std::map<int, QString> stock;
        return stock;
    }

    // Closing a window deletes it.
    QPointer<TfrmYK_SLDCL> form;
};
