/*
 * Parses a text file of "id=text" lines into a table of replacement strings. StringTable::Find
 * prefers an entry in m_overrides over the built-in entry of the same id. A string's first line
 * serves as its prompt and the rest as its tip.
 */
#include "platform/string_overrides.h"

#include "platform/regular_file.h"

namespace platform {

bool ReadStringOverrides(const QString& path, QHash<int, QString>* out)
{
    QByteArray bytes;
    // On any refusal *out is left as it was and false is returned; the file is read with a 4 MiB
    // limit.
    if (ReadRegularFile(path, 4 * 1024 * 1024, &bytes) != OpenRefusal::None)
        return false;
    QHash<int, QString> table;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        bool ok = false;
        // eq > 0 demands a non-empty id before '=': "=x", "abc=x" and lines without '=' are
        // skipped. Example: "12=Save\nWrites it" gives id 12 with text "Save" and a newline before
        // "Writes it".
        const int id = eq > 0 ? line.left(eq).trimmed().toInt(&ok) : 0;
        if (!ok)
            continue;
        QString text = line.mid(eq + 1);
        text.replace(QLatin1String("\\n"), QLatin1String("\n"));
        table.insert(id, text);
    }
    *out = std::move(table);
    return true;
}

StringTable::StringTable(std::span<const Entry> builtIn)
{
    for (const Entry& e : builtIn)
        m_builtIn.insert(e.id, QString::fromUtf8(e.text));
}

const QString* StringTable::Find(int id) const
{
    if (const auto it = m_overrides.constFind(id); it != m_overrides.constEnd())
        return &*it;
    if (const auto it = m_builtIn.constFind(id); it != m_builtIn.constEnd())
        return &*it;
    return nullptr;
}

QString StringTable::PromptOf(const QString& text) { return text.section(QLatin1Char('\n'), 0, 0); }

QString StringTable::TipOf(const QString& text)
{
    const qsizetype at = text.indexOf(QLatin1Char('\n'));
    return at < 0 ? QString() : text.mid(at + 1);
}

} // namespace platform
