#include "ufrmCommonHTMLZSY.h"

#include "uHostBrowser.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

TfrmCommonHTMLZSY::TfrmCommonHTMLZSY(QWidget* parent)
    : TModalDialog(parent)
{
    setObjectName(u"frmCommonHTMLZSY"_s);
    setWindowTitle(u"电子申请单"_s);
    resize(1000, 700);
    // An off-the-record profile: the other system's sign-on cookies and cache never reach the disk.
    profile_ = new QWebEngineProfile(this);
    WebBrowser1 = new QWebEngineView(this);
    WebBrowser1->setObjectName(u"WebBrowser1"_s);
    auto* page = new QWebEnginePage(profile_, WebBrowser1);
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    WebBrowser1->setPage(page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WebBrowser1);

    connect(page, &QWebEnginePage::loadStarted, this, [this] { loaded_ = false; });
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        loaded_ = ok;
        if (ok)
            HideScrollBars();
    });
}

TfrmCommonHTMLZSY::~TfrmCommonHTMLZSY()
{
    // The page must go before the profile it was made with.
    delete WebBrowser1;
    WebBrowser1 = nullptr;
}

bool TfrmCommonHTMLZSY::Navigate(const QString& url)
{
    if (!IsWebUrl(url))
        return false;
    WebBrowser1->load(QUrl(url.trimmed(), QUrl::StrictMode));
    return true;
}

void TfrmCommonHTMLZSY::showEvent(QShowEvent* event)
{
    TModalDialog::showEvent(event);
    if (loaded_)
        HideScrollBars();
}

void TfrmCommonHTMLZSY::HideScrollBars()
{
    // A page without a body or one that throws keeps its scroll bars; nothing is reported.
    WebBrowser1->page()->runJavaScript(
        u"try { if (document.body) document.body.setAttribute('scroll', 'no');"
        " document.documentElement.style.overflow = 'hidden'; true; } catch (e) { false; }"_s,
        [self = QPointer<TfrmCommonHTMLZSY>(this)](const QVariant& done) {
            if (self && done.toBool())
                Q_EMIT self->ScrollBarsHidden();
        });
}
