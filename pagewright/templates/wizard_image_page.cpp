/*
 * Runs the shared part of the wizard's two image pages: a cache that extracts infrared files and
 * reads pictures through a background reader, a preview widget that paints them, and the page that
 * ties the controls to the wizard state. The page asks the cache for the current file's parts.
 * When they are not ready, it shows empty fields and returns; the cache's ready callback later
 * calls OnReady, which redraws or finishes a pending file choice. Entries are keyed by path and
 * checked against the file's modification time, so a changed file is extracted again. Results come
 * back to the window's thread, where the cache's maps are changed.
 */
#include "wizard_image_page.h"
#include "platform/regular_file.h"

#include "resource_ids.h"
#include "wizard_dialogs.h"
#include "wizard_state.h"

#include "platform/codepage.h"
#include "platform/dispose_beside.h"
#include "platform/dib_image.h"
#include "platform/voice_player.h"
#include "skin/message_box.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include <memory>
#include <utility>

// ---- cache

namespace {

// The parts of the file at path, extracted on the reader's thread.
std::unique_ptr<WizardImageParts> ExtractParts(DocumentEnvironment& env, const QString& path, const QDateTime& modified)
{
    // An entry is returned even when extraction fails, with valid left false, so a file that is no
    // infrared file stays cached and is not extracted again until it changes.
    auto entry = std::make_unique<WizardImageParts>();
    entry->modified = modified;
    entry->files = std::make_unique<IRScratchFiles>(env);
    // Without a usable scratch folder nothing is extracted.
    if (!entry->files->IsValid() || !ExtractIRFileParts(env, path, *entry->files, entry->parts))
        return entry;
    entry->valid = true;
    entry->image = platform::ReadPictureFile(entry->files->IrBmp());
    // The photo's stored format picks which scratch file to read; a failed read leaves ownPhoto
    // null, with the reason in photoError.
    if (entry->parts.photo[2] != 0)
        entry->ownPhoto = platform::ReadPictureFile(entry->parts.photoIsBmp ? entry->files->PhotoBmp() : entry->files->PhotoJpg(),
                                                    &entry->photoError);
    if (entry->parts.hasRemark) {
        QByteArray remark;
        // Read as text: carriage returns dropped.
        if (platform::ReadRegularFile(entry->files->Remark(), kMaxRemarkFileBytes, &remark) == platform::OpenRefusal::None)
            entry->remark = platform::fromGbk(remark.replace('\r', QByteArray()));
    }
    if (entry->parts.hasSound)
        entry->voicePath = entry->files->Voice();
    return entry;
}

} // namespace

WizardImageCache::WizardImageCache(Ready ready) : m_ready(std::move(ready)) {}

WizardImageCache::~WizardImageCache()
{
    // The reader's thread touches neither: they can go before it ends.
    using Held = std::pair<decltype(m_parts), decltype(m_pictures)>;
    // Moving both maps into a shared holder hands their removal to DisposeBeside, instead of
    // freeing them here on the window's thread.
    auto held = std::make_shared<Held>(std::move(m_parts), std::move(m_pictures));
    platform::DisposeBeside([held = std::move(held)]() mutable { held.reset(); });
}

const WizardImageParts* WizardImageCache::Get(const QString& path)
{
    // An unreadable file gives null and is never queued, so Extracting stays false for it and the
    // page treats it as no file.
    if (platform::CheckReadable(path) != platform::OpenRefusal::None)
        return nullptr;
    const QDateTime modified = QFileInfo(path).lastModified();
    const auto found = m_parts.find(path);
    // A cached entry counts only while its modification time still matches; otherwise the file is
    // extracted again.
    if (found != m_parts.end() && found->second->modified == modified)
        return found->second.get();
    const auto asked = m_asked.find(path);
    // The same path with the same time is never queued twice. A new time overwrites the asked
    // time, so the earlier extraction's result is thrown away when it arrives.
    if (asked != m_asked.end() && asked->second == modified)
        return nullptr; // on its way
    m_asked[path] = modified;
    // Counts every extraction queued, including repeats after a file changes.
    ++m_extractions;
    DocumentEnvironment& env = WizardEnvironment();
    // The outer lambda runs on the reader's thread and uses only env, path and modified; the
    // lambda it returns runs on the window's thread and is the one place entries enter m_parts.
    m_reader.AskToo([this, &env, path, modified]() -> skin::PreviewReader::Show {
        // Shared ownership lets the returned lambda carry the entry.
        std::shared_ptr<WizardImageParts> entry = ExtractParts(env, path, modified);
        return [this, path, entry] {
            const auto asked = m_asked.find(path);
            if (asked == m_asked.end() || asked->second != entry->modified)
                return; // asked again since: the file changed
            m_asked.erase(asked);
            // The entry, with its scratch files, moves into a fresh object owned by the map,
            // replacing any older entry for the path.
            m_parts[path] = std::make_unique<WizardImageParts>(std::move(*entry));
            if (m_ready)
                m_ready(path, false);
        };
    });
    return nullptr;
}

