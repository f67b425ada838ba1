// CDraw3DMap: construction, record, link to an image, drawing, handles and
// the properties command.
#include "irimage/draw_3d_map.h"

#include "document/record_values.h"
#include "irimage/draw_ir.h"
#include "irimage/ir_marks.h"
#include "irimage/map_prop_dlg.h"
#include "irimage/map_view_factory.h"

#include "document/draw_rect.h"
#include "document/draw_tool.h"
#include "document/draw_view.h"
#include "document/page_dc.h"
#include "document/rpt_doc.h"
#include "document/word_export.h"

#include "platform/archive_reader.h"
#include "platform/archive_writer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Writes v as four bytes, least significant first, so the record's block has one layout on any
// host: 0x00FFFFFF becomes FF FF FF 00.
void PutU32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

// Reads back the four bytes PutU32 wrote, lowest first.
std::uint32_t GetU32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Copies the float's bit pattern through memcpy, so zoom and rotations are stored bit for bit,
// non-finite values included; the reader is the one that checks them.
std::uint32_t FloatBits(float f)
{
    std::uint32_t u = 0;
    std::memcpy(&u, &f, 4);
    return u;
}

float BitsFloat(std::uint32_t u)
{
    float f = 0;
    std::memcpy(&f, &u, 4);
    return f;
}

} // namespace

// Ties the archive name, the archive creator, the base class and the undo creator together for the
// record and undo machinery.
const DrawClass CDraw3DMap::kClass{
    {"CDraw3DMap", 0, &platform::createArchiveObject<CDraw3DMap>}, &CDrawObj::kClass,
    &CreateDrawObjForUndo<CDraw3DMap>};

CDraw3DMap::CDraw3DMap() = default;

CDraw3DMap::CDraw3DMap(DrawView* view, const DocRect& rect) : CDrawObj(view, rect) {}

CDraw3DMap::~CDraw3DMap() = default;

// A repeated call finds the class already registered and does not add it twice; the 3D map tool
// then makes a map at the dragged rectangle.
void CDraw3DMap::Register(DrawClassRegistry& registry)
{
    if (registry.Find(kClass.Name()) == nullptr)
        registry.Add(kClass);
    SetToolObjectFactory(kShape3DMap, [](DrawView& view, const DocRect& rect) -> std::unique_ptr<CDrawObj> {
        return std::make_unique<CDraw3DMap>(&view, rect);
    });
}

// ---- record

void CDraw3DMap::Serialize(platform::ArchiveWriter& ar) const
{
    // The reader expects exactly this order: base object, snapshot picture, the fixed block, then
    // the snapshot flag and the data width and height.
    CDrawObj::Serialize(ar);
    m_snapshot.Serialize(ar);
    // Block layout: byte 0 linked, byte 1 area selected, bytes 4, 8 and 12 the image number, area
    // number and background, bytes 16 to 27 zoom and the X and Y rotations, bytes 28 to 31 the
    // changed flag; bytes 2, 3 and any past 31 stay zero.
    std::uint8_t block[kRecordBlockSize] = {};
    block[0] = m_bLinked;
    block[1] = m_bAreaSelected;
    PutU32(block + 4, std::uint32_t(m_nIRNumber));
    PutU32(block + 8, std::uint32_t(m_nAreaNumber));
    PutU32(block + 12, m_clrBack);
    PutU32(block + 16, FloatBits(m_fZoom));
    PutU32(block + 20, FloatBits(m_fRotX));
    PutU32(block + 24, FloatBits(m_fRotY));
    PutU32(block + 28, std::uint32_t(m_bChanged));
    ar.writeBytes(QByteArrayView(reinterpret_cast<const char*>(block), sizeof block));
    ar.writeU8(m_bHasSnapshot);
    ar.writeI32(m_nDataWidth);
    ar.writeI32(m_nDataHeight);
}

