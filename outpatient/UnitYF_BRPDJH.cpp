/*
 * Calls the waiting patients of a pharmacy to their windows by handing one sentence at a time to
 * an outside speech program. Timer1Timer writes the sentence for the current prescription,
 * Timer2Timer starts the program and moves to the next row once the wait ends. The presence of the
 * input and output files tells the two ticks whose turn it is. The second tab holds the waiting
 * prescriptions that did not fit the calling list; there the timers rest and a call is made by
 * button. FormShow must run before the first tick, as it sets the speech settings, the intervals
 * and the row limit.
 */
#include "UnitYF_BRPDJH.h"

#include "DataGrid.h"
#include "Database.h"
#include "DbGridEhFilter.h"
#include "FormWidgets.h"
#include "GbkText.h"
#include "HandlerGuard.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uLogFile.h"
#include "uModuleGlobals.h"
#include "ufrmMessage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QProcess>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Kept for its initializer: the form registers itself while static objects are set up, before any
// code asks for it.
const bool registeredTfrmYF_BRPDJH = RegisterForm<TfrmYF_BRPDJH>();

// The prescriptions of the pharmacy waiting to be called, with their queue number, window and case number.
Sql WaitingRows()
{
    // The inner join drops prescriptions without a queue row, while the two subselects give NULL
    // for an unknown patient or window and keep the row. The text ends inside the where clause,
    // with a blank, so that callers can append either a further "and" condition or an "order by".
    return u"select A.*, C.FYDLXH, C.FYCKBH, C.PYRQ00, C.PYSJ00, "
           "(select B.BRBLH0 from BM_BRXXB0 B where B.BRID00 = A.BRID00) BRBLH0, "
           "(select K.CKMC00 from BM_CKBM00 K where to_char(K.CKBH00) = C.FYCKBH) CKMC00 "
           "from YF_MZCF00 A join YF_CFDL00 C on C.CFLSH0 = A.CFLSH0 "
           "where A.YFBMBH = :YFBMBH and C.ZT0000 = '2' "_sql;
}

Sql LineRows()
{
    // concat skips NULL parts, so a missing unit or method does not blank the whole text. Inside
    // the subselect || is used on purpose of the opposite effect: with a NULL PSMC00 the brackets
    // vanish too. An insurance class outside 4 to 7 is shown as its raw code.
    return u"select X.CFLSH0, X.YPMC00, X.YPGG00, X.CSL000, X.JLDW00, X.PCMC00, "
           "concat(X.YYSJ00, trim(X.YYSJDW)) YYTS00, "
           "concat(trim(X.YFSMMC), trim(X.YPYFMC), trim(X.XMYFMC), "
           "(select '(' || P.PSMC00 || ')' from BM_PS0000 P where P.PSID00 = X.PSLBID)) YYFF00, "
           "X.YPZSL0, X.CFDW00, X.ZB0000, X.YBLB00, "
           "case X.YBLB00 when '4' then '甲类' when '5' then '乙类' when '6' then '民族' when '7' then '非医保' "
           "else X.YBLB00 end YBLBMC, "
           "X.ZFBL00, X.THBZ00 "
           "from YF_MZCFMX X where X.CFLSH0 = :CFLSH0 and X.SFZBY0 = 'N' and X.CXBZ00 = 'Z' order by X.ZB0000"_sql;
}

