/*
 * Shared helpers for the app tests: one Qt application for the test run, paths to fixtures, a
 * sandbox that starts the browser with its program, config and bin folders inside its own
 * temporary folder, hand-built BMP files, and widget grabs for reading pixels. The sandbox
 * installs a message box hook when built and removes it when destroyed, so it must outlive any app
 * it starts. Both BMP builders share one header writer and pad each row to four bytes.
 */
#include "app_test_support.h"
#include "test_path.h"
#include "test_application.h"

#include "shell_tree_ctrl.h"

#include "platform/program_folder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QWidget>

#include <cstring>

// Fontconfig keeps its caches for the life of the process and leaves them
// to the operating system at exit; the leak checker is told so.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

void EnsureQApplication()
{
    static char name[] = "heatshelf_app_tests";
    suite::test::EnsureApplication<QApplication>(name);
}

namespace {
// A namespace-scope constant registers the teardown during static initialisation, before any test
// runs.
const auto* const kTeardown = suite::test::DeleteApplicationAfterTests();
} // namespace

QString thermcoreFixture(const QString& name)
{
    // With the variable unset, QDir gets an empty path, so the result is name relative to the
    // working folder.
    return QDir(qEnvironmentVariable("THERMCORE_FIXTURE_DIR")).filePath(name);
}

bool WaitForTree(heatshelf::CShellTreeCtrl* tree, int ms)
{
    // A null tree counts as finished at once; otherwise events are processed until IsReading turns
    // false or ms runs out.
    return tree == nullptr || QTest::qWaitFor([tree] { return !tree->IsReading(); }, ms);
}

StartupSandbox::StartupSandbox()
{
    EnsureQApplication();
    // Every box is recorded and answered OK, so none can block a test.
    SetMessageBoxHook([this](const MessageBoxRequest& r) {
        messages.push_back(r);
        return IDOK_ANSWER;
    });
}

StartupSandbox::~StartupSandbox() { SetMessageBoxHook({}); }

heatshelf::StartupOptions StartupSandbox::Options() const
{
    heatshelf::StartupOptions o;
    o.programFolder = ProgramFolder();
    // Default data comes from the test tree, while config and bin stay inside the sandbox's
    // temporary folder.
    o.defaultDataFolder = suite::test::qTestPath(HEATSHELF_DEFAULT_DATA);
    o.configFolder = m_root.filePath(QStringLiteral("config"));
    o.executableFolder = m_root.filePath(QStringLiteral("bin"));
    o.showMainFrame = false;
    return o;
}

std::unique_ptr<heatshelf::CHeatshelfApp> StartupSandbox::Start(heatshelf::StartupOptions options)
{
    auto app = std::make_unique<heatshelf::CHeatshelfApp>(std::move(options));
    // A failed InitInstance destroys the app here, so callers only see nullptr.
    if (!app->InitInstance())
        return nullptr;
    return app;
}

void StartupSandbox::Seed() const {
    platform::SeedProgramFolder(ProgramFolder(), suite::test::qTestPath(HEATSHELF_DEFAULT_DATA));
}

void StartupSandbox::WriteProgramFile(const QString& name, const QByteArray& bytes) const
{
    // The folder is made first so writes work in a fresh sandbox; a failed open writes nothing and
    // reports nothing.
    QDir().mkpath(ProgramFolder());
    QFile f(ProgramFolder() + QLatin1Char('/') + name);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

namespace {

// Values are stored little-endian, low byte first.
void put16(QByteArray& b, int at, int v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
void put32(QByteArray& b, int at, std::int64_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

QByteArray header(int width, int height, int bits, int colours, int imageSize)
{
    const int tableBytes = colours * 4;
    // The 14-byte file header and 40-byte info header come first, then 4 bytes per colour table
    // entry.
    QByteArray b(54 + tableBytes, '\0');
    b[0] = 'B';
    b[1] = 'M';
    // For example, 2 colours at 3x2 pixels in 8 bits: table 8, stride 4, image 8, so the file size
    // is 70 and the pixel offset is 62.
    put32(b, 2, 54 + tableBytes + imageSize);
    put32(b, 10, 54 + tableBytes);
    put32(b, 14, 40);
    put32(b, 18, width);
    put32(b, 22, height);
    put16(b, 26, 1);
    put16(b, 28, bits);
    put32(b, 34, imageSize);
    put32(b, 46, colours);
    return b;
}

} // namespace

QByteArray Bmp8(const std::vector<QRgb>& table, const std::vector<int>& row, int height)
{
    const int width = int(row.size());
    // Rows are rounded up to four bytes: width 5 gives stride 8, and the padding stays zero.
    const int stride = (width + 3) & ~3;
    QByteArray b = header(width, height, 8, int(table.size()), stride * height);
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Entries are stored blue, green, red, with the fourth byte left zero.
        b[54 + 4 * int(i)] = char(qBlue(table[i]));
        b[55 + 4 * int(i)] = char(qGreen(table[i]));
        b[56 + 4 * int(i)] = char(qRed(table[i]));
    }
    for (int y = 0; y < height; ++y) {
        QByteArray line(stride, '\0');
        for (int x = 0; x < width; ++x)
            line[x] = char(row[std::size_t(x)]);
        b += line;
    }
    return b;
}

QByteArray Bmp24(int width, int height, const std::vector<QRgb>& pixels)
{
    const int stride = (width * 3 + 3) & ~3;
    QByteArray b = header(width, height, 24, 0, stride * height);
    for (int y = 0; y < height; ++y) {
        QByteArray line(stride, '\0');
        for (int x = 0; x < width; ++x) {
            // With a positive height, BMP rows run bottom-up, so pixels[0..width) becomes the
            // image's bottom row; width 3 gives 9 bytes padded to 12.
            const QRgb c = pixels[std::size_t(y * width + x)];
            line[3 * x] = char(qBlue(c));
            line[3 * x + 1] = char(qGreen(c));
            line[3 * x + 2] = char(qRed(c));
        }
        b += line;
    }
    return b;
}

QImage Grab(QWidget& w)
{
    // The widget is shown first so a hidden one has been laid out before it is grabbed.
    if (!w.isVisible())
        w.show();
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void SaveShot(const QImage& image, const QString& name)
{
    QDir().mkpath(suite::test::qTestPath(HEATSHELF_SHOT_DIR));
    image.save(suite::test::qTestPath(HEATSHELF_SHOT_DIR) + QLatin1Char('/') + name +
               QStringLiteral(".png"));
}

COLORREF PixelAt(const QImage& image, int x, int y)
{
    const QRgb c = image.pixel(x, y);
    // Alpha is dropped; only red, green and blue go into the COLORREF.
    return RGB(qRed(c), qGreen(c), qBlue(c));
}
