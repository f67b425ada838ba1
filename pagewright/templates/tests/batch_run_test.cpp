// Batch reports and pictures from camera files written by the fixture
// generator: output names, one report or BMP per good file, failures named.
#include "batch_run.h"
#include "run_to_end.h"
#include "test_path.h"

#include "batch_fixtures.h"

#include "document/draw_photo.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cstring>

using namespace irtest;
using namespace batchtest;

// Each output name is the folder joined to the input's base name with only its last extension
// replaced. A trailing slash on the folder is not doubled, a dot in a folder name is not taken as
// an extension, and backslashes split the input as slashes do: "C:\a\IR0001.VNI" gives
// "/out/IR0001.rpt".
TEST(BatchOutputName, LastExtensionReplacedInTheFolder)
{
    struct Case {
        const char* folder;
        const char* input;
        const char* ext;
        const char* expected;
    };
    // Each case lists folder, input, new extension and the full path expected. "IR.2013.05.VNI"
    // keeps "IR.2013.05" and loses only ".VNI"; a name with no dot just gains the extension.
    const Case cases[] = {
        {"/out", "/a/IR0001.VNI", "rpt", "/out/IR0001.rpt"},
        {"/out", "/a/IR0001.VNI", "bmp", "/out/IR0001.bmp"},
        {"/out", "/a/x.jpeg", "rpt", "/out/x.rpt"},
        {"/out", "/a/x.j", "rpt", "/out/x.rpt"},
        {"/out", "/a/IR.2013.05.VNI", "rpt", "/out/IR.2013.05.rpt"},
        {"/out", "/a/noext", "rpt", "/out/noext.rpt"},
        {"/out", "/a.b/noext", "rpt", "/out/noext.rpt"},
        {"/out/", "/a/IR0001.VNI", "rpt", "/out/IR0001.rpt"},
        {"/", "/a/IR0001.VNI", "bmp", "/IR0001.bmp"},
        {"/out", "ab", "rpt", "/out/ab.rpt"},
        {"/out", "C:\\a\\IR0001.VNI", "rpt", "/out/IR0001.rpt"},
    };
    // The input is streamed on failure so that a broken case can be told apart from the others.
    for (const Case& c : cases)
        EXPECT_EQ(BatchOutputName(QString::fromUtf8(c.folder), QString::fromUtf8(c.input), QLatin1String(c.ext)),
                  QString::fromUtf8(c.expected))
            << c.input;
}

namespace {

// Runs the test's Python with args and returns its exit code. When out is given, it receives
// everything the program printed.
int RunPython(const QStringList& args, QString* out = nullptr)
{
    suite::test::RunOptions options;
    // Errors are merged into the output, so a failing script's traceback reaches the assertion
    // message through out.
    options.errors = suite::test::RunOptions::Errors::Merged;
    const suite::test::RunResult p = suite::test::RunProgram(QStringLiteral(TEMPLATES_TEST_PYTHON), args, options);
    if (out != nullptr)
        *out = QString::fromUtf8(p.out);
    return p.exitCode;
}

} // namespace

