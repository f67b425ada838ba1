// Compound files over libgsf: GsfInfileMSOle for reading, GsfOutfileMSOle for
// writing.
#include "platform/compound_file.h"

#include "platform/save_leftovers.h"
#include "platform/save_file.h"

#include "platform/lazy_library.h"
#include "platform/regular_file.h"
#include "platform/system_error_text.h"
#include "platform/file_names.h"

#include <QFile>
#include <QFileInfo>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// libgsf (with the GObject functions it is used through), opened when the
// first compound file is read or written: a program starts without it.
struct GsfCalls {
    // Each member is a function pointer typed after the libgsf or GLib declaration, so calls
    // through it are type-checked as direct calls would be.
    decltype(&::gsf_init) gsf_init = nullptr;
    decltype(&::g_object_ref) object_ref = nullptr; // g_object_ref and g_object_unref are also macros
    decltype(&::g_object_unref) object_unref = nullptr;
    decltype(&::g_error_free) g_error_free = nullptr;
    decltype(&::g_type_check_instance_is_a) g_type_check_instance_is_a = nullptr;
    decltype(&::gsf_infile_get_type) gsf_infile_get_type = nullptr;
    decltype(&::gsf_input_size) gsf_input_size = nullptr;
    decltype(&::gsf_input_tell) gsf_input_tell = nullptr;
    decltype(&::gsf_input_seek) gsf_input_seek = nullptr;
    decltype(&::gsf_input_read) gsf_input_read = nullptr;
    decltype(&::gsf_input_stdio_new_FILE) gsf_input_stdio_new_FILE = nullptr;
    decltype(&::gsf_infile_num_children) gsf_infile_num_children = nullptr;
    decltype(&::gsf_infile_child_by_index) gsf_infile_child_by_index = nullptr;
    decltype(&::gsf_infile_name_by_index) gsf_infile_name_by_index = nullptr;
    decltype(&::gsf_infile_msole_new) gsf_infile_msole_new = nullptr;
    decltype(&::gsf_outfile_new_child) gsf_outfile_new_child = nullptr;
    decltype(&::gsf_outfile_msole_new) gsf_outfile_msole_new = nullptr;
    decltype(&::gsf_output_write) gsf_output_write = nullptr;
    decltype(&::gsf_output_close) gsf_output_close = nullptr;
    decltype(&::gsf_output_stdio_new_FILE) gsf_output_stdio_new_FILE = nullptr;
    QString error; // why the library cannot be used; empty when it can
};

// Returns the table that LibraryCalls fills from the library; the lambda reports whether every
// symbol resolved.
const GsfCalls& Gsf()
{
    return LibraryCalls<GsfCalls>(GSF_SONAME, [](LazyLibrary& lib, GsfCalls& calls) {
        // The && chain stops at the first missing symbol, leaving every later pointer null.
        const bool all = lib.resolve(calls.gsf_init, "gsf_init") &&
                         lib.resolve(calls.object_ref, "g_object_ref") &&
                         lib.resolve(calls.object_unref, "g_object_unref") &&
                         lib.resolve(calls.g_error_free, "g_error_free") &&
                         lib.resolve(calls.g_type_check_instance_is_a, "g_type_check_instance_is_a") &&
                         lib.resolve(calls.gsf_infile_get_type, "gsf_infile_get_type") &&
                         lib.resolve(calls.gsf_input_size, "gsf_input_size") &&
                         lib.resolve(calls.gsf_input_tell, "gsf_input_tell") &&
                         lib.resolve(calls.gsf_input_seek, "gsf_input_seek") &&
                         lib.resolve(calls.gsf_input_read, "gsf_input_read") &&
                         lib.resolve(calls.gsf_input_stdio_new_FILE, "gsf_input_stdio_new_FILE") &&
                         lib.resolve(calls.gsf_infile_num_children, "gsf_infile_num_children") &&
                         lib.resolve(calls.gsf_infile_child_by_index, "gsf_infile_child_by_index") &&
                         lib.resolve(calls.gsf_infile_name_by_index, "gsf_infile_name_by_index") &&
                         lib.resolve(calls.gsf_infile_msole_new, "gsf_infile_msole_new") &&
                         lib.resolve(calls.gsf_outfile_new_child, "gsf_outfile_new_child") &&
                         lib.resolve(calls.gsf_outfile_msole_new, "gsf_outfile_msole_new") &&
                         lib.resolve(calls.gsf_output_write, "gsf_output_write") &&
                         lib.resolve(calls.gsf_output_close, "gsf_output_close") &&
                         lib.resolve(calls.gsf_output_stdio_new_FILE, "gsf_output_stdio_new_FILE");
        // gsf_init runs only once the whole table is complete, before any other libgsf call goes
        // through it.
        if (all)
            calls.gsf_init();
        return all;
    });
}

