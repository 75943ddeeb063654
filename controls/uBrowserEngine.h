#pragma once
// The embedded browser's engine lives in a library of its own (libyf_browser.so beside the module), loaded the
// first time a browser window opens: the module does not carry the web engine from its start.

#include <QString>
#include <functional>

class QUrl;
class QVariant;
class QWebEngineView;
class QWidget;

// What the browser window asks of the engine; the engine library implements it.
class TBrowserEngine
{
public:
    virtual ~TBrowserEngine() = default;
    // A view in parent on an off-the-record profile of its own (made as a child of parent, so the other system's
    // cookies and cache never reach the disk), with script windows, local file access and plug-ins off.
    virtual QWebEngineView* CreateView(
        QWidget* parent, std::function<void()> loadStarted, std::function<void(bool ok)> loadFinished)
        = 0;
    virtual QWidget* Widget(QWebEngineView* view) = 0;
    virtual void Load(QWebEngineView* view, const QUrl& url) = 0;
    virtual void RunScript(QWebEngineView* view, const QString& script, std::function<void(const QVariant&)> done) = 0;
    // The view and its page, before the profile goes with the parent.
    virtual void DestroyView(QWebEngineView* view) = 0;
};

// The name of the engine library's one export, a `TBrowserEngine* ()`.
inline constexpr char BrowserEngineExport[] = "yf_browser_engine";

// The engine, loaded once; throws UserFacingError when its library cannot be loaded.
TBrowserEngine& BrowserEngine();
