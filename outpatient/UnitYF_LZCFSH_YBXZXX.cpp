/*
 * Shows the diagnoses of a visit and the insurance restriction texts of a prescription's drugs in
 * a modal dialog, and reports whether the user accepted them. ShowInsuranceRestrictions creates
 * the dialog as a local object, has Fill load both read-only boxes, and only then runs it modally.
 * The two buttons do no more than set the modal result, which becomes the returned bool.
 */
#include "UnitYF_LZCFSH_YBXZXX.h"

#include "Database.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "uDLLDM.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmYF_LZCFSH_YBXZXX::TfrmYF_LZCFSH_YBXZXX(QWidget* parent)
    : TModalDialog(parent)
{
    setObjectName(u"frmYF_LZCFSH_YBXZXX"_s);
    setWindowTitle(u"医保限制信息"_s);
    resize(640, 480);
    cxmBRZDXX = Named<QPlainTextEdit>(u"cxmBRZDXX"_s, this);
    cxmBRZDXX->setReadOnly(true);
    cxmYBXZXX = Named<QPlainTextEdit>(u"cxmYBXZXX"_s, this);
    cxmYBXZXX->setReadOnly(true);
    btnOK = Named<QPushButton>(u"btnOK"_s, u"审核(&S)"_s, this);
    btnCancel = Named<QPushButton>(u"btnCancel"_s, u"取消(&C)"_s, this);
    connect(btnOK, &QPushButton::clicked, this, Guarded([this] { SetModalResult(ModalResult::Ok); }));
    connect(btnCancel, &QPushButton::clicked, this, Guarded([this] { SetModalResult(ModalResult::Cancel); }));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(u"诊断信息"_s, this));
    layout->addWidget(cxmBRZDXX, 1);
    layout->addWidget(new QLabel(u"医保限制信息"_s, this));
    layout->addWidget(cxmYBXZXX, 3);
    layout->addLayout(buttons);
}

void TfrmYF_LZCFSH_YBXZXX::Fill(const QString& prescNo, const QString& regNo)
{
    // The diagnoses are looked up by registration number and the restrictions below by
    // prescription number, so both arguments must belong to the same visit.
    cxmBRZDXX->setPlainText(QueryFirstValue(u" select SF_XT_GETMZZD(:GHH000) from dual "_sql, {{u"GHH000"_s, regNo}}));
    // Insured drugs of the prescription with the restriction of the patient's insurance class.
    auto rows = OpenNewQuery(u"select A.YPMC00, C.BZ0000 from YF_MZCFMX A, YF_MZCF00 E, BM_YBSFDY B, BM_YBSFXM C, "
                             "SF_BRXXB0 D where A.YPNM00 = B.SFXMID and B.YBXMBH = C.XMBH00 and B.SFYP00 = 'Y' "
                             "and E.GHID00 = D.GHID00 and A.CFLSH0 = E.CFLSH0 and B.YBZXLB = C.YBZXLB "
                             "and D.YBZXLB = C.YBZXLB and A.CFLSH0 = :CFLSH0 order by A.CFID00"_sql,
        {{u"CFLSH0"_s, prescNo}});
    // The inner joins leave out a drug without a matching restriction row, and a drug with two
    // matching rows appears twice. Each row gives two text lines; with no rows the box stays empty
    // and the dialog still opens.
    QString text;
    for (rows->First(); !rows->Eof(); rows->Next())
        text += u"药品名称:"_s + rows->FieldByName(u"YPMC00"_s).AsString() + u"\r\n"_s + u"医保限制信息:"_s
            + rows->FieldByName(u"BZ0000"_s).AsString() + u"\r\n"_s;
    cxmYBXZXX->setPlainText(text);
}

bool ShowInsuranceRestrictions(const QString& prescNo, double, QWidget* owner, const QString& regNo)
{
    TfrmYF_LZCFSH_YBXZXX dialog(owner);
    dialog.Fill(prescNo, regNo);
    return dialog.ShowModal() == ModalResult::Ok;
}
