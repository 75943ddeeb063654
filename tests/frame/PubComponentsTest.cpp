/*
 * Checks the form that holds the shared pharmacy queries and stored procedures, and the wrapper
 * functions that call those procedures and turn their outputs into a TSpResult of flag, message
 * and detail. One fixture replaces several procedures with bodies that log their arguments or give
 * fixed answers, so its tests can follow what was sent and in which order. Tests on the plain base
 * fixture compare declarations and the procedures' own refusals. Calls run on connection while the
 * log is read through testDb, so a test commits before it reads what its calls logged.
 */
#include "ModuleGlobalsSnapshot.h"
#include "SharedComponentsSuite.h"
#include "uModuleGlobals.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Adds the recording procedures, a known operator and department, and an empty log to the shared
// form. Tests that need the procedures' own bodies use SharedComponentsForm directly.
class PubComponents : public SharedComponentsForm
{
protected:
    // Runs once for the suite. It hides the base's static method of the same name, so the base
    // set-up has to be called by hand. Of the bodies, the line edit logs its arguments and refuses
    // drug 666 with flag 0, the audit and the copy build their answer from the arguments, the
    // confirmation leaves its outputs as they are, and the requisition edit raises an error.
    static void SetUpTestSuite()
    {
        SharedComponentsForm::SetUpTestSuite();
        // Recording bodies in place of procedures whose rules belong to other parts of the system.
        testDb->Exec(uR"(
            create table yf_edit_log (seq serial, op numeric, ckdh varchar, ypckpc numeric, ypnm numeric,
                                      ypmc varchar, cksl numeric, cxbz varchar, czy numeric, czyks numeric,
                                      pcommit varchar, ykrkpc varchar);
            create or replace procedure SP_YF_YPCKMX_EDIT(POPFLAG numeric, PCKDH00 varchar, INOUT PYPCKPC numeric,
                PYPQLPC numeric, PYPNM00 numeric, PYPMC00 varchar, PYPGG00 varchar, PCKDW00 varchar, PGJDJ00 numeric,
                PLSDJ00 numeric, PPFDJ00 numeric, PCKSL00 numeric, PZHL000 numeric, PCXBZ00 varchar, PCXCKPC numeric,
                PBZ0000 varchar, PSCPH00 varchar, PYPSXRQ varchar, PCKJE00 numeric, PCZY000 numeric, PCZYKS0 numeric,
                Pykrkpc varchar, PCOMMIT varchar, INOUT PZXCGBZ numeric, INOUT PTSXX00 varchar, INOUT PXXXX00 varchar)
            language plpgsql as $$
            begin
              insert into yf_edit_log (op, ckdh, ypckpc, ypnm, ypmc, cksl, cxbz, czy, czyks, pcommit, ykrkpc)
              values (POPFLAG, PCKDH00, PYPCKPC, PYPNM00, PYPMC00, PCKSL00, PCXBZ00, PCZY000, PCZYKS0, PCOMMIT, Pykrkpc);
              if PYPNM00 = 666 then
                PZXCGBZ := 0; PTSXX00 := '药品已停用'; PXXXX00 := 'line ' || PYPNM00;
              else
                PZXCGBZ := 1; PTSXX00 := '保存成功'; PXXXX00 := null;
              end if;
            end $$;
            create or replace procedure SP_YF_YPCKD0_AUDIT(PCKDH00 varchar, PQRRQ00 varchar, PQRSJ00 varchar,
                PCZY000 numeric, PCZYKS0 numeric, PCOMMIT varchar,
                INOUT PZXCGBZ numeric, INOUT PTSXX00 varchar, INOUT PXXXX00 varchar)
            language plpgsql as $$
            begin
              PZXCGBZ := 1; PTSXX00 := '审核成功'; PXXXX00 := PCKDH00 || '/' || PQRRQ00 || '/' || PCZY000;
            end $$;
            create or replace procedure SP_YF_YPSLCKQR(PYPQLDH varchar, PSYSPID numeric, PQRRBH0 numeric,
                PCZY000 numeric, PCZYKS0 numeric, PCOMMIT varchar,
                INOUT PZXCGBZ numeric, INOUT PTSXX00 varchar, INOUT PXXXX00 varchar)
            language plpgsql as $$
            begin
              null;   -- answers nothing at all
            end $$;
            create or replace procedure SP_YF_YKQLD0_COPY(PYPQLDH varchar, PCZY000 numeric, PCZYKS0 numeric,
                PCOMMIT varchar, INOUT PNEWDJH varchar, INOUT PZXCGBZ numeric, INOUT PTSXX00 varchar,
                INOUT PXXXX00 varchar)
            language plpgsql as $$
            begin
              PNEWDJH := PYPQLDH || '-1'; PZXCGBZ := 1; PTSXX00 := '复制成功';
            end $$;
            create or replace procedure SP_YK_YPQLD0_EDIT(POPFLAG numeric, INOUT PQLDH00 varchar, PYKBMBH numeric,
                PCKLXBH varchar, PCKQXBH numeric, PLYRBH0 numeric, PQLZT00 varchar, PQLRQ00 varchar,
                PQLSJ00 varchar, PSFSH00 varchar, Pzkje00 numeric, Pbz0000 varchar, Prkdh00 varchar,
                PCZY000 numeric, PCZYKS0 numeric, PCOMMIT varchar, INOUT PZXCGBZ numeric, INOUT PTSXX00 varchar,
                INOUT PXXXX00 varchar, Pqrrq00 varchar, Pqrsj00 varchar, Pqrrbh0 numeric, Pshrq00 varchar,
                Pshsj00 varchar, Psfyjd0 varchar)
            language plpgsql as $$
            begin
              raise exception 'SP_YK_YPQLD0_EDIT:该功能尚未开放!*';   -- a procedure that raises
            end $$;
        )"_sql);
    }
    void SetUp() override
    {
        SharedComponentsForm::SetUp();
        // SaveStockOutLines is not given an operator or department, and the log must show 1001 and
        // 9901, so both globals are fixed here.
        CurOperatorNo = 1001;
        CurDeptNo = 9901;
        // The table lives as long as the suite, so each test starts by emptying it. Its serial
        // column goes on counting, which does no harm because it is used for the order alone.
        testDb->Exec(u"delete from yf_edit_log"_sql);
    }
    void TearDown() override
    {
        // The wrappers are called with N for PCOMMIT, which leaves the transaction to the test.
        // This ends one that is still open, so that its changes do not reach the next test.
        connection->Execute(u"ROLLBACK"_sql);
        SharedComponentsForm::TearDown();
    }
    // op:ypckpc:ypnm:cxbz for every call, in call order.
    QString Calls() const
    {
        // The id, drug and mark are coalesced because in SQL a null joined to a text makes the
        // whole text null, and string_agg would then skip the call. A new line with no id thus
        // reads 0::990002:-, and a deletion, which has neither drug nor mark, reads 2:5::.
        return testDb->Scalar(
            u"select string_agg(op || ':' || coalesce(ypckpc::text, '') || ':' || "
            u"coalesce(ypnm::text, '') || ':' || coalesce(cxbz, ''), ' ' order by seq) from yf_edit_log"_sql);
    }
    // Compares all three parts each time, so a text left over from an earlier call cannot go
    // unnoticed behind a correct flag.
    static void ExpectResult(
        const TSpResult& result, const QString& flag, const QString& message, const QString& detail)
    {
        EXPECT_EQ(result.Flag, flag);
        EXPECT_EQ(result.Message, message);
        EXPECT_EQ(result.Detail, detail);
    }
    // SetUp overwrites the operator and department globals, so a snapshot is held for the length
    // of each test.
    ModuleGlobalsSnapshot savedGlobals;
};

