/*
 * Supplies the rich text a new text object starts with. LoadDefaultRichText asks the document
 * environment for a file in the program folder, takes it only when it reads within the size cap
 * and starts with an RTF header, and otherwise falls back to the fixed RTF literal of
 * BuiltInDefaultRichText. A missing file is warned about at most once per process, and no warning
 * at all is given when there is no path to look in.
 */
#include "content/default_text.h"
#include "platform/regular_file.h"

#include "document/document_environment.h"

#include <QFile>
#include <QLoggingCategory>

#include <atomic>

namespace {

// 1 << 20 is 1,048,576 bytes, the largest file the read accepts.
constexpr qint64 kMaxDefaultTextBytes = 1 << 20;

} // namespace

QByteArray BuiltInDefaultRichText()
{
    return QByteArrayLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fcharset134 "
                             "\\'cb\\'ce\\'cc\\'e5;}}\r\n\\viewkind4\\uc1\\pard\\lang2052\\f0\\fs21\\par\r\n}\r\n");
}

QByteArray LoadDefaultRichText(const DocumentEnvironment& env)
{
    // Shared by all calls and threads; exchange lets only the first failing call print the
    // warning.
    static std::atomic<bool> warned{false};
    // Without a program folder there is no file to look for: the built-in
    // text is used silently.
    const QString path = env.FindProgramFile(QStringLiteral("wenben.dat"));
    if (path.isEmpty())
        return BuiltInDefaultRichText();
    QByteArray bytes;
    // A file that reads but does not start with "{\rtf" is treated like a missing one.
    if (platform::ReadRegularFile(path, kMaxDefaultTextBytes, &bytes) == platform::OpenRefusal::None &&
        bytes.startsWith("{\\rtf"))
        return bytes;
    if (!warned.exchange(true))
        qWarning("%s is missing or unreadable; using the built-in default text", qUtf8Printable(path));
    return BuiltInDefaultRichText();
}
