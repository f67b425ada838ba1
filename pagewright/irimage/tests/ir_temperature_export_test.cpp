// The temperature export: workbooks read back with openpyxl, cell by cell
// against the holder's point temperatures, and opened by LibreOffice.
#include "command_support.h"
#include "run_to_end.h"
#include "test_path.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "irimage/ir_strings.h"
#include "irimage/workbook_file.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <csignal>


using namespace irtest;

namespace {

// Holds what the probe script reported, sheet by sheet: each sheet's name, its cell texts keyed by
// references such as "B3", and its merged ranges.
struct Book {
    QStringList sheets;
    std::vector<QJsonObject> cells; // per sheet
    std::vector<QStringList> merged;
    QString At(int sheet, const QString& cell) const
    {
        // A missing sheet or cell gives an empty string, so absence can be asserted as emptiness.
        return sheet < int(cells.size()) ? cells[std::size_t(sheet)].value(cell).toString() : QString();
    }
    // The number of cells the probe reported for the sheet, 0 for a sheet that is not there.
    int Count(int sheet) const { return sheet < int(cells.size()) ? int(cells[std::size_t(sheet)].size()) : 0; }
};

// Runs the Python probe script on the workbook and parses the JSON it prints on standard output.
Book ReadBook(const QString& path)
{
    const suite::test::RunResult probe = suite::test::RunProgram(
        QStringLiteral(IRIMAGE_TEST_PYTHON), {suite::test::qTestPath(IRIMAGE_TEST_SCRIPTS "/xlsx_probe.py"), path});
    // A failing probe is reported but not fatal: the parse then yields an empty Book, and the
    // later checks fail on it.
    EXPECT_EQ(probe.exitCode, 0) << probe.err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(probe.out).object();
    Book book;
    // Sheet order follows the "sheets" array, and each sheet's cells and merged ranges are looked
    // up by its name.
    for (const QJsonValue& name : root.value(QStringLiteral("sheets")).toArray()) {
        book.sheets << name.toString();
        book.cells.push_back(root.value(QStringLiteral("cells")).toObject().value(name.toString()).toObject());
        QStringList ranges;
        for (const QJsonValue& r : root.value(QStringLiteral("merged")).toObject().value(name.toString()).toArray())
            ranges << r.toString();
        book.merged.push_back(ranges);
    }
    return book;
}

// Column letters of a 1-based column.
QString Column(int c)
{
    QString s;
    for (; c > 0; c = (c - 1) / 26)
        s.prepend(QChar(u'A' + (c - 1) % 26));
    return s;
}

// For example, Cell(4, 2) is "B4".
QString Cell(int row, int column) { return Column(column) + QString::number(row); }

struct ExportReport : CommandReport {
    QTemporaryDir out;
    ExportReport()
    {
        EXPECT_TRUE(ir->LoadIRFile(Fixture("k4_320.vni")));
    }
    QString Temp(int x, int y) const
    {
        // The holder's temperature under the report's own scene, formatted as "%4.2f", the text
        // the workbook's cells are compared against.
        float t = 0;
        ir->Image().GetPointTemp(x, y, ir->m_fEmissivity, ir->m_fDistance, ir->m_fBackground, &t);
        return QString::asprintf("%4.2f", double(t));
    }
    Book Export(const QString& name, int step, int target)
    {
        QString error;
        const QString path = out.filePath(name);
        // A failed export is reported, and the file is read anyway so that the checks can go on.
        EXPECT_TRUE(ir->ExportTemperatures(path, step, target, &error)) << error.toStdString();
        return ReadBook(path);
    }
};

} // namespace