void AddPrescriptionColumns(TDBGridEh* grid)
{
    grid->AddColumn(u"colCFLSH0"_s, u"CFLSH0"_s, u"处方号"_s, 90);
    TGridColumn* name = grid->AddColumn(u"colBRXM00"_s, u"BRXM00"_s, u"姓名"_s, 70);
    name->FooterKind = TFooterKind::Count;
    grid->AddColumn(u"colXB0000"_s, u"XB0000"_s, u"性别"_s, 40);
    grid->AddColumn(u"colBRBLH0"_s, u"BRBLH0"_s, u"病历号"_s, 90);
    TGridColumn* amount = grid->AddColumn(u"colCFZJE0"_s, u"CFZJE0"_s, u"金额"_s, 70);
    amount->FooterKind = TFooterKind::Sum;
    amount->DisplayFormat = u"0.00"_s;
    amount->FooterFormat = u"0.00"_s;
    grid->AddColumn(u"colSRRQ00"_s, u"SRRQ00"_s, u"开单日期"_s, 80);
    grid->AddColumn(u"colJZRQ00"_s, u"JZRQ00"_s, u"记帐日期"_s, 80);
    grid->AddColumn(u"colPYRQ00"_s, u"PYRQ00"_s, u"配药日期"_s, 80);
    grid->SetFooterVisible(true);
    grid->SetStripes(true);
}

void AddLineColumns(TDBGridEh* grid)
{
    grid->AddColumn(u"colYPMC00"_s, u"YPMC00"_s, u"药品名称"_s, 140);
    grid->AddColumn(u"colYPGG00"_s, u"YPGG00"_s, u"规格"_s, 90)->FooterKind = TFooterKind::Count;
    grid->AddColumn(u"colCSL000"_s, u"CSL000"_s, u"次数量"_s, 55);
    grid->AddColumn(u"colJLDW00"_s, u"JLDW00"_s, u"单位"_s, 40);
    grid->AddColumn(u"colPCMC00"_s, u"PCMC00"_s, u"频次"_s, 50);
    grid->AddColumn(u"colYYTS00"_s, u"YYTS00"_s, u"天数"_s, 50);
    grid->AddColumn(u"colYYFF00"_s, u"YYFF00"_s, u"用药方法"_s, 120);
    grid->AddColumn(u"colYPZSL0"_s, u"YPZSL0"_s, u"总数量"_s, 55);
    grid->AddColumn(u"colCFDW00"_s, u"CFDW00"_s, u"单位"_s, 40);
    grid->AddColumn(u"colZB0000"_s, u"ZB0000"_s, u"组别"_s, 40);
    // Bound to the label YBLBMC, although the column is named after the code; a search by field
    // name YBLB00 will not find it.
    grid->AddColumn(u"colYBLB00"_s, u"YBLBMC"_s, u"医保"_s, 55);
    grid->AddColumn(u"colZFBL00"_s, u"ZFBL00"_s, u"自付比"_s, 50);
    grid->AddColumn(u"colTHBZ00"_s, u"THBZ00"_s, u"状态"_s, 40)->SetVisible(false);
    grid->SetFooterVisible(true);
    grid->SetStripes(true);
}

// A positive whole number of a system parameter; a value that is none takes the default, with a log line.
int NumberParam(const QString& name, int defaultValue)
{
    // Text such as "abc", "4.5", "0" or "-3" fails the test below and yields the default. Callers
    // can therefore rely on a result of at least 1, which the timer intervals and the row limit
    // need.
    const QString text = GetSysParam(name, QString::number(defaultValue)).trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok && value > 0)
        return value;
    WriteLog(u"系统参数"_s + name + u"的值\""_s + text + u"\"不是数字,取默认值"_s + QString::number(defaultValue));
    return defaultValue;
}

} // namespace

