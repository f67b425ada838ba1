/*
 * Draws two framed picture objects on a page and exports them to Word: a photo that holds its own
 * picture, and a logo that shows the document's logo. Both select their pen and brush, normalise
 * and enlarge their rectangle, draw the frame and then the picture through a ScaledPicture. That
 * ScaledPicture keeps one scaled copy and rebuilds it only when the target size or the picture's
 * bytes change. For export, RenderExportPicture draws the same frame and content into a fresh
 * QImage on white. The photo keeps its picture's width-to-height ratio when resized, and takes new
 * pictures from a file chooser or from an image object chosen by number; each change is taken
 * between a redo and an undo snapshot.
 */
#include "document/draw_photo.h"

#include "document/document_dialogs.h"
#include "document/draw_rect.h"
#include "document/draw_view.h"
#include "document/page_dc.h"
#include "document/record_values.h"
#include "document/rpt_doc.h"
#include "document/word_export.h"

#include "platform/archive_reader.h"
#include "platform/archive_writer.h"
#include "platform/dialog_folder.h"
#include "platform/picture_refusal.h"

#include <QFile>
#include <QJsonArray>

#include <cmath>

// Both class records name CDrawObj's record as their parent.
const DrawClass CDrawPhoto::kClass{
    {"CDrawPhoto", 0, &platform::createArchiveObject<CDrawPhoto>}, &CDrawObj::kClass, &CreateDrawObjForUndo<CDrawPhoto>};
const DrawClass CDrawLogo::kClass{
    {"CDrawLogo", 0, &platform::createArchiveObject<CDrawLogo>}, &CDrawObj::kClass, &CreateDrawObjForUndo<CDrawLogo>};

// Filter text in the form description|patterns, ended by ||.
const char* const CDrawPhoto::kPictureFilter =
    "(*.bmp;*.gif;*.jpg;*.pcx;*.tga;*.tif)|*.bmp;*.gif;*.jpg;*.pcx;*.tga;*.tif||";

namespace {

// "NO.%d" is drawn with the 96-point font that a font made without a
// reference device gives: 128 logical units high.
constexpr int kNumberHeight = 128;
// The placeholder words: the screen's system font at 100 % (16 pixels).
constexpr int kPlaceholderHeight = 168;
// Scaled copies and export pictures are kept below this many pixels.
constexpr std::int64_t kMaxScaledPixels = std::int64_t(1) << 25;

// Normalises r (top the smaller y) and enlarges it to at least min units in
// each direction: the edge at the smaller y and the right edge move.
DocRect NormalizedAtLeast(const DocRect& r, int min)
{
    DocRect n = r.Normalized();
    // Example with min 100: a normalised rectangle (0, 0, 40, 300) keeps its height and gets right
    // = 100.
    if (n.Height() < min)
        n.top = ClampToInt(std::int64_t(n.bottom) - min);
    if (n.Width() < min)
        n.right = ClampToInt(std::int64_t(n.left) + min);
    return n;
}

// The normalised rectangle shrunk on each side by w.
DocRect Deflated(const DocRect& n, int w)
{
    // Sums go through 64 bits and are clamped; a negative w grows the rectangle instead, as the
    // logo export uses.
    return {ClampToInt(std::int64_t(n.left) + w), ClampToInt(std::int64_t(n.top) + w),
            ClampToInt(std::int64_t(n.right) - w), ClampToInt(std::int64_t(n.bottom) - w)};
}

LogPen ScaledPen(const LogPen& pen)
{
    LogPen scaled = pen;
    scaled.widthX = ScaledPenWidth(pen.widthX);
    scaled.widthY = ScaledPenWidth(pen.widthY);
    return scaled;
}

// A placeholder word centred horizontally in the lower half of box
// (normalised): from its vertical middle to its edge at the smaller y.
void DrawPlaceholder(PageDC& dc, const DocRect& box, const QString& word, int vertical)
{
    const DocRect lower(box.left, box.CenterY(), box.right, box.top);
    dc.DrawText(lower, word, QFont(QStringLiteral("Arial")), kPlaceholderHeight, Qt::AlignHCenter | vertical, 0);
}

// The export picture of an object: the frame over its normalised rectangle
// at the origin, then what content draws into the inner box, on white.
template <class Content>
QImage RenderExportPicture(const CDrawObj& obj, const Content& content)
{
    // The pixel size is the normalised rectangle times the device scale of the view's zoom, or of
    // zoom 1.0 without a view, and at least 1×1. Above kMaxScaledPixels, that is more than
    // 8192×4096 pixels, a null image is returned and the export skips the object.
    const double zoom = obj.GetView() != nullptr ? obj.GetView()->m_fZoom : 1.0;
    const PageMapping mapping = PageMapping::ForZoom(zoom);
    const DocRect n = obj.position.Normalized();
    const int width = std::max(1, TruncToInt(std::round(double(n.Width()) * mapping.Scale())));
    const int height = std::max(1, TruncToInt(std::round(double(n.Height()) * mapping.Scale())));
    if (std::int64_t(width) * height > kMaxScaledPixels)
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PageDC dc(painter, mapping);
    // The frame is the rectangle moved to the origin, from y = -height to 0. As in
    // SelectPenAndBrush, the stored pen and brush decide whether it is drawn. The content is drawn
    // either way, inside the frame shrunk by the scaled pen width.
    const DocRect frame(0, ClampToInt(-n.Height()), ClampToInt(n.Width()), 0);
    const LogPen pen = ScaledPen(obj.GetLogPen());
    if (PageDC::CanCreatePen(obj.GetLogPen()) && PageDC::CanCreateBrush(obj.GetLogBrush())) {
        if (obj.brushOn)
            dc.SelectBrush(obj.GetLogBrush());
        else
            dc.SelectNullBrush();
        if (obj.penOn)
            dc.SelectPen(pen);
        else
            dc.SelectNullPen();
        dc.Rectangle(frame);
    }
    content(dc, Deflated(frame, pen.widthX));
    painter.end();
    return image;
}

} // namespace

