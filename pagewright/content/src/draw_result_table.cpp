/*
 * Draws a two-column table of label and value rows taken from a linked infrared image, chosen by a
 * list of field ids, and keeps the object's frame fitted to its rows. BuildRows turns field ids
 * into rows. With a device it draws them, and in every case it rebuilds the row list, the
 * separator-joined row text and the row count. FitToRows calls it without a device to size the
 * frame before Draw paints. m_widths and m_fractions are kept in step by SplitFractions and the
 * handle drags, so resizing keeps the divider's share. The font is a CHARFORMAT that the editor
 * receives in BeginEdit and hands back in EndEdit or DoCommand.
 */
#include "content/draw_result_table.h"

#include "content/field_catalogue.h"
#include "content/field_prop.h"
#include "content/rich_text_format.h"
#include "content/text_edit_view.h"
#include "document/document_environment.h"
#include "document/draw_view.h"
#include "document/page_dc.h"
#include "document/property_sheet.h"
#include "document/record_values.h"
#include "document/rpt_doc.h"
#include "document/word_export.h"
#include "irimage/draw_ir.h"
#include "irimage/ir_marks.h"
#include "platform/archive_reader.h"
#include "platform/archive_writer.h"

#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonObject>
#include <QTextCursor>

#include <algorithm>
#include <cmath>
#include <limits>

// Registers the class for creation by name from an archive and for undo copies, with CDrawRect's
// class entry as its parent.
const DrawClass CDrawResultTable::kClass{{"CDrawResultTable", 0, &platform::createArchiveObject<CDrawResultTable>},
                                         &CDrawRect::kClass,
                                         &CreateDrawObjForUndo<CDrawResultTable>};

namespace {

// String id of the value column heading. Text falls back to the catalogue and then to a fixed
// string when the environment has none.
constexpr int kValueHeading = 61458;
// Field ids at or above this base fall into groups of 100: group = (id - kFieldBase) / 100.
// Example: 33512 gives group 3. Lower ids get group -1.
constexpr int kFieldBase = 33200;
// The width given to a field-less table that is too narrow for two columns.
constexpr int kNoFieldsWidth = 2580;
// Width of the bands at the left and right frame edges that hit test as column handles 9 and 11.
constexpr int kSideBand = 55;
// Half-width of the band around the divider that hit tests as handle 10.
constexpr int kDividerBand = 35;
constexpr int kNumberHeight = 128; // a 96-point font: 960 tenths x 96 / 720
// Every field's text starts as this. The isotherm pass drops an unchanged text; other fields show
// it as a row with an empty label.
constexpr QLatin1StringView kSpec("SPEC");

platform::CHARFORMAT DefaultFont()
{
    platform::CHARFORMAT cf;
    // The mask leaves out size and colour; EditorFormatOf adds them back, so the editor still
    // receives the 240 height and the colour.
    cf.dwMask = platform::CFM_BOLD | platform::CFM_ITALIC | platform::CFM_UNDERLINE | platform::CFM_FACE;
    cf.dwEffects = 0;
    cf.yHeight = 240;
    cf.crTextColor = 0;
    cf.SetFaceName(QStringLiteral("Times New Roman"));
    return cf;
}

// The font as the table draws it, for the editor that carries it to the format
// bar: the size and colour are drawn whatever the stored mask says (the
// default font's mask names only the effects and the face).
QTextCharFormat EditorFormatOf(const platform::CHARFORMAT& cf)
{
    platform::CHARFORMAT drawn = cf;
    drawn.dwMask |= platform::CFM_SIZE | platform::CFM_COLOR;
    return rich_text::FromCharFormat(drawn);
}

QFont FontOf(const platform::CHARFORMAT& cf, int extraWeight)
{
    QFont font(cf.FaceName());
    // Weight is 500, or 700 when bold, plus extraWeight, clamped to 1..1000. Header rows pass 200,
    // so a bold header gets 900. The size is set by the callers.
    const int weight = ((cf.dwEffects & platform::CFE_BOLD) != 0 ? 700 : 500) + extraWeight;
    font.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    font.setItalic((cf.dwEffects & platform::CFE_ITALIC) != 0);
    font.setUnderline((cf.dwEffects & platform::CFE_UNDERLINE) != 0);
    return font;
}

// One row's label and value: the part before the first newline and the part
// after it; a text without a newline is all value.
void SplitRow(const QString& text, QString& label, QString& value)
{
    const qsizetype nl = text.indexOf(QLatin1Char('\n'));
    if (nl < 0) {
        label.clear();
        value = text;
        return;
    }
    label = text.left(nl);
    value = text.mid(nl + 1);
    // A trailing carriage return is dropped, so CRLF text splits like LF. Example: "Max\r\n35.2"
    // gives label "Max" and value "35.2".
    if (label.endsWith(QLatin1Char('\r')))
        label.chop(1);
}

} // namespace