TfrmYF_BRPDJH::TfrmYF_BRPDJH(QWidget* parent)
    : TBaseDLLForm(parent)
{
    setObjectName(u"frmYF_BRPDJH"_s);
    setWindowTitle(u"病人排队叫号"_s);
    auto* layout = new QVBoxLayout(pnlBaseFormContainer);
    auto* toolbar = new QHBoxLayout;
    // The target is a reference to the member pointer, so the assignment fills the form's own
    // field; the order of the calls below is the order on the toolbar.
    auto button = [&](QPushButton*& target, const QString& name, const QString& caption) {
        target = new QPushButton(caption, pnlBaseFormContainer);
        target->setObjectName(name);
        toolbar->addWidget(target);
    };
    button(TBtnLocate, u"TBtnLocate"_s, u"查找(&L)"_s);
    button(TBtnRefresh, u"TBtnRefresh"_s, u"查询(&R)"_s);
    button(btnFilter, u"btnFilter"_s, u"过滤(&F)"_s);
    button(btnShow, u"btnShow"_s, u"选项(&O)"_s);
    button(TBtnRECALL, u"TBtnRECALL"_s, u"补叫(&S)"_s);
    button(BtnExit, u"BtnExit"_s, u"退出(&X)"_s);
    toolbar->addStretch();
    TBtnLocate->setVisible(false);
    TBtnRECALL->setEnabled(false);
    layout->addLayout(toolbar);

    PageControl1 = Named<QTabWidget>(u"PageControl1"_s, pnlBaseFormContainer);
    layout->addWidget(PageControl1);
    // Builds one tab as a prescription list above its lines. Both tabs get the same columns, so a
    // change in the column helpers shows on both.
    auto page = [&](QWidget*& sheet, const QString& name, const QString& caption, TDBGridEh*& list,
                    const QString& listName, TDBGridEh*& lines, const QString& linesName) {
        sheet = new QWidget(PageControl1);
        sheet->setObjectName(name);
        auto* split = new QSplitter(Qt::Vertical, sheet);
        (new QVBoxLayout(sheet))->addWidget(split);
        list = new TDBGridEh(split, listName);
        lines = new TDBGridEh(split, linesName);
        AddPrescriptionColumns(list);
        AddLineColumns(lines);
        PageControl1->addTab(sheet, caption);
    };
    page(TabSheetJHZ, u"TabSheetJHZ"_s, u"叫号中(&Z)"_s, DBGridEh1, u"DBGridEh1"_s, DBGridEh2, u"DBGridEh2"_s);
    page(TabSheetWJH, u"TabSheetWJH"_s, u"未叫号(W)"_s, DBGridEh3, u"DBGridEh3"_s, DBGridEh4, u"DBGridEh4"_s);
    DBGridEh1->setFocusPolicy(Qt::NoFocus);

    auto query = [this](Query*& target, const QString& name, const Sql& sql) {
        target = new Query(sql, nullptr, this);
        target->setObjectName(name);
    };
    // The latest prepared ones, shown in the order they were prepared.
    query(QueryJHZ, u"QueryJHZ"_s,
        u"select * from ("_sql + WaitingRows()
            + u"order by C.PYRQ00 || C.PYSJ00 desc limit :MCSL) T order by T.PYRQ00, T.PYSJ00"_sql);
    // Takes the rest of the waiting rows: the numbers already in QueryJHZ arrive as one
    // comma-separated text and are split in the database. With a limit of 4 and 10 waiting, the 4
    // latest prepared are in the calling list and the other 6 here, earliest first.
    query(QueryWJH, u"QueryWJH"_s,
        WaitingRows()
            + u"and not (A.CFLSH0 = any (string_to_array(:CFLSHLIST, ','))) order by C.PYRQ00 || C.PYSJ00"_sql);
    query(QueryJHZMX, u"QueryJHZMX"_s, LineRows());
    query(QueryWJHMX, u"QueryWJHMX"_s, LineRows());
    DBGridEh1->SetDataSet(QueryJHZ);
    DBGridEh2->SetDataSet(QueryJHZMX);
    DBGridEh3->SetDataSet(QueryWJH);
    DBGridEh4->SetDataSet(QueryWJHMX);

    DbGridEhFilter1 = new TDbGridEhFilter(this, u"DbGridEhFilter1"_s);
    auto timer = [this](QTimer*& target, const QString& name) {
        target = new QTimer(this);
        target->setObjectName(name);
    };
    timer(Timer1, u"Timer1"_s);
    timer(Timer2, u"Timer2"_s);
    speechWait_ = new TSpeechWait(this);

    // Moving the cursor reloads the lines, so the step to the next patient in Timer2Timer also
    // changes the lower grid.
    connect(QueryJHZ, &Query::CurrentChanged, this, Guarded([this] { ReopenLines(QueryJHZ, QueryJHZMX); }));
    connect(QueryWJH, &Query::CurrentChanged, this, Guarded([this] { ReopenLines(QueryWJH, QueryWJHMX); }));
    connect(Timer1, &QTimer::timeout, this, Guarded([this] { Timer1Timer(); }));
    connect(Timer2, &QTimer::timeout, this, Guarded([this] { Timer2Timer(); }));
    // Connected after the tabs were added: adding the first tab already emits currentChanged, and
    // the handler uses the timers and speechWait_, which exist only from here on.
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded([this] { PageControl1Change(); }));
    connect(TBtnRefresh, &QPushButton::clicked, this, Guarded([this] { LoadLists(); }));
    connect(TBtnRECALL, &QPushButton::clicked, this, Guarded([this] { TBtnRECALLClick(); }));
    connect(TBtnLocate, &QPushButton::clicked, this, Guarded([this] {
        DbGridEhFilter1->SetDbGridEh(PageControl1->currentWidget() == TabSheetWJH ? DBGridEh3 : DBGridEh1);
        DbGridEhFilter1->FilterSelectedColumn();
    }));
    connect(btnFilter, &QPushButton::clicked, this,
        Guarded([this] { ShowGridEhFilterDialog(this, FocusedGridOfShownTab()); }));
    connect(btnShow, &QPushButton::clicked, this, Guarded([this] { ClearGridEhFilter(FocusedGridOfShownTab()); }));
    connect(BtnExit, &QPushButton::clicked, this, Guarded([this] {
        DeleteExchangeFiles();
        CloseForm();
    }));
    // The grid of each tab that last had the focus is the one the filter buttons work on.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // DBGridEh1 has no branch because it takes no focus; it is the fallback of
        // FocusedGridOfShownTab until DBGridEh2 has been focused once.
        if (now == DBGridEh2)
            lastFocusJHZ_ = DBGridEh2;
        else if (now == DBGridEh3 || now == DBGridEh4)
            lastFocusWJH_ = static_cast<TDBGridEh*>(now);
    });
}

