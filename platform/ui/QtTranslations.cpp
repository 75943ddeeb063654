#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Qt names the kinds of files (a folder, a drive, "%1 File") under a context its translations of this version do
// not carry yet; they carry the same texts under the file dialog's context, where Qt named them before.
class FileKindTranslator : public QTranslator
{
public:
    FileKindTranslator(const QTranslator* base, QObject* parent)
        : QTranslator(parent)
        , base_(base)
    { }
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 && qstrcmp(context, "QFileIconProvider") != 0)
            return {};
        for (const char* older : {"QFileDialog", "QFileSystemModel"}) {
            const QString text = base_->translate(older, source, disambiguation, n);
            if (!text.isEmpty())
                return text;
        }
        return {};
    }
    bool isEmpty() const override { return false; }

private:
    const QTranslator* base_;
};

} // namespace

bool InstallQtTranslations()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    // The host and the module each carry this layer: whichever comes second finds Qt answering in Chinese.
    if (QCoreApplication::translate("QPlatformTheme", "Cancel") != QLatin1String("Cancel"))
        return true;
    auto* translator = new QTranslator(app);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    if (!QCoreApplication::installTranslator(translator))
        return false;
    return QCoreApplication::installTranslator(new FileKindTranslator(translator, app));
}
