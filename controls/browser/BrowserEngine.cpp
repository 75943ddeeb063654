// The web engine behind the browser window, built as its own library so that only opening a browser window
// loads the engine.

#include "uBrowserEngine.h"

#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

class WebEngine final : public TBrowserEngine
{
public:
    QWebEngineView* CreateView(
        QWidget* parent, std::function<void()> loadStarted, std::function<void(bool ok)> loadFinished) override
    {
        auto* profile = new QWebEngineProfile(parent); // no storage name: off the record
        auto* view = new QWebEngineView(parent);
        // The page belongs to the view but uses the profile, which belongs to parent. A web engine
        // page must be gone before its profile, so DestroyView has to be called before parent is
        // destroyed.
        auto* page = new QWebEnginePage(profile, view);
        QWebEngineSettings* settings = page->settings();
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        view->setPage(page);
        // The view is the context object, so the connections end with it and neither callback runs
        // after DestroyView.
        QObject::connect(page, &QWebEnginePage::loadStarted, view, std::move(loadStarted));
        QObject::connect(page, &QWebEnginePage::loadFinished, view, std::move(loadFinished));
        return view;
    }

    QWidget* Widget(QWebEngineView* view) override { return view; }

    void Load(QWebEngineView* view, const QUrl& url) override { view->load(url); }

    void RunScript(QWebEngineView* view, const QString& script, std::function<void(const QVariant&)> done) override
    {
        view->page()->runJavaScript(script, std::move(done));
    }

    void DestroyView(QWebEngineView* view) override { delete view; }
};

} // namespace

// C linkage keeps the name unmangled and default visibility keeps it exported, so that dlsym finds
// the name held in BrowserEngineExport.
extern "C" __attribute__((visibility("default"))) TBrowserEngine* yf_browser_engine()
{
    // One object lives as long as the library and is handed out by address; callers must not
    // delete it.
    static WebEngine engine;
    return &engine;
}