void CDraw3DMap::Serialize(platform::ArchiveReader& ar)
{
    // Mirrors the writer's order field for field; any change to one side must be made to the
    // other.
    CDrawObj::Serialize(ar);
    // A record without a picture leaves none behind (undo reads records
    // into live objects).
    m_snapshot.Free();
    m_snapshot.Serialize(ar);
    std::uint8_t block[kRecordBlockSize];
    ar.readBytes(block, sizeof block);
    m_bLinked = block[0];
    m_bAreaSelected = block[1];
    m_nIRNumber = std::int32_t(GetU32(block + 4));
    m_nAreaNumber = std::int32_t(GetU32(block + 8));
    m_clrBack = GetU32(block + 12);
    m_fZoom = BitsFloat(GetU32(block + 16));
    m_fRotX = BitsFloat(GetU32(block + 20));
    m_fRotY = BitsFloat(GetU32(block + 24));
    m_bChanged = std::int32_t(GetU32(block + 28));
    // The offset where the block began, so a rejected value is reported at its block rather than
    // at the reader's current position.
    const std::size_t blockAt = ar.position() - sizeof block;
    // Require receives whether zoom and both rotations are finite, so a record carrying NaN or
    // infinity there does not pass as valid.
    record_values::Require(ar, std::isfinite(m_fZoom) && std::isfinite(m_fRotX) && std::isfinite(m_fRotY), blockAt);
    // Any nonzero byte becomes 1, so the flag only ever holds 0 or 1.
    m_bHasSnapshot = ar.readU8() != 0 ? 1 : 0;
    m_nDataWidth = ar.readI32();
    m_nDataHeight = ar.readI32();
}

void CDraw3DMap::Dump(QJsonObject& out) const
{
    CDrawObj::Dump(out);
    out[QStringLiteral("linked")] = m_bLinked;
    out[QStringLiteral("areaSelected")] = m_bAreaSelected;
    out[QStringLiteral("irNumber")] = m_nIRNumber;
    out[QStringLiteral("areaNumber")] = m_nAreaNumber;
    // Widened to qint64 so a colour above the int range keeps its unsigned value in the JSON.
    out[QStringLiteral("background")] = qint64(m_clrBack);
    out[QStringLiteral("zoom")] = double(m_fZoom);
    out[QStringLiteral("rotationX")] = double(m_fRotX);
    out[QStringLiteral("rotationY")] = double(m_fRotY);
    out[QStringLiteral("changed")] = m_bChanged;
    out[QStringLiteral("hasSnapshot")] = m_bHasSnapshot;
    out[QStringLiteral("snapshotSize")] = QJsonArray{m_snapshot.GetWidth(), m_snapshot.GetHeight()};
    out[QStringLiteral("dataSize")] = QJsonArray{m_nDataWidth, m_nDataHeight};
}

// ---- link

DrawView* CDraw3DMap::ActiveView() const
{
    // The map's own view if it has one, otherwise the document's view; null when there is neither.
    if (view != nullptr)
        return view;
    return document != nullptr ? document->GetView() : nullptr;
}

// Any CDrawIR carrying the number, whether or not it holds an image; FindImage adds the HasImage
// requirement.
CDrawIR* CDraw3DMap::FindImageObject(int number) const
{
    DrawView* v = ActiveView();
    return v != nullptr ? dynamic_cast<CDrawIR*>(v->FindIRObject(number)) : nullptr;
}

CDrawIR* CDraw3DMap::FindImage(int number) const
{
    CDrawIR* image = FindImageObject(number);
    return image != nullptr && image->HasImage() ? image : nullptr;
}

// The first rectangle analysis with the number; points, lines and ellipses with the same number
// are skipped.
const IRAnalysisItem* CDraw3DMap::FindRectangle(const CDrawIR& image, int number)
{
    for (std::size_t i = 0; i < image.Analyses().GetSize(); ++i) {
        const IRAnalysisItem& item = image.Analyses()[i];
        if (item.kind == kAnalysisRect && item.number == number)
            return &item;
    }
    return nullptr;
}

