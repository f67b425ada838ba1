// The writer's output as other programs read it: LibreOffice (converting to
// HTML) and unrtf. Both are optional test tools; without them the tests skip.
#include "content/rtf_reader.h"
#include "content/rtf_writer.h"
#include "test_path.h"

#include "test_support.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>

namespace {

using namespace content_test;

// An empty path means the tool was not found at build time, and the tests below skip on that.
const QString kSoffice = QStringLiteral(CONTENT_SOFFICE);
const QString kUnrtf = QStringLiteral(CONTENT_UNRTF);

// Our output of a document rich in what report texts use.
QByteArray Sample()
{
    // The fixture goes through this program's own reader and writer, so what the other programs
    // read is the writer's output, not the fixture.
    QTextDocument doc;
    rich_text::ReadRtf(Fixture("editor_chinese.rtf"), &doc, nullptr);
    return rich_text::WriteRtf(doc);
}

// Keeps what another program made, for a look after a failure.
void SaveArtifact(const char* name, const QByteArray& bytes)
{
    // The folder is created first because opening a QFile does not create directories. A failed
    // open is ignored, since the artifact is only a diagnostic.
    QDir().mkpath(suite::test::qTestPath(CONTENT_ARTIFACTS));
    QFile f(suite::test::qTestPath(CONTENT_ARTIFACTS "/") + QLatin1String(name));
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// The HTML text with tags removed and entities decoded.
QString PlainOf(QString html)
{
    static const QRegularExpression entity(QStringLiteral("&#(x?)([0-9a-fA-F]+);"));
    // The search restarts where the replaced entity began. The inserted character is never '&', so
    // the loop moves on. For example, "&#65;" has no "x", is read in base 10 and becomes "A".
    for (auto m = entity.match(html); m.hasMatch(); m = entity.match(html, m.capturedStart())) {
        bool ok = false;
        const uint code = m.captured(2).toUInt(&ok, m.captured(1).isEmpty() ? 10 : 16);
        html.replace(m.capturedStart(), m.capturedLength(), QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1));
    }
    // Drops the head before "<body". If there is none, indexOf gives -1, max turns that into 0,
    // and the whole text is kept.
    html = html.mid(std::max<qsizetype>(0, html.indexOf(QStringLiteral("<body"))));
    // Closing paragraph tags become spaces, so adjacent paragraphs do not run together once the
    // tags are stripped.
    html.replace(QStringLiteral("</p>"), QStringLiteral(" "));
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    html.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    html.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    // simplified collapses the spacing left by tags and line breaks, so the contains checks do not
    // depend on layout.
    return html.simplified();
}

TEST(Interop, LibreOfficeReadsTheWritersOutput)
{
    if (kSoffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath("text.rtf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Sample());
    f.close();
    // Two exports: the XHTML one keeps the character formats, the classic
    // HTML one the paragraph alignments (the XHTML export writes a right
    // alignment as "left").
    const auto convert = [&](const char* filter, const char* subdir) {
        // A profile inside the temporary directory keeps the conversion off the user's own
        // LibreOffice profile.
        RunProgram(kSoffice, {"-env:UserInstallation=file://" + dir.filePath("profile"), "--headless",
                              "--convert-to", QString::fromLatin1(filter), "--outdir", dir.filePath(subdir),
                              f.fileName()});
        // LibreOffice names its output after the input, so text.rtf becomes text.html in the
        // chosen folder.
        QFile out(dir.filePath(subdir) + "/text.html");
        // EXPECT is used rather than ASSERT because gtest's ASSERT macros only work in functions
        // returning void, and this lambda returns a QString.
        EXPECT_TRUE(out.open(QIODevice::ReadOnly)) << "no HTML from LibreOffice";
        return QString::fromUtf8(out.readAll());
    };
    const QString html = convert("html:XHTML Writer File:UTF8", "xhtml");
    const QString classic = convert("html:HTML (StarWriter)", "html");
    SaveArtifact("libreoffice.html", html.toUtf8());
    SaveArtifact("written.rtf", Sample());
    const QString plain = PlainOf(html);
    EXPECT_TRUE(plain.contains(QStringLiteral("红外报告"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("温度"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("36.5"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("Black auto"))) << plain.toStdString();
    // Both exports must carry the same plain text; they differ only in which attributes they keep.
    EXPECT_EQ(PlainOf(classic), plain);
    // Attributes: centre and right alignment, bold, red, the fonts and sizes.
    EXPECT_TRUE(classic.contains(QStringLiteral("<p align=\"center\""))) << classic.toStdString();
    EXPECT_TRUE(classic.contains(QStringLiteral("<p align=\"right\""))) << classic.toStdString();
    EXPECT_TRUE(html.contains(QRegularExpression("font-weight:\\s*bold")));
    EXPECT_TRUE(html.contains(QRegularExpression("color:\\s*#ff0000", QRegularExpression::CaseInsensitiveOption)));
    EXPECT_TRUE(html.contains(QStringLiteral("宋体")));
    EXPECT_TRUE(html.contains(QStringLiteral("Arial")));
    EXPECT_TRUE(html.contains(QRegularExpression("font-size:\\s*10.5pt")));
    EXPECT_TRUE(html.contains(QRegularExpression("font-size:\\s*9pt")));
}

TEST(Interop, UnrtfReadsTheWritersOutput)
{
    if (kUnrtf.isEmpty())
        GTEST_SKIP() << "unrtf is not installed";
    QTemporaryDir dir;
    QFile f(dir.filePath("text.rtf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Sample());
    f.close();
    // unrtf writes its HTML to standard output, which RunProgram returns.
    const QString html = QString::fromUtf8(RunProgram(kUnrtf, {"--html", f.fileName()}));
    SaveArtifact("unrtf.html", html.toUtf8());
    const QString plain = PlainOf(html);
    EXPECT_TRUE(plain.contains(QStringLiteral("红外报告"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("温度"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("Black auto"))) << plain.toStdString();
    // Unlike the plain-text checks, these look at the raw markup for bold, red, the alignments,
    // the size and the font face.
    EXPECT_TRUE(html.contains(QStringLiteral("<b>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QRegularExpression("color=\"?#ff0000", QRegularExpression::CaseInsensitiveOption)))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("center"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("align=\"right\""))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("font-size:9pt"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("face=\"Arial\""))) << html.toStdString();
}

} // namespace
