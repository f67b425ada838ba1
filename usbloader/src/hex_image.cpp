#include "hex_image.h"

#include <array>
#include <utility>

namespace usbloader {
namespace {

// A record with byte count n is 11 + 2n characters long; for example, count 2 gives 15 characters.
constexpr std::size_t kRecordOverhead = 11;  // ':' count(2) address(4) type(2) checksum(2)
// Data may end exactly here: address 0xFFFE with 2 bytes reaches 0x10000 and passes, while 3 bytes
// overflow.
constexpr std::uint32_t kAddressSpace = 0x10000;

// Only these six values are recognised; take reports any other type byte as UnknownType.
enum RecordType : std::uint8_t {
    kData = 0x00,
    kEnd = 0x01,
    kExtendedSegment = 0x02,
    kStartSegment = 0x03,
    kExtendedLinear = 0x04,
    kStartLinear = 0x05,
};

// Searched entry by entry by hexErrorText; a code absent from the table falls back to the generic
// text.
constexpr std::array<std::pair<HexError, const char*>, 16> kErrorTexts{{
    {HexError::None, "没有错误"},
    {HexError::Empty, "文件是空的"},
    {HexError::TooLarge, "文件大于 1 MiB"},
    {HexError::MissingMark, "有一条记录不以“:”开头"},
    {HexError::BadDigit, "记录中有不是十六进制数字的字符"},
    {HexError::ShortRecord, "有一条记录太短"},
    {HexError::LengthMismatch, "记录的长度与它的字节数不符"},
    {HexError::BadChecksum, "记录的校验和不对"},
    {HexError::BadLineEnd, "有一行以 CR 结尾，后面没有 LF"},
    {HexError::UnknownType, "记录的类型未知"},
    {HexError::BadEndRecord, "结束记录带有数据"},
    {HexError::UpperAddress, "扩展地址记录给出了不为 0 的高位地址"},
    {HexError::AddressOverflow, "记录的数据超出了地址 0xFFFF"},
    {HexError::MissingEnd, "缺少结束记录"},
    {HexError::DataAfterEnd, "结束记录之后还有内容"},
    {HexError::NoData, "文件中没有数据"},
}};

// Gives 0..15 for one digit of either case and -1 for anything else, which take uses to refuse the
// record.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The byte at digit pair `index` after the ':'; the digits are checked already.
std::uint8_t byteAt(std::string_view record, std::size_t index) {
    // Digit pair i sits at characters 1+2i and 2+2i: pair 0 is the count, 1 and 2 the address, 3
    // the type, 4 onward the data.
    return static_cast<std::uint8_t>(hexValue(record[1 + 2 * index]) * 16 +
                                     hexValue(record[2 + 2 * index]));
}

// Holds state across the lines of one file: the collected data records and whether the end record
// was seen.
struct Parser {
    HexImage image;
    bool ended = false;

    // Checks one line (without its line end) and takes its data.
    HexError take(std::string_view line) {
        // After the end record only empty lines pass, so blank lines may follow it but nothing
        // else.
        if (ended) return line.empty() ? HexError::None : HexError::DataAfterEnd;
        if (line.empty() || line[0] != ':') return HexError::MissingMark;
        for (std::size_t i = 1; i < line.size(); ++i) {
            // Every character is checked before any length, so byteAt can trust its digits; a CR
            // here is one not followed by LF, since the caller strips only that one.
            if (hexValue(line[i]) < 0) return line[i] == '\r' ? HexError::BadLineEnd : HexError::BadDigit;
        }
        // Also guarantees the count digits exist before byteAt reads them.
        if (line.size() < kRecordOverhead) return HexError::ShortRecord;
        const std::size_t count = byteAt(line, 0);
        // For example, count 2 with only 13 characters is refused here rather than read past its
        // end.
        if (line.size() != kRecordOverhead + 2 * count) return HexError::LengthMismatch;

        std::uint8_t sum = 0;
        // Adds count, both address bytes, type, data and checksum modulo 256; in the damaged test
        // record, 02+01+00+00+12+34+00 = 0x49, which is not 0, so it is refused.
        for (std::size_t i = 0; i < count + 5; ++i) sum = static_cast<std::uint8_t>(sum + byteAt(line, i));
        if (sum != 0) return HexError::BadChecksum;

        // The address is big-endian: pair 1 is the high byte.
        const auto address = static_cast<std::uint16_t>(byteAt(line, 1) << 8 | byteAt(line, 2));
        switch (byteAt(line, 3)) {
            case kData: {
                // The sum is computed as int, so 0xFFFF + 2 = 0x10001 is caught instead of
                // wrapping.
                if (address + count > kAddressSpace) return HexError::AddressOverflow;
                // An empty data record passes every check but is not stored, which keeps every
                // stored record non-empty.
                if (count == 0) return HexError::None;
                HexRecord record{address, std::vector<std::uint8_t>(count)};
                for (std::size_t i = 0; i < count; ++i) record.data[i] = byteAt(line, 4 + i);
                image.records.push_back(std::move(record));
                return HexError::None;
            }
            case kEnd:
                if (count != 0) return HexError::BadEndRecord;
                ended = true;
                return HexError::None;
            case kExtendedSegment:
            case kExtendedLinear:
                // Only an upper address of zero is accepted, and the record is then dropped, so
                // every address stays 16-bit.
                if (count != 2 || byteAt(line, 4) != 0 || byteAt(line, 5) != 0) {
                    return HexError::UpperAddress;
                }
                return HexError::None;
            case kStartSegment:
            case kStartLinear:
                // Start-address records are dropped without any check of their length.
                return HexError::None;
            default:
                return HexError::UnknownType;
        }
    }
};

}  // namespace

const char* hexErrorText(HexError error) {
    for (const auto& [code, text] : kErrorTexts) {
        if (code == error) return text;
    }
    return "未知错误";
}

HexParseResult parseHexImage(std::string_view text) {
    if (text.size() > kMaxHexFileSize) return {HexError::TooLarge, 0, {}};
    if (text.empty()) return {HexError::Empty, 0, {}};

    Parser parser;
    std::size_t lineNumber = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        ++lineNumber;
        // Only LF ends a line; a last line ending in CR without LF keeps that CR and fails as
        // BadLineEnd.
        const std::size_t newline = text.find('\n', pos);
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
        std::string_view line = text.substr(pos, end - pos);
        if (newline != std::string_view::npos && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // The first failing line stops the parse and reports its 1-based number.
        if (const HexError error = parser.take(line); error != HexError::None) {
            return {error, lineNumber, {}};
        }
        // A final LF ends the loop, so it yields no extra empty line.
        pos = newline == std::string_view::npos ? text.size() : newline + 1;
    }
    // MissingEnd is checked before NoData, so a file lacking both reports MissingEnd.
    if (!parser.ended) return {HexError::MissingEnd, 0, {}};
    if (parser.image.records.empty()) return {HexError::NoData, 0, {}};
    return {HexError::None, 0, std::move(parser.image)};
}

}  // namespace usbloader