// False (with the reason in *error) when libgsf cannot be used.
bool loadGsf(QString* error)
{
    // openCompoundFile and saveCompoundFile both call this first, so no pointer in the table is
    // used when the library could not be loaded.
    if (Gsf().error.isEmpty())
        return true;
    if (error != nullptr)
        *error = Gsf().error;
    return false;
}

// Owns one GObject reference.
template <class T>
class GRef {
public:
    GRef() = default;
    // Adopts a reference the caller already holds; no extra reference is taken.
    explicit GRef(T* object) : m_object(object) {}
    ~GRef() { reset(); }
    // Copying is deleted and moving empties the source, so each reference is released once.
    GRef(const GRef&) = delete;
    GRef& operator=(const GRef&) = delete;
    GRef(GRef&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }

    T* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // An empty GRef never calls into the library, so default-constructed ones are harmless even
    // when libgsf is not loaded.
    void reset()
    {
        if (m_object != nullptr)
            Gsf().object_unref(m_object);
        m_object = nullptr;
    }

private:
    T* m_object = nullptr;
};

void setError(QString* error, const QString& text)
{
    if (error != nullptr)
        *error = text;
}

// Frees err after taking its message, so the caller hands over ownership of err. A null error, or
// one without a message, gives the fallback text.
QString takeGError(GError* err, const char* fallback)
{
    QString text = err != nullptr && err->message != nullptr ? QString::fromUtf8(err->message)
                                                             : QString::fromUtf8(fallback);
    if (err != nullptr)
        Gsf().g_error_free(err);
    return text;
}

// ---- reading ----

class GsfStream : public Stream {
public:
    // Takes over the one reference passed in.
    explicit GsfStream(GsfInput* input) : m_input(input) {}

    std::uint64_t size() const override { return static_cast<std::uint64_t>(Gsf().gsf_input_size(m_input.get())); }
    std::uint64_t position() const override { return static_cast<std::uint64_t>(Gsf().gsf_input_tell(m_input.get())); }

    // A target past the end is refused here rather than passed to libgsf.
    bool seek(std::uint64_t pos) override
    {
        if (pos > size())
            return false;
        // gsf_input_seek returns TRUE on failure.
        return !Gsf().gsf_input_seek(m_input.get(), static_cast<gsf_off_t>(pos), G_SEEK_SET);
    }

    // Caps the read at the bytes left after the current position, so a request near the end
    // returns the smaller count. End of input and a failed libgsf read both return 0.
    std::uint64_t read(void* data, std::uint64_t count) override
    {
        const std::uint64_t left = size() - position();
        const std::uint64_t n = count < left ? count : left;
        if (n == 0)
            return 0;
        if (Gsf().gsf_input_read(m_input.get(), static_cast<size_t>(n), static_cast<guint8*>(data)) == nullptr)
            return 0;
        return n;
    }

    // The stream is opened for reading only, so every write fails.
    bool write(const void*, std::uint64_t) override { return false; }

private:
    GRef<GsfInput> m_input;
};

// A storage inside a compound file opened for reading; creating streams or storages in it returns
// null.
class GsfStorage : public Storage {
public:
    explicit GsfStorage(GsfInfile* infile) : m_infile(infile) {}

    bool isReadOnly() const override { return true; }

    // Lists children in libgsf's order. A child that cannot be opened or has no name is skipped
    // rather than failing the listing, and storages are given a size of 0.
    std::vector<StorageEntry> entries() const override
    {
        std::vector<StorageEntry> out;
        const int n = Gsf().gsf_infile_num_children(m_infile.get());
        for (int i = 0; i < n; ++i) {
            // Each child is opened only to classify and size it, and is released at the end of the
            // iteration.
            GRef<GsfInput> child(Gsf().gsf_infile_child_by_index(m_infile.get(), i));
            const char* name = Gsf().gsf_infile_name_by_index(m_infile.get(), i);
            if (!child || name == nullptr)
                continue;
            const bool storage = isStorage(child.get());
            out.push_back({QString::fromUtf8(name), storage,
                           storage ? 0 : static_cast<std::uint64_t>(Gsf().gsf_input_size(child.get()))});
        }
        return out;
    }

