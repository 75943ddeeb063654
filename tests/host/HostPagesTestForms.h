#pragma once
// Forms of the classes actions open, standing in for the business forms in the host's page tests.

#include "uBaseDLLForm.h"
#include "uPubFunction.h"

#include <QLabel>
#include <QLineEdit>

class TfrmYF_YPRKQR : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPRKQR(QWidget* parent = nullptr)
        : TBaseDLLForm(parent)
    {
        setObjectName(QStringLiteral("frmYF_YPRKQR"));
        auto* label = new QLabel(QStringLiteral("入库单审核"), this);
        label->setObjectName(QStringLiteral("lblTitle"));
    }
    static inline bool keepOpen = false; // as a form with unsaved work whose user says No

protected:
    void FormClose(TCloseAction& action) override
    {
        if (keepOpen) {
            action = TCloseAction::caNone;
            return;
        }
        TBaseDLLForm::FormClose(action);
    }
};

// A form that shows a hint of its own when it comes forward and counts its show steps; its edit holds what was
// typed on it.
template <const char16_t* Hint> class THintedPageForm : public TBaseDLLForm
{
public:
    explicit THintedPageForm(QWidget* parent = nullptr)
        : TBaseDLLForm(parent)
    {
        typed = new QLineEdit(this);
        typed->setObjectName(QStringLiteral("edtTyped"));
    }
    QLineEdit* typed = nullptr;
    int shows = 0;

protected:
    void FormShow() override
    {
        ++shows;
        typed->clear();
        ShowModuleHint(QStringLiteral("浏览"));
    }
    void FormActivate() override { ShowModuleHint(QString::fromUtf16(Hint)); }
};

inline constexpr char16_t kStockOutHint[] = u"  Ctrl+Del删除一行   Ins 插入一行";
inline constexpr char16_t kNarcoticHint[] = u"请输入复核人，厂家、批号、空瓶信息  Alt+2,Alt+3可切换输入位置";

class TfrmYF_YPCKD : public THintedPageForm<kStockOutHint>
{
    Q_OBJECT
public:
    using THintedPageForm::THintedPageForm;
};

class TfrmYF_ZYDMCFFY : public THintedPageForm<kNarcoticHint>
{
    Q_OBJECT
public:
    using THintedPageForm::THintedPageForm;
};