const QImage& WizardImageCache::Picture(const QString& path)
{
    // A static null image lets callers keep the returned reference while the real picture is still
    // being read.
    static const QImage none;
    const auto found = m_pictures.find(path);
    if (found != m_pictures.end())
        return found->second;
    // A picture is queued once per path; its modification time is not checked.
    if (m_pictureAsked.count(path) != 0)
        return none;
    m_pictureAsked[path] = true;
    m_reader.AskToo([this, path]() -> skin::PreviewReader::Show {
        auto picture = std::make_shared<QImage>(platform::ReadPictureFile(path));
        return [this, path, picture] {
            m_pictureAsked.erase(path);
            // A picture that fails to read is stored as a null image, so it is not read again.
            m_pictures[path] = std::move(*picture);
            if (m_ready)
                m_ready(path, true);
        };
    });
    return none;
}

// ---- preview

CWizardPreviewArea::CWizardPreviewArea(QWidget* parent) : QWidget(parent) {}

void CWizardPreviewArea::Show(const QImage* image, const QImage* ownPhoto, const QImage* picture)
{
    m_image = image;
    m_ownPhoto = ownPhoto;
    m_picture = picture;
    update();
}

// Margins of 1 left, 8 top and 2 right and bottom: in a 200 by 150 widget the image area starts at
// (1, 8) and is 197 by 140, and PhotoArea's quarter starts at (99, 78).
QRect CWizardPreviewArea::ImageArea() const { return rect().adjusted(1, 8, -2, -2); }

QRect CWizardPreviewArea::PhotoArea() const
{
    const QRect a = ImageArea();
    return a.adjusted(a.width() / 2, a.height() / 2, 0, 0);
}

QRect CWizardPreviewArea::PictureArea() const
{
    // Like PhotoArea, but with a top margin of 6 instead of 8, so a chosen picture's quarter
    // starts slightly higher.
    const QRect a = rect().adjusted(1, 6, -2, -2);
    return a.adjusted(a.width() / 2, a.height() / 2, 0, 0);
}

void CWizardPreviewArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (m_image != nullptr && !m_image->isNull())
        p.drawImage(ImageArea(), *m_image);
    // The file's own photo takes the quarter before a chosen picture, which shows only when the
    // file has no photo.
    if (m_ownPhoto != nullptr && !m_ownPhoto->isNull())
        p.drawImage(PhotoArea(), *m_ownPhoto);
    else if (m_picture != nullptr && !m_picture->isNull())
        p.drawImage(PictureArea(), *m_picture);
}

// ---- page

namespace {

// The choose-file button's starting caption, and its caption whenever there is no remark.
const QString kNoRemark = QStringLiteral("...");

QLineEdit* ReadOnlyField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setReadOnly(true);
    return field;
}

} // namespace

CWizardImagePage::CWizardImagePage(int templateId, CReportWizardDlg* frame) : CWizardPage(templateId, frame)
{
    m_list = new QListWidget(this);
    SetControlId(m_list, kList);
    m_preview = new CWizardPreviewArea(this);
    SetControlId(m_preview, kPreview);
    m_date = ReadOnlyField(this);
    SetControlId(m_date, kDate);
    m_time = ReadOnlyField(this);
    SetControlId(m_time, kTime);
    m_size = ReadOnlyField(this);
    SetControlId(m_size, kSize);
    m_play = new QPushButton(QStringLiteral("播放语音"), this);
    SetControlId(m_play, kPlayVoice);
    // Enabled only once a shown file has a voice note.
    m_play->setEnabled(false);
    m_chooseFile = new QPushButton(kNoRemark, this);
    SetControlId(m_chooseFile, kChooseFile);
    m_choosePicture = new QPushButton(QStringLiteral("..."), this);
    SetControlId(m_choosePicture, kChoosePicture);
    m_usePhotoCheck = new QCheckBox(this);
    SetControlId(m_usePhotoCheck, kUsePhoto);
    connect(m_chooseFile, &QPushButton::clicked, this, &CWizardImagePage::OnChooseFile);
    connect(m_choosePicture, &QPushButton::clicked, this, &CWizardImagePage::OnChoosePicture);
    connect(m_usePhotoCheck, &QCheckBox::clicked, this, &CWizardImagePage::OnUsePhoto);
    connect(m_play, &QPushButton::clicked, this, &CWizardImagePage::OnPlayVoice);
}