TEST_F(PubComponents, FormHoldsEveryComponentUnderItsName)
{
    EXPECT_EQ(FrmYF_Pub_Components->windowTitle(), u"药房公共控件"_s);
    EXPECT_FALSE(FrmYF_Pub_Components->isVisible());
    // findChild searches by object name among the form's children, so this holds only if the query
    // is both named and owned by the form.
    EXPECT_EQ(FrmYF_Pub_Components->findChild<Query*>(u"QueryCFDY"_s), FrmYF_Pub_Components->QueryCFDY);
    EXPECT_TRUE(FrmYF_Pub_Components->QryQCFCF->CachedUpdates());
    EXPECT_EQ(FrmYF_Pub_Components->DS_CFDY->DataSet(), FrmYF_Pub_Components->QueryCFDY);
    // Both statements run against the reference database.
    FrmYF_Pub_Components->QueryCFDY->Open();
    EXPECT_EQ(FrmYF_Pub_Components->QueryCFDY->FieldCount(), 2);
    // The statement takes the prescription number as a parameter, which needs its value before
    // Open. The field count holds whether or not a row matches.
    FrmYF_Pub_Components->QryQCFCF->ParamByName(u"CFLSH0"_s).SetAsString(u"0000000001"_s);
    FrmYF_Pub_Components->QryQCFCF->Open();
    EXPECT_EQ(FrmYF_Pub_Components->QryQCFCF->FieldCount(), 21);
    // Each procedure component finds its procedure with the declared parameters in order.
    struct Expect
    {
        // A pointer to member lets one loop check differently named components, and the compiler
        // rejects a name that the form does not have.
        StoredProc TFrmYF_Pub_Components::*member;
        QStringList first;
        QString last;
        int count;
    };
    // For the SF_ functions the result counts as the first parameter, so two arguments make a
    // count of 3. Just the first names and the last one are listed here; the full lists are
    // compared further down.
    const Expect expects[] = {
        {&TFrmYF_Pub_Components::SP_YF_YPCKMX_EDIT, {u"POPFLAG"_s, u"PCKDH00"_s, u"PYPCKPC"_s}, u"PXXXX00"_s, 26},
        {&TFrmYF_Pub_Components::SP_YK_YPQLD0_EDIT, {u"POPFLAG"_s, u"PQLDH00"_s, u"PYKBMBH"_s}, u"PSFYJD0"_s, 25},
        {&TFrmYF_Pub_Components::SP_YF_YPPDQR, {u"PYPPDPC"_s, u"PCZY000"_s}, u"PSFYQR0"_s, 8},
        {&TFrmYF_Pub_Components::SP_YF_ZYDJDJCZ, {u"POPFLAG"_s, u"PTXM000"_s}, u"PZXRQ00"_s, 18},
        {&TFrmYF_Pub_Components::SP_YF_PCKCMX_DISABLE_AYPLB, {u"PYFBMBH"_s}, u"PXXXX00"_s, 9},
        {&TFrmYF_Pub_Components::SF_YK_GETLSH, {u"Result"_s, u"P_LSH"_s, u"P_BMBH"_s}, u"P_BMBH"_s, 3},
        {&TFrmYF_Pub_Components::SF_YK_GETDJH, {u"Result"_s, u"P_LSH"_s, u"P_DJH"_s}, u"P_DJH"_s, 3},
    };
    for (const Expect& e : expects) {
        StoredProc& proc = FrmYF_Pub_Components->*(e.member);
        SCOPED_TRACE(proc.StoredProcName().toStdString());
        // An ASSERT, because the lines after it index up to count - 1 and must not run with fewer
        // parameters.
        ASSERT_EQ(proc.ParamCount(), e.count);
        for (int i = 0; i < e.first.size(); ++i)
            EXPECT_EQ(proc.Params(i).Name().compare(e.first[i], Qt::CaseInsensitive), 0)
                << proc.Params(i).Name().toStdString();
        EXPECT_EQ(proc.Params(e.count - 1).Name().compare(e.last, Qt::CaseInsensitive), 0);
    }
    EXPECT_EQ(FrmYF_Pub_Components->SP_YF_JYDZCKD.ParamByName(u"PCKDH00"_s).Direction(), ParamDirection::InputOutput);
}