// Default construction leaves the fill off; the drawing constructor below turns it on.
CDrawResultTable::CDrawResultTable() : m_cf(DefaultFont()) { brushOn = 0; }

CDrawResultTable::CDrawResultTable(DrawView* v, const DocRect& rect) : CDrawRect(v, rect), m_cf(DefaultFont())
{
    penOn = 1;
    pen.widthX = 2;
    pen.widthY = 2;
    brushOn = 1;
    brush.color = 0x00FFFF;
    roundness = QPoint(16, 16);
    const DocRect n = rect.Normalized();
    const std::int64_t width = std::int64_t(n.right) - n.left;
    // The drawn width is split into two columns, with the odd unit going to the second one, and
    // each is clamped to the 16-bit field. Example: width 1001 gives 500 and 501.
    m_widths[0] = static_cast<std::uint16_t>(std::clamp<std::int64_t>(width / 2, 0, 65535));
    m_widths[1] = static_cast<std::uint16_t>(std::clamp<std::int64_t>(width - m_widths[0], 0, 65535));
}

CDrawResultTable::~CDrawResultTable() = default;

DocumentEnvironment& CDrawResultTable::Environment() const
{
    // The document comes first from the object, then from its view; with neither, the default
    // environment is used.
    CDI_RptDoc* doc = document != nullptr ? document : (view != nullptr ? view->GetDocument() : nullptr);
    return doc != nullptr ? doc->Environment() : DefaultDocumentEnvironment();
}

QString CDrawResultTable::Text(int id) const
{
    // Lookup order is environment string, then catalogue text, then, only for the value heading, a
    // fixed string; other ids can come back empty.
    QString text = Environment().LoadString(id);
    if (text.isEmpty())
        text = field_catalogue::BuiltInText(id);
    if (text.isEmpty() && id == kValueHeading)
        text = QStringLiteral("数值");
    return text;
}

// ---- record

void CDrawResultTable::Serialize(platform::ArchiveWriter& ar) const
{
    // Write order: base, two widths, IR number, id count and ids, font bytes, difference flag, row
    // height. The reader below mirrors it.
    CDrawRect::Serialize(ar);
    ar.writeU16(m_widths[0]);
    ar.writeU16(m_widths[1]);
    ar.writeU32(static_cast<std::uint32_t>(m_nIRNumber));
    ar.writeU32(static_cast<std::uint32_t>(m_fieldIds.size()));
    for (std::uint32_t id : m_fieldIds)
        ar.writeU32(id);
    const QByteArray cf = m_cf.ToBytes();
    ar.writeBytes(cf);
    ar.writeU16(static_cast<std::uint16_t>(m_bDifference));
    ar.writeF32(m_fRowHeight);
}

void CDrawResultTable::Serialize(platform::ArchiveReader& ar)
{
    CDrawRect::Serialize(ar);
    m_widths[0] = ar.readU16();
    m_widths[1] = ar.readU16();
    m_nIRNumber = ar.readI32();
    // The count's position is kept so an error points at the count, not past it.
    const std::size_t countAt = ar.position();
    const std::uint32_t count = ar.readU32();
    // Each id takes 4 bytes. A count that needs more bytes than remain is rejected before the
    // vector is allocated, and the 64-bit product cannot wrap.
    if (std::uint64_t(count) * 4 > ar.remaining())
        throw platform::ArchiveError(platform::ArchiveErrorCode::BadCount, countAt);
    std::vector<std::uint32_t> ids(count);
    for (std::uint32_t& id : ids)
        id = ar.readU32();
    m_fieldIds = std::move(ids);
    const std::size_t cfAt = ar.position();
    // The font is a fixed-size block. Bytes that do not parse are reported as end of data at the
    // block's start.
    const QByteArray bytes = ar.readBytes(platform::CHARFORMAT::kSize);
    const std::optional<platform::CHARFORMAT> cf = platform::CHARFORMAT::FromBytes(bytes);
    if (!cf)
        throw platform::ArchiveError(platform::ArchiveErrorCode::EndOfData, cfAt);
    // A font height outside ±kMaxFontHeight fails the read at the font's position.
    record_values::Require(ar, -record_values::kMaxFontHeight <= cf->yHeight && cf->yHeight <= record_values::kMaxFontHeight,
                           cfAt);
    m_cf = *cf;
    m_bDifference = ar.readU16();
    m_fRowHeight = record_values::ReadFiniteIn(ar, -record_values::kMaxLength, record_values::kMaxLength);
    // Fractions are derived from the widths just read. Row state is reset to no text with a count
    // of 1, which the never-laid-out test in ExportToWord (count below 2) recognizes.
    SplitFractions();
    m_strRowText.clear();
    m_rows.clear();
    m_nRowCount = 1;
    m_pEditor = nullptr;
}

