// The two exports as the host drives them: dispatch by action name, the version reply, closing one
// page or all of them, page reuse and the page commands the host receives.

#include "BoundaryTestForms.h"
#include "BoundaryTestHost.h"
#include "UnitDLL_Action_YF_QPNV.h"
#include "uNeighbourServices.h"

using namespace Qt::StringLiterals;

namespace {

class BoundaryTest : public BoundarySuite
{
protected:
    QString Module() const { return ModuleFileName; }
    // Keeps the order of arrival and compares with case. Pass the prefix with its "@":
    // "CLOSEMAINFORMACTIVEPAGE@" does not match "CLOSEMAINFORMACTIVEPAGEEX@", while the bare word
    // would match both.
    QStringList CommandsStartingWith(const QString& word) const
    {
        QStringList found;
        for (const QString& command : host.commands) {
            if (command.startsWith(word))
                found << command;
        }
        return found;
    }
    // Registers the page classes while the fixture is constructed and removes them in its
    // destructor. That is after TearDown has closed the forms, so no page outlives its
    // registration.
    TestFormClasses forms;
};

TEST_F(BoundaryTest, UnknownActionShowsNotFoundClosesThePageAndAnswersFalse)
{
    EXPECT_FALSE(host.Show(u"XYZ"_s));

    // With an empty module name the comparisons below would still hold, without proving that the
    // name stands in front of the text.
    ASSERT_FALSE(Module().isEmpty());
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Information);
    EXPECT_EQ(prompter.Log()[0].request.text, Module() + u"找不到菜单对应的功能模块"_s);
    // The whole list is compared, so this also shows that no page was announced. The class field
    // is "None" because no page exists, and the last field is the action name the host asked for.
    EXPECT_EQ(host.commands, QStringList {u"CLOSEMAINFORMACTIVEPAGEEX@"_s + Module() + u",None,XYZ"_s});
}

// An action that is in the table but has no handler answers false like an unknown one. The message
// differs: it quotes the caption found in the table, while the close command still carries the
// action name.
TEST_F(BoundaryTest, ActionWithoutHandlerNamesItsCaptionInQuotes)
{
    EXPECT_FALSE(host.Show(u"J_YPSRTJ"_s));

    EXPECT_EQ(Shown(), QStringList {Module() + u"找不到菜单\"病区药品收入统计\"对应的功能模块"_s});
    EXPECT_EQ(host.commands, QStringList {u"CLOSEMAINFORMACTIVEPAGEEX@"_s + Module() + u",None,J_YPSRTJ"_s});
}

TEST_F(BoundaryTest, ActionNameInLowerCaseIsFound)
{
    EXPECT_TRUE(host.Show(u"act_yf_kcyj"_s));

    EXPECT_TRUE(Shown().isEmpty());
    ASSERT_EQ(ModuleForms().size(), 1);
    // The lower-case name has to reach the same table entry as ACT_YF_KCYJ, and the class of the
    // page shows that it did.
    EXPECT_EQ(ModuleForms()[0]->ClassName(), u"TfrmYF_YPKCYJ"_s);
    EXPECT_TRUE(ModuleForms()[0]->isVisible());
}

TEST_F(BoundaryTest, ActionParameterBecomesTheHintOfTheAction)
{
    host.Show(u"ACT_YF_KCYJ"_s, u"p=1"_s);

    ASSERT_NE(frm_Action_YF_QPNV, nullptr);
    EXPECT_EQ(frm_Action_YF_QPNV->actlstActLst->FindAction(u"ACT_YF_KCYJ"_s)->Hint, u"p=1"_s);
    // No handler passes it on: the page's parameter stays empty.
    EXPECT_TRUE(ModuleForms()[0]->ActionParam.isEmpty());
}

