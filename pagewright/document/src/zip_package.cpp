/*
 * Builds a zip package in memory with libzip, loaded when first needed, and writes it out as a
 * whole file. Libzip resolves the calls, and a nonempty error field means they cannot be used.
 * ZipPackage opens an archive on a growable buffer source, adds the parts through
 * AddPartsAndClose, and reads the finished bytes back from the buffer. WriteZipPackage writes
 * those bytes through a replacing file. A failure fills *error when a pointer is given and yields
 * an empty array or false.
 */
#include "zip_package.h"

#include "platform/lazy_library.h"
#include "platform/replacing_file.h"

#include <zip.h>


#include <memory>

namespace {

// libzip, opened on the first export (only the word-processor export
// writes zip files).
struct LibzipCalls {
    // Each pointer is declared with the type of its libzip function, so the two cannot drift
    // apart.
    decltype(&::zip_close) zip_close = nullptr;
    decltype(&::zip_discard) zip_discard = nullptr;
    decltype(&::zip_error_fini) zip_error_fini = nullptr;
    decltype(&::zip_error_init) zip_error_init = nullptr;
    decltype(&::zip_error_strerror) zip_error_strerror = nullptr;
    decltype(&::zip_file_add) zip_file_add = nullptr;
    decltype(&::zip_open_from_source) zip_open_from_source = nullptr;
    decltype(&::zip_set_file_compression) zip_set_file_compression = nullptr;
    decltype(&::zip_source_buffer) zip_source_buffer = nullptr;
    decltype(&::zip_source_buffer_create) zip_source_buffer_create = nullptr;
    decltype(&::zip_source_close) zip_source_close = nullptr;
    decltype(&::zip_source_free) zip_source_free = nullptr;
    decltype(&::zip_source_keep) zip_source_keep = nullptr;
    decltype(&::zip_source_open) zip_source_open = nullptr;
    decltype(&::zip_source_read) zip_source_read = nullptr;
    decltype(&::zip_source_stat) zip_source_stat = nullptr;
    decltype(&::zip_stat_init) zip_stat_init = nullptr;
    decltype(&::zip_strerror) zip_strerror = nullptr;
    QString error; // why libzip cannot be used; empty when it can
};

const LibzipCalls& Libzip()
{
    // The && chain resolves the names in order and stops at the first one that fails.
    return platform::LibraryCalls<LibzipCalls>(LIBZIP_SONAME, [](platform::LazyLibrary& lib, LibzipCalls& calls) {
        return lib.resolve(calls.zip_close, "zip_close") &&
               lib.resolve(calls.zip_discard, "zip_discard") &&
               lib.resolve(calls.zip_error_fini, "zip_error_fini") &&
               lib.resolve(calls.zip_error_init, "zip_error_init") &&
               lib.resolve(calls.zip_error_strerror, "zip_error_strerror") &&
               lib.resolve(calls.zip_file_add, "zip_file_add") &&
               lib.resolve(calls.zip_open_from_source, "zip_open_from_source") &&
               lib.resolve(calls.zip_set_file_compression, "zip_set_file_compression") &&
               lib.resolve(calls.zip_source_buffer, "zip_source_buffer") &&
               lib.resolve(calls.zip_source_buffer_create, "zip_source_buffer_create") &&
               lib.resolve(calls.zip_source_close, "zip_source_close") &&
               lib.resolve(calls.zip_source_free, "zip_source_free") &&
               lib.resolve(calls.zip_source_keep, "zip_source_keep") &&
               lib.resolve(calls.zip_source_open, "zip_source_open") &&
               lib.resolve(calls.zip_source_read, "zip_source_read") &&
               lib.resolve(calls.zip_source_stat, "zip_source_stat") &&
               lib.resolve(calls.zip_stat_init, "zip_stat_init") &&
               lib.resolve(calls.zip_strerror, "zip_strerror");
    });
}

QString ErrorText(zip_error_t* error)
{
    return QString::fromUtf8(Libzip().zip_error_strerror(error));
}

struct SourceCloser {
    // Lets the owning pointer drop its reference to a source on every return path.
    void operator()(zip_source_t* source) const { Libzip().zip_source_free(source); }
};

} // namespace

