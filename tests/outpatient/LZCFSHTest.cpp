// The circulated prescription review: the pre-check with its original, revocation, buttons, searches,
// prints, the insurance steps and the window's settings.

#include "LZCFSHFixture.h"
#include "Timer.h"
#include "UnitYF_LZCFSH_YBXZXX.h"
#include "UserMaskEdit.h"
#include "uCAManager.h"
#include "uCirculatedPrescriptions.h"
#include "uModuleLifetime.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The usual path through a test is to store prescriptions and script the service's answers, call
// Open, which already loads the list, then press the window's own buttons. The outcome is read
// from three records: the prompts shown, the events the server received and the values committed
// in the database. These records grow through a test, so a step that looks at its own effect alone
// has to reset them or count from where it began.
class LZCFSHTest : public LZCFSHSuite
{
};

TEST_F(LZCFSHTest, PreCheckUploadsTheOriginalAndCommitsEachStep)
{
    Prescription(u"T100000001"_s);
    // The click below runs both steps in one go, so both answers have to be in place beforehand.
    server->Script({{u"YF_RX_UPLOADCHK"_s, One(Ok())}, {u"YF_RX_FILEUPD"_s, One(Ok())}});
    Open();
    Select(u"T100000001"_s);
    EXPECT_EQ(form->QueryMZCF->FieldByName(u"CFZT00"_s).AsString(), u"新开"_s);
    form->TBtnAdd->click();

    // Comparing the whole list fixes the order, pre-check before upload, and also shows that no
    // further request went out.
    EXPECT_EQ(server->ReceivedEvents(), (QStringList {u"YF_RX_UPLOADCHK"_s, u"YF_RX_FILEUPD"_s}));
    EXPECT_EQ(
        GetTagValue(Received(u"YF_RX_UPLOADCHK"_s).value(0)[u"request"_s].toString(), u"cflsh0"_s), u"T100000001"_s);
    EXPECT_EQ(
        GetTagValue(Received(u"YF_RX_FILEUPD"_s).value(0)[u"request"_s].toString(), u"cflsh0"_s), u"T100000001"_s);
    EXPECT_EQ(Shown(), (QStringList {u"预核验成功！"_s, u"原件上传成功"_s}));
    // Committed: another workstation sees the review and the upload by this operator.
    EXPECT_EQ(Committed(u"CFZTBZ"_s, u"T100000001"_s), u"2"_s);
    // YHSCRY and SFRY00 are filled by the pre-check and YJSCRY by the upload, so all three hold
    // operator 1001 only if both steps ran.
    for (const QString& column : {u"YHSCRY"_s, u"SFRY00"_s, u"YJSCRY"_s})
        EXPECT_EQ(Committed(column, u"T100000001"_s), u"1001"_s) << column.toStdString();
    // The expected day is asked of the database, in the same eight digits the columns hold.
    const QString today = testDb->Scalar(u"select to_char(sysdate(), 'yyyymmdd')"_sql);
    for (const QString& column : {u"YHSCRQ"_s, u"SFRQ00"_s, u"YJSCRQ"_s})
        EXPECT_EQ(Committed(column, u"T100000001"_s), today) << column.toStdString();
    // The report library made the original; the database holds its bytes as one line of Base64.
    QFile pdf(HostFile(u"流转处方PDF/T100000001.PDF"_s));
    // Ends the test if there is no file, as the comparisons below would then work on empty bytes.
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    const QString stored = Committed(u"PDF000"_s, u"T100000001"_s);
    EXPECT_FALSE(stored.contains(u'\n'));
    // Decoding skips characters that are not Base64, line breaks among them, so this comparison
    // would pass with breaks in the column; the check above is what rules them out.
    EXPECT_EQ(QByteArray::fromBase64(stored.toLatin1()), bytes);
    // The list shows the new state on the same prescription, and the log tells the steps.
    EXPECT_EQ(form->QueryMZCF->FieldByName(u"CFLSH0"_s).AsString(), u"T100000001"_s);
    EXPECT_EQ(form->QueryMZCF->FieldByName(u"CFZT00"_s).AsString(), u"原件上传"_s);
    EXPECT_TRUE(Logged().contains(u"处方号:T100000001 审核结束"_s));
}