    std::unique_ptr<Stream> openStream(const QString& name) override
    {
        GRef<GsfInput> child = openChild(name);
        if (!child || isStorage(child.get()))
            return nullptr;
        // openChild's GRef releases its reference on return, so an extra reference is taken for
        // the new stream to own.
        return std::make_unique<GsfStream>(static_cast<GsfInput*>(Gsf().object_ref(child.get())));
    }

    std::unique_ptr<Storage> openStorage(const QString& name) override
    {
        GRef<GsfInput> child = openChild(name);
        if (!child || !isStorage(child.get()))
            return nullptr;
        // As with streams, the new storage owns a reference of its own; a storage child passed
        // isStorage, so it is a GsfInfile.
        return std::make_unique<GsfStorage>(reinterpret_cast<GsfInfile*>(Gsf().object_ref(child.get())));
    }

    std::unique_ptr<Stream> createStream(const QString&) override { return nullptr; }
    std::unique_ptr<Storage> createStorage(const QString&) override { return nullptr; }

private:
    // A child counts as a storage when it is a GsfInfile that reports a child count, so an empty
    // storage is still a storage.
    static bool isStorage(GsfInput* input)
    {
        return Gsf().g_type_check_instance_is_a(reinterpret_cast<GTypeInstance*>(input), Gsf().gsf_infile_get_type()) && Gsf().gsf_infile_num_children(reinterpret_cast<GsfInfile*>(input)) >= 0;
    }

    // Names match case-insensitively, and the first match wins when names differ only in case; an
    // empty GRef means there is no such child.
    GRef<GsfInput> openChild(const QString& name) const
    {
        const int n = Gsf().gsf_infile_num_children(m_infile.get());
        for (int i = 0; i < n; ++i) {
            const char* childName = Gsf().gsf_infile_name_by_index(m_infile.get(), i);
            if (childName != nullptr && QString::fromUtf8(childName).compare(name, Qt::CaseInsensitive) == 0)
                return GRef<GsfInput>(Gsf().gsf_infile_child_by_index(m_infile.get(), i));
        }
        return GRef<GsfInput>();
    }

    GRef<GsfInfile> m_infile;
};

// ---- writing ----

constexpr std::size_t kCopyChunk = 1 << 20;

// The system's cause of the last write that failed (0 for none), kept at
// once: later calls may change errno.
void NoteWriteFailure(int* systemError)
{
    // Only the first failure's errno is kept, so a later failure during cleanup does not replace
    // the original cause.
    if (*systemError == 0)
        *systemError = errno;
}

// Copies every entry of source into target recursively, writing streams in buffer-sized pieces.
// The first failure stops the copy and leaves its message in error; entries already written stay
// in the unfinished target, which saveCompoundFile then discards by cancelling the save.
bool writeTree(Storage& source, GsfOutfile* target, std::vector<char>& buffer, QString* error, int* systemError)
{
    for (const StorageEntry& entry : source.entries()) {
        const QByteArray name = entry.name.toUtf8();
        // The child is created before the source entry is opened, so a source that cannot be
        // opened fails after the child exists; the GRef releases the child either way.
        GRef<GsfOutput> child(Gsf().gsf_outfile_new_child(target, name.constData(), entry.isStorage));
        if (!child) {
            setError(error, QStringLiteral("cannot create the entry \"%1\"").arg(entry.name));
            return false;
        }
        if (entry.isStorage) {
            std::unique_ptr<Storage> sub = source.openStorage(entry.name);
            if (!sub) {
                setError(error, QStringLiteral("cannot open the storage \"%1\"").arg(entry.name));
                return false;
            }
            // The child was created with the storage flag set, so it is itself a GsfOutfile that
            // the recursion writes into.
            if (!writeTree(*sub, reinterpret_cast<GsfOutfile*>(child.get()), buffer, error, systemError))
                return false;
        } else {
            std::unique_ptr<Stream> stream = source.openStream(entry.name);
            // Streams are rewound first, because one may have been read before.
            if (!stream || !stream->seek(0)) {
                setError(error, QStringLiteral("cannot open the stream \"%1\"").arg(entry.name));
                return false;
            }
            const std::uint64_t size = stream->size();
            // A stream held in memory is written from there, in the same
            // pieces as a copied one.
            const QByteArray* held = stream->heldBytes();
            // The held bytes are used only when their length matches the stream's size; otherwise
            // the stream is read as usual.
            if (held != nullptr && static_cast<std::uint64_t>(held->size()) != size)
                held = nullptr;
            std::uint64_t copied = 0;
            while (copied < size) {
                // Held data is written from buffer-sized slices in place, without copying; other
                // streams are read into buffer.
                const std::uint64_t n =
                    held != nullptr ? std::min<std::uint64_t>(size - copied, buffer.size())
                                    : stream->read(buffer.data(), buffer.size());
                // A read that returns 0 before size is reached ends the loop, and the check after
                // it reports that as a read failure.
                if (n == 0)
                    break;
                const char* from = held != nullptr ? held->constData() + copied : buffer.data();
                if (!Gsf().gsf_output_write(child.get(), static_cast<size_t>(n), reinterpret_cast<const guint8*>(from))) {
                    NoteWriteFailure(systemError);
                    setError(error, QStringLiteral("cannot write the stream \"%1\"").arg(entry.name));
                    return false;
                }
                copied += n;
            }
            if (copied != size) {
                setError(error, QStringLiteral("cannot read the stream \"%1\"").arg(entry.name));
                return false;
            }
        }
        // Closing the child finishes that entry; a storage is closed only after all of its
        // children have been written and closed.
        if (!Gsf().gsf_output_close(child.get())) {
            setError(error, QStringLiteral("cannot finish the entry \"%1\"").arg(entry.name));
            return false;
        }
    }
    return true;
}

