#pragma once
// A reference table of six rows and a module form holding one lookup edit over it, shown and active,
// with the Enter keys its key preview saw. The form is tall enough for the list under the edit.

#include "DbSuite.h"
#include "DisPlayInputBDE.h"
#include "InputEditBDE.h"
#include "RecordingHost.h"
#include "uBaseDLLForm.h"
#include "uModuleGlobals.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

class TfrmYF_LookupTest : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_LookupTest(QWidget* parent = nullptr)
        : TBaseDLLForm(parent)
    {
        auto* layout = new QVBoxLayout(pnlBaseFormContainer);
        IEdt_yp = new TInputEditBDE(nullptr, QStringLiteral("IEdt_yp"));
        edtNext = new QLineEdit;
        edtNext->setObjectName(QStringLiteral("edtNext"));
        layout->addWidget(IEdt_yp);
        layout->addWidget(edtNext);
    }
    TInputEditBDE* IEdt_yp;
    QLineEdit* edtNext;
    // The choice as the form read it at each Enter.
    QList<QStringList> enters;
    // Enter in the lookup edit moves on to the next edit, as entry forms do.
    bool enterMovesOn = false;

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override
    {
        TBaseDLLForm::FormKeyDown(key, shift);
        if (key != Qt::Key_Return)
            return;
        enters << IEdt_yp->ResultValues;
        if (enterMovesOn && IEdt_yp->hasFocus())
            edtNext->setFocus();
    }
};

class LookupSuite : public DbSuite
{
protected:
    static void SetUpTestSuite()
    {
        DbSuite::SetUpTestSuite();
        // The owner makes the table; the module's role fills it.
        testDb->Exec(u"create table LOOKUP_FIXTURE (BM0000 char(6), MC0000 varchar(20), PYM000 varchar(10), "
                     u"WBM000 varchar(10), XH0000 numeric)"_sql);
        // Codes are fixed-width; one wubi code is stored in upper case; one pinyin code holds a quote.
        connection->Execute(u"insert into LOOKUP_FIXTURE values ('101', '阿莫西林', 'amxl', 'bata', 1), "
                            u"('102', '阿司匹林', 'aspl', 'bnab', 2), ('201', '布洛芬', 'blf', 'DWAT', 3), "
                            u"('2010', '苯唑西林', 'bzxl', 'gkss', 4), ('310', '西咪替丁', 'xmtd', 'sknd', 5), "
                            u"('909', '引号', 'zq''x', 'yh', 6)"_sql);
        connection->Execute(u"COMMIT"_sql);
    }

    void SetUp() override
    {
        DbSuite::SetUp();
        HostContext = host.Context();
        TfrmdisplayinputBDE::ResetFirstColumnBold();
        form = CreateForm<TfrmYF_LookupTest>();
        form->resize(600, 500);
        form->show();
        edit = form->IEdt_yp;
        Configure(edit);
        Activate();
    }
    void TearDown() override
    {
        form->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        HostContext = nullptr;
        InputEditState::LookupHandledFlag = false;
        DbSuite::TearDown();
    }

    static void Configure(TInputEditBDE* e)
    {
        e->QueryOption.TableName = u"LOOKUP_FIXTURE"_s;
        e->QueryOption.FieldNumber = 4;
        e->QueryOption.FieldList = {u"BM0000"_s, u"编码"_s, u"60"_s, u"是"_s, u"MC0000"_s, u"名称"_s, u"120"_s, u"是"_s,
            u"PYM000"_s, u"拼音"_s, u"60"_s, u"是"_s, u"WBM000"_s, u"五笔"_s, u"60"_s, u"否"_s};
        e->QueryOption.InputFieldBM = u"BM0000"_s;
        e->QueryOption.InputFieldMC = u"MC0000"_s;
        e->QueryOption.InputFieldPYM = u"PYM000"_s;
        e->QueryOption.InputFieldWBM = u"WBM000"_s;
        e->QueryOption.RecordNumber = 30;
    }

    // The form is the active window and the edit has the focus, as when a user works in it.
    void Activate(QWidget* focus = nullptr)
    {
        QApplication::setActiveWindow(form);
        (focus ? focus : edit)->setFocus();
        QCoreApplication::processEvents();
    }

    static void Send(QWidget* target, QEvent::Type type, int key, const QString& text,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent e(type, key, modifiers, text);
        QApplication::sendEvent(target, &e);
    }
    // Press and release of one key.
    static void Key(
        QWidget* target, int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Send(target, QEvent::KeyPress, key, text, modifiers);
        Send(target, QEvent::KeyRelease, key, text, modifiers);
    }
    // Letters and digits typed one by one.
    static void Type(QWidget* target, const QString& text)
    {
        for (QChar c : text) {
            const int key = c.isDigit() ? Qt::Key_0 + (c.unicode() - u'0') : Qt::Key_A + (c.toLower().unicode() - u'a');
            Key(target, key, QString(c));
        }
    }
    // Lets posted requests (show the list, the Enter after it) run, with the form active again once the
    // list has gone.
    void Settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            if (!edit->PopupList()->isVisible() && QApplication::activeWindow() != form)
                Activate();
        }
    }
    bool ListShown() const { return edit->PopupList()->isVisible(); }
    // First column of the list's rows, trimmed.
    QStringList ListCodes() const
    {
        QStringList codes;
        Query* q = edit->PopupList()->Query1;
        if (!q->Active())
            return {u"<closed>"_s};
        for (int r = 0; r < q->RecordCount(); ++r)
            codes << q->AsStringAt(r, 0).trimmed();
        return codes;
    }

    RecordingHost host;
    TfrmYF_LookupTest* form = nullptr;
    TInputEditBDE* edit = nullptr;
};
