#include "document/docx_export.h"

#include "document/exact_png.h"
#include "document/parallel_work.h"

#include "page_line_height.h"
#include "zip_package.h"

#include "document/draw_rect.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kEmuPerPoint = 12700.0;
constexpr double kTwipsPerPoint = 20.0;
// Pictures are compressed at a fast zlib level: three times quicker than the
// default for a file about half again as large.
constexpr int kPngQuality = 80;

const char kDocumentStart[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><w:body>";

const char kContentTypes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Default Extension=\"png\" ContentType=\"image/png\"/>"
    "<Override PartName=\"/word/document.xml\""
    " ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "</Types>";

const char kPackageRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\""
    " Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\""
    " Target=\"word/document.xml\"/></Relationships>";

const char kShapeUri[] = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";

// The thin light grey outline of a table's cells on the page.
constexpr COLORREF kCellLineColor = 0xC0C0C0;

// Finite values, held inside what the file's integer fields take.
double Sane(double v, double limit)
{
    if (!std::isfinite(v))
        return 0.0;
    return std::clamp(v, -limit, limit);
}

QByteArray Emu(double points)
{
    return QByteArray::number(std::llround(Sane(points, 1.0e5) * kEmuPerPoint));
}

QByteArray Twips(double points)
{
    return QByteArray::number(std::llround(Sane(points, 1.0e5) * kTwipsPerPoint));
}

QByteArray Hex(COLORREF color)
{
    const char* digits = "0123456789ABCDEF";
    QByteArray out;
    for (unsigned v : {GetRValue(color), GetGValue(color), GetBValue(color)}) {
        out += digits[(v >> 4) & 0xF];
        out += digits[v & 0xF];
    }
    return out;
}

QByteArray Escape(const QString& text)
{
    return text.toUtf8().replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;").replace('"', "&quot;");
}

bool IsLineBreak(QChar c)
{
    return c.unicode() == 0x0B || c.unicode() == 0x2028 || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// Characters XML 1.0 allows, with the breaks and tabs of a run as elements.
QByteArray RunText(const QString& text)
{
    QByteArray out;
    QString pending;
    auto flush = [&] {
        if (!pending.isEmpty())
            out += "<w:t xml:space=\"preserve\">" + Escape(pending) + "</w:t>";
        pending.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (IsLineBreak(c)) {
            if (u == '\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                continue;
            flush();
            out += "<w:br/>";
        } else if (u == '\t') {
            flush();
            out += "<w:tab/>";
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            pending += c;
            pending += text[++i];
        } else if (u >= 0x20 && !c.isSurrogate() && u != 0xFFFE && u != 0xFFFF) {
            pending += c;
        }
    }
    flush();
    return out;
}

struct RunFormat {
    QString face;
    int halfPoints = 24;
    COLORREF color = 0;
    bool autoColor = true;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

QByteArray Run(const RunFormat& f, const QString& text)
{
    QByteArray out = "<w:r><w:rPr>";
    if (!f.face.isEmpty()) {
        const QByteArray face = Escape(f.face);
        out += "<w:rFonts w:ascii=\"" + face + "\" w:hAnsi=\"" + face + "\" w:eastAsia=\"" + face + "\" w:cs=\"" +
               face + "\"/>";
    }
    if (f.bold)
        out += "<w:b/>";
    if (f.italic)
        out += "<w:i/>";
    out += "<w:color w:val=\"" + (f.autoColor ? QByteArray("auto") : Hex(f.color)) + "\"/>";
    const QByteArray size = QByteArray::number(std::clamp(f.halfPoints, 2, 3276));
    out += "<w:sz w:val=\"" + size + "\"/><w:szCs w:val=\"" + size + "\"/>";
    if (f.underline)
        out += "<w:u w:val=\"single\"/>";
    // The report's Chinese is Simplified Chinese: a reader that lacks the
    // named face takes a Chinese face for it by that language, one with a
    // bold face of its own where one is installed (without the language it
    // may fall back to a face without bold and show bold text regular).
    out += "<w:lang w:eastAsia=\"zh-CN\"/>";
    out += "</w:rPr>" + RunText(text) + "</w:r>";
    return out;
}

RunFormat FormatOf(const TextRun& run)
{
    RunFormat f;
    f.face = run.fontName;
    f.halfPoints = run.size;
    f.color = run.color;
    f.autoColor = run.autoColor;
    f.bold = run.bold;
    f.italic = run.italic;
    f.underline = run.underline;
    return f;
}

QByteArray Alignment(int alignment)
{
    switch (alignment) {
    case 1:
        return "center";
    case 2:
        return "right";
    default:
        return "left";
    }
}

// The page sets no space between Chinese and Latin letters or digits of its
// own; a word processor adds it by default.
const char kNoAutoSpace[] = "<w:autoSpaceDE w:val=\"0\"/><w:autoSpaceDN w:val=\"0\"/>";

// A paragraph of runs; its lines as high as the page's (linePoints, 0 for
// the word processor's own): every line of a paragraph keeps the page's
// pitch and its text the same place in it, whichever face the reader puts
// in for Chinese and for Latin letters.
QByteArray Paragraph(const QByteArray& runs, int alignment, double linePoints)
{
    QByteArray spacing = "<w:spacing w:before=\"0\" w:after=\"0\"";
    if (linePoints > 0)
        spacing += " w:line=\"" + Twips(linePoints) + "\" w:lineRule=\"exact\"";
    return QByteArray("<w:p><w:pPr>") + kNoAutoSpace + spacing + "/><w:jc w:val=\"" + Alignment(alignment) +
           "\"/></w:pPr>" + runs + "</w:p>";
}

// The page's line pitch of a run's text.
double LinePoints(const RunFormat& f, const QString& text)
{
    return PageLinePoints(f.face, f.halfPoints, f.bold, f.italic, text);
}

// The page's pitch of each line of a paragraph (its runs split at their
// breaks): a line as high as its highest run, a break in its run's face.
class LinePitches {
public:
    void Add(const RunFormat& f, const QString& text)
    {
        qsizetype start = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i < text.size() && !IsLineBreak(text[i]))
                continue;
            const QString piece = text.mid(start, i - start);
            if (!piece.isEmpty() || i < text.size())
                m_current = std::max(m_current, LinePoints(f, piece.isEmpty() ? QStringLiteral(" ") : piece));
            if (i < text.size()) {
                if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                    ++i;
                m_lines.push_back(m_current);
                m_current = 0.0;
            }
            start = i + 1;
        }
    }
    // The pitch all lines share; 0 when they differ (the word processor
    // then sets each line by its own runs) or none is known.
    double Shared() const
    {
        // An empty last line after a break takes the break's pitch.
        double shared = m_current > 0 ? m_current : (m_lines.empty() ? 0.0 : m_lines.back());
        for (double line : m_lines) {
            if (line != shared)
                return 0.0;
        }
        return shared;
    }

private:
    std::vector<double> m_lines;
    double m_current = 0.0;
};

// The runs of a list in order; a lone character 11 after another run is
// left out. In a table cell (cellFaces) a run in the "System" face takes the
// face of the latest earlier run in another face. linePoints takes the
// page's pitch of the lines when they share one, else 0.
QByteArray Runs(const TextRunList& list, bool cellFaces, double& linePoints)
{
    LinePitches pitches;
    QByteArray out;
    QString lastFace;
    for (std::size_t i = 0; i < list.runs.size(); ++i) {
        const TextRun& run = list.runs[i];
        if (i > 0 && run.text == QString(QChar(0x0B)))
            continue;
        RunFormat f = FormatOf(run);
        if (cellFaces) {
            if (run.fontName == QStringLiteral("System")) {
                if (!lastFace.isEmpty())
                    f.face = lastFace;
            } else {
                lastFace = run.fontName.left(30);
            }
        }
        out += Run(f, run.text);
        pitches.Add(f, run.text);
    }
    linePoints = pitches.Shared();
    return out;
}

QByteArray Line(bool visible, double weightPoints, COLORREF color, const QByteArray& ends = {})
{
    if (!visible)
        return "<a:ln><a:noFill/></a:ln>";
    const double w = std::max(0.0, Sane(weightPoints, 1000.0));
    return "<a:ln w=\"" + Emu(w) + "\"><a:solidFill><a:srgbClr val=\"" + Hex(color) + "\"/></a:solidFill>" + ends +
           "</a:ln>";
}

QByteArray HeadEnd(const char* element, int style, int length, int width)
{
    static const char* const styles[] = {"none", "triangle", "arrow", "stealth", "diamond", "oval"};
    static const char* const sizes[] = {"sm", "med", "lg"};
    const char* type = style >= 1 && style <= 6 ? styles[style - 1] : "none";
    const char* len = sizes[std::clamp(length, 1, 3) - 1];
    const char* wid = sizes[std::clamp(width, 1, 3) - 1];
    return QByteArray("<a:") + element + " type=\"" + type + "\" w=\"" + wid + "\" len=\"" + len + "\"/>";
}

QByteArray Border(const char* side, bool on, int eighths, COLORREF color)
{
    if (!on)
        return QByteArray("<w:") + side + " w:val=\"nil\"/>";
    return QByteArray("<w:") + side + " w:val=\"single\" w:sz=\"" + QByteArray::number(eighths) +
           "\" w:space=\"0\" w:color=\"" + Hex(color) + "\"/>";
}

} // namespace

// A place on the page in points from the margin corner, and the stacking
// order.
struct DocxExport::Box {
    double left = 0, top = 0, width = 0, height = 0;
    int id = 0;
};

struct DocxExport::Item {
    QByteArray xml; // a whole anchored drawing
    int table = 0;  // or the number of a table written at save time
};

struct DocxExport::Table {
    struct Cell {
        QByteArray runs;
        int alignment = 0;
        double linePoints = 0.0;
        bool shaded = false;
        COLORREF shading = 0xFFFFFF;
    };
    Box box;
    int rows = 0;
    int columns = 0;
    std::vector<double> rowHeights;  // points
    bool exactHeights = true;
    std::vector<double> columnWidths; // points
    double indent = 0.0;
    double cellInset = 20 * DocxExport::kPointsPerUnitX; // points
    // Left inset of each column's cells where it is not cellInset (points).
    std::vector<double> columnInsets;
    // Added to the first row's height above its text and to the last row's
    // below it (points): the frame's inset around the rows.
    double frameInset = 0.0;
    // Taken from the last row's height (points): a word processor draws
    // the table's lower rule below its last row, the page inside the frame.
    double lastRowLess = 0.0;
    bool centerVertically = false;
    bool border = false;
    int borderEighths = 2;
    COLORREF borderColor = 0;
    // The lines between the cells.
    bool inner = false;
    int innerEighths = 2;
    COLORREF innerColor = 0;
    std::vector<Cell> cells;

    // A word processor centres the table's left and right rules on its
    // sides and draws the lower one below its last row; the page keeps the
    // whole frame inside. The cells move in by half the rule on either side
    // (their texts stay), and with `lower` the last row ends a rule higher.
    void KeepFrameInside(bool lower)
    {
        const double rule = borderEighths / 8.0;
        indent += rule / 2;
        columnWidths.front() = std::max(0.0, columnWidths.front() - rule / 2);
        columnWidths.back() = std::max(0.0, columnWidths.back() - rule / 2);
        if (!columnInsets.empty())
            columnInsets.front() = std::max(0.0, columnInsets.front() - rule / 2);
        if (lower)
            lastRowLess = rule;
    }

    Cell* At(int row, int column)
    {
        if (row < 1 || row > rows || column < 1 || column > columns)
            return nullptr;
        return &cells[std::size_t(row - 1) * std::size_t(columns) + std::size_t(column - 1)];
    }

    QByteArray Xml() const
    {
        QByteArray out = "<w:tbl><w:tblPr>";
        double total = 0;
        for (double w : columnWidths)
            total += w;
        out += "<w:tblW w:w=\"" + Twips(total) + "\" w:type=\"dxa\"/>";
        // A word processor laying a document out as its earlier versions did
        // (a document without compatibility settings) sets a table out
        // left by its cells' left margin: the indent gives that back, so
        // that the table's rules stand where the page has them.
        out += "<w:tblInd w:w=\"" + Twips(indent + cellInset) + "\" w:type=\"dxa\"/><w:tblBorders>";
        for (const char* side : {"top", "left", "bottom", "right"})
            out += Border(side, border, borderEighths, borderColor);
        for (const char* side : {"insideH", "insideV"})
            out += Border(side, inner, innerEighths, innerColor);
        // Cells keep the report's small inset instead of the word
        // processor's default margins, which would narrow every column.
        out += "</w:tblBorders><w:tblLayout w:type=\"fixed\"/><w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/>"
               "<w:left w:w=\"" + Twips(cellInset) + "\" w:type=\"dxa\"/><w:bottom w:w=\"0\" w:type=\"dxa\"/>"
               "<w:right w:w=\"" + Twips(cellInset) + "\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr><w:tblGrid>";
        for (double w : columnWidths)
            out += "<w:gridCol w:w=\"" + Twips(w) + "\"/>";
        out += "</w:tblGrid>";
        for (int r = 1; r <= rows; ++r) {
            const double above = r == 1 ? frameInset : 0.0;
            const double below = r == rows ? frameInset : 0.0;
            const double less = r == rows ? lastRowLess : 0.0;
            out += "<w:tr><w:trPr><w:trHeight w:val=\"" +
                   Twips(std::max(0.0, rowHeights[std::size_t(r - 1)] + above + below - less)) +
                   "\" w:hRule=\"" + (exactHeights ? "exact" : "atLeast") + "\"/></w:trPr>";
            for (int c = 1; c <= columns; ++c) {
                const Cell& cell = cells[std::size_t(r - 1) * std::size_t(columns) + std::size_t(c - 1)];
                out += "<w:tc><w:tcPr><w:tcW w:w=\"" + Twips(columnWidths[std::size_t(c - 1)]) +
                       "\" w:type=\"dxa\"/>";
                if (cell.shaded)
                    out += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + Hex(cell.shading) + "\"/>";
                const bool ownInset = std::size_t(c - 1) < columnInsets.size();
                if (ownInset || above > 0 || below > 0) {
                    out += "<w:tcMar><w:top w:w=\"" + Twips(above) + "\" w:type=\"dxa\"/>";
                    if (ownInset)
                        out += "<w:left w:w=\"" + Twips(columnInsets[std::size_t(c - 1)]) + "\" w:type=\"dxa\"/>";
                    out += "<w:bottom w:w=\"" + Twips(below) + "\" w:type=\"dxa\"/></w:tcMar>";
                }
                if (centerVertically)
                    out += "<w:vAlign w:val=\"center\"/>";
                out += "</w:tcPr>" + Paragraph(cell.runs, cell.alignment, cell.linePoints) + "</w:tc>";
            }
            out += "</w:tr>";
        }
        out += "</w:tbl>";
        return out;
    }
};

namespace {

// A text box shape holding `content` (paragraphs or tables), margins 0. A
// box that grows (the borderless, unfilled box around a table) takes the
// height its content needs when the word processor lays the rows out taller
// than the report showed them, so that no row is clipped; a word processor
// may also shrink such a box to its content, which shows nowhere. Text
// boxes, whose frame and fill show, and pictures keep the object's size.
QByteArray TextBoxShape(const QByteArray& fill, const QByteArray& line, const QByteArray& content, double width,
                        double height, bool grows = false)
{
    return "<wps:wsp><wps:cNvSpPr txBox=\"1\"/><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" +
           Emu(width) + "\" cy=\"" + Emu(height) + "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>" +
           fill + line + "</wps:spPr><wps:txbx><w:txbxContent>" + content +
           "</w:txbxContent></wps:txbx><wps:bodyPr rot=\"0\" vert=\"horz\" wrap=\"square\" lIns=\"0\" tIns=\"0\""
           " rIns=\"0\" bIns=\"0\" anchor=\"t\" anchorCtr=\"0\">" +
           (grows ? QByteArray("<a:spAutoFit/>") : QByteArray("<a:noAutofit/>")) + "</wps:bodyPr></wps:wsp>";
}

// A picture drawn at 96 dpi of the report (a chart, the image object) is
// shown a little narrower or taller in the document, whose points per unit
// differ by axis; a reader that shrinks it by dropping rows or columns may
// drop the lines of its frame. Such a picture is stored at the size it is
// shown at, 96 dpi of its box, and is shown pixel for pixel. Pictures of
// other sizes (a photo's own) are stored as they are.
QImage ShownSize(const QImage& picture, double widthPoints, double heightPoints)
{
    constexpr double kPixelsPerPoint = 96.0 / 72.0;
    constexpr double kNear = 0.05;
    const QSize shown(int(std::lround(Sane(widthPoints, 1.0e5) * kPixelsPerPoint)),
                      int(std::lround(Sane(heightPoints, 1.0e5) * kPixelsPerPoint)));
    if (shown.isEmpty() || shown == picture.size())
        return picture;
    const auto near = [](int have, int want) { return std::abs(have - want) <= std::max(1.0, want * kNear); };
    if (!near(picture.width(), shown.width()) || !near(picture.height(), shown.height()))
        return picture;
    return picture.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

DocxExport::DocxExport() : m_pages(1) {}

DocxExport::~DocxExport() = default;

int DocxExport::BorderEighths(int penWidth)
{
    // The widest line a document's border takes is 12 points.
    return 6 * std::clamp(penWidth, 1, 16);
}

void DocxExport::NewDocument(float widthInches, float heightInches)
{
    m_pageWidthInches = widthInches;
    m_pageHeightInches = heightInches;
    m_pages.assign(1, {});
    m_tables.clear();
    m_media.clear();
    m_currentPage = 0;
    m_nextId = 1;
}

void DocxExport::InsertPageBreak(int page)
{
    m_currentPage = page;
    if (page >= 0 && std::size_t(page) >= m_pages.size())
        m_pages.resize(std::size_t(page) + 1);
}

void DocxExport::GoToPage(int page) { m_currentPage = page; }

std::vector<DocxExport::Item>& DocxExport::PageItems()
{
    // An object of a page that has no break yet lands on the last page.
    const std::size_t i = m_currentPage < 0 ? 0 : std::min(std::size_t(m_currentPage), m_pages.size() - 1);
    return m_pages[i];
}

void DocxExport::AddItem(QByteArray xml) { PageItems().push_back(Item{std::move(xml), 0}); }

QByteArray DocxExport::Anchor(const Box& box, const QByteArray& graphic)
{
    const QByteArray id = QByteArray::number(box.id);
    return "<w:r><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\""
           " relativeHeight=\"" + QByteArray::number(box.id + 1024) +
           "\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>"
           "<wp:positionH relativeFrom=\"margin\"><wp:posOffset>" + Emu(box.left) +
           "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"margin\"><wp:posOffset>" + Emu(box.top) +
           "</wp:posOffset></wp:positionV><wp:extent cx=\"" + Emu(std::max(0.0, box.width)) + "\" cy=\"" +
           Emu(std::max(0.0, box.height)) +
           "\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:wrapNone/><wp:docPr id=\"" + id +
           "\" name=\"Object " + id + "\"/><wp:cNvGraphicFramePr/><a:graphic><a:graphicData uri=\"" + kShapeUri +
           "\">" + graphic + "</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
}

namespace {

// Report rectangle (left, upper edge, width, height) in points.
void Place(float left, float top, float width, float height, double& l, double& t, double& w, double& h)
{
    l = DocxExport::LeftPoints(Sane(left, 1.0e9));
    t = DocxExport::TopPoints(Sane(top, 1.0e9));
    w = std::abs(Sane(width, 1.0e9)) * DocxExport::kPointsPerUnitX;
    h = std::abs(Sane(height, 1.0e9)) * DocxExport::kPointsPerUnitY;
}

} // namespace

void DocxExport::ExportImage(float left, float top, float width, float height, const QImage& picture, bool border)
{
    Box box;
    Place(left, top, width, height, box.left, box.top, box.width, box.height);
    box.id = m_nextId++;
    QByteArray content;
    if (!picture.isNull()) {
        // Encoded on a thread of its own while the export goes on; the
        // package waits for it. No more pictures are encoded at once than
        // there are processors: the next waits for the oldest, so that
        // their copies do not pile up.
        const std::size_t ahead = std::size_t(WorkThreads());
        if (m_media.size() >= ahead)
            m_media[m_media.size() - ahead].wait();
        m_media.push_back(EncodeInBackground([picture, width = box.width, height = box.height] {
            return ExactPng(ShownSize(picture, width, height), kPngQuality);
        }));
        const QByteArray n = QByteArray::number(qsizetype(m_media.size()));
        const QByteArray cx = Emu(box.width);
        const QByteArray cy = Emu(box.height);
        content = "<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/>"
                  "</w:pPr><w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
                  "<wp:extent cx=\"" + cx + "\" cy=\"" + cy + "\"/><wp:docPr id=\"" +
                  QByteArray::number(m_nextId++) + "\" name=\"Picture " + n +
                  "\"/><wp:cNvGraphicFramePr/><a:graphic><a:graphicData"
                  " uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr>"
                  "<pic:cNvPr id=\"0\" name=\"image" + n + ".png\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>"
                  "<a:blip r:embed=\"rIdImage" + n + "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
                  "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + cx + "\" cy=\"" + cy +
                  "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"
                  "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
    }
    if (content.isEmpty())
        content = "<w:p/>";
    AddItem(Anchor(box, TextBoxShape("<a:noFill/>", Line(border, 0.75, 0), content, box.width, box.height)));
}

void DocxExport::ExportText(const TextBox& text, const TextRunList& runs)
{
    // The text objects give the box's lower edge; it is placed by its upper.
    Box box;
    Place(text.left, float(double(text.top) + std::abs(double(text.height))), text.width, text.height, box.left,
          box.top, box.width, box.height);
    box.id = m_nextId++;
    double linePoints = 0.0;
    QByteArray content = Runs(runs, false, linePoints);
    // Without runs the label the object passed is written in its font.
    if (runs.runs.empty() && !text.text.isEmpty()) {
        RunFormat f;
        f.face = text.fontName;
        f.halfPoints =
            std::isfinite(text.fontSize) ? int(std::lround(std::clamp(text.fontSize, 1.0f, 1638.0f) * 2.0f)) : 24;
        content = Run(f, text.text);
        linePoints = LinePoints(f, text.text);
    }
    const QByteArray fillXml = text.fill ? "<a:solidFill><a:srgbClr val=\"" + Hex(text.fillColor) + "\"/></a:solidFill>"
                                         : QByteArray("<a:noFill/>");
    // A pen of n pixels is drawn n / 96 inch wide on the page.
    const double weight = 0.75 * std::clamp(text.penWidth, 1, 100);
    AddItem(Anchor(box, TextBoxShape(fillXml, Line(text.border, weight, text.penColor),
                                     Paragraph(content, runs.alignment, linePoints), box.width, box.height)));
}

void DocxExport::ExportLine(QPointF begin, QPointF end, float weight, COLORREF color)
{
    ExportArrow(begin, end, weight, color, ArrowHeads{});
}

void DocxExport::ExportArrow(QPointF begin, QPointF end, float weight, COLORREF color, const ArrowHeads& heads)
{
    const double x1 = LeftPoints(Sane(begin.x(), 1.0e9));
    const double y1 = TopPoints(Sane(begin.y(), 1.0e9));
    const double x2 = LeftPoints(Sane(end.x(), 1.0e9));
    const double y2 = TopPoints(Sane(end.y(), 1.0e9));
    Box box;
    box.left = std::min(x1, x2);
    box.top = std::min(y1, y2);
    box.width = std::abs(x2 - x1);
    box.height = std::abs(y2 - y1);
    box.id = m_nextId++;
    QByteArray flips;
    if (x2 < x1)
        flips += " flipH=\"1\"";
    if (y2 < y1)
        flips += " flipV=\"1\"";
    QByteArray ends;
    if (heads.beginStyle != 1)
        ends += HeadEnd("headEnd", heads.beginStyle, heads.beginLength, heads.beginWidth);
    if (heads.endStyle != 1)
        ends += HeadEnd("tailEnd", heads.endStyle, heads.endLength, heads.endWidth);
    AddItem(Anchor(box, "<wps:wsp><wps:cNvCnPr/><wps:spPr><a:xfrm" + flips +
                            "><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + Emu(box.width) + "\" cy=\"" + Emu(box.height) +
                            "\"/></a:xfrm><a:prstGeom prst=\"line\"><a:avLst/></a:prstGeom>" +
                            Line(true, weight, color, ends) + "</wps:spPr><wps:bodyPr/></wps:wsp>"));
}

void DocxExport::ExportRectangle(float left, float top, float width, float height, float weight, COLORREF color)
{
    Box box;
    Place(left, top, width, height, box.left, box.top, box.width, box.height);
    box.id = m_nextId++;
    AddItem(Anchor(box, "<wps:wsp><wps:cNvSpPr/><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" +
                            Emu(box.width) + "\" cy=\"" + Emu(box.height) +
                            "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/>" +
                            Line(true, weight, color) + "</wps:spPr><wps:bodyPr/></wps:wsp>"));
}

int DocxExport::NewTable(std::unique_ptr<Table> table, float left, float top, float width, float height)
{
    Place(left, top, width, height, table->box.left, table->box.top, table->box.width, table->box.height);
    table->box.id = m_nextId++;
    table->cells.resize(std::size_t(table->rows) * std::size_t(table->columns));
    m_tables.push_back(std::move(table));
    const int number = int(m_tables.size());
    PageItems().push_back(Item{{}, number});
    return number;
}

DocxExport::Table* DocxExport::FindTable(int table)
{
    if (table < 1 || std::size_t(table) > m_tables.size())
        return nullptr;
    return m_tables[std::size_t(table - 1)].get();
}

int DocxExport::AddTable(int rows, int columns, float left, float top, float width, float height,
                         const std::vector<float>& rowHeights, const std::vector<float>& columnWidths, bool border,
                         COLORREF borderColor, int penWidth)
{
    // A table has at most 63 columns and a sane number of rows.
    if (rows < 1 || columns < 1 || rows > 32767 || columns > 63)
        return 0;
    auto table = std::make_unique<Table>();
    table->rows = rows;
    table->columns = columns;
    for (int r = 0; r < rows; ++r) {
        const double h = std::size_t(r) < rowHeights.size() ? Sane(rowHeights[std::size_t(r)], 1.0e7) : 0.0;
        table->rowHeights.push_back(std::abs(h) * kPointsPerUnitY);
    }
    for (int c = 0; c < columns; ++c) {
        const double w = std::size_t(c) < columnWidths.size() ? Sane(columnWidths[std::size_t(c)], 1.0e7) : 0.0;
        table->columnWidths.push_back(std::abs(w) * kPointsPerUnitX);
    }
    // The page lays the cells out inside the frame's inset and outlines
    // each in a thin light grey line; the frame is the table's pen, or the
    // cells' outlines without one.
    const double inset = border ? ScaledPenWidth(std::clamp(penWidth, 0, 1000)) * kPointsPerUnitX : 0.0;
    table->frameInset = inset;
    table->columnWidths.front() += inset;
    table->columnWidths.back() += inset;
    table->columnInsets.assign(std::size_t(columns), table->cellInset);
    table->columnInsets.front() += inset;
    table->border = true;
    table->borderColor = border ? borderColor : kCellLineColor;
    table->borderEighths = border ? BorderEighths(penWidth) : BorderEighths(1);
    table->inner = true;
    table->innerColor = kCellLineColor;
    table->innerEighths = BorderEighths(1);
    // The frame's rules inside the table, as the page draws its outline.
    if (border)
        table->KeepFrameInside(true);
    return NewTable(std::move(table), left, top, width, height);
}

void DocxExport::ExportTable(int table, int row, int column, int columnCount, bool fill, COLORREF color,
                             const TextRunList& runs)
{
    (void)columnCount; // the cell is found by its row and column
    Table* t = FindTable(table);
    Table::Cell* cell = t != nullptr ? t->At(row, column) : nullptr;
    if (cell == nullptr)
        return;
    cell->alignment = runs.alignment;
    cell->shaded = fill;
    cell->shading = color;
    cell->runs = Runs(runs, true, cell->linePoints);
}

int DocxExport::ExportResultTable(int rows, float left, float top, float width, float height, float labelWidth,
                                  float valueWidth, float rowHeight, bool border, COLORREF borderColor, int penWidth)
{
    (void)valueWidth; // the value column takes the rest of the frame, as on the page
    auto table = std::make_unique<Table>();
    table->rows = std::clamp(rows, 1, 32767);
    table->columns = 2;
    // As the page lays the rows out: each row's height, one frame inset
    // above the first and below the last; the label column from the
    // frame's left edge to the divider, its text a little in from both;
    // the value's text from the divider; both centred in their row.
    const double inset = ScaledPenWidth(std::clamp(penWidth, 0, 1000)) * kPointsPerUnitX;
    table->rowHeights.assign(std::size_t(table->rows), std::abs(Sane(rowHeight, 1.0e7)) * kPointsPerUnitY);
    // At least, until the cells' lines are known (FillResultTableCells): a
    // row too low for its line grows rather than cut its text.
    table->exactHeights = false;
    // The page draws each row's rule centred on the row's upper side; a
    // word processor draws a rule from the row's edge down, its width
    // inside: the first row's edge half a rule higher, the last row's
    // lower edge (where the frame's rule starts) half a rule lower.
    table->frameInset = inset / 2;
    // The divider where the page draws it, the label column's width and
    // the pen's width in from the frame's left edge; the value's text as
    // far right of the divider's middle as on the page: the inset less the
    // pen's width.
    const int pen = std::clamp(penWidth, 0, 1000);
    const double whole = std::abs(Sane(width, 1.0e7)) * kPointsPerUnitX;
    const double label = std::min(whole, (std::abs(Sane(labelWidth, 1.0e7)) + pen) * kPointsPerUnitX);
    table->columnWidths = {label, whole - label};
    table->columnInsets = {inset + table->cellInset, std::max(0.0, inset - pen * kPointsPerUnitX)};
    table->centerVertically = true;
    table->border = border;
    table->borderColor = borderColor;
    table->borderEighths = BorderEighths(penWidth);
    table->inner = border;
    table->innerColor = borderColor;
    table->innerEighths = table->borderEighths;
    // The frame's sides inside the table, as the page draws its outline
    // (its upper and lower rules are placed by the rows above).
    if (border)
        table->KeepFrameInside(false);
    return NewTable(std::move(table), left, top, width, height);
}

void DocxExport::FillResultTableCells(int table, int rows, const CellFormat& format, const QString& rowText)
{
    Table* t = FindTable(table);
    if (t == nullptr)
        return;
    RunFormat f;
    f.face = format.faceName;
    f.halfPoints = int(std::lround(format.heightTwips / 10.0));
    f.bold = format.bold;
    f.italic = format.italic;
    f.underline = format.underline;
    // The object's fill is in every cell, those without a row text too.
    for (Table::Cell& cell : t->cells) {
        cell.shaded = format.fill;
        cell.shading = format.fillColor;
    }
    const QString separator = QStringLiteral("\\\\");
    qsizetype at = 0;
    auto next = [&] {
        if (at > rowText.size())
            return QString();
        qsizetype end = rowText.indexOf(separator, at);
        if (end < 0)
            end = rowText.size();
        QString piece = rowText.mid(at, end - at);
        at = end + separator.size();
        return piece;
    };
    for (int r = 1; r <= std::min(rows, t->rows); ++r) {
        QString label = next();
        QString value = next();
        // A heading row carries a "/" after both its parts ("点分析/",
        // "数值/"): the cells show the words alone, as the report does, and
        // the row is set in bold, as the report draws it. A field row keeps
        // its texts whole: a label or value holding a "/" (a folder ends
        // with one) is no heading.
        RunFormat rowFormat = f;
        if (label.endsWith(QLatin1Char('/')) && value.endsWith(QLatin1Char('/'))) {
            label.chop(1);
            value.chop(1);
            rowFormat.bold = true;
        }
        for (int c = 1; c <= 2; ++c) {
            Table::Cell* cell = t->At(r, c);
            const QString& text = c == 1 ? label : value;
            cell->runs = Run(rowFormat, text);
            cell->linePoints = LinePoints(rowFormat, text);
        }
    }
    // Rows as high as their line or higher keep the page's height exactly:
    // a word processor lets an "at least" row grow by what its rule takes,
    // which over many rows moves the lower ones off the page's. Lower rows
    // grow, their text whole.
    double tallest = 0.0;
    for (const Table::Cell& cell : t->cells)
        tallest = std::max(tallest, cell.linePoints);
    const auto lowest = std::min_element(t->rowHeights.begin(), t->rowHeights.end());
    t->exactHeights = tallest > 0 && lowest != t->rowHeights.end() && tallest <= *lowest;
}

QByteArray DocxExport::DocumentXml() const
{
    QByteArray out = kDocumentStart;
    for (std::size_t p = 0; p < m_pages.size(); ++p) {
        QByteArray floating;
        for (const Item& item : m_pages[p]) {
            if (item.table == 0) {
                floating += item.xml;
                continue;
            }
            const Table& t = *m_tables[std::size_t(item.table - 1)];
            // The table sits in a borderless text box at its place.
            floating += Anchor(
                t.box, TextBoxShape("<a:noFill/>", Line(false, 0, 0), t.Xml() + "<w:p/>", t.box.width, t.box.height, true));
        }
        out += "<w:p><w:pPr>";
        if (p > 0)
            out += "<w:pageBreakBefore/>";
        out += "<w:spacing w:before=\"0\" w:after=\"0\"/></w:pPr>" + floating + "</w:p>";
    }
    const QByteArray width = Twips(double(m_pageWidthInches) * 72.0);
    const QByteArray height = Twips(double(m_pageHeightInches) * 72.0);
    const QByteArray margin = Twips(kMarginPoints);
    out += "<w:sectPr><w:pgSz w:w=\"" + width + "\" w:h=\"" + height + "\"/><w:pgMar w:top=\"" + margin +
           "\" w:right=\"" + margin + "\" w:bottom=\"" + margin + "\" w:left=\"" + margin +
           "\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
    return out;
}

std::vector<ZipPart> DocxExport::Parts() const
{
    QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (std::size_t i = 0; i < m_media.size(); ++i) {
        const QByteArray n = QByteArray::number(qsizetype(i + 1));
        rels += "<Relationship Id=\"rIdImage" + n +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\""
                " Target=\"media/image" + n + ".png\"/>";
    }
    rels += "</Relationships>";
    std::vector<ZipPart> parts;
    parts.push_back({QStringLiteral("[Content_Types].xml"), QByteArray(kContentTypes)});
    parts.push_back({QStringLiteral("_rels/.rels"), QByteArray(kPackageRels)});
    parts.push_back({QStringLiteral("word/document.xml"), DocumentXml()});
    parts.push_back({QStringLiteral("word/_rels/document.xml.rels"), rels});
    for (std::size_t i = 0; i < m_media.size(); ++i) {
        // A picture that could not be encoded fails the package.
        const QByteArray& png = m_media[i].get();
        if (png.isEmpty())
            return {};
        parts.push_back({QStringLiteral("word/media/image%1.png").arg(i + 1), png, false});
    }
    return parts;
}

QByteArray DocxExport::PackageBytes() const
{
    const std::vector<ZipPart> parts = Parts();
    return parts.empty() ? QByteArray() : ZipPackage(parts);
}

bool DocxExport::SaveAs(const QString& path)
{
    // Written straight to a scratch file beside the target (no copy of the
    // package is held) and renamed over it only when complete.
    const std::vector<ZipPart> parts = Parts();
    return !parts.empty() && WriteZipPackage(path, parts);
}