// Writes one entry whose bytes come from a producer callback, refusing an invalid name before
// anything is created. After a failed write, every later call to the write callback returns false
// without writing, so the producer can stop early. A write failure is reported ahead of the
// producer's own reason.
bool writeStreamed(const StreamedStream& streamed, GsfOutfile* target, QString* error, int* systemError)
{
    const QByteArray name = streamed.name.toUtf8();
    GRef<GsfOutput> child(isValidStorageName(streamed.name) ? Gsf().gsf_outfile_new_child(target, name.constData(), FALSE)
                                                            : nullptr);
    if (!child) {
        setError(error, QStringLiteral("cannot create the entry \"%1\"").arg(streamed.name));
        return false;
    }
    bool written = true;
    // Empty pieces are accepted without a library call.
    const StreamedStream::Write write = [&](QByteArrayView bytes) {
        if (written && !bytes.isEmpty()) {
            written = Gsf().gsf_output_write(child.get(), static_cast<size_t>(bytes.size()),
                                             reinterpret_cast<const guint8*>(bytes.data()));
            if (!written)
                NoteWriteFailure(systemError);
        }
        return written;
    };
    QString reason;
    // A missing producer counts as a failure to produce.
    const bool produced = streamed.produce && streamed.produce(write, &reason);
    if (!written) {
        setError(error, QStringLiteral("cannot write the stream \"%1\"").arg(streamed.name));
        return false;
    }
    if (!produced) {
        // The producer's own reason is passed on when it gave one.
        setError(error, reason.isEmpty() ? QStringLiteral("cannot make the stream \"%1\"").arg(streamed.name) : reason);
        return false;
    }
    if (!Gsf().gsf_output_close(child.get())) {
        NoteWriteFailure(systemError);
        setError(error, QStringLiteral("cannot finish the entry \"%1\"").arg(streamed.name));
        return false;
    }
    return true;
}

// Whether a write failed for a cause of the disk's own (a producer's own
// reason, or a stale errno after a library's failure, is kept as it was).
bool IsDiskCause(int systemError)
{
    // IsOutOfSpace decides the full-disk cases; an I/O error, a file too large or a read-only file
    // system count as disk causes as well.
    return IsOutOfSpace(systemError) || systemError == EIO || systemError == EFBIG || systemError == EROFS;
}

// A write the system refused, in the user's words; a full disk says what a
// safe save needs.
QString WriteFailureText(int systemError)
{
    // The system's text is followed by a note that writing failed. On a full disk, it also
    // explains that a save first writes a complete new copy in the same folder before replacing
    // the original, so that folder needs room for one more report. Every message ends by saying
    // that the original file was not changed.
    QString text = SystemErrorText(systemError) + QStringLiteral("，写入失败。");
    if (IsOutOfSpace(systemError))
        text += QStringLiteral("保存时先在同一文件夹中写出一份完整的新文件，写完后才替换原文件，"
                               "所以那里还需要能再放下一份报告的空间。请腾出空间，或另存到其他磁盘。");
    return text + QStringLiteral("原文件没有改动。");
}

} // namespace

