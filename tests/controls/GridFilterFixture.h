#pragma once
// A module form with two grids over two data sets of one fixture table (texts, numbers, date-times and
// bytes), the module identity the filter templates are kept under, and readers of the rows a grid shows.

#include "DataGrid.h"
#include "DbSuite.h"
#include "ModuleGlobalsSnapshot.h"
#include "RecordingHost.h"
#include "uBaseDLLForm.h"
#include "uHisPubClass.h"
#include "uModuleGlobals.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

using namespace Qt::StringLiterals;

class TfrmYF_FilterTest : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_FilterTest(QWidget* parent = nullptr)
        : TBaseDLLForm(parent)
    {
        setObjectName(u"frmYF_FilterTest"_s);
        auto* layout = new QVBoxLayout(pnlBaseFormContainer);
        for (auto [grid, query, name] :
            {std::tuple {&dbgMain, &qryMain, u"dbgMain"_s}, std::tuple {&dbgOther, &qryOther, u"dbgOther"_s}}) {
            *query = new Query(u"select ID, MC, SL, RQ, BZ from GRID_FIXTURE order by ID"_sql, nullptr, this);
            (*query)->setObjectName(u"qry"_s + name.mid(3));
            *grid = new TDBGridEh(pnlBaseFormContainer, name);
            (*grid)->AddColumn(u"colID"_s, u"ID"_s, u"编号"_s);
            (*grid)->AddColumn(u"colMC"_s, u"MC"_s, u"名称"_s);
            (*grid)->AddColumn(u"colSL"_s, u"SL"_s, u"数量"_s);
            (*grid)->AddColumn(u"colRQ"_s, u"RQ"_s, u"日期"_s);
            (*grid)->AddColumn(u"colBZ"_s, u"BZ"_s, u"附件"_s);
            (*grid)->SetDataSet(*query);
            layout->addWidget(*grid);
        }
    }
    TDBGridEh* dbgMain = nullptr;
    TDBGridEh* dbgOther = nullptr;
    Query* qryMain = nullptr;
    Query* qryOther = nullptr;
};

class GridFilterSuite : public DbSuite
{
protected:
    static void SetUpTestSuite()
    {
        DbSuite::SetUpTestSuite();
        // The owner makes the table; the module's role fills it.
        testDb->Exec(u"create table GRID_FIXTURE (ID numeric primary key, MC varchar2(20), SL numeric, "
                     u"RQ timestamp(0), BZ bytea)"_sql);
        connection->Execute(u"insert into GRID_FIXTURE values "
                            u"(1, 'ABC', 10.00005, '2024-01-01 00:00:00', 'x'), "
                            u"(2, 'abd', 12, '2024-01-15 10:00:00', null), "
                            u"(3, 'xAbCy', 0, '2024-01-31 18:00:00', null), "
                            u"(4, null, null, null, null), "
                            u"(5, 'QRS', 100, '2024-02-01 00:00:00', null)"_sql);
        connection->Execute(u"COMMIT"_sql);
    }

    void SetUp() override
    {
        DbSuite::SetUp();
        HostContext = host.Context();
        ModuleFileName = u"DLL_YF_QPNV.dll"_s;
        CurDeptNo = 301;
        CurOperatorNo = 1001;
        // The template list is module-wide: each test reads this database's templates afresh.
        FilterTemplateList().Clear();
        FilterTemplateList().DeptNo = -1;
        form = CreateForm<TfrmYF_FilterTest>();
        form->qryMain->Open();
        form->qryOther->Open();
    }
    void TearDown() override
    {
        form->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FilterTemplateList().Clear();
        FilterTemplateList().DeptNo = -1;
        connection->Execute(u"ROLLBACK"_sql);
        testDb->Exec(u"delete from XT_GLMBMX; delete from XT_GLMB00"_sql);
        DbSuite::TearDown();
    }

    // The IDs of the records the data set lets through, in order.
    static QStringList Ids(Query* q)
    {
        QStringList ids;
        const int id = q->FieldIndex(u"ID"_s);
        for (int r = 0; r < q->RecordCount(); ++r)
            ids << q->AsStringAt(r, id);
        return ids;
    }

    // The texts of the prompts shown so far.
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& s : prompter.Log())
            texts << s.request.text;
        return texts;
    }

    // Runs act once the modal window is up; a window act leaves open is closed.
    static void WhenShown(std::function<void()> act)
    {
        QTimer::singleShot(0, [act] {
            QWidget* dialog = QApplication::activeModalWidget();
            act();
            if (dialog && dialog->isVisible())
                static_cast<QDialog*>(dialog)->done(-1);
        });
    }

    ModuleGlobalsSnapshot globals;
    RecordingHost host;
    TfrmYF_FilterTest* form = nullptr;
};