QString TfrmYF_BRPDJH::InputFilePath() const
{
    return speech_.InputFilePath();
}

QString TfrmYF_BRPDJH::OutputFilePath() const
{
    return speech_.OutputFilePath();
}

bool TfrmYF_BRPDJH::WaitingForSpeech() const
{
    return speechWait_->Waiting();
}

TDBGridEh* TfrmYF_BRPDJH::FocusedGridOfShownTab() const
{
    if (PageControl1->currentWidget() == TabSheetWJH)
        return lastFocusWJH_ ? lastFocusWJH_ : DBGridEh3;
    return lastFocusJHZ_ ? lastFocusJHZ_ : DBGridEh1;
}

void TfrmYF_BRPDJH::FormShow()
{
    speech_ = TSpeechProgram::FromHostSettings(QString());

    // Without the blocker, going back to the first tab would run PageControl1Change and start the
    // timers before their intervals are set.
    const QSignalBlocker quiet(PageControl1);
    PageControl1->setCurrentWidget(TabSheetJHZ);
    TBtnRECALL->setEnabled(false);
    // Milliseconds, as the site has always set it.
    const int interval = NumberParam(u"MZPY_JHSJJG"_s, 5);
    // Both timers share one interval; their turns are kept apart by the exchange files, not by
    // timing.
    Timer1->setInterval(interval);
    Timer2->setInterval(interval);
    callCount_ = NumberParam(u"MZPY_MCSL"_s, 4);
    // "0" calls patients by queue number, any other value by name; see CallText.
    callKind_ = GetSysParam(u"MZPY_JHLX"_s, u"0"_s);
    StartTimers();
    LoadLists();
    // The calling list takes no focus, yet reads and scrolls as any list.
    DBGridEh1->setFocusPolicy(Qt::NoFocus);
    // A text left from an earlier run would hold Timer1Timer back and be spoken by Timer2Timer as
    // if it belonged to the current row.
    DeleteExchangeFiles();
}

