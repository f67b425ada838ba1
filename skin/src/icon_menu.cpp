/*
 * Mirrors a Qt menu tree as a flat list of items with command ids, links each menu widget back to
 * this object through a dynamic property, and measures and paints the items in the skin's colours.
 * LoadMenu converts the menu and lists a toolbar's command ids, but the toolbar's images are cut
 * from its strip only when images() is first reached, as GetImage does during painting. Queued
 * strips are cut in order, so each image's position matches its id's position in m_imageIds.
 * DrawItem looks an item's image up by command id and paints the background, highlight, label,
 * shortcut, submenu arrow, check box and image in that order.
 */
#include "skin/icon_menu.h"

#include "skin/colors.h"
#include "skin/gradient.h"
#include "skin/metrics.h"
#include "skin/skin_colors.h"
#include "skin/skin_resources.h"
#include "skin/tool_bar_images.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Dynamic property on each converted menu widget holding this object's address, read back by
// ForWidget.
const char kLinkProperty[] = "skinIconMenu";
constexpr COLORREF kPressedText = RGB(14, 0, 0);
// The browser writes grayed items in one fixed light blue.
constexpr COLORREF kBrowserGrayedText = RGB(132, 184, 235);

// Shrunk by one because a 1-pixel pen's drawRect covers one pixel more than the rectangle, which
// keeps the outline inside r.
void frame(QPainter& p, const QRect& r, COLORREF c)
{
    p.setPen(skin::ToQColor(c));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

// The report designer blends with the float step, the browser with the
// menus' integer blend.
void gradientRect(QPainter& p, const QRect& r, COLORREF from, COLORREF to, bool columns, skin::SkinLook look)
{
    // The helpers take exclusive right and bottom edges, while QRect's right() and bottom() are
    // inclusive, hence the +1.
    if (look == skin::SkinLook::Browser)
        skin::DrawGradientBar(&p, r.left(), r.top(), r.right() + 1, r.bottom() + 1, from, to, columns);
    else
        skin::DrawGradientRect(&p, r.left(), r.top(), r.right() + 1, r.bottom() + 1, from, to, columns);
}

} // namespace

CIconMenu::CIconMenu() = default;

CIconMenu::~CIconMenu() { FreeItems(); }

void CIconMenu::FreeItems()
{
    // Only widgets still pointing at this object lose the property, so a widget since linked to
    // another menu object keeps that link; QPointer skips widgets already deleted.
    for (const QPointer<QWidget>& w : m_linked) {
        if (w && w->property(kLinkProperty).value<quintptr>() == reinterpret_cast<quintptr>(this))
            w->setProperty(kLinkProperty, QVariant());
    }
    m_linked.clear();
    m_items.clear();
    m_images.clear();
    m_imageIds.clear();
    m_pendingImages.clear();
}

int CIconMenu::LoadMenu(QWidget* menu, int toolBarId, int cx, int cy)
{
    // Everything from a previous load goes first, links to the old menu's widgets included; if the
    // toolbar lookup below fails, m_imageIds stays empty and no item gets an image.
    FreeItems();
    m_menu = menu;
    ConvertMenu(menu, true);
    m_imageWidth = cx;
    m_imageHeight = cy;
    // The ids now, the images when an item is first drawn.
    if (toolBarIds(toolBarId, cx, cy, &m_imageIds) >= 0)
        m_pendingImages.push_back({toolBarId, cx, cy, imageCount(toolBarId, cx)});
    return 1;
}