// ---- ScaledPicture

void ScaledPicture::Draw(PageDC& dc, const DocRect& box, const platform::CDibImage& picture)
{
    // The target is the box in device units, rounded and at least one pixel each way; on screen
    // the cached copy has exactly that pixel size.
    const QRectF target = dc.LPtoDP(box);
    QSize size(std::max(1, TruncToInt(std::round(target.width()))),
               std::max(1, TruncToInt(std::round(target.height()))));
    // Without picture bytes nothing is drawn.
    const QByteArray& bytes = picture.GetHandle();
    if (bytes.isEmpty())
        return;
    if (dc.IsPrinting()) {
        // Paper shows no more than kPrintDpi of a photo: beyond that the
        // printer's dots add bytes, not detail. A photo with fewer pixels
        // goes as it is; the printer scales it.
        const double useful = kPrintDpi / 1008.0 / dc.Mapping().Scale();
        if (useful < 1.0)
            size = QSize(std::max(1, TruncToInt(std::round(target.width() * useful))),
                         std::max(1, TruncToInt(std::round(target.height() * useful))));
        const QSize own(picture.GetWidth(), std::abs(picture.GetHeight()));
        if (own.width() <= size.width() && own.height() <= size.height())
            size = own;
    }
    if (std::int64_t(size.width()) * size.height() > kMaxScaledPixels) {
        // Larger than any page shows: drawn as it is, clipped by the device.
        dc.Painter().drawImage(target, picture.ToImage());
        return;
    }
    // The copy is rebuilt when there is none, when the size differs, or when the bytes are another
    // array. m_source holds a shared copy of the bytes, which keeps their data alive, so an equal
    // data pointer and size mean the same picture. If conversion fails, m_scaled stays null,
    // nothing is drawn and the next call tries again.
    if (m_scaled.isNull() || m_size != size || m_source.constData() != bytes.constData() ||
        m_source.size() != bytes.size()) {
        m_source = bytes;
        m_size = size;
        const QImage full = picture.ToImage();
        m_scaled = full.isNull() ? QImage()
                                 : full.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (m_scaled.isNull())
        return;
    // On paper the copy is stretched to the target; on screen it is drawn pixel for pixel from the
    // target's top-left.
    dc.Painter().drawImage(dc.IsPrinting() ? target : QRectF(target.topLeft(), QSizeF(size)), m_scaled);
}

void ScaledPicture::Clear()
{
    // After Clear the next Draw rebuilds the copy.
    m_source.clear();
    m_size = {};
    m_scaled = {};
}

// ---- CDrawPhoto

CDrawPhoto::CDrawPhoto(DrawView* v, const DocRect& rect) : CDrawObj(v, rect) {}

void CDrawPhoto::Serialize(platform::ArchiveWriter& ar) const
{
    // Record: the base fields, the picture, both ratios, height, width and image number, in the
    // order the reader expects.
    CDrawObj::Serialize(ar);
    picture.Serialize(ar);
    ar.writeF32(heightPerWidth);
    ar.writeF32(widthPerHeight);
    ar.writeI32(pictureHeight);
    ar.writeI32(pictureWidth);
    ar.writeI32(imageNumber);
}

void CDrawPhoto::Serialize(platform::ArchiveReader& ar)
{
    CDrawObj::Serialize(ar);
    // An empty record leaves a picture as it was: start from none, so that
    // undo back to an empty photo empties it.
    picture.Free();
    m_scaled.Clear();
    picture.Serialize(ar);
    // The ratios pass through ReadFinite and the sizes are bounded to ±kMaxLength. pictureHandle
    // is not stored: it is 1 exactly when the picture read is not empty.
    heightPerWidth = record_values::ReadFinite(ar);
    widthPerHeight = record_values::ReadFinite(ar);
    pictureHeight = record_values::ReadI32In(ar, -record_values::kMaxLength, record_values::kMaxLength);
    pictureWidth = record_values::ReadI32In(ar, -record_values::kMaxLength, record_values::kMaxLength);
    imageNumber = ar.readI32();
    pictureHandle = picture.IsEmpty() ? 0 : 1;
}

void CDrawPhoto::Dump(QJsonObject& out) const
{
    CDrawObj::Dump(out);
    out[QStringLiteral("imageNumber")] = imageNumber;
    out[QStringLiteral("pictureSize")] = QJsonArray{pictureWidth, pictureHeight};
    out[QStringLiteral("widthPerHeight")] = double(widthPerHeight);
    out[QStringLiteral("heightPerWidth")] = double(heightPerWidth);
    out[QStringLiteral("picture")] =
        QJsonObject{{QStringLiteral("loaded"), pictureHandle != 0},
                    {QStringLiteral("size"), QJsonArray{picture.GetWidth(), picture.GetHeight()}},
                    {QStringLiteral("fileType"), picture.GetFileType()},
                    {QStringLiteral("bytes"), static_cast<qint64>(picture.GetOriginalBytes().size())}};
}

bool CDrawPhoto::AdoptPicture(platform::CDibImage&& loaded)
{
    // A picture without content, or with a width or height of 0 or less, is refused, and loaded
    // stays with the caller.
    if (loaded.IsEmpty() || loaded.GetWidth() <= 0 || loaded.GetHeight() <= 0)
        return false;
    picture = std::move(loaded);
    m_scaled.Clear();
    pictureWidth = picture.GetWidth();
    pictureHeight = picture.GetHeight();
    pictureHandle = 1;
    // Both ratios are kept so that resizing never divides: a 400×300 picture gives heightPerWidth
    // 0.75 and widthPerHeight about 1.333.
    heightPerWidth = float(pictureHeight) / float(pictureWidth);
    widthPerHeight = float(pictureWidth) / float(pictureHeight);
    return true;
}

bool CDrawPhoto::LoadPicture(const QString& path)
{
    platform::CDibImage loaded;
    if (!loaded.Load(path) || !AdoptPicture(std::move(loaded)))
        return false;
    // The frame is refitted only after a picture is adopted. No undo snapshot is taken here;
    // ChoosePicture takes its own around the change.
    FitFrame();
    return true;
}

void CDrawPhoto::FitFrame()
{
    if (pictureHandle == 0 || pictureWidth <= 0 || pictureHeight <= 0)
        return;
    // No picture, or a stored size of 0 or less, leaves the frame as it is. Otherwise the frame
    // grows along its short side to match the picture, keeping left and bottom. With
    // widthPerHeight 1.333, a 300×300 frame becomes 400 wide, and a 600×300 frame becomes 450 high
    // (top = bottom − 600 × 0.75).
    const DocRect n = position.Normalized();
    const double dx = double(n.Width());
    const double dy = double(n.Height());
    // dx / dy <= k without dividing: a frame of no height is safe.
    if (dx <= dy * double(widthPerHeight))
        position = DocRect(n.left, n.top, ClampToInt(std::int64_t(n.left) + TruncToInt(dy * widthPerHeight)), n.bottom);
    else
        position = DocRect(n.left, ClampToInt(std::int64_t(n.bottom) - TruncToInt(dx * heightPerWidth)), n.right,
                           n.bottom);
}

void CDrawPhoto::Draw(PageDC& dc)
{
    const LogPen pen = ScaledPen(this->pen);
    // When the pen or brush cannot be made, nothing is drawn and the rectangle stays as stored.
    // Otherwise Draw rewrites position itself, normalised and at least kMinSize each way.
    if (!SelectPenAndBrush(dc, pen))
        return;
    position = NormalizedAtLeast(position, kMinSize);
    dc.Rectangle(position);
    // The picture is drawn inside the frame shrunk by the scaled pen width, with that box's top
    // and bottom edges passed swapped.
    const DocRect inner = Deflated(position, pen.widthX);
    if (pictureHandle != 0) {
        m_scaled.Draw(dc, DocRect(inner.left, inner.bottom, inner.right, inner.top), picture);
        if (document != nullptr && document->GetShowNumbers()) {
            // While numbers are shown, drawing raises an image number below 1 to 1 and stores it.
            if (imageNumber < 1)
                imageNumber = 1;
            dc.DrawText(LabelArea(), QStringLiteral("NO.%1").arg(imageNumber), QFont(QStringLiteral("Arial")), kNumberHeight,
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, 0);
        }
    } else {
        DrawPlaceholder(dc, inner, QStringLiteral("PHOTO"), Qt::AlignVCenter);
    }
}

namespace {

void ExportPictureObject(const CDrawObj& obj, const QImage& picture, CWordExport& exporter)
{
    // A null picture, as RenderExportPicture gives for oversize objects, exports nothing. The
    // image is placed at the normalised rectangle's left and bottom with its width and height.
    if (picture.isNull())
        return;
    const DocRect r = obj.position.Normalized();
    exporter.ExportImage(float(r.left), float(r.bottom), float(r.Width()), float(r.Height()), picture, false);
}

} // namespace

void CDrawPhoto::ExportToWord(CWordExport& exporter)
{
    ExportPictureObject(*this, ExportPicture(), exporter);
    // "NO.n" beside the upper right corner, where the page draws it; the
    // box is as high as the line the text takes.
    const DocRect label = LabelArea().Normalized();
    // LabelArea is empty without a picture, a document or shown numbers, so no label is exported
    // then. Otherwise the box is 128 × 3 / 2 = 192 units high, from label.bottom − 192 to
    // label.bottom.
    if (label.Width() > 0)
        ExportLabel(exporter, DocRect(label.left, label.bottom - kNumberHeight * 3 / 2, label.right, label.bottom),
                    QStringLiteral("NO.%1").arg(std::max(imageNumber, 1)), QStringLiteral("Arial"), kNumberHeight, 0);
}

void CDrawLogo::ExportToWord(CWordExport& exporter) { ExportPictureObject(*this, ExportPicture(), exporter); }

QImage CDrawPhoto::ExportPicture() const
{
    // A fresh ScaledPicture is used, so the object's cached screen copy is left untouched.
    return RenderExportPicture(*this, [this](PageDC& dc, const DocRect& inner) {
        if (pictureHandle != 0) {
            ScaledPicture once;
            once.Draw(dc, DocRect(inner.left, inner.bottom, inner.right, inner.top), picture);
        } else {
            DrawPlaceholder(dc, inner, QStringLiteral("PHOTO"), Qt::AlignVCenter);
        }
    });
}

void CDrawPhoto::MoveHandleTo(int handle, QPoint point, int flags, DrawView* v)
{
    // Without a picture the frame resizes freely, as in the base.
    if (pictureHandle == 0) {
        CDrawObj::MoveHandleTo(handle, point, flags, v);
        return;
    }
    activeHandle = handle;
    // Edges in 64 bits: stored values may be anything.
    std::int64_t l = position.left, t = position.top, r = position.right, b = position.bottom;
    const std::int64_t x = point.x(), y = point.y();
    const double k = widthPerHeight;
    const double q = heightPerWidth;
    constexpr int gap = kMinHandleGap;
    const auto byHeight = [k](std::int64_t h) { return std::int64_t(TruncToInt(double(h) * k)); };
    const auto byWidth = [q](std::int64_t w) { return std::int64_t(TruncToInt(double(w) * q)); };
    // w / h <= k, compared without dividing.
    const auto narrow = [k](std::int64_t w, std::int64_t h) { return double(w) <= double(h) * k; };
    // Each case first refuses a drag that would bring the moved edge closer than kMinHandleGap to
    // the opposite edge, or past it; the object then stays as it was, with no undo step. Corner
    // handles fix the opposite corner and widen whichever side is short for the ratio. Edge
    // handles set their own edge and derive the other size, keeping left and bottom for 2 and 4,
    // left and top for 6, and right and bottom for 8.
    switch (handle) {
    case 1:
        if (x > r - gap || y > b - gap)
            return;
        l = x, t = y;
        if (narrow(r - x, b - y))
            l = r - byHeight(b - y);
        else
            t = b - byWidth(r - x);
        break;
    case 2:
        if (b < y + gap)
            return;
        t = y;
        r = l + byHeight(b - y);
        break;
    case 3:
        if (x < l + gap || y > b - gap)
            return;
        r = x, t = y;
        if (narrow(x - l, b - y))
            r = l + byHeight(b - y);
        else
            t = b - byWidth(x - l);
        break;
    case 4:
        if (x < l + gap)
            return;
        r = x;
        t = b - byWidth(x - l);
        break;
    // Example with widthPerHeight 2: left and top at 0, 0 and the handle dragged to (100, 100)
    // make narrow true, so right becomes 200, giving (0, 0, 200, 100).
    case 5:
        if (x < l + gap || y < t + gap)
            return;
        r = x, b = y;
        if (narrow(x - l, y - t))
            r = l + byHeight(y - t);
        else
            b = t + byWidth(x - l);
        break;
    case 6:
        if (y < t + gap)
            return;
        b = y;
        r = l + byHeight(y - t);
        break;
    case 7:
        if (x > r - gap || y < t + gap)
            return;
        l = x, b = y;
        if (narrow(r - x, y - t))
            l = r - byHeight(y - t);
        else
            b = t + byWidth(r - x);
        break;
    case 8:
        if (x > r - gap)
            return;
        l = x;
        t = b - byWidth(r - x);
        break;
    default:
        break;
    }
    // The 64-bit edges are clamped back to int before MoveTo, which redraws and records undo
    // unless flags say otherwise.
    MoveTo(DocRect(ClampToInt(l), ClampToInt(t), ClampToInt(r), ClampToInt(b)), flags, v);
}

DocRect CDrawPhoto::LabelArea() const
{
    if (pictureHandle == 0 || document == nullptr || !document->GetShowNumbers())
        return {};
    // Room for "NO." and the digits at the font's height each.
    const DocRect n = position.Normalized();
    // The area starts at the right edge and is one number height tall, with 128 units of width for
    // each character of "NO." plus the digits: number 12 gives 5 characters, so 640 units.
    const int chars = 3 + int(QString::number(std::max(imageNumber, 1)).size());
    return DocRect(n.right, n.bottom, ClampToInt(std::int64_t(n.right) + std::int64_t(kNumberHeight) * chars),
                   ClampToInt(std::int64_t(n.bottom) - kNumberHeight));
}

void CDrawPhoto::OnEditProperties()
{
    // Opening the properties asks for a new picture.
    DoCommand(kChoosePicture, QString(), 0);
}

int CDrawPhoto::DoCommand(unsigned id, const QString& text, int value)
{
    (void)text;
    (void)value;
    // Every id gives 1; unknown ids do nothing and, unlike the base, record no undo step.
    if (id == kChoosePicture)
        ChoosePicture();
    else if (id == kImageNumber)
        ChooseImageNumber();
    return 1;
}

void CDrawPhoto::ChoosePicture()
{
    if (document == nullptr)
        return;
    DocumentEnvironment& env = document->Environment();
    const auto& choose = GetDocumentDialogs().choosePicture;
    // Without a document or a chooser hook, or when the chooser gives no path, nothing happens.
    // The chosen folder is remembered before the file is checked.
    const std::optional<QString> chosen = choose ? choose(env, platform::ProposedFolder(env.PicPath())) : std::nullopt;
    if (!chosen)
        return;
    const QString path = *chosen;
    env.SetPicPath(path);
    platform::CDibImage loaded;
    if (!loaded.Load(path) || loaded.GetWidth() <= 0 || loaded.GetHeight() <= 0) {
        // Said, and nothing changes: no step recorded.
        env.MessageBox(platform::PictureRefusalText(loaded, path), DocumentEnvironment::kIconExclamation, 0);
        return;
    }
    // The snapshots are taken before and after the whole change: the picture, the frame refit and
    // the redraw.
    SaveRedoSnapshot();
    AdoptPicture(std::move(loaded));
    FitFrame();
    Invalidate();
    SaveUndoSnapshot();
}

void CDrawPhoto::ChooseImageNumber()
{
    if (document == nullptr)
        return;
    const auto& choose = GetDocumentDialogs().chooseImageNumber;
    const std::optional<int> number = choose ? choose(document->Environment(), imageNumber) : std::nullopt;
    if (!number)
        return;
    // The object's own view is used, or else the document's; without a view, or when the number
    // names no image object, nothing changes.
    DrawView* v = view != nullptr ? view : document->GetView();
    CDrawObj* found = v != nullptr ? v->FindIRObject(*number) : nullptr;
    IRImageObject* image = AsIRImage(found);
    if (image == nullptr)
        return; // no image carries that number: nothing changes
    SaveRedoSnapshot();
    // The number is set even when no photo file results. A written photo is loaded, which refits
    // the frame, and its temporary file is then deleted.
    imageNumber = *number;
    const QString photo = image->WriteVisiblePhoto(document->Environment().TemporaryFolder());
    if (!photo.isEmpty()) {
        LoadPicture(photo);
        QFile::remove(photo);
    }
    Invalidate();
    SaveUndoSnapshot();
}

int CDrawPhoto::GetPopupMenuIndex() const
{
    // Two or more selected objects give menu 0; otherwise this class's own index 6 is returned.
    return view != nullptr && view->GetSelection().size() >= 2 ? 0 : 6;
}

// ---- CDrawLogo

CDrawLogo::CDrawLogo(DrawView* v, const DocRect& rect) : CDrawObj(v, rect) {}

void CDrawLogo::Draw(PageDC& dc)
{
    // The placeholder word is drawn first, then the document's logo, when there is one, over the
    // whole rectangle with the frame included, so it covers both.
    if (!SelectPenAndBrush(dc, ScaledPen(pen)))
        return;
    position = NormalizedAtLeast(position, kMinSize);
    dc.Rectangle(position);
    DrawPlaceholder(dc, position, QStringLiteral("LOGO"), Qt::AlignTop);
    if (document != nullptr && !document->GetLogo().IsEmpty())
        m_scaled.Draw(dc, DocRect(position.left, position.bottom, position.right, position.top), document->GetLogo());
}

QImage CDrawLogo::ExportPicture() const
{
    return RenderExportPicture(*this, [this](PageDC& dc, const DocRect& inner) {
        if (document != nullptr && !document->GetLogo().IsEmpty()) {
            // As the page draws it: the logo over the whole rectangle, its
            // frame too.
            const DocRect whole = Deflated(inner, -ScaledPen(GetLogPen()).widthX);
            ScaledPicture once;
            once.Draw(dc, DocRect(whole.left, whole.bottom, whole.right, whole.top), document->GetLogo());
        } else {
            DrawPlaceholder(dc, inner, QStringLiteral("LOGO"), Qt::AlignTop);
        }
    });
}

int CDrawLogo::DoCommand(unsigned id, const QString& text, int value)
{
    (void)id;
    (void)text;
    (void)value;
    // The logo takes no commands and records no undo step.
    return 1;
}

int CDrawLogo::GetPopupMenuIndex() const
{
    // As for the photo, but with index 7.
    return view != nullptr && view->GetSelection().size() >= 2 ? 0 : 7;
}
