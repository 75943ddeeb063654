// Pages opened through the host and the desktop's handler, and the word guard on a form's edits before
// its queries open.

#include "BoundaryTestHost.h"
#include "uBaseDLLForm.h"
#include "uHostBrowser.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Checks how addresses reach the host or the desktop, and how forbidden words in a form's edits
// keep its query from opening. The form declared here supplies two editable edits, a read-only one
// and a query. HostBrowserTest points HostContext at a recording host, so browser calls end up as
// texts in host.commands and messages in prompter. GuardOn derives three globals from one
// parameter text; SqlGuardTest then opens the query and expects either an active query or
// SilentAbort.
class TfrmYF_TestGuard : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_TestGuard(QWidget* parent = nullptr)
        : TBaseDLLForm(parent)
    {
        auto* layout = new QVBoxLayout(pnlBaseFormContainer);
        edtCode = new QLineEdit;
        // The guard cases name the edit they expect to be blocked by its object name, so these
        // names must match theirs.
        edtCode->setObjectName(u"edtCode"_s);
        edtName = new QLineEdit;
        edtName->setObjectName(u"edtName"_s);
        edtShown = new QLineEdit;
        edtShown->setObjectName(u"edtShown"_s);
        edtShown->setReadOnly(true);
        layout->addWidget(edtCode);
        layout->addWidget(edtName);
        layout->addWidget(edtShown);
        // The form is the query's parent; opening the query is expected to examine the edits of
        // this form.
        qryList = new Query(u"select 1 as N from dual"_sql, nullptr, this);
        qryList->setObjectName(u"qryList"_s);
    }
    QLineEdit* edtCode;
    QLineEdit* edtName;
    QLineEdit* edtShown;
    Query* qryList;
};

// Records the urls the desktop's handler was given instead of starting a program.
class DesktopHandlerProbe : public QObject
{
    Q_OBJECT
public:
    DesktopHandlerProbe()
    {
        // Qt calls the handler by the slot's name, so Open must remain a slot taking a QUrl. The
        // file scheme is registered too, so that a local path let through would be recorded rather
        // than opened.
        QDesktopServices::setUrlHandler(u"http"_s, this, "Open");
        QDesktopServices::setUrlHandler(u"https"_s, this, "Open");
        QDesktopServices::setUrlHandler(u"file"_s, this, "Open");
    }
    ~DesktopHandlerProbe() override
    {
        // The handlers apply to the whole process and must be removed before this object is gone.
        QDesktopServices::unsetUrlHandler(u"http"_s);
        QDesktopServices::unsetUrlHandler(u"https"_s);
        QDesktopServices::unsetUrlHandler(u"file"_s);
    }
    QStringList opened;
public Q_SLOTS:
    void Open(const QUrl& url) { opened << url.toString(); }
};

namespace {

class HostBrowserTest : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        HostContext = host.Context();
        ModuleFileName = u"libDLL_YF_QPNV.so"_s;
        dataModule = new TDLLDM(connection);
    }
    void TearDown() override
    {
        for (TBaseDLLForm* form : ModuleForms())
            form->deleteLater();
        // deleteLater only posts the deletion. Sending the deferred deletes here destroys the
        // forms now, while the data module still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete dataModule;
        SetDefaultDatabase(connection);
        DbSuite::TearDown();
    }
    // The text before the first semicolon is the level, the rest a comma-separated word list:
    // "1;truncate,drop" gives level 1 and two words. Empty parts are dropped but blanks are kept,
    // so "1; drop " leaves " drop " for the check to trim.
    void GuardOn(const QString& param)
    {
        SqlSecurityParam = param;
        SqlSecurityLevel = param.section(u';', 0, 0);
        SqlForbiddenWords = param.section(u';', 1).split(u',', Qt::SkipEmptyParts);
    }
    QStringList Messages() const
    {
        QStringList texts;
        for (const auto& shown : prompter.Log())
            texts << shown.request.text;
        return texts;
    }

    ModuleGlobalsSnapshot savedGlobals;
    BoundaryTestHost host;
    TDLLDM* dataModule = nullptr;
};

TEST_F(HostBrowserTest, HostBrowserCommandCarriesTheCaptionOnlyWhenItIsNotBlank)
{
    OpenUrlInHostBrowser(u"http://emr.local/view?id=7"_s, u"360患者视图"_s);
    // A caption of blanks counts as none, so the command ends after the url without a comma.
    OpenUrlInHostBrowser(u"http://emr.local/view?id=8"_s, u"  "_s);
    EXPECT_EQ(host.commands,
        (QStringList {u"OPENCHROMEBROWSER@http://emr.local/view?id=7,360患者视图"_s,
            u"OPENCHROMEBROWSER@http://emr.local/view?id=8"_s}));
}

TEST_F(HostBrowserTest, HostWithoutMainFormGetsNoBrowserCommand)
{
    host.WithoutMainForm();
    // The context assigned in SetUp was taken while the host still had its main form, so it is
    // taken again.
    HostContext = host.Context();
    OpenUrlInHostBrowser(u"http://emr.local/"_s, u"病历"_s);
    EXPECT_TRUE(host.commands.isEmpty());
}

