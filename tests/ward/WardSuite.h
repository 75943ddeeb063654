#pragma once
// The inpatient pharmacy 402 of the demo as its pharmacist 1011 works in it, the clock pinned to
// 2031-03-10 09:30:00, the drug-use client beside the host program; windows shown as the host embeds them.

#include "GatewaySuite.h"
#include "uBaseDLLForm.h"
#include "uPassClient.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QPointer>

using namespace Qt::StringLiterals;

class WardSuite : public GatewaySuite
{
protected:
    void SetUp() override
    {
        GatewaySuite::SetUp();
        CurOperatorNo = 1011;
        CurOperatorName = u"赵药师"_s;
        CurDeptNo = 402;
        CurDeptName = u"住院药房"_s;
        PharmacyDeptNo = 402;
        PassUnbind();
        testDb->PinClock(QDateTime(QDate(2031, 3, 10), QTime(9, 30)));
    }
    void TearDown() override
    {
        // Closed as the user closes them, so that a review window gives its claim back.
        for (const QPointer<TBaseDLLForm>& w : windows)
            if (w)
                w->CloseForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<TBaseDLLForm>& w : windows)
            delete w.data();
        PassUnbind();
        testDb->UnpinClock();
        GatewaySuite::TearDown();
    }

    template <class T> T* Open()
    {
        T* form = CreateForm<T>();
        windows << form;
        form->resize(1200, 800);
        form->show();
        return form;
    }
    void SysParam(const QString& name, const QString& value)
    {
        host.SetSysParam(name, value);
        HostContext = host.Context();
    }
    QString Value(const Sql& sql, const QVariantMap& params = {}) const { return testDb->Scalar(sql, params); }
    QList<QJsonObject> PassCalls(const QString& function) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject& call : Calls(u"PassClient"_s))
            if (call.value(u"function"_s).toString() == function)
                found << call;
        return found;
    }
    static QStringList Texts(const QJsonObject& call)
    {
        QStringList texts;
        for (const QJsonValue& v : call.value(u"texts"_s).toArray())
            texts << v.toString();
        return texts;
    }

    // The letters and digits of the text, then Enter, pressed and released in the widget with the focus as a
    // person types them.
    static void TypeAndEnter(const QString& text)
    {
        QList<std::pair<int, QString>> keys;
        for (QChar c : text)
            keys.append({c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.toLower().unicode() - u'a'), c});
        keys.append({Qt::Key_Return, u"\r"_s});
        for (const auto& [key, typed] : keys) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
            QApplication::sendEvent(QApplication::focusWidget(), &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
            QApplication::sendEvent(QApplication::focusWidget(), &release);
        }
        QCoreApplication::processEvents();
    }

    QList<QPointer<TBaseDLLForm>> windows;
};
