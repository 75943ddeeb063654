#include "uVirtualCardManager.h"

#include "Actions.h"
#include "FormWidgets.h"
#include "HisQrnReadCard.h"
#include "uDLLDM.h"
#include "uOutsideLibrary.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

struct ShortText
{
    explicit ShortText(const QString& text) { YfSetShortText(data, text.toUtf8().constData()); }
    YfShortText data;
};

QString FromShortText(const YfShortText text)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text + 1), text[0]);
}

} // namespace

void TVirtualCardManager::ReadVirtualCard(const TVirtualCardInput& input, TVirtualCardOutput& output)
{
    TOutsideLibrary library(u"HisQrnReadCard.dll"_s);
    const QString text = TOutsideLibrary::CannotLoadText(library.WindowsFileName());
    library.Load(text, text);
    auto readCard = library.Function<THis_ReadCard_Public>("His_ReadCard_Public");

    const ShortText version(u"9.0"_s), flag(input.Flag), zero(u"0"_s), name(input.OperatorName), empty {QString()},
        yes(u"Y"_s);
    const QByteArray request = input.Request.toUtf8();
    YfShortText answers[4] = {};
    unsigned char extra[8] = {};
    {
        // The platform writes its answer row in the module's session: it is kept as it comes back, so that no
        // read leaves a transaction open on the connection.
        Transaction written(HisDatabase());
        output.Result = readCard(0, ModuleDbSession(), version.data, 10000.0, flag.data, zero.data,
            double(input.OperatorNo), name.data, double(input.DeptNo), 0.0, empty.data, empty.data, request.constData(),
            yes.data, answers[0], 255, answers[1], 255, answers[2], 255, answers[3], 255, extra);
        written.Commit();
    }
    output.Answer1 = FromShortText(answers[0]);
    output.Answer2 = FromShortText(answers[1]);
    output.Answer3 = FromShortText(answers[2]);
    output.Answer4 = FromShortText(answers[3]);
    output.Extra = QByteArray(reinterpret_cast<const char*>(extra), 8);
}

TfrmCommonSMJZLXXZ::TfrmCommonSMJZLXXZ(QWidget* parent)
    : TModalDialog(parent)
{
    setObjectName(u"frmCommonSMJZLXXZ"_s);
    setWindowTitle(u"扫码就诊类型选择"_s);
    ACT_XZDZJKK = new TAction(u"ACT_XZDZJKK"_s, u"医保电子凭证或电子健康卡"_s, QString(), this);
    ACT_FACE = new TAction(u"ACT_FACE"_s, u"刷脸就诊（人脸识别）"_s, QString(), this);
    ACT_OK = new TAction(u"ACT_OK"_s, u"确定"_s, QString(), this);
    ACT_CANCEL = new TAction(u"ACT_CANCEL"_s, u"取消"_s, QString(), this);

    rbXZDZJKK = Named<QRadioButton>(u"rbXZDZJKK"_s, ACT_XZDZJKK->Caption(), this);
    rbFACE = Named<QRadioButton>(u"rbFACE"_s, ACT_FACE->Caption(), this);
    btnOK = Named<QPushButton>(u"btnOK"_s, ACT_OK->Caption(), this);
    btnCancel = Named<QPushButton>(u"btnCancel"_s, ACT_CANCEL->Caption(), this);

    ACT_XZDZJKK->OnExecute = [this](TAction&) { Code.clear(); };
    ACT_FACE->OnExecute = [this](TAction&) { Code = u"03"_s; };
    ACT_OK->OnExecute = [this](TAction&) { SetModalResult(ModalResult::Ok); };
    ACT_CANCEL->OnExecute = [this](TAction&) { SetModalResult(ModalResult::Cancel); };
    connect(rbXZDZJKK, &QRadioButton::clicked, ACT_XZDZJKK, &TAction::Execute);
    connect(rbFACE, &QRadioButton::clicked, ACT_FACE, &TAction::Execute);
    connect(btnOK, &QPushButton::clicked, ACT_OK, &TAction::Execute);
    connect(btnCancel, &QPushButton::clicked, ACT_CANCEL, &TAction::Execute);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rbXZDZJKK);
    layout->addWidget(rbFACE);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
}