void CDrawResultTable::Dump(QJsonObject& out) const
{
    CDrawRect::Dump(out);
    out[QStringLiteral("irNumber")] = m_nIRNumber;
    QJsonArray ids;
    for (std::uint32_t id : m_fieldIds)
        ids.append(qint64(id));
    out[QStringLiteral("fieldIds")] = ids;
    out[QStringLiteral("columnWidths")] = QJsonArray{int(m_widths[0]), int(m_widths[1])};
    out[QStringLiteral("difference")] = m_bDifference;
    out[QStringLiteral("rowHeight")] = double(m_fRowHeight);
    out[QStringLiteral("font")] = m_cf.FaceName();
    out[QStringLiteral("fontHeight")] = m_cf.yHeight;
}

void CDrawResultTable::SplitFractions()
{
    // The first column's share of the two widths, with 0.5 when both are zero. Example: 600 and
    // 400 give 0.6 and 0.4.
    const double total = double(m_widths[0]) + m_widths[1];
    m_fractions[0] = total > 0 ? float(m_widths[0] / total) : 0.5f;
    m_fractions[1] = 1.0f - m_fractions[0];
}

// ---- drawing

int CDrawResultTable::LineHeight() const
{
    QFont font = FontOf(m_cf, 0);
    // The font is sized to FontHeight pixels, at least 1, and the metric height is rounded up.
    font.setPixelSize(std::max(1, FontHeight()));
    return static_cast<int>(std::ceil(QFontMetricsF(font).height()));
}

void CDrawResultTable::FitEmpty(int textHeight)
{
    DocRect n = position.Normalized();
    const std::int64_t upper = n.bottom;
    // The bottom stays and the top moves so the height is 21 pen widths plus the text height plus
    // 40. Example: pen 2 and text 30 give 42 + 30 + 40 = 112.
    n.top = ClampToInt(upper - std::int64_t(21) * pen.widthX - textHeight - 40);
    position = n;
}

void CDrawResultTable::Draw(PageDC& dc)
{
    LogPen scaled = pen;
    scaled.widthX = ScaledPenWidth(pen.widthX);
    scaled.widthY = ScaledPenWidth(pen.widthY);
    // If the scaled pen or the brush cannot be created, nothing is drawn and the frame is not
    // refitted.
    if (!PageDC::CanCreatePen(scaled) || !PageDC::CanCreateBrush(brush))
        return;
    // The frame is fitted to the rows before the rectangle is painted, so background and border
    // match the rows drawn next.
    FitToRows();
    if (brushOn)
        dc.SelectBrush(brush);
    else
        dc.SelectNullBrush();
    if (penOn)
        dc.SelectPen(scaled);
    else
        dc.SelectNullPen();
    dc.Rectangle(position);
    // This second BuildRows pass, with the device, draws the text and lines and sets the frame top
    // again.
    if (!m_fieldIds.empty())
        BuildRows(&dc);
    CDI_RptDoc* doc = document != nullptr ? document : (view != nullptr ? view->GetDocument() : nullptr);
    if (doc != nullptr && doc->GetShowNumbers()) {
        // At the upper right corner, inside the table: the label never
        // reaches past its right edge into the page margin.
        const DocRect inside = NumberBounds();
        ir_marks::DrawLabel(dc, inside.right, inside.bottom, QStringLiteral("NO.%1").arg(m_nIRNumber), 0,
                            kNumberHeight, &inside);
    }
}

