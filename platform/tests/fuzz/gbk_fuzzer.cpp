// Fuzz target: the GBK conversions every text of a camera file, report, INI
// file or archive goes through. Whatever the bytes:
// - decoding gives valid UTF-16 (no lone surrogate), and the UTF-8 and
//   QString paths agree;
// - what decoding gives encodes and decodes again to the same text (a
//   character GBK cannot hold becomes '?', U+FFFD among them);
// - a cut never ends inside a double-byte character, fits its limit and
//   decodes to a prefix of the whole; the text cut on encoding likewise;
// - the code page converter reads every byte (a lone lead byte becomes
//   U+FFFD) and what it encodes decodes to exactly the character encoded.
#include "platform/codepage.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool ValidUtf16(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

// text with every character GBK cannot hold as '?', as encoding makes it.
QString Encodable(const QString& text)
{
    return platform::fromGbk(platform::toGbk(text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const QString text = platform::fromGbk(bytes);
    Check(ValidUtf16(text));
    const std::string utf8 = platform::gbkToUtf8(std::string(bytes.constData(), std::size_t(bytes.size())));
    Check(QString::fromStdString(utf8) == text);

    // Decoded text survives a round trip once its unencodable characters
    // have become '?'.
    const QString settled = Encodable(text);
    Check(platform::fromGbk(platform::toGbk(settled)) == settled);
    const std::string back = platform::utf8ToGbk(utf8);
    Check(QByteArray::fromStdString(back) == platform::toGbk(text));

    // The input read as UTF-8 (what a dialog or INI file hands over).
    const QString typed = QString::fromUtf8(bytes);
    const QByteArray typedGbk = platform::toGbk(typed);
    Check(platform::fromGbk(typedGbk) == Encodable(typed));

    // Cuts at every limit up to a little past the end, thinned for long
    // inputs.
    const std::size_t step = size > 64 ? size / 32 : 1;
    for (std::size_t limit = 0; limit <= size + 2; limit += step) {
        const QByteArray cut = platform::truncateGbk(bytes, limit);
        Check(std::size_t(cut.size()) <= limit);
        Check(std::size_t(cut.size()) == platform::gbkFitLength(bytes, limit));
        Check(bytes.startsWith(cut));
        // Cutting what was cut changes nothing.
        Check(platform::truncateGbk(cut, limit) == cut);
        const QByteArray encodedCut = platform::toGbk(typed, limit);
        Check(std::size_t(encodedCut.size()) <= limit);
        Check(typedGbk.startsWith(encodedCut));
        Check(platform::truncateGbk(encodedCut, limit) == encodedCut);
    }

    static platform::CodePageConverter gbk(platform::kGbkCodePage);
    static platform::CodePageConverter western(platform::kWesternCodePage);
    for (platform::CodePageConverter* converter : {&gbk, &western}) {
        const QString decoded = converter->decode(bytes);
        Check(ValidUtf16(decoded));
        for (const uint scalar : decoded.toUcs4()) {
            const char32_t c = scalar;
            QByteArray out;
            if (!converter->encode(c, out))
                continue;
            Check(!out.isEmpty());
            Check(converter->decode(out).toUcs4() == QList<uint>{uint(c)});
        }
    }
    return 0;
}