TEST_F(BoundaryTest, ActionTableHoldsEveryActionWithCaptionAndCategory)
{
    // An unknown action is enough to create the action form with its table, and it opens no page.
    host.Show(u"XYZ"_s);
    const QList<TAction*>& actions = frm_Action_YF_QPNV->actlstActLst->Actions();

    ASSERT_EQ(actions.size(), 95);
    EXPECT_EQ(actions.first()->objectName(), u"ACT_YF_BQKFFY"_s);
    EXPECT_EQ(actions.last()->objectName(), u"ACT_YF_SLDCKSH"_s);
    int withoutHandler = 0;
    for (TAction* action : actions) {
        EXPECT_FALSE(action->Caption().isEmpty()) << action->objectName().toStdString();
        EXPECT_FALSE(action->Category.isEmpty()) << action->objectName().toStdString();
        // An empty OnExecute marks an action that can be found but not run. The sum must be 2, so
        // giving a handler to one of them, or adding another action without one, means changing
        // the number below.
        withoutHandler += action->OnExecute ? 0 : 1;
    }
    EXPECT_EQ(withoutHandler, 2);
    // This entry has its own name as its caption, so the check for an empty caption in the loop
    // would not notice a change to it.
    EXPECT_EQ(frm_Action_YF_QPNV->actlstActLst->FindAction(u"ACT_YF_BSCKDSH"_s)->Caption(), u"ACT_YF_BSCKDSH"_s);
    EXPECT_EQ(frm_Action_YF_QPNV->actlstActLst->FindAction(u"ACT_YF_TJLR"_s)->Category, u"调价管理"_s);
}

TEST_F(BoundaryTest, VersionReplyIsOneTextWithTheParameterInItsTag)
{
    host.Show(u"XYZ"_s);
    // Drops the close command that the unknown action has just caused, so that the list below
    // holds the version reply alone.
    host.commands.clear();

    // Operation 8 needs no page, hence the handle 0. The parameter comes back unchanged between
    // the DllOperateParm tags.
    host.Operate(0, 8, u"abc"_s);

    EXPECT_EQ(host.commands,
        QStringList {u"GETDLLFILEVERSION@<DllDBVerNo>TYBB</DllDBVerNo><DllFileVerNo></DllFileVerNo>"
                     "<DllFileSysId>2</DllFileSysId><DllOperateParm>abc</DllOperateParm>"_s});
}

TEST_F(BoundaryTest, HostWithoutMainFormReceivesNothing)
{
    // Without a receiver the command list stays empty whatever the module does. What counts is
    // that both calls return, that Show still answers false and that its one message still
    // appears.
    host.WithoutMainForm();
    EXPECT_FALSE(host.Show(u"XYZ"_s));
    host.Operate(0, 8, u"abc"_s);

    EXPECT_EQ(Shown().size(), 1);
    EXPECT_TRUE(host.commands.isEmpty());
}

TEST_F(BoundaryTest, ActionOpenedTwiceIsAnnouncedOnceAndShownAgain)
{
    ASSERT_TRUE(host.Show(u"ACT_YF_KCYJ"_s));
    TBaseDLLForm* page = ModuleForms().value(0);
    ASSERT_NE(page, nullptr);
    // Hides the page between the two calls, so that its visibility at the end can come only from
    // the second call.
    page->hide();
    ASSERT_TRUE(host.Show(u"ACT_YF_KCYJ"_s));

    const QString parentHandle = QString::number(WindowHandleOf(&host.parent));
    // One announcement for two calls: the second finds the existing page. The fields are the
    // module, the page class, the parent's window handle and the page's own handle, which the host
    // can later pass to Operate.
    EXPECT_EQ(CommandsStartingWith(u"NEWDLLCONTAINERFORM@"_s),
        QStringList {u"NEWDLLCONTAINERFORM@"_s + Module() + u",TfrmYF_YPKCYJ,"_s + parentHandle + u','
            + QString::number(page->WindowHandle())});
    EXPECT_EQ(ModuleForms().size(), 1);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->parentWidget(), &host.parent);
    // The page fills its parent: with the test host's 1000 by 700 panel its geometry starts at 0,0
    // and has that size.
    EXPECT_EQ(page->geometry(), host.parent.rect());
    EXPECT_EQ(page->ShowMode, 1);
    EXPECT_EQ(page->ParentWnd, WindowHandleOf(&host.parent));
}