void CDrawResultTable::FitToRows()
{
    position = position.Normalized();
    const int lineHeight = LineHeight();
    // Each row is the font's line height plus 80.
    m_fRowHeight = float(lineHeight + 80);
    if (m_fieldIds.empty()) {
        m_strRowText.clear();
        m_rows.clear();
        FitEmpty(lineHeight);
        // The width drawn stays (the fields chosen next need it); only a
        // table too narrow for its two columns, as a click makes, takes the
        // default width in two equal columns.
        if (position.Width() <= 2 * kMinColumn) {
            position.right = ClampToInt(std::int64_t(position.left) + kNoFieldsWidth);
            const int half = (position.right - position.left) / 2;
            m_widths[0] = static_cast<std::uint16_t>(half);
            m_widths[1] = static_cast<std::uint16_t>(half);
            SplitFractions();
        }
        return;
    }
    // Without a device, BuildRows only counts rows and builds their text.
    BuildRows(nullptr);
    if (m_nRowCount == 0) {
        FitEmpty(lineHeight);
        return;
    }
    // As the drawing lays the rows out: the pen inset above the first row
    // and below the last.
    const std::int64_t inset = ScaledPenWidth(pen.widthX);
    const std::int64_t rows = std::int64_t(m_nRowCount) * std::int64_t(m_fRowHeight);
    // The bottom stays and the top moves to fit the rows. Example: 3 rows of 110 with an inset of
    // 2 give a height of 2 + 330 + 2 = 334.
    position.top = ClampToInt(std::int64_t(position.bottom) - inset - rows - inset);
}

DocRect CDrawResultTable::NumberBounds() const
{
    const DocRect n = position.Normalized();
    // The number label's area is the table shrunk by the scaled pen width plus 20 on every side.
    const int margin = ScaledPenWidth(pen.widthX) + 20;
    return DocRect(n.left + margin, n.top + margin, n.right - margin, n.bottom - margin);
}

DocRect CDrawResultTable::LabelArea() const
{
    const CDI_RptDoc* doc = document != nullptr ? document : (view != nullptr ? view->GetDocument() : nullptr);
    // Returns an empty rectangle when numbers are off or no document is reachable.
    if (doc == nullptr || !doc->GetShowNumbers())
        return {};
    // The label stays inside the table (Draw); a table narrower than the
    // label lets it run on to the right of its left edge.
    const DocRect n = position.Normalized();
    const DocRect box = ir_marks::LabelBox(n.left, n.bottom, QStringLiteral("NO.%1").arg(m_nIRNumber), kNumberHeight);
    // The table's rectangle, grown to the label box's top and right where the label reaches past
    // them.
    return DocRect(n.left, std::min(box.top, n.top), std::max(box.right, n.right), n.bottom);
}