// Any other id gives an empty string.
QString CWizardImagePage::FieldText(int id) const
{
    switch (id) {
    case kDate: return m_date->text();
    case kTime: return m_time->text();
    case kSize: return m_size->text();
    default: return {};
    }
}

void CWizardImagePage::ClearFields()
{
    m_chooseFile->setText(kNoRemark);
    m_play->setEnabled(false);
    m_date->clear();
    m_time->clear();
    m_size->clear();
}

// Four outcomes: still extracting (fields emptied, picture controls left as they were), file does
// not open (everything cleared and the picture choice switched off), no infrared file (caption and
// preview reset), or a valid file shown in full.
void CWizardImagePage::ShowCurrentImage()
{
    WizardState& state = TheWizardState();
    const WizardImageParts* parts = m_cache.Get(state.strWizardCurIRPath);
    if (parts == nullptr && m_cache.Extracting(state.strWizardCurIRPath)) {
        // Shown when it is ready (OnReady).
        ClearFields();
        m_preview->Show(nullptr, nullptr, nullptr);
        return;
    }
    // An unopenable path also drops the use-photo choice, so a file that opens later starts
    // without a picture.
    if (parts == nullptr) {
        ClearFields();
        m_bUsePhoto = false;
        m_usePhotoCheck->setChecked(false);
        m_usePhotoCheck->setEnabled(false);
        m_choosePicture->setEnabled(false);
        m_preview->Show(nullptr, nullptr, nullptr);
        return;
    }
    if (!parts->valid) {
        m_chooseFile->setText(kNoRemark);
        m_preview->Show(nullptr, nullptr, nullptr);
        return;
    }
    m_play->setEnabled(parts->parts.hasSound != 0);
    m_date->setText(parts->modified.toString(QStringLiteral("yyyy-MM-dd")));
    m_time->setText(parts->modified.toString(QStringLiteral("HH:mm:ss")));
    m_size->setText(QStringLiteral("%1 * %2").arg(parts->parts.width).arg(parts->parts.height));
    // The button shows the selected entry's remark, and its plain caption
    // for an entry without one.
    m_chooseFile->setText(parts->remark.isEmpty() ? kNoRemark : parts->remark);
    const QImage* picture = nullptr;
    // A file with its own photo never takes a chosen picture, so both picture controls are
    // disabled.
    if (!parts->ownPhoto.isNull()) {
        m_usePhotoCheck->setEnabled(false);
        m_choosePicture->setEnabled(false);
    } else if (PictureAllowed(m_list->currentRow())) {
        m_usePhotoCheck->setEnabled(true);
        m_choosePicture->setEnabled(m_bUsePhoto);
        if (m_bUsePhoto && !state.strWizardCurPhotoPath.isEmpty())
            picture = &m_cache.Picture(state.strWizardCurPhotoPath);
    } else {
        m_usePhotoCheck->setEnabled(false);
        m_choosePicture->setEnabled(false);
    }
    // A null own photo goes to the preview as nullptr, so the preview falls back to the chosen
    // picture.
    m_preview->Show(&parts->image, parts->ownPhoto.isNull() ? nullptr : &parts->ownPhoto, picture);
}