// Covers a refusal at each of the two steps. A refused pre-check ends the click before the upload
// and leaves no review row, while a refused upload keeps the pre-check that was committed before
// it. State 3 is a revoked prescription, which may start over.
TEST_F(LZCFSHTest, RefusedPreCheckLeavesNoRowAndRevokedOnePreChecksAgain)
{
    Prescription(u"T200000001"_s);
    Prescription(u"T200000002"_s, u"3"_s);
    server->Script({{u"YF_RX_UPLOADCHK"_s, One(Refused(u"处方用量超限"_s))}});
    Open();
    Select(u"T200000001"_s);
    form->TBtnAdd->click();
    EXPECT_EQ(Shown(), QStringList {u"处方用量超限"_s});
    // Counting rows tells a missing row, which reads 0, from a row whose columns are merely empty.
    EXPECT_EQ(Committed(u"count(*)"_s, u"T200000001"_s), u"0"_s);
    EXPECT_EQ(form->QueryMZCF->FieldByName(u"CFZT00"_s).AsString(), u"新开"_s);
    EXPECT_EQ(server->ReceivedEvents(), QStringList {u"YF_RX_UPLOADCHK"_s});

    // Revoked: pre-checked again; with the upload refused it stays pre-checked, original stored.
    server->Script({{u"YF_RX_UPLOADCHK"_s, One(Ok())}, {u"YF_RX_FILEUPD"_s, One(Refused(u"文件过大"_s))}});
    // Clears the refusal told above, so that Shown holds only the prompts of the second click.
    prompter.Reset();
    Select(u"T200000002"_s);
    EXPECT_TRUE(form->TBtnAdd->isEnabled());
    form->TBtnAdd->click();
    EXPECT_EQ(Shown(), (QStringList {u"预核验成功！"_s, u"文件过大"_s}));
    // The state stays at 1 and not 2, which is why the button's caption below offers the upload
    // alone.
    EXPECT_EQ(Committed(u"CFZTBZ"_s, u"T200000002"_s), u"1"_s);
    EXPECT_EQ(Committed(u"YHSCRY"_s, u"T200000002"_s), u"1001"_s);
    EXPECT_FALSE(Committed(u"PDF000"_s, u"T200000002"_s).isEmpty());
    EXPECT_EQ(form->TBtnAdd->text(), u"原件上传(&Y)"_s);
}

// The review row's writes without the window: each kept at once by the operator, and a refused write is
// told once and ends the step with nothing kept and no transaction left open.
TEST_F(LZCFSHTest, TheReviewRowMovesThroughItsStatesAndAFailedWriteKeepsNothing)
{
    Prescription(u"T250000001"_s);
    // The last argument is true where the prescription has no review row yet and false where it
    // has one. The operators differ from call to call, so each column shows which step wrote it.
    RecordPreCheck(u"T250000001"_s, 1003, true);
    EXPECT_EQ(Committed(u"CFZTBZ"_s, u"T250000001"_s), u"1"_s);
    EXPECT_EQ(Committed(u"YHSCRY"_s, u"T250000001"_s), u"1003"_s);
    StoreOriginal(u"T250000001"_s, u"JVBERi0="_s);
    EXPECT_EQ(Committed(u"PDF000"_s, u"T250000001"_s), u"JVBERi0="_s);
    RecordOriginalUploaded(u"T250000001"_s, 1002);
    // State and operator are joined into one string: state 2 and operator 1002 read 21002, and
    // after the second pre-check state 1 and operator 1001 read 11001.
    EXPECT_EQ(Committed(u"CFZTBZ"_s, u"T250000001"_s) + Committed(u"YJSCRY"_s, u"T250000001"_s), u"21002"_s);
    // A new pre-check takes the row from state 2 back to 1 and puts its own operator in place of
    // the earlier one.
    RecordPreCheck(u"T250000001"_s, 1001, false);
    EXPECT_EQ(Committed(u"CFZTBZ"_s, u"T250000001"_s) + Committed(u"SFRY00"_s, u"T250000001"_s), u"11001"_s);

    // The constraint makes the database itself refuse state 2. The row has to be out of that state
    // by now, or adding the constraint would fail instead of the write under test.
    testDb->Exec(u"alter table YF_MZLZCF add constraint CK_REVIEWROW_TEST check (CFZTBZ <> '2')"_sql);
    EXPECT_THROW(RecordOriginalUploaded(u"T250000001"_s, 1002), SilentAbort);
    // Dropped before the checks, so that an early end at the ASSERT below cannot leave the
    // constraint in the database.
    testDb->Exec(u"alter table YF_MZLZCF drop constraint CK_REVIEWROW_TEST"_sql);
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_TRUE(Shown().front().startsWith(u"执行语句错误！"_s)) << Shown().front().toStdString();
    EXPECT_TRUE(Shown().front().contains(u"CK_REVIEWROW_TEST"_s, Qt::CaseInsensitive)) << Shown().front().toStdString();
    EXPECT_EQ(Committed(u"CFZTBZ"_s, u"T250000001"_s), u"1"_s);
    EXPECT_FALSE(connection->InTransaction());

    // Takes away the whole row, not just its state, so the prescription counts 0 rows as it did
    // before its first pre-check.
    DropPreCheck(u"T250000001"_s);
    EXPECT_EQ(Committed(u"count(*)"_s, u"T250000001"_s), u"0"_s);
}

