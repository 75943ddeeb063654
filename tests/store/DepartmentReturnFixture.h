#pragma once
// The stock-in pharmacist of 401 with builders of department returns and of confirmed stock-ins, and the
// other workstation that confirms them.

#include "StockInFixture.h"

class DepartmentReturnSuite : public StockInSuite
{
protected:
    void SysParam(const QString& name, const QString& value)
    {
        host.SetSysParam(name, value);
        HostContext = host.Context();
    }
    void Answer(std::initializer_list<PromptButton> buttons)
    {
        for (PromptButton b : buttons)
            prompter.PushButton(b);
    }
    // An entered return of the department to 401: one line of batch A2401 of 1001 per quantity, in boxes
    // at 12.00 / 10.00 a box.
    void Return(const QString& no, int dept, const QList<double>& boxes)
    {
        testDb->Exec(u"insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000, RKRQ00, RKSJ00)"
                     " values (:N, 401, :D, '04', '0', 1001, '20261201', '08:00:00')"_sql,
            {{u"N"_s, no}, {u"D"_s, dept}});
        for (double q : boxes)
            testDb->Exec(u"insert into YF_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, YPGG00, RKSL00, RKDW00, ZHL000,"
                         " GJDJ00, LSDJ00, SCPH00, YPSXRQ, YKRKPC) values (nextval('SQ_YF_YPRKMX_YPRKPC'), :N, 1001,"
                         " '阿莫仙', '0.25g*24粒', :Q, '盒', 24, 10, 12, 'A2401', '20270228', 1)"_sql,
                {{u"N"_s, no}, {u"Q"_s, q}});
    }
    // Confirmed by the booking procedure on a connection of its own, committed.
    void ConfirmElsewhere(const QString& no)
    {
        std::unique_ptr<Database> other = testDb->Connect();
        other->Execute(
            u"call SP_YF_YPRKD0_AUDIT(:N, null, null, 1002, 401, 'N', null, null, null)"_sql, {{u"N"_s, no}});
        other->Execute(u"COMMIT"_sql);
        ASSERT_EQ(State(no), u"1"_s);
    }
    QStringList LineKeys(const QString& no) const
    {
        return Scalar(u"select string_agg(YPRKPC::text, ',' order by YPRKPC) from YF_YPRKMX where RKDH00 = :N"_sql, no)
            .split(u',', Qt::SkipEmptyParts);
    }
};