// Fails without touching any state when no loaded image has the number; otherwise Unlink clears
// the area and every setting first, so linking again, even to the same image, starts from the
// defaults.
bool CDraw3DMap::LinkToIR(int number)
{
    CDrawIR* image = FindImage(number);
    if (image == nullptr)
        return false;
    Unlink();
    image->AddDependent(this);
    m_nIRNumber = number;
    m_bLinked = 1;
    return true;
}

// Only a linked map can take an area, and only a rectangle that exists in its image; ResetArea
// runs first, so the new area starts with default zoom, rotation and colour and without a
// snapshot.
bool CDraw3DMap::SelectArea(int number)
{
    if (m_bLinked == 0)
        return false;
    const CDrawIR* image = FindImage(m_nIRNumber);
    if (image == nullptr || FindRectangle(*image, number) == nullptr)
        return false;
    ResetArea();
    m_nAreaNumber = number;
    m_bAreaSelected = 1;
    return true;
}

// The defaults a new link or area begins with: white background, zoom 1, no rotation, no snapshot,
// not changed.
void CDraw3DMap::ResetArea()
{
    m_bHasSnapshot = 0;
    m_bAreaSelected = 0;
    m_nAreaNumber = -1;
    m_clrBack = 0xFFFFFF;
    m_fZoom = 1.0f;
    m_fRotX = 0;
    m_fRotY = 0;
    m_bChanged = 0;
}

void CDraw3DMap::Unlink()
{
    ResetArea();
    // Leaves every image it is registered with (the number's image and any
    // other it was bound to before a renumbering).
    const std::vector<CDrawIR*> images = Images();
    for (CDrawIR* image : images)
        image->RemoveDependent(this);
    m_bLinked = 0;
    m_nIRNumber = -1;
    m_bHasSnapshot = 0;
}

// Keeps the link only while its image is loaded and, when an area is chosen, while that rectangle
// still exists with a non-empty box; otherwise the map is unlinked and loses its snapshot and
// settings.
void CDraw3DMap::ValidateLink()
{
    if (m_bLinked == 0)
        return;
    CDrawIR* image = FindImage(m_nIRNumber);
    bool keep = image != nullptr;
    if (keep && m_bAreaSelected != 0) {
        const IRAnalysisItem* rect = FindRectangle(*image, m_nAreaNumber);
        keep = rect != nullptr && !AreaRect(rect->shape).IsEmpty();
    }
    if (!keep) {
        Unlink();
        return;
    }
    // A map read from a report registers with its image here.
    image->AddDependent(this);
}

// Only repaints: the stored snapshot is drawn again, and the map's data is not read from the image
// anew here.
void CDraw3DMap::OnIRImageChanged(CDrawIR& image)
{
    (void)image;
    Invalidate();
}

bool CDraw3DMap::IsBoundToImage(int number) const
{
    return m_bLinked != 0 && m_nIRNumber == number;
}

// ---- drawing

double CDraw3DMap::SnapshotAspect() const
{
    const int h = m_snapshot.GetHeight();
    return double(m_snapshot.GetWidth()) / double(h == 0 ? 1 : h);
}

void CDraw3DMap::Draw(PageDC& dc)
{
    DrawMap(dc, true);
}

