/*
 * Maps archive error codes to readable text and builds ArchiveError exceptions whose message adds
 * the byte offset. It also keeps a registry of archive classes, looked up by name. The registry
 * stores pointers to the classes it is given, so each class must outlive it. add throws
 * std::invalid_argument for a class it cannot accept or for a name already present, and find is a
 * linear search that returns null when nothing matches.
 */
#include "platform/archive.h"

#include <string>

namespace platform {
namespace {

struct ErrorText {
    ArchiveErrorCode code{};
    const char* text = nullptr;
};

constexpr ErrorText kErrorTexts[] = {
    {ArchiveErrorCode::EndOfData, "the archive ends inside a value"},
    {ArchiveErrorCode::BadCount, "a count or length in the archive exceeds the data left"},
    {ArchiveErrorCode::BadClass, "the archive holds an unknown or unexpected class"},
    {ArchiveErrorCode::BadSchema, "the archive holds a class with an unsupported schema"},
    {ArchiveErrorCode::BadIndex, "the archive refers to an object or class it does not hold"},
    {ArchiveErrorCode::TooManyObjects, "the archive holds too many objects"},
    {ArchiveErrorCode::TooDeep, "the archive nests objects too deeply"},
    {ArchiveErrorCode::BadValue, "the archive holds a value outside its range"},
};

} // namespace

// Linear search of the table; a code that is not listed, such as one cast from an unknown number,
// gets the generic text rather than null.
const char* archiveErrorText(ArchiveErrorCode code)
{
    for (const ErrorText& e : kErrorTexts) {
        if (e.code == code)
            return e.text;
    }
    return "unknown archive error";
}

// The message reads, for example, "the archive holds too many objects (at byte 1024)"; the code
// and the offset are also kept for callers that need them apart from the text.
ArchiveError::ArchiveError(ArchiveErrorCode code, std::size_t offset)
    : std::runtime_error(std::string(archiveErrorText(code)) + " (at byte " + std::to_string(offset) + ")"),
      m_code(code), m_offset(offset)
{
}

ArchiveClassRegistry::ArchiveClassRegistry(std::initializer_list<const ArchiveClass*> classes)
{
    for (const ArchiveClass* cls : classes)
        add(*cls);
}

void ArchiveClassRegistry::add(const ArchiveClass& cls)
{
    // The name limits match what readObject accepts from an archive, 1 to kMaxNameLength bytes,
    // and a class without create could never be instantiated while reading.
    if (cls.name.empty() || cls.name.size() > kMaxNameLength || cls.schema == 0xFFFF || cls.create == nullptr)
        throw std::invalid_argument("archive class cannot be registered: " + std::string(cls.name));
    if (find(cls.name) != nullptr)
        throw std::invalid_argument("archive class registered twice: " + std::string(cls.name));
    // Registration order is kept, and find walks the list in that order.
    m_classes.push_back(&cls);
}

const ArchiveClass* ArchiveClassRegistry::find(std::string_view name) const
{
    for (const ArchiveClass* cls : m_classes) {
        if (cls->name == name)
            return cls;
    }
    return nullptr;
}

} // namespace platform