namespace {

// Whether the root entry of the compound file open at fd names siblings.
// A root entry has none; libgsf reads the entries such a root names anyway
// and then holds them nowhere, so that they stay allocated for as long as
// the program runs (a damaged or hostile file, opened again and again,
// would grow the program). False when the header or the entry cannot be
// read: libgsf refuses such a file itself.
bool RootEntryHasSiblings(int fd)
{
    constexpr std::size_t kHeaderSize = 512;
    constexpr unsigned char kSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    constexpr std::size_t kSectorShiftAt = 0x1E;
    constexpr std::size_t kDirectoryStartAt = 0x30;
    constexpr std::size_t kLeftSiblingAt = 0x44;
    constexpr std::size_t kRightSiblingAt = 0x48;
    constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;
    // pread reads at an offset without moving the descriptor's file position, so the FILE opened
    // on fd later still starts at the beginning. Offsets beyond what off_t can hold are refused.
    const auto readAt = [fd](unsigned char* into, std::size_t size, std::uint64_t at) {
        return at <= std::uint64_t(std::numeric_limits<off_t>::max()) &&
               ::pread(fd, into, size, off_t(at)) == ssize_t(size);
    };
    // Decodes 2 or 4 bytes little-endian: the bytes 0x00 0x02 read with a width of 2 give 0x0200.
    const auto le = [](const unsigned char* at, int bytes) {
        std::uint32_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | at[i];
        return value;
    };
    std::array<unsigned char, kHeaderSize> header{};
    if (!readAt(header.data(), header.size(), 0) || std::memcmp(header.data(), kSignature, sizeof kSignature) != 0)
        return false;
    const std::uint32_t shift = le(header.data() + kSectorShiftAt, 2);
    // Any other shift is left for libgsf to judge; within this range the shifted offsets below
    // still fit in 64 bits.
    if (shift < 6 || shift >= 31)
        return false;
    // The first sector of the directory, after the header's own sector.
    const std::uint64_t at = std::max<std::uint64_t>(kHeaderSize, std::uint64_t(1) << shift) +
                             (std::uint64_t(le(header.data() + kDirectoryStartAt, 4)) << shift);
    // The root entry is the directory's first entry. With shift 9 and directory sector 3 it is at
    // 512 + 3·512 = 2048; with shift 12 the header still fills a whole 4096-byte sector, giving
    // 4096 + 3·4096 = 16384. Only the bytes up to and including the right sibling field are read.
    std::array<unsigned char, kRightSiblingAt + 4> root{};
    if (!readAt(root.data(), root.size(), at))
        return false;
    // (The root naming itself is refused by libgsf without a leak.)
    const auto sibling = [](std::uint32_t entry) { return entry != kNoEntry && entry != 0; };
    return sibling(le(root.data() + kLeftSiblingAt, 4)) || sibling(le(root.data() + kRightSiblingAt, 4));
}

} // namespace

std::unique_ptr<Storage> openCompoundFile(const QString& path, QString* error, OpenRefusal* why)
{
    // Callers may pass null for why; the cause then goes to a local instead.
    OpenRefusal ignored = OpenRefusal::None;
    OpenRefusal& cause = why != nullptr ? *why : ignored;
    cause = OpenRefusal::None;
    if (!loadGsf(error))
        return nullptr;
    // Only a regular file: the library would wait on a pipe and copy a
    // device into memory until it ends.
    const int fd = OpenRegularFile(path, &cause);
    if (fd < 0) {
        setError(error, OpenRefusalText(cause, path));
        return nullptr;
    }
    // Refused as damaged before libgsf ever parses the directory.
    if (RootEntryHasSiblings(fd)) {
        ::close(fd);
        cause = OpenRefusal::Damaged;
        setError(error, QStringLiteral("the directory of the compound file is damaged"));
        return nullptr;
    }
    // From here on, fp owns fd, so fclosing it on a later failure closes the descriptor too.
    FILE* fp = ::fdopen(fd, "rb");
    if (fp == nullptr) {
        ::close(fd);
        cause = OpenRefusal::ReadError;
        setError(error, OpenRefusalText(cause, path));
        return nullptr;
    }
    GError* err = nullptr;
    // With keep_open set to FALSE, the input closes fp when it is freed, so fp is closed here only
    // when no input was made.
    GRef<GsfInput> input(Gsf().gsf_input_stdio_new_FILE(EncodeFileName(path).constData(), fp, FALSE));
    if (!input) {
        std::fclose(fp);
        cause = OpenRefusal::ReadError;
        setError(error, OpenRefusalText(cause, path));
        return nullptr;
    }
    // The new GsfStorage takes over the infile's reference, and input's GRef releases this
    // function's reference when it returns.
    GsfInfile* infile = Gsf().gsf_infile_msole_new(input.get(), &err);
    if (infile == nullptr) {
        cause = OpenRefusal::Damaged;
        // takeGError frees err, and a null err gets the fallback text.
        setError(error, takeGError(err, "not a compound file"));
        return nullptr;
    }
    return std::make_unique<GsfStorage>(infile);
}

