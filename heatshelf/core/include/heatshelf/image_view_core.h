// The image view without its widgets: which file of the current folder is
// shown, its picture and photo, the temperature range and the level and
// span of the slider, the voice note, and the thumbnails. The view's
// widgets drive it and paint what it holds.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "heatshelf/folder_walk.h"
#include "heatshelf/ir_image.h"
#include "platform/run_folder.h"

namespace heatshelf {

// Renders the holder's open file as a packed 24-bit bitmap (in a block
// sized for its picture) and as an image; false, both empty, when the
// holder gives none.
bool RenderHolderPicture(CIrImage& holder, std::vector<unsigned char>& buffer, QByteArray* dib, QImage* image);

// The narrowest window a picture is shown over, in degrees: a file whose
// own window is narrower is shown over this much about its middle.
inline constexpr float kMinWindowSpan = 1.0f;

// The temperatures an open file is shown over, the same in the single
// image and in the grid.
struct ShownRange {
    float upper = 0, lower = 0;           // the slider's ends
    float windowHigh = 0, windowLow = 0;  // the file's window, widened
    float levelHigh = 0, levelLow = 0;    // level and span, to a tenth below
    // The one temperature of a flat picture (every pixel within a
    // twentieth of a degree of it; looked for when the window was widened),
    // to be drawn in the scale's colour for it: the library's picture of a
    // window a few grays wide, or one beyond the temperatures the camera
    // model reaches, does not follow the scale. None for any other picture.
    std::optional<float> flatTemperature;
};

// Takes the open file's own window in holder. A window narrower than
// kMinWindowSpan (a flat scene, a display range far outside the grays) is
// widened about its middle and set as the holder's level and span, so that
// the picture is drawn over the range the scale and the slider show.
ShownRange TakeOwnRange(CIrImage& holder);

// The colour of temperature t on a colour bar from low to high of palette
// (256 entries of blue, green, red, 0; the right end first when inverted).
QRgb PaletteColourAt(const unsigned char* palette, double t, double low, double high, bool invert);

struct Thumbnail {
    QString name;
    QByteArray dib;  // packed 24-bit bitmap
    QImage image;
};

// What became of the file shown when it was shown again (a repaint, a
// palette or a resize): another program truncated, replaced or removed it.
struct ShownFileChange {
    enum Kind {
        Changed,   // it opens, but it is no longer the file that was shown
        Unreadable // it no longer opens: another file (or none) is shown
    };
    Kind kind = Changed;
    QString path;
};

// The sentence for a change, in Chinese, naming the file.
QString ShownFileChangeText(const ShownFileChange& change);

class ImageViewCore {
public:
    // Each core keeps the photo and voice note it extracts in a scratch
    // folder of its own, "<TMPDIR>/heatshelf-XXXXXX" (platform/run_folder.h),
    // removed with the core.
    static constexpr char kScratchPrefix[] = "heatshelf";
    // Removes the scratch folders that browsers killed before their end left.
    static void SweepDeadScratchFolders();

    explicit ImageViewCore(QString appDirectory, const thermcore::IfrCalls& calls = thermcore::ExportedCalls());
    // With an OpenTest shared with other cores (and scans) of the view.
    ImageViewCore(QString appDirectory, std::shared_ptr<OpenTest> openTest,
                  const thermcore::IfrCalls& calls = thermcore::ExportedCalls());

    // Takes what a step starts from (folder, current file, walk, invert,
    // range, level and span, palette) from the core shown, so that a step
    // made here goes on from it.
    void TakeStepStateFrom(const ImageViewCore& shown);

    // The folder the tree chose; the current file is kept until the next
    // step (a step of kind first forgets it).
    void SetFolder(const QString& folder) { m_folder = folder; }
    const QString& folder() const { return m_folder; }
    void SetCurrentFile(const QString& path) { m_currentPath = path; }
    const QString& currentFile() const { return m_currentPath; }

    // Steps to a file (what: first, previous, next, again; previous and
    // next steps files at once) and renders it. palette: the palette the
    // user chose, or -1 for the file's own.
    void ChooseFile(int what, int palette = -1, int steps = 1);
    // After a step again: what became of the file that was shown, when it
    // changed on disk since it was shown (once; cleared by the next step).
    const std::optional<ShownFileChange>& shownFileChange() const { return m_shownFileChange; }
    // Shows the current file (a file given to be opened) before its place
    // among the folder's files is known: no other file is tested. walk()
    // names it, not yet placed. palette as for ChooseFile.
    bool ShowCurrentUnplaced(int palette = -1);
    // Where the current file stands among the files of its folder that
    // open (testing those before it and the one after): a step again that
    // opens and renders nothing, and changes nothing here.
    WalkResult PlaceOfCurrent();
    // The picture shown is of the current file as it is on disk now (the
    // same device, inode, size and modification time): false when nothing
    // is shown, or the file was written over, replaced or removed since.
    bool ShownFileUnchanged() const;
    // Takes a place found for the current file; ignored when it names
    // another file (the file shown went meanwhile).
    void TakePlace(const WalkResult& place);
    // Opens and renders the current file: false, with no picture, when
    // there is none or it does not open.
    bool RenderCurrent();
    // The slider moved: which 1 the low end, 2 the high end. Renders the
    // picture again; false, changing nothing, when no picture is shown or
    // the holder has no file.
    bool SetLevel(int which, float temperature);
    // Renders every file of the folder that opens; forgets the current file.
    std::vector<Thumbnail> RenderThumbnails();

