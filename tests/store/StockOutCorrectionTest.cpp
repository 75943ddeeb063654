// Stock-out correction: the selected lines of a confirmed document reversed by one procedure call, the
// stock back in the batches it left, prescription stock-outs refused, and two workstations reversing one
// line at once.
#include "DataGrid.h"
#include "StockOutFixture.h"
#include "UnitYF_CKCX.h"
#include "UserMaskEdit.h"
#include "uStockOutBooking.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QToolButton>
#include <atomic>
#include <thread>

namespace {

class StockOutCorrection : public StockOutSuite
{
protected:
    void TearDown() override
    {
        delete form;
        StockOutSuite::TearDown();
    }
    // A confirmed document booked through the confirmation.
    void Confirmed(const QString& no, const QString& type, const QList<LineRow>& lines)
    {
        Document(no, type, 201, lines);
        TStockOutConfirmSettings settings;
        settings.OperatorNo = 1001;
        settings.DeptNo = 401;
        ASSERT_EQ(ConfirmStockOut(no, settings).Result, TStockOutOutcome::Done);
    }
    void Load(const QString& no)
    {
        form = CreateForm<TfrmYF_CKCX>();
        form->show();
        QCoreApplication::processEvents();
        form->UMEdtSLDH->setText(no);
        form->LoadDocument();
    }
    void Select(std::initializer_list<int> rows)
    {
        auto* selection = form->DBGridEh1->selectionModel();
        bool first = true;
        for (int row : rows) {
            selection->setCurrentIndex(form->DBGridEh1->model()->index(row, 0),
                (first ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select)
                    | QItemSelectionModel::Rows);
            first = false;
        }
    }
    QStringList Listed() const
    {
        QStringList ids;
        for (int r = 0; r < form->QuerySLMX->RecordCount(); ++r)
            ids << form->QuerySLMX->AsStringAt(r, form->QuerySLMX->FieldIndex(u"YPCKPC"_s));
        return ids;
    }
    int Batch(int batch) const
    {
        return testDb->Scalar(u"select YKKCSL from YF_PCKCMX where KCLSH0 = :B"_sql, {{u"B"_s, batch}}).toInt();
    }

