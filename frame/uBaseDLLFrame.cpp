/*
 * Gives embedded frames a container panel, a one-time creation step and a closing message to the
 * host. The constructor builds only the panel; DoCreate, run by CreateFrame or else by the first
 * show, fixes the class name and calls FrameCreate, which works on components the derived
 * constructor has already made.
 */
#include "uBaseDLLFrame.h"

#include "Database.h"
#include "FormWidgets.h"
#include "uBaseDLLForm.h"
#include "uFormHosting.h"
#include "uModuleGlobals.h"
#include "uModuleHooks.h"

#include <QApplication>
#include <QResizeEvent>

using namespace Qt::StringLiterals;

TBaseDLLFrame::TBaseDLLFrame(QWidget* parent)
    : QWidget(parent)
{
    QFont frameFont(u"宋体"_s);
    frameFont.setPixelSize(14);
    setFont(frameFont);
    pnlBaseFormContainer = Named<QFrame>(u"pnlBaseFormContainer"_s, this);
    pnlBaseFormContainer->setFrameShape(QFrame::NoFrame);
}

TBaseDLLFrame::~TBaseDLLFrame()
{
    if (HostHasMainForm())
        SendCopyDataText(u"CLOSEMAINFORMACTIVEPAGE@"_s + ModuleFileName + u',' + ClassName() + u",0"_s);
}

QString TBaseDLLFrame::ClassName() const
{
    return className_.isEmpty() ? QString::fromLatin1(metaObject()->className()) : className_;
}

void TBaseDLLFrame::DoCreate()
{
    if (created_)
        return;
    // Set before FrameCreate runs, so a show during creation does not start it again; a creation
    // that throws is not repeated either.
    created_ = true;
    // Kept for the destructor: by the time the base destructor runs, metaObject() answers for
    // TBaseDLLFrame and no longer for the derived class.
    className_ = QString::fromLatin1(metaObject()->className());
    // Without a component name it is named as a designed one is, its class without the T: its grid layouts and
    // filters are kept under that name.
    if (objectName().isEmpty())
        setObjectName(className_.startsWith(u'T') ? className_.mid(1) : className_);
    FrameCreate();
}

void TBaseDLLFrame::FrameCreate()
{
    FrameTag = 0;
    FrameText.clear();
    pnlBaseFormContainer->setGeometry(rect());
    pnlBaseFormContainer->lower();
    pnlBaseFormContainer->setAutoFillBackground(false);
    SetFormColour(this, OperatorFormColor());
    PrepareFormComponents(this, DefaultDatabase(), LookupDefaults);
    ApplyGridLayouts(this);
    ApplyControlRights(this);
}

bool TBaseDLLFrame::CheckSqlSecurity()
{
    return RunSqlSecurityCheck(this);
}

void TBaseDLLFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    pnlBaseFormContainer->setGeometry(rect());
    FrameResize();
}

void TBaseDLLFrame::showEvent(QShowEvent* event)
{
    if (!created_)
        DoCreate();
    QWidget::showEvent(event);
}
