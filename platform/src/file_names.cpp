/*
 * Maps raw byte file names to QString and back so that names which are not UTF-8 survive a round
 * trip. DecodeFileName splits a path at '/' and decodes each UTF-8 component as text; in any other
 * component it turns every byte past ASCII into the character kEscapeBase plus that byte.
 * EncodeFileName walks the same runs back, writing text as UTF-8 and escaped runs as their
 * original bytes. The stat, realpath, unlink and opendir wrappers encode before calling the system
 * and decode what it returns, so callers handle only QStrings. ShownFileName and the note render
 * escaped runs through fromGbk for display only, never for file access.
 */
#include "platform/file_names.h"

#include "platform/codepage.h"

#include <QDir>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// An escaped byte b becomes U+DC00 + b, and only bytes 0x80 to 0xFF are escaped, so escapes lie in
// U+DC80 to U+DCFF.
constexpr char16_t kEscapeBase = 0xDC00;

// The length of the UTF-8 sequence starting at bytes[at] when it is one
// (shortest form, no surrogate, at most U+10FFFF), else 0.
qsizetype Utf8SequenceAt(QByteArrayView bytes, qsizetype at)
{
    // Bytes are read as unsigned so the comparisons with 0x80 and above hold whatever the
    // signedness of char.
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char b0 = byte(at);
    if (b0 < 0x80)
        return 1;
    qsizetype length = 0;
    // Only the second byte's range varies by lead byte: E0 needs at least A0 and F0 at least 90
    // (lower would be overlong), ED stops at 9F (higher are surrogates), and F4 stops at 8F
    // (higher passes U+10FFFF). C0, C1 and F5 and up never lead.
    unsigned char low = 0x80, high = 0xBF; // range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0)
            low = 0xA0;
        if (b0 == 0xED)
            high = 0x9F; // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0)
            low = 0x90;
        if (b0 == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the component is rejected rather than read past it.
    if (at + length > bytes.size())
        return 0;
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    // Example: E4 B8 AD gives length 3; B8 lies in 80..BF, the loop checks AD, and 3 is returned.
    for (qsizetype i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    }
    return length;
}

// An empty component counts as UTF-8; the scan stops at the first byte that starts no valid
// sequence.
bool IsUtf8(QByteArrayView bytes)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype length = Utf8SequenceAt(bytes, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

bool IsEscape(QChar c)
{
    // ASCII is never escaped, so only this range marks a byte that came from a name that is not
    // UTF-8.
    return c.unicode() >= kEscapeBase + 0x80 && c.unicode() <= kEscapeBase + 0xFF;
}

// Hands the name's runs in order: text as it stands, and the bytes of each
// run of escaped bytes.
template <typename Text, typename Foreign>
void ForEachRun(QStringView name, Text text, Foreign foreign)
{
    // Each pass hands at most one text run and then at most one escaped run, and never calls
    // either callback with an empty run.
    qsizetype at = 0;
    while (at < name.size()) {
        const qsizetype run = at;
        while (at < name.size() && !IsEscape(name[at]))
            ++at;
        if (at > run)
            text(name.sliced(run, at - run));
        // Adjacent escapes are gathered into one byte array, so a multibyte foreign character
        // whose bytes sit in two escapes reaches the callback whole.
        QByteArray bytes;
        while (at < name.size() && IsEscape(name[at]))
            bytes += char(name[at++].unicode() - kEscapeBase);
        if (!bytes.isEmpty())
            foreign(bytes);
    }
}

} // namespace

QString DecodeFileName(QByteArrayView bytes)
{
    // Component by component: one that is UTF-8 throughout reads as such;
    // in any other every byte past ASCII is kept escaped, since GBK pairs
    // can also spell UTF-8 ("\xcd\xbc", the second half of a GBK name, is
    // U+037C in UTF-8).
    QString name;
    // Each input byte yields at most one UTF-16 unit, so the reserve covers the whole result.
    name.reserve(bytes.size());
    qsizetype at = 0;
    // The comparison is <= so the last component, even an empty one, gets a pass. For "a/" the
    // loop handles "a", then an empty part, then stops at 3. Empty input gives one empty pass and
    // an empty name.
    while (at <= bytes.size()) {
        qsizetype end = at;
        while (end < bytes.size() && bytes[end] != '/')
            ++end;
        const QByteArrayView part = bytes.sliced(at, end - at);
        if (IsUtf8(part)) {
            name += QString::fromUtf8(part);
        } else {
            for (const char c : part) {
                const auto byte = static_cast<unsigned char>(c);
                // Example: byte 0xCD becomes U+DCCD, while '.' or a letter in the same component
                // stays as it is.
                name += byte < 0x80 ? QChar(char16_t(byte)) : QChar(char16_t(kEscapeBase + byte));
            }
        }
        // The slash goes back only between components, so every slash is kept, and "//" gives an
        // empty component.
        if (end < bytes.size())
            name += QLatin1Char('/');
        at = end + 1;
    }
    return name;
}

// For any name DecodeFileName produced, this gives back the exact bytes: text runs are re-encoded
// as UTF-8 and escaped runs return their bytes.
QByteArray EncodeFileName(QStringView name)
{
    QByteArray bytes;
    ForEachRun(
        name, [&](QStringView text) { bytes += text.toUtf8(); }, [&](const QByteArray& foreign) { bytes += foreign; });
    return bytes;
}

bool IsForeignFileName(QStringView name)
{
    return std::any_of(name.begin(), name.end(), IsEscape);
}

// The result is for display only. Passing it to EncodeFileName does not give the name on disk.
QString ShownFileName(QStringView name)
{
    QString shown;
    ForEachRun(
        name, [&](QStringView text) { shown += text; }, [&](const QByteArray& foreign) { shown += fromGbk(foreign); });
    return shown;
}

// An empty path is refused before stat. stat follows symbolic links, so the link's target decides
// in these three checks.
bool FileNameExists(const QString& path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(EncodeFileName(path).constData(), &st) == 0;
}

bool RegularFileExists(const QString& path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(EncodeFileName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const QString& path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(EncodeFileName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// realpath with a null buffer allocates the result, which is freed after decoding. A failure or an
// empty path gives an empty string.
QString CanonicalFileName(const QString& path)
{
    if (path.isEmpty())
        return QString();
    char* resolved = ::realpath(EncodeFileName(path).constData(), nullptr);
    if (resolved == nullptr)
        return QString();
    const QString name = DecodeFileName(resolved);
    std::free(resolved);
    return name;
}

// A foreign name's last component is replaced, in the same folder, by "." + hex of its raw bytes +
// ".saving". For example, bytes CD BC become ".cdbc.saving". With no slash, lastIndexOf gives -1
// and left(0) leaves no folder part.
QString SaveTarget(const QString& path)
{
    if (!IsForeignFileName(path))
        return path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return path.left(slash + 1) + QStringLiteral(".") +
           QString::fromLatin1(EncodeFileName(path.mid(slash + 1)).toHex()) + QStringLiteral(".saving");
}

bool RemoveFileName(const QString& path)
{
    return !path.isEmpty() && ::unlink(EncodeFileName(path).constData()) == 0;
}

// Example: for "/a/b" + U+DCCD + "/c" the first escape is at 4 and the slash before it at 2,
// giving "/a". A foreign first component under root gives "/", and a relative one with no slash
// gives an empty string.
QString NameableFolder(const QString& path)
{
    const qsizetype foreign = std::find_if(path.begin(), path.end(), IsEscape) - path.begin();
    if (foreign == path.size())
        return path;
    // The folder holding the first component with foreign bytes.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), foreign);
    if (slash <= 0)
        return slash == 0 ? QStringLiteral("/") : QString();
    return path.left(slash);
}

// fstatat uses the folder's descriptor with no flags, so links are followed and entries it cannot
// stat are dropped. Names are sorted as raw bytes before decoding. A folder that cannot be opened
// gives an empty list.
QStringList FileNamesIn(const QString& folder, bool filesOnly)
{
    QStringList names;
    const QByteArray path = EncodeFileName(folder);
    DIR* dir = ::opendir(path.constData());
    if (dir == nullptr)
        return names;
    std::vector<QByteArray> found;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        if (filesOnly) {
            struct stat st {};
            if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
                continue;
        }
        found.push_back(name.toByteArray());
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    names.reserve(qsizetype(found.size()));
    for (const QByteArray& name : found)
        names.append(DecodeFileName(name));
    return names;
}

QStringList ForeignFileNames(const QString& folder, bool filesOnly)
{
    QStringList names = FileNamesIn(folder, filesOnly);
    names.removeIf([](const QString& name) { return !IsForeignFileName(name); });
    return names;
}

// At most five names are quoted, followed by an ellipsis when there are more, while the count is
// always the full list's size.
QString ForeignFileNamesNote(const QString& folder, const QStringList& names)
{
    QStringList shown;
    for (const QString& name : names.mid(0, 5))
        shown.append(QStringLiteral("“%1”").arg(ShownFileName(name)));
    if (names.size() > 5)
        shown.append(QStringLiteral("…"));
    const QString where = QDir::toNativeSeparators(ShownFileName(folder));
    return QStringLiteral("文件夹“%1”中有 %2 个文件或文件夹的名称不是 UTF-8 编码（%3），文件对话框无法列出它们。"
                          "可在终端中运行 convmv -f gbk -t utf8 -r --notest \"%1\" 把它们改为 UTF-8 名称。")
        .arg(where)
        .arg(names.size())
        .arg(shown.join(QStringLiteral("、")));
}

// The path is taken fully percent-encoded and decoded to raw bytes, so an encoded byte that is not
// UTF-8 stays one byte and is escaped. A share's host is prefixed as //host, and a URL that is not
// local gives an empty string.
QString LocalFileOfUrl(const QUrl& url)
{
    if (!url.isLocalFile())
        return QString();
    const QString path = DecodeFileName(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
    // A share's host, as Qt gives it (//host/path).
    return url.host().isEmpty() ? path : QStringLiteral("//") + url.host() + path;
}

// argv[0] is skipped, and each remaining argument is decoded as a path.
QStringList CommandLineArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(DecodeFileName(argv[i]));
    return arguments;
}

} // namespace platform
