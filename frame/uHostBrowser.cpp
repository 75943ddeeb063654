/*
 * Opens web addresses in one of three viewers and scans a form's line edits for forbidden words.
 * Two openers talk to the host program, by a text message or by an action page; the third uses
 * Qt's desktop services. The scan is registered as the SQL check at load time, but lets every form
 * pass until LoadModuleEnvironment has filled the level and the word list.
 */
#include "uHostBrowser.h"

#include "uBaseDLLForm.h"
#include "uFormHosting.h"
#include "uModuleGlobals.h"
#include "uModuleHooks.h"
#include "uPubFunction.h"
#include "ufrmHintMessage.h"
#include "ufrmMessage.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
const QString browserAction = u"ACT_GGMK_WEBBROWSER"_s;
}

bool IsWebUrl(const QString& url)
{
    // StrictMode makes a malformed address invalid instead of repairing it. A bare "abc/index.htm"
    // parses as a path without a host and is refused too.
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == u"http"_s || scheme == u"https"_s;
}

void OpenUrlInHostBrowser(const QString& url, const QString& caption)
{
    if (!HostHasMainForm())
        return;
    if (caption.trimmed().isEmpty())
        SendCopyDataText(u"OPENCHROMEBROWSER@"_s + url);
    else
        SendCopyDataText(u"OPENCHROMEBROWSER@"_s + url + u',' + caption);
}

void OpenUrlInBrowserPage(const QString& url, const QString& caption)
{
    // The close comes first so that the request below opens the page anew with its own URLSTR.
    CloseHostActiveForm(browserAction);
    ShowAutoCloseHint(u"将跳转到内嵌谷歌浏览器页签显示"_s, 300, false);
    QString param;
    AppendTag(param, u"URLSTR"_s, url);
    RequestHostOpenAction(browserAction, param);
    ChangeHostPageCaption(browserAction, caption);
}

bool OpenUrlWithDefaultHandler(const QString& url)
{
    if (!IsWebUrl(url))
        return false;
    return QDesktopServices::openUrl(QUrl(url.trimmed(), QUrl::StrictMode));
}

bool CheckIllegalChars(QWidget* form, const QStringList* words)
{
    if (!form || !words)
        return false;
    const QObjectList components = OwnedComponents(form);
    for (const QString& rawWord : *words) {
        const QString word = rawWord.trimmed();
        if (word.isEmpty())
            continue;
        // Words form the outer loop, so the earliest word in the list decides which edit is
        // reported, not the first edit on the form.
        for (QObject* component : components) {
            auto* edit = qobject_cast<QLineEdit*>(component);
            if (!edit || edit->isReadOnly())
                continue;
            const QString text = edit->text().trimmed();
            if (text.isEmpty() || !text.contains(word, Qt::CaseInsensitive))
                continue;
            ShowMsg(u"编辑框中含有非法字符"_s);
            // An edit that cannot take the focus is still reported; only the focusing is skipped.
            if (edit->isEnabled() && edit->isVisible() && edit->focusPolicy() != Qt::NoFocus)
                edit->setFocus();
            return true;
        }
    }
    return false;
}

bool CheckFormSqlSecurity(QWidget* form)
{
    if (SqlSecurityParam == u"0"_s || SqlSecurityLevel != u"1"_s)
        return true;
    // Finding a word means refusal, hence the negation.
    return !CheckIllegalChars(form, &SqlForbiddenWords);
}

namespace {
// The constant exists for its initialiser, which registers the check before any form is built.
const bool sqlCheckSet = [] {
    SetSqlSecurityCheck(CheckFormSqlSecurity);
    return true;
}();
}
