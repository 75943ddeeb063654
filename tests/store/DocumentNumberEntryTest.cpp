// The number edits of the store's entry windows: a full ten-digit number typed and Enter loads the entered
// document for every operator; the short form is completed only for operators who match automatically.
#include "StockOutFixture.h"
#include "UnitYF_YPBSDJ.h"
#include "UnitYF_YPCK.h"
#include "UnitYF_YPRK.h"
#include "UnitYF_YPTYRK.h"
#include "UserMaskEdit.h"

#include <QKeyEvent>

#include <functional>

namespace {

// One window at a time lives in form, and the test replaces it for each combination. TypeAndEnter
// drives the number edit by key events, so the edit's own key handling is part of what is tested.
class DocumentNumberEntry : public StockOutSuite
{
protected:
    void TearDown() override
    {
        // Deletes the window left by the last combination, before the base fixture is torn down.
        delete form;
        StockOutSuite::TearDown();
    }
    void UserParam(const QString& name, const QString& value)
    {
        host.SetUserParam(name, value);
        // HostContext is assigned again after the change, so a window created afterwards starts
        // from a context taken with the new value.
        HostContext = host.Context();
    }
    // An entered stock-in of 401 of the type, from the source.
    void StockIn(const QString& no, const QString& type, int source)
    {
        // Only the header row is written: the test judges the load by its number, so no lines are
        // needed.
        testDb->Exec(u"insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000, RKRQ00, RKSJ00, LYR000)"
                     " values (:N, 401, :S, :T, '0', 1001, '20261201', '08:00:00', 1001)"_sql,
            {{u"N"_s, no}, {u"S"_s, source}, {u"T"_s, type}});
    }
    // Keys as the user types them into the number edit, then Enter.
    void TypeAndEnter(TUserMaskEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->clear();
        for (const QChar c : text) {
            // Qt's key codes for digits equal their character codes ('9' is 0x39, Key_9), so the
            // cast holds for the digits typed here.
            QKeyEvent press(QEvent::KeyPress, Qt::Key(c.unicode()), Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(edit, &press);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(edit, &enter);
        // Runs what the Enter may have queued before the caller checks the outcome.
        QCoreApplication::processEvents();
    }

    TDocumentEntryForm* form = nullptr;
};

TEST_F(DocumentNumberEntry, AFullNumberLoadsForEveryOperatorAndTheShortFormOnlyWithAutomaticMatching)
{
    const struct Window
    {
        const char* name;
        std::function<TDocumentEntryForm*()> create;
        QString edit, number, missing;
    } windows[] = {
        {"stock-in", [] { return CreateForm<TfrmYF_YPRK>(); }, u"UMEdtRKDH"_s, u"0000097101"_s, u"该入库单不存在！"_s},
        {"department return", [] { return CreateForm<TfrmYF_YPTYRK>(); }, u"UMEdtRKDH"_s, u"0000097103"_s,
            u"该退药单不存在！"_s},
        {"older stock-out", [] { return CreateForm<TfrmYF_YPCK>(); }, u"UMEdtCKDH"_s, u"0000097117"_s,
            u"该出库单不存在！"_s},
        {"loss", [] { return CreateForm<TfrmYF_YPBSDJ>(); }, u"UMEdtBSDH"_s, u"0000097129"_s, u"该报损单不存在！"_s},
    };
    StockIn(u"0000097101"_s, u"01"_s, 9001);
    StockIn(u"0000097103"_s, u"04"_s, 201);
    Document(u"0000097117"_s, u"01"_s, 201, {{1}});
    Document(u"0000097129"_s, u"04"_s, 88888, {{1}});
    // A full number loads under either setting; the short form loads with Y and is refused with N.
    const struct
    {
        QString autoMatch;
        bool shortForm, loads;
    } cases[] = {{u"N"_s, false, true}, {u"Y"_s, false, true}, {u"Y"_s, true, true}, {u"N"_s, true, false}};

    for (const Window& w : windows) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(w.name) + " YF_AutoMatch " + c.autoMatch.toStdString()
                + (c.shortForm ? " short" : " full"));
            UserParam(u"YF_AutoMatch"_s, c.autoMatch);
            prompter.Reset();
            // The first pass deletes a null pointer, which does nothing; later passes delete the
            // previous window. The parameter is already set when the next one is created.
            delete form;
            form = w.create();
            form->show();
            QCoreApplication::processEvents();
            auto* edit = form->findChild<TUserMaskEdit*>(w.edit);
            ASSERT_NE(edit, nullptr);

            // The short form drops the leading zeros: for 0000097101 it is "97" and "101", so
            // 97101 is typed.
            TypeAndEnter(edit, c.shortForm ? u"97"_s + w.number.right(3) : w.number);
            EXPECT_EQ(form->LoadedNumber(), c.loads ? w.number : QString());
            EXPECT_EQ(Shown(), c.loads ? QStringList() : QStringList {w.missing});
            if (c.loads) {
                // After a short entry the edit must show the completed ten digits, not the five
                // typed.
                EXPECT_EQ(edit->text(), w.number);
            }
        }
    }
}

} // namespace