namespace {

// Adds the parts to the archive and closes it, which writes it; false with
// *error set (the archive discarded) when libzip failed.
bool AddPartsAndClose(zip_t* archive, const std::vector<ZipPart>& parts, QString* error)
{
    const LibzipCalls& z = Libzip();
    // The message is read before zip_discard, which frees the archive without writing it.
    const auto fail = [&] {
        if (error != nullptr)
            *error = QString::fromUtf8(z.zip_strerror(archive));
        z.zip_discard(archive);
        return false;
    };
    for (const ZipPart& part : parts) {
        // The last argument, 0, tells libzip not to free the bytes. zip_close reads them later, so
        // each part's bytes must live until then.
        zip_source_t* source = z.zip_source_buffer(archive, part.bytes.constData(), zip_uint64_t(part.bytes.size()), 0);
        if (source == nullptr)
            return fail();
        const QByteArray name = part.name.toUtf8();
        // ZIP_FL_OVERWRITE makes a later part with the same name replace the earlier one.
        const zip_int64_t index = z.zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // A source the archive refused still belongs to the caller and is freed here.
            z.zip_source_free(source);
            return fail();
        }
        // A part that is compressed uses deflate at level 6; any other part is stored.
        z.zip_set_file_compression(archive, zip_uint64_t(index), part.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                   part.compress ? 6 : 0);
    }
    // Closing writes the archive into the buffer source; if that fails, the archive is discarded.
    if (z.zip_close(archive) != 0)
        return fail();
    return true;
}

} // namespace

QByteArray ZipPackage(const std::vector<ZipPart>& parts, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error != nullptr)
            *error = text;
        return QByteArray();
    };
    const LibzipCalls& z = Libzip();
    if (!z.error.isEmpty())
        return fail(z.error);
    // zerr is set up before the buffer is created and released on each path that follows.
    zip_error_t zerr;
    z.zip_error_init(&zerr);
    std::unique_ptr<zip_source_t, SourceCloser> buffer(z.zip_source_buffer_create(nullptr, 0, 0, &zerr));
    if (!buffer) {
        const QString text = ErrorText(&zerr);
        z.zip_error_fini(&zerr);
        return fail(text);
    }
    // ZIP_TRUNCATE starts an empty archive over the empty buffer.
    zip_t* archive = z.zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &zerr);
    if (archive == nullptr) {
        const QString text = ErrorText(&zerr);
        z.zip_error_fini(&zerr);
        return fail(text);
    }
    z.zip_error_fini(&zerr);
    // The buffer source outlives the archive: its bytes are the result.
    z.zip_source_keep(buffer.get());
    // *error has already been set, and the archive discarded; the owning pointer frees the buffer.
    if (!AddPartsAndClose(archive, parts, error))
        return {};
    zip_source_t* source = buffer.get();
    // The buffer is opened again to read the archive the close has just written.
    if (z.zip_source_open(source) != 0)
        return fail(QStringLiteral("cannot read the package"));
    QByteArray out;
    zip_stat_t st;
    z.zip_stat_init(&st);
    // If the size cannot be had, out stays empty and the package counts as unreadable.
    if (z.zip_source_stat(source, &st) == 0 && (st.valid & ZIP_STAT_SIZE) != 0) {
        out.resize(qsizetype(st.size));
        zip_int64_t got = 0;
        while (got < zip_int64_t(st.size)) {
            // A read may return fewer bytes than asked, so the loop goes on until the size is
            // reached or a read returns nothing.
            const zip_int64_t n = z.zip_source_read(source, out.data() + got, st.size - zip_uint64_t(got));
            if (n <= 0)
                break;
            got += n;
        }
        out.resize(qsizetype(got));
        // A short read gives no result at all. Example: for a size of 1000, reads of 600 and then
        // 0 clear out.
        if (got != zip_int64_t(st.size))
            out.clear();
    }
    // The source is closed whether the read succeeded or not.
    z.zip_source_close(source);
    if (out.isEmpty())
        return fail(QStringLiteral("cannot read the package"));
    return out;
}

bool WriteZipPackage(const QString& path, const std::vector<ZipPart>& parts, QString* error)
{
    // The package is made in memory and written as any other file: into a
    // scratch file beside the target, renamed over it once whole (libzip's
    // own scratch file, named its own way, would stay behind a write
    // killed before its end).
    const QByteArray bytes = ZipPackage(parts, error);
    // Empty means ZipPackage failed and has already set *error.
    if (bytes.isEmpty())
        return false;
    platform::ReplacingFile file(path);
    // A failure to open, write or commit reports the file's own error text.
    if (file.isOpen() && file.write(bytes) && file.commit())
        return true;
    if (error != nullptr)
        *error = file.errorString();
    return false;
}
