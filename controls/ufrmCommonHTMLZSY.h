#pragma once
// A modal window that shows one page of another hospital system (an electronic application form, a
// medical record) in an embedded browser with no way for the page's script to reach the module. The web
// engine is loaded when the first such window opens (uBrowserEngine.h).

#include "ModalDialog.h"

#include <QString>

class QWebEngineView;

class TfrmCommonHTMLZSY : public TModalDialog
{
    Q_OBJECT
public:
    // Throws UserFacingError when the web engine cannot be loaded.
    explicit TfrmCommonHTMLZSY(QWidget* parent = nullptr);
    ~TfrmCommonHTMLZSY() override;

    QWebEngineView* WebBrowser1 = nullptr;

    // Loads an http or https page; false (nothing loaded) for any other address.
    bool Navigate(const QString& url);
    // True once a page has finished loading.
    bool DocumentLoaded() const { return loaded_; }

Q_SIGNALS:
    // After the scroll bars of a loaded page were switched off.
    void ScrollBarsHidden();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void HideScrollBars();

    bool loaded_ = false;
};