TEST_F(BoundaryTest, TwoActionsOfOneClassWithTheirOwnKeysGiveTwoPages)
{
    ASSERT_TRUE(host.Show(u"ACT_YF_BQTYKD"_s));
    ASSERT_TRUE(host.Show(u"ACT_YF_BQTYCX"_s));
    // The repeated call must find the page made by the line above, so three calls give two pages
    // and two announcements.
    ASSERT_TRUE(host.Show(u"ACT_YF_BQTYCX"_s));

    ASSERT_EQ(ModuleForms().size(), 2);
    auto* entry = qobject_cast<TfrmYF_BQTYKD*>(ModuleForms()[0]);
    auto* query = qobject_cast<TfrmYF_BQTYKD*>(ModuleForms()[1]);
    ASSERT_TRUE(entry && query);
    EXPECT_EQ(entry->KeyText, u"ACT_YF_BQTYKD"_s);
    // The page copies the mode global while it is being created. The values "0" and "1" therefore
    // show that the handler sets the global before it makes the form; set afterwards, the second
    // page would still have read "0".
    EXPECT_EQ(entry->modeAtCreation, u"0"_s);
    EXPECT_EQ(query->KeyText, u"ACT_YF_BQTYCX"_s);
    EXPECT_EQ(query->modeAtCreation, u"1"_s);
    EXPECT_EQ(CommandsStartingWith(u"NEWDLLCONTAINERFORM@"_s).size(), 2);
}

TEST_F(BoundaryTest, ReviewActionsSetTheModeAlsoOnTheReusedPage)
{
    host.Show(u"ACT_YF_CKDSH"_s);
    host.Show(u"ACT_YF_BSCKDSH"_s);
    host.Show(u"ACT_YF_CKDSH"_s);
    host.Show(u"ACT_YF_KSJYQR"_s);

    ASSERT_EQ(ModuleForms().size(), 3);
    // Both outbound review actions use one class but have separate pages by key. ACT_YF_CKDSH ran
    // twice on its page, so InitMode(0) was recorded twice: the mode is set on each call, not just
    // at creation.
    EXPECT_EQ(qobject_cast<TfrmYF_YPCKQR*>(ModuleForms()[0])->modes, (QList<int> {0, 0}));
    EXPECT_EQ(qobject_cast<TfrmYF_YPCKQR*>(ModuleForms()[1])->modes, (QList<int> {1}));
    // This class takes a text in InitMode instead of a number, and the handler passes it the
    // caption.
    EXPECT_EQ(qobject_cast<TfrmYF_KSJYQR*>(ModuleForms()[2])->captions, QStringList {u"科室借药确认"_s});
}

TEST_F(BoundaryTest, ClosingAPageByItsHandleSendsThePageCloseCommand)
{
    host.Show(u"ACT_YF_KCYJ"_s);
    host.Show(u"ACT_YF_CKDSH"_s);
    // The handle is read while the page still exists, since the page is gone after the close.
    const intptr_t handle = ModuleForms()[0]->WindowHandle();
    host.commands.clear();

    host.Operate(handle, 258); // only the low byte counts: 2
    // No event loop runs in the test, so the deferred deletion has to be delivered by hand before
    // the pages are counted.
    FlushClosedForms();

    ASSERT_EQ(ModuleForms().size(), 1);
    EXPECT_EQ(ModuleForms()[0]->ClassName(), u"TfrmYF_YPCKQR"_s);
    // One command for the closed page, with its class and the parent's handle. The second page
    // stays open and sends nothing.
    EXPECT_EQ(host.commands,
        QStringList {u"CLOSEMAINFORMACTIVEPAGE@"_s + Module() + u",TfrmYF_YPKCYJ,"_s
            + QString::number(WindowHandleOf(&host.parent))});
}

TEST_F(BoundaryTest, PageClosedByItselfTellsTheHost)
{
    host.Show(u"ACT_YF_KCYJ"_s);
    host.commands.clear();

    // Closes the page from its own side, without Operate. The host must get the same command as
    // when it asked for the close, so it can remove its container either way.
    ModuleForms()[0]->CloseForm();
    FlushClosedForms();

    EXPECT_TRUE(ModuleForms().isEmpty());
    EXPECT_EQ(host.commands,
        QStringList {u"CLOSEMAINFORMACTIVEPAGE@"_s + Module() + u",TfrmYF_YPKCYJ,"_s
            + QString::number(WindowHandleOf(&host.parent))});
}

