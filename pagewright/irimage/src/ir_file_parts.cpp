/*
 * Extracts an infrared file's parts (the infrared picture as a BMP, the photo, the voice and the
 * remark) into a temporary folder, and records their presence and sizes in IRFileParts.
 * IRScratchFiles owns that QTemporaryDir and names files inside it, giving empty paths when the
 * folder could not be made. ExtractIRFileParts runs one extraction at a time across the process.
 * Before opening, it decides with StartsFrameIndex whether to wait, and if so installs an
 * IndexReadyWait that catches the library's frame-index message through its post hook.
 */
#include "irimage/ir_file_parts.h"
#include "platform/regular_file.h"

#include "irimage/ir_image.h"

#include "document/document_environment.h"

#include "ir_holder_common.h"
#include "thermcore.h"

#include <QFile>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <optional>
#include <mutex>

// QTemporaryDir removes the folder and its files when the object is destroyed.
IRScratchFiles::IRScratchFiles(const DocumentEnvironment& env)
    : m_dir(std::make_unique<QTemporaryDir>(env.TemporaryFolder() + QStringLiteral("/irparts-XXXXXX")))
{
}

IRScratchFiles::~IRScratchFiles() = default;

bool IRScratchFiles::IsValid() const { return m_dir->isValid(); }
QString IRScratchFiles::Folder() const { return m_dir->isValid() ? m_dir->path() : QString(); }

QString IRScratchFiles::Path(const QString& name) const
{
    return m_dir->isValid() ? m_dir->filePath(name) : QString();
}

namespace {

// Reads the four bytes at the given offset as a little-endian value: bytes 01 00 00 00 give 1.
// Callers check that all four bytes are present.
std::uint32_t ReadU32(const QByteArray& bytes, qsizetype at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return v;
}

// Waits for the frame-index message the library posts to a window token of
// its own. The post hook is the process's one: it is set for the scope
// only (neither program sets it otherwise).
class IndexReadyWait {
public:
    IndexReadyWait() { ThermcoreSetPostHook(&IndexReadyWait::Post, this); }
    ~IndexReadyWait() { ThermcoreSetPostHook(nullptr, nullptr); }
    IndexReadyWait(const IndexReadyWait&) = delete;
    IndexReadyWait& operator=(const IndexReadyWait&) = delete;

    // The address of m_token is the window value passed to Open; Post ignores messages sent to any
    // other window.
    void* Window() { return &m_token; }
    bool Wait(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(m_mutex);
        // Returns false when the limit passes without the message. The predicate also catches a
        // message that was posted before Wait was called.
        return m_ready.wait_for(lock, limit, [this] { return m_done; });
    }

private:
    // Sets m_done under the mutex before notifying, so a waiter checking the predicate cannot miss
    // it.
    static void Post(void* window, unsigned int message, intptr_t, intptr_t, void* user)
    {
        auto* self = static_cast<IndexReadyWait*>(user);
        if (window != self->Window() || message != WM_IFR_INDEXREADY)
            return;
        {
            std::lock_guard lock(self->m_mutex);
            self->m_done = true;
        }
        self->m_ready.notify_all();
    }

    char m_token = 0;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    bool m_done = false;
};

} // namespace

// True when the file's 32-bit layout word is 1, 2 or 3. Kind 0 is refused, and kind 1 takes the
// word from the first four bytes. Other kinds read up to 256 MiB, must begin with 0xFF 0xD8, and
// take the word 8 bytes after the first "VN410K", whose next byte must be 'V'. Any short read
// gives false.
bool StartsFrameIndex(const QString& path)
{
    const int kind = CIrImage::FileKindOfPath(path);
    if (kind == 0)
        return false;
    platform::RegularFile file(path);
    if (!file.isOpen())
        return false;
    qsizetype start = 0;
    QByteArray bytes;
    if (kind == 1) {
        bytes = file.read(4);
    } else {
        bytes = file.read(256 * 1024 * 1024);
        if (bytes.size() < 2 || static_cast<std::uint8_t>(bytes[0]) != 0xFF ||
            static_cast<std::uint8_t>(bytes[1]) != 0xD8)
            return false;
        const qsizetype tag = bytes.indexOf("VN410K");
        if (tag < 0 || tag + 8 > bytes.size() || bytes[tag + 6] != 'V')
            return false;
        start = tag + 8;
    }
    if (start + 4 > bytes.size())
        return false;
    const std::uint32_t layout = ReadU32(bytes, start);
    return layout >= 1 && layout <= 3;
}

bool ExtractIRFileParts(DocumentEnvironment& env, const QString& path, const IRScratchFiles& files,
                        IRFileParts& parts)
{
    // Resets the flags, sizes and header first, so a false return carries none of an earlier
    // file's values.
    parts.hasSound = parts.photoIsBmp = parts.hasRemark = 0;
    parts.width = parts.height = 0;
    parts.header = {};
    if (!files.IsValid())
        return false;
    // One extraction at a time in the process: the post hook and the frame
    // callback's target are the process's own, and dialogs extract on
    // threads of their own.
    static std::mutex extracting;
    const std::lock_guard one(extracting);
    // Parts of the file extracted before must not pass for this one's.
    for (const QString& old : {files.IrBmp(), files.PhotoJpg(), files.PhotoBmp(), files.Voice()})
        QFile::remove(old);

    const bool waitForIndex = StartsFrameIndex(path);
    std::optional<IndexReadyWait> wait;
    if (waitForIndex)
        wait.emplace();
    CIrImage image(&env);
    // The wait's token is passed as the window only when a frame-index message is expected.
    const int opened = image.Open(path, wait ? wait->Window() : nullptr);
    // Frames read later by other holders must not be drawn for our token.
    thermcore::SetFrameCallbackTarget(thermcore::ExportedCalls(), nullptr);
    if (opened == -1)
        return false;

    // A zero width writes no BMP, and ReadFile then reads no image.
    if (image.Width() != 0)
        image.SaveImageBmp(files.IrBmp(), 3);
    parts.photo[2] = image.PhotoWidth();
    parts.photo[3] = image.PhotoHeight();
    parts.width = image.Width();
    parts.height = image.Height();
    // Waits only after the image is saved and the sizes are read, and for at most
    // kFrameIndexWaitMs. The result is not checked, so a missing message only delays the
    // extraction.
    if (wait)
        wait->Wait(std::chrono::milliseconds(kFrameIndexWaitMs));

    if (image.ExistSound()) {
        parts.hasSound = 1;
        image.GetSoundFile(files.Voice());
    }
    // A JPEG is always saved for a photo. A BMP is also saved, and the dialog prefers it, when the
    // photo width is known and the model version is not 8.
    if (image.ExistCCD()) {
        parts.photoIsBmp = 0;
        int kind = 0;
        image.SaveCCDFile(files.PhotoJpg(), &kind);
        if (parts.photo[2] != 0 && image.ModelVersion() != 8) {
            image.SaveCCDFile(files.PhotoBmp(), &kind);
            parts.photoIsBmp = 1;
        }
    }
    if (image.ExistRemark()) {
        parts.hasRemark = 1;
        image.SaveRemarkFile(files.Remark());
    } else {
        // The remark is not among the files removed above, so an earlier one is removed here.
        QFile::remove(files.Remark());
    }
    image.Close();
    return true;
}
