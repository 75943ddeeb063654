// The electronic health card's read through the platform's library: the service behind the card windows.
#include "HisQrnReadCard.h"
#include "uDLLDM.h"
#include "uOutsideLibrary.h"
#include "uVirtualCardManager.h"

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