// The prescription number becomes the name of the PDF, so a number with path separators must stop
// before a file is made. The pre-check is accepted and committed by then and stays at state 1;
// only the original is missing and nothing is uploaded.
TEST_F(LZCFSHTest, ANumberThatIsNoFileNameMakesNoOriginal)
{
    Prescription(u"T25/../x"_s);
    server->Script({{u"YF_RX_UPLOADCHK"_s, One(Ok())}, {u"YF_RX_FILEUPD"_s, One(Ok())}});
    Open();
    Select(u"T25/../x"_s);
    form->TBtnAdd->click();
    EXPECT_EQ(Shown(), (QStringList {u"预核验成功！"_s, u"上传PDfY文件到数据库错误:处方号不能用作文件名:T25/../x"_s}));
    EXPECT_EQ(server->ReceivedEvents(), QStringList {u"YF_RX_UPLOADCHK"_s});
    EXPECT_EQ(Committed(u"CFZTBZ"_s, u"T25/../x"_s), u"1"_s);
    EXPECT_TRUE(Committed(u"PDF000"_s, u"T25/../x"_s).isEmpty());
    // Joined to the folder, T25/../x.PDF would step into T25 and out again and end up as x.PDF in
    // the folder itself, so that is the name to look for.
    EXPECT_FALSE(QDir(HostFile(u"流转处方PDF"_s)).exists(u"x.PDF"_s));
}

TEST_F(LZCFSHTest, PreCheckedOriginalGoesToTheWorkstationsFolder)
{
    // LZCFPDFML in section YF names the folder for the originals; without a choice there they go
    // to 流转处方PDF, as in the first test.
    const TIniFile ini(HostFile(u"login.ini"_s));
    ini.WriteString(u"YF"_s, u"LZCFPDFML"_s, u"原件"_s);
    // Runs on each way out of the test, a failed ASSERT included, so the folder chosen here does
    // not reach other tests. It is declared after ini and therefore runs while ini still exists.
    const auto restore = qScopeGuard([&] { ini.WriteString(u"YF"_s, u"LZCFPDFML"_s, QString()); });
    Prescription(u"T110000001"_s, u"1"_s);
    server->Script({{u"YF_RX_FILEUPD"_s, One(Ok())}});
    Open();
    Select(u"T110000001"_s);
    EXPECT_EQ(form->TBtnAdd->text(), u"原件上传(&Y)"_s);
    form->TBtnAdd->click();
    // Pre-checked before: only the original is made and uploaded, into the folder both sides read.
    EXPECT_EQ(server->ReceivedEvents(), QStringList {u"YF_RX_FILEUPD"_s});
    EXPECT_TRUE(QFile::exists(HostFile(u"原件/T110000001.PDF"_s)));
    EXPECT_FALSE(QFile::exists(HostFile(u"流转处方PDF/T110000001.PDF"_s)));
    EXPECT_EQ(Committed(u"CFZTBZ"_s, u"T110000001"_s), u"2"_s);
    EXPECT_EQ(Shown(), QStringList {u"原件上传成功"_s});
}

// When the authorisation is refused, the window tells it, closes itself and is deleted by a later
// event. The test therefore has to deliver events by hand before it can see the window gone and
// the manager freed with it.
TEST_F(LZCFSHTest, FailedCertificateLoginClosesTheWindowAndFreesTheManager)
{
    const QString config = u"CA认证接口配置"_s;
    // The dictionary entries and CALoginState live outside the window, so they are put back here;
    // a later window could otherwise find the certificate step still switched on.
    const auto clear = qScopeGuard([&] {
        ClearDict(config);
        ClearDict(u"CA认证接口地址"_s);
        CALoginState.Reset();
    });
    // The three entries work together: CA_LZCFQY switches the step on, CA_CJBM holds YYQ, and YYQ
    // is in turn the key under which the second dictionary keeps the service's address.
    Dict(config, u"CA_LZCFQY"_s, u"1"_s);
    Dict(config, u"CA_CJBM"_s, u"YYQ"_s);
    Dict(u"CA认证接口地址"_s, u"YYQ"_s, u"http://ca.local/yyq/"_s);
    CALoginState.Reset();
    server->Script({{u"CA_Authorize"_s, One(Refused(u"应用未授权"_s))}});
    form = CreateForm<TfrmYF_LZCFSH>();
    // A QPointer turns null by itself when its object is deleted, so it can be asked about the
    // window after the window is gone.
    const QPointer<TfrmYF_LZCFSH> watched = form;
    form->show();
    EXPECT_EQ(Shown(), QStringList {u"CA认证请求失败!"_s});
    // The manager outlives the failed login and is still there while the closing window waits for
    // its deletion.
    EXPECT_NE(CAManager, nullptr);
    QCoreApplication::processEvents();
    // A plain processEvents outside a running event loop does not carry out deleteLater, so the
    // deferred deletes are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
    // The fixture's pointer is cleared only if the window is really gone; had it survived, the
    // fixture would still hold it.
    if (watched.isNull())
        form = nullptr;
    // The module's manager went with the window, through the global, and nothing was listed.
    EXPECT_EQ(CAManager, nullptr);
    EXPECT_EQ(server->ReceivedEvents(), QStringList {u"CA_Authorize"_s});
}