TEST(IRTemperatureExport, WholeImageAtStepOneSpillsOntoTheSecondSheet)
{
    ExportReport r;
    const Book book = r.Export(QStringLiteral("step1.xlsx"), 1, -1);
    // 320 columns do not fit in one sheet's 255 data columns, B through IV (IV is column 256). X0
    // to X254 go to the first sheet and X255 to X319 to the second.
    ASSERT_EQ(book.sheets, (QStringList{QStringLiteral("第1页"), QStringLiteral("第2页")}));
    // The title and information rows are merged across columns A to Z.
    EXPECT_EQ(book.merged[0], (QStringList{QStringLiteral("A1:Z1"), QStringLiteral("A2:Z2")}));
    EXPECT_TRUE(book.merged[1].isEmpty());
    EXPECT_EQ(book.At(0, QStringLiteral("A1")), QStringLiteral("红外图像测温数据 1点输出报告"));
    EXPECT_TRUE(book.At(0, QStringLiteral("A2")).startsWith(QStringLiteral("红外图像信息文件名: k4_320.vni  创建时间: ")));
    EXPECT_TRUE(book.At(0, QStringLiteral("A3")).isEmpty());
    EXPECT_EQ(book.At(0, QStringLiteral("B3")), QStringLiteral("X0"));
    EXPECT_EQ(book.At(0, QStringLiteral("IV3")), QStringLiteral("X254"));
    EXPECT_EQ(book.At(0, QStringLiteral("A4")), QStringLiteral("Y0"));
    EXPECT_EQ(book.At(0, QStringLiteral("A243")), QStringLiteral("Y239"));
    // The second sheet has no title rows: its column heads are in row 1 and its rows start at A2.
    EXPECT_TRUE(book.At(1, QStringLiteral("A1")).isEmpty());
    EXPECT_EQ(book.At(1, QStringLiteral("B1")), QStringLiteral("X255"));
    EXPECT_EQ(book.At(1, QStringLiteral("BN1")), QStringLiteral("X319"));
    EXPECT_TRUE(book.At(1, QStringLiteral("BO1")).isEmpty());
    EXPECT_EQ(book.At(1, QStringLiteral("A2")), QStringLiteral("Y0"));
    EXPECT_EQ(book.At(1, QStringLiteral("A241")), QStringLiteral("Y239"));
    // Every temperature is the holder's.
    int mismatches = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            // On the first sheet pixel (x, y) sits at row y + 4 and column x + 2. On the second it
            // sits at row y + 2 and column x - 253, so x = 255 lands in column B.
            const QString cell = x < 255 ? Cell(y + 4, x + 2) : Cell(y + 2, x - 253);
            mismatches += book.At(x < 255 ? 0 : 1, cell) != r.Temp(x, y);
        }
    }
    EXPECT_EQ(mismatches, 0);
    // Heads, temperatures, title and information: nothing else.
    EXPECT_EQ(book.Count(0), 255 + 240 + 255 * 240 + 2);
    // 65 column heads, 240 row heads and 65 * 240 temperatures, with no title rows.
    EXPECT_EQ(book.Count(1), 65 + 240 + 65 * 240);
}

TEST(IRTemperatureExport, StepsSampleEveryNthPixelUnderSampleNumbers)
{
    ExportReport r;
    for (const int step : {2, 3, 4}) {
        SCOPED_TRACE(step);
        const Book book = r.Export(QStringLiteral("step%1.xlsx").arg(step), step, -1);
        ASSERT_EQ(book.sheets.size(), 1);
        // The title names step squared as the count, for example 9 at step 3.
        EXPECT_EQ(book.At(0, QStringLiteral("A1")), QStringLiteral("红外图像测温数据 %1点输出报告").arg(step * step));
        // Samples are rounded up: at step 3 there are 107 columns and 80 rows.
        const int columns = (320 + step - 1) / step, rows = (240 + step - 1) / step;
        EXPECT_EQ(book.At(0, QStringLiteral("C3")), QStringLiteral("X1"));
        EXPECT_EQ(book.At(0, QStringLiteral("A5")), QStringLiteral("Y1"));
        EXPECT_EQ(book.At(0, Cell(3, columns + 1)), QStringLiteral("X%1").arg(columns - 1));
        // Sample (1, 1) sits in C5 and holds pixel (step, step).
        EXPECT_EQ(book.At(0, QStringLiteral("C5")), r.Temp(step, step));
        // The last sample at step 3 is pixel (318, 237), that is (106 * 3, 79 * 3).
        EXPECT_EQ(book.At(0, Cell(rows + 3, columns + 1)), r.Temp((columns - 1) * step, (rows - 1) * step));
        EXPECT_EQ(book.Count(0), columns + rows + columns * rows + 2);
    }
}