void CDrawResultTable::BuildRows(PageDC* dc)
{
    // Every pass starts from no rows, so both modes rebuild the row list and text from scratch.
    m_nRowCount = 0;
    m_strRowText.clear();
    m_rows.clear();
    // Only a drawing pass refreshes the row height; a counting pass uses the stored one.
    const int lineHeight = dc != nullptr ? LineHeight() : 0;
    if (dc != nullptr)
        m_fRowHeight = float(lineHeight + 80);
    // The image is looked up by number through the view. Without either there are no rows, and a
    // drawing pass shrinks the frame to its empty height.
    const CDrawIR* image =
        view != nullptr ? dynamic_cast<const CDrawIR*>(view->FindIRObject(m_nIRNumber)) : nullptr;
    if (image == nullptr) {
        if (dc != nullptr)
            FitEmpty(lineHeight);
        return;
    }
    const DocRect n = position.Normalized();
    const std::int64_t inset = ScaledPenWidth(pen.widthX);
    // The divider lies at the frame's left plus the inset plus the first width. The label text
    // keeps 20 clear of the frame and of the divider, while the value text starts right at the
    // divider.
    const std::int64_t divider = std::int64_t(n.left) + inset + m_widths[0];
    const std::int64_t labelLeft = std::int64_t(n.left) + inset + 20;
    const std::int64_t labelRight = divider - 20;
    // The value column takes what is left of the frame.
    const std::int64_t valueRight = std::int64_t(n.right) - inset;
    const std::int64_t rowHeight = std::int64_t(m_fRowHeight);
    // Rows are laid out from the bottom inside the pen, and each row lowers y by one row height.
    std::int64_t y = std::int64_t(n.bottom) - inset;
    const QFont font = FontOf(m_cf, 0);
    const QFont heavy = FontOf(m_cf, 200);
    const int fontHeight = FontHeight();
    const COLORREF color = m_cf.crTextColor;
    const QString valueHeading = Text(kValueHeading);
    // In m_strRowText, each header cell is followed by headerSep and each ordinary cell by rowSep;
    // ExportToWord passes this text on to fill the cells.
    const QString headerSep = QStringLiteral("/\\\\");
    const QString rowSep = QStringLiteral("\\\\");

    // Draws nothing without a device. Label and value fill the band from y to y - rowHeight, and a
    // rule in the scaled pen, or a zero-width pen when the pen is off, is drawn at y.
    const auto drawRow = [&](const QString& label, const QString& value, const QFont& f) {
        if (dc == nullptr)
            return;
        const std::int64_t lower = y - rowHeight;
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        dc->DrawText(DocRect(ClampToInt(labelLeft), ClampToInt(y), ClampToInt(labelRight), ClampToInt(lower)), label, f,
                     fontHeight, flags, color);
        dc->DrawText(DocRect(ClampToInt(divider), ClampToInt(y), ClampToInt(valueRight), ClampToInt(lower)), value, f,
                     fontHeight, flags, color);
        if (penOn) {
            LogPen line = pen;
            line.widthX = line.widthY = ScaledPenWidth(pen.widthX);
            dc->SelectPen(line);
        } else {
            dc->SelectPen(LogPen{PS_SOLID, 0, 0, 0});
        }
        // The separator runs along the row's upper side.
        dc->Line(QPoint(n.left, ClampToInt(y)), QPoint(n.right, ClampToInt(y)));
    };
    // Set when a group starts, so the next non-empty row is preceded by a header row with the
    // group's name.
    bool headerDue = true;
    const auto addRow = [&](int group, const QString& text) {
        // An empty text adds no row and leaves a pending header pending.
        if (text.isEmpty())
            return;
        QString label, value;
        SplitRow(text, label, value);
        if (headerDue) {
            const QString heading = Text(field_catalogue::kGroupNameBase + group);
            drawRow(heading, valueHeading, heavy);
            m_strRowText += heading + headerSep + valueHeading + headerSep;
            m_rows.push_back({heading, valueHeading, true});
            ++m_nRowCount;
            y -= rowHeight;
            headerDue = false;
        }
        drawRow(label, value, font);
        m_strRowText += label + rowSep + value + rowSep;
        m_rows.push_back({label, value, false});
        ++m_nRowCount;
        y -= rowHeight;
    };

    std::array<std::vector<int>, 4> collected; // spot, line, area, isotherm ids
    int previousGroup = -1;
    for (std::uint32_t raw : m_fieldIds) {
        // Ids above the int range become -1, which, like any id below kFieldBase, yields group -1.
        const int id = raw > std::uint32_t(std::numeric_limits<int>::max()) ? -1 : int(raw);
        const int group = id >= kFieldBase ? (id - kFieldBase) / 100 : -1;
        // Consecutive ids of the same group share one header; each change of group asks for a new
        // one.
        if (group != previousGroup)
            headerDue = true;
        previousGroup = group;
        // Without image data no rows are added, but group tracking still runs.
        if (!image->HasImage())
            continue;
        // Groups 3 to 6 are deferred to the analysis passes below, keeping their ids in order.
        if (group >= 3 && group <= 6) {
            collected[std::size_t(group - 3)].push_back(id);
            continue;
        }
        QString text = kSpec;
        if (group == 0 || group == 1)
            image->GetInfoText(id, text);
        else if (group == 2)
            image->GetParamText(id, text);
        // Group -1 is passed as 0, so such rows take group 0's heading.
        addRow(std::max(group, 0), text);
    }
    const bool diff = m_bDifference != 0;
    const auto analysisPass = [&](int group, auto matches, auto format) {
        // Each pass asks for a header, so every analysis group gets its own heading row when it
        // adds any row.
        headerDue = true;
        const std::vector<int>& ids = collected[std::size_t(group - 3)];
        if (ids.empty())
            return;
        // For each matching analysis in the image's order, one row per chosen id. Example: 2
        // points and 3 point ids give 6 rows under one header.
        for (const IRAnalysisItem& item : image->Analyses()) {
            if (!matches(item.kind))
                continue;
            for (int id : ids) {
                QString text = kSpec;
                format(item.number, id, text);
                addRow(group, text);
            }
        }
    };
    analysisPass(3, [](int k) { return k == kAnalysisPoint; },
                 [&](int number, int id, QString& t) { image->GetPointText(number, id, t, diff); });
    analysisPass(4, [](int k) { return k == kAnalysisLine; },
                 [&](int number, int id, QString& t) { image->GetLineText(number, id, t, diff); });
    // Area fields cover both rectangle and ellipse analyses.
    analysisPass(5, [](int k) { return k == kAnalysisRect || k == kAnalysisEllipse; },
                 [&](int number, int id, QString& t) { image->GetAreaText(number, id, t, diff); });
    headerDue = true;
    // Isotherm indices 0 and 1 are each tried with every chosen isotherm id.
    for (int index = 0; index < 2; ++index) {
        for (int id : collected[3]) {
            QString text = kSpec;
            image->GetIsothermText(index, id, text);
            // An isotherm that is off leaves the text as it came: no row.
            if (text == kSpec)
                text.clear();
            addRow(6, text);
        }
    }
    // A counting pass stops here with the count; FitToRows sizes the frame from it.
    if (dc == nullptr)
        return;
    if (m_nRowCount == 0) {
        FitEmpty(lineHeight);
        return;
    }
    DocRect r = position.Normalized();
    // The frame top lands one inset past the last row.
    r.top = ClampToInt(y - inset);
    position = r;
    // The column rule is drawn at the left plus the first width plus the unscaled pen width, from
    // just inside the top down to the bottom.
    const std::int64_t x = std::int64_t(n.left) + m_widths[0] + pen.widthX;
    dc->Line(QPoint(ClampToInt(x), ClampToInt(std::int64_t(r.top) + 1)), QPoint(ClampToInt(x), r.bottom));
}

