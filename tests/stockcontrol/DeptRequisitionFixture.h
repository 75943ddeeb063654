/*
 * Prepares the requisition window for a test and drives it through its widgets and handlers, while
 * the database is written and read directly beside it. SetUp sets the operator, department and
 * host globals, then seeds the requisitions; a test adds its own rows and settings and calls Open,
 * so that the window starts with them. Answers to message boxes are queued before the action that
 * raises them, and the texts are read back afterwards. The actions work on the one window held in
 * form, so Open has to come before them.
 */
#pragma once
// A pharmacist of the outpatient pharmacy 401 (1001 张药师) requesting from the drug store 501, on a copy of
// the demo database whose requisitions of 401 are those each test builds; readers of what was written.

#include "DbSuite.h"
#include "RecordingHost.h"
#include "UnitYF_KSQLGL.h"
#include "UnitYF_Pub_Components.h"
#include "uBaseDLLForm.h"
#include "uModuleGlobals.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace Qt::StringLiterals;

class DeptRequisitionSuite : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        CurOperatorNo = 1001;
        CurOperatorCode = u"YF01"_s;
        CurOperatorName = u"张药师"_s;
        CurDeptNo = 401;
        CurDeptName = u"门诊药房"_s;
        PharmacyDeptNo = 401;
        CurDeptKind = u"2"_s;
        CurSystemCode = u"2"_s;
        PendingRequisitionNo.clear();
        HostContext = host.Context();
        FrmYF_Pub_Components = CreateForm<TFrmYF_Pub_Components>();
        // Lines go first: they are found through the numbers of their heads, so with the heads
        // gone the subquery would match nothing and the lines would stay.
        testDb->Exec(u"delete from YK_YPQLMX where YPQLDH in (select YPQLDH from YK_YPQLD0 where CKQXBH = 401)"_sql);
        testDb->Exec(u"delete from YK_YPQLD0 where CKQXBH = 401"_sql);
        // The demo's three: sent, sent and accepted by the store, void.
        Requisition(u"0000008601"_s, u"0"_s);
        Line(8601, u"0000008601"_s, 1001, 20);
        Line(8602, u"0000008601"_s, 1002, 5);
        Requisition(u"0000008602"_s, u"0"_s, u"Y"_s);
        Line(8603, u"0000008602"_s, 1001, 10);
        Requisition(u"0000008603"_s, u"5"_s);
        Line(8604, u"0000008603"_s, 1002, 3);
    }
    void TearDown() override
    {
        // The window goes before the components form and the host context set up for it. It is
        // null when a test opened none, which delete accepts.
        delete form;
        form = nullptr;
        delete FrmYF_Pub_Components;
        FrmYF_Pub_Components = nullptr;
        HostContext = nullptr;
        PendingRequisitionNo.clear();
        DbSuite::TearDown();
    }

    // Fetches the context again after the change; call it before opening the window or calling the
    // function that is to read the setting.
    void Param(const QString& name, const QString& value)
    {
        host.SetSysParam(name, value);
        HostContext = host.Context();
    }

    // A requisition of 401 to 501 entered yesterday.
    void Requisition(const QString& no, const QString& state, const QString& accepted = u"N"_s)
    {
        // The states the tests use in QLZT00: 3 new, 0 sent, 1 issued, 2 done, 5 void. A sent one
        // counts as accepted once SFYJD0 is Y.
        testDb->Exec(u"insert into YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CKLXBH, CZYBH0, LYRBH0, QLRQ00, QLSJ00, QLZT00,"
                     " SFYJD0) values (:N, 501, 401, '05', 1001, 1001, to_char(sysdate() - 1, 'YYYYMMDD'), '08:00:00',"
                     " :S, :Y)"_sql,
            {{u"N"_s, no}, {u"S"_s, state}, {u"Y"_s, accepted}});
    }
    // A line in boxes with the drug's own units and prices.
    void Line(int key, const QString& no, int drug, double boxes)
    {
        // The row is selected from the drug table, so a drug missing there inserts nothing and
        // raises no error. The boxes go to QLSL00; the remainder JLQLSL starts at 0.
        testDb->Exec(
            u"insert into YK_YPQLMX (YPQLPC, YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, QLSL00, JLQLDW, JLQLSL,"
            " ZHL000, JLZHL0, QLDJ00, GJDJ00, PFDJ00) select :K, :N, YPNM00, YPMC00, YPGG00, KCDW00, :Q, ZJJLDW,"
            " 0, K2J000, ZJJL2J, LSJ000, GJJ000, PFJ000 from BM_YD0000 where YPNM00 = :D"_sql,
            {{u"K"_s, key}, {u"N"_s, no}, {u"D"_s, drug}, {u"Q"_s, boxes}});
    }
    // The column is an SQL expression pasted into the select, so one call can join several fields
    // with || or ask for count(*).
    QString Head(const QString& no, const Sql& column) const
    {
        return testDb->Scalar(u"select "_sql + column + u" from YK_YPQLD0 where YPQLDH = :N"_sql, {{u"N"_s, no}});
    }
    // Gives drug:quantity pairs in the order of the line keys: 1001:20 1002:5 for 0000008601 as
    // seeded.
    QString Lines(const QString& no) const
    {
        return testDb->Scalar(u"select string_agg(YPNM00 || ':' || QLSL00, ' ' order by YPQLPC) from YK_YPQLMX"
                              " where YPQLDH = :N"_sql,
            {{u"N"_s, no}});
    }
    // Requisitions of 401 other than the three above, newest first.
    QStringList NewNumbers() const
    {
        // Skipping empty parts gives an empty list when nothing is found, not a list of one empty
        // number. Requisitions a test inserts itself count too.
        return testDb
            ->Scalar(u"select string_agg(YPQLDH, ' ' order by YPQLDH desc) from YK_YPQLD0 where CKQXBH = 401"
                     " and YPQLDH not in ('0000008601', '0000008602', '0000008603')"_sql)
            .split(u' ', Qt::SkipEmptyParts);
    }
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& s : prompter.Log())
            texts << s.request.text;
        return texts;
    }
    void Answer(std::initializer_list<PromptButton> buttons)
    {
        for (PromptButton b : buttons)
            prompter.PushButton(b);
    }

    void Open()
    {
        // A window already open is not deleted here: a test that opens a second one deletes the
        // first before.
        form = CreateForm<TfrmYF_KSQLGL>();
        form->show();
        QCoreApplication::processEvents();
    }
    // Selects the requisition's node in the tree as a click would.
    void Select(const QString& no)
    {
        for (QTreeWidgetItemIterator it(form->cxtwQLD); *it; ++it)
            if ((*it)->data(0, Qt::UserRole + 1).toString() == no) {
                // setCurrentItem emits no click, so the handler is called as well. A missing node
                // only records a failure, and the test goes on with the old selection.
                form->cxtwQLD->setCurrentItem(*it);
                form->NodeClick(*it);
                return;
            }
        ADD_FAILURE() << "no node of " << no.toStdString();
    }
    // New requisition to the first supplier with the drugs picked by code, each with its quantity.
    void NewWith(const QList<std::pair<QString, QString>>& picks)
    {
        form->NewClick();
        for (const auto& [code, quantity] : picks) {
            form->AddLineClick();
            form->rbYPBM->setChecked(true);
            form->edtGJZ->setText(code);
            form->PickClick();
            SetQuantity(quantity);
        }
    }
    // Works on the current line, which after a pick is the picked one.
    void SetQuantity(const QString& quantity)
    {
        form->qrySLDMC->Edit();
        form->qrySLDMC->FieldByName(u"QLSL00"_s).SetAsString(quantity);
        form->qrySLDMC->Post();
    }
    QString LineText(const char* field) const
    {
        return form->qrySLDMC->FieldByName(QString::fromLatin1(field)).AsString();
    }

    RecordingHost host;
    TfrmYF_KSQLGL* form = nullptr;
};