bool CIconMenu::ConvertMenu(QWidget* menu, bool topLevel, const void* reserved)
{
    // Returns false only for a non-null reserved argument; a widget that is neither a QMenu nor a
    // QMenuBar is accepted but not recorded.
    if (reserved != nullptr)
        return false;
    if (menu == nullptr || (qobject_cast<QMenu*>(menu) == nullptr && qobject_cast<QMenuBar*>(menu) == nullptr))
        return true;
    // Every widget in the tree, submenus included, gets the link, so ForWidget answers for any of
    // them.
    menu->setProperty(kLinkProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    m_linked.emplace_back(menu);
    const QList<QAction*> actions = menu->actions();
    for (QAction* a : actions) {
        Record r;
        r.action = a;
        r.item.text = a->text();
        // Separators and popups get the reserved ids, with menu-bar popups told apart from nested
        // ones; other actions take their id from the action's data, 0 when it holds no int.
        if (a->isSeparator())
            r.item.id = kSeparatorId;
        else if (a->menu() != nullptr)
            r.item.id = topLevel ? kBarPopupId : kNestedPopupId;
        else
            r.item.id = a->data().toInt();
        m_items.push_back(r);
        // Depth first: a submenu's items follow the action that opens it.
        if (QMenu* sub = a->menu())
            ConvertMenu(sub, false);
    }
    return true;
}

int CIconMenu::LoadToolBarImages(int toolBarId, int cx, int cy)
{
    std::vector<int> ids;
    const int n = toolBarIds(toolBarId, cx, cy, &ids);
    if (n < 0)
        return n;
    // The images cut from the strip pair up with the ids as far as both go.
    const std::size_t pairs = std::min(ids.size(), imageCount(toolBarId, cx));
    // For example, with 12 ids and a strip 10 cells wide, only the first 10 ids are kept, so ids
    // and images stay equal in count.
    m_imageIds.insert(m_imageIds.end(), ids.begin(), ids.begin() + std::ptrdiff_t(pairs));
    m_pendingImages.push_back({toolBarId, cx, cy, pairs});
    return n;
}

int CIconMenu::toolBarIds(int toolBarId, int cx, int cy, std::vector<int>* ids)
{
    // Returns -1 for a zero toolbar id, a non-positive size, a missing or null bitmap, or a
    // toolbar holding only separators; otherwise it stores the non-separator commands in *ids and
    // returns their count.
    if (toolBarId == 0 || cx <= 0 || cy <= 0)
        return -1;
    const skin::ToolBarResource* res = skin::FindToolBar(toolBarId);
    if (res == nullptr || res->bitmap.isNull())
        return -1;
    std::vector<int> buttons;
    for (int id : res->commands) {
        if (id != skin::kSeparator)
            buttons.push_back(id);
    }
    if (buttons.empty())
        return -1;
    *ids = std::move(buttons);
    return int(ids->size());
}

std::size_t CIconMenu::imageCount(int toolBarId, int cx)
{
    // As many as skin::CutImageList cuts: whole cells of the strip's device
    // pixels.
    const skin::ToolBarResource* res = skin::FindToolBar(toolBarId);
    if (res == nullptr || res->bitmap.isNull() || cx <= 0)
        return 0;
    // Cell width in device pixels: cx 16 at ratio 2 gives 32, so a 320-pixel strip holds 10
    // images; a remainder narrower than a cell is not counted.
    const int cell = int(std::lround(cx * res->bitmap.devicePixelRatio()));
    return cell > 0 ? std::size_t(res->bitmap.width() / cell) : 0;
}

int CIconMenu::LoadToolBarImageList(int toolBarId, int cx, int cy, std::vector<QPixmap>* images,
                                    std::vector<int>* ids)
{
    if (images == nullptr || ids == nullptr)
        return -1;
    const int n = toolBarIds(toolBarId, cx, cy, ids);
    if (n < 0)
        return n;
    // toolBarIds returning n >= 0 means the resource exists and its bitmap is non-null.
    const QImage& strip = skin::FindToolBar(toolBarId)->bitmap;
    // The mask colour is taken from pixel (1,1), or from (0,0) on a strip only one pixel wide or
    // high.
    const QRgb mask = strip.width() > 1 && strip.height() > 1 ? strip.pixel(1, 1) : strip.pixel(0, 0);
    *images = skin::CutImageList(strip, cx, cy, skin::FromQRgb(mask)).images;
    return n;
}

const std::vector<QPixmap>& CIconMenu::images() const
{
    for (const PendingImages& pending : m_pendingImages) {
        std::vector<QPixmap> cut;
        std::vector<int> ids;
        LoadToolBarImageList(pending.toolBarId, pending.cx, pending.cy, &cut, &ids);
        // As many as were counted when the ids were listed, whatever the
        // strip holds now, so that every later image keeps its id.
        cut.resize(pending.count);
        m_images.insert(m_images.end(), cut.begin(), cut.end());
    }
    m_pendingImages.clear();
    return m_images;
}

int CIconMenu::FindImageIndex(int commandId) const
{
    for (std::size_t i = 0; i < m_imageIds.size(); ++i) {
        if (m_imageIds[i] == commandId)
            return int(i);
    }
    return -1;
}

const QPixmap* CIconMenu::GetImage(int index) const
{
    // Going through images() cuts any pending strips first.
    return index >= 0 && index < GetImageCount() ? &images()[std::size_t(index)] : nullptr;
}

std::vector<IconMenuItem> CIconMenu::GetItems() const
{
    std::vector<IconMenuItem> items;
    for (const Record& r : m_items)
        items.push_back(r.item);
    return items;
}

const IconMenuItem* CIconMenu::FindItem(const QAction* action) const
{
    for (const Record& r : m_items) {
        if (r.action == action)
            return &r.item;
    }
    return nullptr;
}

const CIconMenu* CIconMenu::ForWidget(const QWidget* menu)
{
    if (menu == nullptr)
        return nullptr;
    const QVariant v = menu->property(kLinkProperty);
    return v.isValid() ? reinterpret_cast<const CIconMenu*>(v.value<quintptr>()) : nullptr;
}

const CIconMenu& CIconMenu::Plain()
{
    // Built on first call with 16 by 15 images and no menu or items, and kept for the rest of the
    // program.
    static CIconMenu* plain = [] {
        auto* m = new CIconMenu;
        m->SetImageSize(16, 15);
        return m;
    }();
    return *plain;
}

QSize CIconMenu::MeasureItem(const IconMenuItem& item, const QString& shortcut) const
{
    // Separators are 50 wide and m_separatorHeight high, whatever their text.
    if (item.id == kSeparatorId)
        return QSize(50, m_separatorHeight);
    int width = m_minWidth;
    if (!item.text.isEmpty()) {
        const QFontMetrics fm(skin::MenuFont());
        // Only the text before a tab is measured, with mnemonic ampersands removed; a shortcut
        // adds a 24-pixel gap plus its own width.
        int text = fm.horizontalAdvance(item.text.section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')));
        if (!shortcut.isEmpty())
            text += 24 + fm.horizontalAdvance(shortcut);
        // With image width 16, margin 2, no extra band and 60 pixels of text, a menu-bar entry is
        // 54 wide and a popup item 16+8+0+60+10 = 94.
        if (item.id == kBarPopupId)
            width = text - 6;
        else
            width = m_imageWidth + 4 * m_margin + m_extraBand + text + 10;
    }
    // Height ignores the text: image height 15 and margin 2 give 33.
    return QSize(width, m_imageHeight + 4 * m_margin + 10);
}

void CIconMenu::DrawGradientBar(QPainter* dc, const QRect& r, COLORREF from, COLORREF to, bool horizontal)
{
    skin::DrawGradientBar(dc, r.left(), r.top(), r.right() + 1, r.bottom() + 1, from, to, horizontal);
}

void CIconMenu::DrawItem(QPainter& p, const MenuItemPaint& d, const skin::SkinState& s) const
{
    if (!p.isActive())
        return;
    using skin::ToQColor;
    const QRect& r = d.rect;
    const int l = r.left();
    const int t = r.top();
    const int right = r.right() + 1;
    const int b = r.bottom() + 1;
    const int cx = m_imageWidth;
    const int cy = m_imageHeight;
    const int M = m_margin;
    const int E = m_extraBand;
    // The label starts one pixel past the gutter, whose gradient covers up to l + cx + 3M + E + 4
    // inclusive.
    const int textStart = l + cx + 3 * M + E + 5;
    const bool bar = d.item.id == kBarPopupId;
    // Saved so the pen, brush and font set below don't reach the caller; every return after this
    // restores it.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(skin::MenuFont());
    auto background = [&] {
        // Menu-bar entries get a flat mid fill; popup items get a light fill with a gradient
        // gutter behind the image.
        if (bar) {
            p.fillRect(r, ToQColor(s.m_clrSkinMid));
        } else {
            p.fillRect(r, ToQColor(s.m_clrSkinLight));
            gradientRect(p, QRect(QPoint(l, t), QPoint(l + cx + 3 * M + E + 4, b - 1)), s.m_clrSkinLight,
                         s.m_clrSkinBase, true, s.m_look);
        }
    };
    background();
    if (d.item.id == kSeparatorId) {
        p.setPen(ToQColor(s.m_clrSkinBase));
        const int y = t + (b - t) / 2;
        p.drawLine(textStart + 2, y, right - 1, y);
        p.restore();
        return;
    }
    // Starts black; a grayed item gets no selection or hot highlight.
    COLORREF text = 0;
    if (d.grayed) {
        text = s.m_look == skin::SkinLook::Browser ? kBrowserGrayedText : s.m_clrSkinMuted;
    } else if (bar) {
        const QRect band(l + 2 * M, t, right - (l + 2 * M), b - t);
        if (d.selected) {
            gradientRect(p, band, s.m_clrSkinLight, s.m_clrSkinBase, false, s.m_look);
            frame(p, band, s.m_clrSkinLight);
            text = kPressedText;
        } else if (d.hot) {
            gradientRect(p, band, s.m_clrSkinWhite, s.m_clrSkinLight2, false, s.m_look);
            frame(p, band, s.m_clrSkinBase);
            text = kPressedText;
        }
    } else if (d.selected) {
        // The popup highlight starts M + E into the row, leaves 2 pixels at the right and 1 at the
        // top and bottom.
        const QRect hi(l + M + E, t + 1, right - 2 - (l + M + E), b - 1 - (t + 1));
        gradientRect(p, hi, s.m_clrSkinWhite, s.m_clrSkinLight2, false, s.m_look);
        frame(p, hi, s.m_clrSkinBase);
        text = kPressedText;
    }
    p.setPen(ToQColor(text));
    // The label; an accelerator after a tab is drawn at the right.
    const QString label = d.item.text.section(QLatin1Char('\t'), 0, 0);
    if (!label.isEmpty()) {
        if (bar) {
            p.drawText(QRect(l + M, t, right - l, b - t), Qt::AlignCenter | Qt::TextShowMnemonic, label);
        } else {
            const QRect tr(textStart, t, right - textStart, b - t);
            p.drawText(tr, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, label);
            // The shortcut ends 14 pixels short of the right edge, clear of the submenu arrow at
            // right - 8.
            if (!d.shortcut.isEmpty())
                p.drawText(tr.adjusted(0, 0, -14, 0), Qt::AlignRight | Qt::AlignVCenter, d.shortcut);
        }
    }
    if (d.hasSubMenu && !bar) {
        const int mx = right - 8;
        const int my = t + (b - t) / 2;
        p.setBrush(ToQColor(text));
        p.setPen(Qt::NoPen);
        // A right-pointing triangle 8 pixels tall, tipped at mx + 1 and filled in the label
        // colour.
        const QPoint arrow[3] = {QPoint(mx - 3, my - 4), QPoint(mx + 1, my), QPoint(mx - 3, my + 4)};
        p.drawPolygon(arrow, 3);
    }
    if (!bar) {
        const int x0 = l + M + E + 2;
        // Centres the image vertically; h is cy, or cy + 1 when the spare height is odd: a
        // 34-pixel row with cy 15 gives y0 = t + 9 and h = 16.
        const int y0 = t + (b - t - cy) / 2;
        const int h = (b - (b - t - cy) / 2) - y0;
        const QPixmap* image = GetImage(FindImageIndex(d.item.id));
        if (d.checked) {
            // The check box covers the gutter's left part, cx + 5 wide and 2 pixels in from top
            // and bottom, white or light when selected.
            const QRect box(l, t + 2, cx + 5, b - 2 - (t + 2));
            p.fillRect(box, ToQColor(d.selected ? s.m_clrSkinLight2 : 0xFFFFFF));
            frame(p, box, s.m_clrSkinBase);
            if (image == nullptr) {
                const int mx = x0 + cx / 2;
                const int my = y0 + h / 2;
                p.setPen(QPen(Qt::black, 1));
                // With no image a tick is drawn twice, the second one a pixel higher, for a
                // 2-pixel stroke.
                for (int up = 0; up < 2; ++up) {
                    const QPoint pts[3] = {QPoint(mx - 3, my - 1 - up), QPoint(mx - 1, my + 1 - up),
                                           QPoint(mx + 4, my - 4 - up)};
                    p.drawPolyline(pts, 3);
                }
            }
        }
        if (image != nullptr && d.grayed) {
            // A grayed item's image greyed as a disabled toolbar button's.
            p.drawImage(x0, y0, skin::DisabledToolBarStrip(image->toImage(), skin::DisabledShadowOf(s.m_look)));
        } else if (image != nullptr) {
            p.drawPixmap(x0, y0, *image);
        }
    }
    p.restore();
}