    void SetInvert(bool invert) { m_invert = invert; }
    bool invert() const { return m_invert; }

    // 0 without a current file, else whether it has a voice note.
    int HasSoundNote();
    // Writes the current file's voice note to a new file of the private
    // folder: the library's result (1) with the path; 0 when there is no
    // current file or no note; -1 when the file does not open.
    int ExtractVoiceNote(QString* path);

    const WalkResult& walk() const { return m_walk; }
    bool imageShown() const { return m_imageShown; }
    // The last render took the file's own range and window, widened to
    // kMinWindowSpan (not so right after the invert flag changed: the
    // user's level and span stay).
    bool rangeReset() const { return m_rangeReset; }
    // The one temperature of a flat picture (every pixel within a
    // twentieth of a degree of it; looked for when the file's own window is
    // narrower than kMinWindowSpan), to be drawn in the scale's colour for
    // it: the library's picture of a window a few grays wide does not
    // follow the scale. None for any other picture.
    std::optional<float> flatTemperature() const { return m_flatTemperature; }
    // The picture as a packed 24-bit bitmap and as an image; empty or null
    // when nothing is shown.
    const QByteArray& pictureDib() const { return m_pictureDib; }
    const QImage& picture() const { return m_picture; }
    const QImage& photo() const { return m_photo; }
    // Why the current file's photo is null although the file has one: a
    // platform::CDibImage::PicError (kPicErrorTooLarge beyond the picture
    // bound); kPicErrorNone otherwise.
    int photoError() const { return m_photoError; }
    int palette() const { return m_palette; }
    float rangeUpper() const { return m_rangeUpper; }
    float rangeLower() const { return m_rangeLower; }
    float windowHigh() const { return m_windowHigh; }
    float windowLow() const { return m_windowLow; }
    float levelHigh() const { return m_levelHigh; }
    float levelLow() const { return m_levelLow; }

    CIrImage& holder() { return m_image; }
    const CIrImage& holder() const { return m_image; }
    OpenTest& openTest() { return *m_openTest; }
    const std::shared_ptr<OpenTest>& sharedOpenTest() const { return m_openTest; }
    // Once *flag is set, a walk under way (a step, a place) tests no more
    // files: its answer is wrong and must be dropped. The flag outlives
    // this core.
    void SetGiveUpFlag(const std::atomic<bool>* flag) { m_giveUp = flag; }

private:
    QString join(const QString& name) const;
    // Whether the folder's file name opens, for a walk: false without a
    // test once the walk is given up.
    bool walkOpens(const QString& name);
    void ChooseFileAmong(int what, int palette, int steps);
    QString scratchPath(const char* stem, const char* suffix);
    bool renderPicture(QByteArray* dib, QImage* image);
    void loadPhoto();
    void dropPicture();
    // Closes the holder and opens path in it; false when it does not open.
    bool openInHolder(const QString& path);

    CIrImage m_image;
    std::shared_ptr<OpenTest> m_openTest;
    const std::atomic<bool>* m_giveUp = nullptr;
    platform::RunFolder m_scratch{QString::fromLatin1(kScratchPrefix)};
    int m_scratchCount = 0;
    QString m_voicePath;
    QString m_holderPath;  // the file open in the holder
    // The shown file as it was on disk when opened (device, inode, size,
    // modification time), empty while nothing is shown.
    QString m_shownStamp;
    QString m_shownStampPath;
    std::optional<ShownFileChange> m_shownFileChange;

    QString m_folder;
    QString m_currentPath;
    WalkResult m_walk;
    bool m_imageShown = false;
    bool m_rangeReset = false;
    std::optional<float> m_flatTemperature;
    bool m_invert = false;
    // The invert flag the picture shown was rendered with.
    bool m_renderedInvert = false;
    int m_palette = -1;
    float m_rangeUpper = 1500.1f;
    float m_rangeLower = -100.1f;
    float m_windowHigh = 500.0f;
    float m_windowLow = 0.0f;
    float m_levelHigh = 500.0f;
    float m_levelLow = 0.0f;
    std::vector<unsigned char> m_buffer;
    QByteArray m_pictureDib;
    QImage m_picture;
    QImage m_photo;
    int m_photoError = 0;
};

}  // namespace heatshelf