TEST_F(HostBrowserTest, BrowserPageIsClosedReopenedOnTheUrlAndCaptioned)
{
    OpenUrlInBrowserPage(u"http://emr.local/p?a=1&b=2"_s, u"360患者视图"_s);
    // The url is passed on unescaped, its & included. The commands to close and to caption name
    // the page by module and action, the one to open by its action alone.
    EXPECT_EQ(host.commands,
        (QStringList {u"CLOSEDLLACTIVEFORM@libDLL_YF_QPNV.so,None,ACT_GGMK_WEBBROWSER"_s,
            u"OPENDLLFORMBYACTION@ACT_GGMK_WEBBROWSER,<URLSTR>http://emr.local/p?a=1&b=2</URLSTR>"_s,
            u"CHANGEACTIVEPAGECAPTION@libDLL_YF_QPNV.so,None,ACT_GGMK_WEBBROWSER,360患者视图"_s}));
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Hint);
    EXPECT_EQ(prompter.Log()[0].request.text, u"将跳转到内嵌谷歌浏览器页签显示"_s);
    EXPECT_EQ(prompter.Log()[0].request.autoCloseMs, 300);
}

struct UrlCase
{
    const char* url;
    bool web;
};

// Judging a url needs neither database nor host, so this fixture does not build on DbSuite.
class WebUrlTest : public ::testing::TestWithParam<UrlCase>
{
};

TEST_P(WebUrlTest, OnlyHttpAndHttpsWithAHostCount)
{
    EXPECT_EQ(IsWebUrl(QString::fromUtf8(GetParam().url)), GetParam().web) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(Urls, WebUrlTest,
    ::testing::Values(UrlCase {"http://10.1.2.3:8080/emr?pid=", true}, UrlCase {"HTTPS://emr.example/view", true},
        UrlCase {"  http://emr.example/  ", true}, UrlCase {"file:///etc/passwd", false},
        UrlCase {"/usr/bin/xterm", false}, UrlCase {"ftp://emr.example/", false},
        UrlCase {"javascript:alert(1)", false}, UrlCase {"http:///nohost", false}, UrlCase {"", false}));

TEST_F(HostBrowserTest, DesktopHandlerGetsWebUrlsOnly)
{
    DesktopHandlerProbe probe;
    EXPECT_TRUE(OpenUrlWithDefaultHandler(u"https://emr.example/view?pid=5"_s));
    EXPECT_FALSE(OpenUrlWithDefaultHandler(u"file:///etc/passwd"_s));
    EXPECT_FALSE(OpenUrlWithDefaultHandler(u"/bin/sh"_s));
    // The refused addresses never reached a handler, although the probe listens for file urls as
    // well.
    EXPECT_EQ(probe.opened, QStringList {u"https://emr.example/view?pid=5"_s});
}

struct GuardCase
{
    const char* param;
    const char* code;
    const char* name;
    bool shown; // the shown (read-only) edit holds the code's text instead
    const char* blockedEdit; // empty: the query opens
};

// HostBrowserTest already brings in the gtest Test base, so just the parameter interface is added;
// TestWithParam would bring in a second one.
class SqlGuardTest : public HostBrowserTest, public ::testing::WithParamInterface<GuardCase>
{
};

TEST_P(SqlGuardTest, ForbiddenWordInAnEditableEditStopsTheQuery)
{
    const GuardCase& c = GetParam();
    GuardOn(QString::fromUtf8(c.param));
    auto* form = CreateForm<TfrmYF_TestGuard>();
    form->show();
    if (c.shown)
        form->edtShown->setText(QString::fromUtf8(c.code));
    else
        form->edtCode->setText(QString::fromUtf8(c.code));
    form->edtName->setText(QString::fromUtf8(c.name));
    // Focus starts on edtName, so when edtCode is the blocked edit the guard has to move it there.
    form->edtName->setFocus();

    const QString blocked = QString::fromUtf8(c.blockedEdit);
    if (blocked.isEmpty()) {
        form->qryList->Open();
        EXPECT_TRUE(form->qryList->Active());
        EXPECT_TRUE(Messages().isEmpty());
        return;
    }
    EXPECT_THROW(form->qryList->Open(), SilentAbort);
    EXPECT_FALSE(form->qryList->Active());
    EXPECT_EQ(Messages(), QStringList {u"编辑框中含有非法字符"_s});
    EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Information);
    // The form's own focusWidget is asked because it remembers the focused child even when the
    // window is not active.
    ASSERT_NE(form->focusWidget(), nullptr);
    EXPECT_EQ(form->focusWidget()->objectName(), blocked);
}

// In the third case " x " passes both words, then "a Drop b" matches "drop" whatever its case, so
// edtName is blocked. Only level 1 switches the guard on; with 0 or 2 the same word passes.
INSTANTIATE_TEST_SUITE_P(Guard, SqlGuardTest,
    ::testing::Values(GuardCase {"1;drop", "DROP x", "", false, "edtCode"},
        GuardCase {"1;drop", "drop x", "", true, ""}, // read-only edit passes
        GuardCase {"1;truncate,drop", " x ", "a Drop b", false, "edtName"},
        GuardCase {"1;, ,delete", "DELETE", "", false, "edtCode"}, // empty words never match
        GuardCase {"1; drop ", "xdropx", "", false, "edtCode"}, // word trimmed, found inside
        GuardCase {"0;drop", "drop", "", false, ""}, // switched off
        GuardCase {"2;drop", "drop", "", false, ""}, GuardCase {"1;drop", "select", "name", false, ""}));

TEST_F(HostBrowserTest, GuardIsOffWithoutTheParameter)
{
    GuardOn(u"0"_s);
    // GuardOn left the list empty, so a word is put in by hand; now the level alone can keep the
    // guard off.
    SqlForbiddenWords = {u"drop"_s}; // a stale list is not examined
    auto* form = CreateForm<TfrmYF_TestGuard>();
    form->edtCode->setText(u"drop"_s);
    EXPECT_TRUE(CheckFormSqlSecurity(form));
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_FALSE(CheckIllegalChars(nullptr, &SqlForbiddenWords));
    EXPECT_FALSE(CheckIllegalChars(form, nullptr));
}

} // namespace

#include "HostBrowserTest.moc"
