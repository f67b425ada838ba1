// What the two image pages of the report wizard share: the list of images,
// the preview frame (the false-colour image, and in its bottom-right
// quarter the file's own visible photo or the picture chosen for it), the
// image's date, time and size, the voice note, and the choice of the
// infrared file and of a picture.
//
// An infrared file is extracted once per path (and again only when the
// file changes): its parts stay in memory and in a scratch folder of their
// own, so repaints and the voice note never extract again. Files are
// extracted, and pictures read, off the window's thread
// (skin::PreviewReader): the page answers while a slow card is read, and
// shows a file's parts when they are ready.
#pragma once

#include "report_wizard_dlg.h"

#include "irimage/ir_file_parts.h"

#include "skin/preview_reader.h"

#include <QDateTime>
#include <QImage>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// The parts of one infrared file.
struct WizardImageParts {
    bool valid = false; // the file was an infrared file
    IRFileParts parts;
    QImage image;       // the false-colour image
    QImage ownPhoto;    // the file's own visible photo (null: none)
    int photoError = 0; // why a photo the file has is null (a PicError; too large beyond the picture bound)
    QDateTime modified;
    QString remark;
    QString voicePath;
    std::unique_ptr<IRScratchFiles> files;
};

class WizardImageCache {
public:
    // ready(path, picture) runs on the window's thread once a file asked
    // for is extracted (picture false), or a picture read (true).
    using Ready = std::function<void(const QString& path, bool picture)>;
    explicit WizardImageCache(Ready ready = {});
    // The parts' scratch folders and pictures (a few hundred files' worth
    // take a fifth of a second to remove and free) end beside the window
    // (platform::DisposeBeside).
    ~WizardImageCache();
    WizardImageCache(const WizardImageCache&) = delete;
    WizardImageCache& operator=(const WizardImageCache&) = delete;

    // The parts of a file that opens for reading, extracted when first
    // asked for or when the file changed; null when it does not open, and
    // while it is extracted (Extracting(path); ready(path) follows).
    const WizardImageParts* Get(const QString& path);
    // Asks for a file's parts to be extracted after those asked already.
    void Prefetch(const QString& path) { (void)Get(path); }
    bool Extracting(const QString& path) const { return m_asked.count(path) != 0; }
    // A picture file, read once; a null image while it is read (ready(path)
    // follows).
    const QImage& Picture(const QString& path);
    bool Reading(const QString& path) const { return m_pictureAsked.count(path) != 0; }
    // Something asked for is not ready yet.
    bool Busy() const { return m_reader.Pending(); }
    int ExtractionCount() const { return m_extractions; }

private:
    Ready m_ready;
    std::map<QString, std::unique_ptr<WizardImageParts>> m_parts;
    std::map<QString, QDateTime> m_asked;
    std::map<QString, QImage> m_pictures;
    std::map<QString, bool> m_pictureAsked;
    int m_extractions = 0;
    // Last: its thread ends before the rest goes.
    skin::PreviewReader m_reader;
};

// Frame 181: the preview.
class CWizardPreviewArea : public QWidget {
public:
    explicit CWizardPreviewArea(QWidget* parent);
    void Show(const QImage* image, const QImage* ownPhoto, const QImage* picture);
    // The area the image is stretched over; the photo's quarter of it.
    QRect ImageArea() const;
    QRect PhotoArea() const;
    QRect PictureArea() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    const QImage* m_image = nullptr;
    const QImage* m_ownPhoto = nullptr;
    const QImage* m_picture = nullptr;
};

class CWizardImagePage : public CWizardPage {
    Q_OBJECT
public:
    static constexpr int kList = 491;
    static constexpr int kPreview = 181;
    static constexpr int kPlayVoice = 182;
    static constexpr int kDate = 185;
    static constexpr int kTime = 187;
    static constexpr int kSize = 188;
    static constexpr int kChooseFile = 189;
    static constexpr int kChoosePicture = 190;
    static constexpr int kUsePhoto = 470;

    CWizardImagePage(int templateId, CReportWizardDlg* frame);

    bool m_bUsePhoto = false;

    QListWidget* List() const { return m_list; }
    CWizardPreviewArea* Preview() const { return m_preview; }
    WizardImageCache& Cache() { return m_cache; }
    QString FieldText(int id) const;

    // The selected image's file: choosing it (189), its picture (190), the
    // check (470), the voice note (182).
    void OnChooseFile();
    void OnChoosePicture();
    void OnUsePhoto();
    void OnPlayVoice();
    // Waits, the window answering all but input, until every file and
    // picture asked for is read and shown.
    void FinishReading();
    // Shows the current image (g_strWizardCurIRPath) and its picture, and
    // sets the picture controls, as a repaint does. While the image is
    // extracted its fields stay empty; they are shown when it is ready.
    void ShowCurrentImage();

protected:
    // Whether the selected image may get a picture (when its file has no
    // photo of its own).
    virtual bool PictureAllowed(int selection) const = 0;
    // The chosen file is no infrared file: clear the selected entry.
    virtual void ClearInvalidFile() = 0;
    // The file's name in the page's own field (the new-report page).
    virtual void ShowFileName(const QString&) {}
    // A file added to the list turned out to be no infrared file: its
    // entries lose it (the new-report page).
    virtual void DropInvalidFile(const QString&) {}
    void ClearFields();
    // A file or picture asked for is ready.
    void OnReady(const QString& path, bool picture);
    // The file chosen through 189 and its entry, until it is extracted.
    void ChosenFileReady(const WizardImageParts* parts);
    QString m_chosenPath;
    int m_chosenEntry = -1;

    QListWidget* m_list = nullptr;
    CWizardPreviewArea* m_preview = nullptr;
    QLineEdit* m_date = nullptr;
    QLineEdit* m_time = nullptr;
    QLineEdit* m_size = nullptr;
    QPushButton* m_play = nullptr;
    QPushButton* m_chooseFile = nullptr;
    QPushButton* m_choosePicture = nullptr;
    QCheckBox* m_usePhotoCheck = nullptr;
    WizardImageCache m_cache{[this](const QString& path, bool picture) { OnReady(path, picture); }};
};