TEST(IRTemperatureExport, AreaEllipseLineAndPointTargets)
{
    ExportReport r;
    // x runs from 10 to 264 and y from 20 to 29, the far corner excluded.
    r.ir->AddAnalysis(Shape(kAnalysisRect, {10, 20, 265, 30})); // 255 wide
    r.ir->AddAnalysis(Shape(kAnalysisRect, {266, 20, 10, 25})); // 256 wide, corners swapped
    r.ir->AddAnalysis(Shape(kAnalysisEllipse, {100, 100, 120, 120}));
    // The line's points run from x 10 to 308, since the end point is not walked.
    r.ir->AddAnalysis(Shape(kAnalysisLine, {10, 5, 309, 5})); // 300 points
    r.ir->AddAnalysis(Shape(kAnalysisPoint, {7, 9, 7, 9}));
    r.ir->AddAnalysis(Shape(kAnalysisRect, {40, 40, 40, 45})); // width 0
    // Item 4 is the point. Its number 2 appears in the title as "02".
    r.ir->ModifyAnalysis(4, [](IRAnalysisItem& a) { a.number = 2; });

    // Step 0 with a target index exports that analysis item; target -1 above exported the whole
    // image.
    Book fits = r.Export(QStringLiteral("area255.xlsx"), 0, 0);
    ASSERT_EQ(fits.sheets.size(), 1);
    EXPECT_TRUE(fits.At(0, QStringLiteral("A1")).startsWith(QStringLiteral("红外图像测温目标输出报告： 区域")));
    EXPECT_EQ(fits.At(0, QStringLiteral("B3")), QStringLiteral("X10"));
    // 255 columns fill B to IV exactly, so one sheet holds them all.
    EXPECT_EQ(fits.At(0, QStringLiteral("IV3")), QStringLiteral("X264"));
    EXPECT_EQ(fits.At(0, QStringLiteral("A4")), QStringLiteral("Y20"));
    EXPECT_EQ(fits.At(0, QStringLiteral("A13")), QStringLiteral("Y29"));
    EXPECT_TRUE(fits.At(0, QStringLiteral("A14")).isEmpty());
    EXPECT_EQ(fits.At(0, QStringLiteral("IV13")), r.Temp(264, 29));

    Book spills = r.Export(QStringLiteral("area256.xlsx"), 0, 1);
    ASSERT_EQ(spills.sheets.size(), 2);
    // The first sheet holds X10 to X264, so the second starts at X265.
    EXPECT_EQ(spills.At(1, QStringLiteral("B1")), QStringLiteral("X265"));
    EXPECT_EQ(spills.At(1, QStringLiteral("B2")), r.Temp(265, 20));
    // The second sheet's rows begin at A2, so A6 is the fifth row, Y24.
    EXPECT_EQ(spills.At(1, QStringLiteral("A6")), QStringLiteral("Y24"));

    // The ellipse keeps pixels strictly inside radius w / 2 = 10 around
    // (110, 110): (100, 110) lies at exactly 10 and stays empty.
    Book ellipse = r.Export(QStringLiteral("ellipse.xlsx"), 0, 2);
    EXPECT_EQ(ellipse.At(0, QStringLiteral("B3")), QStringLiteral("X100"));
    EXPECT_EQ(ellipse.At(0, QStringLiteral("A14")), QStringLiteral("Y110"));
    EXPECT_TRUE(ellipse.At(0, Cell(14, 2)).isEmpty());          // (100, 110)
    EXPECT_EQ(ellipse.At(0, Cell(14, 3)), r.Temp(101, 110));   // distance 9
    EXPECT_TRUE(ellipse.At(0, Cell(4, 2)).isEmpty());           // the corner
    int inside = 0;
    for (int y = 100; y < 120; ++y)
        for (int x = 100; x < 120; ++x)
            inside += std::sqrt(double((110 - x) * (110 - x) + (110 - y) * (110 - y))) < 10.0;
    // 20 column heads, 20 row heads, the pixels inside, plus the title and information cells.
    EXPECT_EQ(ellipse.Count(0), 20 + 20 + inside + 2);

    Book line = r.Export(QStringLiteral("line.xlsx"), 0, 3);
    ASSERT_EQ(line.sheets.size(), 2);
    // A line is laid out one point per column: coordinates in row 3 and temperatures in row 4.
    EXPECT_EQ(line.At(0, QStringLiteral("A3")), QStringLiteral("坐标"));
    EXPECT_EQ(line.At(0, QStringLiteral("A4")), QStringLiteral("温度"));
    EXPECT_EQ(line.At(0, QStringLiteral("B3")), QStringLiteral("10, 5"));
    EXPECT_EQ(line.At(0, QStringLiteral("IV3")), QStringLiteral("264, 5"));
    EXPECT_EQ(line.At(0, QStringLiteral("IV4")), r.Temp(264, 5));
    EXPECT_EQ(line.At(1, QStringLiteral("B2")), QStringLiteral("265, 5"));
    EXPECT_EQ(line.At(1, QStringLiteral("AS2")), QStringLiteral("308, 5"));
    EXPECT_EQ(line.At(1, QStringLiteral("AS3")), r.Temp(308, 5));
    // Past the first 255 points, the second sheet holds only a coordinate and a temperature per
    // point, with no row labels.
    EXPECT_EQ(line.Count(1), 2 * (r.ir->Image().LinePointCount() - 255));

    Book point = r.Export(QStringLiteral("point.xlsx"), 0, 4);
    EXPECT_EQ(point.At(0, QStringLiteral("A1")), QStringLiteral("红外图像测温目标输出报告： 点02"));
    EXPECT_EQ(point.At(0, QStringLiteral("B3")), QStringLiteral("7, 9"));
    EXPECT_EQ(point.At(0, QStringLiteral("B4")), r.Temp(7, 9));
    // Title, information, the two row labels, one coordinate and one temperature.
    EXPECT_EQ(point.Count(0), 6);

    // Width 0: row heads only.
    Book thin = r.Export(QStringLiteral("thin.xlsx"), 0, 5);
    // Title and information plus the five row heads Y40 to Y44, with no column to fill.
    EXPECT_EQ(thin.Count(0), 2 + 5);
}

