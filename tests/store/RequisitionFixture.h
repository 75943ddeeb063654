#pragma once
// Requisitions of pharmacy 401 to the drug store 501 (the demo's 0000006601: 10 boxes of 1002 from the
// store's batch 2 and 5 boxes of 1101 from batch 4, issued today): builders of saved requisitions, of drugs short in
// the pharmacy, of the remote store's schema, and readers of what reached the database.

#include "StockInFixture.h"
#include "uRequisitions.h"

class RequisitionSuite : public StockInSuite
{
protected:
    void SetUp() override
    {
        StockInSuite::SetUp();
        Setting_YK_RCKTJDDYHS = 10;
        SysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s);
        SysParam(u"YF_DBLINK"_s, u"N"_s);
        SysParam(u"YF_HJLSFXSSFJE"_s, u"Y"_s);
        // The tests of a suite share one database: each starts from the demo's requisitions.
        testDb->Exec(u"delete from YF_YPRKMX where RKDH00 in (select RKDH00 from YF_YPRKD0 where RKLXBH = '01'"
                     " and BZ0000 = '申领单' || YPQLDH)"_sql);
        testDb->Exec(u"delete from YF_YPRKD0 where RKLXBH = '01' and BZ0000 = '申领单' || YPQLDH"_sql);
        testDb->Exec(u"delete from YK_YPQLMX where YPQLDH <> '0000006601'"_sql);
        testDb->Exec(u"delete from YK_YPQLD0 where YPQLDH <> '0000006601'"_sql);
        testDb->Exec(u"update YK_YPQLD0 set QLZT00 = '1', RKDH00 = null, LYFS00 = null, CKLXBH = '05'"
                     " where YPQLDH = '0000006601'"_sql);
        testDb->Exec(u"update YK_YPQLMX set CXBZ00 = 'Z', QLSL00 = case YPQLPC when 6601 then 10 else 5 end"
                     " where YPQLDH = '0000006601'"_sql);
        testDb->Exec(u"update YF_YPKCXX set ZTBZ00 = '0' where YFBMBH = 401"_sql);
        testDb->Exec(u"update YK_YPRKMX set SCPH00 = 'T2401', SCRQ00 = '20250301', YPSXRQ = '20270228',"
                     " SCCJBH = 'SC002', SCCJZW = '东北制药' where YPRKPC = 2"_sql);
        testDb->Exec(u"update YK_YPMXZ0 set SCPH00 = 'T2401', YPSXRQ = '20270228' where YPRKPC = 2"_sql);
        testDb->Exec(u"update YK_PCKCMX set SCPH00 = 'T2401', YPSXRQ = '20270228' where YPRKPC = 2"_sql);
        testDb->Exec(u"update YK_YPRKMX set SCCJBH = 'SC004', SCCJZW = '医疗器械厂' where YPRKPC = 7"_sql);
        testDb->Exec(u"update BM_YD0000 set SCCJBH = 'SC004' where YPNM00 = 1901"_sql);
        testDb->Exec(u"delete from YK_YPKCXX where YPNM00 between 660001 and 669999"_sql);
        testDb->Exec(u"delete from YF_YPKCXX where YPNM00 between 660001 and 669999"_sql);
        testDb->Exec(u"delete from BM_YD0000 where YPNM00 between 660001 and 669999"_sql);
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

    // Lines of made-up drugs 660001, 660002 … (nothing of the store's catalogue is needed to save them).
    static QList<TRequisitionLine> MadeUpLines(int count)
    {
        QList<TRequisitionLine> lines;
        for (int i = 1; i <= count; ++i)
            lines << TRequisitionLine {QString::number(660000 + i), QString(u"药品"_s + QString::number(i)), u"规格"_s,
                u"盒"_s, u"2"_s, u"10"_s, u"1.5"_s, u"1.2"_s, u"1.3"_s, {}};
        return lines;
    }

