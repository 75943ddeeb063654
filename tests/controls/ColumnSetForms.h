/*
 * Builds small forms and frames whose columns are fixed in their constructors, so a test can name
 * each column by its position. One form and frame pair sets component names and the other leaves
 * them out, which gives two ways for a kept layout to be keyed. Each form creates its frame inside
 * its own container and calls the frame's DoCreate itself. WhenUp has to be called before the call
 * that shows the dialog, because its timer fires while that call is waiting.
 */
#pragma once
// A module form with a grid and a banded view, a frame holding a grid, and running a step on the modal
// dialog a call is about to show.

#include "DataGrid.h"
#include "uBaseDLLForm.h"
#include "uBaseDLLFrame.h"

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

using namespace Qt::StringLiterals;

class TframeColumnProbe : public TBaseDLLFrame
{
    Q_OBJECT
public:
    explicit TframeColumnProbe(QWidget* parent = nullptr)
        : TBaseDLLFrame(parent)
    {
        setObjectName(u"frameColumnProbe"_s);
        dbgPart = new TDBGridEh(pnlBaseFormContainer, u"dbgPart"_s);
        dbgPart->AddColumn(u"colCode"_s, u"BM0000"_s, u"编码"_s);
        dbgPart->AddColumn(u"colTitle"_s, u"MC0000"_s, u"名称"_s);
    }
    TDBGridEh* dbgPart;
};

class TfrmYF_ColumnProbe : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_ColumnProbe(QWidget* parent = nullptr)
        : TBaseDLLForm(parent)
    {
        setObjectName(u"frmYF_ColumnProbe"_s);
        auto* layout = new QVBoxLayout(pnlBaseFormContainer);
        dbgList = new TDBGridEh(pnlBaseFormContainer, u"dbgList"_s);
        dbgList->AddColumn(u"colName"_s, u"YPMC00"_s, u"药品名称"_s);
        dbgList->AddColumn(u"colGg"_s, u"YPGG00"_s, u"规格"_s);
        dbgList->AddColumn(u"colPrice"_s, u"LSDJ00"_s, u"零售价"_s);
        layout->addWidget(dbgList);
        bvList = new TcxGridDBBandedTableView(pnlBaseFormContainer, u"bvList"_s);
        // Deliberately not in display order: 批发价 is added first but sits in band 1 at place 1,
        // while 名称 is added second and takes band 0, place 0.
        const struct
        {
            const char16_t* field;
            const char16_t* caption;
            int band, place;
        } columns[] = {{u"PFDJ00", u"批发价", 1, 1}, {u"YPMC00", u"名称", 0, 0}, {u"LSDJ00", u"零售价", 1, 0},
            {u"YPGG00", u"规格", 0, 1}};
        for (const auto& c : columns) {
            TGridColumn* column = bvList->AddColumn(
                u"bv"_s + QString::fromUtf16(c.field), QString::fromUtf16(c.field), QString::fromUtf16(c.caption));
            column->BandIndex = c.band;
            column->ColIndex = c.place;
        }
        // The order of these two calls gives the bands their numbers: 药品 is band 0 and 价格 is band
        // 1, matching the BandIndex values set above.
        bvList->AddBand(u"药品"_s);
        bvList->AddBand(u"价格"_s);
        layout->addWidget(bvList);
        frame = new TframeColumnProbe(pnlBaseFormContainer);
        // Called after the frame's constructor has returned, so its name and its grid's columns
        // are already in place.
        frame->DoCreate();
        layout->addWidget(frame);
        // A one-row query parented to the form; opening it and calling Edit gives the form input
        // that is not yet saved.
        qryEdit = new Query(u"select 1 as X from dual"_sql, nullptr, this);
        qryEdit->setObjectName(u"qryEdit"_s);
    }
    TDBGridEh* dbgList;
    TcxGridDBBandedTableView* bvList;
    TframeColumnProbe* frame;
    Query* qryEdit;
};

// A form and a frame that set no component name, as most of the module's forms: they are known by their class.
class TframeUnnamedProbe : public TBaseDLLFrame
{
    Q_OBJECT
public:
    explicit TframeUnnamedProbe(QWidget* parent = nullptr)
        : TBaseDLLFrame(parent)
    {
        dbgPart = new TDBGridEh(pnlBaseFormContainer, u"dbgPart"_s);
        dbgPart->AddColumn(u"colCode"_s, u"BM0000"_s, u"编码"_s);
        dbgPart->AddColumn(u"colTitle"_s, u"MC0000"_s, u"名称"_s);
    }
    TDBGridEh* dbgPart;
};

class TfrmYF_UnnamedProbe : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_UnnamedProbe(QWidget* parent = nullptr)
        : TBaseDLLForm(parent)
    {
        auto* layout = new QVBoxLayout(pnlBaseFormContainer);
        dbgList = new TDBGridEh(pnlBaseFormContainer, u"dbgList"_s);
        dbgList->AddColumn(u"colName"_s, u"YPMC00"_s, u"药品名称"_s);
        dbgList->AddColumn(u"colGg"_s, u"YPGG00"_s, u"规格"_s);
        layout->addWidget(dbgList);
        frame = new TframeUnnamedProbe(pnlBaseFormContainer);
        frame->DoCreate();
        layout->addWidget(frame);
    }
    TDBGridEh* dbgList;
    TframeUnnamedProbe* frame;
};

// Runs act on the modal dialog of type D once it is up; a dialog act leaves open is rejected.
template <class D> void WhenUp(std::function<void(D*)> act)
{
    // It has no parent, so it lives until the tick that finds the dialog disposes of it.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        // The cast gives null while another kind of modal window is active, and the timer then
        // simply tries again 5 ms later.
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before act runs: a click in act may open a further modal window with its own
        // event loop, and a live timer could then run act a second time.
        poll->stop();
        poll->deleteLater();
        act(dialog);
        // An act that only looks at the dialog leaves it open, and the call that showed it would
        // then not return.
        if (dialog->isVisible())
            dialog->done(-1);
    });
    poll->start();
}
