#pragma once
// Web pages opened through the host (its browser page or its browser tab) or the desktop's handler, and
// the word guard on the edits of a form before its queries open.

#include <QString>
#include <QStringList>

class QWidget;

// True only for an absolute http or https address with a host: anything else given to a browser or the
// desktop's handler could open a local file or run a program.
bool IsWebUrl(const QString& url);

// "OPENCHROMEBROWSER@" + url, with "," + caption when the caption is not blank.
void OpenUrlInHostBrowser(const QString& url, const QString& caption);
// Reopens the host's browser page (action "ACT_GGMK_WEBBROWSER") on the url and captions it.
void OpenUrlInBrowserPage(const QString& url, const QString& caption);
// The desktop's handler for an http or https url; false when the url is not one or nothing opened it.
bool OpenUrlWithDefaultHandler(const QString& url);

// True (after "编辑框中含有非法字符", the edit focused) when an editable line edit the form owns holds one
// of the words, without regard to case. False when form or words are missing.
bool CheckIllegalChars(QWidget* form, const QStringList* words);
// The check the base form and frame run before each of their queries opens: false refuses the opening.
// Off unless "XT_SQLPLUSSECURLEVEL" switches it on.
bool CheckFormSqlSecurity(QWidget* form);
