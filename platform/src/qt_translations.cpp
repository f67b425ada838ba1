#include "platform/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform {

namespace {
// The translator's name among the application's children: how a later call
// knows the catalogue is in already.
constexpr char kTranslatorName[] = "platform-qt-translations";

// Texts Qt shows that its catalogue leaves in English: the type column of
// its file dialog names folders (and drives and plain files) through the
// file icon provider, whose context the catalogue does not have.
struct Supplement {
    const char* context = nullptr;
    const char* source = nullptr;
    const char* text = nullptr;
};
constexpr Supplement kSupplements[] = {
    {"QAbstractFileIconProvider", "Folder", "文件夹"},
    {"QAbstractFileIconProvider", "File Folder", "文件夹"},
    {"QAbstractFileIconProvider", "Drive", "驱动器"},
    {"QAbstractFileIconProvider", "File", "文件"},
};

// The catalogue, and the supplement where the catalogue has no text.
class SupplementedTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        QString text = QTranslator::translate(context, sourceText, disambiguation, n);
        if (!text.isNull() || context == nullptr || sourceText == nullptr)
            return text;
        for (const Supplement& s : kSupplements) {
            if (qstrcmp(context, s.context) == 0 && qstrcmp(sourceText, s.source) == 0)
                return QString::fromUtf8(s.text);
        }
        return text;
    }
};
} // namespace

bool InstallQtTranslations(const QString& folder)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        return false;
    if (app->findChild<QTranslator*>(QLatin1String(kTranslatorName), Qt::FindDirectChildrenOnly) != nullptr)
        return true;
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    // Owned by the application, so it lives exactly as long.
    auto* translator = new SupplementedTranslator(app);
    if (!translator->load(QLatin1String(kQtTranslationCatalogue), from) || translator->isEmpty()) {
        delete translator;
        return false;
    }
    translator->setObjectName(QLatin1String(kTranslatorName));
    if (!QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

} // namespace platform