TEST_F(LZCFSHTest, PrintingThePrescriptionWithoutAnEarlierChoicePrintsIt)
{
    Prescription(u"T130000001"_s);
    Scenario(u"DLL_MZPY_PRNT"_s, {});
    Open();
    Select(u"T130000001"_s);
    // Writes each report as library:report:mode. The list is grouped by library, so the entries of
    // DLL_YF_PRNT stand first however the calls were mixed in time.
    const auto reports = [this] {
        QStringList made;
        for (const QString& lib : {u"DLL_YF_PRNT"_s, u"DLL_MZPY_PRNT"_s})
            for (const QJsonObject& call : Calls(lib))
                made << QStringLiteral("%1:%2:%3")
                            .arg(lib)
                            .arg(call[u"report"_s].toInt())
                            .arg(call[u"mode"_s].toString());
        return made;
    };
    form->miPrintPrescription->trigger();
    EXPECT_EQ(reports(), (QStringList {u"DLL_YF_PRNT:26:V"_s, u"DLL_MZPY_PRNT:6:P"_s}));
    // A preview chosen once is what printing repeats.
    form->miPreviewPrescription->trigger();
    form->miPrintPrescription->trigger();
    // The two triggers add one 26:V and two 6:V. The second of them was a print, yet it went out
    // as V and not P, because the preview chosen before it was remembered.
    EXPECT_EQ(reports(),
        (QStringList {u"DLL_YF_PRNT:26:V"_s, u"DLL_YF_PRNT:26:V"_s, u"DLL_MZPY_PRNT:6:P"_s, u"DLL_MZPY_PRNT:6:V"_s,
            u"DLL_MZPY_PRNT:6:V"_s}));
}

TEST_F(LZCFSHTest, ButtonsFollowTheReviewState)
{
    // What the buttons offer for one review state: whether the main button is enabled, its
    // caption, and whether the prescription can be revoked.
    struct Case
    {
        QString state;
        bool add;
        QString caption;
        bool cancel;
    };
    // State 1 can go on to the upload or be revoked, 2 can only be revoked, 3 starts again with
    // the pre-check, and 4 allows neither.
    const QList<Case> cases {{u"0"_s, true, u"预核验(&Y)"_s, false}, {u"1"_s, true, u"原件上传(&Y)"_s, true},
        {u"2"_s, false, u"预核验(&Y)"_s, true}, {u"3"_s, true, u"预核验(&Y)"_s, false},
        {u"4"_s, false, u"预核验(&Y)"_s, false}};
    // State 0 stands for a prescription without a review row and is passed as a null string. The
    // state's digit also ends the number, so the uploaded one is T300000002.
    for (const Case& c : cases)
        Prescription(u"T30000000"_s + c.state, c.state == u"0"_s ? QString() : c.state);
    server->Script({{u"YF_RX_QUERY"_s, One(Ok())}});
    Open();
    // The list asks the platform about the first uploaded prescription only.
    EXPECT_EQ(server->ReceivedEvents(), QStringList {u"YF_RX_QUERY"_s});
    EXPECT_EQ(GetTagValue(Received(u"YF_RX_QUERY"_s).value(0)[u"request"_s].toString(), u"cflsh0"_s), u"T300000002"_s);
    for (const Case& c : cases) {
        Select(u"T30000000"_s + c.state);
        EXPECT_EQ(form->TBtnAdd->isEnabled(), c.add) << c.state.toStdString();
        EXPECT_EQ(form->TBtnAdd->text(), c.caption) << c.state.toStdString();
        EXPECT_EQ(form->btnCancel->isEnabled(), c.cancel) << c.state.toStdString();
        // Asking about the use makes sense only after the upload, so this button follows state 2
        // alone.
        EXPECT_EQ(form->btnUsedStas->isEnabled(), c.state == u"2"_s) << c.state.toStdString();
    }
    // Both buttons belong to insurance workstations, which this one is not. Hiding is separate
    // from enabling: the loop above found btnUsedStas enabled for state 2 although it is hidden.
    EXPECT_TRUE(form->btnUsedStas->isHidden());
    EXPECT_TRUE(form->btnYBQD->isHidden());
}

