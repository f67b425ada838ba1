/*
 * Editable combo boxes for a font face and a font size, both built on the flat combo. The shared
 * base fills any pending list before a lookup, a drop-down or focus-in, and turns focus and popup
 * changes into signals, ignoring focus moves caused by the popup. The name combo fills lazily:
 * FillFontsLater records a character set and schedules one fill after the first paint, unless a
 * lookup fills it sooner. Each entry keeps the index of its FontRecord as item data, and a
 * delegate draws a scalable-face mark in front of the name. The size combo holds fixed point sizes
 * and converts typed text to and from twips, twentieths of a point.
 */
#include "skin/font_combos.h"

#include "font_families.h"
#include "skin/format_bar_receiver.h"

#include "platform/after_first_paint.h"

#include <QAbstractItemView>
#include <QCollator>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string>

// ---------------------------------------------------------------------------
// CFontComboBase

CFontComboBase::CFontComboBase(QWidget* parent) : CFlatComboBox(parent)
{
    setEditable(true);
    // Typed text stays in the edit without adding a row, so lookups see only the filled list.
    setInsertPolicy(QComboBox::NoInsert);
}

void CFontComboBase::LimitText(int limit)
{
    m_limit = limit;
    // A limit of zero or less gives the edit a length limit of 32767.
    if (QLineEdit* edit = lineEdit())
        edit->setMaxLength(limit > 0 ? limit : 32767);
}