TEST(IRTemperatureExport, TheCommandAsksSavesReplacesAndKeepsTheOldFileOnFailure)
{
    ExportReport r;
    const QString target = r.out.filePath(QStringLiteral("IR.xlsx"));
    ASSERT_TRUE(WriteAll(target, QByteArray("an older workbook")));
    // Step 4 through the command: the save dialog proposes IR.xlsx; the
    // question after the export is answered No.
    r.env.choose = {r.out.filePath(QStringLiteral("IR"))};
    // The chosen name lacks ".xlsx", and the workbook still lands in IR.xlsx, replacing the older
    // file there.
    EXPECT_EQ(r.ir->DoCommand(32861, QString(), 0), 1);
    EXPECT_EQ(r.env.messages.back(), ir_string::kOpenExported);
    EXPECT_EQ(ReadBook(target).sheets.size(), 1);
    // No scratch file stays beside it.
    EXPECT_EQ(QDir(r.out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("IR.xlsx")});

    // A target the finished workbook cannot replace (here a folder of that
    // name): what was there stays, and the reason is shown.
    const QString blocked = r.out.filePath(QStringLiteral("blocked.xlsx"));
    // A folder stands where the workbook should go, so the finished file cannot take its place.
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inside")));
    r.env.choose = {blocked};
    // The command returns 0, and the folder and its contents survive.
    EXPECT_EQ(r.ir->DoCommand(32858, QString(), 0), 0);
    EXPECT_TRUE(QFileInfo(blocked + QStringLiteral("/inside")).isDir());
    EXPECT_EQ(r.env.messageTexts.back(), QStringLiteral("目标文件被占用。请先关闭。"));
    EXPECT_EQ(QDir(r.out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("IR.xlsx")});

    // The target command: a cancelled target dialog ends it before the file.
    r.ir->AddAnalysis(Shape(kAnalysisPoint, {3, 4, 3, 4}));
    const int dialogs = r.env.dialogs;
    // Returning false cancels the target dialog. The count rises by exactly one, so no save dialog
    // followed.
    r.env.onDialog = [](QDialog&) { return false; };
    EXPECT_EQ(r.ir->DoCommand(32862, QString(), 0), 0);
    EXPECT_EQ(r.env.dialogs, dialogs + 1);
}

// An export that cannot be written whole (the disk fills in the middle) or
// whose name is a pipe fails with a reason: the file there keeps its bytes
// (a pipe stays a pipe, and is never waited on) and nothing is left beside
// it.
TEST(IRTemperatureExport, AnExportThatCannotBeWrittenWholeKeepsWhatWasThere)
{
    enum class Target { FullDisk, Pipe };
    for (const Target t : {Target::FullDisk, Target::Pipe}) {
        SCOPED_TRACE(int(t));
        ExportReport r;
        const QString path = r.out.filePath(QStringLiteral("温度.xlsx"));
        const QByteArray earlier("an older workbook");
        if (t == Target::Pipe)
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            ASSERT_TRUE(WriteAll(path, earlier));
        // The current limits are saved so they can be restored right after the export.
        struct rlimit limits {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limits), 0);
        // With SIGXFSZ ignored, a write past the size limit fails with an error instead of ending
        // the process.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        if (t == Target::FullDisk) {
            struct rlimit full = limits;
            // 4096 bytes is far smaller than the workbook of the whole image at step 1.
            full.rlim_cur = 4096; // the whole image's temperatures do not fit
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
        }
        QString error;
        const bool exported = r.ir->ExportTemperatures(path, 1, -1, &error);
        ::setrlimit(RLIMIT_FSIZE, &limits);
        std::signal(SIGXFSZ, previous);
        EXPECT_FALSE(exported);
        EXPECT_FALSE(error.isEmpty());
        if (t == Target::Pipe) {
            struct stat st {};
            // lstat checks the name itself, which must still be the fifo.
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
        } else {
            EXPECT_EQ(ReadAll(path), earlier);
        }
        // Hidden and system entries are listed too, so any leftover scratch file would show.
        EXPECT_EQ(QDir(r.out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("温度.xlsx")});
    }
}