// The shortcut has to respect the button's enabled state. On an uploaded prescription the button
// is disabled and F3 sends and writes nothing; on a new one it pre-checks just as a click does.
TEST_F(LZCFSHTest, F3ActsOnlyWhereTheButtonDoes)
{
    Prescription(u"T400000001"_s, u"2"_s);
    Prescription(u"T400000002"_s);
    server->Script({{u"YF_RX_QUERY"_s, One(Refused(u"无"_s))}, {u"YF_RX_UPLOADCHK"_s, One(Refused(u"拒绝"_s))}});
    Open();
    // Forgets the state query that opening the list sent for T400000001, so that an empty record
    // below means F3 sent nothing.
    server->Reset();
    Select(u"T400000001"_s);
    Key(Qt::Key_F3);
    EXPECT_TRUE(server->Received().isEmpty());
    EXPECT_EQ(Committed(u"CFZTBZ"_s, u"T400000001"_s), u"2"_s);

    server->Script({{u"YF_RX_UPLOADCHK"_s, One(Refused(u"拒绝"_s))}});
    Select(u"T400000002"_s);
    Key(Qt::Key_F3);
    EXPECT_EQ(server->ReceivedEvents(), QStringList {u"YF_RX_UPLOADCHK"_s});
}

TEST_F(LZCFSHTest, SearchesNarrowToThisPharmacysPrescriptions)
{
    // The first and third share name and registration and differ in the pharmacy, 401 against 402,
    // so only the pharmacy condition can keep the third one out.
    Prescription(u"T500000001"_s, {}, u"陈二"_s, 401, 60002, u"MZ0000060002"_s);
    Prescription(u"T500000002"_s, {}, u"O'Neil"_s, 401, 60001, u"MZ0000060001"_s);
    Prescription(u"T500000003"_s, {}, u"陈二"_s, 402, 60002, u"MZ0000060002"_s);
    Open();
    const QStringList all = Listed();
    EXPECT_TRUE(all.contains(u"T500000001"_s));
    EXPECT_TRUE(all.contains(u"T500000002"_s));
    EXPECT_FALSE(all.contains(u"T500000003"_s));
    EXPECT_FALSE(all.contains(u"LZ00000003"_s));

    // A quote in the name is searched for as a character.
    form->EdtBLH->setText(u"O'N"_s);
    // The beginning of a name is enough: O'N finds O'Neil.
    form->TBtnReadCard->click();
    EXPECT_EQ(Listed(), QStringList {u"T500000002"_s});
    EXPECT_TRUE(Shown().isEmpty());

    form->EdtBLH->clear();
    form->EdtGHH->setText(u"MZ0000060002"_s);
    form->RegistrationNoEntered();
    // Without this check the loop below would pass on an empty list.
    EXPECT_FALSE(Listed().isEmpty());
    // The demo data may hold more prescriptions of this registration, so each listed number is
    // checked in the database instead of against a fixed list.
    for (const QString& number : Listed())
        EXPECT_EQ(testDb->Scalar(u"select GHH000 from YF_MZCF00 where CFLSH0 = :N"_sql, {{u"N"_s, number}}),
            u"MZ0000060002"_s);
    EXPECT_FALSE(Listed().contains(u"T500000003"_s));
    // A search by registration also fills the number box with the first prescription it listed.
    EXPECT_EQ(form->UEdtCFH->text(), Listed().constFirst());

    form->UEdtCFH->setText(u"T500000002"_s);
    form->PrescriptionNoEntered();
    EXPECT_EQ(Listed(), QStringList {u"T500000002"_s});
    // The lines follow the prescription, with the amount of price x quantity x ratio.
    ASSERT_EQ(form->QueryCFMX->RecordCount(), 1);
    EXPECT_EQ(form->QueryCFMX->FieldByName(u"CFLSH0"_s).AsString(), u"T500000002"_s);
    EXPECT_DOUBLE_EQ(form->QueryCFMX->FieldByName(u"C_YPJE"_s).AsFloat(), 24.0);
    // The entry date is shown as a date.
    const QString entered = form->QueryMZCF->FieldByName(u"SRRQ00"_s).AsString();
    // Read through the grid's model, because the dashes belong to the display; the field itself
    // keeps the eight digits.
    const QModelIndex cell = form->DBGridEh2->model()->index(
        form->DBGridEh2->RowOfRecord(0), form->DBGridEh2->ColumnIndexOfField(u"SRRQ00"_s));
    EXPECT_EQ(cell.data().toString(), QDate::fromString(entered, u"yyyyMMdd"_s).toString(u"yyyy-MM-dd"_s));
    // A number of pharmacy 402 finds nothing even when typed in full, so the pharmacy condition
    // holds for this search too.
    form->UEdtCFH->setText(u"T500000003"_s);
    form->PrescriptionNoEntered();
    EXPECT_TRUE(Listed().isEmpty());
}