// Four inputs with the truncated file second: the run goes on past it, writes a report for each of
// the three good files, and names only the bad one.
TEST(BatchReports, EachGoodFileGivesItsOwnReportAndFailuresAreNamed)
{
    const Inputs& in = SharedInputs();
    BatchEnvironment env;
    QTemporaryDir work;
    const QString templ = MakeTemplate(env, work.path());
    const QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    // A known clipboard text is set before the run so the check after it shows that the batch
    // leaves the user's clipboard as it found it.
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's clipboard"));

    IRAnalysisArray scratch;
    const BatchOutcome outcome =
        RunBatchReports(env, Registry(), templ, {in.a, in.corrupt, in.b, in.c}, out, scratch);
    EXPECT_TRUE(outcome.error.isEmpty());
    EXPECT_EQ(outcome.written, 3);
    // The failure list holds the truncated file's full path, and no bad.rpt is written for it.
    EXPECT_EQ(outcome.failed, QStringList{in.corrupt});
    EXPECT_TRUE(outcome.unsaved.isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(out).filePath(QStringLiteral("bad.rpt"))));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the user's clipboard"));
    // The scratch folder keeps no photo.
    EXPECT_TRUE(QDir(env.scratch.path()).entryList(QDir::Files).isEmpty());

    struct Expect {
        QString input;
        const char* report;
        int linkedPhotoWidth; // 50: the template's own picture
    };
    // Width of the photo linked to image 1 in each report. a and c carry photos of 160 and 240
    // pixels, matching their generated sizes; b has no visible photo, so the template's own
    // 50-pixel picture stays.
    const Expect expects[] = {{in.a, "IR0001.rpt", 160}, {in.b, "IR0002.rpt", 50}, {in.c, "IR.2013.05.rpt", 240}};
    for (const Expect& e : expects) {
        const QString report = QDir(out).filePath(QLatin1String(e.report));
        CDI_RptDoc doc(&env, &Registry());
        ASSERT_TRUE(doc.OnOpenDocument(report)) << e.report;
        CDrawIR* image = nullptr;
        std::vector<CDrawPhoto*> photos;
        // Takes the first image object and every photo in document order. photos[0] is then the
        // photo MakeTemplate added first, the one linked to image 1.
        for (CDrawObj* obj : doc.GetObjects()) {
            if (image == nullptr)
                image = dynamic_cast<CDrawIR*>(obj);
            if (auto* photo = dynamic_cast<CDrawPhoto*>(obj))
                photos.push_back(photo);
        }
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->FileCount(), 1);
        // The report's image holds the input file's bytes whole, not the template's file.
        EXPECT_EQ(image->Files()[0].bytes, ReadAll(e.input)) << e.report;
        ASSERT_EQ(photos.size(), 2u);
        // The second photo is linked to image 2, which the batch does not fill, so it keeps the
        // template's 50-pixel picture in every report.
        EXPECT_EQ(photos[0]->Picture().GetWidth(), e.linkedPhotoWidth) << e.report;
        EXPECT_EQ(photos[1]->Picture().GetWidth(), 50) << e.report;

        QString said;
        // The report must also pass report_check.py with the streams named in the argument; on a
        // nonzero exit the script's own output is shown.
        EXPECT_EQ(RunPython({suite::test::qTestPath(TEMPLATES_TEST_SOURCE
                                                    "/pagewright/document/tests/report_check.py"),
                             report, QStringLiteral("streams=Contents,\\x05SummaryInformation")},
                            &said),
                  0)
            << said.toStdString();
    }
}

// in.twin has the same file name as in.a but sits in another folder, so both map to one
// IR0001.rpt. Both count as written, the name is listed once in sharedNames, and the file left is
// the later input's.
TEST(BatchReports, SharedOutputNamesAreListedAndTheLaterInputWins)
{
    const Inputs& in = SharedInputs();
    BatchEnvironment env;
    QTemporaryDir work;
    const QString templ = MakeTemplate(env, work.path());
    IRAnalysisArray scratch;
    const BatchOutcome outcome = RunBatchReports(env, Registry(), templ, {in.a, in.twin}, work.path(), scratch);
    EXPECT_EQ(outcome.written, 2);
    const QString shared = QDir(work.path()).filePath(QStringLiteral("IR0001.rpt"));
    EXPECT_EQ(outcome.sharedNames, QStringList{shared});
    CDI_RptDoc doc(&env, &Registry());
    ASSERT_TRUE(doc.OnOpenDocument(shared));
    auto* image = dynamic_cast<CDrawIR*>(doc.GetObjects().front());
    ASSERT_NE(image, nullptr);
    // The twin is a copy of c, so matching its bytes shows that the second write replaced the
    // first.
    EXPECT_EQ(image->Files()[0].bytes, ReadAll(in.twin));
    // The finishing message names it.
    EXPECT_TRUE(BatchSummary(QStringLiteral("done"), outcome, {}, {}, QStringLiteral("shared:")).contains(shared));
}

// A template that fails to open gives "cannot-open", and one with no image gives "no-image".
// Neither writes a report.
TEST(BatchReports, ATemplateThatCannotServeGeneratesNothing)
{
    const Inputs& in = SharedInputs();
    BatchEnvironment env;
    QTemporaryDir work;
    IRAnalysisArray scratch;
    // Not a report at all.
    const QString junk = work.filePath(QStringLiteral("junk.rpm"));
    ASSERT_TRUE(WriteAll(junk, QByteArray("not a report")));
    BatchOutcome outcome = RunBatchReports(env, Registry(), junk, {in.a}, work.path(), scratch);
    EXPECT_EQ(outcome.error, QStringLiteral("cannot-open"));
    // A report without an image.
    const QString empty = work.filePath(QStringLiteral("empty.rpm"));
    {
        CDI_RptDoc doc(&env, &Registry());
        // A new document is saved as it is, with no image object added, to serve as the template
        // without an image.
        doc.OnNewDocument();
        ASSERT_TRUE(doc.SaveToPath(empty));
    }
    outcome = RunBatchReports(env, Registry(), empty, {in.a}, work.path(), scratch);
    EXPECT_EQ(outcome.error, QStringLiteral("no-image"));
    EXPECT_EQ(outcome.written, 0);
    EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("IR0001.rpt"))));
}

