// The exported .docx puts the report where the page has it. A report made by
// the new-report wizard (logo, information table with date and time fields,
// infrared image with its photo, result table, line profile, histogram and
// text boxes) is printed to PDF and exported; LibreOffice converts the
// export (docx_layout_check.py). Each object, exported and drawn alone, has
// its ink within half a millimetre of where the printed page has it, and
// every line of text of the printed page (outside the pictures) is a line of
// the converted document, at its place; lines the page sets side by side (a
// row of the information table, a place name in Chinese beside the date and
// time) are side by side in the document.
//
// Texts are placed by their boxes, but their glyphs come from the faces each
// renderer substitutes for a face the machine lacks ("宋体": the page takes
// one Chinese face, LibreOffice another, of a taller ascent), so a line of
// text may sit up to kTextNear off; lines of one row share their offset. LibreOffice also ignores the document's
// switch that turns the East Asian spacing between Chinese and Latin text
// off, which Word honours: a line mixing them may wrap there; the document
// is checked to carry the switch.
#include "conversion_fixture.h"
#include "run_to_end.h"
#include "scratch_kept_on_failure.h"
#include "test_path.h"

#include "wizard_file.h"
#include "wizard_state.h"

#include "content/draw_field.h"
#include "content/draw_result_table.h"
#include "content/draw_table.h"
#include "document/docx_export.h"
#include "document/page_dc.h"
#include "document/page_render.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <vector>

using namespace convtest;

