/*
 * Wraps one view of the shared browser engine in a window and keeps loaded_ in step with the
 * engine's two callbacks. The scroll bars are hidden from two places, when a load ends well and
 * when the window is shown with a page already loaded, both through the same script.
 */
#include "ufrmCommonHTMLZSY.h"

#include "uBrowserEngine.h"
#include "uHostBrowser.h"

#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>

using namespace Qt::StringLiterals;

TfrmCommonHTMLZSY::TfrmCommonHTMLZSY(QWidget* parent)
    : TModalDialog(parent)
{
    setObjectName(u"frmCommonHTMLZSY"_s);
    setWindowTitle(u"电子申请单"_s);
    resize(1000, 700);
    TBrowserEngine& engine = BrowserEngine();
    WebBrowser1 = engine.CreateView(
        this, [this] { loaded_ = false; },
        [this](bool ok) {
            loaded_ = ok;
            if (ok)
                HideScrollBars();
        });
    QWidget* view = engine.Widget(WebBrowser1);
    view->setObjectName(u"WebBrowser1"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
}

TfrmCommonHTMLZSY::~TfrmCommonHTMLZSY()
{
    // The page must go before the profile it was made with (a child of this window).
    BrowserEngine().DestroyView(WebBrowser1);
    WebBrowser1 = nullptr;
}

bool TfrmCommonHTMLZSY::Navigate(const QString& url)
{
    if (!IsWebUrl(url))
        return false;
    // StrictMode leaves a malformed address invalid instead of repairing it. The true below means
    // the load was handed over, not that it succeeded.
    BrowserEngine().Load(WebBrowser1, QUrl(url.trimmed(), QUrl::StrictMode));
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
    BrowserEngine().RunScript(WebBrowser1,
        u"try { if (document.body) document.body.setAttribute('scroll', 'no');"
        " document.documentElement.style.overflow = 'hidden'; true; } catch (e) { false; }"_s,
        [self = QPointer<TfrmCommonHTMLZSY>(this)](const QVariant& done) {
            // The script may answer after the window is gone; the QPointer is null by then.
            if (self && done.toBool())
                Q_EMIT self->ScrollBarsHidden();
        });
}