// Every report carries the template's measurements measured on its own
// file: a file reads the same whatever file the batch took before it, here
// a smaller one that cannot hold the measurements' pixels.
TEST(BatchReports, AFileReadsTheSameWhateverCameBeforeIt)
{
    // The first column is the file the template shows and the batch runs twice; the second is a
    // different, smaller file run between those two.
    struct Case {
        const char* family;
        const char* a;
        const char* b;
    };
    const Case cases[] = {
        {"own model (K4)", "k4_320.vni", "k8_160.vni"},
        {"radiometric model (K8)", "k8_640.vni", "k4_320.vni"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        BatchEnvironment env;
        QTemporaryDir work;
        // A template showing A with a point, a line, a rectangle and an
        // ellipse on odd pixels.
        const QString templ = work.filePath(QStringLiteral("template.rpm"));
        std::vector<IRAnalysisItem> expected;
        {
            CDI_RptDoc doc(&env, &Registry());
            DrawView view;
            doc.SetView(&view);
            auto* image = static_cast<CDrawIR*>(
                doc.AddNoUndo(std::make_unique<CDrawIR>(&view, DocRect(100, -100, 4000, -3000))));
            image->SetNumber(1);
            ASSERT_TRUE(image->LoadIRFile(Fixture(c.a)));
            image->ClearAnalyses();
            const int w = image->ImageWidth();
            // Scales a coordinate given for a 320-wide image to this image's width and sets its
            // low bit so it falls on an odd pixel. With w = 640, part 101 gives 202 | 1 = 203;
            // with w = 320 it stays 101.
            const auto at = [w](int part) { return (w * part / 320) | 1; };
            // The four shapes, in the order of the comment above, are a point (left equals right,
            // top equals bottom), a line, a rectangle and an ellipse.
            image->AddAnalysis(Shape(1, {at(101), at(77), at(101), at(77)}));
            image->AddAnalysis(Shape(2, {at(33), at(41), at(211), at(157)}));
            image->AddAnalysis(Shape(3, {at(41), at(31), at(187), at(143)}));
            image->AddAnalysis(Shape(4, {at(61), at(51), at(161), at(151)}));
            // Shown again, the measurements take the file's scene.
            ASSERT_TRUE(image->LoadIRFile(Fixture(c.a)));
            expected.assign(image->Analyses().begin(), image->Analyses().end());
            ASSERT_TRUE(doc.SaveToPath(templ)) << doc.GetLastError().toStdString();
            doc.SetView(nullptr);
        }
        QStringList inputs;
        // A1 runs first and A2 runs after the smaller B. If anything from B carried over into the
        // next file, A2 would differ from the expected values while A1 still matched.
        for (const auto& [name, fixture] : {std::pair{"A1.vni", c.a}, std::pair{"B.vni", c.b}, std::pair{"A2.vni", c.a}}) {
            inputs << work.filePath(QLatin1String(name));
            ASSERT_TRUE(QFile::copy(Fixture(fixture), inputs.back()));
        }
        const QString out = work.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        IRAnalysisArray scratch;
        ASSERT_EQ(RunBatchReports(env, Registry(), templ, inputs, out, scratch).written, 3);
        for (const char* report : {"A1.rpt", "A2.rpt"}) {
            SCOPED_TRACE(report);
            CDI_RptDoc doc(&env, &Registry());
            ASSERT_TRUE(doc.OnOpenDocument(QDir(out).filePath(QLatin1String(report))));
            CDrawIR* image = nullptr;
            for (CDrawObj* obj : doc.GetObjects())
                image = image != nullptr ? image : dynamic_cast<CDrawIR*>(obj);
            ASSERT_NE(image, nullptr);
            ASSERT_EQ(image->Analyses().GetSize(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                const IRAnalysisItem& got = image->Analyses()[i];
                // Compares the items' raw bytes, so every field must be identical, measured values
                // included, not just close.
                EXPECT_EQ(std::memcmp(&got, &expected[i], sizeof got), 0)
                    << "kind " << got.kind << ": left " << got.shape.left << " / " << expected[i].shape.left
                    << ", max " << got.maximum << " / " << expected[i].maximum << ", average " << got.average
                    << " / " << expected[i].average;
            }
        }
    }
}

// A batch picture with its colour bar is the file as an image object that
// shows it draws it: its scale bounded by that file's range, whatever the
// object showed before (the batch's own object shows nothing before).
TEST(BatchPictures, TheBarsScaleIsThatOfTheFileRenderedWhateverTheObjectShowedBefore)
{
    // Each render uses a new image object, optionally loaded first with another file, then renders
    // in.a with its bar and palette 1. Every result must match the fresh object's bytes exactly.
    const Inputs& in = SharedInputs();
    BatchEnvironment env;
    CDI_RptDoc doc(&env, &Registry());
    DrawView view;
    doc.SetView(&view);
    QTemporaryDir out;
    const auto render = [&](const QString& shownBefore, const QString& name) {
        // The 6720 by 5040 rectangle is 4:3, the same shape as the pictures.
        CDrawIR image(&view, DocRect(0, 0, 6720, -5040));
        if (!shownBefore.isEmpty()) {
            EXPECT_TRUE(image.LoadIRFile(shownBefore));
        }
        const QString bmp = out.filePath(name);
        EXPECT_TRUE(image.RenderFileToBitmap(true, in.a, bmp, 1));
        QFile file(bmp);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray fresh = render(QString(), QStringLiteral("fresh.bmp"));
    EXPECT_FALSE(fresh.isEmpty());
    EXPECT_TRUE(fresh == render(in.a, QStringLiteral("same.bmp")));
    EXPECT_TRUE(fresh == render(in.c, QStringLiteral("other.bmp")));
    doc.SetView(nullptr);
}

// Runs with and without the colour bar. Each run writes the two good files, names the truncated
// one, and hands every BMP to a Python script using PIL.
TEST(BatchPictures, BmpsOpenInPilTheBarBesideThePictureAndWithoutItOnlyPaletteColours)
{
    const Inputs& in = SharedInputs();
    BatchEnvironment env;
    for (const bool bar : {true, false}) {
        QTemporaryDir out;
        // The ruler file read by the script is numbered palette + 1, so palette 2 reads
        // nruler3.bmp.
        const int palette = 2;
        const BatchOutcome outcome =
            RunBatchPictures(env, Registry(), {in.a, in.corrupt, in.c}, out.path(), bar, palette);
        EXPECT_EQ(outcome.written, 2);
        EXPECT_EQ(outcome.failed, QStringList{in.corrupt});
        for (const char* name : {"IR0001.bmp", "IR.2013.05.bmp"}) {
            const QString bmp = out.filePath(QLatin1String(name));
            QString said;
            // PIL opens it; without the bar every pixel is a colour of the
            // palette; with it, beside the picture (4:3) a column runs
            // through the palette's colours.
            const QString script = QStringLiteral(
                "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]); im.load()\n"
                "pal = open(sys.argv[2], 'rb').read()[54:54 + 768]\n"
                "colours = {(pal[3*k+2], pal[3*k+1], pal[3*k]) for k in range(256)}\n"
                "print(im.size)\n"
                "if sys.argv[3] == '1':\n"
                "    w, h = im.size; rgb = im.convert('RGB')\n"
                "    bar = [len({rgb.getpixel((x, y)) for y in range(h)}) for x in range(int(h * 1.34), w)]\n"
                "    sys.exit(0 if bar and max(bar) >= 64 else 2)\n"
                "if sys.argv[3] == '0':\n"
                "    bad = [p for p in im.convert('RGB').getdata() if p not in colours]\n"
                "    sys.exit(1 if bad else 0)\n");
            // The script takes 768 bytes at offset 54 of the ruler file as 256 colours stored
            // blue, green, red. With the flag "0", any pixel outside those colours makes it exit
            // 1. With "1", it counts distinct colours in each column from int(h × 1.34) on, just
            // past a 4:3 picture (h = 120 starts at column 160), and exits 2 unless one column has
            // at least 64.
            EXPECT_EQ(RunPython({QStringLiteral("-c"), script, bmp,
                                 QDir(env.folder).filePath(QStringLiteral("nruler%1.bmp").arg(palette + 1)),
                                 bar ? QStringLiteral("1") : QStringLiteral("0")},
                                &said),
                      0)
                << name << " bar " << bar << ": " << said.toStdString();
        }
    }
}