TEST_F(BoundaryTest, CloseWithAHandleOfNoFormChangesNothing)
{
    host.Show(u"ACT_YF_KCYJ"_s);
    host.commands.clear();
    // Kept for comparison, to show that none of the calls below ends in a close of everything,
    // which would free the action form.
    Tfrm_Action_YF_QPNV* actionForm = frm_Action_YF_QPNV;

    // The parent is a real window but not a form of the module, so its handle must match nothing.
    // The next call uses a number that belongs to no form, and the last one an operation that has
    // no effect with handle 0.
    host.Operate(WindowHandleOf(&host.parent), 2);
    host.Operate(987654, 2);
    host.Operate(0, 7);
    FlushClosedForms();

    EXPECT_EQ(ModuleForms().size(), 1);
    EXPECT_EQ(frm_Action_YF_QPNV, actionForm);
    EXPECT_TRUE(host.commands.isEmpty());
}

TEST_F(BoundaryTest, CloseAllFreesEverythingAndTheNextCallStartsAgain)
{
    // Removes existing entries first, so that the loaded reasons are exactly these two, joined
    // with "|" in the expectation below.
    testDb->Exec(u"delete from BM_TYZD00 where ZDMC00 = '审方退回原因'; "
                 "insert into BM_TYZD00(ZDMC00,BH0000,MC0000,YXBZ00,LBBZ00,XSXH00) values "_sql
                 "('审方退回原因','1','剂量不符','1','0',1),('审方退回原因','2','用法不符','1','0',2)"_sql);
    host.Dept(7, u"门诊西药房"_s).Show(u"ACT_YF_KCYJ"_s);
    host.Show(u"ACT_YF_CKDSH"_s);
    EXPECT_EQ(ReviewReturnReasons, u"剂量不符|用法不符"_s);
    Database* firstDataModule = DefaultDatabase();
    host.commands.clear();

    // Handle 0 with operation 2 closes everything, in contrast to a page's own handle, which
    // closes that page.
    host.Operate(0, 2);
    FlushClosedForms();

    EXPECT_TRUE(ModuleForms().isEmpty());
    EXPECT_EQ(frm_Action_YF_QPNV, nullptr);
    EXPECT_EQ(DefaultDatabase(), nullptr);
    // The two pages and the module's own hidden forms, each with its class.
    QStringList closedClasses;
    // The class is the second comma field: "CLOSEMAINFORMACTIVEPAGE@module,TfrmYF_YPKCYJ,123"
    // gives "TfrmYF_YPKCYJ".
    for (const QString& command : CommandsStartingWith(u"CLOSEMAINFORMACTIVEPAGE@"_s))
        closedClasses << command.section(u',', 1, 1);
    // Sorting makes the check independent of the order in which the forms close. The comparison is
    // by character code, so "TFrm" comes before "Tfrm", and "TfrmY" before "Tfrm_".
    closedClasses.sort();
    EXPECT_EQ(closedClasses.join(u' '), u"TFrmYF_Pub_Components TfrmYF_YPCKQR TfrmYF_YPKCYJ Tfrm_Action_YF_QPNV"_s);

    // The next call binds a new data module to the connection it passes and loads everything again.
    const std::unique_ptr<Database> second = testDb->Connect();
    host.Dept(9, u"住院药房"_s);
    EXPECT_TRUE(host.ShowOn(second->Handle(), u"ACT_YF_KCYJ"_s));
    ASSERT_NE(DefaultDatabase(), nullptr);
    // The new data module must use the connection passed with this call and not hold on to the one
    // from before the close.
    EXPECT_EQ(DefaultDatabase()->Handle(), second->Handle());
    EXPECT_NE(frm_Action_YF_QPNV, nullptr);
    EXPECT_EQ(CurDeptNo, 9);
    EXPECT_EQ(CurDeptName, u"住院药房"_s);
    EXPECT_EQ(PharmacyDeptNo, 9);
    EXPECT_EQ(ReviewReturnReasons, u"剂量不符|用法不符"_s);
    (void)firstDataModule;
    // The second connection is a local of this test and ends before TearDown runs, so the module
    // has to let go of it here.
    host.Operate(0, 2);
    FlushClosedForms();
}

