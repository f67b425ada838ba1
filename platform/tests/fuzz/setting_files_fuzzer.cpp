// Fuzz target: the settings files read from disk: a per-user field.ini as
// the programs check it at start, an INI file read and written key by key,
// and a string override file. The input is the file's bytes. Whatever they
// hold:
// - the field.ini check starts from a usable text: the user's own when it
//   meets the requirement, else the installed default, with the damaged
//   file named, kept aside and replaced; a second check then finds nothing
//   wrong;
// - a key written to the file reads back, and every other key the file
//   named keeps its value;
// - an override file reads into texts without line breaks but those "\n"
//   stands for.
#include "fuzz_scratch.h"
#include "platform/codepage.h"
#include "platform/ini_file.h"
#include "platform/program_ini.h"
#include "platform/string_overrides.h"

#include <QByteArray>
#include <QDir>
#include <QHash>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

using fuzz::Check;
using fuzz::Scratch;
using fuzz::WriteScratchFile;

namespace {

// The programs' requirement: a palette count in [COMMON].
QString NeedsPalettes(const platform::IniDocument& doc)
{
    return doc.readInt(u"COMMON", u"PalletteNum", 0) > 0 ? QString() : QStringLiteral("no palettes");
}

void CheckProgramIni(const QByteArray& bytes)
{
    const QString user = Scratch().filePath(QStringLiteral("user"));
    const QString defaults = Scratch().filePath(QStringLiteral("defaults"));
    QDir(user).removeRecursively();
    QDir().mkpath(user);
    QDir().mkpath(defaults);
    static const QByteArray kDefault("[COMMON]\r\nPalletteNum=3\r\nStyleNum=1\r\n");
    WriteScratchFile(QStringLiteral("defaults/field.ini"), kDefault);
    WriteScratchFile(QStringLiteral("user/field.ini"), bytes);

    const platform::ProgramIni first = platform::LoadProgramIni(user, defaults, QStringLiteral("field.ini"), NeedsPalettes);
    Check(NeedsPalettes(first.doc).isEmpty());
    if (first.problem.isEmpty()) {
        Check(first.doc.toBytes() == bytes);
    } else {
        Check(first.doc.toBytes() == kDefault);
        Check(QFile::exists(first.path + QStringLiteral(".damaged")));
    }
    const platform::ProgramIni second = platform::LoadProgramIni(user, defaults, QStringLiteral("field.ini"), NeedsPalettes);
    Check(second.problem.isEmpty());
    Check(second.doc.toBytes() == first.doc.toBytes());
}

// The section and key names the text's lines spell, read loosely: what the
// document finds under them must not change when another key is written.
std::vector<std::pair<QString, QString>> NamedKeys(const QByteArray& bytes)
{
    std::vector<std::pair<QString, QString>> keys;
    QString section;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[') && line.contains(']')) {
            section = platform::fromGbk(line.mid(1, line.indexOf(']') - 1));
        } else if (const qsizetype eq = line.indexOf('='); eq > 0 && keys.size() < 256) {
            keys.emplace_back(section, platform::fromGbk(line.left(eq)));
        }
    }
    return keys;
}

void CheckIniFile(const QByteArray& bytes)
{
    const QString path = WriteScratchFile(QStringLiteral("settings.ini"), bytes);
    platform::IniFile file(path);
    const platform::IniDocument before = file.load();
    Check(before.toBytes() == bytes);
    const std::vector<std::pair<QString, QString>> keys = NamedKeys(bytes);
    // A section the text names, when its name is one the programs could
    // write (GBK holds it); else a new one.
    QString section = keys.empty() ? QString() : keys.front().first;
    if (section.isEmpty() || platform::fromGbk(platform::toGbk(section)) != section)
        section = QStringLiteral("Fuzz");
    if (!file.writeString(section, u"FuzzKey", u"值 1"))
        return;
    Check(file.readString(section, u"FuzzKey") == QStringLiteral("值 1"));
    Check(file.writeInt(section, u"FuzzNumber", -42));
    Check(file.readInt(section, u"FuzzNumber", 0) == -42);
    const platform::IniDocument after = file.load();
    for (const auto& [name, key] : keys) {
        if (key.trimmed().compare(u"FuzzKey", Qt::CaseInsensitive) == 0 ||
            key.trimmed().compare(u"FuzzNumber", Qt::CaseInsensitive) == 0)
            continue;
        Check(after.value(name, key) == before.value(name, key));
    }
}

void CheckStringOverrides(const QByteArray& bytes)
{
    const QString path = WriteScratchFile(QStringLiteral("strings.txt"), bytes);
    QHash<int, QString> texts;
    Check(platform::ReadStringOverrides(path, &texts));
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        Check(!it.value().contains(u'\n') || bytes.contains("\\n"));
    platform::StringTable table({});
    Check(table.LoadOverrides(path));
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        const QString* found = table.Find(it.key());
        Check(found != nullptr && *found == it.value());
        Check(platform::StringTable::PromptOf(*found) + (found->contains(u'\n') ? QStringLiteral("\n") + platform::StringTable::TipOf(*found) : QString()) == *found);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    CheckProgramIni(bytes);
    CheckIniFile(bytes);
    CheckStringOverrides(bytes);
    return 0;
}