void TfrmYF_BRPDJH::FormClose(TCloseAction& action)
{
    // Timers stop first, so that no tick writes a new text or starts the program while the wait
    // and the files are being cleared.
    StopTimers();
    CancelWait();
    DeleteExchangeFiles();
    TBaseDLLForm::FormClose(action);
}

void TfrmYF_BRPDJH::FormDestroy()
{
    // The same steps as in FormClose, for a window destroyed without having been closed; repeating
    // them does no harm to stopped timers.
    StopTimers();
    CancelWait();
    DeleteExchangeFiles();
    TBaseDLLForm::FormDestroy();
}

// Loads the calling list first, because its numbers are the exclusion list of the other query.
// Used by the refresh button, on show, and by Timer1Timer when the calling list is used up.
void TfrmYF_BRPDJH::LoadLists()
{
    ClearGridEhFilter(DBGridEh1);
    QueryJHZ->Close();
    QueryJHZ->ParamByName(u"YFBMBH"_s).SetAsInteger(CurDeptNo);
    QueryJHZ->ParamByName(u"MCSL"_s).SetAsInteger(callCount_);
    QueryJHZ->Open();
    QStringList numbers;
    const int number = QueryJHZ->FieldIndex(u"CFLSH0"_s);
    for (int r = 0; r < QueryJHZ->RecordCount(); ++r)
        numbers << QueryJHZ->AsStringAt(r, number);
    // The row limit is at least 1, so an empty calling list means that WaitingRows found nothing
    // at all.
    if (numbers.isEmpty()) {
        // Nothing waits: the other list has nothing either, and no line is left from before.
        QueryJHZMX->Close();
        QueryWJH->Close();
        QueryWJHMX->Close();
        return;
    }
    ReopenLines(QueryJHZ, QueryJHZMX);
    QueryWJH->Close();
    QueryWJH->ParamByName(u"YFBMBH"_s).SetAsInteger(CurDeptNo);
    QueryWJH->ParamByName(u"CFLSHLIST"_s).SetAsString(numbers.join(u','));
    QueryWJH->Open();
    ReopenLines(QueryWJH, QueryWJHMX);
    // Calling starts with the earliest prepared of the listed rows.
    QueryJHZ->First();
}

void TfrmYF_BRPDJH::ReopenLines(Query* list, Query* lines)
{
    // Closed before the test, so an empty or closed list leaves no lines of an earlier
    // prescription on screen.
    lines->Close();
    if (!list->Active() || list->IsEmpty())
        return;
    lines->ParamByName(u"CFLSH0"_s).SetAsString(list->FieldByName(u"CFLSH0"_s).AsString());
    lines->Open();
}

// Builds the sentence from the current row, so the list must be open and not empty. With queue
// number 12 and window name 西药 the result is 请12号到西药窗口取药. A repeated call names the window by its
// number FYCKBH instead, for example 请12号到3窗口取药.
QString TfrmYF_BRPDJH::CallText(Query* list, bool again) const
{
    const QString window = again ? list->FieldByName(u"FYCKBH"_s).AsString().trimmed()
                                 : list->FieldByName(u"CKMC00"_s).AsString().trimmed();
    const QString who = callKind_ == u"0"_s ? list->FieldByName(u"FYDLXH"_s).AsString().trimmed() + u"号"_s
                                            : list->FieldByName(u"BRXM00"_s).AsString().trimmed();
    return u"请"_s + who + u"到"_s + window + u"窗口取药"_s;
}

void TfrmYF_BRPDJH::StartTimers()
{
    Timer1->start();
    Timer2->start();
}

void TfrmYF_BRPDJH::StopTimers()
{
    Timer1->stop();
    Timer2->stop();
}