// number says whether the label may be drawn, frame whether the outline keeps its pen.
void CDraw3DMap::DrawMap(PageDC& dc, bool number, bool frame)
{
    ValidateLink();

    LogPen scaled = pen;
    scaled.widthX = ScaledPenWidth(pen.widthX);
    scaled.widthY = ScaledPenWidth(pen.widthY);

    // Enforces kMinSize on each side and writes the result back, so drawing can change the stored
    // position; the second height check catches the case where clamping at the int limit kept the
    // first one short.
    DocRect r = position.Normalized();
    if (r.Height() < kMinSize)
        r.top = ClampToInt(std::int64_t(r.bottom) - kMinSize);
    if (r.Width() < kMinSize)
        r.right = ClampToInt(std::int64_t(r.left) + kMinSize);
    if (r.Height() < kMinSize)
        r.bottom = ClampToInt(std::int64_t(r.top) + kMinSize);
    position = r;

    // With frame false only the fill is drawn, through the null pen.
    if (SelectPenAndBrush(dc, scaled)) {
        if (!frame)
            dc.SelectNullPen();
        dc.Rectangle(position);
    }

    // The picture is inset by the pen width only when the pen is on; negative widths count as 0.
    const int mx = penOn != 0 ? std::max(scaled.widthX, 0) : 0;
    const int my = penOn != 0 ? std::max(scaled.widthY, 0) : 0;
    const DocRect inner(ClampToInt(std::int64_t(r.left) + mx), ClampToInt(std::int64_t(r.top) + my),
                        ClampToInt(std::int64_t(r.right) - mx), ClampToInt(std::int64_t(r.bottom) - my));

    // Without a snapshot only the centred "3D Map" text appears, and no number label is drawn.
    const bool withSnapshot = m_bHasSnapshot != 0 && !m_snapshot.IsEmpty();
    if (withSnapshot) {
        dc.DrawImage(inner, m_snapshot.ToImage());
        if (number && ShowsNumber())
            ir_marks::DrawLabel(dc, r.right, r.bottom, NumberText(), 0, kNumberHeight);
    } else {
        dc.DrawText(inner, QStringLiteral("3D Map"), QFont(QStringLiteral("Arial")), kNumberHeight,
                    Qt::AlignCenter | Qt::TextDontClip, 0);
    }
}

// False without a document, and false when there is no snapshot to label.
bool CDraw3DMap::ShowsNumber() const
{
    return m_bHasSnapshot != 0 && !m_snapshot.IsEmpty() && document != nullptr && document->GetShowNumbers();
}

// Uses the same corner of the normalized frame as DrawMap, so the hit area matches the drawn
// label.
DocRect CDraw3DMap::LabelArea() const
{
    if (!ShowsNumber())
        return {};
    const DocRect r = position.Normalized();
    return ir_marks::LabelBox(r.right, r.bottom, NumberText(), kNumberHeight);
}

// Image 3 gives "NO.3".
QString CDraw3DMap::NumberText() const { return QStringLiteral("NO.%1").arg(m_nIRNumber); }

bool CDraw3DMap::Intersects(const DocRect& rect)
{
    return IntersectsFrame(position, rect);
}

