#pragma once
// A form of the class an action opens, standing in for the business form in the host's page tests.

#include "uBaseDLLForm.h"

#include <QLabel>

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