TEST_F(PubComponents, ARaisingProcedureAnswersFailedWithTheDatabaseTextAsDetail)
{
    // When a procedure raises, its outputs never arrive, so the wrapper builds the answer itself:
    // flag 0, a message naming the procedure, and the database text unchanged, with its prefix and
    // closing star.
    ExpectResult(EditStoreRequisition(u"1"_s, u"0000000009"_s, u"501"_s, u"05"_s, u"401"_s, u"1001"_s, u"3"_s, {}, {},
                     u"N"_s, {}, {}, {}, u"1001"_s, u"9901"_s, u"N"_s, {}, {}, {}, {}, {}, {}),
        u"0"_s, u"过程 SP_YK_YPQLD0_EDIT 执行失败"_s, u"SP_YK_YPQLD0_EDIT:该功能尚未开放!*"_s);
    EXPECT_TRUE(prompter.Log().empty()); // the wrapper shows nothing itself
}

// What a refusal's box shows of a procedure's answer: never nothing while the answer says anything.
TEST(SpResultReason, TheUserTextOfARaisedErrorElseTheMessageElseTheDetailElseTheCallersWords)
{
    // Shows the order of choice. In the first case the detail has the form of a raised error and
    // wins over a message that is not blank; the name up to the colon and the closing star are
    // dropped. In the third the detail is plain text, so the message wins. A message of blanks
    // counts as none and lets PDZT00=1 through, and with both empty the caller's words are used.
    const struct
    {
        QString message, detail, reason;
    } cases[] = {
        {u"过程 SP_YK_YPQLD0_EDIT 执行失败"_s, u"SP_YK_YPQLD0_EDIT:该功能尚未开放!*"_s, u"该功能尚未开放!"_s},
        {u"申领单0000009701没有领用数量,不能确认出库!"_s, {}, u"申领单0000009701没有领用数量,不能确认出库!"_s},
        {u"阿莫西林胶囊(批号Q9701)的领用数量超过批次库存!"_s, u"领用2,库存0.3333"_s,
            u"阿莫西林胶囊(批号Q9701)的领用数量超过批次库存!"_s},
        {u"  "_s, u"PDZT00=1"_s, u"PDZT00=1"_s},
        {{}, {}, u"对申领单确认操作失败！"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        EXPECT_EQ((TSpResult {u"0"_s, c.message, c.detail}).Reason(u"对申领单确认操作失败！"_s), c.reason);
    }
}

TEST_F(PubComponents, FailedBorrowConversionEmptiesItsNumber)
{
    // Starts with a number so that the test can see it emptied. A caller that passes an old number
    // must not take it for the result of a refused conversion.
    QString number = u"0000000042"_s;
    const TSpResult result
        = ConvertBorrowToStockOut(u"0000000007"_s, u"1"_s, u""_s, u"1001"_s, u"9901"_s, u"N"_s, number);
    EXPECT_EQ(number, u""_s);
    ExpectResult(result, u"0"_s, u"借药单0000000007不存在!"_s, u""_s);
    connection->Execute(u"ROLLBACK"_sql);
}

TEST_F(PubComponents, EveryCallAnswersAllThreeOfItsOwnResults)
{
    // The audit body returns three of its arguments joined by slashes, so the detail proves that
    // the document, date and operator reached the right parameters.
    ExpectResult(AuditStockOutDoc(u"0000000003"_s, u"20260301"_s, u"08:00:00"_s, u"1001"_s, u"9901"_s, u"N"_s), u"1"_s,
        u"审核成功"_s, u"0000000003/20260301/1001"_s);

    // No ROLLBACK follows this failure, yet the next audit must succeed, so a wrapper has to leave
    // the connection usable after a procedure has raised.
    ExpectResult(EditStoreRequisition(u"1"_s, u"0000000009"_s, u"501"_s, u"05"_s, u"401"_s, u"1001"_s, u"3"_s, {}, {},
                     u"N"_s, {}, {}, {}, u"1001"_s, u"9901"_s, u"N"_s, {}, {}, {}, {}, {}, {}),
        u"0"_s, u"过程 SP_YK_YPQLD0_EDIT 执行失败"_s, u"SP_YK_YPQLD0_EDIT:该功能尚未开放!*"_s);

    // A procedure that leaves every output empty answers empty texts, nothing of a call before it.
    ExpectResult(AuditStockOutDoc(u"0000000003"_s, u"20260301"_s, u"08:00:00"_s, u"1001"_s, u"9901"_s, u"N"_s), u"1"_s,
        u"审核成功"_s, u"0000000003/20260301/1001"_s);
    const TSpResult empty
        = ConfirmRequisitionStockOut(u"0000000009"_s, u"77"_s, u"1002"_s, u"1001"_s, u"9901"_s, u"N"_s);
    // The audit just before left 审核成功 and a detail behind. Empty texts here show that outputs are
    // read afresh for each call. An empty flag does not count as failed, so Failed() alone is no
    // proof of success.
    ExpectResult(empty, u""_s, u""_s, u""_s);
    EXPECT_FALSE(empty.Failed());

    // Passed by reference and overwritten: the old text must give way to the number the copy
    // procedure hands back.
    QString newNo = u"stale"_s;
    const TSpResult copied = CopyStoreRequisition(u"0000000009"_s, u"1001"_s, u"9901"_s, u"N"_s, newNo);
    EXPECT_EQ(newNo, u"0000000009-1"_s);
    ExpectResult(copied, u"1"_s, u"复制成功"_s, u""_s);
}

TEST_F(PubComponents, SaveStockOutLinesDeletesInsertsAndUpdatesByTheIdLists)
{
    // One row for each way a line can go: 7 has an id in the changed list, 0 is a new line, 9 has
    // an id in neither list, and 5 is in both lists.
    Query lines(u"select * from (values (7, 990001, '片剂A', 3, 'Z', '11'), (0, 990002, '片剂B', 4, '-', ''), "
                u"(9, 990003, '片剂C', 5, 'Z', ''), (5, 990004, '片剂D', 6, 'Z', '')) "
                u"v(YPCKPC, YPNM00, YPMC00, CKSL00, CXBZ00, YKRKPC)"_sql);
    lines.Open();
    const TSpResult result = SaveStockOutLines(u"0000000100"_s, {5}, {5, 7}, lines);
    connection->Execute(u"COMMIT"_sql);

    // Line 5 deleted once and not updated; 7 updated; the new row inserted; 9 left alone.
    EXPECT_EQ(Calls(), u"2:5:: 1:7:990001:Z 0::990002:-"_s);
    // Distinct folds the three calls into one text, so a single group proves that each of them,
    // the deletion included, carried the same operator, department, commit flag and document
    // number.
    EXPECT_EQ(testDb->Scalar(u"select string_agg(distinct czy || '/' || czyks || '/' || pcommit || '/' || ckdh, ',') "
                             u"from yf_edit_log"_sql),
        u"1001/9901/N/0000000100"_s);
    EXPECT_EQ(testDb->Scalar(u"select ykrkpc from yf_edit_log where op = 1"_sql), u"11"_s);
    // The answer of the last line sent.
    ExpectResult(result, u"1"_s, u"保存成功"_s, u""_s);
}

TEST_F(PubComponents, SaveStockOutLinesSendsZWithoutAMarkFieldAndStopsAtTheFirstFailure)
{
    // The query has no CXBZ00 column, so the mark falls back to Z. The second row uses drug 666,
    // which the recording body refuses.
    Query lines(u"select * from (values (0, 990001, 2), (0, 666, 1), (0, 990003, 1)) v(YPCKPC, YPNM00, CKSL00)"_sql);
    lines.Open();
    const TSpResult result = SaveStockOutLines(u"0000000101"_s, {}, {}, lines);
    // The refusal is an ordinary answer and not a raised error, so the log row of the refused call
    // survives the commit and appears in Calls(). The third row is missing because sending stops
    // at the first flag 0.
    connection->Execute(u"COMMIT"_sql);

    EXPECT_EQ(Calls(), u"0::990001:Z 0::666:Z"_s);
    ExpectResult(result, u"0"_s, u"药品已停用"_s, u"line 666"_s);
}

TEST_F(PubComponents, SaveStockOutLinesStopsWhenADeleteFails)
{
    Query lines(u"select * from (values (0, 990001, 2)) v(YPCKPC, YPNM00, CKSL00)"_sql);
    lines.Open();
    // The trigger makes the log's own insert fail for operation 2, so a deletion raises inside the
    // procedure while inserts and updates would still pass. It is dropped before the checks,
    // because later tests use the same table.
    testDb->Exec(
        u"create or replace function yf_fail_deletes() returns trigger language plpgsql as $$ "
        u"begin if new.op = 2 then raise exception 'SP_YF_YPCKMX_EDIT:明细已确认,不能删除!*'; end if; "
        u"return new; end $$; "
        u"create trigger yf_fail_deletes before insert on yf_edit_log for each row execute function yf_fail_deletes()"_sql);
    const TSpResult result = SaveStockOutLines(u"0000000102"_s, {3, 4}, {}, lines);
    connection->Execute(u"COMMIT"_sql);
    testDb->Exec(u"drop trigger yf_fail_deletes on yf_edit_log"_sql);

    // The raise undoes the log row of the deletion, and the new line waiting in the query would
    // have been logged as operation 0. An empty log therefore shows that nothing was sent after
    // the failure.
    EXPECT_EQ(Calls(), u""_s);
    EXPECT_EQ(result.Flag, u"0"_s);
    EXPECT_EQ(result.Message, u"过程 SP_YF_YPCKMX_EDIT 执行失败"_s);
    // Checked with contains, so this test does not depend on what the database puts around the
    // raised text.
    EXPECT_TRUE(result.Detail.contains(u"明细已确认,不能删除!*"_s));
}

TEST_F(PubComponents, SaveStockOutLinesWithNothingToSendAnswersNoFailure)
{
    // A failed call just before does not make the next save look failed.
    ASSERT_TRUE(EditStoreRequisition(u"1"_s, u"0000000009"_s, u"501"_s, u"05"_s, u"401"_s, u"1001"_s, u"3"_s, {}, {},
        u"N"_s, {}, {}, {}, u"1001"_s, u"9901"_s, u"N"_s, {}, {}, {}, {}, {}, {})
                    .Failed());
    Query lines(u"select * from (values (9, 990001, 2)) v(YPCKPC, YPNM00, CKSL00)"_sql);
    lines.Open();
    const TSpResult result = SaveStockOutLines(u"0000000103"_s, {0}, {}, lines);
    EXPECT_EQ(Calls(), u""_s);
    EXPECT_FALSE(result.Failed());
    EXPECT_EQ(result.Flag, u""_s);
}

TEST_F(PubComponents, ProceduresOfLaterSubsystemsNeverReportSuccess)
{
    for (auto member : {&TFrmYF_Pub_Components::SP_YF_ZLKCYPCKC, &TFrmYF_Pub_Components::SP_YF_YPKCJZ,
             &TFrmYF_Pub_Components::SP_YF_JPSCHZBQ, &TFrmYF_Pub_Components::SP_YF_JPPSD,
             &TFrmYF_Pub_Components::SP_YF_JCDXJY, &TFrmYF_Pub_Components::SP_YF_KSJCZRKD,
             &TFrmYF_Pub_Components::SP_YF_KSJYZCKD, &TFrmYF_Pub_Components::SP_YF_MZCFZRKD,
             &TFrmYF_Pub_Components::SP_YF_PCKCMX_DISABLE_AYPLB}) {
        StoredProc& proc = FrmYF_Pub_Components->*member;
        SCOPED_TRACE(proc.StoredProcName().toStdString());
        proc.ClearParams();
        try {
            proc.ExecProc();
            // Reached only if the procedure did not raise. It records the failure and lets the
            // loop go on to the remaining procedures.
            ADD_FAILURE() << "the call succeeded";
        } catch (const DbError& e) {
            EXPECT_EQ(e.Message(), proc.StoredProcName() + u":该功能尚未开放!*"_s);
        }
        // After an error PostgreSQL refuses further statements in the same transaction, so each
        // round ends it before the next procedure is called.
        connection->Execute(u"ROLLBACK"_sql);
    }
}

// The reference declarations as the module finds them: name, n(umber) or t(ext), '>' for what the
// procedure writes back. A document number declared as a number would lose its leading zeros.
TEST_F(SharedComponentsForm, EveryProcedureIsDeclaredWithItsParametersInOrder)
{
    // The two runs of parameters that most declarations share. SP_YF_PCKCMX_DISABLE_AYPLB declares
    // its flag as text, and SP_YF_ZYDJDJCZ has PXTCZY0 between the operator and the department, so
    // these two spell out the part that differs.
    const QString answer = u"PZXCGBZ:n> PTSXX00:t> PXXXX00:t>"_s;
    const QString who = u"PCZY000:n PCZYKS0:n PCOMMIT:t"_s;
    const std::pair<StoredProc TFrmYF_Pub_Components::*, QString> declarations[] = {
        {&TFrmYF_Pub_Components::SF_YK_GETDJH, u"RESULT:t> P_LSH:t P_DJH:t"_s},
        {&TFrmYF_Pub_Components::SF_YK_GETLSH, u"RESULT:t> P_LSH:t P_BMBH:t"_s},
        {&TFrmYF_Pub_Components::SP_YF_ZLKCYPCKC, u"P_YFBMBH:n"_s},
        {&TFrmYF_Pub_Components::SP_YF_YPKCJZ, u"P_YFBMBH:n P_CZYBH0:n P_DQRQ00:t P_DQSJ00:t"_s},
        {&TFrmYF_Pub_Components::SP_YF_YPCKMX_EDIT,
            u"POPFLAG:n PCKDH00:t PYPCKPC:n> PYPQLPC:n PYPNM00:n PYPMC00:t PYPGG00:t PCKDW00:t PGJDJ00:n PLSDJ00:n "
            u"PPFDJ00:n PCKSL00:n PZHL000:n PCXBZ00:t PCXCKPC:n PBZ0000:t PSCPH00:t PYPSXRQ:t PCKJE00:n PCZY000:n "
            u"PCZYKS0:n PYKRKPC:t PCOMMIT:t "_s
                + answer},
        {&TFrmYF_Pub_Components::SP_YF_YPCKD0_AUDIT, u"PCKDH00:t PQRRQ00:t PQRSJ00:t "_s + who + u' ' + answer},
        {&TFrmYF_Pub_Components::SP_YF_PDZDHB, u"PYPPDPC:n "_s + who + u' ' + answer},
        {&TFrmYF_Pub_Components::SP_YF_YPPDQR, u"PYPPDPC:n "_s + who + u' ' + answer + u" PSFYQR0:t"_s},
        {&TFrmYF_Pub_Components::SP_YF_BGPDZT, u"PYPPDPC:n PPDZT00:t "_s + who + u' ' + answer},
        {&TFrmYF_Pub_Components::SP_YF_YPRKD0_AUDIT, u"PRKDH00:t PQRRQ00:t PQRSJ00:t "_s + who + u' ' + answer},
        {&TFrmYF_Pub_Components::SP_YK_YPQLD0_EDIT,
            u"POPFLAG:n PQLDH00:t> PYKBMBH:n PCKLXBH:t PCKQXBH:n PLYRBH0:n PQLZT00:t PQLRQ00:t PQLSJ00:t PSFSH00:t "
            u"PZKJE00:n PBZ0000:t PRKDH00:t "_s
                + who + u' ' + answer + u" PQRRQ00:t PQRSJ00:t PQRRBH0:n PSHRQ00:t PSHSJ00:t PSFYJD0:t"_s},
        {&TFrmYF_Pub_Components::SP_YF_YPSLCKQR, u"PYPQLDH:t PSYSPID:n PQRRBH0:n "_s + who + u' ' + answer},
        {&TFrmYF_Pub_Components::SP_YF_YKQLD0_COPY, u"PYPQLDH:t "_s + who + u" PNEWDJH:t> "_s + answer},
        {&TFrmYF_Pub_Components::SP_YF_JPSCHZBQ,
            u"PTEMPID:n PYYRQ00:t PPSPC00:t PYFBMBH:n PZJLB00:t PJYLX00:t "_s + who + u" PTXMHZ0:t> "_s + answer},
        {&TFrmYF_Pub_Components::SP_YF_ZYDJDJCZ,
            u"POPFLAG:t PTXM000:t PCZY000:n PXTCZY0:n PCZYKS0:n PCOMMIT:t "_s + answer
                + u" PSFQX00:t PBZ0000:t PTQFZSL:n PJPSJ00:n PTJSJ00:n PEJSJ00:n PEJSJ01:n PEJSJ02:n PZXRQ00:t"_s},
        {&TFrmYF_Pub_Components::SP_YF_JPPSD, u"PMXBQID:t "_s + who + u" PPSDH00:t> "_s + answer},
        {&TFrmYF_Pub_Components::SP_YF_JCDXJY, u"PYFBMBH:n "_s + who + u' ' + answer + u" PKSBMBH:n PJYJZRQ:t"_s},
        {&TFrmYF_Pub_Components::SP_YF_JYDZCKD, u"PYCKDH0:t PCKSLLX:t PCKMXC0:t "_s + who + u" PCKDH00:t> "_s + answer},
        {&TFrmYF_Pub_Components::SP_YF_KSJCZRKD,
            u"PRKDH00:t> PYFBMBH:n PRKBMBH:n PTEMPID:n PYPNMC0:t "_s + who + u' ' + answer},
        {&TFrmYF_Pub_Components::SP_YF_KSJYZCKD, u"PCKDH00:t> PYFBMBH:n PCKBMBH:n PTEMPID:n "_s + who + u' ' + answer},
        {&TFrmYF_Pub_Components::SP_YF_ZYDJBQ_PRINT, u"PID0000:n "_s + who + u' ' + answer},
        {&TFrmYF_Pub_Components::SP_YF_MZCFZRKD, u"PRKDH00:t> PCFLSH0:t PRKDBZ0:t "_s + who + u' ' + answer},
        {&TFrmYF_Pub_Components::SP_YF_PCKCMX_DISABLE_AYPLB,
            u"PYFBMBH:t PCZFLMC:t PGYLX00:t "_s + who + u" PZXCGBZ:t> PTSXX00:t> PXXXX00:t>"_s},
    };
    for (const auto& [member, expected] : declarations) {
        StoredProc& proc = FrmYF_Pub_Components->*member;
        QStringList found;
        for (int i = 0; i < proc.ParamCount(); ++i) {
            Param& p = proc.Params(i);
            // A type that is neither number nor text shows as a question mark, so it fails the
            // comparison and can be seen in the message.
            const QChar kind = p.DataType() == FieldKind::Number ? u'n' : p.DataType() == FieldKind::Text ? u't' : u'?';
            // Any direction other than plain input gets the mark, so function results, outputs and
            // in-out parameters look alike. Names are put in upper case, which leaves their case
            // out of the comparison.
            found << p.Name().toUpper() + u':' + kind + (p.Direction() == ParamDirection::Input ? u""_s : u">"_s);
        }
        // Comparing one joined text checks the number, order, names, types and directions of the
        // parameters together, and a mismatch prints both lists.
        EXPECT_EQ(found.join(u' '), expected) << proc.StoredProcName().toStdString();
    }
}

// The procedures the PubComponents suite replaces by recording bodies: as delivered, they too fail
// clearly until the work they belong to gives them their body.
TEST_F(SharedComponentsForm, ReplacedProceduresAlsoFailUntilTheyHaveTheirBody)
{
    // The store's confirmation has its body: a requisition that does not exist is refused.
    const TSpResult confirm
        = ConfirmRequisitionStockOut(u"0000000009"_s, u"77"_s, u"1002"_s, u"1001"_s, u"9901"_s, u"N"_s);
    // The recording body would leave this flag empty, so the 0 and the text naming the requisition
    // show that the procedure's own body answered.
    EXPECT_EQ(confirm.Flag, u"0"_s);
    EXPECT_EQ(confirm.Message, u"申领单0000000009不存在!"_s);
    // The copy has its body: a requisition that does not exist is not copied.
    QString newNo = u"stale"_s;
    // The number goes in as stale and must come back empty, so a refused copy cannot leave a
    // caller with an old requisition number.
    const TSpResult copy = CopyStoreRequisition(u"0000000009"_s, u"1001"_s, u"9901"_s, u"N"_s, newNo);
    EXPECT_EQ(copy.Flag, u"0"_s);
    EXPECT_TRUE(newNo.isEmpty());
    connection->Execute(u"ROLLBACK"_sql);
}

} // namespace