TEST_F(LZCFSHTest, TheDoseReadsAsANumberWithItsUnit)
{
    // A whole dose has no point behind it; a part of one keeps its digits.
    Prescription(u"T500000011"_s, {}, u"陈二"_s, 401, 60002, u"MZ0000060002"_s);
    Open();
    const QList<std::pair<QString, QString>> cases {
        {u"1"_s, u"1袋"_s}, {u"0.5"_s, u"0.5袋"_s}, {u"2.25"_s, u"2.25袋"_s}, {u"10"_s, u"10袋"_s}};
    for (const auto& [dose, shown] : cases) {
        // The dose is bound as text and cast in the statement, so 2.25 reaches the column without
        // passing through a floating-point value.
        testDb->Exec(
            u"update YF_MZCFMX set CSL000 = cast(:D as numeric), JLDW00 = '袋' where CFLSH0 = 'T500000011'"_sql,
            {{u"D"_s, dose}});
        // The lines on screen were read before the update, so each dose needs a new search.
        form->UEdtCFH->setText(u"T500000011"_s);
        form->PrescriptionNoEntered();
        ASSERT_EQ(form->QueryCFMX->RecordCount(), 1) << dose.toStdString();
        EXPECT_EQ(form->QueryCFMX->FieldByName(u"DJL000"_s).AsString(), shown) << dose.toStdString();
    }
}

TEST_F(LZCFSHTest, GeneralRevocationTellsThePlatformWhy)
{
    Prescription(u"T600000001"_s, u"2"_s);
    // The first answer is for the state query sent on opening, since the prescription is already
    // uploaded; a refusal there does not stand in the way of the revocation.
    server->Script({{u"YF_RX_QUERY"_s, One(Refused(u"无"_s))}, {u"YF_RX_UNDO"_s, One(Ok())}});
    Open();
    Select(u"T600000001"_s);
    form->btnCancel->click();
    const QString request = Received(u"YF_RX_UNDO"_s).value(0)[u"request"_s].toString();
    EXPECT_EQ(GetTagValue(request, u"cflsh0"_s), u"T600000001"_s);
    EXPECT_EQ(GetTagValue(request, u"CFCXYY"_s), u"药房审核误操作！"_s);
    EXPECT_EQ(GetTagValue(request, u"CFCXRY"_s), u"1001"_s);
    EXPECT_EQ(Shown(), QStringList {u"处方撤消成功!"_s});
}

// The same window on a workstation set up for insurance, where pre-check and revocation go through
// the insurance library and not the general platform. In its record gjybjk_7101 to gjybjk_7103 are
// the steps of the pre-check, gjybjk_7104 revokes and gjybjk_7107 asks whether the patient has
// used the prescription. The set-up has to be finished before a test calls Open.
class LZCFSHInsuranceTest : public LZCFSHTest
{
protected:
    void SetUp() override
    {
        LZCFSHTest::SetUp();
        InsuranceWorkstation();
    }
};

TEST_F(LZCFSHInsuranceTest, PreCheckSignsAndUploadsInOrder)
{
    Prescription(u"T700000001"_s);
    Open();
    EXPECT_FALSE(form->btnYBQD->isHidden());
    Select(u"T700000001"_s);
    form->TBtnAdd->click();
    QStringList codes = InsuranceCodes();
    // Calls with other codes may stand in the record as well, so only the gjybjk_ ones are
    // compared, in their order.
    codes.removeIf([](const QString& code) { return !code.startsWith(u"gjybjk_"_s); });
    EXPECT_EQ(codes, (QStringList {u"gjybjk_7101"_s, u"gjybjk_7102"_s, u"gjybjk_7103"_s}));
    // The click ends at state 1 here, where the same click on the general platform goes on to
    // state 2.
    EXPECT_EQ(Committed(u"CFZTBZ"_s, u"T700000001"_s), u"1"_s);
    EXPECT_TRUE(server->Received().isEmpty());
}

