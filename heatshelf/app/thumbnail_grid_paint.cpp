// ThumbnailGrid's painting: the cells with their pictures and names, the
// selection frame.
#include "thumbnail_grid.h"

#include "folder_view.h"
#include "scale_font.h"

#include "heatshelf/theme.h"
#include "heatshelf/view_geometry.h"
#include "platform/file_names.h"
#include "skin/colors.h"
#include "skin/draw3d.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace heatshelf {

namespace {

// The picture inside its cell (left, top, right and bottom margins).
constexpr QMargins kPictureMargins{17, 3, 17, 17};
// A probe of a name's tallest line: Chinese characters and Latin descenders.
constexpr const char* kTallestName = "变压器Agjpqy_";
// The grid's names get no smaller than this, in steps of this.
constexpr double kLeastNamePoints = 5.0;
constexpr double kNamePointStep = 0.2;

} // namespace

QString ThumbnailGrid::ThumbLabelText(int index) const
{
    if (index < 0 || index >= int(m_thumbs.size()))
        return QString();
    // Wide letters (Chinese) overflow even the shortened name: it is cut to
    // the name's band. A name in GBK bytes shows its characters.
    return QFontMetrics(ThumbNameFont(), &m_view)
        .elidedText(ThumbLabel(platform::ShownFileName(m_thumbs[size_t(index)].name)), Qt::ElideRight,
                    ThumbNameQRect(index).width());
}

QFont ThumbnailGrid::ThumbNameFont() const
{
    // The line a name is laid out in is as tall as the tallest face it
    // uses (the one giving the Chinese characters is taller than Arial):
    // the same for every name, so that all of them stand alike.
    // Worked out once for the screen's resolution.
    if (m_thumbNameFontDpi == m_view.logicalDpiY())
        return m_thumbNameFont;
    const int band = ThumbNameRect(ThumbCell(0, 1).shrunk(1, 1, 1, 1)).height();
    QFont f = ScaleFont();
    for (;;) {
        QStaticText probe(QString::fromUtf8(kTallestName));
        probe.setTextFormat(Qt::PlainText);
        probe.prepare(QTransform(), f);
        if (probe.size().height() <= band || f.pointSizeF() <= kLeastNamePoints)
            break;
        f.setPointSizeF(std::max(kLeastNamePoints, f.pointSizeF() - kNamePointStep));
    }
    m_thumbNameFont = f;
    m_thumbNameFontDpi = m_view.logicalDpiY();
    return f;
}

void ThumbnailGrid::Paint(QPainter& p)
{
    const int columns = ThumbColumns(m_view.width());
    const int top = GridTopRow() * kThumbCellHeight;
    const int first = std::max(0, top / kThumbCellHeight * columns);
    const int last = std::min(int(m_thumbs.size()), (top + m_view.height()) / kThumbCellHeight * columns + columns);
    const QColor mid = skin::ToQColor(m_theme.SkinMid());
    p.setFont(ThumbNameFont());
    const QRect clip = p.hasClipping() ? p.clipBoundingRect().toAlignedRect() : m_view.rect();
    for (int i = first; i < last; ++i) {
        const QRect cell = ThumbCellRect(i);
        if (!cell.intersects(clip))
            continue;
        p.fillRect(cell, mid);
        skin::Draw3dRect(p, cell, skin::ToQColor(m_theme.SkinLight()), skin::ToQColor(m_theme.SkinBase()));
        GridThumb& t = m_thumbs[size_t(i)];
        p.setPen(Qt::black);
        const QRect name = ThumbNameQRect(i);
        if (t.label.text().isEmpty()) {
            t.label.setText(ThumbLabelText(i));
            t.label.setTextFormat(Qt::PlainText);
            t.label.prepare(QTransform(), p.font());
        }
        // Centred across the cell, the bottom of its line (the descenders'
        // room) on the band's.
        const QSizeF labelSize = t.label.size();
        p.drawStaticText(QPointF(cell.left() + (cell.width() - labelSize.width()) / 2,
                                 name.top() + name.height() - labelSize.height()),
                         t.label);
        if (t.state == GridThumb::Ready) {
            const QRect pic = cell.marginsRemoved(kPictureMargins);
            if (t.picture.size() == pic.size())
                p.drawImage(pic.topLeft(), t.picture); // decoded once, drawn as it is
            else
                p.drawImage(pic, t.picture);
        }
    }
    if (m_nThumbSelected >= 0 && m_nThumbSelected < int(m_thumbs.size())) {
        // Along the cell's edge, so that it covers neither the picture nor
        // the name.
        const QRect sel = ThumbFrameQRect(m_nThumbSelected);
        m_rcThumbSelection = sel.translated(0, top);
        const int w = kThumbFrameWidth;
        for (const QRect& band :
             {QRect(sel.left(), sel.top(), sel.width(), w), QRect(sel.left(), sel.bottom() + 1 - w, sel.width(), w),
              QRect(sel.left(), sel.top(), w, sel.height()), QRect(sel.right() + 1 - w, sel.top(), w, sel.height())})
            p.fillRect(band, Qt::blue);
    }
}

} // namespace heatshelf
