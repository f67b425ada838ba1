/*
 * Keeps one view's place in a folder of camera files and the picture drawn from the file it shows.
 * A step lists the folder, and WalkFolder picks a file that the shared OpenTest says opens.
 * RenderCurrent then opens that file in the CIrImage holder, fixes its temperature window and
 * palette, and turns the holder's bitmap into a QImage, with the photo read back through a scratch
 * file. A stamp taken at each render lets a later redisplay tell whether another program changed
 * or removed the file. TakeStepStateFrom copies step state between cores, and a shared give-up
 * flag stops a walk before it opens more files.
 */
#include "heatshelf/image_view_core.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "heatshelf/folder_read_hook.h"
#include "heatshelf/view_geometry.h"
#include "platform/dib.h"
#include "platform/dib_image.h"
#include "platform/file_names.h"

namespace heatshelf {

// Gives this core an OpenTest of its own. The other constructor takes a shared one, so cores built
// with the same pointer share its record of which files open.
ImageViewCore::ImageViewCore(QString appDirectory, const thermcore::IfrCalls& calls)
    : ImageViewCore(std::move(appDirectory), std::make_shared<OpenTest>(calls), calls) {}

ImageViewCore::ImageViewCore(QString appDirectory, std::shared_ptr<OpenTest> openTest,
                             const thermcore::IfrCalls& calls)
    : m_image(std::move(appDirectory), calls), m_openTest(std::move(openTest)) {}

// Copies only where the step stands and how the picture is levelled; the holder, rendered picture
// and photo stay this core's own until it renders.
void ImageViewCore::TakeStepStateFrom(const ImageViewCore& shown) {
    m_folder = shown.m_folder;
    m_currentPath = shown.m_currentPath;
    m_walk = shown.m_walk;
    m_invert = shown.m_invert;
    m_renderedInvert = shown.m_renderedInvert;
    m_palette = shown.m_palette;
    m_rangeUpper = shown.m_rangeUpper;
    m_rangeLower = shown.m_rangeLower;
    m_windowHigh = shown.m_windowHigh;
    m_windowLow = shown.m_windowLow;
    m_levelHigh = shown.m_levelHigh;
    m_levelLow = shown.m_levelLow;
    m_flatTemperature = shown.m_flatTemperature;
    m_rangeReset = shown.m_rangeReset;
    // What was shown, to tell a file changed under it at the next redisplay.
    m_imageShown = shown.m_imageShown;
    m_shownStamp = shown.m_shownStamp;
    m_shownStampPath = shown.m_shownStampPath;
}

void ImageViewCore::SweepDeadScratchFolders() {
    platform::SweepDeadRunFolders(QString::fromLatin1(kScratchPrefix));
}

QString ImageViewCore::join(const QString& name) const { return QDir(m_folder).filePath(name); }

// The counter makes each name new within this core: with two earlier scratch files, stem "photo"
// and suffix ".jpg" give "photo-3.jpg".
QString ImageViewCore::scratchPath(const char* stem, const char* suffix) {
    return m_scratch.filePath(QStringLiteral("%1-%2%3")
                                  .arg(QLatin1String(stem))
                                  .arg(++m_scratchCount)
                                  .arg(QLatin1String(suffix)));
}

namespace {

// What identifies one state of a file on disk; empty when it is missing.
QString StampOf(const QString& path) {
    struct stat st {};
    // Device, inode, size and nanosecond modification time: a file replaced under the same name
    // gets another inode, so its stamp differs even if size and time match.
    if (path.isEmpty() || ::stat(platform::EncodeFileName(path).constData(), &st) != 0) return QString();
    return QStringLiteral("%1:%2:%3:%4.%5")
        .arg(st.st_dev)
        .arg(st.st_ino)
        .arg(st.st_size)
        .arg(st.st_mtim.tv_sec)
        .arg(st.st_mtim.tv_nsec);
}

}  // namespace

QString ShownFileChangeText(const ShownFileChange& change) {
    const QString name = QDir::toNativeSeparators(change.path);
    return change.kind == ShownFileChange::Changed
               ? QStringLiteral("文件“%1”已被其他程序改动，现在显示的是它改动后的内容。").arg(name)
               : QStringLiteral("文件“%1”已被改动或删除，不能再读取，不再显示它。").arg(name);
}

// shownPath is set only for kWalkAgain on the very file whose stamp was taken. If the walk then
// lands on another file or nothing renders, the file is reported unreadable; if it renders with a
// new stamp, it is reported changed.
void ImageViewCore::ChooseFile(int what, int palette, int steps) {
    // Shown again: the file may have been cut, replaced or removed since
    // (by another program: a file this program renamed or chose anew is
    // no longer the one that was shown).
    const QString shownPath =
        what == kWalkAgain && m_imageShown && m_currentPath == m_shownStampPath ? m_currentPath : QString();
    const QString shownStamp = m_shownStamp;
    // Each step clears the last notice, so a change is reported once.
    m_shownFileChange.reset();
    ChooseFileAmong(what, palette, steps);
    if (shownPath.isEmpty()) return;
    if (m_currentPath != shownPath || !m_imageShown)
        m_shownFileChange = ShownFileChange{ShownFileChange::Unreadable, shownPath};
    else if (m_shownStamp != shownStamp)
        m_shownFileChange = ShownFileChange{ShownFileChange::Changed, shownPath};
}

void ImageViewCore::ChooseFileAmong(int what, int palette, int steps) {
    m_palette = palette;
    // The folder is listed afresh on every step, so files added or removed since the last step
    // count.
    const QStringList candidates = InfraredCandidates(ListFolder(m_folder));
    const QString currentName = m_currentPath.isEmpty() ? QString() : QFileInfo(m_currentPath).fileName();
    m_walk = WalkFolder(
        candidates, [this](const QString& name) { return walkOpens(name); }, what, currentName, steps);
    // Empty when the walk found no file that opens; RenderCurrent then drops the picture.
    m_currentPath = m_walk.current.isEmpty() ? QString() : join(m_walk.current);
    // A step given up opens nothing more.
    if (m_giveUp != nullptr && m_giveUp->load(std::memory_order_relaxed)) return;
    RenderCurrent();
}

// Shows the current file without listing the folder. The walk is marked unplaced, and
// PlaceOfCurrent finds its index later, which TakePlace stores.
bool ImageViewCore::ShowCurrentUnplaced(int palette) {
    m_shownFileChange.reset();
    m_palette = palette;
    m_walk = WalkResult{};
    if (m_currentPath.isEmpty()) return RenderCurrent();
    m_walk.current = QFileInfo(m_currentPath).fileName();
    m_walk.noFile = false;
    m_walk.atLast = false;
    m_walk.placed = false;
    return RenderCurrent();
}

// Walks with kWalkAgain on the current name and renders nothing; if that file no longer opens, the
// result is the file now in its place.
WalkResult ImageViewCore::PlaceOfCurrent() {
    const QString name = QFileInfo(m_currentPath).fileName();
    if (name.isEmpty()) return {};
    return WalkFolder(
        InfraredCandidates(ListFolder(m_folder)), [this](const QString& n) { return walkOpens(n); },
        kWalkAgain, name);
}

// An empty stamp (stat failed at render) never counts as unchanged, and neither does a stamp taken
// for another path.
bool ImageViewCore::ShownFileUnchanged() const {
    return m_imageShown && !m_shownStamp.isEmpty() && m_currentPath == m_shownStampPath &&
           StampOf(m_currentPath) == m_shownStamp;
}

// Once the give-up flag is set, every remaining candidate counts as not opening, so the walk tests
// no more files.
bool ImageViewCore::walkOpens(const QString& name) {
    if (m_giveUp != nullptr && m_giveUp->load(std::memory_order_relaxed)) return false;
    return (*m_openTest)(join(name));
}

void ImageViewCore::TakePlace(const WalkResult& place) {
    // A place found for another file, for example one computed before a later step moved on, is
    // ignored.
    if (place.current.isEmpty() || place.current != QFileInfo(m_currentPath).fileName()) return;
    m_walk = place;
}

bool ImageViewCore::openInHolder(const QString& path) {
    BeforeFolderRead(path, FolderRead::File);
    m_image.Close();
    const bool opened = m_image.Open(path) == 1;
    // Records which file the holder has, so ExtractVoiceNote reopens only when it differs; cleared
    // when the open fails.
    m_holderPath = opened ? path : QString();
    return opened;
}

void ImageViewCore::dropPicture() {
    // Clearing the stamp keeps ShownFileUnchanged and ChooseFile from comparing against a file no
    // longer shown.
    m_shownStamp.clear();
    m_shownStampPath.clear();
    m_flatTemperature.reset();
    m_pictureDib.clear();
    m_picture = QImage();
    m_photo = QImage();
    m_photoError = platform::CDibImage::kPicErrorNone;
    m_imageShown = false;
}

bool RenderHolderPicture(CIrImage& holder, std::vector<unsigned char>& buffer, QByteArray* dib, QImage* image) {
    *dib = QByteArray();
    *image = QImage();
    // Sized for the picture the holder has, not a fixed block.
    const int capacity = std::max(ThermcoreDibFileSize(holder.imageWidth(), holder.imageHeight()),
                                  ThermcoreDibFileSize(holder.displayWidth(), holder.displayHeight()));
    // Fourteen bytes is the bitmap file header alone; zero-sized images give no room for a bitmap.
    if (capacity <= 14) return false;
    buffer.resize(static_cast<size_t>(capacity));
    int size = 0;
    // The holder leaves a packed bitmap at the block's start; size counts
    // the file header it dropped.
    if (holder.OutputDIB(buffer.data(), capacity, &size, 3) != 0 || size <= 14 || size > capacity) return false;
    *dib = QByteArray(reinterpret_cast<const char*>(buffer.data()), size - 14);
    *image = platform::DibToImage(*dib);
    // On failure both outputs are empty, never a bitmap without its image.
    if (image->isNull()) *dib = QByteArray();
    return !image->isNull();
}

bool ImageViewCore::renderPicture(QByteArray* dib, QImage* image) {
    return RenderHolderPicture(m_image, m_buffer, dib, image);
}

bool ImageViewCore::RenderCurrent() {
    if (m_currentPath.isEmpty()) {
        dropPicture();
        return false;
    }
    // Stamped before opening: a change made during the open leaves an older stamp, so the next
    // redisplay reports it.
    const QString stamp = StampOf(m_currentPath);
    if (!openInHolder(m_currentPath)) {
        dropPicture();
        return false;
    }
    m_imageShown = true;
    m_shownStamp = stamp;
    m_shownStampPath = m_currentPath;
    // The file's own range is taken unless the invert setting differs from the last render; only
    // an invert toggle keeps the user's level.
    m_rangeReset = m_renderedInvert == m_invert;
    if (m_rangeReset) {
        const ShownRange own = TakeOwnRange(m_image);
        m_rangeUpper = own.upper;
        m_rangeLower = own.lower;
        m_windowHigh = own.windowHigh;
        m_windowLow = own.windowLow;
        m_levelHigh = own.levelHigh;
        m_levelLow = own.levelLow;
        m_flatTemperature = own.flatTemperature;
    } else {
        // Inverting keeps the user's level and span: the reopened file
        // would otherwise show its automatic window while the slider and
        // the scale still show the user's.
        m_image.SetLevelSpan(m_levelHigh, m_levelLow);
    }
    // -1 takes the file's own palette; the clamp matches the holder's 0–9 palette range.
    if (m_palette == -1) m_palette = m_image.palette();
    m_palette = std::clamp(m_palette, 0, 9);
    m_image.SetPalette(m_palette);
    m_image.SetInvert(m_invert ? 1 : 0);
    m_renderedInvert = m_invert;
    if (!renderPicture(&m_pictureDib, &m_picture)) {
        dropPicture();
        return false;
    }
    loadPhoto();
    return true;
}

namespace {

// The picture's one temperature when all its pixels lie within a twentieth
// of a degree of it.
std::optional<float> flatPictureTemperature(CIrImage& holder) {
    const int w = holder.imageWidth();
    const int h = holder.imageHeight();
    if (w <= 0 || h <= 0) return std::nullopt;
    std::vector<float> temps(static_cast<size_t>(w) * static_cast<size_t>(h));
    int count = static_cast<int>(temps.size());
    if (holder.GetRectTemps(0, 0, w, h, holder.emissivity(), holder.distance(), temps.data(), &count) != 1 ||
        count <= 0)
        return std::nullopt;
    const auto [lo, hi] = std::minmax_element(temps.begin(), temps.begin() + count);
    if (!thermcore::IsTemperature(*lo) || !thermcore::IsTemperature(*hi) || !(*hi - *lo <= 0.05f))
        return std::nullopt;
    // For example, pixels between 36.50 and 36.54 give 36.52; a spread of 0.06 gives none.
    return (*lo + *hi) / 2;
}

}  // namespace

ShownRange TakeOwnRange(CIrImage& holder) {
    ShownRange r;
    holder.GetTempRange(&r.upper, &r.lower, &r.windowHigh, &r.windowLow);
    // A window that is not a temperature at either end is never widened.
    const bool narrow = thermcore::IsTemperature(r.windowLow) && thermcore::IsTemperature(r.windowHigh) &&
                        !(r.windowHigh - r.windowLow >= kMinWindowSpan);
    if (narrow) {
        const double middle = (static_cast<double>(r.windowHigh) + r.windowLow) / 2;
        r.windowLow = static_cast<float>(middle - kMinWindowSpan / 2.0);
        r.windowHigh = static_cast<float>(middle + kMinWindowSpan / 2.0);
        // Each limit lies one window span beyond its end, so upper to lower spans three windows.
        r.upper = 2.0f * r.windowHigh - r.windowLow;
        r.lower = 2.0f * r.windowLow - r.windowHigh;
    }
    r.levelHigh = TruncateToTenth(r.windowHigh);
    r.levelLow = TruncateToTenth(r.windowLow);
    if (narrow) {
        // Only a widened window is pushed to the holder; otherwise it already draws with its own
        // window.
        holder.SetLevelSpan(r.levelHigh, r.levelLow);
        r.flatTemperature = flatPictureTemperature(holder);
    }
    return r;
}

QRgb PaletteColourAt(const unsigned char* palette, double t, double low, double high, bool invert) {
    int i = 0;
    if (t >= high)
        i = 255;
    else if (t > low && high > low)
        i = std::clamp(static_cast<int>(std::floor(256 * ((t - low) / (high - low)))), 0, 255);
    if (invert) i = 255 - i;
    const unsigned char* e = palette + 4 * i;
    // Entries are four bytes each, with red third and blue first.
    return qRgb(e[2], e[1], e[0]);
}

// The photo goes through a file of the private folder: its stored JPEG
// bytes for version 8, else a bitmap.
void ImageViewCore::loadPhoto() {
    m_photo = QImage();
    m_photoError = platform::CDibImage::kPicErrorNone;
    // With no photo or no scratch folder, the photo stays empty and no error is set.
    if (m_image.photoWidth() == 0 || !m_scratch.isValid()) return;
    const bool jpeg = m_image.fileVersion() == 8;
    const QString path = scratchPath("photo", jpeg ? ".jpg" : ".bmp");
    int kind = 3;
    m_image.SaveCCDFile(platform::EncodeFileName(path).constData(), &kind);
    // A photo whose header claims more than the picture bound is refused by
    // its size before its pixels are allocated.
    m_photo = platform::ReadPictureFile(path, &m_photoError);
    // The scratch file is removed as soon as it has been read.
    QFile::remove(path);
}

bool ImageViewCore::SetLevel(int which, float temperature) {
    // Without a picture (nothing shown, or the file no longer opened) or a
    // handle there is nothing to drive.
    if (!m_imageShown || m_picture.isNull() || !m_image.handle() || (which != 1 && which != 2)) return false;
    // Value 1 moves the low level and 2 the high; the other keeps its value.
    if (which == 1) m_levelLow = temperature;
    if (which == 2) m_levelHigh = temperature;
    m_image.SetLevelSpan(m_levelHigh, m_levelLow);
    QByteArray dib;
    QImage image;
    // If rendering fails, the previous picture and bitmap are kept.
    if (!renderPicture(&dib, &image)) return false;
    m_pictureDib = std::move(dib);
    m_picture = std::move(image);
    return true;
}

std::vector<Thumbnail> ImageViewCore::RenderThumbnails() {
    std::vector<Thumbnail> thumbs;
    const QStringList candidates = InfraredCandidates(ListFolder(m_folder));
    QStringList paths;
    for (const QString& name : candidates) paths.push_back(join(name));
    // Untested files are loaded in parallel first, so the per-file checks below find their answers
    // recorded.
    m_openTest->testAll(paths);
    for (const QString& name : candidates) {
        if (!(*m_openTest)(join(name))) continue;
        if (!openInHolder(join(name))) continue;
        // Called for its effect on the holder's window; the returned range is not kept.
        TakeOwnRange(m_image);
        Thumbnail t;
        t.name = name;
        renderPicture(&t.dib, &t.image);
        thumbs.push_back(std::move(t));
    }
    // Leaves no current file, while the holder still has the last thumbnail's file open.
    m_currentPath.clear();
    return thumbs;
}

int ImageViewCore::HasSoundNote() {
    if (m_currentPath.isEmpty()) return 0;
    // Asks the holder as it stands, without reopening the current file.
    return m_image.HasSound();
}

int ImageViewCore::ExtractVoiceNote(QString* path) {
    if (m_currentPath.isEmpty()) return 0;
    // Returns 0 when there is no file or no note, and -1 when the file will not open or there is
    // no scratch folder. Otherwise the library's result is returned.
    if (m_holderPath != m_currentPath && !openInHolder(m_currentPath)) return -1;
    if (m_image.HasSound() == 0) return 0;
    if (!m_scratch.isValid()) return -1;
    // Only the latest note file is kept; the previous one is removed first.
    if (!m_voicePath.isEmpty()) QFile::remove(m_voicePath);
    m_voicePath = scratchPath("voice", ".wav");
    // A sequence's note is read from its file.
    BeforeFolderRead(m_currentPath, FolderRead::File);
    const int result = m_image.ExtractSound(m_voicePath);
    if (path != nullptr) *path = result == 1 ? m_voicePath : QString();
    return result;
}

}  // namespace heatshelf