    TfrmYF_CKCX* form = nullptr;
};

TEST_F(StockOutCorrection, TheSelectedLinesAreReversedAndTheirStockComesBack)
{
    const int drug = Stock(401, 1001), other = Stock(401, 1101);
    const int batch1 = Batch(1), batch11 = Batch(11);
    Confirmed(u"6700000101"_s, u"01"_s, {{1}, {2, u"板"_s, 12, 6}, {1, u"盒"_s, 20, 15, 0, 1101}});
    const QStringList ids = LineIds(u"6700000101"_s);
    Load(u"6700000101"_s);
    EXPECT_EQ(form->stLYBM->text(), u"内科"_s);
    EXPECT_EQ(form->stCKLX->text(), u"科室领药"_s);
    ASSERT_EQ(Listed(), ids);

    Select({0, 2});
    form->TBtnReverse->click();

    EXPECT_EQ(Shown(), QStringList {u"冲销成功."_s});
    EXPECT_EQ(Listed(), QStringList {ids[1]});
    const QString reversal = Scalar(u"select CKDH00 from YF_YPCKD0 where BZ0000 = '冲销6700000101'"_sql);
    ASSERT_FALSE(reversal.isEmpty());
    // One call for both: one reversal document with a negative line for each.
    EXPECT_EQ(Scalar(u"select string_agg(CXCKPC || ' ' || CKSL00 || ' ' || CXBZ00, ', ' order by CXCKPC)"
                     " from YF_YPCKMX where CKDH00 = :N"_sql,
                  reversal),
        ids[0] + u" -1 -, "_s + ids[2] + u" -1 -"_s);
    EXPECT_EQ(
        Scalar(u"select string_agg(CXBZ00, '' order by YPCKPC) from YF_YPCKMX where CKDH00 = :N"_sql, u"6700000101"_s),
        u"FZF"_s);
    EXPECT_EQ(Stock(401, 1001), drug - 24);
    EXPECT_EQ(Stock(401, 1101), other);
    // Back into the batch the box left: the one that expires first.
    EXPECT_EQ(Batch(1), batch1);
    EXPECT_EQ(Batch(11), batch11 - 24);
}

TEST_F(StockOutCorrection, NothingIsReversedWithoutASelectionAStaleNumberOrForAPrescriptionStockOut)
{
    Confirmed(u"6700000111"_s, u"03"_s, {{1}});
    Load(u"6700000111"_s);
    Select({0});
    form->TBtnReverse->click();
    EXPECT_EQ(Shown(), QStringList {u"处方出库不允许出库错误更正，请到退药菜单进行退药操作！"_s});
    EXPECT_EQ(Scalar(u"select CXBZ00 from YF_YPCKMX where CKDH00 = :N"_sql, u"6700000111"_s), u"Z"_s);
    delete form;
    form = nullptr;

    prompter.Reset();
    Confirmed(u"6700000112"_s, u"01"_s, {{1}});
    Load(u"6700000112"_s);
    form->DBGridEh1->clearSelection();
    form->TBtnReverse->click();
    EXPECT_EQ(Shown(), QStringList {u"请先选择需要冲销的出库批次,再做冲销操作."_s});

    // A number typed over the loaded one, without Enter: the button does nothing.
    prompter.Reset();
    Select({0});
    form->UMEdtSLDH->setText(u"6700000111"_s);
    EXPECT_FALSE(form->TBtnReverse->isEnabled());
    form->TBtnReverseClick();
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(Scalar(u"select CXBZ00 from YF_YPCKMX where CKDH00 = :N"_sql, u"6700000112"_s), u"Z"_s);

    // An entered document is no document to correct.
    Document(u"6700000113"_s, u"01"_s, 201, {{1}});
    form->UMEdtSLDH->setText(u"6700000113"_s);
    form->LoadDocument();
    EXPECT_EQ(Shown(), QStringList {u"该出库单不存在！"_s});
    EXPECT_TRUE(Listed().isEmpty());
}

TEST_F(StockOutCorrection, TwoWorkstationsReversingOneLineBookItOnce)
{
    Confirmed(u"6700000121"_s, u"01"_s, {{2}});
    const QString line = LineIds(u"6700000121"_s).value(0) + u"*"_s;
    const int drug = Stock(401, 1001);
    const QString conninfo = testDb->ConnInfo();
    const auto reverse = [&line](Database* db) {
        StoredProc proc(u"SP_YF_CKPCCX"_s, db);
        proc.ParamByName(u"P_BCCKDH"_s).SetAsString(u"6700000121"_s);
        proc.ParamByName(u"PS_YPCKPC"_s).SetAsString(line);
        proc.ParamByName(u"P_SFCP"_s).SetAsInteger(0);
        proc.ParamByName(u"P_CZYBH0"_s).SetAsInteger(1001);
        proc.ParamByName(u"P_OUT_CKDH"_s).SetAsString({});
        proc.ExecProc();
    };
    std::unique_ptr<Database> first = testDb->Connect();
    reverse(first.get());

    std::atomic<int> pid {0};
    QString secondError;
    std::thread other([&] {
        std::unique_ptr<Database> db = Database::Open(conninfo);
        pid = db->BackendPid();
        try {
            reverse(db.get());
        } catch (const DbError& e) {
            secondError = e.ErrorText();
        }
        db->Execute(u"ROLLBACK"_sql);
    });
    bool waiting = false;
    for (int i = 0; i < 200 && !waiting; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        waiting = pid != 0
            && testDb->Scalar(u"select count(*) from pg_stat_activity where pid = :P and wait_event_type = 'Lock'"_sql,
                   {{u"P"_s, int(pid)}})
                == u"1"_s;
    }
    EXPECT_TRUE(waiting) << "the second reversal did not wait for the first";
    first->Execute(u"COMMIT"_sql);
    other.join();

    EXPECT_TRUE(secondError.contains(u"已经冲销"_s)) << secondError.toStdString();
    EXPECT_EQ(Stock(401, 1001), drug + 48);
    EXPECT_EQ(Scalar(u"select count(*) from YF_YPCKMX where CXCKPC is not null and CXCKPC = :N"_sql,
                  LineIds(u"6700000121"_s).value(0)),
        u"1"_s);
}

} // namespace