TEST_F(BoundaryTest, AfterCloseAllWhatTheNewSourcesDoNotGiveIsTheDefaultAgain)
{
    // Three characters set the flags one by one: the first, "M", becomes flag 1. The action itself
    // sets the form mode to "1".
    host.SysParam(u"YF_LYDSFFR3DY"_s, u"MNY"_s).Show(u"ACT_YF_BQTYCX"_s);
    ASSERT_EQ(CollectListPrintFlag1, u"M"_s);
    ASSERT_EQ(ReturnOrderFormMode, u"1"_s);

    host.Operate(0, 2);
    FlushClosedForms();
    // The mode is back at its default right after the close, before any new load.
    EXPECT_EQ(ReturnOrderFormMode, u"0"_s);

    // Two characters leave both flags as they are: those of a fresh library, not the last load's.
    BoundaryTestHost next;
    next.connectionHandle = connection->Handle();
    // A second host is needed because parameters are appended and the first entry of a name wins:
    // on the old host "MNY" would still be found before "YY".
    next.SysParam(u"YF_LYDSFFR3DY"_s, u"YY"_s).Show(u"XYZ"_s);
    EXPECT_EQ(CollectListPrintFlag1, u"N"_s);
    EXPECT_EQ(CollectListPrintFlag3, u"N"_s);
    // This host is a local and is destroyed before TearDown, so the close has to happen while its
    // record and its receiver still exist.
    next.Operate(0, 2); // the module's hidden forms say goodbye to this host
    FlushClosedForms();
}

TEST_F(BoundaryTest, EnvironmentIsLoadedOnceUntilCloseAll)
{
    host.Dept(7, u"门诊西药房"_s).Show(u"XYZ"_s);
    host.Dept(8, u"另一药房"_s).Show(u"XYZ"_s);

    // The host rebuilds the same record in place, so the module could see department 8. It keeps 7
    // because the globals are filled on the first call and not read again.
    EXPECT_EQ(CurDeptNo, 7);
    EXPECT_EQ(CurDeptName, u"门诊西药房"_s);
}

// Whatever the host loaded, the module's first call makes Qt's own dialogs speak Chinese.
TEST_F(BoundaryTest, TheFirstCallGivesQtsDialogsTheirChineseTexts)
{
    host.Dept(7, u"门诊西药房"_s).Show(u"XYZ"_s);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"取消"_s);
    // Qt returns the source text when it finds no translation, so a different text proves that one
    // was found without fixing its wording.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), u"Look in:"_s);
}

TEST_F(BoundaryTest, DataModuleThatCannotBeMadeEndsTheCall)
{
    // Without a database handle no data module can be made. The call stops before the action form
    // exists and sends no command, not even the close that an unknown action causes.
    EXPECT_FALSE(host.ShowOn(nullptr, u"ACT_YF_KCYJ"_s));

    EXPECT_EQ(Shown(), QStringList {u"◆ 创建DLL的数据模块出错!"_s});
    EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Error);
    EXPECT_TRUE(ModuleForms().isEmpty());
    EXPECT_EQ(frm_Action_YF_QPNV, nullptr);
    EXPECT_TRUE(host.commands.isEmpty());
}

TEST_F(BoundaryTest, ActionWhoseFormIsNotBuiltYetSaysSoAndClosesThePage)
{
    // The answer is true because the action has a handler and it ran; only its page class is not
    // registered. Compare an action without a handler, which answers false.
    EXPECT_TRUE(host.Show(u"ACT_YF_RKSH"_s));

    EXPECT_EQ(Shown(), QStringList {Module() + u"中<入库单审核--ACT_YF_RKSH>模块功能未实现"_s});
    EXPECT_EQ(host.commands, QStringList {u"CLOSEMAINFORMACTIVEPAGEEX@"_s + Module() + u",None,ACT_YF_RKSH"_s});
    EXPECT_TRUE(ModuleForms().isEmpty());
}

TEST_F(BoundaryTest, ErrorOfAnActionIsShownAndTheCallAnswersFalse)
{
    // The page class fails with a database error inside FormCreate. The error is shown once, no
    // half-made page remains, and no announcement goes out because creation did not finish.
    EXPECT_FALSE(host.Show(u"ACT_YF_YPTJQR"_s));

    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Error);
    EXPECT_TRUE(ModuleForms().isEmpty());
    EXPECT_TRUE(CommandsStartingWith(u"NEWDLLCONTAINERFORM@"_s).isEmpty());
}