// ---- handles

HandleCursor CDrawResultTable::GetHandleCursor(int handle) const
{
    // Handles 9 to 11 are the left edge, the divider and the right edge, which BeginHitTest-style
    // drags in MoveHandleTo move horizontally.
    if (handle >= 9 && handle <= 11)
        return HandleCursor::ColumnEdge;
    return CDrawRect::GetHandleCursor(handle);
}

int CDrawResultTable::HitTest(QPoint point, DrawView* v, bool selected, int flag)
{
    const DocRect n = position.Normalized();
    // An unselected table is hit anywhere inside, with half-open edges, and returns 1.
    int hit = selected ? CDrawObj::HitTest(point, v, true, flag)
                       : (n.left <= point.x() && point.x() < n.right && n.top < point.y() && point.y() <= n.bottom);
    if (hit != 0) {
        activeHandle = hit;
        return hit;
    }
    const std::int64_t x = point.x();
    // Outside the table's height no column handle can be hit.
    if (point.y() < n.top || point.y() > n.bottom)
        return 0;
    const std::int64_t left = std::int64_t(n.left) + pen.widthX;
    const std::int64_t divider = left + m_widths[0];
    // Bands are tested left, divider, right. Example: left 1000, pen 2 and first width 500 put the
    // divider at 1502, so x = 1480 gives handle 10.
    if (x >= left && x <= left + kSideBand)
        hit = 9;
    else if (std::abs(x - divider) <= kDividerBand)
        hit = 10;
    else if (x >= std::int64_t(n.right) - kSideBand && x <= n.right)
        hit = 11;
    if (hit != 0)
        activeHandle = hit;
    return hit;
}