namespace {

// Half a millimetre in points.
constexpr double kNear = 72.0 / 25.4 * 0.5;
// A line of text, set in another face by the word processor (see above).
constexpr double kTextNear = 4.0;
// The page drawn at 288 dpi, as the check renders the converted documents.
constexpr double kZoom = 3.0;

// The ink of one object drawn alone on its printed page, in points from the
// page's upper left corner; empty when it draws nothing. The page is drawn
// on `image`, made white first: one picture of the page for every object.
QRectF PrintedInk(CDI_RptDoc& doc, CDrawObj& obj, QImage& image)
{
    PageMapping mapping = PageMapping::ForZoom(kZoom);
    mapping.windowOrigin = QPoint(0, -105);
    mapping.dotPixels = kZoom;
    const QSize size(int(std::ceil(doc.GetPageSize().width() * mapping.Scale())),
                     int(std::ceil(doc.GetPageSize().height() * mapping.Scale())));
    if (image.size() != size || image.format() != QImage::Format_RGB32)
        image = QImage(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        PageDC dc(painter, mapping, true);
        obj.Draw(dc);
    }
    // A row as white as the page is passed over whole: most of the page is.
    const std::vector<QRgb> white(std::size_t(size.width()), QColor(Qt::white).rgb());
    const std::size_t rowBytes = white.size() * sizeof(QRgb);
    int left = size.width(), top = size.height(), right = -1, bottom = -1;
    for (int y = 0; y < size.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (std::memcmp(row, white.data(), rowBytes) == 0)
            continue;
        for (int x = 0; x < size.width(); ++x) {
            if (qGray(row[x]) < 200) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return {};
    const double points = 72.0 / (96.0 * kZoom);
    return QRectF(QPointF(left * points, top * points), QPointF((right + 1) * points, (bottom + 1) * points));
}

QRectF Box(const QJsonValue& v)
{
    const QJsonArray a = v.toArray();
    if (a.size() != 4)
        return {};
    return QRectF(QPointF(a[0].toDouble(), a[1].toDouble()), QPointF(a[2].toDouble(), a[3].toDouble()));
}

QString Compact(QString text)
{
    text.remove(QLatin1Char(' '));
    return text;
}

// The objects the export hands over as pictures: their texts are pixels.
bool IsPicture(const CDrawObj& obj)
{
    static const char* const kPictures[] = {"CDrawIR",         "CDrawPhoto",   "CDrawLogo", "CDrawProfile",
                                            "CDrawHistogram", "CDrawTimeProfile", "CDraw3DMap"};
    return std::any_of(std::begin(kPictures), std::end(kPictures),
                       [&](const char* name) { return obj.GetRuntimeClass().Name() == name; });
}

// A text or field box without a visible frame: its ink is its text.
bool IsBareText(const CDrawObj& obj)
{
    const std::string_view name = obj.GetRuntimeClass().Name();
    return (name == "CDrawText" || name == "CDrawField") && (obj.penOn == 0 || obj.pen.color == 0xFFFFFF);
}

// The object's rectangle on its printed page, in points from the corner.
QRectF PagePoints(const CDrawObj& obj)
{
    const DocRect n = obj.position.Normalized();
    const double k = 72.0 / 1008.0;
    return QRectF(QPointF(n.left * k, (-105.0 - n.bottom) * k), QPointF(n.right * k, (-105.0 - n.top) * k));
}

// Chinese next to a Latin letter or digit.
bool MixesScripts(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        const bool a = text[i].unicode() >= 0x3000, b = text[i + 1].unicode() >= 0x3000;
        const bool la = text[i].unicode() < 0x80 && text[i].isLetterOrNumber();
        const bool lb = text[i + 1].unicode() < 0x80 && text[i + 1].isLetterOrNumber();
        if ((a && lb) || (la && b))
            return true;
    }
    return false;
}

bool Near(const QRectF& a, const QRectF& b)
{
    return std::abs(a.left() - b.left()) <= kNear && std::abs(a.top() - b.top()) <= kNear &&
           std::abs(a.right() - b.right()) <= kNear && std::abs(a.bottom() - b.bottom()) <= kNear;
}

std::string Describe(const QRectF& r)
{
    return QStringLiteral("(%1, %2)-(%3, %4) pt")
        .arg(r.left(), 0, 'f', 1)
        .arg(r.top(), 0, 'f', 1)
        .arg(r.right(), 0, 'f', 1)
        .arg(r.bottom(), 0, 'f', 1)
        .toStdString();
}

} // namespace

TEST(DocxLayout, EveryObjectAndTextLineLandsWhereThePrintedPageHasIt)
{
    Conversion conv;
    ASSERT_NE(conv.app, nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The demo camera files: the K9 still image has a photo and an area.
    // Started without QProcess: the print that follows runs on threads (see
    // run_to_end.h).
    ASSERT_EQ(suite::test::RunToEnd(QStringLiteral(TEMPLATES_TEST_PYTHON),
                                    {suite::test::qTestPath(TEMPLATES_TEST_SOURCE "/tools/vnigen.py"),
                                     QStringLiteral("demo"), dir.filePath("ir")}),
              0);

    WizardState& s = TheWizardState();
    s.Reset();
    s.strWizardReportName = QStringLiteral("Survey");
    s.nWizardImageCount = 1;
    WizardState::Set(s.astrWizardIRPaths, 0, dir.filePath(QStringLiteral("ir/demo_k9_320_photo.vni")));
    s.bWizardAttributeTable = true;
    s.bWizardLineProfile = true;
    s.bWizardHistogram = true;
    ASSERT_TRUE(WriteWizardFile(WizardFilePath(conv.box.ProgramFolder()), s, kNewReportWizard, LayoutFile()));
    conv.app->ConvertReportTemplate(conv.ProgramFile(QStringLiteral("template/NewTemp.rpt")), s.strWizardReportName, 2);
    CDI_RptView* view = conv.ActiveView();
    ASSERT_NE(view, nullptr);
    CDI_RptDoc& doc = *view->GetDocument();
    ASSERT_EQ(doc.GetPageCount(), 2);

    // A place name in the information table's first empty text cell: a
    // row of Chinese beside Latin digits, which the page sets on one line.
    bool named = false;
    for (CDrawObj* obj : doc.GetObjects()) {
        auto* table = dynamic_cast<CDrawTable*>(obj);
        for (int c = 0; table != nullptr && !named && c < table->GetColumnCount(); ++c) {
            QString shown;
            int alignment = 0;
            if (table->GetRowCount() < 2 || dynamic_cast<CDrawField*>(table->Cell(1, c)) != nullptr)
                continue;
            table->GetCellText(view, 1, c, shown, alignment);
            if (!shown.trimmed().isEmpty())
                continue;
            table->SetCellText(view, 1, c, QString::fromUtf8("变电站"), 1);
            named = true;
        }
    }
    ASSERT_TRUE(named) << "the information table has an empty text cell";
    // The result table's rules two pixels wide: its rows as high as drawn.
    for (CDrawObj* obj : doc.GetObjects()) {
        if (auto* result = dynamic_cast<CDrawResultTable*>(obj)) {
            result->pen.widthX = result->pen.widthY = 2;
            result->FitToRows();
        }
    }

    // The report printed, and exported whole and object by object; the
    // pages compared go into this run's own folder.
    const suite::test::ScratchKeptOnFailure scratch("the pages compared are in");
    ASSERT_TRUE(scratch.isValid());
    const QString out = scratch.path();
    const QString printed = out + QStringLiteral("/printed-report.pdf");
    {
        QPdfWriter writer(printed);
        writer.setResolution(1200);
        ASSERT_TRUE(PrintPages(doc, writer, false, view));
    }
    DocxExport whole;
    doc.ExportPages(whole);
    QStringList files{dir.filePath(QStringLiteral("report.docx"))};
    ASSERT_TRUE(whole.SaveAs(files[0]));
    const float widthInches = float(doc.GetPageSize().width() / 1008.0);
    const float heightInches = float(doc.GetPageSize().height() / 1008.0);
    std::vector<std::pair<CDrawObj*, QRectF>> objects;
    QImage canvas;
    for (CDrawObj* obj : doc.GetObjects()) {
        doc.SetCurPage(int(obj->page));
        const QRectF ink = PrintedInk(doc, *obj, canvas);
        if (ink.isEmpty())
            continue;
        DocxExport alone;
        alone.NewDocument(widthInches, heightInches);
        obj->ExportToWord(alone);
        files << dir.filePath(QStringLiteral("object%1.docx").arg(objects.size() + 1));
        ASSERT_TRUE(alone.SaveAs(files.back()));
        objects.emplace_back(obj, ink);
    }
    doc.SetCurPage(0);
    ASSERT_GE(objects.size(), 12u) << "logo, tables, image, photo, charts and texts";

    suite::test::RunOptions options;
    options.timeoutMs = 400000;
    const suite::test::RunResult check = suite::test::RunProgram(
        QStringLiteral(TEMPLATES_TEST_PYTHON),
        QStringList{suite::test::qTestPath(TEMPLATES_TEST_SOURCE "/pagewright/document/tests/docx_layout_check.py"),
                    out, printed} +
            files,
        options);
    if (check.exitCode == 77)
        GTEST_SKIP() << "LibreOffice or poppler-utils is not installed";
    ASSERT_EQ(check.exitCode, 0) << check.err.toStdString();
    const QJsonObject result = QJsonDocument::fromJson(check.out).object();
    const QJsonObject docx = result[QStringLiteral("docx")].toObject();

    // Each object's ink where the printed page has it; a bare text's by its
    // lines below.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const CDrawObj& obj = *objects[i].first;
        SCOPED_TRACE(std::string(obj.GetRuntimeClass().Name()) + " " + std::to_string(i + 1) + " on page " +
                     std::to_string(obj.page + 1));
        const QJsonArray pages = docx[QStringLiteral("object%1.docx").arg(i + 1)].toArray();
        ASSERT_FALSE(pages.isEmpty()) << "LibreOffice made no PDF";
        const QRectF placed = Box(pages[0].toObject()[QStringLiteral("ink")]);
        ASSERT_FALSE(placed.isEmpty()) << "the object is not in the document";
        if (IsBareText(obj))
            continue;
        EXPECT_TRUE(Near(placed, objects[i].second))
            << "page " << Describe(objects[i].second) << ", document " << Describe(placed);
    }
    EXPECT_TRUE(result[QStringLiteral("autoSpaceOff")].toObject()[QStringLiteral("report.docx")].toBool())
        << "every paragraph turns the East Asian spacing off";

    // Every printed line of text outside the pictures, as one line of the
    // document at its place.
    const QJsonArray printedPages = result[QStringLiteral("printed")].toArray();
    const QJsonArray docxPages = docx[QStringLiteral("report.docx")].toArray();
    ASSERT_EQ(printedPages.size(), 2);
    ASSERT_EQ(docxPages.size(), 2);
    int compared = 0;
    for (int p = 0; p < 2; ++p) {
        std::vector<QRectF> pictures;
        for (CDrawObj* obj : doc.GetObjects()) {
            if (int(obj->page) == p && IsPicture(*obj))
                pictures.push_back(PagePoints(*obj));
        }
        const QJsonArray want = printedPages[p].toObject()[QStringLiteral("lines")].toArray();
        const QJsonArray have = docxPages[p].toObject()[QStringLiteral("lines")].toArray();
        for (const QJsonValue& w : want) {
            const QString text = Compact(w[QStringLiteral("text")].toString());
            const QRectF at = Box(w[QStringLiteral("box")]);
            if (std::any_of(pictures.begin(), pictures.end(), [&](const QRectF& r) { return r.contains(at.center()); }))
                continue;
            SCOPED_TRACE(QStringLiteral("page %1, \"%2\"").arg(p + 1).arg(text).toStdString());
            QRectF nearest;
            const auto distance = [&](const QRectF& r) { return QLineF(r.topLeft(), at.topLeft()).length(); };
            for (const QJsonValue& h : have) {
                if (Compact(h[QStringLiteral("text")].toString()) != text)
                    continue;
                const QRectF box = Box(h[QStringLiteral("box")]);
                if (nearest.isNull() || distance(box) < distance(nearest))
                    nearest = box;
            }
            if (nearest.isNull()) {
                if (!MixesScripts(text))
                    ADD_FAILURE() << "no such line in the document";
                continue;
            }
            ++compared;
            EXPECT_LE(std::abs(nearest.left() - at.left()), kTextNear) << Describe(at) << " / " << Describe(nearest);
            EXPECT_LE(std::abs(nearest.top() - at.top()), kTextNear) << Describe(at) << " / " << Describe(nearest);
        }
    }
    EXPECT_GE(compared, 20) << "the tables, fields, labels and texts of both pages";

    // Lines the printed page sets side by side in one face and size (the
    // cells of a table's row) are side by side in the document: their tops
    // within half a point, whichever faces the word processor takes for
    // their Chinese and Latin letters.
    int rows = 0;
    for (int p = 0; p < 2; ++p) {
        const QJsonArray want = printedPages[p].toObject()[QStringLiteral("lines")].toArray();
        const QJsonArray have = docxPages[p].toObject()[QStringLiteral("lines")].toArray();
        std::map<std::pair<long, long>, std::vector<QRectF>> rowsOfPage; // by top and height, tenths of a point
        for (const QJsonValue& w : want) {
            const QRectF at = Box(w[QStringLiteral("box")]);
            const QString text = Compact(w[QStringLiteral("text")].toString());
            QRectF nearest;
            const auto distance = [&](const QRectF& r) { return QLineF(r.topLeft(), at.topLeft()).length(); };
            for (const QJsonValue& h : have) {
                const QRectF box = Box(h[QStringLiteral("box")]);
                if (Compact(h[QStringLiteral("text")].toString()) == text &&
                    (nearest.isNull() || distance(box) < distance(nearest)))
                    nearest = box;
            }
            if (!nearest.isNull() && distance(nearest) <= kTextNear * 2)
                rowsOfPage[{std::lround(at.top() * 10), std::lround(at.height() * 10)}].push_back(nearest);
        }
        for (const auto& [key, boxes] : rowsOfPage) {
            if (boxes.size() < 2)
                continue;
            ++rows;
            const auto [low, high] = std::minmax_element(boxes.begin(), boxes.end(), [](const QRectF& a, const QRectF& b) {
                return a.top() < b.top();
            });
            EXPECT_LE(high->top() - low->top(), 0.5) << "page " << p + 1 << ", the row at " << key.first / 10.0
                                                      << " pt: " << Describe(*low) << " / " << Describe(*high);
        }
    }
    EXPECT_GE(rows, 2) << "the information table's rows";
}