TEST_F(BoundaryTest, PageWithoutParentGivesTheMessageAndNoForm)
{
    // The export is called directly because the host's Show passes its own parent widget. The byte
    // array must live until the call returns, since the export gets a pointer into it.
    const QByteArray name = "ACT_YF_KCYJ";
    EXPECT_TRUE(ShowDLLNormalForm(nullptr, nullptr, connection->Handle(), name.constData(), nullptr, host.Context()));

    EXPECT_EQ(Shown(), QStringList {u"找不到存放窗口的面板"_s});
    EXPECT_TRUE(ModuleForms().isEmpty());
}

TEST_F(BoundaryTest, ReviewActionWithoutParentLeavesTheModeAlone)
{
    const QByteArray name = "ACT_YF_CKDSH";
    // On a page, this action goes on to call InitMode. Here there is no page to call it on, so the
    // one message must be the whole result.
    EXPECT_TRUE(ShowDLLNormalForm(nullptr, nullptr, connection->Handle(), name.constData(), nullptr, host.Context()));

    EXPECT_EQ(Shown(), QStringList {u"找不到存放窗口的面板"_s});
    EXPECT_TRUE(ModuleForms().isEmpty());
}

TEST_F(BoundaryTest, PagesAreKeptApartByKeyWithoutRegardToCase)
{
    host.Show(u"XYZ"_s); // the module is set up
    // ShowFormInHost is called here without going through an export, so the test sets the parent
    // it embeds pages in.
    HostParentControl = &host.parent;
    TBaseDLLForm* noKey = ShowFormInHost<TfrmYF_MZCFFY>(nullptr, QString(), QString());
    TBaseDLLForm* keyed = ShowFormInHost<TfrmYF_MZCFFY>(nullptr, u"ACT_YF_MZCFFY"_s, u"p"_s);
    // Differs from the key above in case only, so it must return the same page. An empty key does
    // not match a filled one, which is why two pages remain.
    TBaseDLLForm* again = ShowFormInHost<TfrmYF_MZCFFY>(nullptr, u"act_yf_mzcffy"_s, u"q"_s);

    ASSERT_TRUE(noKey && keyed);
    EXPECT_NE(noKey, keyed);
    EXPECT_EQ(again, keyed);
    EXPECT_EQ(keyed->ActionParam, u"p"_s); // a reused page keeps its parameter
    EXPECT_EQ(ModuleForms().size(), 2);
}

TEST_F(BoundaryTest, HostOpeningAnotherActionWhileHandlingACommandIsServed)
{
    // The host reacts to the close of a not-implemented page by opening another action.
    host.onCommand = [this](const QString& command) {
        // The reaction runs inside the outer Show call. Testing for the action name at the end
        // keeps it to that one close command, so the commands of the inner call do not start it
        // again.
        if (command.startsWith(u"CLOSEMAINFORMACTIVEPAGEEX@"_s) && command.endsWith(u"ACT_YF_RKSH"_s))
            host.Show(u"ACT_YF_KCYJ"_s);
    };
    // The outer call still answers true after the inner one has opened its page.
    EXPECT_TRUE(host.Show(u"ACT_YF_RKSH"_s));

    ASSERT_EQ(ModuleForms().size(), 1);
    EXPECT_EQ(ModuleForms()[0]->ClassName(), u"TfrmYF_YPKCYJ"_s);
}

TEST_F(BoundaryTest, DispensingMachineManagerIsMadeWhenTheQueueDictionaryAsks)
{
    host.Show(u"XYZ"_s);
    EXPECT_EQ(DispensingMachineManager, nullptr);

    testDb->Exec(u"delete from BM_TYZD00 where ZDMC00 = '取药队列字典' and BH0000 = 'DSFBYJK_ZY'; "
                 "insert into BM_TYZD00(ZDMC00,BH0000,MC0000,YXBZ00) values ('取药队列字典','DSFBYJK_ZY','1','1')"_sql);
    // Everything stays open between the two calls, yet the manager appears now: the dictionary is
    // looked at again on a later call, unlike the department, which is loaded once.
    host.Show(u"XYZ"_s);

    ASSERT_NE(DispensingMachineManager, nullptr);
    EXPECT_EQ(DispensingMachineManager->Kind, u"1"_s);
    ASSERT_NE(CardPayPlatformManager, nullptr);
    EXPECT_EQ(CardPayPlatformManager->Kind, u"0"_s);
}

} // namespace