void CDrawResultTable::MoveHandleTo(int handle, QPoint point, int flags, DrawView* v)
{
    DocRect n = position.Normalized();
    const std::int64_t w0 = m_widths[0];
    const std::int64_t w1 = m_widths[1];
    const auto recompute = [this] { SplitFractions(); };
    switch (handle) {
    case 9: {
        const std::int64_t delta = std::int64_t(point.x()) - n.left;
        // Dragging the left edge moves the frame's left and shrinks or grows the first column by
        // the same amount. It applies only while the first column stays wider than kMinColumn.
        if (w0 > delta + kMinColumn) {
            m_widths[0] = static_cast<std::uint16_t>(std::clamp<std::int64_t>(w0 - delta, 0, 65535));
            n.left = ClampToInt(std::int64_t(n.left) + delta);
            position = n;
            recompute();
        }
        InvalidateIn(v);
        return;
    }
    case 11: {
        // The right edge's delta is measured from left + both widths, not from the frame's right.
        // It applies only while the second column stays wider than kMinColumn.
        const std::int64_t delta = std::int64_t(point.x()) - (std::int64_t(n.left) + w0 + w1);
        if (w1 > kMinColumn - delta) {
            m_widths[1] = static_cast<std::uint16_t>(std::clamp<std::int64_t>(w1 + delta, 0, 65535));
            n.right = ClampToInt(std::int64_t(n.right) + delta);
            position = n;
            recompute();
        }
        InvalidateIn(v);
        return;
    }
    case 10: {
        const std::int64_t delta = std::int64_t(point.x()) - (std::int64_t(n.left) + w0);
        // Moving the divider keeps the frame. Both columns must stay wider than kMinColumn, and
        // the fractions shift by delta over the frame width instead of being recomputed.
        if (w0 > kMinColumn - delta && w1 > delta + kMinColumn) {
            m_widths[0] = static_cast<std::uint16_t>(w0 + delta);
            m_widths[1] = static_cast<std::uint16_t>(w1 - delta);
            const double width = double(std::int64_t(n.right) - n.left);
            if (width > 0) {
                m_fractions[0] += float(double(delta) / width);
                m_fractions[1] -= float(double(delta) / width);
            }
        }
        InvalidateIn(v);
        return;
    }
    case 2:
    case 6:
        // Dragging a vertical handle is ignored.
        return; // the height follows the rows
    case 1:
    case 7:
    case 8:
        // Left-side handles may not leave less than kMinColumn between the point and the right
        // edge.
        if (std::int64_t(n.right) - point.x() < kMinColumn)
            return;
        break;
    case 3:
    case 4:
    case 5:
        // Right-side handles may not leave less than kMinColumn between the left edge and the
        // point.
        if (std::int64_t(point.x()) - n.left < kMinColumn)
            return;
        break;
    default:
        return;
    }
    CDrawObj::MoveHandleTo(handle, point, flags, v);
    const DocRect after = position.Normalized();
    const std::int64_t width = std::int64_t(after.right) - after.left;
    // After the base resize, the new width is split by the stored fraction. Example: width 1200 at
    // 0.4 gives 480 and 720.
    m_widths[0] = static_cast<std::uint16_t>(std::clamp<std::int64_t>(std::int64_t(double(width) * m_fractions[0]), 0, 65535));
    m_widths[1] = static_cast<std::uint16_t>(std::clamp<std::int64_t>(width - m_widths[0], 0, 65535));
}

// ---- editing

void CDrawResultTable::OnEditProperties()
{
    DocumentEnvironment& env = Environment();
    PropertySheet sheet(env, env.LoadString(kObjectPropertiesTitle));
    auto& page = *new CFieldProp(env);
    page.m_nMode = CFieldProp::kSeveralFields;
    for (std::uint32_t id : m_fieldIds)
        page.FieldIdList.append(id);
    page.m_nImageNumber = m_nIRNumber;
    page.m_bDifference = m_bDifference;
    sheet.AddPage(&page);
    // A cancelled dialog changes nothing and saves no snapshot.
    if (sheet.DoModal() != PropertySheet::kIdOk)
        return;
    // SaveRedoSnapshot runs before any field changes and SaveUndoSnapshot after the refit and
    // repaint.
    SaveRedoSnapshot();
    // The old frame and the new one, fitted to the new rows before the
    // repaint: the table grows or shrinks with its fields.
    Invalidate();
    m_nIRNumber = page.m_nImageNumber;
    m_bDifference = page.m_bDifference;
    m_fieldIds.assign(page.FieldIdList.begin(), page.FieldIdList.end());
    FitToRows();
    Invalidate();
    SaveUndoSnapshot();
}

void CDrawResultTable::BeginEdit(DrawView* v, int mode)
{
    // Mode 1 leaves m_bFormatChanged at 0, so EndEdit does not read the format back.
    m_bFormatChanged = mode != 1 ? 1 : 0;
    m_pEditor = v != nullptr ? dynamic_cast<CTextEditView*>(v->GetTextEditor()) : nullptr;
    if (m_pEditor == nullptr)
        return;
    m_pEditor->Hide();
    // The editor holds a single space that takes the table's font, and its modified flag is
    // cleared.
    m_pEditor->Document()->setPlainText(QStringLiteral(" "));
    QTextCursor c = m_pEditor->Cursor();
    c.select(QTextCursor::Document);
    c.mergeCharFormat(EditorFormatOf(m_cf));
    m_pEditor->SetCursor(c);
    m_pEditor->SetModify(false);
}