// With a snapshot, handles 1 to 8 (corners 1, 3, 5, 7; sides 2, 4, 6, 8) keep the snapshot's
// shape; without one, or for other handles, the base class moves them freely.
void CDraw3DMap::MoveHandleTo(int handle, QPoint point, int flags, DrawView* v)
{
    if (m_bHasSnapshot == 0 || m_snapshot.IsEmpty() || handle < 1 || handle > 8) {
        CDrawObj::MoveHandleTo(handle, point, flags, v);
        return;
    }
    const double a = SnapshotAspect();
    if (a <= 0) {
        CDrawObj::MoveHandleTo(handle, point, flags, v);
        return;
    }
    DocRect r = position;
    switch (handle) {
    case 1: r.left = point.x(); r.top = point.y(); break;
    case 2: r.top = point.y(); break;
    case 3: r.right = point.x(); r.top = point.y(); break;
    case 4: r.right = point.x(); break;
    case 5: r.right = point.x(); r.bottom = point.y(); break;
    case 6: r.bottom = point.y(); break;
    case 7: r.left = point.x(); r.bottom = point.y(); break;
    default: r.left = point.x(); break;
    }
    // A drag leaving either side under kMinHandleSide is ignored and the position stays as it was.
    const auto tooSmall = [](const DocRect& q) {
        return std::llabs(q.Width()) < kMinHandleSide || std::llabs(q.Height()) < kMinHandleSide;
    };
    if (tooSmall(r))
        return;
    const std::int64_t w = r.Width();
    const std::int64_t h = r.Height();
    const auto sign = [](std::int64_t v) { return v < 0 ? -1 : 1; };
    // The side that follows the other, from the fixed edge's side.
    const auto heightFromWidth = [&] { return sign(h) * std::int64_t(double(std::llabs(w)) / a); };
    const auto widthFromHeight = [&] { return sign(w) * std::int64_t(double(std::llabs(h)) * a); };
    const bool movesTop = handle == 1 || handle == 2 || handle == 3;
    const bool movesLeft = handle == 1 || handle == 7 || handle == 8;
    switch (handle) {
    case 1:
    case 3:
    case 5:
    case 7:
        // Whichever side is relatively longer leads: with aspect 1.5 and a 600 by 300 drag, 2
        // exceeds 1.5, so the height becomes 400, set at the top for handles 1 and 3 and at the
        // bottom for 5 and 7.
        if (double(std::llabs(w)) / double(std::llabs(h)) > a) {
            if (movesTop)
                r.top = ClampToInt(r.bottom - heightFromWidth());
            else
                r.bottom = ClampToInt(r.top + heightFromWidth());
        } else {
            if (movesLeft)
                r.left = ClampToInt(r.right - widthFromHeight());
            else
                r.right = ClampToInt(r.left + widthFromHeight());
        }
        break;
    // The top and bottom handles set the height; the width follows from the left edge.
    case 2:
    case 6:
        r.right = ClampToInt(r.left + widthFromHeight());
        break;
    // The left and right handles set the width; the height follows by moving the top.
    default: // 4 and 8
        r.top = ClampToInt(r.bottom - heightFromWidth());
        break;
    }
    // Checked again, since a side derived through a small aspect can fall under the minimum.
    if (tooSmall(r))
        return;
    activeHandle = handle;
    MoveTo(r, flags, v);
}

// Menu 8 for a single selection or when there is no view, menu 0 when two or more objects are
// selected.
int CDraw3DMap::GetPopupMenuIndex() const
{
    DrawView* v = ActiveView();
    return v == nullptr || v->GetSelection().size() < 2 ? 8 : 0;
}

// ---- properties

void CDraw3DMap::FitToSnapshot()
{
    DocRect r = position.Normalized();
    const std::int64_t w = r.Width();
    const std::int64_t h = r.Height();
    const double a = SnapshotAspect();
    // A frame narrower than the snapshot widens: a 1000 by 1000 frame with aspect 1.333 gets right
    // = left + 1333; a wider one changes its height instead: 2000 by 1000 gets top = bottom -
    // 1500. A zero height takes the second branch.
    if (h != 0 && a > 0 && double(w) / double(h) <= a)
        r.right = ClampToInt(r.left + std::int64_t(double(h) * a));
    else if (a > 0)
        r.top = ClampToInt(r.bottom - std::int64_t(double(w) / a));
    if (document != nullptr && a > 0) {
        // The frame grew to the right or downwards: where that would take it
        // (or its number, beside its upper right corner) off the page, it
        // takes the snapshot's shape within the page instead.
        const DocRect page = document->PageArea().Normalized();
        const std::int64_t label = ShowsNumber() ? ir_marks::LabelBox(0, 0, NumberText(), kNumberHeight).Width() : 0;
        // The right limit leaves room for the number label, but never falls to or left of the
        // frame's left edge.
        const std::int64_t right = std::max<std::int64_t>(std::int64_t(page.right) - label, r.left + 1);
        if (r.right > right) {
            r.right = ClampToInt(right);
            r.top = ClampToInt(r.bottom - std::int64_t(double(r.Width()) / a));
        }
        if (r.top < page.top && r.bottom > page.top) {
            r.top = page.top;
            r.right = ClampToInt(r.left + std::int64_t(double(r.Height()) * a));
        }
    }
    position = r;
}