TEST_F(LZCFSHInsuranceTest, RevocationChecksTheUseFirst)
{
    Prescription(u"T800000001"_s, u"2"_s);
    // The window takes 2 in rxUsedStasCodg as used by the patient and refuses by itself, before a
    // revocation is sent.
    Scenario(
        kInsuranceLib, {{u"answers"_s, QJsonObject {{u"gjybjk_7107"_s, QJsonObject {{u"rxUsedStasCodg"_s, u"2"_s}}}}}});
    Open();
    Select(u"T800000001"_s);
    EXPECT_TRUE(form->btnUsedStas->isEnabled());
    form->btnCancel->click();
    EXPECT_EQ(Shown().constLast(), u"当前处方(处方流水号: T800000001)已被病人使用, 不能撤销！"_s);
    EXPECT_TRUE(InsuranceCodes().contains(u"gjybjk_7107"_s));
    EXPECT_FALSE(InsuranceCodes().contains(u"gjybjk_7104"_s));

    // The use query failing: the pharmacist is asked, and No sends nothing.
    Scenario(kInsuranceLib, {{u"fail"_s, QJsonObject {{u"gjybjk_7107"_s, QJsonObject {{u"message"_s, u"超时"_s}}}}}});
    prompter.Reset();
    // The question comes up inside the click, so its answer has to be waiting beforehand.
    prompter.PushButton(PromptButton::No);
    form->btnCancel->click();
    EXPECT_TRUE(Shown().contains(
        u"调用“电子处方使用结果查询”接口查询当前处方(处方流水号: T800000001)失败，继续撤销处方吗？"_s));
    EXPECT_FALSE(InsuranceCodes().contains(u"gjybjk_7104"_s));
}

TEST_F(LZCFSHInsuranceTest, RevocationGoesToThePlatformWhenUnusedOrConfirmed)
{
    Prescription(u"T810000001"_s, u"2"_s);
    Prescription(u"T810000002"_s, u"1"_s);
    Open();
    // Counts over the whole test. The record goes on across changes of scenario, so the expected
    // number climbs 1, 2, 3 with the three revocations.
    const auto revocations = [this] { return InsuranceCodes().count(u"gjybjk_7104"_s); };

    // Not used by the patient: revoked with the pharmacy's reason.
    Select(u"T810000001"_s);
    form->btnCancel->click();
    const QStringList codes = InsuranceCodes();
    // The use is asked first because the answer decides whether the revocation may be sent at all.
    EXPECT_LT(codes.indexOf(u"gjybjk_7107"_s), codes.indexOf(u"gjybjk_7104"_s));
    const QString request = InsuranceRequest(u"gjybjk_7104"_s);
    EXPECT_EQ(GetTagValue(request, u"CFLSH0"_s), u"T810000001"_s);
    // The reason travels in UNDOREA here and in CFCXYY on the general platform, and the two texts
    // differ by the closing ！.
    EXPECT_EQ(GetTagValue(request, u"UNDOREA"_s), u"药房审核误操作"_s);
    EXPECT_EQ(Shown().constLast(), u"医保电子撤销成功！\r\n处方流水号: T810000001\r\n撤销原因: 药房审核误操作"_s);
    EXPECT_EQ(revocations(), 1);

    // The use query failing: Yes revokes all the same.
    Scenario(kInsuranceLib, {{u"fail"_s, QJsonObject {{u"gjybjk_7107"_s, QJsonObject {{u"message"_s, u"超时"_s}}}}}});
    prompter.Reset();
    prompter.PushButton(PromptButton::Yes);
    form->btnCancel->click();
    EXPECT_EQ(revocations(), 2);

    // Pre-checked, not uploaded: nothing to ask about its use.
    Scenario(kInsuranceLib, {});
    Select(u"T810000002"_s);
    // Earlier steps already left use queries in the record, so the count is taken before the click
    // and must not have grown after it.
    const int queries = InsuranceCodes().count(u"gjybjk_7107"_s);
    form->btnCancel->click();
    EXPECT_EQ(InsuranceCodes().count(u"gjybjk_7107"_s), queries);
    EXPECT_EQ(revocations(), 3);
    // The window writes no revocation state of its own.
    EXPECT_EQ(Committed(u"CFZTBZ"_s, u"T810000001"_s), u"2"_s);
}

TEST_F(LZCFSHInsuranceTest, UseQueryShowsTheStatesOfAnUploadedPrescription)
{
    Prescription(u"T820000001"_s, u"2"_s);
    Prescription(u"T820000002"_s, u"1"_s);
    Open();
    Select(u"T820000002"_s);
    EXPECT_FALSE(form->btnUsedStas->isEnabled());
    // Calls the handler directly, past the disabled button, to show that it checks the state
    // itself.
    form->btnUsedStasClick();
    EXPECT_FALSE(InsuranceCodes().contains(u"gjybjk_7107"_s));

    Select(u"T820000001"_s);
    ASSERT_TRUE(form->btnUsedStas->isEnabled());
    form->btnUsedStas->click();
    const QString request = InsuranceRequest(u"gjybjk_7107"_s);
    EXPECT_EQ(GetTagValue(request, u"CFLSH0"_s), u"T820000001"_s);
    EXPECT_EQ(Shown().constLast(), u"医保电子处方取药结果查询成功！\r\n医保处方状态: 有效\r\n处方使用状态: 未使用"_s);
    // The list is reloaded on the same prescription.
    EXPECT_EQ(form->QueryMZCF->FieldByName(u"CFLSH0"_s).AsString(), u"T820000001"_s);
}