void CDrawResultTable::EndEdit(DrawView* v)
{
    // If BeginEdit found no editor, EndEdit tries the view's editor.
    if (m_pEditor == nullptr)
        m_pEditor = v != nullptr ? dynamic_cast<CTextEditView*>(v->GetTextEditor()) : nullptr;
    if (m_pEditor != nullptr) {
        m_pEditor->Hide();
        if (m_bFormatChanged) {
            QTextCursor c = m_pEditor->Cursor();
            c.select(QTextCursor::Document);
            const platform::CHARFORMAT now = rich_text::ToCharFormat(c.charFormat());
            // Only a changed format replaces the held one (which keeps its
            // bytes otherwise).
            if (now != rich_text::ToCharFormat(EditorFormatOf(m_cf)))
                m_cf = now;
        }
    }
    // The editor pointer is cleared on every path.
    m_pEditor = nullptr;
    if (v != nullptr)
        v->InvalObj(this);
}

int CDrawResultTable::DoCommand(unsigned id, const QString& key, int value)
{
    if (id == kFormatCommand) {
        if (m_pEditor == nullptr)
            return 0;
        // Keys "4", "5" and "6" only align the editor left. Any other format key copies the
        // editor's whole-document format into m_cf, with cbSize set to the record size. The base
        // DoCommand runs in every case.
        if (key == QLatin1String("4") || key == QLatin1String("5") || key == QLatin1String("6")) {
            m_pEditor->OnCommand(CTextEditView::kAlignLeft);
        } else {
            QTextCursor c = m_pEditor->Cursor();
            c.select(QTextCursor::Document);
            m_cf = rich_text::ToCharFormat(c.charFormat());
            m_cf.cbSize = platform::CHARFORMAT::kSize;
            InvalidateIn(view);
        }
    }
    return CDrawObj::DoCommand(id, key, value);
}

int CDrawResultTable::GetPopupMenuIndex() const
{
    // With at most one object selected the table offers menu 9; otherwise, or with no view, it
    // offers 0.
    return view != nullptr && view->GetSelection().size() <= 1 ? 9 : 0;
}

// ---- export

void CDrawResultTable::ExportToWord(CWordExport& exporter)
{
    // The exported table gets a border only when the pen is on and its colour is not white.
    const bool border = penOn != 0 && pen.color != 0xFFFFFF;
    // The rows as the table shows them now, laid out here as a draw lays
    // them out (rows, row height, frame): a table read from a file holds
    // none until its page is drawn, and the export does not draw the pages.
    const bool neverLaidOut = m_fRowHeight == kDefaultRowHeight && m_nRowCount < 2;
    FitToRows();
    BuildRows(nullptr);
    if (neverLaidOut && m_fieldIds.empty())
        m_fRowHeight = kEmptyExportRowHeight;
    const DocRect n = position.Normalized();
    const int table = exporter.ExportResultTable(m_nRowCount, float(n.left), float(n.bottom), float(n.Width()),
                                                 float(n.Height()), float(m_widths[0]), float(m_widths[1]),
                                                 m_fRowHeight, border, pen.color, pen.widthX);
    CWordExport::CellFormat format;
    format.faceName = m_cf.FaceName();
    // The height the rows are drawn in (page units) in twentieths of a point.
    format.heightTwips = int(std::lround(FontHeight() * 1440.0 / 1008.0));
    format.bold = (m_cf.dwEffects & platform::CFE_BOLD) != 0;
    format.italic = (m_cf.dwEffects & platform::CFE_ITALIC) != 0;
    format.underline = (m_cf.dwEffects & platform::CFE_UNDERLINE) != 0;
    format.fill = brushOn != 0;
    format.fillColor = brush.color;
    exporter.FillResultTableCells(table, m_nRowCount, format, QString(m_strRowText));
    CDI_RptDoc* doc = document != nullptr ? document : (view != nullptr ? view->GetDocument() : nullptr);
    if (doc != nullptr && doc->GetShowNumbers()) {
        // Right-aligned at the upper right corner inside the table, as drawn.
        const DocRect inside = NumberBounds();
        // The label band is kNumberHeight × 3 / 2 = 192 high, ending at the inside bottom edge.
        ExportLabel(exporter, DocRect(inside.left, inside.bottom - kNumberHeight * 3 / 2, inside.right, inside.bottom),
                    QStringLiteral("NO.%1").arg(m_nIRNumber), QStringLiteral("Arial"), kNumberHeight, 2);
    }
}