    // A saved requisition ("3") of 401 to 501 dated `day` with `lines` made-up lines.
    void Saved(const QString& no, int lines, const QString& day = {}, const QString& state = u"3"_s)
    {
        testDb->Exec(
            u"insert into YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CKLXBH, CZYBH0, LYRBH0, QLRQ00, QLSJ00, QLZT00)"
            " values (:N, 501, 401, '05', 1001, 1001, coalesce(nullif(cast(:D as text), ''), to_char(sysdate(), 'YYYYMMDD')), '08:00:00', :S)"_sql,
            {{u"N"_s, no}, {u"D"_s, day}, {u"S"_s, state}});
        for (int i = 1; i <= lines; ++i)
            testDb->Exec(
                u"insert into YK_YPQLMX (YPQLPC, YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, QLSL00, ZHL000, QLDJ00,"
                " GJDJ00) values (nextval('SQ_YK_YPQLMX_YPQLPC'), :N, :D, :M, '规格', '盒', 2, 10, 1.5, 1.2)"_sql,
                {{u"N"_s, no}, {u"D"_s, 660000 + i}, {u"M"_s, QString(u"药品"_s + QString::number(i))}});
    }

    // `count` drugs 660001 … of 401 in the category '8' of their own, without stock and below their lower
    // limit, kept by the store 501.
    void ShortDrugs(int count)
    {
        for (int i = 1; i <= count; ++i) {
            const QVariantMap d {{u"D"_s, 660000 + i}, {u"M"_s, QString(u"短缺药"_s + QString::number(i))}};
            testDb->Exec(
                u"insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, LBBH00, YLBH00, JXBH00, LSJ000, GJJ000,"
                " PFJ000, JLDW00, ZYFYDW, Z2J000, KCDW00, K2J000, MZFYDW, M2J000, YKBMBH, PDXH00)"
                " values (cast(:D as numeric), 'T' || cast(:D as text), :M, '10片', '8', 'A01', '01', 10, 8, 9, '片', "
                "'片', 1, '盒', 10, '盒', 10,"
                " 501, 100)"_sql,
                d);
            testDb->Exec(
                u"insert into YF_YPKCXX (YFBMBH, YPNM00, YKKCSL, KCXX00, KCSX00) values (401, :D, 0, 5, 20)"_sql, d);
            testDb->Exec(u"insert into YK_YPKCXX (YKBMBH, YPNM00, KCSL00) values (501, :D, 0)"_sql, d);
        }
    }

    QString State(const QString& no) const
    {
        return testDb->Scalar(u"select QLZT00 from YK_YPQLD0 where YPQLDH = :N"_sql, {{u"N"_s, no}});
    }
    int LineCount(const QString& no) const
    {
        return testDb->Scalar(u"select count(*) from YK_YPQLMX where YPQLDH = :N"_sql, {{u"N"_s, no}}).toInt();
    }
    bool Exists(const QString& no) const
    {
        return testDb->Scalar(u"select count(*) from YK_YPQLD0 where YPQLDH = :N"_sql, {{u"N"_s, no}}) == u"1"_s;
    }

    // The remote store as a schema of this database, named by the setting, for the site code "8".
    void RemoteStore(const QString& link = u"yklink"_s)
    {
        testDb->Exec(u"call yf_store_link_create(:L)"_sql, {{u"L"_s, link}});
        testDb->Exec(u"delete from yklink.YK_YPQLMX"_sql);
        testDb->Exec(u"delete from yklink.YK_YPQLD0"_sql);
        SysParam(u"YF_ZJKFDDDYGS"_s, u"8"_s);
        SysParam(u"YF_DBLINK"_s, link);
    }
    QString RemoteState(const QString& no) const
    {
        return testDb->Scalar(u"select QLZT00 from yklink.YK_YPQLD0 where YPQLDH = :N"_sql, {{u"N"_s, no}});
    }
};