// The restrictions are shown ahead of the pre-check, so cancelling them must leave neither a
// review row nor a request.
TEST_F(LZCFSHTest, CancelledRestrictionsStopThePreCheck)
{
    Mode(u"0"_s, u"1"_s);
    testDb->Exec(u"update SF_BRXXB0 set YBZXLB = '1' where GHID00 = 60002"_sql);
    Prescription(u"T900000001"_s);
    Open();
    Select(u"T900000001"_s);
    QString restrictions;
    // The dialog is modal and keeps the click from returning until it is closed. A timer started
    // before the click is what reads and cancels it from inside.
    auto* poll = new QTimer(form);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [&restrictions, poll] {
        // The cast gives null when no modal window is up or it is a different one; such a tick
        // does nothing and the next one looks again.
        auto* dialog = qobject_cast<TfrmYF_LZCFSH_YBXZXX*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the cancel, so that no further tick can act on a dialog that is closing.
        poll->stop();
        // Copied while the dialog is still there; the text is checked only after the click has
        // returned.
        restrictions = dialog->cxmYBXZXX->toPlainText();
        dialog->btnCancel->click();
    });
    poll->start();
    form->TBtnAdd->click();
    restrictions.remove(u'\r');
    EXPECT_TRUE(restrictions.startsWith(u"药品名称:阿莫西林胶囊\n医保限制信息:限有细菌感染证据的患者"_s))
        << restrictions.toStdString();
    EXPECT_EQ(Committed(u"count(*)"_s, u"T900000001"_s), u"0"_s);
    EXPECT_TRUE(server->Received().isEmpty());
}

TEST_F(LZCFSHTest, AutoRefreshRunsTheTimerAndClosingKeepsTheSettings)
{
    // Starting from N means that the Y read at the end must have been written by the window.
    TIniFile(HostFile(u"login.ini"_s)).WriteString(u"YF"_s, u"LZCFSH_ZSXSDZ"_s, u"N"_s);
    Open();
    EXPECT_FALSE(form->Timer1->Enabled());
    form->cxSpinEdit1->setValue(5);
    // setValue does not send editingFinished, which the box emits on Enter or when it loses focus,
    // so the signal is sent by hand.
    Q_EMIT form->cxSpinEdit1->editingFinished();
    form->ck_Refresh->setChecked(true);
    EXPECT_TRUE(form->Timer1->Enabled());
    // The box counts seconds and the timer milliseconds: 5 becomes 5000.
    EXPECT_EQ(form->Timer1->Interval(), 5000);
    form->CloseForm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    form = nullptr;
    TIniFile ini(HostFile(u"login.ini"_s));
    EXPECT_EQ(ini.ReadString(u"YF"_s, u"LZCFSH_ZSXSDZ"_s, {}), u"Y"_s);
    EXPECT_EQ(ini.ReadString(u"YF"_s, u"LZCFSH_SXSJSD"_s, {}), u"5"_s);
}

// On the insurance platform the search row carries the identity type: at the width a 1024 screen leaves a page, every
// control of the row shows whole, the type's box at least as wide as it asks for its entries.
TEST_F(LZCFSHTest, TheSearchRowShowsTheIdentityTypeWholeAtTheWidthOfA1024Screen)
{
    Mode(u"1"_s);
    Open();
    form->resize(1004, 640);
    // Layouts are recalculated through posted events, so these are delivered first; otherwise the
    // widths below could be those from before the resize.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    QComboBox* box = form->cxcbbSFRZLX;
    ASSERT_TRUE(box->isVisible());
    ASSERT_GT(box->count(), 0);
    EXPECT_GE(box->width(), box->sizeHint().width()) << box->width() << " of " << box->sizeHint().width();
    // A widget's own position is relative to its parent, so the corner is mapped to the window
    // before it is compared with the window's area.
    const QRect shown(box->mapTo(form, QPoint(0, 0)), box->size());
    EXPECT_TRUE(form->rect().contains(shown)) << shown.x() << ',' << shown.y() << ' ' << shown.width();
    for (QWidget* w : form->findChild<QWidget*>(u"pnlSearch"_s)->findChildren<QWidget*>()) {
        // Only the visible direct children of the panel are measured. Parts inside a control and
        // popups, which are windows of their own, are passed over.
        if (!w->isVisible() || w->isWindow() || !w->parentWidget() || w->parentWidget()->objectName() != u"pnlSearch"_s)
            continue;
        const QRect at(w->mapTo(form, QPoint(0, 0)), w->size());
        EXPECT_TRUE(form->rect().contains(at)) << w->objectName().toStdString();
    }
}

} // namespace