TEST(IRTemperatureExport, AWorkbookGetsTheModeOfAnyOtherNewFileOrKeepsTheOldOne)
{
    struct Case {
        mode_t umask;
        int existing; // mode of a file already there, -1 for none
        int expected;
    };
    // A new workbook gets 0666 masked by the umask: 022 gives 0644 and 027 gives 0640. A file
    // already there keeps its mode, even 0664 under umask 077.
    for (const Case& k : {Case{022, -1, 0644}, Case{027, -1, 0640}, Case{022, 0600, 0600}, Case{077, 0664, 0664}}) {
        SCOPED_TRACE(testing::Message() << std::oct << "umask " << k.umask << " existing "
                                        << (k.existing < 0 ? 0 : k.existing) << (k.existing < 0 ? " (none)" : ""));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("book.xlsx"));
        if (k.existing >= 0) {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(k.existing)), 0);
        }
        // The umask applies only while the workbook is written, and is restored after.
        const mode_t saved = ::umask(k.umask);
        {
            // Scoped so the WorkbookFile is destroyed before stat reads the mode.
            WorkbookFile book(path);
            EXPECT_TRUE(book.AddSheet(QStringLiteral("Page 1")));
            book.Put(0, 1, 1, "x");
            EXPECT_TRUE(book.Commit()) << book.Error().toStdString();
        }
        ::umask(saved);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(int(st.st_mode & 0777), k.expected);
    }
}

TEST(IRTemperatureExport, LibreOfficeReadsEveryLayout)
{
    ExportReport r;
    r.ir->AddAnalysis(Shape(kAnalysisLine, {10, 5, 309, 5}));
    r.ir->AddAnalysis(Shape(kAnalysisEllipse, {100, 100, 120, 120}));
    r.ir->AddAnalysis(Shape(kAnalysisPoint, {7, 9, 7, 9}));
    QStringList books;
    const auto write = [&](const QString& name, int step, int target) {
        QString error;
        books << r.out.filePath(name);
        EXPECT_TRUE(r.ir->ExportTemperatures(books.back(), step, target, &error)) << error.toStdString();
    };
    write(QStringLiteral("s1.xlsx"), 1, -1);
    write(QStringLiteral("s3.xlsx"), 3, -1);
    write(QStringLiteral("line.xlsx"), 0, 0);
    write(QStringLiteral("ellipse.xlsx"), 0, 1);
    write(QStringLiteral("point.xlsx"), 0, 2);
    // A throwaway profile folder, passed as UserInstallation, keeps the conversion off the user's
    // own LibreOffice profile.
    QTemporaryDir profile;
    QStringList args{QStringLiteral("-env:UserInstallation=file://") + profile.path(), QStringLiteral("--headless"),
                     QStringLiteral("--convert-to"), QStringLiteral("csv"), QStringLiteral("--outdir"), r.out.path()};
    // The exit code is not checked: each converted CSV is judged by its content below.
    suite::test::RunProgram(QStringLiteral("soffice"), args + books);
    for (const QString& book : books) {
        // LibreOffice names each CSV after its workbook's base name, in the --outdir folder.
        const QString csv = QFileInfo(book).path() + QLatin1Char('/') + QFileInfo(book).completeBaseName() +
                            QStringLiteral(".csv");
        const QByteArray text = ReadAll(csv);
        EXPECT_FALSE(text.isEmpty()) << csv.toStdString();
        // The point workbook must contain the point's formatted temperature; the other workbooks
        // need only be non-empty.
        EXPECT_TRUE(text.contains(r.Temp(7, 9).toUtf8()) || !book.endsWith(QStringLiteral("point.xlsx")));
    }
}