int CFontComboBase::FindString(const QString& text) const
{
    // The list may still be pending, so it is filled first, even from a const lookup.
    const_cast<CFontComboBase*>(this)->EnsureItems();
    // Every string starts with the empty one, so without this an empty text would match row 0.
    if (text.isEmpty())
        return -1;
    for (int i = 0; i < count(); ++i) {
        // First row in list order whose text begins with text, ignoring case: "ari" finds the
        // first face starting "Ari".
        if (itemText(i).startsWith(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

int CFontComboBase::FindStringExact(const QString& text) const
{
    const_cast<CFontComboBase*>(this)->EnsureItems();
    for (int i = 0; i < count(); ++i) {
        if (itemText(i) == text)
            return i;
    }
    return -1;
}

void CFontComboBase::showPopup()
{
    // Filled before droppingDown, so handlers of the signal and the popup both see the full list.
    EnsureItems();
    emit droppingDown();
    CFlatComboBox::showPopup();
}

void CFontComboBase::hidePopup()
{
    // Read before the base class hides the view; closedUp is emitted only when a popup was
    // actually shown.
    const bool wasOpen = view() != nullptr && view()->isVisible();
    CFlatComboBox::hidePopup();
    if (wasOpen)
        emit closedUp();
}

void CFontComboBase::focusInEvent(QFocusEvent* e)
{
    // Filled before typing starts, so the edit's lookups see every face.
    EnsureItems();
    CFlatComboBox::focusInEvent(e);
    // The list dropping down keeps the focus in the combo.
    if (e->reason() != Qt::PopupFocusReason)
        emit focusIn();
}

void CFontComboBase::focusOutEvent(QFocusEvent* e)
{
    CFlatComboBox::focusOutEvent(e);
    if (e->reason() != Qt::PopupFocusReason)
        emit focusOut();
}

// ---------------------------------------------------------------------------
// CFontNameCombo

namespace {

// Shared by every name combo; 0 until SetStockFontHeight is called, leaving ItemHeight at its 15
// px floor.
int g_stockFontHeight = 0;

constexpr int kGlyphWidth = 16;
constexpr int kGlyphHeight = 15;
// Leaves room for the 16 px mark plus a 6 px gap before the name.
constexpr int kTextIndent = 22;

// The scalable-font mark in front of a name: two overlapping letters T.
const QPixmap& trueTypeGlyph()
{
    static const QPixmap glyph = [] {
        QImage img(kGlyphWidth, kGlyphHeight, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        // A 7 px bar with a 7 px stem under its fourth pixel. The black T at (6, 6) spans x 6 to
        // 12 and y 6 to 13, inside the 16 by 15 image, overlapping the grey one at (1, 2).
        auto tee = [&img](int x, int y, QRgb c) {
            for (int i = 0; i < 7; ++i)
                img.setPixel(x + i, y, c);
            for (int j = 1; j < 8; ++j)
                img.setPixel(x + 3, y + j, c);
        };
        tee(1, 2, qRgb(128, 128, 128));
        tee(6, 6, qRgb(0, 0, 0));
        return QPixmap::fromImage(img);
    }();
    return glyph;
}

class FontNameDelegate : public QStyledItemDelegate {
public:
    FontNameDelegate(const CFontNameCombo* combo, QObject* parent) : QStyledItemDelegate(parent), m_combo(combo) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Width grows by the indent; height comes from ItemHeight, so every row is at least as
        // tall as the mark.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width() + kTextIndent, CFontNameCombo::ItemHeight());
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        p->fillRect(r, selected ? pal.highlight() : pal.base());
        // Looked up through item data, not the row number, since the rows are sorted after the
        // records are gathered.
        const FontRecord* rec = m_combo->GetRecord(index.row());
        if (rec != nullptr && (rec->flags & (FontRecord::kTrueType | FontRecord::kDevice)) != 0)
            p->drawPixmap(r.left(), r.top(), trueTypeGlyph());
        p->setPen(selected ? pal.highlightedText().color() : pal.text().color());
        p->drawText(r.adjusted(kTextIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(Qt::DisplayRole).toString());
        if (option.state & QStyle::State_HasFocus) {
            p->setPen(QPen(pal.text().color(), 1, Qt::DotLine));
            p->drawRect(r.adjusted(0, 0, -1, -1));
        }
    }

private:
    const CFontNameCombo* m_combo;
};

} // namespace

CFontNameCombo::CFontNameCombo(QWidget* parent) : CFontComboBase(parent)
{
    setItemDelegate(new FontNameDelegate(this, this));
}

void CFontNameCombo::SetStockFontHeight(int height) { g_stockFontHeight = height; }

int CFontNameCombo::ItemHeight() { return std::max(15, g_stockFontHeight); }

// An empty name for any other set; an empty script also means a duplicate face gets no suffix in
// FillFonts.
QString CFontNameCombo::ScriptName(std::uint8_t charSet)
{
    switch (charSet) {
    case GB2312_CHARSET: return QStringLiteral("中文 GB2312");
    case ANSI_CHARSET: return QStringLiteral("西方");
    default: return {};
    }
}

std::vector<FontRecord> CFontNameCombo::EnumerateFonts(std::uint8_t charSet)
{
    const char* lang = nullptr;
    switch (charSet) {
    case GB2312_CHARSET: lang = "zh-cn"; break;
    case ANSI_CHARSET: lang = "en"; break;
    // Only these two sets are enumerated; any other gives an empty list.
    default: return {};
    }
    std::vector<FontRecord> records;
    for (const skin::FontFamily& family : skin::ScalableFamilies(lang)) {
        // Vertical faces are left out.
        if (family.name.startsWith(QLatin1Char('@')))
            continue;
        FontRecord rec;
        rec.face = family.name;
        rec.script = ScriptName(charSet);
        rec.charSet = charSet;
        // FIXED_PITCH | FF_MODERN, or VARIABLE_PITCH.
        rec.pitchAndFamily = family.fixedPitch ? 0x31 : 0x02;
        rec.flags = FontRecord::kTrueType;
        records.push_back(std::move(rec));
    }
    return records;
}

void CFontNameCombo::FillFontsLater(std::uint8_t charSet)
{
    // Scheduled only when nothing is pending. A later call before it runs only replaces the set,
    // so GB2312 then ANSI gives one fill, with ANSI. If a lookup fills first, the scheduled call
    // finds nothing pending.
    if (m_pendingCharSet < 0)
        platform::RunAfterFirstPaint(this, [this] { EnsureItems(); });
    m_pendingCharSet = charSet;
}

void CFontNameCombo::EnsureItems()
{
    if (m_pendingCharSet >= 0)
        FillFonts(std::uint8_t(m_pendingCharSet));
}

void CFontNameCombo::FillFonts(std::uint8_t charSet)
{
    // Cleared first, so the FindString below, which calls EnsureItems, does not start another
    // fill.
    m_pendingCharSet = -1;
    const QString remembered = currentText();
    std::vector<FontRecord> records;
    // DEFAULT_CHARSET gathers both sets, GB2312 first.
    for (std::uint8_t set : {GB2312_CHARSET, ANSI_CHARSET}) {
        if (charSet == DEFAULT_CHARSET || charSet == set) {
            std::vector<FontRecord> found = EnumerateFonts(set);
            records.insert(records.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
        }
    }
    std::map<QString, int> seen;
    // Counts each face over both sets; a face F found in both is listed as "F (" + script + ")"
    // once per set.
    for (const FontRecord& rec : records)
        ++seen[rec.face];
    struct Entry {
        QString text;
        int record = 0;
    };
    std::vector<Entry> entries;
    entries.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const FontRecord& rec = records[i];
        const bool duplicate = seen[rec.face] > 1 && !rec.script.isEmpty();
        entries.push_back({duplicate ? rec.face + QStringLiteral(" (") + rec.script + QLatin1Char(')') : rec.face, int(i)});
    }
    // Sorted by Chinese collation. The stable sort keeps enumeration order among equal texts, and
    // item data still points at the unsorted record.
    QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    std::stable_sort(entries.begin(), entries.end(),
                     [&collator](const Entry& a, const Entry& b) { return collator.compare(a.text, b.text) < 0; });

    // Clearing and refilling would otherwise emit index and text changes for rows the user never
    // chose.
    const QSignalBlocker block(this);
    clear();
    m_records = std::move(records);
    for (const Entry& e : entries)
        addItem(e.text, e.record);
    // The text typed before the fill selects the first row it prefixes; with no match it stays in
    // the edit with no row selected.
    const int again = FindString(remembered);
    if (again >= 0)
        setCurrentIndex(again);
    else
        setEditText(remembered);
}

const FontRecord* CFontNameCombo::GetRecord(int index) const
{
    const_cast<CFontNameCombo*>(this)->EnsureItems();
    if (index < 0 || index >= count())
        return nullptr;
    bool ok = false;
    const int rec = itemData(index).toInt(&ok);
    // Rows without integer data, or with a record index out of range, give null.
    return ok && rec >= 0 && rec < int(m_records.size()) ? &m_records[std::size_t(rec)] : nullptr;
}

void CFontNameCombo::SelectFace(const QString& face, std::uint8_t charSet)
{
    EnsureItems();
    // The entries that begin with the face, in order: the first whose face
    // and set match.
    int found = -1;
    // The prefix match lets a suffixed entry be found by its bare face. With F in both sets and
    // ANSI asked, of "F (…)" and "F (…)" the row whose record has the ANSI set wins.
    for (int i = 0; i < count() && !face.isEmpty(); ++i) {
        if (!itemText(i).startsWith(face, Qt::CaseInsensitive))
            continue;
        const FontRecord* rec = GetRecord(i);
        if (rec != nullptr && rec->face == face && (charSet == DEFAULT_CHARSET || rec->charSet == charSet)) {
            found = i;
            break;
        }
    }
    // Falls back to an exact text match, which can match a row whose record lookup failed.
    if (found < 0)
        found = FindStringExact(face);
    if (found >= 0) {
        // The edit text is set even when the row is already current, so text typed in another case
        // is replaced by the row's.
        if (currentIndex() != found || currentText() != itemText(found))
            setCurrentIndex(found);
        setEditText(itemText(found));
    } else {
        // An unknown face is still shown as given, with no row selected.
        setCurrentIndex(-1);
        setEditText(face);
    }
}

// ---------------------------------------------------------------------------
// CFontSizeCombo

CFontSizeCombo::CFontSizeCombo(QWidget* parent) : CFontComboBase(parent)
{
    // The sizes are there from the start, before any face is chosen.
    FillSizes(QString());
}

namespace {

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace

// Blank text gives kEmpty, a malformed number gives kNotANumber, a negative value gives 0, and
// large values clamp to kMaxTwips. " 10.5 " gives 210; "-3" gives 0.
int CFontSizeCombo::ParseTwips(const QString& text)
{
    const int n = int(text.size());
    int i = 0;
    while (i < n && isBlank(text[i]))
        ++i;
    if (i == n)
        return kEmpty;
    // The number: sign, digits, a fraction, an exponent; nothing but blanks
    // after it. No locale: the point is always ".".
    bool negative = false;
    // The sign is kept out of the mantissa because std::from_chars rejects a leading '+'; a minus
    // is handled on its own below.
    if (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))
        negative = text[i++] == QLatin1Char('-');
    const int mantissa = i;
    int digits = 0;
    while (i < n && isDigit(text[i]))
        ++i, ++digits;
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && isDigit(text[i]))
            ++i, ++digits;
    }
    // Integer and fraction digits count together, so ".5" is accepted (10 twips) while "." or "+"
    // is not.
    if (digits == 0)
        return kNotANumber;
    int exponentSign = 0;
    // An 'e' without digits is not consumed, so "12e" fails the trailing check below.
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        int j = i + 1;
        int sign = 1;
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            sign = text[j++] == QLatin1Char('-') ? -1 : 1;
        if (j < n && isDigit(text[j])) {
            while (j < n && isDigit(text[j]))
                ++j;
            exponentSign = sign;
            i = j;
        }
    }
    const int end = i;
    while (i < n && isBlank(text[i]))
        ++i;
    if (i != n)
        return kNotANumber;

    const std::string number = text.mid(mantissa, end - mantissa).toStdString();
    double value = 0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // Underflow and overflow both report out of range; the exponent's sign picks which. "1e400"
    // becomes HUGE_VAL and then kMaxTwips, and "1e-400" becomes 0.
    if (ec == std::errc::result_out_of_range)
        value = exponentSign < 0 ? 0.0 : HUGE_VAL;
    else if (ec != std::errc() || ptr != number.data() + number.size())
        return kNotANumber;
    if (negative && value > 0)
        return 0;
    const double twips = value * 20.0;
    // Clamped before converting to int, so an overflowing value cannot wrap.
    if (twips >= kMaxTwips)
        return kMaxTwips;
    // Truncates: 10.27 points is 205.4 twips, giving 205.
    return int(twips);
}

int CFontSizeCombo::GetTwips() const { return ParseTwips(currentText()); }

QString CFontSizeCombo::TwipsToText(int twips)
{
    if (twips < 0)
        return {};
    // Rounds to the nearest half point. 210 twips gives 21 half points, so "10.5"; 204 gives 20,
    // so "10"; a negative value gives empty text.
    const long halfPoints = (long(twips) + 5) / 10;
    if (halfPoints % 2 == 0)
        return QString::number(halfPoints / 2);
    return QString::asprintf("%.1f", double(halfPoints) * 0.5);
}

void CFontSizeCombo::SetTwips(int twips)
{
    ShowTwips(twips);
    m_twips = twips;
}

void CFontSizeCombo::ShowTwips(int twips)
{
    // Compared with the value the edit already shows, so text such as "10.0" is kept when it
    // parses to the same twips.
    if (twips != GetTwips()) {
        const QString text = TwipsToText(twips);
        const int i = FindStringExact(text);
        // Showing a value in code does not emit the signals a user's choice would.
        const QSignalBlocker block(this);
        if (i >= 0) {
            // "10" selects its row; "10.5" has no row, so it is shown with no row selected.
            setCurrentIndex(i);
        } else {
            setCurrentIndex(-1);
            setEditText(text);
        }
    }
}

void CFontSizeCombo::FillSizes(const QString& face)
{
    (void)face;
    const QSignalBlocker block(this);
    // The current text is kept across the refill and restored after it.
    const QString text = currentText();
    clear();
    // Every face here is scalable, and one that is not installed (or not
    // named yet) is drawn in a substitute that is: the stock sizes always.
    // In one insertion: each row added on its own is announced to the
    // list, its completer and their proxies in turn.
    QStringList sizes;
    for (int points : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        sizes.append(QString::number(points));
    addItems(sizes);
    // Adding rows to an empty combo makes the first row current, so the index is reset before the
    // kept text is restored.
    setCurrentIndex(-1);
    setEditText(text);
}