// The module is loaded before anything changes, so a missing module leaves the map untouched; the
// dialog writes its settings straight into this object.
void CDraw3DMap::OnEditProperties()
{
    DocumentEnvironment* env = document != nullptr ? &document->Environment() : nullptr;
    // The preview renders through a module loaded now: without it the
    // dialog does not open, and the user is told why.
    QString why;
    if (MapViewFactory(&why) == nullptr) {
        (env != nullptr ? *env : DefaultDocumentEnvironment()).MessageBox(why, DocumentEnvironment::kIconExclamation, 0);
        return;
    }
    C3DMapPropDlg dialog;
    ValidateLink();
    // SaveRedoSnapshot runs before the dialog and SaveUndoSnapshot only after it is accepted, so a
    // cancelled dialog records neither change nor undo step.
    SaveRedoSnapshot();
    dialog.SetMapObject(this);
    // Through the document's environment when there is a document, otherwise as a plain modal
    // dialog.
    const bool accepted = env != nullptr ? env->RunDialog(dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted)
        return;
    // An accepted dialog that left a snapshot reshapes the frame to it.
    if (m_bHasSnapshot != 0 && !m_snapshot.IsEmpty())
        FitToSnapshot();
    Invalidate();
    SaveUndoSnapshot();
}

// The settings command opens the properties and reports 1; every other command goes to the base
// class.
int CDraw3DMap::DoCommand(unsigned id, const QString& text, int value)
{
    if (id == kCmdSettings) {
        OnEditProperties();
        return 1;
    }
    return CDrawObj::DoCommand(id, text, value);
}

// ---- export

QImage CDraw3DMap::RenderExportImage()
{
    DrawView* v = ActiveView();
    if (v == nullptr)
        return {};
    const DocRect client = v->DocToClient(position);
    // One pixel larger than the frame in client pixels on each side, capped at 16384, so a huge
    // zoom cannot ask for an unbounded image.
    const int w = int(std::min<std::int64_t>(client.Width() + 1, 16384));
    const int h = int(std::min<std::int64_t>(client.Height() + 1, 16384));
    if (w <= 0 || h <= 0)
        return {};
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PageMapping mapping = PageMapping::ForZoom(v->m_fZoom, v->m_dpi);
    const DocRect r = position.Normalized();
    // The frame's left-bottom corner is mapped to pixel (0, 0) at the view's zoom and resolution.
    mapping.windowOrigin = QPoint(r.left, r.bottom);
    mapping.viewportOrigin = QPointF(0, 0);
    PageDC dc(painter, mapping);
    // No label in the picture, since the label is exported on its own; the outline is left out
    // when the frame is exported as a shape.
    DrawMap(dc, false, !ExportsFrameAsShape(penOn, pen));
    return image;
}

void CDraw3DMap::ExportToWord(CWordExport& exporter)
{
    ValidateLink();
    const QImage picture = RenderExportImage();
    if (picture.isNull())
        return;
    // The picture's extra pixel in page units.
    DrawView* v = ActiveView();
    // A non-null picture means RenderExportImage found a view, so v is non-null here; one pixel is
    // converted to page units to size the image with its extra pixel.
    const double pixel = 1.0 / PageMapping::ForZoom(v->m_fZoom, v->m_dpi).Scale();
    const DocRect r = position.Normalized();
    exporter.ExportImage(float(r.left), float(r.bottom), float(r.Width() + pixel), float(r.Height() + pixel), picture,
                         false);
    // The page draws the frame as an outline, its rule inside the map.
    ExportFrame(exporter, r, penOn, pen, true);
    // The label goes out as its own item at the same box the page draws it in.
    if (ShowsNumber())
        ExportLabel(exporter, ir_marks::LabelBox(r.right, r.bottom, NumberText(), kNumberHeight), NumberText(),
                    QStringLiteral("Arial"), kNumberHeight, 0);
}
