/*
 * Shared helpers for the UI tests: a single QApplication, a theme fixture that installs its skin
 * state as the current skin and as the application style, grabs of widgets as RGB32 images, saving
 * those images as PNG shots, and reading a pixel back as a COLORREF. The fixture's destructor
 * clears the current skin, so controls painted afterwards fall back to their no-skin colours.
 */
#include "ui_test_support.h"
#include "test_path.h"
#include "test_application.h"

#include "skin/colors.h"
#include "skin/skin_colors.h"
#include "skin/skin_style.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

// Fontconfig keeps its caches for the life of the process and leaves them
// to the operating system at exit; the leak checker is told so.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

void EnsureQApplication()
{
    // Static storage keeps the name buffer alive for the application's whole life.
    static char name[] = "heatshelf_ui_tests";
    suite::test::EnsureApplication<QApplication>(name);
}

namespace {
// Evaluated once during static initialisation; the pointer is kept only so that the call is made.
const auto* const kTeardown = suite::test::DeleteApplicationAfterTests();
} // namespace

// A neutral grey serves as the custom colour when none is given.
ThemeFixture::ThemeFixture(int styleNum) : ThemeFixture(RGB(192, 192, 192), styleNum) {}

ThemeFixture::ThemeFixture(COLORREF custom, int styleNum)
{
    EnsureQApplication();
    m_theme = std::make_unique<heatshelf::Theme>();
    m_theme->SetStyleNum(styleNum);
    m_theme->ApplySkinColor(m_theme->ThemeColor(styleNum, custom));
    skin::SetCurrentSkin(&m_theme->State());
    // QApplication takes ownership of the new style; the style reads the fixture's theme state.
    QApplication::setStyle(new skin::SkinStyle(&m_theme->State()));
}

ThemeFixture::~ThemeFixture() { skin::SetCurrentSkin(nullptr); }

QImage Grab(QWidget& w)
{
    w.ensurePolished();
    // Converted to RGB32 so PixelAt reads opaque colours in the same format as
    // ControlGallery::Render produces.
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void SaveShot(const QImage& image, const QString& name)
{
    const QString dir = suite::test::qTestPath(HEATSHELF_SHOT_DIR);
    QDir().mkpath(dir);
    image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

COLORREF PixelAt(const QImage& image, int x, int y) { return skin::FromQRgb(image.pixel(x, y)); }