bool saveCompoundFile(Storage& root, const QString& path, QString* error)
{
    return saveCompoundFile(root, {}, path, error);
}

// Writes streamed entries first, then the tree under root, into a SaveFile that is committed only
// when everything succeeded. On any failure the temporary file is cancelled and path keeps its old
// content.
bool saveCompoundFile(Storage& root, const std::vector<StreamedStream>& streamed, const QString& path, QString* error)
{
    if (!loadGsf(error))
        return false;
    SaveFile file(path);
    // errno is cleared so that the value read after a failed open comes from this open alone, and
    // a stale error is not shown as a disk problem.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int cause = errno;
        // Disk causes get the text meant for the user; other failures use SaveFile's own message.
        setError(error, IsDiskCause(cause) ? WriteFailureText(cause) : file.errorString());
        return false;
    }

    // libgsf writes through its own FILE on a duplicate of the temporary
    // file's descriptor; SaveFile then syncs it and renames it over path.
    const int fd = ::dup(file.handle());
    FILE* fp = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (fp == nullptr) {
        if (fd >= 0)
            ::close(fd);
        setError(error, QStringLiteral("cannot write the temporary file"));
        file.cancelWriting();
        return false;
    }
    // Closed however the save ends (a producer may throw).
    std::unique_ptr<FILE, int (*)(FILE*)> closeAtEnd(fp, &std::fclose);
    // Full buffering batches libgsf's small writes, so some errors surface only at the fflush
    // checked below.
    std::setvbuf(fp, nullptr, _IOFBF, 1 << 16);

    bool ok = true;
    int systemError = 0;
    {
        // With keep_open set to TRUE, sink leaves fp open, so it can still be flushed and checked
        // once libgsf is done with it.
        GRef<GsfOutput> sink(Gsf().gsf_output_stdio_new_FILE(EncodeFileName(path).constData(), fp, TRUE));
        GRef<GsfOutfile> ole(sink ? Gsf().gsf_outfile_msole_new(sink.get()) : nullptr);
        if (!ole) {
            setError(error, QStringLiteral("cannot start the compound file"));
            ok = false;
        } else {
            // The first failure skips the remaining streamed entries and the tree.
            for (const StreamedStream& s : streamed) {
                ok = writeStreamed(s, ole.get(), error, &systemError);
                if (!ok)
                    break;
            }
            if (ok) {
                std::vector<char> buffer(kCopyChunk);
                ok = writeTree(root, ole.get(), buffer, error, &systemError);
            }
            // Closing the root writes the directory and allocation tables.
            const bool closed = Gsf().gsf_output_close(reinterpret_cast<GsfOutput*>(ole.get()));
            if (!closed)
                NoteWriteFailure(&systemError);
            if (ok && !closed) {
                setError(error, QStringLiteral("cannot finish the compound file"));
                ok = false;
            }
        }
    }
    // The scope above has ended, so ole and sink are released before fp is flushed; write errors
    // still held in the buffer show up here.
    if (std::fflush(fp) != 0 || std::ferror(fp) != 0) {
        NoteWriteFailure(&systemError);
        if (ok)
            setError(error, QStringLiteral("cannot write the temporary file"));
        ok = false;
    }
    // fp is closed before commit, so every buffered byte is in the file before SaveFile syncs and
    // renames it.
    closeAtEnd.reset();

    if (!ok) {
        file.cancelWriting();
        // A disk cause noted anywhere during the save replaces the earlier message with the text
        // meant for the user.
        if (IsDiskCause(systemError))
            setError(error, WriteFailureText(systemError));
        return false;
    }
    // Cleared again so that a commit failure is judged by its own errno.
    errno = 0;
    if (!file.commit()) {
        const int cause = errno;
        setError(error, IsDiskCause(cause) ? WriteFailureText(cause) : file.errorString());
        return false;
    }
    // Copies an earlier save of this file left when it was killed before its
    // rename go now.
    RemoveSaveLeftovers(path);
    return true;
}

} // namespace platform
