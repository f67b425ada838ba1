/*
 * Keeps one QApplication for the skin tests and schedules its deletion when the tests end.
 * MakeSkin builds a skin of a preset style and installs it both as the current skin and as the
 * application style. SaveShot writes images as PNG files into a shots folder. Two scope guards
 * change process-wide state: one points user settings at a temporary folder, the other also
 * switches to Chinese texts and fitted file dialogs. Their destructors put that state back so
 * later tests in the same process see the usual settings folder and the C locale.
 */
#include "test_support.h"
#include "test_path.h"
#include "test_application.h"

#include "platform/qt_translations.h"
#include "skin/file_dialog_columns.h"
#include "skin/skin_style.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>

// Fontconfig keeps its caches for the life of the process and leaves them
// to the operating system at exit; the leak checker is told so.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    // The pattern matches any leak whose stack runs through that library.
    return "leak:libfontconfig.so\n";
}

void EnsureQApplication()
{
    // The name is static, so it stays alive for the whole process.
    static char name[] = "skin_tests";
    suite::test::EnsureApplication<QApplication>(name);
}

namespace {
// This runs during static initialisation, before any test; the pointer itself is never read.
const auto* const kTeardown = suite::test::DeleteApplicationAfterTests();
} // namespace

std::unique_ptr<skin::SkinState> MakeSkin(int styleNum)
{
    // A QApplication must exist before a style is set or pixmaps are made.
    EnsureQApplication();
    auto s = std::make_unique<skin::SkinState>();
    s->m_nStyleNum = styleNum;
    s->BuildSkinBitmaps(s->StyleColor(styleNum, RGB(192, 192, 192)));
    skin::SetCurrentSkin(s.get());
    // QApplication takes ownership of the new style and deletes the previous one.
    QApplication::setStyle(new skin::SkinStyle(s.get()));
    return s;
}

void SaveShot(const QImage& image, const char* name)
{
    const QString dir = suite::test::qTestPath(SKIN_SCREENSHOT_DIR) + QStringLiteral("/shots");
    // mkpath also creates missing parent folders, since save does not.
    QDir().mkpath(dir);
    image.save(dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
}

namespace {
void SetUserSettingsFolder(const QString& folder)
{
    // Native and INI formats are both redirected, so settings written in either format land in the
    // folder.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, folder);
}
} // namespace

TemporarySettingsFolder::TemporarySettingsFolder() { SetUserSettingsFolder(m_folder.path()); }

TemporarySettingsFolder::~TemporarySettingsFolder()
{
    // The destructor body runs before m_folder is destroyed, so the path is reset before the
    // folder is removed.
    SetUserSettingsFolder(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

ChineseFileDialogs::ChineseFileDialogs()
{
    EnsureQApplication();
    // Only QLocale objects made after this call take the Chinese default.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    platform::InstallQtTranslations();
    skin::FitEveryFileDialog(*qApp);
}

ChineseFileDialogs::~ChineseFileDialogs() { QLocale::setDefault(QLocale::c()); }