void CWizardImagePage::FinishReading()
{
    // Sleeps until events arrive instead of spinning, and leaves out user input so the page cannot
    // change while it waits; each result delivered here runs OnReady.
    while (m_cache.Busy())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

void CWizardImagePage::OnChooseFile()
{
    const int selection = m_list->currentRow();
    // With no selected entry there is nowhere to put a file, so no dialog opens.
    if (selection < 0)
        return;
    const QStringList chosen = TheWizardChoosers().infraredFiles(this, false);
    const QString path = chosen.isEmpty() ? QString() : chosen.first();
    if (path.isEmpty())
        return;
    WizardState& state = TheWizardState();
    state.strWizardCurIRPath = path;
    // The path is stored before its parts are known; ChosenFileReady takes it out again if it
    // turns out invalid.
    WizardState::Set(state.astrWizardIRPaths, selection, path);
    ShowFileName(QFileInfo(path).fileName());
    // Drops any earlier pending choice, so only the latest chosen file is weighed when it is
    // ready.
    m_chosenPath.clear();
    const WizardImageParts* parts = m_cache.Get(path);
    if (parts == nullptr && m_cache.Extracting(path)) {
        // Weighed when it is extracted (OnReady).
        m_chosenPath = path;
        m_chosenEntry = selection;
        ShowCurrentImage();
        return;
    }
    ChosenFileReady(parts);
}

void CWizardImagePage::ChosenFileReady(const WizardImageParts* parts)
{
    // Null here means the file does not open, which ShowCurrentImage shows as such.
    if (parts == nullptr) {
        ShowCurrentImage();
        return;
    }
    if (!parts->valid) {
        AfxMessageBox(res::IDS_WIZARD_BAD_IR_FILE);
        // m_chosenEntry is -1 when the parts were ready at once, so that case falls through to
        // clearing the selected entry.
        if (m_chosenEntry >= 0 && m_chosenEntry != m_list->currentRow()) {
            // Another entry is selected meanwhile: the chosen one loses the file.
            WizardState& state = TheWizardState();
            WizardState::Set(state.astrWizardIRPaths, m_chosenEntry, QString());
            WizardState::Set(state.astrWizardPhotoPaths, m_chosenEntry, QString());
            return;
        }
        ClearFields();
        m_bUsePhoto = false;
        m_usePhotoCheck->setChecked(false);
        m_usePhotoCheck->setEnabled(false);
        m_choosePicture->setEnabled(false);
        ClearInvalidFile();
        return;
    }
    ShowCurrentImage();
}

void CWizardImagePage::OnReady(const QString& path, bool picture)
{
    // A picture matters only while it is the current picture; others stay cached for later.
    if (picture) {
        if (path == TheWizardState().strWizardCurPhotoPath)
            ShowCurrentImage();
        return;
    }
    // Returns the stored entry, or queues a new extraction when the file changed since, which
    // makes Extracting true.
    const WizardImageParts* parts = m_cache.Get(path);
    if (m_cache.Extracting(path))
        return; // changed meanwhile: extracted again
    // A file chosen through the button gets its validity check here, against the entry that was
    // selected when it was chosen.
    if (!m_chosenPath.isEmpty() && path == m_chosenPath) {
        m_chosenPath.clear();
        ChosenFileReady(parts);
        // Reset only after the call, because ChosenFileReady reads it to tell whether the
        // selection has moved.
        m_chosenEntry = -1;
        return;
    }
    // A file that was not chosen through the button and proves invalid goes to the subclass to be
    // dropped from its entries.
    if (parts != nullptr && !parts->valid)
        DropInvalidFile(path);
    if (path == TheWizardState().strWizardCurIRPath)
        ShowCurrentImage();
}

void CWizardImagePage::OnChoosePicture()
{
    const int selection = m_list->currentRow();
    // The picture becomes current even with no selected entry, but is stored for an entry only
    // when one is selected.
    const QString path = TheWizardChoosers().picture(this);
    if (path.isEmpty())
        return;
    WizardState& state = TheWizardState();
    state.strWizardCurPhotoPath = path;
    if (selection >= 0)
        WizardState::Set(state.astrWizardPhotoPaths, selection, path);
    ShowCurrentImage();
}

void CWizardImagePage::OnUsePhoto()
{
    // Kept on the page as well, because ShowCurrentImage reads m_bUsePhoto to decide whether to
    // ask for the picture.
    m_bUsePhoto = m_usePhotoCheck->isChecked();
    m_choosePicture->setEnabled(m_bUsePhoto);
    const int selection = m_list->currentRow();
    if (selection >= 0)
        TheWizardState().SetUsePhoto(selection, m_bUsePhoto);
    ShowCurrentImage();
}

void CWizardImagePage::OnPlayVoice()
{
    // Get only returns parts already extracted; while the file is being extracted nothing plays.
    const WizardImageParts* parts = m_cache.Get(TheWizardState().strWizardCurIRPath);
    if (parts != nullptr && !parts->voicePath.isEmpty())
        platform::CurrentVoicePlayer().PlayFile(parts->voicePath);
}
