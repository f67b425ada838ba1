/*
 * Keeps a most-recent-first list of file paths, capped at kSize entries and mirrored into the
 * "Recent File List" settings section under the keys File1 to FileN. ReadList loads that section.
 * Add, Remove and Rename change the in-memory list and then have writeList rewrite every slot.
 * MenuText turns an entry into a numbered menu label and shortens long paths through
 * AbbreviatedName. Without a settings object, reads leave the list empty and writes do nothing,
 * but edits still change the list in memory.
 */
#include "skin/recent_file_list.h"

#include "platform/file_names.h"
#include "platform/settings.h"

#include <QDir>

namespace {

const QString kSection = QStringLiteral("Recent File List");

// Keys are one-based: index 0 is "File1".
QString entryName(int index) { return QStringLiteral("File%1").arg(index + 1); }

} // namespace

void CRecentFileList::ReadList()
{
    // Cleared first, so a missing settings object leaves an empty list and no stale entries.
    m_files.clear();
    if (m_settings == nullptr)
        return;
    for (int i = 0; i < kSize; ++i) {
        const QString file = m_settings->readString(kSection, entryName(i));
        // An empty slot is skipped without ending the loop, so later slots are still read; a
        // repeated path keeps its first position.
        if (!file.isEmpty() && !m_files.contains(file))
            m_files.append(file);
    }
}

void CRecentFileList::Add(const QString& path)
{
    // Made absolute and cleaned, so "docs/./a.txt" and "docs/a.txt" match one stored entry;
    // removing before prepending moves an existing entry to the front instead of duplicating it.
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    m_files.removeAll(clean);
    m_files.prepend(clean);
    // The oldest entries fall off the end.
    while (m_files.size() > kSize)
        m_files.removeLast();
    writeList();
}

void CRecentFileList::Remove(int index)
{
    // An out-of-range index changes nothing and writes nothing.
    if (index < 0 || index >= m_files.size())
        return;
    m_files.removeAt(index);
    writeList();
}

bool CRecentFileList::Rename(const QString& from, const QString& to)
{
    const auto clean = [](const QString& path) { return QDir::cleanPath(QDir(path).absolutePath()); };
    // Matched in the same cleaned absolute form Add stores; an unknown path returns false without
    // writing.
    const qsizetype at = m_files.indexOf(clean(from));
    if (at < 0)
        return false;
    const QString renamed = clean(to);
    m_files[at] = renamed;
    // Walks backwards so removeAt never shifts an index still to be visited; any other copy of the
    // new name goes, and the renamed entry keeps its place.
    for (qsizetype i = m_files.size() - 1; i >= 0; --i) {
        if (i != at && m_files[i] == renamed)
            m_files.removeAt(i);
    }
    writeList();
    return true;
}

void CRecentFileList::writeList() const
{
    if (m_settings == nullptr)
        return;
    const platform::Settings::SaveBatch batch(*m_settings);
    // All kSize slots are written; value(i) past the end gives an empty string, which blanks slots
    // left over from a longer list.
    for (int i = 0; i < kSize; ++i)
        m_settings->writeString(kSection, entryName(i), m_files.value(i));
}

QString CRecentFileList::MenuText(int index) const
{
    if (index < 0 || index >= m_files.size())
        return QString();
    // A name in foreign bytes shows its characters (platform/file_names.h).
    QString name = AbbreviatedName(platform::ShownFileName(m_files[index]));
    // A doubled ampersand shows as a literal '&', so only the leading "&1" to "&N" acts as the
    // mnemonic: index 0 with "/tmp/a&b" gives "&1 /tmp/a&&b".
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(name);
}

QString CRecentFileList::AbbreviatedName(const QString& path, int maxLength)
{
    if (path.size() <= maxLength)
        return path;
    const QStringList parts = path.split(QLatin1Char('/'));
    // With fewer than three parts, only the last part is returned, and it may still be longer than
    // maxLength.
    if (parts.size() < 3)
        return parts.last();
    // "/home/..." keeps "/home", "a/b/..." keeps "a".
    const QString head = parts[0].isEmpty() ? QLatin1Char('/') + parts[1] : parts[0];
    const int firstTail = parts[0].isEmpty() ? 2 : 1;
    QString tail = parts.last();
    // Prepends directories from the end while head, "/.../" (5 characters) and tail fit:
    // "/home/u/docs/file.txt" with maxLength 20 has head "/home"; "docs/file.txt" needs 23, so the
    // result is "/home/.../file.txt" (18).
    for (int i = int(parts.size()) - 2; i >= firstTail; --i) {
        const QString longer = parts[i] + QLatin1Char('/') + tail;
        if (head.size() + 5 + longer.size() > maxLength)
            break;
        tail = longer;
    }
    // If even the last part does not fit beside the head, the bare tail is returned, and it may
    // still exceed maxLength.
    if (head.size() + 5 + tail.size() > maxLength)
        return tail;
    return head + QStringLiteral("/.../") + tail;
}
