#pragma once
// The one-value input window: a typed text, a choice from a list, or a staff member picked by badge.
// The class functions ask through the prompt service; Execute shows the window itself.

#include "Prompt.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QCompleter;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;

class TfrmInputBox : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmInputBox(QWidget* parent = nullptr);

    // Value is emptied first and set, trimmed, only when the user confirms with OK (the result).
    // An empty delimiter shows a text edit prefilled with items; otherwise an editable list of the items.
    static bool ShowInputBox(
        const QString& hint, const QString& caption, const QString& items, const QString& delimiter, QString& value);
    // As ShowInputBox, but the edit starts with def, the list is fixed with def preselected, and a
    // maxLength above 0 limits the edit.
    static bool ShowInputBoxEx(const QString& hint, const QString& caption, const QString& items,
        const QString& delimiter, const QString& def, int maxLength, QString& value);
    // Value is the badge number (XKH000) of the staff member picked. A database error is shown and
    // leaves Value empty.
    static bool ShowStaffInputBox(const QString& hint, const QString& caption, QString& value);

    // The pieces of items at each delimiter, trimmed, empty pieces kept; no piece after a trailing one.
    static QStringList SplitItems(const QString& items, const QString& delimiter);

    // Shows the window for an Input or Choice request, modally; OK answers the visible control's text.
    static PromptReply Execute(const PromptRequest& request);
    // Closes the box; the window that had the keyboard when it was shown takes it back first.
    void done(int result) override;

    QWidget* pnlTitle;
    QLabel* cxlblHint;
    QWidget* pnlTop;
    QLineEdit* cxedtContent;
    QComboBox* cxCBContent;
    QLineEdit* IEdt_tjr; // staff lookup over VW_YF_FHR000
    QWidget* pnlOperate;
    QPushButton* cxbtnOK;
    QPushButton* cxbtnCancel;

    QString PickedBadgeNo;
    // The row last chosen in IEdt_tjr: ZWXM00, YGBH00, XKH000, PYSM00, WBSM00.
    QStringList ResultValues;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SearchStaff(const QString& typed);
    void PickStaff(const QModelIndex& index);
    QCompleter* staffCompleter_ = nullptr;
    QStandardItemModel* staffRows_ = nullptr;
};

bool InputText(const QString& hint, const QString& caption, QString& value);
bool InputTextDef(const QString& hint, const QString& caption, const QString& def, QString& value);
bool InputPick(
    const QString& hint, const QString& caption, const QString& items, const QString& delimiter, QString& value);
bool InputPickFixed(const QString& hint, const QString& caption, const QString& items, const QString& delimiter,
    const QString& def, QString& value);
bool InputStaffBadgeNo(const QString& hint, const QString& caption, QString& value);
// Caption "输入".
bool PromptInputText(const QString& prompt, QString& value);