void TfrmYF_BRPDJH::DeleteExchangeFiles()
{
    speech_.DeleteFiles();
}

void TfrmYF_BRPDJH::CancelWait()
{
    speechWait_->Cancel();
}

bool TfrmYF_BRPDJH::WriteSpeechText(const QString& text)
{
    return speech_.WriteText(text);
}

// False when the program cannot be started; otherwise `then` runs once it answered or its wait ran out,
// the window free meanwhile.
bool TfrmYF_BRPDJH::StartAndWaitForSpeech(std::function<void()> then)
{
    return speechWait_->StartAndWait(speech_, false, [then = std::move(then)](bool) { then(); });
}

void TfrmYF_BRPDJH::Timer1Timer()
{
    // A text still waits to be spoken, or the speaking has just ended: the other timer sees to it.
    if (WaitingForSpeech() || QFile::exists(InputFilePath()) || QFile::exists(OutputFilePath()))
        return;
    // Stopped during loading and writing; each early return below leaves them stopped, so a failed
    // write shows its message once and not on every tick.
    StopTimers();
    // Past the last row the list is read again, which brings in newly prepared prescriptions and
    // starts the next round from the top.
    if (!QueryJHZ->Active() || QueryJHZ->Eof())
        LoadLists();
    // Nothing to call: the cycle rests until the tab or the window is shown again.
    if (!QueryJHZ->Active() || QueryJHZ->IsEmpty())
        return;
    if (!WriteSpeechText(CallText(QueryJHZ, false))) {
        ShowError(u"无法创建语音文件!"_s);
        return;
    }
    // The input file now exists, so the next ticks of this timer hold back and Timer2Timer takes
    // over. The cursor stays on the row until the speaking is over.
    StartTimers();
}

void TfrmYF_BRPDJH::Timer2Timer()
{
    if (WaitingForSpeech())
        return;
    // Removing the answer of the finished call is what lets Timer1Timer write the next text.
    QFile::remove(OutputFilePath());
    if (!QFile::exists(InputFilePath()))
        return;
    StopTimers();
    // A program that cannot be started ends the cycle until the tab or the window is shown again.
    StartAndWaitForSpeech([this] {
        // Runs after an answer and after a timeout alike, so one silent call does not block the
        // queue. Next may reach the end, which Timer1Timer takes as the sign to reload.
        QueryJHZ->Next();
        StartTimers();
    });
}

void TfrmYF_BRPDJH::TBtnRECALLClick()
{
    // Leaves a text that is still pending untouched, and makes sure that CallText has a current
    // row to read.
    if (QFile::exists(InputFilePath()) || WaitingForSpeech() || !QueryWJH->Active() || QueryWJH->IsEmpty())
        return;
    TBtnRECALL->setEnabled(false);
    if (!WriteSpeechText(CallText(QueryWJH, true))) {
        TBtnRECALL->setEnabled(true);
        ShowError(u"无法创建语音文件!"_s);
        return;
    }
    // Timer2Timer, which otherwise clears old answers, is stopped on this tab, so the file of an
    // earlier call is removed here before the program starts.
    QFile::remove(OutputFilePath());
    // Not started: the button stays off until the tab changes.
    StartAndWaitForSpeech([this] { TBtnRECALL->setEnabled(PageControl1->currentWidget() == TabSheetWJH); });
}

void TfrmYF_BRPDJH::PageControl1Change()
{
    // Both tabs share one pair of exchange files, so a call begun on the tab being left must not
    // carry over.
    CancelWait();
    DeleteExchangeFiles();
    if (PageControl1->currentWidget() == TabSheetJHZ) {
        TBtnRECALL->setEnabled(false);
        // The list is not reloaded here: calling goes on from the row where the cursor of QueryJHZ
        // stands.
        StartTimers();
    } else {
        StopTimers();
        TBtnRECALL->setEnabled(true);
    }
}
